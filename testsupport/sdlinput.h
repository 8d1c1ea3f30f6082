#pragma once
// Real input for tests: SDL events pushed onto SDL's queue, which the game's
// window layer turns into its messages on the next pump (sys_PumpMessages).
// Positions are client pixels of the game window.
#include <cstdint>

namespace sdlinput {

void mouseMove(int32_t x, int32_t y);
// The left button at a point: pressed or released.
void leftButton(bool down, int32_t x, int32_t y);
// A key by its SDL name ("Return", "Escape", "Backspace", "Delete", "A", "Left Shift"),
// pressed or released; false when SDL knows no such key.
bool key(const char* name, bool down);
// Text as typed: one character a key, each followed by its character.
void type(const char* text);
// A named key pressed and released.
bool tap(const char* name);

} // namespace sdlinput
