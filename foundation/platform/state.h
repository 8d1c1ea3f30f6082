#pragma once
// The main loop and its screen states. Time runs in units of 1/16 ms from the
// system tick count; ticks are 4 ms (64 units), an update comes every fourth
// tick (62.5 Hz), the draw once per frame. Main thread only.
#include <cstdint>

struct ScreenState {
    char name[32];
    void (*init)();      // on entering; may be null
    int32_t (*update)(); // every fourth tick; non-zero leaves; null leaves at once
    void (*tick)();      // every tick; may be null
    void (*draw)();      // once per frame; may be null
    void (*exit)();      // on leaving; may be null
    char menu[32];       // the menu-library screen of the state ("" = none)
};

// A history entry: the state without its tick.
struct StateHistoryEntry {
    char name[32];
    void (*init)();
    int32_t (*update)();
    void (*draw)();
    void (*exit)();
    char menu[32];
};

constexpr uint32_t STATE_HISTORY_SIZE = 50;

// Words the loop publishes.
extern int32_t state_GameMs;           // game milliseconds: +4 every tick
extern int32_t state_UpdatesThisFrame; // updates the coming tick run makes
extern int32_t state_FirstUpdate;      // 1 until the frame's first update returned
extern int32_t state_NearDraw;         // 1 on a tick after which < 16 ms remain
extern int32_t state_DrawRestart;      // the draw sets it to restart the frame clock

// Where the loop reads time and sleeps; the system clock unless replaced.
struct StateClock {
    uint32_t (*tickCount)(); // milliseconds
    void (*sleep)(uint32_t ms);
};
// Null restores the system clock.
void state_SetClock(const StateClock* clock);

// Runs states until the one left has none pending. A null start returns at once.
void state_RunLoop(ScreenState* start);
// Flushes the key ring and makes the state pending (null: none pending); a
// non-null state is also copied into the history (entry 49 is overwritten once full).
void state_Set(ScreenState* state);
ScreenState* state_GetPending();
ScreenState* state_GetCurrent();
// Steps the history back (to before the named menu, or one entry) and clears
// the pending state; without a name at index 0 nothing happens.
void state_Back(const char* menu);
// A sub-menu of the current state: a history entry and a menu-screen switch,
// never a state change.
void state_EnterMenu(const char* menu);
void state_LeaveMenu(const char* menu);
// Milliseconds spent inside frames since the last call.
uint32_t state_TakeElapsedMs();
// Smoothed frame time times factor, truncated (negative factors give 0).
void state_ScaleFrameTime(float factor);

// The history (index 0..49 of the newest entry) and the frame clock.
uint32_t state_GetHistoryIndex();
// Makes entry index (at most 49) the history's end: the menus restore a saved position.
void state_SetHistoryIndex(uint32_t index);
const StateHistoryEntry* state_GetHistoryEntry(uint32_t index); // null past 49
uint32_t state_GetSmoothedFrameTime();
uint32_t state_GetTickCounter();
