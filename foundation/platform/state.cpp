/*
 * Runs one screen state at a time, turning elapsed time into fixed ticks, updates and draws.
 * state_Set only records the next state; the loop takes it up once the current one leaves, after
 * its exit. Beside this runs a history of state copies, whose newest index the menu functions move
 * to find the screen to show, while the current state keeps running.
 */
#include "foundation/platform/state.h"

#include "audio/music.h"
#include "foundation/input/kbd.h"
#include "foundation/text/str.h"
#include "mission/cine/cine.h"
#include "net/netgame.h"
#include "platform/clock.h"
#include "ui/frontend/frontend.h"
#include "ui/input/demo.h"
#include "ui/menulib/mnu.h"

#include <cstring>

int32_t state_GameMs = 0;
int32_t state_UpdatesThisFrame = 0;
int32_t state_FirstUpdate = 0;
int32_t state_NearDraw = 0;
int32_t state_DrawRestart = 0;

namespace {

constexpr uint32_t kRemainingCap = 8000; // 500 ms
constexpr uint32_t kTickUnits = 64;      // 4 ms
constexpr uint32_t kMinFrameUnits = 256; // 16 ms
constexpr uint32_t kStartUnits = 16;
constexpr uint32_t kMaxPauses = 500;

const StateClock kSystemClock = {plat_GetTickCount, plat_Sleep};
StateClock g_clock = kSystemClock;

ScreenState* g_current = nullptr;
ScreenState* g_pending = nullptr;
StateHistoryEntry g_history[STATE_HISTORY_SIZE];
uint32_t g_historyIndex = 0;
uint32_t g_smoothed = 0;
uint32_t g_remaining = 0;
uint32_t g_tickCounter = 0;
uint32_t g_workMs = 0;

void copyToHistory(uint32_t i, const ScreenState* s)
{
    StateHistoryEntry& e = g_history[i];
    std::memcpy(e.name, s->name, sizeof e.name);
    e.name[sizeof e.name - 1] = 0;
    e.init = s->init;
    e.update = s->update;
    e.draw = s->draw;
    e.exit = s->exit;
    std::memcpy(e.menu, s->menu, sizeof e.menu);
    e.menu[sizeof e.menu - 1] = 0;
}

void smooth()
{
    // One sixteenth of the new time is blended with fifteen of the old average, rounded: 256
    // against 320 gives 316. The result also replaces g_remaining, so the ticks follow the
    // average. An average of 0 means a fresh start, and the time is taken as it is.
    if (g_smoothed != 0)
        g_remaining = (g_remaining + 15u * g_smoothed + 8u) / 16u;
    g_smoothed = g_remaining;
}

// Updates the coming tick run makes: ticks counter .. counter + m/4 - 1 that
// fall on a multiple of 4.
int32_t countUpdates(uint32_t remaining, uint32_t counter)
{
    uint32_t m = remaining / 16u;
    if (m <= 3)
        return 0;
    // With 320 units and counter 3 there are 5 ticks, numbered 3 to 7, and only tick 4 brings an
    // update.
    uint32_t ticks = m / 4u;
    int32_t n = 0;
    for (uint32_t i = 0; i < ticks; ++i)
        if (((counter + i) & 3u) == 0)
            ++n;
    return n;
}

} // namespace

void state_SetClock(const StateClock* clock) { g_clock = clock ? *clock : kSystemClock; }

void state_RunLoop(ScreenState* start)
{
    g_historyIndex = 0;
    g_pending = nullptr;
    g_current = start;
    if (!start)
        return;
    copyToHistory(0, start);
    g_remaining = kStartUnits;

    for (;;) {
        // Enter the current state.
        ScreenState* s = g_current;
        int32_t leave = 0;
        // A state without init inherits the tick counter, average and remaining time of the state
        // before it.
        if (s->init) {
            s->init();
            g_tickCounter = 0;
            g_smoothed = 0;
            g_remaining = kStartUnits;
        }
        // Read after init, so that time spent there does not count towards the first frame.
        uint32_t prev = g_clock.tickCount();

        while (!leave) {
            uint32_t now = g_clock.tickCount();
            // Unsigned subtraction keeps the difference right when the millisecond count wraps
            // round.
            g_remaining += demo_FrameTime((now - prev) * 16u);
            prev = now;
            uint32_t frameStart = now;
            // A long stall is cut to 500 ms, worth 125 ticks, rather than caught up in full.
            if (g_remaining > kRemainingCap)
                g_remaining = kRemainingCap;
            smooth();

            bool minFrame = menus_Running || (net_OwnsSimulation && net_MultiplayerGame);
            if (!cine_SkipActive && minFrame) {
                // The pause limit ends the wait even if the clock stands still. Moving frameStart
                // along keeps the waiting out of g_workMs.
                for (uint32_t pauses = 0; g_remaining < kMinFrameUnits && pauses < kMaxPauses; ++pauses) {
                    g_clock.sleep(1);
                    now = g_clock.tickCount();
                    g_remaining += (now - prev) * 16u;
                    prev = now;
                    frameStart = now;
                }
            }
            smooth();

            if (!s->update)
                break;

            state_UpdatesThisFrame = countUpdates(g_remaining, g_tickCounter);
            state_FirstUpdate = 1;
            // What is left below 64 units carries over to the next frame.
            while (g_remaining >= kTickUnits) {
                state_GameMs += 4;
                g_remaining -= kTickUnits;
                state_NearDraw = (g_remaining < kMinFrameUnits && !cine_SkipActive) ? 1 : 0;
                if ((g_tickCounter & 3u) == 0) {
                    leave = s->update();
                    state_FirstUpdate = 0;
                }
                if (s->tick)
                    s->tick();
                ++g_tickCounter;
                if (cine_SkipActive) {
                    // Skipping: never run out of time, never draw.
                    g_remaining = kMinFrameUnits;
                    // Moves the frame clock along, so the time spent skipping is not simulated
                    // afterwards.
                    prev = g_clock.tickCount();
                }
                if (leave)
                    break;
            }

            // Once another state is pending, this one is no longer drawn, even if its update has
            // not yet asked to leave.
            if (!g_pending) {
                if (!leave && s->draw) {
                    state_DrawRestart = 0;
                    s->draw();
                    // Drops the time the draw took, which would otherwise become ticks in the next
                    // frame.
                    if (state_DrawRestart)
                        prev = g_clock.tickCount();
                }
                if (menus_MusicOpen)
                    music_Update();
            }
            g_workMs += g_clock.tickCount() - frameStart;
        }

        if (s->exit)
            s->exit();
        // Read after exit, so exit may still choose the next state; cleared before the next init,
        // so init may set one too.
        g_current = g_pending;
        g_pending = nullptr;
        if (!g_current)
            return;
    }
}

void state_Set(ScreenState* state)
{
    kbd_FlushEvents();
    // The loop keeps this pointer, so the record must stay alive until the state has been left.
    g_pending = state;
    if (!state)
        return;
    if (g_historyIndex < STATE_HISTORY_SIZE - 1)
        ++g_historyIndex;
    copyToHistory(g_historyIndex, state);
}

ScreenState* state_GetPending() { return g_pending; }
ScreenState* state_GetCurrent() { return g_current; }

void state_Back(const char* menu)
{
    if (menu) {
        uint32_t i = g_historyIndex;
        // The earliest match counts: found at entry 2, the index becomes 1. A name not found steps
        // back one entry, and the index stops at 0.
        for (uint32_t j = 0; j <= g_historyIndex; ++j) {
            if (str_CompareNoCase(g_history[j].menu, menu) == 0) {
                i = j;
                break;
            }
        }
        g_historyIndex = i ? i - 1 : 0;
    } else {
        if (g_historyIndex == 0)
            return;
        --g_historyIndex;
    }
    state_Set(nullptr);
}

void state_EnterMenu(const char* menu)
{
    ScreenState temp{};
    if (g_current) {
        std::memcpy(temp.name, g_current->name, sizeof temp.name);
        temp.init = g_current->init;
        temp.update = g_current->update;
        temp.draw = g_current->draw;
        temp.exit = g_current->exit;
    }
    if (menu) {
        std::strncpy(temp.menu, menu, sizeof temp.menu - 1);
        temp.menu[sizeof temp.menu - 1] = 0;
    }
    // Must come before state_Set, which moves the index to the new entry.
    mnu_LeaveScreen(g_history[g_historyIndex].menu);
    state_Set(&temp);
    // temp is local and serves only to fill the history, so the loop must not be left holding its
    // address. A state that was already pending is dropped as well.
    g_pending = nullptr;
    mnu_EnterScreen(g_history[g_historyIndex].menu, 0);
    mnu_PlayScreenSound();
}

void state_LeaveMenu(const char* menu)
{
    mnu_LeaveScreen(g_history[g_historyIndex].menu);
    state_Back(menu);
    mnu_EnterScreen(g_history[g_historyIndex].menu, menus_ReentrySelection);
    mnu_PlayScreenSound();
}

uint32_t state_TakeElapsedMs()
{
    uint32_t ms = g_workMs;
    g_workMs = 0;
    return ms;
}

void state_ScaleFrameTime(float factor)
{
    float v = float(g_smoothed) * factor;
    // The upper bound is the largest float below 2^32; converting anything larger to uint32_t
    // would be undefined. The next smoothing uses the scaled value as its old average.
    g_smoothed = v > 0.0f ? (v < 4294967040.0f ? uint32_t(v) : 0xFFFFFF00u) : 0u;
}

uint32_t state_GetHistoryIndex() { return g_historyIndex; }

void state_SetHistoryIndex(uint32_t index)
{
    g_historyIndex = index < STATE_HISTORY_SIZE ? index : STATE_HISTORY_SIZE - 1;
}

const StateHistoryEntry* state_GetHistoryEntry(uint32_t index)
{
    return index < STATE_HISTORY_SIZE ? &g_history[index] : nullptr;
}

uint32_t state_GetSmoothedFrameTime() { return g_smoothed; }
uint32_t state_GetTickCounter() { return g_tickCounter; }
