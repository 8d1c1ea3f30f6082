/*
 * Carries out mission actions one at a time. action_Execute switches on the type and hands the
 * operands to a helper, which finds its targets in the object pools by group, mission id, marker
 * or rectangle. Group, box and named-object actions all end in mission_DoObjectAction, which
 * changes a single object through its aidata, its AI block or a message posted to that block.
 * Goals set bits in the shared win and lose masks, and may add points and show texts.
 * event_LinkBoxActions must have run on the parsed actions before the first box action, because it
 * swaps a box number for a rectangle.
 */
#include "mission/events/action.h"

#include "ai/core/ai.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "mission/cine/cine.h"
#include "mission/events/event.h"
#include "mission/events/trigger.h"
#include "mission/session/text_local.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/particles/part.h"
#include "ui/hud/hud.h"
#include "ui/hud/overlay.h"
#include "ui/input/msg.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/bms.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/objects/objclass.h"
#include "world/objects/person.h"
#include "world/player/camera.h"
#include "world/rounds/round.h"

#include <cstdio>

namespace {
constexpr int32_t kHudMissionValues = 16;
constexpr int32_t kGoals = 8; // the header's message, points and announce bytes

bool validGroup(int32_t g) { return g >= 0 && g < GROUP_COUNT; }
bool validPath(int32_t p) { return p >= 0 && p < BMS_PATHS; }

// Gives 0 for a free slot or an object without a definition, so comparing the result with a marker
// item number also skips unused slots.
int32_t itemId(const dcb* o) { return o->item && o->itemDef ? o->itemDef->id : 0; }

// Calls f on the objects in use of one group, pool by pool in the order of the list. A null pool
// is passed over. Group 0 matches like any other number here, so callers that must not touch it
// refuse it themselves.
template <typename F> void forGroup(const int32_t* pools, int32_t n, int32_t group, F&& f)
{
    for (int32_t k = 0; k < n; ++k) {
        dcb* p = dcb_Pools.pool[pools[k]];
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pools[k]]; ++i)
            if (p[i].item && p[i].group == group)
                f(&p[i]);
    }
}

// Each of the pools' first object in use with the mission id.
template <typename F> void forFirstInEachPool(uint32_t id, F&& f)
{
    // An id of 0 counts as no object; without this test it would match the first object in each
    // pool whose mission id is 0.
    if (id == 0)
        return;
    for (int32_t pool = 0; pool < 3; ++pool) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i)
            if (p[i].item && p[i].missionId == id) {
                f(&p[i]);
                // Leaves the inner loop only. The next pool is still searched, so f can run up to
                // three times for one id.
                break;
            }
    }
}

// Searches pool 3 from the front, so the lowest slot wins when several place markers share a
// number.
dcb* findMarker(int32_t box)
{
    dcb* p3 = dcb_Pools.pool[3];
    for (int32_t i = 0; p3 && i < DCB_POOL_SIZE[3]; ++i)
        if (itemId(&p3[i]) == MARKER_PLACE && p3[i].classNumber == box)
            return &p3[i];
    return nullptr;
}

void moveToMarker(dcb* o, const dcb* marker)
{
    o->pos = marker->pos;
    const bool person = dcb_PoolOf(o) == 0;
    // Pool 0 objects also take the marker's angle as their desired heading, so that the heading
    // they aim for agrees with the one just copied. Bit 0x20 is taken from the marker whether set
    // or clear; the other flags stay.
    if (person) {
        o->desiredHeading = marker->pos.ang[0];
        o->flags = (o->flags & ~0x20u) | (marker->flags & 0x20u);
    }
    // The matrix of a static object is rebuilt here from the new placement, or it would still
    // describe the old one. The object's own scale goes before its definition's, and a scale of 0
    // in both means the unscaled matrix.
    if (o->flags & DCB_STATIC) {
        Fixed16 scale = o->scale ? o->scale : (o->itemDef ? o->itemDef->scale : 0);
        if (scale)
            math_AnglesToMatrixEx(&o->matrix, &o->pos, scale);
        else
            math_AnglesToMatrix(&o->matrix, &o->pos);
    }
    if (person)
        person_StartDeath(o);
}

// Does nothing for an object without an AI block. The message names the block by its index, not by
// pointer, and carries the argument bit for bit, so a negative value keeps its pattern.
void postAi(dcb* o, uint32_t code, int32_t argument)
{
    if (!o->aiBlock)
        return;
    AiMessage m{};
    m.code = code;
    m.block = static_cast<uint16_t>(ai_BlockIndex(o->aiBlock));
    m.argument = static_cast<uint32_t>(argument);
    ai_PostMessage(&m);
}

void flag(Aidata* a, uint32_t bit, int32_t on)
{
    if (on)
        a->flags |= bit;
    else
        a->flags &= ~bit;
}

// Writes the alert level alone and posts nothing, unlike the same sub-actions in
// mission_DoObjectAction. Subs 5, 6 and 22 give levels 2, 0 and 1; other subs change nothing.
void setAlert(dcb* o, int32_t sub)
{
    if (!o->aidata)
        return;
    if (sub == 5)
        o->aidata->alert = 2;
    else if (sub == 6)
        o->aidata->alert = 0;
    else if (sub == 22) {
        o->aidata->alert = 1;
        o->aidata->mission.alertTimer = 3720;
    }
}

// Works with two ranges: goals 0..31 have a bit in the mask, but only 1..8 have entries in the
// header. Goal 3 sets bit 3 (0x8) of event_WinMask, while its points, message and header mask bit
// use index 2 (0x4).
void winGoal(int32_t goal)
{
    if (goal < 0 || goal > 31)
        return;
    event_WinMask |= 1u << goal;
    if (goal < 1 || goal > kGoals)
        return;
    // The header value is widened before the product: a winPoints entry of 5 adds 500 points.
    server_AddMissionPoints(goal, int32_t(bms_Header.winPoints[goal - 1]) * 100);
    char key[24];
    std::snprintf(key, sizeof key, "STRWINMSG%03i", bms_Header.winMsg[goal - 1]);
    const char* text = text_GetMissionText("WinConditions", key);
    // The timed text is left out once the game is over, but the info text below depends only on
    // the header's mask.
    if (!server_GameOver)
        overlay_SetTimedText(text, 1);
    if (bms_Header.winMask & (1u << (goal - 1)))
        overlay_SetInfoText(text, 1);
}

// Mirrors winGoal with the lose fields: bit goal in event_LoseMask, index goal - 1 in the header.
// No points are involved, and the timed text is passed 0 where a win passes 1.
void loseGoal(int32_t goal)
{
    if (goal < 0 || goal > 31)
        return;
    event_LoseMask |= 1u << goal;
    if (goal < 1 || goal > kGoals)
        return;
    char key[24];
    std::snprintf(key, sizeof key, "STRLOSEMSG%03i", bms_Header.loseMsg[goal - 1]);
    const char* text = text_GetMissionText("LoseConditions", key);
    if (!server_GameOver)
        overlay_SetTimedText(text, 0);
    if (bms_Header.loseMask & (1u << (goal - 1)))
        overlay_SetInfoText(text, 1);
}

// A door is known by its event handler, so other objects of the group are left alone. The handler
// is called directly with the open or close event.
void doors(int32_t group, int32_t event)
{
    static constexpr int32_t kPools[] = {2, 1};
    forGroup(kPools, 2, group, [&](dcb* o) {
        if (o->event == objclass_DoorEvent)
            objclass_DoorEvent(o, event, 0);
    });
}

// Clears the fired mark, so an event without EVENT_REPEAT can fire a second time. Countdowns are
// not touched: one that is running still has to end before the triggers are looked at for a new
// firing.
void rearm(int32_t n)
{
    if (n >= 0 && static_cast<uint32_t>(n) < event_Blocks.eventCount)
        event_Blocks.events[n].fired = 0;
}

void hudAction(const MissionAction* a)
{
    switch (a->sub) {
    case 37:
        if (a->op[0] >= 0 && a->op[0] < kHudMissionValues)
            hud_SetMissionValue(a->op[0], a->op[1]);
        break;
    case 38:
        // runActions writes the working copy back before the first action runs, so this clearing
        // is not undone by it.
        event_PlayerActions = 0;
        break;
    case 39:
        // The sense is inverted: operand 0 withholds the wingman, any other value releases him.
        event_WingmanWithheld = a->op[0] == 0 ? 1 : 0;
        break;
    default:
        break;
    }
}
} // namespace

// Divides by 3.6 and scales to 16.16. For 36 km/h: 36 * 25 * 10240 / 60 = 153600, then * 256 / 60
// = 655360, which is 10.0. The second product passes 32 bits from 1967 km/h on, hence int64_t.
// Both divisions truncate, so small speeds lose a few low bits.
int32_t mission_SpeedFromKmh(int32_t kmh)
{
    const int64_t v = ((int64_t(kmh) * 25 * 10240) / 60) * 256 / 60;
    return static_cast<int32_t>(v);
}

// Applies a sub-action to one object. The first operand has already served to find the target, so
// the value is op[1] and further parameters follow from op[2]. Subs 37 to 39 are absent because
// hudAction handles them.
void mission_DoObjectAction(const MissionAction* action, dcb* o)
{
    if (!action || !o)
        return;
    const int32_t b = action->op[1];
    Aidata* a = o->aidata;
    AiBlock* ai = o->aiBlock;
    const int32_t s = action->sub;
    // Subs 1..25 write through the aidata pointer without further tests, so a new case in that
    // range is covered, while one outside it must check for itself. The later subs test the AI
    // block instead, here or in postAi.
    if (s >= 1 && s <= 25 && !a)
        return;
    switch (s) {
    case 1:
        a->mission.value1 = b;
        break;
    case 2:
        flag(a, 0x2, b);
        break;
    case 3:
        flag(a, 0x10, b);
        break;
    case 4:
        flag(a, 0x20, b);
        break;
    case 5:
        // The level is stored and also sent as message 6 with the same number. Subs 6 and 22
        // follow the same pattern with 0 and 1.
        a->alert = 2;
        postAi(o, 6, 2);
        break;
    case 6:
        a->alert = 0;
        postAi(o, 6, 0);
        break;
    case 7: // 64-bit products: a large value must not wrap
        // Degrees become a fraction of a turn in 16.16: 90 gives 16384, a quarter.
        a->mission.angle1 = static_cast<Fixed16>((int64_t(b) * 65536) / 360);
        break;
    case 8:
        // Stores the inverse of a percentage in 16.16: 50 gives 131072, which is 2.0. A value of 0
        // would divide by zero, so it leaves the old reciprocal in place.
        if (b != 0)
            a->mission.reciprocal = static_cast<Fixed16>(65536.0 / (b * 0.01));
        break;
    case 9:
        a->mission.fraction = static_cast<Fixed16>((int64_t(b) * 65536) / 100);
        break;
    case 10:
    case 11:
    case 12:
        // Subs 10, 11 and 12 fill delay[0], delay[1] and delay[2] at 62 counts per unit: a value
        // of 5 stores 310.
        a->mission.delay[s - 10] = static_cast<int32_t>(int64_t(b) * 62);
        break;
    case 13:
        // This angle has 256 steps to a turn, not 65536 as in sub 7: 90 degrees store 64.
        a->mission.angle2 = static_cast<int32_t>((int64_t(b) * 256) / 360);
        break;
    case 14:
        flag(a, 0x100, b);
        break;
    case 15:
        flag(a, 0x1, b);
        break;
    case 16:
        flag(a, 0x200, b);
        break;
    case 17:
        flag(a, 0x400, b);
        break;
    case 18:
        flag(a, 0x800, b);
        break;
    case 19:
        flag(a, 0x200000, b);
        break;
    case 20:
        flag(a, 0x8000, b);
        break;
    case 21:
        // Bit 0x20000 is dropped whether 0x10000 is being set or cleared.
        a->flags &= ~0x20000u;
        flag(a, 0x10000, b);
        break;
    case 22:
        a->alert = 1;
        a->mission.alertTimer = 3720;
        postAi(o, 6, 1);
        break;
    case 23:
        flag(a, 0x40000, b);
        break;
    case 24:
        flag(a, 0x80000, b);
        break;
    case 25:
        flag(a, 0x100000, b);
        break;
    case 26:
        postAi(o, 9, b);
        break;
    case 27:
        postAi(o, 8, b);
        break;
    case 28:
        postAi(o, 7, b);
        break;
    case 29:
        postAi(o, 10, b);
        break;
    case 30:
        postAi(o, 11, b);
        break;
    case 31:
        // The two tests are independent. A value of 0 clears the AI target, and an object updated
        // by person_UpdateOrg1 gets its mount from the same value, 0 included.
        if (ai && b == 0)
            ai_ClearTarget(ai, 0);
        if (o->update == person_UpdateOrg1)
            obj_SetMountById(o, static_cast<uint32_t>(b));
        break;
    case 32:
    case 33:
        if (ai)
            ai->hold = s == 32;
        break;
    case 34: {
        // op[1] picks the animation slot, 1 or 2, op[2] the direction, -1 to 1, and op[3] the
        // duration in 16.16 seconds. Any other slot or direction is dropped before it can index
        // anim.
        const int32_t d = action->op[2];
        if (!ai || (b != 1 && b != 2) || d < -1 || d > 1)
            break;
        // A ramp of no time completes at once: the whole range in one step.
        int32_t step = 65536;
        if (action->op[3] != 0) {
            const double seconds = action->op[3] / 65536.0;
            // The share of the full range 65536 covered in 16 ms. Two seconds give 32768 * 0.016 =
            // 524, so about 125 steps cover the range.
            step = static_cast<int32_t>(65536.0 / seconds * 0.016);
            // Above roughly 1048 seconds the step truncates to 0, and a rate of 0 would make no
            // progress.
            if (step == 0)
                step = 1;
        }
        ai->anim[b - 1].direction = d;
        ai->anim[b - 1].rate = step;
        break;
    }
    case 40:
        // Zero puts back both functions of the item definition, or null without one. Any other
        // value replaces update alone and leaves tick as it is.
        if (b == 0) {
            o->update = o->itemDef ? o->itemDef->update : nullptr;
            o->tick = o->itemDef ? o->itemDef->tick : nullptr;
        } else {
            o->update = person_UpdateOrg0;
        }
        break;
    default:
        break;
    }
}

// Changes the members one by one, then the group's own alert state for subs 5, 6 and 22, so that
// both agree. Group 0 is refused.
void mission_DoGroupAction(const MissionAction* action)
{
    const int32_t s = action->sub, g = action->op[0];
    if (s == 0 || g == 0 || !validGroup(g))
        return;
    static constexpr int32_t kPools[] = {2, 0, 1};
    forGroup(kPools, 3, g, [&](dcb* o) { mission_DoObjectAction(action, o); });
    if (s == 5)
        group_SetAlertRed(g);
    else if (s == 6)
        group_SetAlertGreen(g);
    else if (s == 22)
        group_SetAlertYellow(g);
}

void mission_DoBoxAction(const MissionAction* action)
{
    if (action->sub == 0)
        return;
    // Type 12 acts on team 2, type 13 on team 1. Only pool 0 is searched.
    const uint8_t team = action->type == 12 ? 2 : 1;
    // The link pass left min x, min y, max x, max y in operands 1, 3, 4, 5.
    const Fixed16 x0 = action->op[0], y0 = action->op[2], x1 = action->op[3], y1 = action->op[4];
    dcb* p = dcb_Pools.pool[0];
    for (int32_t i = 0; p && i < DCB_POOL_SIZE[0]; ++i) {
        dcb* o = &p[i];
        if (!o->item || o->team != team)
            continue;
        const GameVector& v = o->pos.pos;
        // The edges belong to the box and height is ignored.
        if (v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1)
            mission_DoObjectAction(action, o);
    }
}

void mission_DoNamedObjectAction(const MissionAction* action)
{
    if (action->sub == 0 || action->op[0] == 0)
        return;
    dcb* o = mission_FindInPools(static_cast<uint32_t>(action->op[0]), 3);
    if (!o)
        return;
    mission_DoObjectAction(action, o);
    if (!(o->flags & DCB_NETPLAYER))
        setAlert(o, action->sub);
}

void mission_MoveGroupToMarker(int32_t group, int32_t box)
{
    // Looked up before anything moves, so a wrong box number leaves the whole group where it is.
    const dcb* marker = findMarker(box);
    if (!marker || !validGroup(group))
        return;
    static constexpr int32_t kPools[] = {0, 1, 2};
    forGroup(kPools, 3, group, [&](dcb* o) { moveToMarker(o, marker); });
    // Rebuilt once after the last move, not once per object.
    obj_RebuildNearLists();
}

void mission_MoveObjectToMarker(int32_t id, int32_t box)
{
    const dcb* marker = findMarker(box);
    if (!marker)
        return;
    // Can move up to three objects, one from each pool, where the other functions that take an id
    // act on a single object.
    forFirstInEachPool(static_cast<uint32_t>(id), [&](dcb* o) { moveToMarker(o, marker); });
    obj_RebuildNearLists();
}

void mission_RemoveGroup(int32_t group)
{
    // Objects are removed only on the machine that owns the simulation. Elsewhere the call has no
    // effect, and the same holds for mission_RemoveObject.
    if (!net_OwnsSimulation || group == 0 || !validGroup(group))
        return;
    static constexpr int32_t kPools[] = {2, 0, 1};
    forGroup(kPools, 3, group, [](dcb* o) { server_RemoveObject(o); });
}

void mission_RemoveObject(int32_t id)
{
    if (!net_OwnsSimulation)
        return;
    if (dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 3))
        server_RemoveObject(o);
}

void mission_KillObject(int32_t id)
{
    dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 3);
    if (!o)
        return;
    // Hit points go to 0 before the hit event is sent, so the object's own handler already finds
    // it without any. The shared last-hit record is zeroed as well, so the handler does not meet
    // the damage of an earlier hit.
    o->hp = 0;
    round_GetLastHit()->damage = 0;
    if (o->event)
        o->event(o, OBJEV_HIT, 0);
}

void mission_SetObjectGroup(int32_t id, int32_t group)
{
    // The range check also guarantees that the number fits the 16-bit field.
    if (!validGroup(group))
        return;
    if (dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 3))
        o->group = static_cast<int16_t>(group);
}

void mission_SetObjectTeam(int32_t id, int32_t team)
{
    if (dcb* o = mission_FindInPools(static_cast<uint32_t>(id), 3))
        o->team = static_cast<uint8_t>(team);
}

void mission_SetObjectPath(int32_t id, int32_t path)
{
    if (id == 0 || !validPath(path))
        return;
    for (int32_t pool = 0; pool < 2; ++pool) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i) {
            dcb* o = &p[i];
            // An object with the right id but no aidata is passed over and the search goes on, so
            // the path goes to the first match that can hold one.
            if (!o->item || o->missionId != static_cast<uint32_t>(id) || !o->aidata)
                continue;
            // The object joins the new path at the point nearest to it, not at the path's start.
            const int32_t point = objclass_NearestPathPoint(o, path);
            o->aidata->followPath = 1;
            o->aidata->path = path;
            o->aidata->pathPoint = point;
            // The AI block holds its own copy of the path fields. Both are written with the same
            // point so that they do not disagree.
            if (o->aiBlock) {
                o->aiBlock->followPath = 1;
                o->aiBlock->path = path;
                o->aiBlock->pathPoint = point;
            }
            return;
        }
    }
}

void mission_SetObjectSpeed(int32_t id, int32_t kmh)
{
    if (id == 0)
        return;
    // Starts at pool 1, so persons in pool 0 never get a speed this way. Only the first match is
    // changed.
    for (int32_t pool = 1; pool < 3; ++pool) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i)
            if (p[i].item && p[i].missionId == static_cast<uint32_t>(id)) {
                cls_Speed(&p[i]) = mission_SpeedFromKmh(kmh);
                return;
            }
    }
}

// Unlike findMarker, this does not stop at the first match: three place markers with the same
// number give three effects.
void mission_SpawnMarkerEffects(int32_t box)
{
    dcb* p3 = dcb_Pools.pool[3];
    for (int32_t i = 0; p3 && i < DCB_POOL_SIZE[3]; ++i) {
        dcb* m = &p3[i];
        if (itemId(m) != MARKER_PLACE || m->classNumber != box)
            continue;
        SpawnRecord r{};
        r.flags = 1;
        r.effect = 0;
        // The effect is chosen by name, and the record points straight at the marker's class
        // bytes, which are read as a string.
        r.name = reinterpret_cast<const char*>(m->classBytes);
        r.pos = m->pos.pos;
        part_SpawnEffect(&r, 0);
    }
}

// The meaning of a and b depends on the type: group, id, goal, switch or box number. Range checks
// stand here when the called function has none in this file. Type 0, which event_LinkBoxActions
// gives to a box action without markers, ends in the default case.
void action_Execute(const MissionAction* action)
{
    if (!action)
        return;
    const int32_t a = action->op[0], b = action->op[1];
    switch (action->type) {
    case 1:
        if (validGroup(a) && validPath(b))
            dcb_SetGroupPath(a, b);
        break;
    case 2:
        if (validGroup(a))
            dcb_KillGroup(a);
        break;
    case 3:
        mission_DoGroupAction(action);
        break;
    case 4:
        mission_RemoveGroup(a);
        break;
    case 5:
        // The switch number wraps to 32 bits: 33 means bit 1. A nonzero b sets the bit and 0
        // clears it.
        if (b != 0)
            mission_Switches() |= 1u << (a & 31);
        else
            mission_Switches() &= ~(1u << (a & 31));
        break;
    case 6: {
        // Number 7 looks up ID007. Sixteen bytes hold even the longest int32_t with its sign.
        char key[16];
        std::snprintf(key, sizeof key, "ID%03i", a);
        const char* text = text_GetMissionText("Triggered Text", key);
        if (text && text[0])
            msg_AddLine(text, 0xFFFFFFFFu);
        break;
    }
    case 7:
        // A machine without a local player has nobody to hear the dialog.
        if (net_LocalPlayerExists)
            sound_StartDialog(a);
        break;
    case 8:
        server_EndGame(1);
        break;
    case 9:
        server_EndGame(2);
        break;
    case 10:
        server_EndGame(0);
        break;
    case 11:
        if (validGroup(a))
            group_SetTimer(a, b);
        break;
    case 12:
    case 13:
        mission_DoBoxAction(action);
        break;
    case 14:
        winGoal(a);
        break;
    case 15:
        loseGoal(a);
        break;
    case 16:
        if (validGroup(a))
            dcb_SetGroupTeam(a, static_cast<uint8_t>(b));
        break;
    case 17:
        // Both numbers are checked before the casts, since -1 would turn into group 65535.
        if (validGroup(a) && validGroup(b))
            dcb_ChangeGroup(static_cast<uint16_t>(a), static_cast<uint16_t>(b));
        break;
    case 18:
        mission_MoveGroupToMarker(a, b);
        break;
    case 19:
        mission_SetObjectPath(a, b);
        break;
    case 20:
        mission_KillObject(a);
        break;
    case 21:
        mission_DoNamedObjectAction(action);
        break;
    case 22:
        mission_RemoveObject(a);
        break;
    case 23:
        mission_SetObjectSpeed(a, b);
        break;
    case 24:
        mission_SetObjectTeam(a, b);
        break;
    case 25:
        mission_SetObjectGroup(a, b);
        break;
    case 26:
        mission_MoveObjectToMarker(a, b);
        break;
    case 27:
        mission_SpawnMarkerEffects(a);
        break;
    case 28:
        hudAction(action);
        break;
    case 30:
        if (validGroup(a))
            doors(a, OBJEV_DOOR_OPEN);
        break;
    case 31:
        if (validGroup(a))
            doors(a, OBJEV_DOOR_CLOSE);
        break;
    case 32:
        trigger_ClearGroupWaypoints(a);
        break;
    case 33:
        trigger_ClearObjectWaypoints(a);
        break;
    case 34:
        rearm(a);
        break;
    default:
        break;
    }
}

// Replaces the box number in op[0] with the lowest x, so it must run just once on freshly parsed
// actions; a second pass would take that coordinate for a box number. The markers must already be
// in pool 3.
void event_LinkBoxActions()
{
    const dcb* p3 = dcb_Pools.pool[3];
    for (uint32_t i = 0; i < event_Blocks.actionCount; ++i) {
        MissionAction& a = event_Blocks.actions[i];
        if (a.type != 12 && a.type != 13)
            continue;
        const int32_t box = a.op[0];
        bool any = false;
        Fixed16 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int32_t m = 0; p3 && m < DCB_POOL_SIZE[3]; ++m) {
            if (itemId(&p3[m]) != MARKER_BOX || p3[m].classNumber != box)
                continue;
            const GameVector& v = p3[m].pos.pos;
            // The first marker sets all four bounds. Starting from the zeros would stretch the box
            // to the origin. Markers at (10, 40) and (30, 20) give 10, 20, 30, 40; a single marker
            // gives one point.
            if (!any) {
                x0 = x1 = v.x;
                y0 = y1 = v.y;
                any = true;
                continue;
            }
            x0 = v.x < x0 ? v.x : x0;
            x1 = v.x > x1 ? v.x : x1;
            y0 = v.y < y0 ? v.y : y0;
            y1 = v.y > y1 ? v.y : y1;
        }
        if (!any) {
            // With no marker the box number would be left to serve as a coordinate, so the action
            // is turned off.
            a.type = 0;
            continue;
        }
        a.op[0] = x0;
        a.op[2] = y0;
        a.op[3] = x1;
        a.op[4] = y1;
    }
}

// Picks one source in order: a playing cinematic wins over the tracked camera, which wins over the
// player. Without a player object the listener stays where it was, even during a cinematic.
void mission_UpdateSoundListener()
{
    if (!net_LocalPlayerExists || !obj_Player)
        return;
    if (cine_IsPlaying()) {
        Placement at;
        cine_GetViewPlacement(&at);
        sound_SetListener(&at.pos, at.ang[0]);
        return;
    }
    // The ear goes with the eye: an outside or watched view hears from the camera.
    if (camera_View.tracked) {
        sound_SetListener(&camera_View.place.pos, camera_View.place.ang[0]);
        return;
    }
    sound_SetListener(&obj_Player->pos.pos, obj_Player->pos.ang[0]);
}

dcb* mission_FindPlaceMarker(int32_t box) { return findMarker(box); }
