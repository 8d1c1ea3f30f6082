#pragma once
// Small routines of the error-report tool.
#include <cstdint>

// Removes leading spaces (the space character only), moving the rest forward.
void tool_TrimLeft(char* text);
// Removes trailing spaces from a text of two or more characters.
void tool_TrimRight(char* text);
// Splits milliseconds into hours, minutes (0-59), seconds (0-59) and milliseconds
// (0-999); each out may be none.
void tool_SplitMs(int32_t ms, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* millis);
void tool_Zero(void* bytes, int32_t count);
void tool_Fill(void* bytes, uint8_t value, int32_t count);
// Nothing for a count of 0 or less or a missing pointer.
void tool_Copy(void* dst, const void* src, int32_t count);
