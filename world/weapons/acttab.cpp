/*
 * Reads action blocks into a fixed table and plays the records back as sounds, particles and model
 * channel pulses. acttab_ParseLine keeps the open block in g_current from call to call, so the
 * lines of a block must arrive in order. acttab_Perform only starts a ramp; acttab_UpdateRamps
 * later moves it and writes model_ChannelValues. A particle spawned with an end callback holds a
 * slot in g_attach until the particle system reports its end through attachedEnded. Ramps point
 * straight into g_table, whose records never move.
 */
#include "world/weapons/acttab.h"

#include "ai/heli/heli.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "render/models/model_channel.h"
#include "render/models/model_point.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/scope/scope.h"
#include "world/classes/mount.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person_pose.h"
#include "world/player/player.h"
#include "world/weapons/powerup.h"
#include "world/weapons/weapon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
Action g_table[ACTTAB_RECORDS];
bool g_tableReady = false;
Action* g_current = nullptr;
ActionRamp g_ramps[ACTTAB_RAMPS];
bool g_rampsReady = false;

// minParams counts the numbers that must follow the function name on its line.
struct FuncRow {
    const char* name;
    ActionFunc function;
    int32_t minParams;
};
const FuncRow kFuncs[ACTTAB_FUNCS] = {
    {"null", acttab_Perform, 0},
    {"wpn_std_null", wpn_std_null, 0},
    {"wpn_std_idle", wpn_std_idle, 0},
    {"wpn_std_emptyidle", wpn_std_emptyidle, 0},
    {"wpn_std_fire", wpn_std_fire, 0},
    {"wpn_std_recoil", wpn_std_recoil, 0},
    {"wpn_std_reload", wpn_std_reload, 0},
    {"wpn_std_empty", wpn_std_empty, 0},
    {"wpn_std_switchto", wpn_std_switchto, 0},
    {"wpn_std_switchfrom", wpn_std_switchfrom, 0},
    {"wpn_std_switchrank", wpn_std_switchrank, 0},
    {"tlvk_fire", tlvk_fire, 0},
    {"tlvk_fireflare", tlvk_fireflare, 0},
    {"powerup_pickup", powerup_pickup, 0},
    {"powerup_respawn", powerup_respawn, 0},
};

// Run by the functions that hand out or search the table, because a usable blank record is not all
// zero: it needs its performer, animId and ctrlRegInc.
void ensureTable()
{
    if (g_tableReady)
        return;
    for (Action& a : g_table)
        acttab_ResetRecord(&a);
    g_tableReady = true;
}

// Returns 1 so that a parse branch can log and leave in one statement.
int32_t fieldError(const char* keyword, const char* value, const Action* a)
{
    errlog_Printf("Couldn't find %s (%s) for action (%s)", keyword, value, a ? a->name : "");
    return 1;
}

// Text that is not a number becomes 0, since atoi reports no error; -1 is what marks "auto".
int32_t delayValue(const char* v) { return str_EqualNoCase(v, "auto") ? -1 : std::atoi(v); }

// Takes the first free slot; when all 30 are busy the pulse is dropped without a message. A
// running ramp of the same action is not looked for, so two can drive one channel, and the one in
// the higher slot writes last.
void startRamp(Action* action, WeaponState* state)
{
    for (ActionRamp& r : g_ramps)
        if (!r.action) {
            r.action = action;
            r.cycles = 1;
            r.step = action->ctrlRegInc;
            // Above full scale by more than any step, so the first update writes 65535.
            r.value = state ? 0x7FFF0000 : 0;
            return;
        }
}

// The particle system hands its end callback a 32-bit word, so an attached
// effect's weapon state is kept here and the word is the entry's index.
struct Attachment {
    // A null instance marks the entry as free.
    ActionEndProc end;
    WeaponState* state;
    EffectInstance* instance;
};
constexpr uint32_t kAttachments = 64;
Attachment g_attach[kAttachments];

// The instance must match the entry, so a late call for an effect that no longer owns the slot
// does nothing.
void attachedEnded(EffectInstance* instance, uint32_t index)
{
    if (index >= kAttachments)
        return;
    Attachment a = g_attach[index];
    if (a.instance != instance)
        return;
    // Freed before the callback runs, from a copy, so a callback that spawns another effect can
    // take this slot again.
    g_attach[index] = Attachment{};
    if (a.end && a.state)
        a.end(instance, a.state);
}

void playAt(const SoundSet* set, dcb* object)
{
    if (set && object)
        sound_PlayFrom(set, &object->pos.pos, object);
}
} // namespace

Action* acttab_Table()
{
    ensureTable();
    return g_table;
}
const ActionRamp* acttab_Ramps() { return g_ramps; }

void acttab_ResetRecord(Action* a)
{
    if (!a)
        return;
    *a = Action{};
    a->function = acttab_Perform;
    a->soundSet = a->soundSetEnd = nullptr;
    a->animId = -1;
    a->ctrlRegInc = 8192;
}

Action* acttab_Find(const char* name)
{
    ensureTable();
    if (!name || !*name)
        return nullptr;
    for (Action& a : g_table)
        if (a.name[0] && str_EqualNoCase(a.name, name))
            return &a;
    return nullptr;
}

Action* acttab_FindFree()
{
    ensureTable();
    for (Action& a : g_table)
        if (!a.name[0])
            return &a;
    return nullptr;
}

Action* acttab_GetCurrent() { return g_current; }
void acttab_ClearCurrent() { g_current = nullptr; }

// Needs no ensureTable, as the rows are constant data.
ActionFunc acttab_FindFunction(const char* name)
{
    for (const FuncRow& r : kFuncs)
        if (str_EqualNoCase(r.name, name))
            return r.function;
    return nullptr;
}

// Blank lines, lines outside a block and unknown keywords all return 0 and change nothing.
int32_t acttab_ParseLine(DefTokens* t, int32_t, const char* prefix)
{
    ensureTable();
    if (!t || t->count == 0)
        return 0;
    const char* key = t->token[0];
    const char* value = t->count > 1 ? t->token[1] : "";
    if (str_EqualNoCase(key, "action")) {
        // The block already open stays current, so the lines that follow still go into it, not
        // into the refused action.
        if (g_current) {
            errlog_Printf("Error parsing action %s: forgot an end", value);
            return 1;
        }
        // Same size as Action::name, so a long name is cut to the same 63 characters for the
        // search and for storing. Prefix "rifle" and value "fire" give "rifle_fire".
        char full[64];
        if (prefix && *prefix)
            std::snprintf(full, sizeof full, "%s_%s", prefix, value);
        else
            str_CopyCut(full, value, sizeof full);
        // A name seen before reuses its record, so pointers already held to it see the new
        // definition.
        Action* a = acttab_Find(full);
        if (!a)
            a = acttab_FindFree();
        if (!a) {
            errlog_Printf("Error parsing action %s: ran out of action table space", value);
            return 1;
        }
        // The reset also clears the name, so it has to come before the copy.
        acttab_ResetRecord(a);
        str_CopyCut(a->name, full, sizeof a->name);
        g_current = a;
        return 0;
    }
    if (str_EqualNoCase(key, "end")) {
        g_current = nullptr;
        return 0;
    }
    Action* a = g_current;
    if (!a)
        return 0;
    if (str_EqualNoCase(key, "particle")) {
        // The id is stored in 16 bits, so a larger one is refused; on failure the field keeps its
        // earlier value.
        const EffectId e = part_FindEffect(value);
        if (e <= 0 || e > 0xFFFF)
            return fieldError(key, value, a);
        a->particle = static_cast<uint16_t>(e);
    } else if (str_EqualNoCase(key, "particleuserpoint")) {
        str_CopyCut(a->particleUserPoint, value, sizeof a->particleUserPoint);
    } else if (str_EqualNoCase(key, "soundset") || str_EqualNoCase(key, "soundsetend")) {
        // Both keywords share this branch. "soundset" has eight characters, so key[8] is its
        // terminator, while in "soundsetend" it is the first letter of the suffix.
        const SoundSet* s = sndtrig_FindSet(value, sound_MissionTriggerFile());
        if (!s)
            return fieldError(key, value, a);
        (key[8] ? a->soundSetEnd : a->soundSet) = s;
    } else if (str_EqualNoCase(key, "delaystart")) {
        a->delayStart = delayValue(value);
    } else if (str_EqualNoCase(key, "delay") || str_EqualNoCase(key, "delayend")) {
        // "delay" and "delayend" set the same field, so the later line wins.
        a->delay = delayValue(value);
    } else if (str_EqualNoCase(key, "ctrlreginc")) {
        a->ctrlRegInc = std::atoi(value);
    } else if (str_EqualNoCase(key, "ctrlreg")) {
        const int32_t c = model_FindChannel(value);
        if (c == 0)
            return fieldError(key, value, a);
        a->ctrlReg = c;
    } else if (str_EqualNoCase(key, "anim")) {
        str_CopyCut(a->animName, value, sizeof a->animName);
    } else if (str_EqualNoCase(key, "function")) {
        // The row itself is wanted for minParams, so acttab_FindFunction is not enough. An unknown
        // name is logged but returns 0, unlike the other field errors, and the action falls back
        // to the default performer.
        const FuncRow* row = nullptr;
        for (const FuncRow& r : kFuncs)
            if (str_EqualNoCase(r.name, value))
                row = &r;
        if (!row) {
            a->function = acttab_Perform;
            fieldError(key, value, a);
            return 0;
        }
        a->function = row->function;
        // The keyword and the function name are not parameters: four tokens leave n = 2.
        const int32_t n = static_cast<int32_t>(t->count) - 2;
        if (n < row->minParams)
            return fieldError("bad function params", value, a);
        uint32_t p[4] = {};
        for (int32_t i = 0; i < n && i < 4; ++i)
            p[i] = static_cast<uint32_t>(std::strtol(t->token[2 + i], nullptr, 10));
        // The packing depends on the count, so the action function must know how many numbers its
        // line carries. Parameters 3 7 give 0x00030007, 1 2 3 give 0x00010203 and 1 2 3 4 give
        // 0x01020304. The masks keep a negative value from spilling into its neighbours. With no
        // numbers, or more than four, params is left as it was.
        switch (n) {
        case 1:
            a->params = p[0];
            break;
        case 2:
            a->params = (p[0] << 16) | (p[1] & 0xFFFF);
            break;
        case 3:
            a->params = (p[0] << 16) | ((p[1] & 0xFF) << 8) | (p[2] & 0xFF);
            break;
        case 4:
            a->params = (p[0] << 24) | ((p[1] & 0xFF) << 16) | ((p[2] & 0xFF) << 8) | (p[3] & 0xFF);
            break;
        default:
            break;
        }
    }
    return 0;
}

void acttab_StartRamp(Action* action, WeaponState* state, dcb*)
{
    // Channel 0 cannot be named, so an action without a channel has nothing to pulse.
    if (action && action->ctrlReg != 0)
        startRamp(action, state);
}

// What happens depends on what is passed in: the ramp needs only the action, the sounds also need
// an object, and the particle and head sound need a weapon state as well.
int32_t acttab_Perform(Action* action, WeaponState* state, dcb* object)
{
    if (!action)
        return 0;
    if (action->ctrlReg != 0)
        startRamp(action, state);
    if (!object)
        return 0;
    playAt(action->soundSet, object);
    // The end set plays at once when there is no weapon state, or when the state is in its chained
    // phase.
    if ((!state || state->phase == WP_CHAINED) && action->soundSetEnd)
        playAt(action->soundSetEnd, object);
    if (!state)
        return 0;
    // No end callback is given, so this particle is not attached to the weapon state.
    if (action->particle)
        acttab_SpawnParticle(action, state, object, nullptr);
    if (state->state == WS_FIRE) {
        // The head sound is tested before firstShot is set, so it plays on the first shot only,
        // until firstShot is cleared again.
        if (!state->firstShot && state->def && state->def->headSound)
            playAt(state->def->headSound, object);
        if (!state->firstShot)
            state->firstShot = 1;
    }
    return 0;
}

// Plays at the caller's position rather than the object's, and does not insist on an object as
// playAt does.
int32_t acttab_PlaySoundSet(Action* action, int32_t, dcb* object, const GameVector* position)
{
    if (action && action->soundSet)
        sound_PlayFrom(action->soundSet, position, object);
    return 0;
}

int32_t acttab_PlaySoundSetEnd(Action* action, int32_t, dcb* object, const GameVector* position)
{
    if (action && action->soundSetEnd)
        sound_PlayFrom(action->soundSetEnd, position, object);
    return 0;
}

const ModelPoint* acttab_GetUserPoint(SpawnRecord* record, dcb* object, const Action* action, const WeaponDef* def)
{
    if (!record)
        return nullptr;
    // Stored before the other checks, so a caller that gets no point back can still spawn at the
    // object.
    if (object)
        record->pos = object->pos.pos;
    if (!object || !action || !def)
        return nullptr;
    const bool firstPerson = object == obj_Player && player_State.cameraMode == 0 && !scope_IsActive();
    const ModelPoint* point = nullptr;
    const ModelRecord* model = nullptr;
    // The third-person point is the base choice; the first-person one replaces it only if it is
    // found. The model is switched along with the point because the attachment below needs the
    // pair to belong together.
    if (def->gfx3 && action->userPoint3rd > 0) {
        point = model_PointAt(def->gfx3, action->userPoint3rd);
        model = point ? def->gfx3 : nullptr;
    }
    if (firstPerson && !object->used && def->gfx1 && action->userPoint1st > 0) {
        if (const ModelPoint* p = model_PointAt(def->gfx1, action->userPoint1st)) {
            point = p;
            model = def->gfx1;
        }
    }
    if (!point)
        return nullptr;
    Placement at{};
    GameVector dir{};
    GameMatrix world = object->matrix;
    if (object->used && object->used->itemDef && (object->used->itemDef->attrib & ATTR_EWEAP)) {
        ewep_GunPointPlacement(&at, &dir, nullptr, object->used, nullptr, point);
    } else {
        // A seat or control position has no routine of its own: the point rides the object's matrix.
        if (!object->used) {
            // world is a copy, so whatever this call does to it leaves the object's own matrix
            // alone. It must run before model_GetAttachPos, which reads world.
            Placement weapon{};
            objclass_WeaponPointPlacement(object, action, &world, &weapon, model == def->gfx1 ? 1 : 0);
        }
        model_GetAttachPos(&at, &world, &dir, object, point, model);
    }
    record->pos = at.pos;
    record->dir = dir;
    record->flags = 2;
    record->effect = action->particle;
    return point;
}

int32_t acttab_SpawnParticle(Action* action, WeaponState* state, dcb* object, ActionEndProc end)
{
    if (!action || !action->particle)
        return 0;
    // Without a weapon state the definition is looked up from the object's first words5 entry.
    const WeaponDef* def =
        state ? state->def : (object ? weapon_GetDef(static_cast<int32_t>(object->words5[0])) : nullptr);
    SpawnRecord r{};
    // A missing point does not stop the spawn: the record then carries the object's position, with
    // flags 0.
    if (acttab_GetUserPoint(&r, object, action, def))
        r.flags = 2;
    r.effect = action->particle;
    r.owner = object;
    EffectInstance* e = part_SpawnEffect(&r, 0);
    if (!end || !state || !e)
        return 0;
    // With all 64 entries taken the effect still plays, but it is not attached: its end callback
    // is not called and state->effect is not set.
    for (uint32_t i = 0; i < kAttachments; ++i)
        if (!g_attach[i].instance) {
            // Attached only when the end can be heard, so the state never keeps an ended effect.
            g_attach[i] = Attachment{end, state, e};
            part_SetEffectParams(e, attachedEnded, i);
            state->effect = e;
            state->effectState = state->state;
            break;
        }
    return 0;
}

// With no weapon state and the default step of 8192, a ramp climbs to 57344 in seven updates, is
// held to 65535 on the eighth, falls to 8191 by the fifteenth, and is freed on the sixteenth, when
// the sum is -1. With a state it starts at the top and is freed on the ninth.
void acttab_UpdateRamps()
{
    if (!g_rampsReady) {
        for (ActionRamp& r : g_ramps)
            r = ActionRamp{};
        g_rampsReady = true;
    }
    for (ActionRamp& r : g_ramps) {
        if (!r.action || r.action < g_table || r.action >= g_table + ACTTAB_RECORDS)
            continue;
        // Summed in 64 bits because the high starting value plus a step of 65536 or more would not
        // fit in 32.
        int64_t v = int64_t{r.value} + r.step;
        if (v < 0) {
            r.step = -r.step;
            // A cycle ends at the bottom, not the top. The update that frees the slot writes
            // nothing to the channel.
            if (--r.cycles <= 0) {
                r.action = nullptr;
                continue;
            }
            v = 0;
        } else if (v > 65535) {
            v = 65535;
            r.step = -r.step;
        }
        // Read from the action on each update and checked against the array bounds before the
        // write.
        const int32_t ch = r.action->ctrlReg;
        if (ch > 0 && ch < MODEL_CHANNEL_COUNT)
            model_ChannelValues[ch] = static_cast<int32_t>(v);
        r.value = static_cast<int32_t>(v);
    }
}
