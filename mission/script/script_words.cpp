// The script's keywords: one handler per condition and action. Every value
// taken from a cell is checked where it indexes something (groups, ammunition,
// effects, sound sets, animation slots, markers), since set and add can put
// any number into any cell.
#include "ai/core/ai.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/platform/msgbox.h"
#include "foundation/platform/window.h"
#include "mission/events/action.h"
#include "mission/events/trigger.h"
#include "mission/script/script_state.h"
#include "net/netgame.h"
#include "render/gsys/gsys_camera.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "ui/input/msg.h"
#include "world/anim/animmap.h"
#include "world/classes/classfn.h"
#include "world/classes/classthink.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/wpnslots.h"

#include <cstdio>

namespace {
// Supplies the handlers behind the script's conditions and actions, and the two tables that give
// each handler its keyword, index and operand count. A handler gets pointers to its operand cells
// and texts, reads them through A, B, C and text, checks what it will index with, then calls on
// the world, sky, sound or message code. Conditions return nonzero when they hold; what an action
// returns ends up in SV_RESULT. Rule stamps, the tick count, the random word and the nearest
// person are shared through script_State, so timing and random conditions depend on what ran
// before them.
ScriptState& S = script_State;
using Cells = int32_t* const*;
using Texts = const char* const*;

// These read through the pointer at each call, so once a handler has stored into c[0], A gives the
// new value. A handler may use B or C only if its table entry declares at least two or three
// operands.
int32_t A(Cells c) { return *c[0]; }
int32_t B(Cells c) { return *c[1]; }
int32_t C(Cells c) { return *c[2]; }
// A slot is null when that operand is not a string, such as a number given to report. The empty
// text in its place keeps null out of the %s formats and the message calls.
const char* text(Texts t, int i) { return t[i] ? t[i] : ""; }

bool validGroup(int32_t g) { return g >= 0 && g < GROUP_COUNT; }
uint32_t ticks() { return uint32_t(S.vars[SV_TICKS]); }
// A rule's stamp; rules past the table never fired.
uint32_t stampOf(int64_t rule) { return rule >= 0 && rule < SCRIPT_RULES ? S.stamps[rule] : SCRIPT_STAMP_NEVER; }
// Compares the rule's age for equality, so it holds at one tick only: a rule stamped at tick 7 is
// 2 ticks ago at tick 9 and no longer at tick 10. The unfired mark is tested apart because it is
// no tick, and a difference taken from it could match by chance.
bool firedAgo(int64_t rule, int32_t ago)
{
    const uint32_t s = stampOf(rule);
    return s != SCRIPT_STAMP_NEVER && int32_t(ticks() - s) == ago;
}

// Linear search in which the first match wins when ids repeat. Id 0 stops the loop before it
// starts, so an object whose missionId is 0 cannot be found, and slots without an item are passed
// over.
dcb* findInPool(int32_t id, int32_t pool)
{
    dcb* p = dcb_Pools.pool[pool];
    for (int32_t i = 0; id && p && i < DCB_POOL_SIZE[pool]; ++i)
        if (p[i].item && p[i].missionId == uint32_t(id))
            return &p[i];
    return nullptr;
}
dcb* person(int32_t id) { return findInPool(id, 0); }
// When an item and a building share an id, the item in pool 1 is taken.
dcb* itemThenBuilding(int32_t id)
{
    dcb* o = findInPool(id, 1);
    return o ? o : findInPool(id, 2);
}

// Calls f for each object of the group, pool by pool in the order listed and by rising slot. A
// group number out of range makes no calls, so callers need no check of their own but cannot tell
// that case from an empty group.
template <typename F> void forGroup(int32_t group, std::initializer_list<int32_t> pools, F&& f)
{
    if (!validGroup(group))
        return;
    for (int32_t pool : pools) {
        dcb* p = dcb_Pools.pool[pool];
        for (int32_t i = 0; p && i < DCB_POOL_SIZE[pool]; ++i)
            if (p[i].item && p[i].group == group)
                f(&p[i]);
    }
}

bool validAmmo(int32_t a) { return a > 0 && a < ammodef_Count(); }
// The count itself is a valid number here, unlike in validAmmo: a count of 10 lets effects 1 to 10
// pass, but ammunition 1 to 9.
bool validEffect(int32_t e) { return e > 0 && e <= part_EffectCount; }
// Slot 0 passes because forceanim uses it to switch the forced animation off.
bool validAnim(int32_t a) { return a >= 0 && a < ANIM_SLOTS; }

// A sound-set constant (file << 16 | index + 1) back to its set, when that file
// is loaded and holds it.
const SoundSet* soundSet(int32_t v)
{
    // Example: 65539 is 1 << 16 | 3, so file 1 and index 2. A low half of 0 gives index -1, which
    // the check below refuses.
    const int32_t file = (v >> 16) & 0xFFFF, index = (v & 0xFFFF) - 1;
    SndTrigFile* f = file == 0 ? sound_MissionTriggerFile() : file == 1 ? sound_SecondTriggerFile() : nullptr;
    if (v <= 0 || !f || index < 0 || uint32_t(index) >= f->setCount || !f->sets)
        return nullptr;
    return &f->sets[index];
}

// The location number of an object: inside a building its item's number ("music"); else
// the value of the last music zone (kind 5) that strictly holds it; else 0.
int32_t locationOf(const dcb* o)
{
    // The bits from 20 up are the building's slot in pool 2: 3 << 20 | 1 means slot 3. A slot that
    // is out of range or has no item falls through to the zones.
    if (o->contact[0]) {
        const int32_t index = static_cast<int32_t>(o->contact[0] >> 20);
        const dcb* b = dcb_Pools.pool[2] && index < dcb_Pools.count[2] ? &dcb_Pools.pool[2][index] : nullptr;
        if (b && b->item && b->itemDef)
            return b->itemDef->music;
    }
    int32_t where = 0;
    const GameVector& at = o->pos.pos;
    // The loop runs to the end without a break so that a later box overrides an earlier one. A
    // small zone inside a large one therefore has to come after it in the mission's box list to be
    // heard of at all.
    for (int32_t i = 0; i < bms_BoxCount(); ++i)
        if (const ZoneBox* z = bms_GetBox(i); z && z->kind == 5 && at.x > z->min.x && at.x < z->max.x &&
            at.y > z->min.y && at.y < z->max.y && at.z > z->min.z && at.z < z->max.z)
            where = static_cast<int32_t>(z->value[0]);
    return where;
}

// Any answer other than OK, Cancel included, ends in sys_Exit.
void box(const char* message, const char* title)
{
    if (sys_MessageBox(message, title, PLAT_MB_OKCANCEL) != PLAT_ID_OK)
        sys_Exit();
}

// Whole units to 16.16 with the ends held: 32767 still multiplies to 2147418112, while 32768 would
// overflow and becomes INT32_MAX. -32768 fits exactly.
Fixed16 units(int32_t v) { return v > 0x7FFF ? INT32_MAX : v < -0x8000 ? INT32_MIN : v * 65536; }

// Conditions.
int32_t cPrevious(Cells, Texts)
{
    // Holds from the moment the preceding rule has first fired, however long ago that was; cChain
    // asks for an exact age instead. Rule 0 has no predecessor and fails.
    return S.currentRule > 0 && stampOf(int64_t(S.currentRule) - 1) != SCRIPT_STAMP_NEVER;
}
int32_t cChain(Cells c, Texts) { return S.currentRule > 0 && firedAgo(int64_t(S.currentRule) - 1, A(c)); }
int32_t cLink(Cells c, Texts)
{
    // The sum is 64 bits wide because the offset can be any cell value. Rule 0 is refused as a
    // target: link -3 from rule 3 fails whatever rule 0 did.
    const int64_t rule = int64_t(S.currentRule) + A(c);
    return rule > 0 && firedAgo(rule, B(c));
}
int32_t cElapse(Cells c, Texts)
{
    // An unfired rule passes at once, so elapse 5 fires on the first pass. Stamped at tick 0, it
    // then gives -1 at tick 4 and 0 at tick 5, where it holds again. Subtracting as unsigned and
    // testing the sign keeps this right when the tick count wraps.
    const uint32_t s = stampOf(S.currentRule);
    return s == SCRIPT_STAMP_NEVER || int32_t(ticks() - s - uint32_t(A(c))) >= 0;
}
int32_t cNever(Cells, Texts) { return stampOf(S.currentRule) == SCRIPT_STAMP_NEVER; }
int32_t cPast(Cells c, Texts) { return int32_t(ticks() - uint32_t(A(c))) >= 0; }
int32_t cRandom(Cells c, Texts)
{
    // Only the low 16 bits of the word count, moved to the top half. The product stays below 2^32
    // for about one value in A: with 3, the halves 0 to 0x5555 pass. Operands 0 and 1 hold for
    // every value. Each evaluation steps the shared word, so adding a random condition changes the
    // outcome of later ones.
    const uint64_t r = uint32_t(script_StepRandom() << 16);
    return ((r * uint32_t(A(c))) >> 32) == 0;
}
int32_t cOutside(Cells, Texts) { return obj_Player && obj_Player->contact[0] == 0; }
int32_t cLocation(Cells c, Texts) { return obj_Player && locationOf(obj_Player) == A(c); }
int32_t cTrue(Cells c, Texts) { return A(c) != 0; }
int32_t cEq(Cells c, Texts) { return A(c) == B(c); }
int32_t cNe(Cells c, Texts) { return A(c) != B(c); }
int32_t cLt(Cells c, Texts) { return A(c) < B(c); }
int32_t cGt(Cells c, Texts) { return A(c) > B(c); }
int32_t cLe(Cells c, Texts) { return A(c) <= B(c); }
int32_t cGe(Cells c, Texts) { return A(c) >= B(c); }
int32_t cWaveReady(Cells, Texts) { return S.speechHandle == 0; }
// A number outside the table is neither dead nor alive, so NOT groupdead is not the same as
// groupalive.
int32_t cGroupDead(Cells c, Texts) { return validGroup(A(c)) && group_Table[A(c)].living < 1; }
int32_t cGroupAlive(Cells c, Texts) { return validGroup(A(c)) && group_Table[A(c)].living > 0; }
int32_t cSsnDead(Cells c, Texts) { return !mission_ObjectAlive(A(c)); }
int32_t cSsnAlive(Cells c, Texts) { return mission_ObjectAlive(A(c)); }
int32_t cSsnRide(Cells c, Texts)
{
    const dcb* o = itemThenBuilding(A(c));
    dcb* p = dcb_Pools.pool[0];
    // Looks for a living person in pool 0 whose used pointer is this object; dead riders do not
    // count. Without an object the loop does not start.
    for (int32_t i = 0; o && p && i < DCB_POOL_SIZE[0]; ++i)
        if (p[i].item && !(p[i].flags & DCB_DEAD) && p[i].used == o)
            return 1;
    return 0;
}
int32_t cSsnLoc(Cells c, Texts)
{
    // Items come before persons when both carry the id. An unknown id fails even when the place
    // asked for is 0.
    const dcb* o = findInPool(A(c), 1);
    o = o ? o : person(A(c));
    return o && locationOf(o) == B(c);
}
int32_t cDoorOpen(Cells c, Texts)
{
    dcb* door = nullptr;
    // The first door found in the group answers for all of them.
    forGroup(A(c), {2}, [&](dcb* o) {
        if (!door && o->event == objclass_DoorEvent)
            door = o;
    });
    return door ? objclass_IsDoorOpen(door) != 0 : 0;
}

// Actions.
int32_t aSsnToWp(Cells c, Texts)
{
    mission_SetObjectPath(A(c), B(c));
    return 0;
}
// A group out of range is skipped and still gives 0, unlike the marker actions, which give 1 when
// they refuse.
int32_t aGToWp(Cells c, Texts)
{
    if (validGroup(A(c)))
        dcb_SetGroupPath(A(c), B(c));
    return 0;
}
int32_t aKill(Cells c, Texts)
{
    if (validGroup(A(c)))
        dcb_KillGroup(A(c));
    return 0;
}
int32_t aRemove(Cells c, Texts)
{
    mission_RemoveGroup(A(c));
    return 0;
}
int32_t aKillSsn(Cells c, Texts)
{
    mission_KillObject(A(c));
    return 0;
}
int32_t aRemoveSsn(Cells c, Texts)
{
    mission_RemoveObject(A(c));
    return 0;
}
int32_t aTeleport(Cells c, Texts)
{
    mission_MoveGroupToMarker(A(c), B(c));
    return 0;
}
int32_t aTeleSsn(Cells c, Texts)
{
    mission_MoveObjectToMarker(A(c), B(c));
    return 0;
}
int32_t aTargetFx(Cells c, Texts)
{
    mission_SpawnMarkerEffects(A(c));
    return 0;
}
int32_t aAmmo2Tgt(Cells c, Texts)
{
    dcb* m = mission_FindPlaceMarker(B(c));
    if (!m || !validAmmo(A(c)))
        return 1;
    // Works on a copy, so clearing the third angle leaves the marker as it was.
    Placement pose = m->pos;
    pose.ang[2] = 0;
    weapon_LaunchRound(&pose, m, A(c));
    return 0;
}
void spawn(EffectId e, const GameVector& at, const GameVector& dir)
{
    SpawnRecord r{};
    r.flags = 1;
    r.effect = e;
    r.owner = obj_Player;
    r.pos = at;
    r.dir = dir;
    part_SpawnEffect(&r, 0);
}
int32_t aFx2Tgt(Cells c, Texts)
{
    dcb* m = mission_FindPlaceMarker(B(c));
    if (!m || !validEffect(A(c)))
        return 1;
    Fixed22 s1, c1, s2, c2;
    math_SinCos(m->pos.ang[0], &s1, &c1);
    math_SinCos(m->pos.ang[1], &s2, &c2);
    // Turns two angles into a direction (cos a cos b, sin a cos b, sin b). Two values with 22
    // fraction bits multiply to 44, hence the 64-bit product and the shift by 22; the shift by 6
    // then leaves 16.16. With both angles 0, x is 4194304 >> 6 = 65536, one unit.
    const GameVector dir{int32_t((int64_t(c1) * c2) >> 22) >> 6, int32_t((int64_t(s1) * c2) >> 22) >> 6, s2 >> 6};
    spawn(A(c), m->pos.pos, dir);
    return 0;
}
// The rain's offset: the random word's signed top half and low half, scaled.
GameVector rainPoint(int32_t scale, int32_t up)
{
    // Needs a player; both callers check first. One step serves both axes: scale 25 spreads x from
    // -12.5 to just under 12.5 units, and y from 0 to just under 25.
    const uint32_t r = script_StepRandom();
    const int64_t x = int64_t(obj_Player->pos.pos.x) + int64_t(int32_t(r) >> 16) * scale;
    const int64_t y = int64_t(obj_Player->pos.pos.y) + int64_t(r & 0xFFFF) * scale;
    const int64_t z = int64_t(obj_Player->pos.pos.z) + int64_t(up) * 65536;
    auto hold = [](int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); };
    return GameVector{hold(x), hold(y), hold(z)};
}
int32_t aAmmoRain(Cells c, Texts)
{
    // Tested before rainPoint, so a refused call neither touches the player nor steps the random
    // word.
    if (!validAmmo(A(c)) || !obj_Player)
        return 1;
    Placement pose{};
    pose.pos = rainPoint(25, 35);
    pose.ang[1] = 0xC0000040u;
    weapon_LaunchRound(&pose, obj_Player, A(c));
    return 0;
}
int32_t aFxRain(Cells c, Texts)
{
    if (!validEffect(A(c)) || !obj_Player)
        return 1;
    spawn(A(c), rainPoint(6, 8), GameVector{0, 0, -32768});
    return 0;
}
int32_t aSound2Tgt(Cells c, Texts)
{
    dcb* m = mission_FindPlaceMarker(B(c));
    const SoundSet* s = soundSet(A(c));
    if (!m || !s)
        return 1;
    sound_PlayFrom(s, &m->pos.pos, m);
    return 0;
}
int32_t aFlash(Cells, Texts)
{
    sky_Weather.nearFlash = 16;
    return 0;
}
int32_t aFarFlash(Cells, Texts)
{
    sky_Weather.farFlash = 32;
    return 0;
}
int32_t aQuake(Cells c, Texts)
{
    // The product is taken in 64 bits and held at the ends, since an operand from 357913942 up
    // would overflow. quake 4 stores 24.
    const int64_t q = int64_t(A(c)) * 6;
    sky_Weather.quake = q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : int32_t(q);
    return 0;
}
// Cell arithmetic wraps as the 32-bit words it stands for.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v) & 0xFFFFFFFFu)); }
// Returns the stored value, so a set also leaves that value as the result, where a following XOR
// can pick it up. The target may be a constant's cell: after set 5 6, later uses of 5 read 6.
int32_t aSet(Cells c, Texts) { return *c[0] = B(c); }
int32_t aAdd(Cells c, Texts) { return *c[0] = wrap(int64_t(A(c)) + B(c)); }
// Stops at zero when the second operand is larger: 3 less 5 gives 0. A negative second operand
// still adds: 3 less -5 gives 8.
int32_t aSub(Cells c, Texts) { return *c[0] = A(c) >= B(c) ? wrap(int64_t(A(c)) - B(c)) : 0; }
int32_t aInc(Cells c, Texts) { return *c[0] = wrap(int64_t(A(c)) + 1); }
// Only an exact zero stays put; -1 goes on to -2.
int32_t aDec(Cells c, Texts) { return *c[0] = A(c) ? wrap(int64_t(A(c)) - 1) : 0; }
int32_t aSound(Cells c, Texts)
{
    // Gives 0 even when there is no local player or the set does not resolve, so a script cannot
    // tell from the result whether anything played.
    if (net_LocalPlayerExists)
        if (const SoundSet* s = soundSet(A(c)))
            sound_PlayRelative(s, uint32_t(C(c)), units(B(c)));
    return 0;
}
int32_t aNearWave(Cells c, Texts t)
{
    if (!S.nearest)
        return 1;
    // Texts and cells share operand positions: here the file name is operand 0 and the range
    // operand 1, while aSsnWave has the id first and its file name in slot 1.
    return script_StartSpeech(S.nearest, text(t, 0), B(c));
}
int32_t aSsnWave(Cells c, Texts t)
{
    dcb* p = person(A(c));
    if (!p)
        return 1;
    return script_StartSpeech(p, text(t, 1), C(c));
}
int32_t aMeWave(Cells c, Texts t)
{
    script_StartSpeech(obj_Player, text(t, 0), B(c));
    // The result tells whether someone is near, not whether the speech began.
    return S.nearest ? 0 : 1;
}
int32_t aNearAnim(Cells c, Texts)
{
    if (!S.nearest)
        return 1;
    // Only the variable changes here. The person takes it after the run, and a value outside the
    // animation slots is not passed on then.
    S.vars[SV_NEAR_MOVE] = A(c);
    return 0;
}
int32_t aForceAnim(Cells c, Texts)
{
    if (!validAnim(A(c)))
        return 1;
    S.forcedAnim = A(c);
    char line[80];
    if (A(c))
        std::snprintf(line, sizeof line, "force anim_%s", animmap_IdToName(A(c)));
    else
        std::snprintf(line, sizeof line, "force anim OFF");
    msg_AddLine(line, 0xFFFFFFFF);
    return 0;
}
int32_t aSsnAnim(Cells c, Texts)
{
    dcb* p = person(A(c));
    if (!p || !validAnim(B(c)))
        return 1;
    // Written straight to the person. If that person is also the nearest one, NearMove is written
    // back after the run and replaces this value.
    p->moveState = B(c);
    return 0;
}
enum class Range { Min, Max, Att };
void setRange(dcb* p, Range r, int32_t v)
{
    if (!p->aidata)
        return;
    // The keyword endings map to Min range2, Max baseRange and Att range1. A person without aidata
    // is left alone.
    Fixed16& f = r == Range::Min ? p->aidata->range2 : r == Range::Max ? p->aidata->baseRange : p->aidata->range1;
    f = units(v);
}
// One instance per range gives each keyword a plain function for the table. The group form returns
// 0 even if nobody matched; aSsnRange returns 1 for an unknown person.
template <Range R> int32_t aGroupRange(Cells c, Texts)
{
    forGroup(A(c), {0}, [&](dcb* p) { setRange(p, R, B(c)); });
    return 0;
}
template <Range R> int32_t aSsnRange(Cells c, Texts)
{
    dcb* p = person(A(c));
    if (!p)
        return 1;
    setRange(p, R, B(c));
    return 0;
}
int32_t aReport(Cells, Texts t)
{
    box(text(t, 0), "Script Report");
    return 0;
}
// At most 95 characters fit. The number comes last, so a text that long pushes it out.
void withNumber(char (&out)[96], Texts t, int32_t n) { std::snprintf(out, sizeof out, "%s %i", text(t, 0), int(n)); }
int32_t aReportN(Cells c, Texts t)
{
    char line[96];
    withNumber(line, t, B(c));
    box(line, "Script Report");
    return 0;
}
int32_t aText(Cells, Texts t)
{
    msg_AddChatLine(text(t, 0), -1);
    return 0;
}
int32_t aTextN(Cells c, Texts t)
{
    char line[96];
    withNumber(line, t, B(c));
    msg_AddChatLine(line, -1);
    return 0;
}
int32_t aConsol(Cells, Texts t)
{
    msg_AddLine(text(t, 0), 0xFFFFFFFF);
    return 0;
}
int32_t aConsolN(Cells c, Texts t)
{
    char line[96];
    withNumber(line, t, B(c));
    msg_AddLine(line, 0xFFFFFFFF);
    return 0;
}
template <int32_t Event> int32_t aDoors(Cells c, Texts)
{
    // Objects of the group that are not doors are passed over; the event goes to every door,
    // though cDoorOpen reads only the first.
    forGroup(A(c), {2}, [](dcb* o) {
        if (o->event == objclass_DoorEvent)
            objclass_DoorEvent(o, Event, 0);
    });
    return 0;
}
// 1 2 3 gives 0x010203. The parts are added unclipped, so each should stay within 0 to 255: 256
// for the second carries into the first.
uint32_t rgb(Cells c) { return (uint32_t(A(c)) << 16) + (uint32_t(B(c)) << 8) + uint32_t(C(c)); }
template <void (*Set)(uint32_t)> int32_t aColour(Cells c, Texts)
{
    Set(rgb(c));
    return 0;
}
// Has the signature of the colour setters so that aColour can serve gain as well.
void setGain(uint32_t v) { sky_Env.gain.base = v; }
int32_t aFov(Cells c, Texts)
{
    sky_Env.fov.base = units(A(c));
    return 0;
}
int32_t aSkySpeed(Cells c, Texts)
{
    // Shifting the unsigned word keeps the bits of a negative speed; 1 becomes 1024.
    sky_Env.cloudSpeed.base = int32_t(uint32_t(A(c)) << 10);
    return 0;
}
int32_t aSkyHeight(Cells c, Texts)
{
    sky_Env.cloudHeight.base = units(A(c));
    return 0;
}
int32_t aFogType(Cells c, Texts)
{
    sky_Env.fogType = A(c);
    // Applied at once as well as stored, with the distance in use turned from 16.16 to float.
    gsys_SetFogMode(0.5f, float(sky_FogDistance) / 65536.0f, A(c));
    return 0;
}
int32_t aFogDist(Cells c, Texts)
{
    sky_Env.fogDistance.base = units(A(c));
    return 0;
}
// The result runs the other way from most actions here: 0 when no item has the id, 1 when one
// does, even if it has no aiBlock and no message was posted.
int32_t aiSpeed(int32_t id, uint32_t code, int32_t arg)
{
    dcb* o = findInPool(id, 1);
    if (!o)
        return 0;
    if (o->aiBlock) {
        AiMessage m{};
        m.code = code;
        m.block = uint16_t(ai_BlockIndex(o->aiBlock));
        m.argument = uint32_t(arg);
        ai_PostMessage(&m);
    }
    return 1;
}
int32_t aPSpeed(Cells c, Texts) { return aiSpeed(A(c), 11, B(c)); }
int32_t aCSpeed(Cells c, Texts) { return aiSpeed(A(c), 10, B(c)); }
} // namespace

// Stands outside the unnamed namespace, so other files can name this handler.
int32_t script_CondFalse(int32_t* const* c, const char* const*) { return A(c) == 0; }

uint32_t script_StepRandom()
{
    // Rotates left by 9 and adds the constant when the top bit comes up set. A zero word would
    // stay zero, so the seed must not be zero.
    uint32_t r = (S.random << 9) | (S.random >> 23);
    if (r & 0x80000000u)
        r += 0x1ABB09;
    return S.random = r;
}

// An entry's position is the index stored in compiled call words, so moving one changes what those
// words mean. The operand count is how many cells the compiler emits after the call.
const ScriptKeyword script_Conditions[SCRIPT_CONDITION_COUNT] = {
    {"previous", cPrevious, 0},
    {"chain", cChain, 1},
    {"link", cLink, 2},
    {"elapse", cElapse, 1},
    {"never", cNever, 0},
    {"past", cPast, 1},
    {"random", cRandom, 1},
    {"outside", cOutside, 0},
    {"location", cLocation, 1},
    {"true", cTrue, 1},
    {"false", script_CondFalse, 1},
    {"eq", cEq, 2},
    {"ne", cNe, 2},
    {"lt", cLt, 2},
    {"gt", cGt, 2},
    {"le", cLe, 2},
    {"ge", cGe, 2},
    {"waveready", cWaveReady, 0},
    {"groupdead", cGroupDead, 1},
    {"groupalive", cGroupAlive, 1},
    {"ssndead", cSsnDead, 1},
    {"ssnalive", cSsnAlive, 1},
    {"ssnride", cSsnRide, 1},
    {"ssnloc", cSsnLoc, 2},
    {"dooropen", cDoorOpen, 1},
};

// Indexed like the conditions, with a separate bit in the call word to tell the two apart. Counts
// include text operands: SSNwave has an id, a file name and a range. fog and fogcolor share one
// setter.
const ScriptKeyword script_Actions[SCRIPT_ACTION_COUNT] = {
    {"SSNtoWP", aSsnToWp, 2},
    {"GtoWP", aGToWp, 2},
    {"kill", aKill, 1},
    {"remove", aRemove, 1},
    {"killSSN", aKillSsn, 1},
    {"removeSSN", aRemoveSsn, 1},
    {"teleport", aTeleport, 2},
    {"teleSSN", aTeleSsn, 2},
    {"targetfx", aTargetFx, 1},
    {"ammo2tgt", aAmmo2Tgt, 2},
    {"fx2tgt", aFx2Tgt, 2},
    {"ammorain", aAmmoRain, 1},
    {"fxrain", aFxRain, 1},
    {"sound2tgt", aSound2Tgt, 2},
    {"flash", aFlash, 0},
    {"farflash", aFarFlash, 0},
    {"quake", aQuake, 1},
    {"set", aSet, 2},
    {"add", aAdd, 2},
    {"sub", aSub, 2},
    {"inc", aInc, 1},
    {"dec", aDec, 1},
    {"sound", aSound, 3},
    {"nearwave", aNearWave, 2},
    {"SSNwave", aSsnWave, 3},
    {"mewave", aMeWave, 2},
    {"nearanim", aNearAnim, 1},
    {"forceanim", aForceAnim, 1},
    {"SSNanim", aSsnAnim, 2},
    {"GroupMin", aGroupRange<Range::Min>, 2},
    {"GroupMax", aGroupRange<Range::Max>, 2},
    {"GroupAtt", aGroupRange<Range::Att>, 2},
    {"SSNMin", aSsnRange<Range::Min>, 2},
    {"SSNMax", aSsnRange<Range::Max>, 2},
    {"SSNAtt", aSsnRange<Range::Att>, 2},
    {"report", aReport, 1},
    {"report#", aReportN, 2},
    {"text", aText, 1},
    {"text#", aTextN, 2},
    {"consol", aConsol, 1},
    {"consol#", aConsolN, 2},
    {"opendoors", aDoors<OBJEV_DOOR_OPEN>, 1},
    {"closedoors", aDoors<OBJEV_DOOR_CLOSE>, 1},
    {"sun", aColour<sky_SetSunColor>, 3},
    {"sky", aColour<sky_SetSkyColor>, 3},
    {"ground", aColour<sky_SetGroundColor>, 3},
    {"floor", aColour<sky_SetFloorColor>, 3},
    {"ceiling", aColour<sky_SetCeilingColor>, 3},
    {"lightning", aColour<sky_SetLightningColor>, 3},
    {"cloud", aColour<sky_SetCloudColor>, 3},
    {"fogcolor", aColour<sky_SetFogColor>, 3},
    {"skyfogcolor", aColour<sky_SetSkyFogColor>, 3},
    {"fog", aColour<sky_SetFogColor>, 3},
    {"fov", aFov, 1},
    {"skyspeed", aSkySpeed, 1},
    {"skyheight", aSkyHeight, 1},
    {"fogtype", aFogType, 1},
    {"fogdist", aFogDist, 1},
    {"gain", aColour<setGain>, 3},
    {"ssnpspd", aPSpeed, 2},
    {"ssncspd", aCSpeed, 2},
};
