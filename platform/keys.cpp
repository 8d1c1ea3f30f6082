/*
 * Translates SDL scancodes to virtual-key codes and keeps a single keyboard state for the process.
 * The translation is a pure lookup that never touches the state. The other functions, apart from
 * plat_SendKeyInput, share g_state: key events and focus loss edit it, and callers can copy it out
 * or replace it whole. Its lock bytes are taken from SDL once, at the first read or key event,
 * unless a caller has stored a state before that. plat_SendKeyInput only queues a message to the
 * main window.
 */
#include "platform/keys.h"

#include "platform/window.h"

#include <SDL.h>

#include <cstring>

namespace {

// The extended flag tells apart keys that share a code: Return and keypad Enter both give
// PLAT_VK_RETURN, but only the keypad one is flagged. The two Shift keys get the same code and no
// flag, so they cannot be told apart here.
struct ScanRow {
    int scancode;
    uint32_t vk;
    bool extended;
};

// Keys whose code does not follow from a range.
const ScanRow kScanRows[] = {
    {SDL_SCANCODE_RETURN, PLAT_VK_RETURN, false},
    {SDL_SCANCODE_ESCAPE, PLAT_VK_ESCAPE, false},
    {SDL_SCANCODE_BACKSPACE, PLAT_VK_BACK, false},
    {SDL_SCANCODE_TAB, PLAT_VK_TAB, false},
    {SDL_SCANCODE_SPACE, PLAT_VK_SPACE, false},
    {SDL_SCANCODE_MINUS, PLAT_VK_OEM_MINUS, false},
    {SDL_SCANCODE_EQUALS, PLAT_VK_OEM_PLUS, false},
    {SDL_SCANCODE_LEFTBRACKET, PLAT_VK_OEM_4, false},
    {SDL_SCANCODE_RIGHTBRACKET, PLAT_VK_OEM_6, false},
    {SDL_SCANCODE_BACKSLASH, PLAT_VK_OEM_5, false},
    {SDL_SCANCODE_NONUSHASH, PLAT_VK_OEM_5, false},
    {SDL_SCANCODE_SEMICOLON, PLAT_VK_OEM_1, false},
    {SDL_SCANCODE_APOSTROPHE, PLAT_VK_OEM_7, false},
    {SDL_SCANCODE_GRAVE, PLAT_VK_OEM_3, false},
    {SDL_SCANCODE_COMMA, PLAT_VK_OEM_COMMA, false},
    {SDL_SCANCODE_PERIOD, PLAT_VK_OEM_PERIOD, false},
    {SDL_SCANCODE_SLASH, PLAT_VK_OEM_2, false},
    {SDL_SCANCODE_NONUSBACKSLASH, PLAT_VK_OEM_102, false},
    {SDL_SCANCODE_CAPSLOCK, PLAT_VK_CAPITAL, false},
    {SDL_SCANCODE_PRINTSCREEN, PLAT_VK_SNAPSHOT, true},
    {SDL_SCANCODE_SCROLLLOCK, PLAT_VK_SCROLL, false},
    {SDL_SCANCODE_PAUSE, PLAT_VK_PAUSE, false},
    {SDL_SCANCODE_INSERT, PLAT_VK_INSERT, true},
    {SDL_SCANCODE_HOME, PLAT_VK_HOME, true},
    {SDL_SCANCODE_PAGEUP, PLAT_VK_PRIOR, true},
    {SDL_SCANCODE_DELETE, PLAT_VK_DELETE, true},
    {SDL_SCANCODE_END, PLAT_VK_END, true},
    {SDL_SCANCODE_PAGEDOWN, PLAT_VK_NEXT, true},
    {SDL_SCANCODE_RIGHT, PLAT_VK_RIGHT, true},
    {SDL_SCANCODE_LEFT, PLAT_VK_LEFT, true},
    {SDL_SCANCODE_DOWN, PLAT_VK_DOWN, true},
    {SDL_SCANCODE_UP, PLAT_VK_UP, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, PLAT_VK_NUMLOCK, true},
    {SDL_SCANCODE_KP_DIVIDE, PLAT_VK_DIVIDE, true},
    {SDL_SCANCODE_KP_MULTIPLY, PLAT_VK_MULTIPLY, false},
    {SDL_SCANCODE_KP_MINUS, PLAT_VK_SUBTRACT, false},
    {SDL_SCANCODE_KP_PLUS, PLAT_VK_ADD, false},
    {SDL_SCANCODE_KP_ENTER, PLAT_VK_RETURN, true},
    {SDL_SCANCODE_APPLICATION, PLAT_VK_APPS, true},
    {SDL_SCANCODE_LCTRL, PLAT_VK_CONTROL, false},
    {SDL_SCANCODE_LSHIFT, PLAT_VK_SHIFT, false},
    {SDL_SCANCODE_LALT, PLAT_VK_MENU, false},
    {SDL_SCANCODE_LGUI, PLAT_VK_LWIN, true},
    {SDL_SCANCODE_RCTRL, PLAT_VK_CONTROL, true},
    {SDL_SCANCODE_RSHIFT, PLAT_VK_SHIFT, false},
    {SDL_SCANCODE_RALT, PLAT_VK_MENU, true},
    {SDL_SCANCODE_RGUI, PLAT_VK_RWIN, true},
};

// Keypad 1..9, 0 and the point: with Num Lock on the digits, else the cursor
// block's codes (not extended: they come from the keypad).
struct PadRow {
    int scancode;
    uint32_t digit;
    uint32_t cursor;
};
// Keypad 7 gives 0x67 with Num Lock on and PLAT_VK_HOME with it off. Keypad 5 has no cursor
// meaning and yields PLAT_VK_CLEAR.
const PadRow kPadRows[] = {
    {SDL_SCANCODE_KP_1, PLAT_VK_NUMPAD0 + 1, PLAT_VK_END},     {SDL_SCANCODE_KP_2, PLAT_VK_NUMPAD0 + 2, PLAT_VK_DOWN},
    {SDL_SCANCODE_KP_3, PLAT_VK_NUMPAD0 + 3, PLAT_VK_NEXT},    {SDL_SCANCODE_KP_4, PLAT_VK_NUMPAD0 + 4, PLAT_VK_LEFT},
    {SDL_SCANCODE_KP_5, PLAT_VK_NUMPAD0 + 5, PLAT_VK_CLEAR},   {SDL_SCANCODE_KP_6, PLAT_VK_NUMPAD0 + 6, PLAT_VK_RIGHT},
    {SDL_SCANCODE_KP_7, PLAT_VK_NUMPAD0 + 7, PLAT_VK_HOME},    {SDL_SCANCODE_KP_8, PLAT_VK_NUMPAD0 + 8, PLAT_VK_UP},
    {SDL_SCANCODE_KP_9, PLAT_VK_NUMPAD0 + 9, PLAT_VK_PRIOR},   {SDL_SCANCODE_KP_0, PLAT_VK_NUMPAD0, PLAT_VK_INSERT},
    {SDL_SCANCODE_KP_PERIOD, PLAT_VK_DECIMAL, PLAT_VK_DELETE},
};

uint8_t g_state[256];
// Once true, SDL's modifier state is not read into the lock bytes again; from then on g_state is
// the authority.
bool g_stateRead = false;

// Overwrites the three lock bytes whole, so it has to run before anything else edits them; the
// flag turns later calls into no-ops.
void seedLocks()
{
    if (g_stateRead)
        return;
    g_stateRead = true;
    SDL_Keymod mod = SDL_GetModState();
    g_state[PLAT_VK_CAPITAL] = (mod & KMOD_CAPS) ? 1 : 0;
    g_state[PLAT_VK_NUMLOCK] = (mod & KMOD_NUM) ? 1 : 0;
    g_state[PLAT_VK_SCROLL] = (mod & KMOD_SCROLL) ? 1 : 0;
}

} // namespace

PlatKeyCode plat_KeyFromScancode(int scancode, bool numLock)
{
    // Letters run in the same order in both code sets: C is two past A, giving 0x41 + 2 = 0x43.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {PLAT_VK_A + uint32_t(scancode - SDL_SCANCODE_A), false};
    // SDL places 0 after 9, while the virtual keys start at 0, hence the + 1 and the separate test
    // for 0. Key 5 gives 0x30 + 1 + 4 = 0x35.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return {PLAT_VK_0 + 1 + uint32_t(scancode - SDL_SCANCODE_1), false};
    if (scancode == SDL_SCANCODE_0)
        return {PLAT_VK_0, false};
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return {PLAT_VK_F1 + uint32_t(scancode - SDL_SCANCODE_F1), false};
    // F13 to F24 form a second scancode block that does not adjoin F12, though the virtual keys
    // run on: F13 is 0x70 + 12 = 0x7C and F24 is 0x87.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return {PLAT_VK_F1 + 12 + uint32_t(scancode - SDL_SCANCODE_F13), false};
    for (const PadRow& r : kPadRows)
        if (r.scancode == scancode)
            return {numLock ? r.digit : r.cursor, false};
    for (const ScanRow& r : kScanRows)
        if (r.scancode == scancode)
            return {r.vk, r.extended};
    // Callers must treat code 0 as no key.
    return {0, false};
}

bool plat_GetKeyboardState(uint8_t state[256])
{
    seedLocks();
    std::memcpy(state, g_state, 256);
    return true;
}

bool plat_SetKeyboardState(const uint8_t state[256])
{
    // Set without seeding, so that a later seedLocks cannot overwrite the lock bytes supplied
    // here.
    g_stateRead = true;
    std::memcpy(g_state, state, 256);
    // Only the three lock bits are replaced; Shift, Ctrl, Alt and the rest stay as SDL has them.
    // Held bits in the new state are not passed to SDL.
    int mod = SDL_GetModState() & ~(KMOD_CAPS | KMOD_NUM | KMOD_SCROLL);
    if (g_state[PLAT_VK_CAPITAL] & 1)
        mod |= KMOD_CAPS;
    if (g_state[PLAT_VK_NUMLOCK] & 1)
        mod |= KMOD_NUM;
    if (g_state[PLAT_VK_SCROLL] & 1)
        mod |= KMOD_SCROLL;
    SDL_SetModState(SDL_Keymod(mod));
    return true;
}

void plat_NoteKeyEvent(uint32_t vk, bool down)
{
    seedLocks();
    // Keeps the index inside the 256-byte table.
    vk &= 0xFF;
    bool lock = vk == PLAT_VK_CAPITAL || vk == PLAT_VK_NUMLOCK || vk == PLAT_VK_SCROLL;
    if (down) {
        // A lock flips only when the key goes from up to down, so auto-repeat does not toggle it.
        // From 0x00, a press gives 0x81, repeats leave it, release gives 0x01; the next press
        // gives 0x80 and its release 0x00.
        if (lock && !(g_state[vk] & 0x80))
            g_state[vk] ^= 1;
        g_state[vk] |= 0x80;
    } else {
        g_state[vk] &= 0x7F;
    }
}

// Needs no seeding: it clears only the held bit, so 0x81 becomes 0x01.
void plat_ReleaseAllKeys()
{
    for (uint8_t& b : g_state)
        b &= 0x7F;
}

void plat_SendKeyInput(uint32_t vk, bool release)
{
    PlatWindow w = plat_GetMainWindow();
    if (!w)
        return;
    // The low word is a repeat count of 1 and bits 16 to 23 carry the low byte of vk: a press of
    // 0x0D gives 0x000D0001, its release 0xC00D0001.
    uint32_t lp = 1u | ((vk & 0xFF) << 16);
    if (release)
        lp |= PLAT_KEY_PREVIOUS | PLAT_KEY_RELEASE;
    plat_PostMessage(w, release ? PLAT_WM_KEYUP : PLAT_WM_KEYDOWN, vk, PlatLParam(lp));
}
