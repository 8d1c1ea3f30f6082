/*
 * Loads the events of a mission and decides when their actions run. event_Load checks the bytes,
 * parses them into three blocks and then links the boxes; event_UpdateQuarter later passes the
 * events in turn to event_Process, which keeps the delay and rearm countdowns, asks
 * event_CombineTriggers for the truth of the triggers and hands the actions to action_Execute.
 * Start and end events bypass the rotation and are processed only by their own calls. The blocks,
 * goal masks and player-action words are shared globals, so event_Load must succeed before there
 * is anything to process.
 */
#include "mission/events/event.h"

#include "foundation/files/bytes.h"
#include "foundation/memory/mem.h"
#include "mission/events/action.h"
#include "mission/events/trigger.h"
#include "world/objects/bms.h"

#include <cstring>

EventBlocks event_Blocks = {};
uint32_t event_PlayerActions = 0;
uint32_t event_PlayerActionsWork = 0;
uint32_t event_WinMask = 0, event_LoseMask = 0;
uint32_t event_WingmanWithheld = 0;
uint32_t event_LoadParity = 1;

uint32_t event_RotationPhase = 0;

namespace {

// Takes the pointer by reference and nulls it, so freeing the same block again does nothing.
void freeBlock(void*& p)
{
    if (p)
        mem_FreeMem(p);
    p = nullptr;
}

} // namespace

// Reads each field from its fixed offset, so the file's layout does not depend on the struct's.
// The caller must provide 24 readable bytes. The counts are signed: a byte of 200 becomes -56,
// which event_Load rejects.
void event_ParseEvent(const uint8_t* p, MissionEvent* e)
{
    e->flags = p[0];
    std::memcpy(e->reserved1, p + 1, 3);
    e->firstTrigger = bytes_GetU32(p + 4);
    e->firstAction = bytes_GetU32(p + 8);
    e->rearmCountdown = static_cast<uint16_t>(bytes_GetU16(p + 12));
    e->rearmInterval = static_cast<uint16_t>(bytes_GetU16(p + 14));
    e->delayCountdown = static_cast<uint16_t>(bytes_GetU16(p + 16));
    e->delay = static_cast<uint16_t>(bytes_GetU16(p + 18));
    e->fired = p[20];
    e->triggerCount = static_cast<int8_t>(p[21]);
    e->actionCount = static_cast<int8_t>(p[22]);
    e->reserved23 = p[23];
}

namespace {
int32_t i32At(const uint8_t* p) { return static_cast<int32_t>(bytes_GetU32(p)); }
} // namespace

void event_ParseTrigger(const uint8_t* p, MissionTrigger* t)
{
    t->flags = bytes_GetU32(p);
    t->kind = i32At(p + 4);
    t->sub = i32At(p + 8);
    t->a = i32At(p + 12);
    t->b = i32At(p + 16);
    t->t = i32At(p + 20);
    std::memcpy(t->reserved, p + 24, 8);
}

void event_ParseAction(const uint8_t* p, MissionAction* a)
{
    a->reserved = bytes_GetU32(p);
    a->type = i32At(p + 4);
    a->sub = i32At(p + 8);
    // The five operands lie at offsets 12 to 28 and fill the 32-byte record exactly.
    for (int k = 0; k < 5; ++k)
        a->op[k] = i32At(p + 12 + 4 * k);
}

namespace {

// A countdown of unsigned milliseconds less one processing (64 ms), floored at
// 0; compared unsigned, so that a long countdown does not end at once.
uint16_t countDown(uint16_t v) { return v > 64 ? static_cast<uint16_t>(v - 64) : 0; }

void runActions(MissionEvent* e)
{
    // Keeps what the trigger evaluation left in the working copy. This happens only when actions
    // run; for an event that stays false the copy is dropped and the player's flags remain. It
    // must come before the loop, or it would undo an action that clears the word.
    event_PlayerActions = event_PlayerActionsWork;
    MissionAction* a = event_Blocks.actions;
    for (int32_t i = 0; a && i < e->actionCount; ++i)
        action_Execute(&a[e->firstAction + i]);
}

bool inRotation(const MissionEvent& e) { return !(e.flags & (EVENT_AT_START | EVENT_AT_END)); }

void runFlagged(uint8_t flag)
{
    for (uint32_t i = 0; i < event_Blocks.eventCount; ++i)
        if (event_Blocks.events[i].flags & flag)
            event_Process(&event_Blocks.events[i]);
}
} // namespace

// Can be called with nothing loaded. The counts are zeroed together with the pointers, so the
// loops over events and actions find nothing afterwards.
void event_Free()
{
    freeBlock(reinterpret_cast<void*&>(event_Blocks.events));
    freeBlock(reinterpret_cast<void*&>(event_Blocks.triggers));
    freeBlock(reinterpret_cast<void*&>(event_Blocks.actions));
    event_Blocks = {};
    trigger_ClearFacts();
    event_WinMask = event_LoseMask = 0;
    event_WingmanWithheld = 0;
}

int64_t event_Load(std::span<const uint8_t> bytes)
{
    // The old mission goes first, so a failed load leaves no events at all, not the previous ones.
    event_Free();
    if (bytes.size() < 12)
        return -1;
    // 64-bit counts keep the size below from wrapping. Two events, three triggers and one action
    // need 12 + 48 + 96 + 32 = 188 bytes. This is compared with the input before any memory is
    // requested.
    const uint64_t e = bytes_GetU32(bytes.data()), t = bytes_GetU32(bytes.data() + 4),
                   a = bytes_GetU32(bytes.data() + 8);
    const uint64_t need = 12 + e * EVENT_RECORD_SIZE + t * TRIGGER_RECORD_SIZE + a * ACTION_RECORD_SIZE;
    if (need > bytes.size())
        return -1;
    // The blocks are read whole into local arrays first, so that a bad record
    // leaves nothing half loaded.
    auto* events = static_cast<MissionEvent*>(mem_GetMemEx(uint32_t(e * sizeof(MissionEvent)), 16, 0, "Events"));
    auto* triggers =
        static_cast<MissionTrigger*>(mem_GetMemEx(uint32_t(t * sizeof(MissionTrigger)), 16, 0, "Triggers"));
    auto* actions = static_cast<MissionAction*>(mem_GetMemEx(uint32_t(a * sizeof(MissionAction)), 16, 0, "Actions"));
    // A null block is a failure only if its count is not 0.
    bool ok = (events || e == 0) && (triggers || t == 0) && (actions || a == 0);
    const uint8_t* p = bytes.data() + 12;
    for (uint64_t i = 0; ok && i < e; ++i, p += EVENT_RECORD_SIZE) {
        event_ParseEvent(p, &events[i]);
        // With 10 triggers, a run of 2 from index 8 passes and a run of 3 fails. The first index
        // is ignored when the count is 0.
        const MissionEvent& ev = events[i];
        // A run that leaves its block would make the event read past it.
        ok = ev.triggerCount >= 0 && ev.actionCount >= 0 &&
            (ev.triggerCount == 0 || uint64_t(ev.firstTrigger) + uint64_t(ev.triggerCount) <= t) &&
            (ev.actionCount == 0 || uint64_t(ev.firstAction) + uint64_t(ev.actionCount) <= a);
    }
    for (uint64_t i = 0; ok && i < t; ++i, p += TRIGGER_RECORD_SIZE)
        event_ParseTrigger(p, &triggers[i]);
    for (uint64_t i = 0; ok && i < a; ++i, p += ACTION_RECORD_SIZE)
        event_ParseAction(p, &actions[i]);
    if (!ok) {
        for (void* block : {static_cast<void*>(events), static_cast<void*>(triggers), static_cast<void*>(actions)})
            if (block)
                mem_FreeMem(block);
        return -1;
    }
    // Published only after the whole input has passed, and before the link passes, which read the
    // actions from here.
    event_Blocks = {events, triggers, actions, uint32_t(e), uint32_t(t), uint32_t(a)};
    event_LinkBoxTriggers();
    event_LinkBoxActions();
    event_WingmanWithheld = 0;
    event_RotationPhase = 0;
    // Reached only by a successful load, so a rejected block does not flip the parity.
    event_LoadParity ^= 1;
    return static_cast<int64_t>(need);
}

// Combines strictly from left to right without precedence; the operator is a flag of the trigger
// before it, and plain AND if it has none. A with OR_NEXT, then B, then C gives (A or B) and C. OR
// goes before XOR if both flags are set. All triggers are evaluated, with no early exit, because
// the quorum needs the full counts.
int32_t event_CombineTriggers(MissionEvent* e)
{
    event_PlayerActionsWork = event_PlayerActions;
    if (e->triggerCount <= 0 || !event_Blocks.triggers)
        return 1;
    const MissionTrigger* t = &event_Blocks.triggers[e->firstTrigger];
    const int32_t n = e->triggerCount;
    int32_t kills = 0;
    if (bms_Header.quorum)
        for (int32_t i = 0; i < n; ++i)
            kills += t[i].sub == 4;
    // The quorum needs the header's switch and at least five triggers of sub 4, so the division
    // further down never sees 0.
    const bool quorum = bms_Header.quorum && kills >= 5;
    int32_t result = 0, trueAll = 0, trueKills = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t v = trigger_Evaluate(&t[i]) ? 1 : 0;
        if (t[i].flags & TRIGGER_NEGATE)
            v ^= 1;
        trueAll += v;
        if (t[i].sub == 4)
            trueKills += v;
        if (i == 0)
            result = v;
        else if (t[i - 1].flags & TRIGGER_OR_NEXT)
            result |= v;
        else if (t[i - 1].flags & TRIGGER_XOR_NEXT)
            result ^= v;
        else
            result &= v;
    }
    // The quorum can only turn a false result into a true one.
    if (!quorum || result)
        return result;
    // 0.72 as the single-precision constant it is compared with.
    const long double share = static_cast<long double>(trueKills) / kills;
    // Of six sub-4 triggers, five true make 0.83 and pass, while four make 0.67 and fail.
    if (share < static_cast<long double>(0.72f))
        return 0;
    // The remaining triggers must all be true: with 8 triggers, 6 of them sub 4, both others have
    // to hold.
    return (trueAll - trueKills) >= (n - kills) ? 1 : 0;
}

// Moves one event a single step of 64 ms. An idle event tests its triggers; a running delay or
// rearm countdown blocks a new firing until it ends. Both countdowns start at the firing and run
// side by side, not one after the other.
void event_Process(MissionEvent* e)
{
    if (!e)
        return;
    if (e->delayCountdown == 0) {
        if (e->rearmCountdown == 0) {
            if (e->fired || !event_CombineTriggers(e))
                return;
            // Set before the actions run, so that an action of type 34 naming this same event can
            // clear it again.
            e->fired = 1;
            if (e->delay != 0)
                e->delayCountdown = e->delay;
            else
                runActions(e);
            if (!(e->flags & EVENT_REPEAT))
                return;
            if (e->rearmInterval != 0)
                e->rearmCountdown = e->rearmInterval;
            else
                e->fired = 0;
            return;
        }
    } else {
        // A delay of 200 goes 136, 72, 8, 0, so the actions come at the fourth step after the
        // firing.
        e->delayCountdown = countDown(e->delayCountdown);
        if (e->delayCountdown == 0) {
            // The triggers must still hold when the delay ends. If not, the firing is cancelled
            // and the event may fire anew at once, even without EVENT_REPEAT.
            if (event_CombineTriggers(e)) {
                runActions(e);
            } else {
                e->fired = 0;
                e->rearmCountdown = 0;
            }
        }
    }
    if (e->rearmCountdown == 0)
        return;
    e->rearmCountdown = countDown(e->rearmCountdown);
    if (e->rearmCountdown == 0)
        e->fired = 0;
}

void event_UpdateQuarter()
{
    const int32_t n = static_cast<int32_t>(event_Blocks.eventCount);
    // Rounded up so that four quarters cover all events. With 10 events q is 4 and the phases take
    // 0..3, 4..7, 8..9 and none; a start beyond the end gives an empty loop.
    const int32_t q = (n + 7) >> 2;
    const int32_t from = static_cast<int32_t>(event_RotationPhase) * q;
    const int32_t to = from + q < n ? from + q : n;
    for (int32_t i = from; i < to; ++i)
        if (inRotation(event_Blocks.events[i]))
            event_Process(&event_Blocks.events[i]);
    event_RotationPhase = (event_RotationPhase + 1) & 3;
}

void mission_RunStartEvents() { runFlagged(EVENT_AT_START); }
void mission_RunEndEvents() { runFlagged(EVENT_AT_END); }

void event_GetGoalMasks(uint32_t* win, uint32_t* lose)
{
    if (win)
        *win = event_WinMask;
    if (lose)
        *lose = event_LoseMask;
}

void event_NotePlayerAction(int32_t bit)
{
    // Shifting by a number outside 0..31 would be undefined, so such bits are ignored.
    if (bit >= 0 && bit < 32)
        event_PlayerActions |= 1u << bit;
}
