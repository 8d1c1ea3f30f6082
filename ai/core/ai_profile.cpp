// AI profiles: "%s.aip" definition files, read once per mission and shared by name.
#include "ai/core/ai.h"
#include "ai/core/ai_internal.h"
#include "foundation/math/fmath.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "world/weapons/ammodef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Turns AI definition files into profile records that callers share by name. A lookup cuts the
// name, searches the table and, on a miss, takes the next slot, points s_current at it and loads
// the file with ai_ParseProfileLine as the line callback, which fills that record. The type line
// must come before the other keys, because it decides which of them are read and what the tail
// slots mean. Text is converted to 16.16 or per-update values as it is read, and the target
// categories are put in order once the load is over.
AiProfile s_profiles[AI_MAX_PROFILES];
int32_t s_count;
// Set only while ai_FindProfile loads a file, since the callback is given no pointer to the
// record; a line parsed at another time finds null and is ignored.
AiProfile* s_current;

bool is(const char* a, const char* b) { return str_CompareNoCase(a, b) == 0; }

int32_t integer(const char* v) { return static_cast<int32_t>(std::strtol(v, nullptr, 10)); }
double number(const char* v) { return std::strtod(v, nullptr); }

int32_t truncated(double v) { return math_TruncToInt32(v); }

// Degrees to a BinAngle through 64 bits, so that angles past a half turn wrap.
BinAngle degrees(const char* v)
{
    const double a = number(v) * 11930464.0;
    // A NaN or a value outside the 64-bit range cannot be cast, so it gives angle 0. 90 degrees
    // give 90 x 11930464 = 1073741760, and -90 wraps to 3221225536.
    if (!(a == a) || a > 9.2e18 || a < -9.2e18)
        return 0;
    return static_cast<BinAngle>(static_cast<int64_t>(a));
}

// A skill out of range moves to the nearer end: 9 gives 4 and -2 gives 0.
int32_t clampSkill(const char* v) { return std::clamp(integer(v), 0, 4); }

uint32_t bits(DefTokens* t, const char* const* names, const uint32_t* values, int32_t count)
{
    uint32_t out = 0;
    // Token 0 is the key itself, so the flag words start at 1; a word that is not in the table
    // adds nothing.
    for (uint32_t i = 1; i < t->count; ++i)
        for (int32_t n = 0; n < count; ++n)
            if (is(t->token[i], names[n]))
                out |= values[n];
    return out;
}

uint32_t weaponFlags(DefTokens* t)
{
    static const char* const names[] = {"WEAPON_TURRET", "WEAPON_SLOW", "WEAPON_FAST"};
    static const uint32_t values[] = {AI_WEAPON_TURRET, AI_WEAPON_SLOW, AI_WEAPON_FAST};
    return bits(t, names, values, 3);
}

uint32_t behaviourFlags(DefTokens* t)
{
    static const char* const names[] = {"FOLLOW_WP", "NO_ACTION", "FLEE", "NO_CAP", "COUNTER"};
    static const uint32_t values[] = {AI_FOLLOW_WP, AI_NO_ACTION, AI_FLEE, AI_NO_CAP, AI_COUNTER};
    return bits(t, names, values, 5);
}

// Km/h to 16.16 units per update of 0.016 s: 90 gives 0.4 units, stored as 26214.
int32_t kmh(const char* v) { return truncated(number(v) * 1000.0 * 4.444444444444444e-6 * 65536.0); }
// Units per second to 16.16 units per update: 10 x 0.016 x 65536 = 10485.76, cut to 10485.
int32_t climb(const char* v) { return truncated(number(v) * 0.016 * 65536.0); }
// Seconds to updates, 62.5 to the second, with the rest cut off: 0.25 gives 15.625, so 15.
int32_t seconds(const char* v) { return truncated(number(v) * 62.5); }
// Reads whole units only, so 2.5 gives 2 units where fracUnits keeps the half. The shift is done
// unsigned, which keeps negative values well defined.
int32_t units(const char* v) { return static_cast<int32_t>(static_cast<uint32_t>(integer(v)) << 16); }
int32_t fracUnits(const char* v) { return truncated(number(v) * 65536.0); }
// Whole seconds at 62 updates each, not the 62.5 of seconds(): 3 gives 186.
int32_t seconds62(const char* v) { return static_cast<int32_t>(static_cast<int64_t>(integer(v)) * 62); }
// The product overflows 32 bits from 181 degrees per second: it is taken in 64.
int32_t turnRate(const char* v) { return static_cast<int32_t>(static_cast<int64_t>(integer(v)) * 11930464 / 62); }

// The key arrives with its primary_ or secondary_ prefix cut off, so both weapons share these
// names. Flag words add to those of earlier lines, while the other keys overwrite.
bool weaponKey(AiWeaponProfile& w, const char* key, DefTokens* t)
{
    const char* v = t->token[1];
    if (is(key, "weap"))
        w.ammo = ammodef_FindByName(v);
    else if (is(key, "ammo"))
        w.count = integer(v);
    else if (is(key, "rate"))
        w.rate = seconds(v);
    else if (is(key, "fov"))
        w.fov = degrees(v);
    else if (is(key, "range"))
        w.range = units(v);
    else if (is(key, "flags"))
        w.flags |= weaponFlags(t);
    else if (is(key, "facing"))
        w.facing = degrees(v);
    else
        return false;
    return true;
}

// True means the line was used up; false passes it on to heloKey or groundKey.
bool commonKey(AiProfile* p, DefTokens* t)
{
    const char* key = t->token[0];
    const char* v = t->token[1];
    if (is(key, "subtype")) {
        // A subtype that does not fit the type leaves the field alone, so a helicopter with BOAT
        // keeps the 0 of a fresh record.
        if (is(v, "STD"))
            p->subtype = AI_SUB_STD;
        else if (p->type == AI_TYPE_GROUND && is(v, "BOAT"))
            p->subtype = AI_SUB_BOAT;
        else if (p->type == AI_TYPE_GROUND && is(v, "TRAIN"))
            p->subtype = AI_SUB_TRAIN;
        else if (p->type == AI_TYPE_HELO && is(v, "PLANE"))
            p->subtype = AI_SUB_PLANE;
    } else if (is(key, "default_state"))
        p->defaultState = ai_StateByName(v);
    else if (is(key, "aim_skill"))
        p->aimSkill = clampSkill(v);
    else if (is(key, "drive_skill") || is(key, "flight_skill"))
        p->driveSkill = clampSkill(v);
    else if (is(key, "alert"))
        p->alert = is(v, "YELLOW") ? 1 : is(v, "RED") ? 2 : 0;
    else if (is(key, "use_waypoint_z"))
        p->useWaypointZ = integer(v);
    else if (is(key, "rank"))
        p->rank = integer(v);
    else if (is(key, "view_fov"))
        p->viewFov = degrees(v);
    else if (is(key, "view_dist"))
        p->viewDist = units(v);
    else if (is(key, "radar_fov"))
        p->radarFov = degrees(v);
    else if (is(key, "radar_dist"))
        p->radarDist = units(v);
    else if (is(key, "priority_air"))
        p->priority[0] = integer(v);
    else if (is(key, "priority_ground"))
        p->priority[1] = integer(v);
    else if (is(key, "priority_organics"))
        p->priority[2] = integer(v);
    else if (is(key, "priority_decorations"))
        p->priority[3] = integer(v);
    else if (is(key, "EVADE_FLAGS"))
        p->evadeFlags |= behaviourFlags(t);
    else if (is(key, "COMBAT_FLAGS"))
        p->combatFlags |= behaviourFlags(t);
    else if (is(key, "react_time"))
        p->reactTime = seconds(v);
    else if (is(key, "check_six_rate"))
        p->checkSixRate = truncated(number(v) * 655.36);
    else if (is(key, "target_eval_rate"))
        p->targetEvalRate = truncated(number(v) * 655.36);
    else if (is(key, "tether_dist"))
        p->tetherDist = units(v);
    else if (is(key, "min_chase_dist"))
        p->minChaseDist = fracUnits(v);
    else if (is(key, "max_chase_dist"))
        p->maxChaseDist = fracUnits(v);
    else if (str_CompareNoCaseN(key, "primary_", 8) == 0)
        return weaponKey(p->primary, key + 8, t);
    else if (str_CompareNoCaseN(key, "secondary_", 10) == 0)
        return weaponKey(p->secondary, key + 10, t);
    else
        return false;
    return true;
}

void heloKey(AiProfile* p, DefTokens* t)
{
    const char* key = t->token[0];
    const char* v = t->token[1];
    // The tail is one array with a layout per type: turn_rate goes to another index constant here
    // than in groundKey, so the slots can only be read together with the type.
    int32_t* f = p->tail;
    if (is(key, "hunt_flags"))
        f[AI_HELO_HUNT_FLAGS] = 0;
    else if (is(key, "hunt_limit"))
        f[AI_HELO_HUNT_LIMIT] = seconds(v);
    else if (is(key, "patrol_speed"))
        f[AI_HELO_PATROL_SPEED] = kmh(v);
    else if (is(key, "patrol_altitude"))
        f[AI_HELO_PATROL_ALT] = units(v);
    else if (is(key, "patrol_climb"))
        f[AI_HELO_PATROL_CLIMB] = climb(v);
    else if (is(key, "combat_speed"))
        f[AI_HELO_COMBAT_SPEED] = kmh(v);
    else if (is(key, "combat_altitude"))
        f[AI_HELO_COMBAT_ALT] = units(v);
    else if (is(key, "combat_climb"))
        f[AI_HELO_COMBAT_CLIMB] = climb(v);
    else if (is(key, "turn_rate"))
        f[AI_HELO_TURN_RATE] = turnRate(v);
    else if (is(key, "accel_time"))
        f[AI_HELO_ACCEL_TIME] = seconds62(v);
    else if (is(key, "min_agl"))
        f[AI_HELO_MIN_AGL] = fracUnits(v);
    else if (is(key, "min_speed"))
        f[AI_HELO_MIN_SPEED] = kmh(v);
    else if (is(key, "radio_distance"))
        f[AI_HELO_RADIO_DIST] = integer(v);
    else if (is(key, "radio_delay"))
        f[AI_HELO_RADIO_DELAY] = integer(v);
}

void groundKey(AiProfile* p, DefTokens* t)
{
    const char* key = t->token[0];
    const char* v = t->token[1];
    int32_t* f = p->tail;
    if (is(key, "patrol_speed"))
        f[AI_GROUND_PATROL_SPEED] = kmh(v);
    else if (is(key, "combat_speed"))
        f[AI_GROUND_COMBAT_SPEED] = kmh(v);
    else if (is(key, "turn_rate"))
        f[AI_GROUND_TURN_RATE] = turnRate(v);
    else if (is(key, "accel_time"))
        f[AI_GROUND_ACCEL_TIME] = seconds62(v);
    else if (is(key, "radio_distance"))
        f[AI_GROUND_RADIO_DIST] = integer(v);
    else if (is(key, "radio_delay"))
        f[AI_GROUND_RADIO_DELAY] = integer(v);
}

// Sorts the four (category, priority) pairs by ascending priority, the greatest
// found first moving to the end, and stores them best first.
void orderCategories(AiProfile* p)
{
    int32_t cat[4], pri[4];
    // Other types count as four equal priorities, which gives the order 0, 3, 2, 1.
    const bool vehicle = p->type == AI_TYPE_HELO || p->type == AI_TYPE_GROUND;
    for (int32_t i = 0; i < 4; ++i) {
        cat[i] = i;
        pri[i] = vehicle ? p->priority[i] : 0;
    }
    for (int32_t end = 3; end >= 1; --end) {
        int32_t best = 0;
        // The strict comparison keeps the first of equal priorities, so with 5, 5, 1, 1 category 0
        // goes to the end first and the result is 0, 1, 3, 2.
        for (int32_t i = 1; i <= end; ++i)
            if (pri[i] > pri[best])
                best = i;
        std::swap(cat[best], cat[end]);
        std::swap(pri[best], pri[end]);
    }
    // The pairs now ascend, so they are read from the end.
    for (int32_t i = 0; i < 4; ++i)
        p->categoryOrder[i] = cat[3 - i];
}

} // namespace

void ai_ClearProfiles()
{
    // Profile pointers handed out earlier still point into this table, but their records are now
    // blank and their slots will be used again.
    std::memset(s_profiles, 0, sizeof(s_profiles));
    s_count = 0;
    s_current = nullptr;
}

int32_t ai_ProfileCount() { return s_count; }

// Names match without regard to case on their first 15 characters, so two longer names that agree
// there share one profile. Null, or a new name when the table is full, gives null; names already
// in the table are still found then.
AiProfile* ai_FindProfile(const char* name)
{
    if (!name)
        return nullptr;
    char cut[16];
    // strncpy pads a short name with zeros but leaves a long one without an end, hence the zero
    // stored after it.
    std::strncpy(cut, name, 15);
    cut[15] = 0;
    for (int32_t i = 0; i < s_count; ++i)
        if (is(s_profiles[i].name, cut))
            return &s_profiles[i];
    if (s_count >= AI_MAX_PROFILES)
        return nullptr;
    // The slot is taken before the load and kept whatever the load does, so a file that cannot be
    // read leaves a profile of type 0, and later lookups find it without trying again.
    AiProfile* p = &s_profiles[s_count++];
    std::memset(p, 0, sizeof(*p));
    std::memcpy(p->name, cut, sizeof(cut));
    s_current = p;
    // The file is asked for by the full name; the record keeps 15 characters.
    def_LoadFile(name, ai_ParseProfileLine, def_GetSeed());
    s_current = nullptr;
    // Priority lines may stand in any order, so the sort has to wait for the end of the file.
    orderCategories(p);
    return p;
}

// Returns 0 on every path, so an unknown key or value does not show in the result.
int32_t ai_ParseProfileLine(DefTokens* t, int32_t)
{
    AiProfile* p = s_current;
    if (!t || !p || t->count == 0)
        return 0;
    const char* key = t->token[0];
    const char* v = t->count > 1 ? t->token[1] : "";
    if (is(key, "type")) {
        if (is(v, "HELO"))
            p->type = AI_TYPE_HELO;
        else if (is(v, "GROUND"))
            p->type = AI_TYPE_GROUND;
        else if (is(v, "ORGANIC"))
            p->type = AI_TYPE_ORGANIC;
        return 0;
    }
    // Before a vehicle type is known every other key is dropped: a view_dist above the type line
    // is lost, and an ORGANIC profile takes in nothing but its type.
    if (p->type != AI_TYPE_HELO && p->type != AI_TYPE_GROUND)
        return 0;
    if (commonKey(p, t))
        return 0;
    if (p->type == AI_TYPE_HELO)
        heloKey(p, t);
    else
        groundKey(p, t);
    return 0;
}
