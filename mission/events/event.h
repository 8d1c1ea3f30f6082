#pragma once
// Mission events: the rules of a mission file that fire actions when their
// triggers combine to true. Evaluated only where this machine owns the
// simulation: a quarter of them per update, the start and end events once.
// Main thread only.
#include <cstdint>
#include <span>

enum : uint32_t { EVENT_RECORD_SIZE = 24, TRIGGER_RECORD_SIZE = 32, ACTION_RECORD_SIZE = 32 };

enum : uint8_t { EVENT_REPEAT = 1, EVENT_AT_START = 2, EVENT_AT_END = 4 };
enum : uint32_t { TRIGGER_NEGATE = 1, TRIGGER_OR_NEXT = 2, TRIGGER_XOR_NEXT = 4, TRIGGER_BOX_HEIGHT = 8 };

// The file's 24-byte event; the trigger and action runs are indices into the
// blocks (checked at load), never pointers.
struct MissionEvent {
    uint8_t flags;
    uint8_t reserved1[3];
    uint32_t firstTrigger;
    uint32_t firstAction;
    uint16_t rearmCountdown; // ms
    uint16_t rearmInterval;  // ms
    uint16_t delayCountdown; // ms
    uint16_t delay;          // ms
    uint8_t fired;
    int8_t triggerCount;
    int8_t actionCount;
    uint8_t reserved23;
};

struct MissionTrigger {
    uint32_t flags;
    int32_t kind; // the class, 0..7
    int32_t sub;
    int32_t a, b, t;
    uint8_t reserved[8];
};

struct MissionAction {
    uint32_t reserved;
    int32_t type; // 1..34
    int32_t sub;
    int32_t op[5]; // operands 1..5
};

// The loaded blocks (null when empty) and their counts.
struct EventBlocks {
    MissionEvent* events;
    MissionTrigger* triggers;
    MissionAction* actions;
    uint32_t eventCount, triggerCount, actionCount;
};
extern EventBlocks event_Blocks;

// Module words that the saves keep.
extern uint32_t event_PlayerActions;     // one-shot flags set by the player's commands
extern uint32_t event_PlayerActionsWork; // the working copy of one combination
extern uint32_t event_WinMask, event_LoseMask;
extern uint32_t event_WingmanWithheld;
extern uint32_t event_LoadParity;    // 1 at program start, inverted by each load
extern uint32_t event_RotationPhase; // the quarter the next server frame processes, 0..3

// One record of the file's layout into its fields (the mission file and the saves share it).
void event_ParseEvent(const uint8_t* bytes, MissionEvent* out);
void event_ParseTrigger(const uint8_t* bytes, MissionTrigger* out);
void event_ParseAction(const uint8_t* bytes, MissionAction* out);

// Reads the event block (three u32 counts, then the events, triggers and
// actions) from the front of the bytes: the number of bytes it took, or -1 for
// a block that does not fit the bytes or whose events name triggers or actions
// outside the blocks (nothing is kept then). Runs the box link passes.
[[nodiscard]] int64_t event_Load(std::span<const uint8_t> bytes);
// Frees the blocks, clears the fact tables, the counts, the goal masks and the wingman flag.
void event_Free();

// A quarter of the events (start and end events never), once per server frame.
void event_UpdateQuarter();
void mission_RunStartEvents();
void mission_RunEndEvents();
// The timing of one event (null: nothing).
void event_Process(MissionEvent* event);
// The truth of an event's triggers; 1 without triggers.
int32_t event_CombineTriggers(MissionEvent* event);
void event_GetGoalMasks(uint32_t* win, uint32_t* lose);
// Sets bit k (0..31) of the player-action word; the player's commands call it.
void event_NotePlayerAction(int32_t bit);
