#pragma once
// The on-screen message lines. Main thread only.
#include <cstdint>

// Adds a message line; colour ARGB, 0xFFFFFFFF (white) the default.
void msg_AddLine(const char* text, uint32_t colour);
// Clears the four message lists.
void msg_ClearAll();
// Once per update: counts down every line's display time.
void msg_Age();
// The lines added since the last msg_ClearAll, newest last (at most 8 kept;
// null past the end).
const char* msg_RecentLine(uint32_t index);
uint32_t msg_RecentCount();
