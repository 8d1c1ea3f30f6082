// The game window driven by real SDL events on the offscreen driver.
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "glib2/device/ghw.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "render/draw2d/draw2d.h"
#include "ui/hud/overlay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window's title is these two joined by a space, as the first test checks.
char g_title[] = "Stonewatch, Demo";
char g_version[] = "V0.0.3.11";
int g_destroyed = 0;
void onDestroyed() { ++g_destroyed; }

// Starts each test with cleared window and clock state, fresh keyboard and mouse state and a newly
// created window. Tests push SDL events or call the window procedure directly, pump, and then read
// the global blocks. Since those blocks are shared by the whole process, what a test leaves behind
// matters to the next one.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heap outlives a test, so it is set up only when no earlier test has done so.
        if (!mem_MainHeap()->base) {
            ASSERT_EQ(mem_Init(), 0);
        }
        sys_ClearBlock();
        sys_ClearClock();
        sys_Block.windowStyle = SYS_WINDOW_STYLE;
        sys_Block.title = g_title;
        sys_Block.version = g_version;
        sys_Block.windowed = 1; // nothing to minimise before a mode set
        // The tick counter and the timer work stand still while this word is 0, so the timer tests
        // depend on it.
        sys_Block.active.store(1);
        sys_Block.timerPeriod = 33;
        sys_Clock.tickStep = 1;
        sys_Block.destroyCallback = onDestroyed;
        g_destroyed = 0;
        kbd_Init();
        mouse_Reset();
        // Installed before the window is created, so the window has its procedure from the start.
        plat_SetWindowProc(sys_WindowProc);
        ASSERT_EQ(sys_CreateWindow(0, 1), 1);
        // Takes off the events that creating the window raised, so a test begins with its own
        // events first in line.
        drain();
    }
    void TearDown() override
    {
        // The timer is stopped first, so its thread no longer runs while the window is taken down.
        sys_StopTimer();
        if (sys_Block.window)
            plat_DestroyWindow(sys_Block.window);
        mouse_FreeHandlers();
        // Destroying a window leaves messages such as the quit behind, and these would otherwise
        // reach the next test's pump.
        PlatMsg m;
        while (plat_PeekMessage(&m, 0, 0, true)) {
        }
    }
    // Runs the pump until the SDL queue is empty.
    static void drain()
    {
        for (int i = 0; i < 3; ++i)
            sys_PumpMessages();
    }
    // Builds a key event by hand. The modifiers are those the caller passes, so a test states them
    // for each key. SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it
    // and a negative value on error.
    static void pushKey(SDL_EventType type, SDL_Scancode sc, uint16_t mod, uint8_t repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // SDL reports typed characters separately from key presses. The event starts zeroed and the
    // copy stops one short of the array, so the text stays terminated.
    static void pushText(const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void pushWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = uint8_t(id);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
};

TEST_F(GameWindow, opens_with_title_and_the_overlapped_frame_client_size)
{
    auto* w = static_cast<SDL_Window*>(plat_GetSdlWindow(sys_Block.window));
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Stonewatch, Demo V0.0.3.11");
    PlatRect r;
    plat_GetClientRect(sys_Block.window, &r);
    // A 639x479 rectangle grown by the sizing frame, less the window's own
    // fixed frame: somewhat more than 640x480 until the first mode set.
    EXPECT_EQ(r.right, 641);
    EXPECT_EQ(r.bottom, 481);
    EXPECT_EQ(plat_GetWindowStyle(sys_Block.window), SYS_WINDOW_STYLE);
}

TEST_F(GameWindow, shift_a_from_sdl_gives_0x02004141)
{
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LSHIFT);
    // The character follows its key press, as SDL delivers it, and both must end up in one key
    // event.
    pushText("A");
    drain();
    // Shift by itself: key code 0x10 in the low byte, no character, and the shift bit 0x02000000.
    EXPECT_EQ(kbd_GetKeyEvent(), 0x02000010u);
    // Key code 0x41 in the low byte, the character 'A', also 0x41, in the next, and the shift bit
    // on top.
    EXPECT_EQ(kbd_GetKeyEvent(), 0x02004141u);
    // An empty queue gives 0.
    EXPECT_EQ(kbd_GetKeyEvent(), 0u);
    pushKey(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LSHIFT);
    pushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, 0);
    drain();
}

TEST_F(GameWindow, right_ctrl_is_extended_and_a_held_key_repeats)
{
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL);
    pushKey(SDL_KEYUP, SDL_SCANCODE_RCTRL, 0);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 0);
    // The trailing 1 marks the press as a repeat, which comes out as bit 0x00800000 beside the key
    // code 0x57.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 0, 1);
    pushKey(SDL_KEYUP, SDL_SCANCODE_W, 0);
    drain();
    EXPECT_EQ(kbd_GetKeyEvent(), 0x09000011u); // Ctrl held (itself), extended
    // The next event after Ctrl is already W, so the release of Ctrl queued nothing of its own.
    EXPECT_EQ(kbd_GetKeyEvent(), 0x00000057u);
    EXPECT_EQ(kbd_GetKeyEvent(), 0x00800057u);
    EXPECT_EQ(kbd_Block.keyDown[uint8_t('W')], 0);
}

TEST_F(GameWindow, enter_and_backspace_deliver_their_characters)
{
    // No text event is pushed for these keys, so their characters, 0x0D and 0x08, must come from
    // the key press itself.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, 0);
    drain();
    EXPECT_EQ(kbd_GetKeyEvent(), 0x00000D0Du);
    EXPECT_EQ(kbd_GetKeyEvent(), 0x00000808u);
}

TEST_F(GameWindow, alt_alone_opens_no_system_menu)
{
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    pushKey(SDL_KEYUP, SDL_SCANCODE_LALT, 0);
    drain();
    // The window must still be there and Alt must not count as held after its release.
    EXPECT_TRUE(plat_IsWindow(sys_Block.window));
    EXPECT_EQ(kbd_Block.keyDown[PLAT_VK_MENU], 0);
}

TEST_F(GameWindow, focus_loss_clears_keys_and_stops_the_tick_counter)
{
    sys_StartTimer();
    // Waits at most 100 * 20 ms = 2 seconds for two ticks, so a slow machine does not fail the
    // test at once and a dead timer does not hang it.
    for (int i = 0; i < 100 && sys_Clock.tickCounter.load() < 2; ++i)
        plat_Sleep(20);
    EXPECT_GE(sys_Clock.tickCounter.load(), 2u);

    // No release follows this press: the loss of focus has to clear the held key.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_D, 0);
    drain();
    ASSERT_EQ(kbd_Block.keyDown[uint8_t('D')], 1);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    drain();
    EXPECT_EQ(kbd_Block.keyDown[uint8_t('D')], 0);
    EXPECT_EQ(sys_Block.active.load(), 0u);
    EXPECT_EQ(sys_AppActive, 0);
    plat_Sleep(40); // a callback already past its check may still count once
    uint32_t stopped = sys_Clock.tickCounter.load();
    // Long enough for several ticks if the counter were still running, so an equal count means it
    // stands still.
    plat_Sleep(150);
    EXPECT_EQ(sys_Clock.tickCounter.load(), stopped);

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    drain();
    EXPECT_EQ(sys_Block.active.load(), 1u);
    EXPECT_EQ(sys_AppActive, 1);
    // Ticks resume without another sys_StartTimer: the loss of focus paused the counting and left
    // the timer running.
    for (int i = 0; i < 100 && sys_Clock.tickCounter.load() == stopped; ++i)
        plat_Sleep(20);
    EXPECT_GT(sys_Clock.tickCounter.load(), stopped);
    sys_StopTimer();
    // The key held across the focus change is pressed afresh, not repeated.
    kbd_FlushEvents();
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_D, 0);
    drain();
    // The bare key code 0x44, without the repeat bit 0x00800000.
    EXPECT_EQ(kbd_GetKeyEvent(), 0x00000044u);
    EXPECT_EQ(sys_Clock.running.load(), 0u);
}

// Plain variables are enough here, as the call is expected to write them on the same thread that
// reads them.
std::thread::id g_callThread;
PlatLParam g_callArg = 0;
void onMainThread(PlatLParam arg)
{
    g_callThread = std::this_thread::get_id();
    g_callArg = arg;
}

TEST_F(GameWindow, user_call_posted_from_another_thread_runs_on_the_main_thread)
{
    g_callArg = 0;
    std::thread t([] { sys_PostMainThreadCall(onMainThread, 42); });
    // After the join the call has certainly been posted, so the 0 checked next means that posting
    // alone does not run it.
    t.join();
    EXPECT_EQ(g_callArg, 0); // nothing before the pump
    drain();
    EXPECT_EQ(g_callArg, 42);
    EXPECT_EQ(g_callThread, std::this_thread::get_id());
    // The function travels in the first message parameter and its argument in the second; here the
    // function is 0 and the argument 7.
    EXPECT_EQ(sys_WindowProc(sys_Block.window, PLAT_WM_USER, 0, 7), 0); // no function: nothing
}

TEST_F(GameWindow, sigterm_arrives_as_a_close_and_destroys_the_window)
{
    sys_StartTimer();
    std::raise(SIGTERM);
    PlatMsg msg;
    int loops = 0;
    // Pumps by hand to see the quit message itself. The loop ends when plat_GetMessage takes the
    // quit off; the limit of 100 keeps a missing quit from spinning for ever on other messages.
    while (plat_GetMessage(&msg) && loops++ < 100) {
        plat_TranslateMessage(&msg);
        plat_DispatchMessage(&msg);
    }
    // Shows that the quit ended the loop and not the limit.
    EXPECT_EQ(msg.message, uint32_t(PLAT_WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(sys_Block.window, 0u);
    EXPECT_EQ(sys_Block.quitRequested, 1u);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(sys_Clock.running.load(), 0u); // the destroy stops the timer
}

// Nothing pumps while a modal box is up, so a signal cannot become a close:
// it ends the program as its default action does.
TEST_F(GameWindow, sigterm_while_a_modal_box_is_up_ends_the_program)
{
    // The statement runs in a child process, so neither the modal state nor the death touches this
    // one. A swallowed signal would reach the exit with code 3, which does not match the expected
    // kill by SIGTERM.
    EXPECT_EXIT(
        {
            plat_EnterModal();
            std::raise(SIGTERM);
            std::_Exit(3); // the signal was swallowed
        },
        ::testing::KilledBySignal(SIGTERM), "");
    // Once the box is gone, a signal is a close again.
    plat_EnterModal();
    // Enter and leave come in pairs; after the leave the signal again goes through the message
    // pump.
    plat_LeaveModal();
    std::raise(SIGINT);
    sys_PumpMessages();
    EXPECT_EQ(sys_Block.window, 0u);
}

TEST_F(GameWindow, sigint_does_the_same_and_the_pump_takes_the_quit_off)
{
    std::raise(SIGINT);
    // Unlike the hand-written loop of the SIGTERM test, sys_PumpMessages removes the quit itself,
    // so the peek below finds an empty queue.
    sys_PumpMessages();
    EXPECT_EQ(sys_Block.window, 0u);
    PlatMsg msg;
    EXPECT_FALSE(plat_PeekMessage(&msg, 0, 0, true));
}

std::vector<uint32_t> g_wheel;
void wheelHandler(uint32_t ev, uint32_t) { g_wheel.push_back(ev); }

TEST_F(GameWindow, wheel_steps_of_120_become_notches)
{
    // The list is global and keeps its content between runs, so it is emptied before use.
    g_wheel.clear();
    mouse_RegisterHandler(wheelHandler, nullptr);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // SDL_PushEvent copies the event, so the same variable can be changed and pushed again.
    e.wheel.y = -1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    drain();
    // Two steps forward arrive as two separate notches and the step back as one, in the order they
    // were pushed.
    ASSERT_EQ(g_wheel.size(), 3u);
    EXPECT_EQ(g_wheel[0], uint32_t(MOUSE_WHEEL_FORWARD));
    EXPECT_EQ(g_wheel[1], uint32_t(MOUSE_WHEEL_FORWARD));
    EXPECT_EQ(g_wheel[2], uint32_t(MOUSE_WHEEL_BACK));
}

TEST_F(GameWindow, drained_mouse_motion_becomes_movement_from_the_centre)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 400;
    e.motion.y = 300;
    // Pushed but not pumped: mouse_DrainMessages has to fetch the events from SDL on its own.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_LEFT;
    // The button goes down where the motion ended, so it adds no movement.
    b.button.x = 400;
    b.button.y = 300;
    ASSERT_EQ(SDL_PushEvent(&b), 1);
    mouse_DrainMessages();
    // The centre of the 641 by 481 client area is 320, 240, so the movement is 400 - 320 = 80 and
    // 300 - 240 = 60. The position then reads as the centre again, ready for the next movement.
    EXPECT_EQ(mouse_Block.dx, 80);
    EXPECT_EQ(mouse_Block.dy, 60);
    EXPECT_EQ(mouse_Block.x, 320);
    EXPECT_EQ(mouse_Block.y, 240);
    EXPECT_EQ(mouse_Block.buttons & PLAT_MK_LBUTTON, uint32_t(PLAT_MK_LBUTTON));
}

TEST_F(GameWindow, centring_puts_the_cursor_in_the_middle_of_the_client_area)
{
    // Values outside the client area, so the check cannot pass on a position left from before.
    mouse_Block.x = mouse_Block.y = -1;
    mouse_CenterCursor();
    EXPECT_EQ(mouse_Block.x, 320); // 641 / 2
    EXPECT_EQ(mouse_Block.y, 240); // 481 / 2
}

TEST_F(GameWindow, screen_saver_and_menu_key_commands_are_swallowed)
{
    sys_Block.blockScreenSaver = 1;
    EXPECT_EQ(sys_WindowProc(sys_Block.window, PLAT_WM_SYSCOMMAND, PLAT_SC_SCREENSAVE, 0), 0);
    // The low four bits of a system command are the system's own, so the procedure has to mask
    // them off before it compares; the 5 checks that.
    EXPECT_EQ(sys_WindowProc(sys_Block.window, PLAT_WM_SYSCOMMAND, PLAT_SC_KEYMENU | 5, 0), 0);
    // The result 1 says the background has been dealt with, so nothing else erases it.
    EXPECT_EQ(sys_WindowProc(sys_Block.window, PLAT_WM_ERASEBKGND, 0, 0), 1);
    EXPECT_TRUE(plat_IsWindow(sys_Block.window));
    // The system's close command goes the way of a close.
    sys_WindowProc(sys_Block.window, PLAT_WM_SYSCOMMAND, PLAT_SC_CLOSE, 0);
    EXPECT_EQ(sys_Block.window, 0u);
}

struct ModeCase {
    const char* name;
    int32_t code, width, height;
};

class ModeSet : public GameWindow, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSet, publishes_the_mode_and_goes_full_screen)
{
    // A function's static is initialised on the first case that runs and keeps its result for the
    // others.
    static const bool haveDevices = gfx_InitDeviceList() != 0; // once per process, as at start-up
    if (!haveDevices)
        GTEST_SKIP() << "no graphics device here";
    const ModeCase& c = GetParam();
    ASSERT_EQ(vid_SetMode(c.code), 1);
    EXPECT_EQ(vid_ResolutionCode, c.code);
    EXPECT_EQ(vid_ScreenWidth, c.width);
    EXPECT_EQ(vid_ScreenHeight, c.height);
    // The clip rectangle is inclusive: the last column and row.
    EXPECT_EQ(draw2d_Screen.clipRight, c.width - 1);
    EXPECT_EQ(draw2d_Screen.clipBottom, c.height - 1);
    // Entries 1 and 2 follow the screen height, while the rest are the same in each case. At
    // 1024x768 the two kinds coincide, so the other modes are the ones that tell them apart.
    const int32_t layout[8] = {0, c.height, c.height, 0, 768, 768, 0, 768};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(overlay_LayoutWords[i], layout[i]) << i;
    // SetUp had set this word to 1, so the mode set itself must have cleared it.
    EXPECT_EQ(sys_Block.windowed, 0u);
    EXPECT_EQ(plat_GetWindowStyle(sys_Block.window) & PLAT_WS_CAPTION, 0u);
    ASSERT_NE(sys_Block.messageHook, nullptr); // the hook that declines everything
    EXPECT_EQ(sys_Block.messageHook(sys_Block.window, PLAT_WM_KEYDOWN, 'A', 0), 0);
    // Shuts the graphics device down, so the next case sets its mode from the start.
    Ghw.Shutdown();
}

// An unlisted code such as 300 serves as both width and height.
INSTANTIATE_TEST_SUITE_P(Codes, ModeSet,
                         ::testing::Values(ModeCase{"code_4_is_640x480", 4, 640, 480},
                                           ModeCase{"code_6_is_1024x768", 6, 1024, 768},
                                           ModeCase{"other_codes_are_width_and_height", 300, 300, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameWindow, lock_key_is_switched_only_when_it_differs)
{
    uint8_t state[256];
    ASSERT_TRUE(plat_GetKeyboardState(state));
    // The low bit of a key's state byte is its toggle state, so 1 means Num Lock is on. Setting
    // the table directly sends no key input.
    state[PLAT_VK_NUMLOCK] = 1;
    plat_SetKeyboardState(state);
    PlatMsg m;
    // Empties the queue, so a message seen further down can come only from kbd_SetNumLock.
    while (plat_PeekMessage(&m, 0, 0, true)) {
    }
    kbd_SetNumLock(1); // already on: no input
    // The last argument is false, which leaves a message in the queue; with true it is taken off.
    EXPECT_FALSE(plat_PeekMessage(&m, 0, 0, false));
    EXPECT_EQ(kbd_GetNumLock(), 1);

    // The lock differs now, so it is switched the way a user would do it, by one press and one
    // release of the key.
    kbd_SetNumLock(0);
    ASSERT_TRUE(plat_PeekMessage(&m, 0, 0, true));
    EXPECT_EQ(m.message, uint32_t(PLAT_WM_KEYDOWN));
    EXPECT_EQ(m.wParam, PlatWParam(PLAT_VK_NUMLOCK));
    ASSERT_TRUE(plat_PeekMessage(&m, 0, 0, true));
    EXPECT_EQ(m.message, uint32_t(PLAT_WM_KEYUP));
    EXPECT_EQ(kbd_GetNumLock(), 0);
    // The SDL modifier state must follow, or the two views of the lock would disagree.
    EXPECT_EQ(SDL_GetModState() & KMOD_NUM, 0);

    // Saved and restored as start-up and shutdown do.
    int32_t saved = kbd_GetNumLock();
    kbd_SetNumLock(1);
    EXPECT_EQ(SDL_GetModState() & KMOD_NUM, KMOD_NUM);
    kbd_SetNumLock(saved);
    EXPECT_EQ(kbd_GetNumLock(), 0);
}

std::vector<PlatWParam> g_sysCommands;
// Keeps the parameter of each system command in order of arrival, for the tests on minimising.
int recordSysCommands(PlatWindow, uint32_t msg, PlatWParam wp, PlatLParam)
{
    if (msg == PLAT_WM_SYSCOMMAND)
        g_sysCommands.push_back(wp);
    return 0; // declined: the procedure goes on
}

TEST_F(GameWindow, switching_away_minimises_the_full_screen_window_and_back_restores_it)
{
    g_sysCommands.clear();
    sys_SetMessageHook(recordSysCommands);
    // A window counts as full screen when this word is 0, and only then does a switch away
    // minimise it.
    sys_Block.windowed = 0;
    sys_WindowProc(sys_Block.window, PLAT_WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(sys_AppActive, 0);
    sys_WindowProc(sys_Block.window, PLAT_WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(sys_AppActive, 1);
    // A window that runs in a window is left as it is.
    sys_Block.windowed = 1;
    sys_WindowProc(sys_Block.window, PLAT_WM_ACTIVATEAPP, 0, 0);
    sys_WindowProc(sys_Block.window, PLAT_WM_ACTIVATEAPP, 1, 0);
    sys_SetMessageHook(nullptr);
    // Two commands for four activation changes: the last two, made while windowed, added none. No
    // pump runs in between, so the commands pass through the hook during the activation calls
    // themselves.
    EXPECT_EQ(g_sysCommands, (std::vector<PlatWParam>{PLAT_SC_MINIMIZE, PLAT_SC_RESTORE}));
}

// What the window's hooks saw, in order: "shutdown" with whether the timer
// still ran, "destroy", and the activation values.
std::vector<std::string> g_events;
void onShutdown() { g_events.push_back(sys_Clock.running.load() ? "shutdown, timer running" : "shutdown"); }
void onDestroyRecorded() { g_events.push_back("destroy"); }
void onActivate(uint32_t active) { g_events.push_back(active ? "activated" : "deactivated"); }
// Atomic because onTimerWork runs on the timer's thread while the test polls from its own.
std::atomic<int> g_timerWork{0};
std::atomic<bool> g_timerWorkOnMain{false};
std::thread::id g_mainThread;
void onTimerWork()
{
    g_timerWork.fetch_add(1);
    if (std::this_thread::get_id() == g_mainThread)
        g_timerWorkOnMain.store(true);
}

TEST_F(GameWindow, activation_changes_reach_the_activate_callback_after_the_active_word)
{
    g_events.clear();
    // The callback also notes sys_AppActive, so the recorded text shows whether that word was
    // updated before the call.
    sys_SetActivateCallback([](uint32_t active) {
        g_events.push_back(std::string(active ? "activated" : "deactivated") + (sys_AppActive ? ", active" : ""));
    });
    sys_WindowProc(sys_Block.window, PLAT_WM_ACTIVATEAPP, 0, 0);
    sys_WindowProc(sys_Block.window, PLAT_WM_ACTIVATEAPP, 1, 0);
    sys_SetActivateCallback(nullptr);
    sys_WindowProc(sys_Block.window, PLAT_WM_ACTIVATEAPP, 0, 0); // none installed: nothing
    // The word is already 0 at the first entry and 1 at the second. The third change, made with no
    // callback installed, left no entry.
    EXPECT_EQ(g_events, (std::vector<std::string>{"deactivated", "activated, active"}));
}

TEST_F(GameWindow, the_shutdown_callback_runs_first_on_destroy_while_the_timer_still_runs)
{
    g_events.clear();
    sys_SetWindowShutdownCallback(onShutdown);
    sys_SetDestroyCallback(onDestroyRecorded);
    // Installed to show that destroying the window reports no activation change; the expected list
    // has no such entry.
    sys_SetActivateCallback(onActivate);
    sys_StartTimer();
    plat_DestroyWindow(sys_Block.window);
    sys_SetActivateCallback(nullptr);
    // The timer still runs during the shutdown callback and is stopped by the time
    // plat_DestroyWindow returns.
    EXPECT_EQ(g_events, (std::vector<std::string>{"shutdown, timer running", "destroy"}));
    EXPECT_EQ(sys_Clock.running.load(), 0u);
    EXPECT_EQ(sys_Block.window, 0u);
}

TEST_F(GameWindow, the_timer_work_runs_on_the_timer_thread_only_while_active)
{
    // Stored before the timer starts, so the timer's thread finds the value in place when it
    // compares.
    g_mainThread = std::this_thread::get_id();
    g_timerWork.store(0);
    g_timerWorkOnMain.store(false);
    sys_SetTimerWorkCallback(onTimerWork);
    sys_StartTimer();
    for (int i = 0; i < 100 && g_timerWork.load() < 2; ++i)
        plat_Sleep(20);
    EXPECT_GE(g_timerWork.load(), 2);
    // Clears the word directly, without a focus event, to show that this word alone holds the work
    // back.
    sys_Block.active.store(0);
    plat_Sleep(40); // a callback already past its check may still run once
    int stopped = g_timerWork.load();
    plat_Sleep(150);
    EXPECT_EQ(g_timerWork.load(), stopped);
    // The timer stops before the callback is taken away and the flag read, so no work is under way
    // at that point.
    sys_StopTimer();
    sys_SetTimerWorkCallback(nullptr);
    EXPECT_FALSE(g_timerWorkOnMain.load());
}

TEST_F(GameWindow, close_is_not_followed_by_a_minimise)
{
    // Marked as full screen, as otherwise a deactivation would not minimise at all and the test
    // would prove nothing.
    sys_Block.windowed = 0;
    plat_PostMessage(sys_Block.window, PLAT_WM_CLOSE, 0, 0);
    sys_PumpMessages();
    EXPECT_EQ(sys_Block.window, 0u);
    // The deactivation after a close finds the minimise word cleared.
    g_sysCommands.clear();
    sys_SetMessageHook(recordSysCommands);
    // The window is gone, so the procedure is called with handle 0, as for a deactivation that
    // comes after the close.
    sys_WindowProc(0, PLAT_WM_ACTIVATEAPP, 0, 0);
    sys_SetMessageHook(nullptr);
    EXPECT_EQ(sys_AppActive, 0);
    EXPECT_TRUE(g_sysCommands.empty());
}

TEST_F(GameWindow, message_hook_sees_messages_first)
{
    // A static can be used in a lambda that captures nothing, and such a lambda converts to the
    // plain function pointer a hook needs. It is reset by hand because its initialiser runs only
    // once.
    static int hooked = 0;
    hooked = 0;
    sys_SetMessageHook([](PlatWindow, uint32_t msg, PlatWParam, PlatLParam) -> int {
        if (msg == PLAT_WM_KEYDOWN) {
            ++hooked;
            // A result other than 0 ends the handling there; 0 passes the message on to the
            // procedure.
            return 1;
        }
        return 0;
    });
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_K, 0);
    drain();
    sys_SetMessageHook(nullptr);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(kbd_GetKeyEvent(), 0u); // handled by the hook only
}

} // namespace
