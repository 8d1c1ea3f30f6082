// Key table, rand(), the periodic timer and outside programs.
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/keys.h"
#include "platform/process.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// One key and what it should become. The name is also used as the test's name, so it must be
// unique and keep to letters, digits and underscores. The extended mark separates keys that share
// a virtual key, such as Return and keypad Enter, both 0x0D.
struct KeyRow {
    const char* name;
    int scancode;
    bool numLock;
    uint32_t vk;
    bool extended;
};

class ScancodeTable : public ::testing::TestWithParam<KeyRow> {};

TEST_P(ScancodeTable, gives_virtual_key_and_extended_mark)
{
    const KeyRow& r = GetParam();
    PlatKeyCode k = plat_KeyFromScancode(r.scancode, r.numLock);
    EXPECT_EQ(k.vk, r.vk);
    EXPECT_EQ(k.extended, r.extended);
}

// Keypad 8 is 0x68 with Num Lock and Up, 0x26, without it. It then stays unextended, which is how
// it differs from the arrow key. A scancode without a match gives virtual key 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScancodeTable,
    ::testing::Values(
        KeyRow{"letter_a", SDL_SCANCODE_A, true, 0x41, false}, KeyRow{"letter_z", SDL_SCANCODE_Z, true, 0x5A, false},
        KeyRow{"digit_1", SDL_SCANCODE_1, true, 0x31, false}, KeyRow{"digit_0", SDL_SCANCODE_0, true, 0x30, false},
        KeyRow{"f1", SDL_SCANCODE_F1, true, 0x70, false}, KeyRow{"f12", SDL_SCANCODE_F12, true, 0x7B, false},
        KeyRow{"return", SDL_SCANCODE_RETURN, true, 0x0D, false},
        KeyRow{"keypad_enter_is_extended_return", SDL_SCANCODE_KP_ENTER, true, 0x0D, true},
        KeyRow{"left_ctrl", SDL_SCANCODE_LCTRL, true, 0x11, false},
        KeyRow{"right_ctrl_is_extended", SDL_SCANCODE_RCTRL, true, 0x11, true},
        KeyRow{"right_alt_is_extended", SDL_SCANCODE_RALT, true, 0x12, true},
        KeyRow{"right_shift_is_not", SDL_SCANCODE_RSHIFT, true, 0x10, false},
        KeyRow{"arrow_up_is_extended", SDL_SCANCODE_UP, true, 0x26, true},
        KeyRow{"insert_is_extended", SDL_SCANCODE_INSERT, true, 0x2D, true},
        KeyRow{"keypad_divide_is_extended", SDL_SCANCODE_KP_DIVIDE, true, 0x6F, true},
        KeyRow{"numlock_is_extended", SDL_SCANCODE_NUMLOCKCLEAR, true, 0x90, true},
        KeyRow{"keypad_8_with_numlock", SDL_SCANCODE_KP_8, true, 0x68, false},
        KeyRow{"keypad_8_without_numlock_is_up", SDL_SCANCODE_KP_8, false, 0x26, false},
        KeyRow{"keypad_point_without_numlock_is_delete", SDL_SCANCODE_KP_PERIOD, false, 0x2E, false},
        KeyRow{"semicolon", SDL_SCANCODE_SEMICOLON, true, 0xBA, false},
        KeyRow{"grave", SDL_SCANCODE_GRAVE, true, 0xC0, false},
        KeyRow{"unknown_has_no_key", SDL_SCANCODE_MUTE, true, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrtRand, seed_1_gives_the_runtime_sequence_of_15_bit_values)
{
    plat_SRand(1);
    // The known start of the Windows C runtime's sequence: 1 * 214013 + 2531011 = 2745024, and its
    // upper bits, shifted right by 16, give 41.
    const int32_t expect[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int32_t v : expect)
        EXPECT_EQ(plat_Rand(), v);
    plat_SRand(12345);
    for (int i = 0; i < 1000; ++i) {
        int32_t v = plat_Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, PLAT_RAND_MAX);
    }
}

TEST(CrtRand, same_seed_same_run)
{
    plat_SRand(777);
    int32_t a = plat_Rand(), b = plat_Rand();
    plat_SRand(777);
    EXPECT_EQ(plat_Rand(), a);
    EXPECT_EQ(plat_Rand(), b);
}

// Atomic because the timer may call back on a thread other than the test's; global because the
// callback is a plain function with just an integer to carry data.
std::atomic<int> g_fired{0};
std::atomic<uintptr_t> g_user{0};
void onTimer(uint32_t, uintptr_t user)
{
    g_user.store(user);
    g_fired.fetch_add(1);
}

TEST(PeriodicTimer, fires_every_period_until_killed)
{
    g_fired = 0;
    uint32_t id = plat_TimeSetEvent(10, onTimer, 99);
    ASSERT_NE(id, 0u);
    // Waits up to 100 * 20 ms, two seconds, for three calls, so a busy machine does not fail the
    // test.
    for (int i = 0; i < 100 && g_fired.load() < 3; ++i)
        plat_Sleep(20);
    EXPECT_EQ(plat_TimeKillEvent(id), 0);
    // Read after the kill: the count can stay at n only if no callback is still running or starts
    // once the kill has returned.
    int n = g_fired.load();
    EXPECT_GE(n, 3);
    EXPECT_EQ(g_user.load(), 99u);
    plat_Sleep(50);
    EXPECT_EQ(g_fired.load(), n);
    EXPECT_EQ(plat_TimeKillEvent(id), -1);
}

TEST(PeriodicTimer, refuses_a_null_callback_and_a_zero_period)
{
    // 0 stands for "no timer", which is why a started timer's id must differ from it.
    EXPECT_EQ(plat_TimeSetEvent(10, nullptr, 0), 0u);
    EXPECT_EQ(plat_TimeSetEvent(0, onTimer, 0), 0u);
}

TEST(TickCount, advances_with_sleep)
{
    uint32_t a = plat_GetTickCount();
    plat_Sleep(20);
    // Unsigned subtraction stays right when the counter wraps; 19 instead of 20 allows for the
    // rounding of whole milliseconds.
    EXPECT_GE(plat_GetTickCount() - a, 19u);
}

TEST(TickCount, held_clock_moves_only_when_advanced_and_wraps)
{
    // Held 16 ticks below the wrap: 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10. Sleeping does
    // not move a held clock.
    plat_HoldTickCount(0xFFFFFFF0u);
    plat_Sleep(5);
    EXPECT_EQ(plat_GetTickCount(), 0xFFFFFFF0u);
    plat_AdvanceTickCount(0x20);
    EXPECT_EQ(plat_GetTickCount(), 0x10u);
    // The hold affects the whole process, so it has to end before other tests measure time.
    plat_ReleaseTickCount();
    uint32_t a = plat_GetTickCount();
    plat_Sleep(5);
    EXPECT_GE(plat_GetTickCount() - a, 4u);
}

TEST(Process, runs_a_program_with_its_arguments_and_gives_its_exit_code)
{
    // As with exec, the list begins with the program's own name and ends with a null pointer.
    const char* argv[] = {"sh", "-c", "exit 3", nullptr};
    // A value neither result can be mistaken for, so the check shows that the exit code was
    // written.
    int code = -5;
    ASSERT_EQ(plat_SpawnProcess("sh", argv, true, &code), 0);
    EXPECT_EQ(code, 3);
}

TEST(Process, arguments_are_not_read_by_a_shell)
{
    // A shell would run "exit 9" as a second command; passed on as a plain argument it is ignored
    // by true, which exits with 0.
    const char* argv[] = {"true", "; exit 9", nullptr};
    int code = -5;
    ASSERT_EQ(plat_SpawnProcess("true", argv, true, &code), 0);
    EXPECT_EQ(code, 0);
}

TEST(Process, missing_program_is_logged_and_fails)
{
    testing::internal::CaptureStderr();
    const char* argv[] = {"binkplay.exe", "/R", nullptr};
    // The exit code pointer may be null when the caller does not want the code.
    int rc = plat_SpawnProcess("binkplay.exe", argv, true, nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, -1);
    EXPECT_NE(err.find("binkplay.exe"), std::string::npos);
}

} // namespace
