// AI blocks, the state table and the timed AI messages.
#include "ai/core/ai.h"

#include "ai/core/ai_combat.h"
#include "ai/core/ai_internal.h"
#include "ai/heli/heli.h"
#include "ai/vehicles/aiveh.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/str.h"
#include "net/objdata.h"
#include "render/models/model_file.h"
#include "render/models/model_point.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/objects/obj.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds a fixed pool of AI blocks and runs each as a state machine over a handler table indexed by
// state id. ai_Init has to come before ai_Attach, which ties an object and its profile to a free
// block. Messages, orders and thinks request a state by writing nextState, and ai_ApplyStateChange
// runs the exit and enter handlers once the message or think handler has returned. Wingman records
// share the index of their block, and queued messages address a block by that same index.
// Animation channels, the network image of a block and the clearing of references to an object
// complete it.
AiBlock s_blocks[AI_MAX_BLOCKS];
AiWingmanOrders s_wingman[AI_MAX_BLOCKS];
// Unordered: a removed message's slot is refilled with the last one, so slots 0 to s_queued - 1
// are the valid ones and arrival order is not kept.
AiMessage s_queue[AI_QUEUE_SIZE];
int32_t s_queued;

void emptyProc(dcb*) {}
int32_t zeroMessage(dcb*, const AiMessage*) { return 0; }

// False for a block without a profile, so such a block gets neither an evade state nor an ordered
// one.
bool isHelo(const AiBlock* b) { return b->profile && b->profile->type == AI_TYPE_HELO; }
bool isGround(const AiBlock* b) { return b->profile && b->profile->type == AI_TYPE_GROUND; }
uint32_t evadeFlags(const AiBlock* b) { return b->profile ? b->profile->evadeFlags : 0; }

// A row's handlers, the empty ones where it has none (also before ai_Init filled the table).
AiStateHandlers row(int32_t state)
{
    // An id outside the table yields four null pointers, which the next statement replaces one by
    // one, so callers can call any member of the result without a null test.
    AiStateHandlers h = state >= 0 && state < AI_STATE_COUNT ? ai_StateTable[state] : AiStateHandlers{};
    return {h.enter ? h.enter : emptyProc, h.think ? h.think : emptyProc, h.exit ? h.exit : emptyProc,
            h.message ? h.message : zeroMessage};
}

// Sends a vehicle that may act to its kind's EVADE state.
void evade(AiBlock* b)
{
    // Only nextState is written; the handlers run at the next ai_ApplyStateChange. A vehicle
    // already in its EVADE state gets nextState equal to state, which counts as no change, so its
    // enter handler does not run again.
    if (isHelo(b) && b->state != AI_HELO_PRETTY && b->state != AI_HELO_LAND)
        b->nextState = AI_HELO_EVADE;
    else if (isGround(b) && b->state != AI_GROUND_PRETTY)
        b->nextState = AI_GROUND_EVADE;
}

void fillHardpoints(AiBlock* b, const ModelRecord* model)
{
    static const char* const prefix[3] = {"prim", "sec", "flare"};
    // Model points are numbered from 1, and the first index without a point ends the walk.
    for (int32_t i = 1;; ++i) {
        const ModelPoint* p = model_PointAt(model, i);
        if (!p)
            break;
        // Names are matched by prefix and without case, so a point "PRIM02" at index 4 appends 4
        // to hardpoint[0]. Each list keeps its first 16 points in model order; later ones are
        // dropped.
        for (int32_t l = 0; l < 3; ++l)
            if (str_CompareNoCaseN(p->name, prefix[l], std::strlen(prefix[l])) == 0 && b->hardpointCount[l] < AI_HARDPOINTS)
                b->hardpoint[l][b->hardpointCount[l]++] = i;
    }
}

} // namespace

AiStateHandlers ai_StateTable[AI_STATE_COUNT] = {};

// ai_StateByName walks this list up to the id -1, so a new state needs its row above the last one.
const AiStateName ai_StateNames[] = {
    {"NULL", AI_STATE_NULL},
    {"HELO_LAND", AI_HELO_LAND},
    {"HELO_FOLLOWWP", AI_HELO_FOLLOWWP},
    {"HELO_COMBAT", AI_HELO_COMBAT},
    {"HELO_HUNT", AI_HELO_HUNT},
    {"HELO_EVADE", AI_HELO_EVADE},
    {"HELO_FORMATION", AI_HELO_FORMATION},
    {"HELO_RETURNTOBASE", AI_HELO_RETURNTOBASE},
    {"HELO_DYING", AI_HELO_DYING},
    {"HELO_PRETTY", AI_HELO_PRETTY},
    {"HELO_DEAD", AI_HELO_DEAD},
    {"HELO_WINGMAN", AI_HELO_WINGMAN},
    {"GROUND_FOLLOWWP", AI_GROUND_FOLLOWWP},
    {"GROUND_COMBAT", AI_GROUND_COMBAT},
    {"GROUND_EVADE", AI_GROUND_EVADE},
    {"GROUND_FORMATION", AI_GROUND_FORMATION},
    {"GROUND_RETURNTOBASE", AI_GROUND_RETURNTOBASE},
    {"GROUND_DYING", AI_GROUND_DYING},
    {"GROUND_PRETTY", AI_GROUND_PRETTY},
    {"GROUND_DEAD", AI_GROUND_DEAD},
    {"STATE_END_OF_LIST", -1},
};

int32_t ai_StateByName(const char* name)
{
    for (const AiStateName* s = ai_StateNames; s->id != -1; ++s)
        if (str_CompareNoCase(s->name, name) == 0)
            return s->id;
    // 0 is also the id of "NULL", so a caller cannot tell an unknown name from that state.
    return 0;
}

void ai_Init()
{
    s_queued = 0;
    ai_ClearProfiles();
    ai_ResetCombat();
    aiveh_Reset();
    // The states have to be installed before the loop below, which puts the empty handlers only
    // into slots that are still null.
    aiveh_InstallStates();
    std::memset(s_blocks, 0, sizeof(s_blocks));
    std::memset(s_wingman, 0, sizeof(s_wingman));
    // Rows that no state handler claims hold the empty handlers.
    for (AiStateHandlers& h : ai_StateTable) {
        if (!h.enter)
            h.enter = emptyProc;
        if (!h.think)
            h.think = emptyProc;
        if (!h.exit)
            h.exit = emptyProc;
        if (!h.message)
            h.message = zeroMessage;
    }
}

void ai_Attach(dcb* object, const char* profileName)
{
    if (!object)
        return;
    AiBlock* b = nullptr;
    for (AiBlock& c : s_blocks)
        if (!c.owner) {
            b = &c;
            break;
        }
    if (!b)
        return;
    // Clears what an earlier owner left behind, including the wingman pointer, so ai_WingmanOrders
    // has to be called after the attach.
    std::memset(b, 0, sizeof(*b));
    b->owner = object;
    object->aiBlock = b;
    b->profile = ai_FindProfile(profileName);
    if (b->profile) {
        // All three are set alike so that no change is pending. Without a profile they stay at 0,
        // AI_STATE_NULL.
        b->state = b->nextState = b->orderedState = b->profile->defaultState;
        b->aimSkill = b->profile->aimSkill;
        b->driveSkill = b->profile->driveSkill;
        b->alertLevel = b->profile->alert;
        b->useWaypointZ = b->profile->useWaypointZ;
    }
    b->home = object->pos;
    if (object->model)
        fillHardpoints(b, object->model);
}

AiBlock* ai_GetBlock(int32_t index) { return index >= 0 && index < AI_MAX_BLOCKS ? &s_blocks[index] : nullptr; }

int32_t ai_BlockIndex(const AiBlock* block)
{
    // A null block lies below the pool and so also gives -1.
    if (block < s_blocks || block >= s_blocks + AI_MAX_BLOCKS)
        return -1;
    return static_cast<int32_t>(block - s_blocks);
}

void ai_PostMessage(const AiMessage* message)
{
    if (!message || s_queued >= AI_QUEUE_SIZE)
        return;
    s_queue[s_queued++] = *message;
}

int32_t ai_MessageCount() { return s_queued; }

void ai_ApplyStateChange(AiBlock* b)
{
    if (!b->owner || b->nextState == b->state)
        return;
    // Both handlers still see the old value in state. nextState is read again after exit returns,
    // so an exit handler can redirect the change too.
    row(b->state).exit(b->owner);
    row(b->nextState).enter(b->owner);
    // An enter handler may have redirected the change and entered that state itself.
    b->state = b->nextState;
}

void ai_ProcessMessages()
{
    for (int32_t i = 0; i < s_queued;) {
        AiMessage& m = s_queue[i];
        // One pass counts as 0.016 s. A delay of 0.04 goes to 0.024, then 0.008, then below zero,
        // so the message is delivered on the third pass.
        m.delay -= 0.016f;
        if (m.delay > 0.0f) {
            ++i;
            continue;
        }
        // The copy is needed because the next line overwrites the slot. Taking the message out
        // before delivery also leaves room for one that the handler posts; that one lands at the
        // end of the queue and is counted down in this same pass.
        const AiMessage due = m;
        // i stays where it is, so the message moved in from the end, not yet visited in this pass,
        // is handled next.
        s_queue[i] = s_queue[s_queued - 1];
        --s_queued;
        AiBlock* b = ai_GetBlock(due.block);
        // A due message for a block without an owner, or with an index outside the pool, is
        // already off the queue and is dropped.
        if (b && b->owner) {
            row(b->state).message(b->owner, &due);
            ai_ApplyStateChange(b);
        }
    }
}

void ai_Think(dcb* object)
{
    AiBlock* b = object ? object->aiBlock : nullptr;
    if (!b || !b->owner)
        return;
    // The state change comes last, so the whole think runs under one state even when it asks for
    // another.
    row(b->state).think(object);
    ++b->thinkCount;
    object->thinkDelay = b->thinkInterval;
    ai_ApplyStateChange(b);
}

void ai_SetOrder(AiBlock* b, int32_t order)
{
    // Indexed by order, with 0 for no such state: order 4, landing, exists for helicopters only,
    // and a ground vehicle ignores it.
    static constexpr int32_t kHelo[6] = {
        0, AI_HELO_FORMATION, AI_HELO_RETURNTOBASE, AI_HELO_PRETTY, AI_HELO_LAND, AI_HELO_FOLLOWWP};
    static constexpr int32_t kGround[6] = {0, AI_GROUND_FORMATION, AI_GROUND_RETURNTOBASE, AI_GROUND_PRETTY,
                                           0, AI_GROUND_FOLLOWWP};
    if (!b || order < 1 || order > 5)
        return;
    const int32_t s = isHelo(b) ? kHelo[order] : isGround(b) ? kGround[order] : 0;
    if (s == 0)
        return;
    b->nextState = b->orderedState = s;
}

void ai_ClearTarget(AiBlock* b, int32_t keep)
{
    // Only the ordered target is dropped. The current target and its targeter count stay as they
    // are.
    if (b && keep == 0)
        b->orderedTarget = nullptr;
}

Fixed16 ai_SpeedFromKmh(uint32_t kmh)
{
    // The small factor is 0.016 / 3600, which turns metres per hour into metres per update. 90
    // km/h is 25 m/s or 0.4 per update, giving 26214 in 16.16.
    const float v = static_cast<float>(kmh) * 1000.0f * 4.4444446e-6f * 65536.0f;
    // The limit is the largest float below 2^31; a greater value would not fit the integer cast.
    return v >= 2147483520.0f ? INT32_MAX : static_cast<Fixed16>(v);
}

int32_t ai_HandleOrderMessage(dcb* object, const AiMessage* m)
{
    // The object and the message must not be null here; only the block is tested.
    AiBlock* b = object->aiBlock;
    if (!b)
        return 0;
    switch (m->code) {
    case 6: {
        const int32_t level = std::clamp(static_cast<int32_t>(m->argument), 0, 2);
        if (level != b->alertLevel) {
            b->alertLevel = b->alertRequest = 2;
            if (!(evadeFlags(b) & AI_NO_ACTION))
                evade(b);
        }
        return 1;
    }
    case 7:
        // Consumed even when ai_SetOrder ignores the order, for example one outside 1 to 5.
        ai_SetOrder(b, static_cast<int32_t>(m->argument));
        return 1;
    case 8:
        // The argument is unsigned, so a value from 0x80000000 up turns negative in the cast and
        // ends at 0, not at 4.
        b->aimSkill = std::clamp(static_cast<int32_t>(m->argument), 0, 4);
        return 1;
    case 9:
        b->driveSkill = std::clamp(static_cast<int32_t>(m->argument), 0, 4);
        return 1;
    case 10:
        b->combatSpeed = ai_SpeedFromKmh(m->argument);
        return 1;
    case 11:
        b->patrolSpeed = ai_SpeedFromKmh(m->argument);
        return 1;
    case 12: {
        const uint32_t f = evadeFlags(b);
        // The same test as in evade, made beforehand so that the group and the allies are alerted
        // only when this vehicle really goes to evade.
        const bool mayAct = (isHelo(b) && b->state != AI_HELO_PRETTY && b->state != AI_HELO_LAND) ||
            (isGround(b) && b->state != AI_GROUND_PRETTY);
        if ((f & AI_COUNTER) && !(f & AI_NO_ACTION) && mayAct) {
            evade(b);
            b->alertLevel = b->alertRequest = 2;
            group_SetAlertRed(object->group);
            ai_AlertAllies(object, 100 * 65536);
            b->alarmTimer = 93;
        }
        return 1;
    }
    default:
        return 0;
    }
}

int32_t ai_HandleWingmanOrder(dcb* object, const AiMessage* m)
{
    AiBlock* b = object->aiBlock;
    if (!b || !b->wingman || m->code < 13 || m->code > 19)
        return 0;
    AiWingmanOrders* w = b->wingman;
    // Stays true for the orders that need the WINGMAN state; 13 and 18 clear it and leave both the
    // state and the current target alone.
    bool change = true;
    switch (m->code) {
    case 13:
        w->mode = 0;
        b->orderedTarget = nullptr;
        w->followed = nullptr;
        change = false;
        break;
    case 14:
        w->mode = 1;
        ai_SetTargetNotify(object, nullptr);
        b->orderedTarget = nullptr;
        w->followed = nullptr;
        break;
    case 15:
        w->mode = 3;
        // Already following the player: returning here keeps the current target and requests no
        // state. Only the mode has been written.
        if (w->followed == obj_Player)
            return 1;
        ai_SetTargetNotify(object, nullptr);
        w->followed = obj_Player;
        b->orderedTarget = nullptr;
        break;
    case 16: {
        w->mode = 3;
        dcb* t = heli_TargetQuery();
        // The wingman cannot follow itself. With no usable new target the old followed object
        // stays, though the mode is already 3, which lets ai_FindTargetHelo prefer that object.
        if (!t || t == w->followed || t == object)
            return 1;
        ai_SetTargetNotify(object, nullptr);
        w->followed = t;
        b->orderedTarget = nullptr;
        break;
    }
    case 17: {
        w->mode = 2;
        dcb* t = heli_TargetQuery();
        if (!t || t == b->orderedTarget || t == object)
            return 1;
        // Sets the current target at once, while orderedTarget makes later searches pick the same
        // object whenever it can be seen and shot at.
        ai_SetTargetNotify(object, t);
        b->orderedTarget = t;
        w->followed = nullptr;
        break;
    }
    case 18:
        w->mode = 4;
        if (obj_Player)
            w->b = obj_Player->pos;
        b->orderedTarget = nullptr;
        w->followed = nullptr;
        change = false;
        break;
    default: // 19
        w->mode = 4;
        // Placement a is where the owner stood when ai_WingmanOrders was last called, so this
        // order sends b back there.
        w->b = w->a;
        ai_SetTargetNotify(object, nullptr);
        b->orderedTarget = nullptr;
        w->followed = nullptr;
        break;
    }
    if (change && b->state != AI_HELO_WINGMAN)
        b->nextState = AI_HELO_WINGMAN;
    return 1;
}

void ai_ForgetObject(dcb* object)
{
    if (!object)
        return;
    // Pools 0 and 1 are walked in full, free records included, since a leftover block pointer may
    // still refer to the object.
    for (int32_t pool = 0; pool < 2; ++pool) {
        dcb* first = dcb_Pools.pool[pool];
        if (!first)
            continue;
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i) {
            dcb* r = &first[i];
            if (AiBlock* b = r->aiBlock) {
                if (b->target == object) {
                    // Must come before the pointer is cleared: ai_SetTargetNotify returns early
                    // when the target is already null, and the object's targeter count would then
                    // stay too high.
                    ai_SetTargetNotify(r, nullptr);
                    b->target = nullptr; // also for a block without Aidata, which the notice leaves alone
                }
                if (b->orderedTarget == object)
                    b->orderedTarget = nullptr;
                if (b->lastAttacker == object)
                    b->lastAttacker = nullptr;
                if (b->wingman && b->wingman->followed == object)
                    b->wingman->followed = nullptr;
            } else if (r->aidata && r->aidata->target == object) {
                r->aidata->target = nullptr;
            }
        }
    }
}

void ai_StepAnimChannels(dcb* object)
{
    AiBlock* b = object ? object->aiBlock : nullptr;
    if (!b)
        return;
    for (AiAnimChannel& c : b->anim) {
        if (c.direction == 1) {
            c.value += c.rate;
            // Tests for past the end, so a run that lands exactly on 65536 keeps its direction for
            // one more call. With a rate of 32768 the values are 32768, 65536, 65536, and the
            // third call stops it.
            if (c.value > 65536) {
                c.value = 65536;
                c.direction = 0;
            }
        } else if (c.direction == -1) {
            c.value -= c.rate;
            if (c.value < 0) {
                c.value = 0;
                c.direction = 0;
            }
        }
    }
}

namespace {

// Every item moves the cursor; a write stores it only where it fits before the end.
void put32(ObjNetContext* c, uint32_t v)
{
    uint8_t* at = c->cursor;
    c->cursor += 4;
    if (c->cursor > c->end)
        return;
    // Low byte first, matching get32: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put8(ObjNetContext* c, uint8_t v)
{
    uint8_t* at = c->cursor++;
    if (c->cursor <= c->end)
        *at = v;
}
// Readers get zeros past the end of what arrived.
uint32_t get32(ObjNetContext* c)
{
    const uint8_t* at = c->cursor;
    c->cursor += 4;
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint8_t get8(ObjNetContext* c) { return *c->cursor++; }

int32_t personIndex(const dcb* o)
{
    const int32_t i = o ? dcb_Index(o) : -1;
    // Only pool-0 indices are sent. A target in another pool goes out as -1, and the client then
    // holds no target.
    return i >= 0 && i < DCB_POOL_SIZE[0] ? i : -1;
}

// The pool-0 record of a received index: none for -1, an index outside the pool or a free record.
dcb* personAt(int32_t i)
{
    dcb* o = i >= 0 && i < DCB_POOL_SIZE[0] ? dcb_FromIndex(i) : nullptr;
    return o && o->item ? o : nullptr;
}

bool validState(int32_t s) { return s >= 0 && s < AI_STATE_COUNT; }

} // namespace

int32_t ai_NetState(ObjNetContext* c)
{
    if (!c || !c->object || c->flags > 1)
        return -1;
    dcb* o = c->object;
    AiBlock* b = o->aiBlock;
    const bool full = c->flags == 0;
    // Writer and reader must handle the same items in the same order and width, as the data
    // carries no tags.
    if (c->mode == OBJNET_SERVER_WRITES) {
        if (!b || (o->flags & DCB_DEAD))
            return -1;
        if (!full) {
            put32(c, static_cast<uint32_t>(personIndex(b->target)));
            return 0;
        }
        for (int32_t v : {o->pos.pos.x, o->pos.pos.y, o->pos.pos.z})
            put32(c, static_cast<uint32_t>(v));
        for (BinAngle a : o->pos.ang)
            put8(c, static_cast<uint8_t>(a >> 24));
        for (int32_t v : {o->velocity.x, o->velocity.y, o->velocity.z})
            put32(c, static_cast<uint32_t>(v));
        for (int32_t v : {b->turretYaw, b->turretPitch, b->state, b->nextState})
            put32(c, static_cast<uint32_t>(v));
        return 0;
    }
    if (c->mode != OBJNET_CLIENT_READS)
        return -1;
    if (!full) {
        const int32_t i = static_cast<int32_t>(get32(c));
        if (b) {
            // Written directly, not through ai_SetTargetNotify, so a client's targeter counts do
            // not follow received targets.
            b->target = personAt(i);
            if (o->aidata)
                o->aidata->target = b->target;
        }
        return 0;
    }
    Placement p{};
    p.pos.x = static_cast<int32_t>(get32(c));
    p.pos.y = static_cast<int32_t>(get32(c));
    p.pos.z = static_cast<int32_t>(get32(c));
    for (BinAngle& a : p.ang)
        a = static_cast<BinAngle>(uint32_t(get8(c)) << 24);
    GameVector v;
    v.x = static_cast<int32_t>(get32(c));
    v.y = static_cast<int32_t>(get32(c));
    v.z = static_cast<int32_t>(get32(c));
    const int32_t yaw = static_cast<int32_t>(get32(c)), pitch = static_cast<int32_t>(get32(c));
    const int32_t state = static_cast<int32_t>(get32(c)), next = static_cast<int32_t>(get32(c));
    // Tested only after all items are read, so the cursor has passed the whole record even when a
    // dead object ignores it.
    if (o->flags & DCB_DEAD)
        return 0;
    o->flags &= ~static_cast<uint32_t>(DCB_INACTIVE);
    if (b) {
        // With a block, the placement goes to home and the sender's turret angles to aimYaw and
        // aimPitch; the object's own placement and turret angles are not touched here.
        b->home.pos = p.pos;
        for (int i = 0; i < 3; ++i)
            b->home.ang[i] = p.ang[i];
        b->aimYaw = yaw;
        b->aimPitch = pitch;
        // A state id outside the table keeps the state the block has.
        if (validState(state))
            b->state = state;
        // No handler runs here. If next differs from state, the following ai_ApplyStateChange
        // carries out the change.
        if (validState(next))
            b->nextState = next;
    } else {
        o->pos.pos = p.pos;
        for (int i = 0; i < 3; ++i)
            o->pos.ang[i] = p.ang[i];
    }
    o->velocity = v;
    return 0;
}

int32_t ai_AnimChannelRate(Fixed16 seconds)
{
    if (seconds <= 0)
        return 65536;
    // The step per 0.016 s update: 2 seconds (131072) give 32768 x 0.016 = 524, so a full run
    // takes about 126 steps. The floor of 1 below keeps very long runs moving, and a time of 0 or
    // less finishes in a single step's worth.
    const double rate = 65536.0 / (seconds / 65536.0) * 0.016;
    return std::max(1, rate >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(rate));
}

AiWingmanOrders* ai_WingmanOrders(AiBlock* b)
{
    const int32_t i = ai_BlockIndex(b);
    if (i < 0)
        return nullptr;
    // The record is the one at the block's own index, so calling again returns the same one. Only
    // a is refreshed; mode, b and followed keep their values.
    b->wingman = &s_wingman[i];
    b->wingman->a = b->owner ? b->owner->pos : Placement{};
    return b->wingman;
}
