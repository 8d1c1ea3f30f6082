/*
 * Checks keyboard and mouse input, mostly by handing window messages to sys_WindowProc and reading
 * back what the input modules recorded. Keyboard results come out of the event ring through
 * kbd_GetKeyEvent, where 0 means empty, or from the held-key table in kbd_Block. Mouse results
 * come from two recording handlers that append to g_calls, and from mouse_Block. These modules
 * keep their state in globals that outlive a test, so the setup code resets them before a test
 * sends its first message.
 */
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"

#include "foundation/memory/mem.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The default data of 1 is a repeat count of one with no flag bits set, which is a first press of
// an ordinary key.
void key(uint32_t msg, uint32_t vk, uint32_t data = 1) { sys_WindowProc(1, msg, vk, PlatLParam(data)); }

class Keyboard : public ::testing::Test {
protected:
    // Runs before each Keyboard test, so neither a message hook nor held keys and unread events
    // carry over from an earlier one.
    void SetUp() override
    {
        sys_Block.messageHook = nullptr;
        kbd_Init();
    }
};

TEST_F(Keyboard, empty_ring_gives_0) { EXPECT_EQ(kbd_GetKeyEvent(), 0u); }

TEST_F(Keyboard, shift_a_packs_key_character_and_shift_flag)
{
    // Three messages give only two events. The character message queues nothing of its own but
    // fills the second byte of the 'A' press already in the ring: key 0x41, character 0x41 shifted
    // to 0x4100, and the Shift flag 0x02000000 add up to 0x02004141.
    key(PLAT_WM_KEYDOWN, PLAT_VK_SHIFT);
    key(PLAT_WM_KEYDOWN, 'A');
    key(PLAT_WM_CHAR, 'A');
    EXPECT_EQ(kbd_GetKeyEvent(), 0x02000010u); // the Shift press itself
    EXPECT_EQ(kbd_GetKeyEvent(), 0x02004141u);
    EXPECT_EQ(kbd_GetKeyEvent(), 0u);
}

// One row of the flag table: the keys held beforehand, the press under test and the packed event
// it must give. The low byte of expect is the key and the top bits are flags, so Ctrl 0x08000000
// with Shift 0x02000000 and 'S' 0x53 makes 0x0A000053.
struct FlagCase {
    const char* name;
    std::vector<uint32_t> held;
    uint32_t vk;
    uint32_t keyData;
    uint32_t expect;
};

class KeyFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(KeyFlags, key_down_sets_flags)
{
    const FlagCase& c = GetParam();
    // This suite does not derive from the Keyboard fixture, so it resets the module itself;
    // otherwise keys held in one case would set flags in the next.
    kbd_Init();
    for (uint32_t h : c.held)
        kbd_KeyDown(h, 1);
    // Drops the events of the held keys but leaves them held, so the next event read is the press
    // under test, with their flags.
    kbd_FlushEvents();
    kbd_KeyDown(c.vk, c.keyData);
    EXPECT_EQ(kbd_GetKeyEvent(), c.expect);
}

// The name in a row becomes part of the test's name, so it must be unique and free of spaces. The
// last row shows the mask: 0x141 & 0xFF is 0x41.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFlags,
    ::testing::Values(FlagCase{"plain", {}, 'Q', 1, 0x00000051},
                      FlagCase{"ctrl_held", {PLAT_VK_CONTROL}, 'C', 1, 0x08000043},
                      FlagCase{"ctrl_and_shift", {PLAT_VK_CONTROL, PLAT_VK_SHIFT}, 'S', 1, 0x0A000053},
                      FlagCase{"extended_key", {}, PLAT_VK_LEFT, 1 | PLAT_KEY_EXTENDED, 0x01000025},
                      FlagCase{"auto_repeat", {}, 'W', 1 | PLAT_KEY_PREVIOUS, 0x00800057},
                      FlagCase{"vk_is_masked_to_a_byte", {}, 0x141, 1, 0x00000041}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keyboard, char_without_a_key_event_does_nothing)
{
    // A character is only ever attached to a key press, so with an empty ring there is nothing to
    // attach it to and it is dropped.
    kbd_Char('x');
    EXPECT_EQ(kbd_GetKeyEvent(), 0u);
}

TEST_F(Keyboard, key_up_clears_the_held_key)
{
    key(PLAT_WM_KEYDOWN, 'D');
    EXPECT_EQ(kbd_Block.keyDown[uint8_t('D')], 1);
    key(PLAT_WM_KEYUP, 'D');
    EXPECT_EQ(kbd_Block.keyDown[uint8_t('D')], 0);
}

TEST_F(Keyboard, sys_keys_reach_the_keyboard_too)
{
    // Windows reports Alt through the SYSKEY messages instead of the plain ones, so the held-key
    // table has to follow both kinds.
    key(PLAT_WM_SYSKEYDOWN, PLAT_VK_MENU, 1 | PLAT_KEY_ALT);
    EXPECT_EQ(kbd_Block.keyDown[PLAT_VK_MENU], 1);
    key(PLAT_WM_SYSKEYUP, PLAT_VK_MENU, 1 | PLAT_KEY_ALT);
    EXPECT_EQ(kbd_Block.keyDown[PLAT_VK_MENU], 0);
}

TEST_F(Keyboard, focus_loss_clears_held_keys_but_not_the_input_states)
{
    key(PLAT_WM_KEYDOWN, 'W');
    // A nonzero marker that would vanish if losing focus wiped this array along with keyDown.
    kbd_Block.inputState[7] = 3;
    sys_WindowProc(1, PLAT_WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(kbd_Block.keyDown[uint8_t('W')], 0);
    EXPECT_EQ(kbd_Block.inputState[7], 3);
    EXPECT_EQ(sys_Block.active.load(), 0u);
    sys_WindowProc(1, PLAT_WM_SETFOCUS, 0, 0);
    EXPECT_EQ(sys_Block.active.load(), 1u);
}

TEST_F(Keyboard, full_ring_keeps_the_newest_127_events)
{
    // Fills the ring with letters from 'A' on. The extra press is a digit, so it cannot be
    // mistaken for one of them, and it pushes out the first 'A', which leaves 'B' as the oldest.
    for (uint32_t i = 0; i < 127; ++i)
        kbd_KeyDown('A' + (i % 26), 1);
    kbd_KeyDown('9', 1); // the 128th unread press
    uint32_t n = 0;
    KeyEvent last = 0, first = 0;
    // The loop ends on the 0 that an empty ring returns; a real press has a nonzero key in its low
    // byte.
    while (KeyEvent e = kbd_GetKeyEvent()) {
        if (!n)
            first = e;
        last = e;
        ++n;
    }
    EXPECT_EQ(n, 127u);
    EXPECT_EQ(first & 0xFF, uint32_t('B')); // the oldest one went
    EXPECT_EQ(last & 0xFF, uint32_t('9'));
}

TEST_F(Keyboard, flush_discards_unread_events)
{
    key(PLAT_WM_KEYDOWN, 'A');
    key(PLAT_WM_KEYDOWN, 'B');
    kbd_FlushEvents();
    EXPECT_EQ(kbd_GetKeyEvent(), 0u);
    // A press after the flush shows that the ring still accepts events and does not bring back the
    // discarded ones.
    key(PLAT_WM_KEYDOWN, 'C');
    EXPECT_EQ(kbd_GetKeyEvent() & 0xFF, uint32_t('C'));
}

// Log of handler number and event code in call order. Handlers are plain functions without a
// context argument, so the log has to be global.
std::vector<std::pair<int, uint32_t>> g_calls;
void h0(uint32_t ev, uint32_t) { g_calls.push_back({0, ev}); }
void h1(uint32_t ev, uint32_t) { g_calls.push_back({1, ev}); }

class Mouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heap is shared by the whole test process, so it is set up only by the first test
        // that finds it without a base.
        if (!mem_MainHeap()->base) {
            ASSERT_EQ(mem_Init(), 0);
        }
        mouse_Reset();
        g_calls.clear();
    }
    void TearDown() override { mouse_FreeHandlers(); }
};

// Puts the signed delta in the high word, as the wheel message carries it. Going through uint16_t
// keeps the sign out of the other bits: -120 becomes 0xFF880000.
PlatWParam wheel(int16_t delta) { return PlatWParam(uint32_t(uint16_t(delta)) << 16); }

TEST_F(Mouse, wheel_of_240_gives_the_first_handler_two_notches)
{
    mouse_RegisterHandler(h0, nullptr);
    mouse_RegisterHandler(h1, nullptr);
    // A notch is 120, so 240 makes two calls, both to the first handler; h1 hears nothing of the
    // wheel.
    sys_WindowProc(1, PLAT_WM_MOUSEWHEEL, wheel(240), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], std::make_pair(0, uint32_t(MOUSE_WHEEL_FORWARD)));
    EXPECT_EQ(g_calls[1], std::make_pair(0, uint32_t(MOUSE_WHEEL_FORWARD)));
}

TEST_F(Mouse, two_wheel_steps_of_60_make_one_notch_on_the_second)
{
    mouse_RegisterHandler(h0, nullptr);
    // The first 60 is kept as a remainder and the second completes 120. Nothing is left over after
    // that notch, so -120 gives exactly one step back.
    sys_WindowProc(1, PLAT_WM_MOUSEWHEEL, wheel(60), 0);
    EXPECT_TRUE(g_calls.empty());
    sys_WindowProc(1, PLAT_WM_MOUSEWHEEL, wheel(60), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    sys_WindowProc(1, PLAT_WM_MOUSEWHEEL, wheel(-120), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].second, uint32_t(MOUSE_WHEEL_BACK));
}

TEST_F(Mouse, wheel_notches_skip_a_removed_first_handler)
{
    uint32_t slot0 = 99;
    mouse_RegisterHandler(h0, &slot0);
    mouse_RegisterHandler(h1, nullptr);
    // A null handler together with an index pointer removes the entry at that index.
    mouse_RegisterHandler(nullptr, &slot0);
    sys_WindowProc(1, PLAT_WM_MOUSEWHEEL, wheel(120), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].first, 1);
}

TEST_F(Mouse, buttons_reach_every_handler_with_their_codes_and_sign_extended_position)
{
    mouse_RegisterHandler(h0, nullptr);
    mouse_RegisterHandler(h1, nullptr);
    // The x coordinate is the low word and y the high word, here 0xFFFB012C. Read without sign
    // extension, y would come out as 65531.
    PlatLParam pos = PlatLParam((uint32_t(uint16_t(-5)) << 16) | 300);
    sys_WindowProc(1, PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON, pos);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].second, uint32_t(MOUSE_RDOWN));
    EXPECT_EQ(g_calls[1].first, 1);
    EXPECT_EQ(mouse_Block.x, 300);
    EXPECT_EQ(mouse_Block.y, -5);
    EXPECT_EQ(mouse_Block.buttons, uint32_t(PLAT_MK_RBUTTON));
}

TEST_F(Mouse, removed_entry_and_its_index_are_reused)
{
    // 99 is an index the calls cannot produce here, so a slot that was never written would show
    // up.
    uint32_t a = 99, b = 99, c = 99;
    mouse_RegisterHandler(h0, &a);
    mouse_RegisterHandler(h1, &b);
    mouse_RegisterHandler(nullptr, &a);
    mouse_RegisterHandler(h1, &c);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(mouse_Block.handlerCount, 2u);
}

TEST_F(Mouse, init_handlers_leaves_exactly_one)
{
    mouse_RegisterHandler(h0, nullptr);
    mouse_RegisterHandler(h1, nullptr);
    mouse_InitHandlers(h1);
    EXPECT_EQ(mouse_Block.handlerCount, 1u);
    // A null handler empties the list and releases the array too, so the pointer must be null
    // afterwards.
    mouse_InitHandlers(nullptr);
    EXPECT_EQ(mouse_Block.handlerCount, 0u);
    EXPECT_EQ(mouse_Block.handlers, nullptr);
}

TEST_F(Mouse, handler_arrays_are_aligned_for_their_pointers_after_odd_blocks)
{
    // A block of an odd size first, so the next one would start off a word boundary.
    void* odd = mem_GetMemEx(5, 0, 0, "odd");
    ASSERT_NE(odd, nullptr);
    mouse_InitHandlers(h0);
    ASSERT_NE(mouse_Block.handlers, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mouse_Block.handlers) % alignof(MouseHandler), 0u);
    mouse_FreeHandlers();
    mouse_RegisterHandler(h0, nullptr);
    mouse_RegisterHandler(h1, nullptr); // grown by a reallocation
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mouse_Block.handlers) % alignof(MouseHandler), 0u);
    // Both handlers must still be called, which shows that the entries survived the move to the
    // grown array.
    sys_WindowProc(1, PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, 0);
    EXPECT_EQ(g_calls.size(), 2u);
    mem_FreeMem(odd);
}

TEST_F(Mouse, caption_buttons_keep_their_own_bits)
{
    mouse_RegisterHandler(h0, nullptr);
    // The caption messages are sent without a button mask, so the bits must come from the message
    // kind: left 0x01 and middle 0x10 make 0x11, and releasing left leaves 0x10.
    sys_WindowProc(1, PLAT_WM_NCLBUTTONDOWN, 0, 0);
    sys_WindowProc(1, PLAT_WM_NCMBUTTONDOWN, 0, 0);
    EXPECT_EQ(mouse_Block.buttons, 0x11u);
    sys_WindowProc(1, PLAT_WM_NCLBUTTONUP, 0, 0);
    EXPECT_EQ(mouse_Block.buttons, 0x10u);
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[2].second, uint32_t(MOUSE_LUP));
}

} // namespace
