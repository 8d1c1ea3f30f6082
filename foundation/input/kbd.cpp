/*
 * Keeps the held-key table and the ring of key events in kbd_Block. A key-down writes one slot at
 * the write index, the character that follows is merged into that slot through lastEvent, and the
 * reader empties slots from the read index. Equal indices mean an empty ring, so one slot stays
 * unused. The lock-key functions ask the platform for the key state and do not use the block.
 */
#include "foundation/input/kbd.h"

#include "platform/keys.h"

#include <cstring>

KeyboardBlock kbd_Block;

void kbd_Init()
{
    std::memset(&kbd_Block, 0, sizeof kbd_Block);
    kbd_Block.lastEvent = -1;
}

void kbd_KeyDown(uint32_t vk, uint32_t keyData)
{
    // The key is marked held before the modifiers are tested, so pressing Control itself gives an
    // event with KEYEVENT_CTRL.
    KeyboardBlock& k = kbd_Block;
    k.keyDown[vk & 0xFF] = 1;
    // With 127 unread events from slot 0, the new one goes to slot 127, the write index wraps to 0
    // and the read index moves to 1.
    uint32_t slot = k.writeIndex % KBD_RING_SIZE;
    k.writeIndex = (slot + 1) % KBD_RING_SIZE;
    // A full ring would wrap onto the read index and lose all it holds; drop
    // only the oldest event instead.
    if (k.writeIndex == k.readIndex % KBD_RING_SIZE)
        k.readIndex = (k.readIndex + 1) % KBD_RING_SIZE;
    k.lastEvent = int32_t(slot);
    KeyEvent e = vk & 0xFF;
    if (k.keyDown[PLAT_VK_CONTROL])
        e |= KEYEVENT_CTRL;
    if (k.keyDown[PLAT_VK_SHIFT])
        e |= KEYEVENT_SHIFT;
    if (keyData & (1u << 24))
        e |= KEYEVENT_EXTENDED;
    if (keyData & (1u << 30))
        e |= KEYEVENT_REPEAT;
    k.ring[slot] = e;
}

void kbd_KeyUp(uint32_t vk, uint32_t) { kbd_Block.keyDown[vk & 0xFF] = 0; }

void kbd_Char(uint32_t ch)
{
    KeyboardBlock& k = kbd_Block;
    if (k.lastEvent < 0 || uint32_t(k.lastEvent) >= KBD_RING_SIZE)
        return;
    KeyEvent& e = k.ring[k.lastEvent];
    // Bits 8-15 are cleared first, so a second character replaces the first: 0x41 with 'a' becomes
    // 0x6141.
    e = (e & ~0xFF00u) | ((ch & 0xFFu) << 8);
}

KeyEvent kbd_GetKeyEvent()
{
    KeyboardBlock& k = kbd_Block;
    uint32_t r = k.readIndex % KBD_RING_SIZE;
    if (r == k.writeIndex % KBD_RING_SIZE)
        return 0;
    KeyEvent e = k.ring[r];
    k.readIndex = (r + 1) % KBD_RING_SIZE;
    return e;
}

void kbd_ClearKeys() { std::memset(kbd_Block.keyDown, 0, sizeof kbd_Block.keyDown); }

void kbd_FlushEvents()
{
    kbd_Block.readIndex = 0;
    kbd_Block.writeIndex = 0;
}

namespace {

int32_t lockState(uint32_t vk)
{
    uint8_t state[256];
    if (!plat_GetKeyboardState(state))
        return 0;
    return state[vk] ? 1 : 0;
}

} // namespace

int32_t kbd_GetScrollLock() { return lockState(PLAT_VK_SCROLL); }
int32_t kbd_GetCapsLock() { return lockState(PLAT_VK_CAPITAL); }
int32_t kbd_GetNumLock() { return lockState(PLAT_VK_NUMLOCK); }

void kbd_SetLockKey(uint32_t vk, int32_t on)
{
    uint8_t state[256];
    vk &= 0xFF;
    if (!plat_GetKeyboardState(state))
        return;
    // Leaves when the state already matches; a press then would toggle the lock the wrong way.
    if ((state[vk] == 0) != (on != 0))
        return;
    plat_SendKeyInput(vk, false);
    plat_SendKeyInput(vk, true);
    state[vk] = uint8_t(on & 0xFF);
    plat_SetKeyboardState(state);
}

void kbd_SetScrollLock(int32_t on) { kbd_SetLockKey(PLAT_VK_SCROLL, on); }
void kbd_SetCapsLock(int32_t on) { kbd_SetLockKey(PLAT_VK_CAPITAL, on); }
void kbd_SetNumLock(int32_t on) { kbd_SetLockKey(PLAT_VK_NUMLOCK, on); }
