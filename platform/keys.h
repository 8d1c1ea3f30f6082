#pragma once
// Virtual-key codes of the game's key messages, the SDL scancode table that
// yields them, and the keyboard state (lock keys) kept behind this layer.
#include <cstdint>

enum : uint32_t {
    PLAT_VK_BACK = 0x08,
    PLAT_VK_TAB = 0x09,
    PLAT_VK_CLEAR = 0x0C,
    PLAT_VK_RETURN = 0x0D,
    PLAT_VK_SHIFT = 0x10,
    PLAT_VK_CONTROL = 0x11,
    PLAT_VK_MENU = 0x12,
    PLAT_VK_PAUSE = 0x13,
    PLAT_VK_CAPITAL = 0x14,
    PLAT_VK_ESCAPE = 0x1B,
    PLAT_VK_SPACE = 0x20,
    PLAT_VK_PRIOR = 0x21,
    PLAT_VK_NEXT = 0x22,
    PLAT_VK_END = 0x23,
    PLAT_VK_HOME = 0x24,
    PLAT_VK_LEFT = 0x25,
    PLAT_VK_UP = 0x26,
    PLAT_VK_RIGHT = 0x27,
    PLAT_VK_DOWN = 0x28,
    PLAT_VK_SNAPSHOT = 0x2C,
    PLAT_VK_INSERT = 0x2D,
    PLAT_VK_DELETE = 0x2E,
    PLAT_VK_0 = 0x30, // '0'..'9' follow
    PLAT_VK_A = 0x41, // 'A'..'Z' follow
    PLAT_VK_LWIN = 0x5B,
    PLAT_VK_RWIN = 0x5C,
    PLAT_VK_APPS = 0x5D,
    PLAT_VK_NUMPAD0 = 0x60, // ..NUMPAD9 0x69
    PLAT_VK_MULTIPLY = 0x6A,
    PLAT_VK_ADD = 0x6B,
    PLAT_VK_SUBTRACT = 0x6D,
    PLAT_VK_DECIMAL = 0x6E,
    PLAT_VK_DIVIDE = 0x6F,
    PLAT_VK_F1 = 0x70, // ..F24 0x87
    PLAT_VK_NUMLOCK = 0x90,
    PLAT_VK_SCROLL = 0x91,
    PLAT_VK_OEM_1 = 0xBA,    // ;
    PLAT_VK_OEM_PLUS = 0xBB, // =
    PLAT_VK_OEM_COMMA = 0xBC,
    PLAT_VK_OEM_MINUS = 0xBD,
    PLAT_VK_OEM_PERIOD = 0xBE,
    PLAT_VK_OEM_2 = 0xBF,   // /
    PLAT_VK_OEM_3 = 0xC0,   // `
    PLAT_VK_OEM_4 = 0xDB,   // [
    PLAT_VK_OEM_5 = 0xDC,   // backslash
    PLAT_VK_OEM_6 = 0xDD,   // ]
    PLAT_VK_OEM_7 = 0xDE,   // '
    PLAT_VK_OEM_102 = 0xE2, // the extra key beside left Shift
};

// Key-message lParam bits.
enum : uint32_t {
    PLAT_KEY_EXTENDED = 1u << 24,
    PLAT_KEY_ALT = 1u << 29,
    PLAT_KEY_PREVIOUS = 1u << 30, // the key was already down (auto-repeat)
    PLAT_KEY_RELEASE = 1u << 31,
};

struct PlatKeyCode {
    uint32_t vk;   // 0 when the scancode has no virtual key
    bool extended; // the key sits in the extended block (right Ctrl/Alt, arrows, ...)
};
// Virtual key of an SDL scancode. The keypad yields its cursor keys while Num
// Lock is off, as the old keyboard driver did.
PlatKeyCode plat_KeyFromScancode(int scancode, bool numLock);

// The 256-byte keyboard state, one byte a virtual key: 0x80 held, 0x01 toggled
// (lock keys). The lock bytes start from SDL's modifier state. Always true here;
// false would mean the state cannot be read.
bool plat_GetKeyboardState(uint8_t state[256]);
// Stores the state; the lock bytes go to SDL's modifier state too.
bool plat_SetKeyboardState(const uint8_t state[256]);
// A synthetic key press or release: queued as a key message to the game window
// (dropped when there is none). The state is not changed by it.
void plat_SendKeyInput(uint32_t vk, bool release);
// Key events of the window keep the held and lock bytes up to date.
void plat_NoteKeyEvent(uint32_t vk, bool down);
// Focus loss: no key counts as held any more (the lock toggles stay).
void plat_ReleaseAllKeys();
