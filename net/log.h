#pragma once
// The multiplayer code's line log (the punt logs).
#include <cstdint>

// Appends the text and CR LF to the file (created when missing); the close result, or
// -1 when the file cannot be opened.
int32_t log_AppendLine(const char* fileName, const char* text);
