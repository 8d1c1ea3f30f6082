#pragma once
// The keyboard: keys held, a ring of 128 key events, the lock keys. Fed by the
// window procedure on the main thread.
#include <cstdint>

// A key event: bits 0-7 the virtual key, 8-15 the character WM_CHAR gave for
// it (0 when none), 16-31 flags. 0 means no event.
using KeyEvent = uint32_t;
enum : uint32_t {
    KEYEVENT_CTRL = 0x08000000,
    KEYEVENT_SHIFT = 0x02000000,
    KEYEVENT_EXTENDED = 0x01000000,
    KEYEVENT_REPEAT = 0x00800000,
};

constexpr uint32_t KBD_RING_SIZE = 128;

struct KeyboardBlock {
    uint32_t readIndex, writeIndex; // 0..127
    uint8_t keyDown[256];           // 1 while the virtual key is held
    uint8_t inputState[512];        // the input code's own per-key press states
    int32_t lastEvent;              // ring slot of the last key-down, -1 = none
    KeyEvent ring[KBD_RING_SIZE];
};
extern KeyboardBlock kbd_Block;

// Zeroes the whole block.
void kbd_Init();
// WM_KEYDOWN / WM_SYSKEYDOWN: marks the key held and writes an event. When the
// ring is full (127 unread) the oldest unread event is dropped for the new one.
void kbd_KeyDown(uint32_t vk, uint32_t keyData);
// WM_KEYUP / WM_SYSKEYUP.
void kbd_KeyUp(uint32_t vk, uint32_t keyData);
// WM_CHAR: the character's low byte goes into the last event written.
void kbd_Char(uint32_t ch);
// The oldest unread event, or 0 when the ring is empty.
KeyEvent kbd_GetKeyEvent();
// Zeroes the key-down table (focus loss); the input-state table stays.
void kbd_ClearKeys();
// Discards every unread event.
void kbd_FlushEvents();

// 1 when the lock key is on (toggled) or held, else 0 (also when the state
// cannot be read).
int32_t kbd_GetScrollLock();
int32_t kbd_GetCapsLock();
int32_t kbd_GetNumLock();
// Switches a lock key with a synthetic press and release when it differs.
void kbd_SetLockKey(uint32_t vk, int32_t on);
void kbd_SetScrollLock(int32_t on);
void kbd_SetCapsLock(int32_t on);
void kbd_SetNumLock(int32_t on);
