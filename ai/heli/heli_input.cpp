/*
 * Turns numbered player inputs into requests on the player's helicopter, keeps its flight tuning
 * values and works out the pilot's viewpoint. Input mostly sets bits or axis values in the shared
 * heli_Controls; weapons, targeting, loadout and the HUD are called directly. Tuning lives in
 * heli_Params, which starts from built-in defaults and has config keys written over it one at a
 * time. The view reads the helicopter's state and the same view mode bits that one of the inputs
 * toggles.
 */
#include "ai/heli/heli.h"
#include "ai/heli/wingman.h"

#include "ai/heli/heli_state.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/server.h"
#include "render/models/model.h"
#include "render/models/model_point.h"
#include "ui/hud/hud.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/objects/items.h"
#include "world/weapons/weapon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>


namespace {

int32_t g_hudLevel = 0;

// Converts toward zero and saturates, because casting an out-of-range double to an integer is
// undefined. The negated test also catches NaN, which fails both comparisons and then v > 0, so it
// yields INT32_MIN. For example, 12137.7 gives 12137 and 1e12 gives INT32_MAX.
int32_t truncated(double v)
{
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(v);
}

// Requests an engine start by setting command bit 0x10, the bit that input 252 sets on the ground.
// Nothing is requested when the engine flag is already set or o has no helicopter state, so
// callers may use it on each input.
void engineStart(dcb* o)
{
    HeliState* h = heli_State(o);
    if (h && !(h->heliFlags & HELI_ENGINE))
        heli_Controls.command |= 0x10;
}

} // namespace

namespace {
// Values are in the stored units, not those of the config file: altTime 31 matches a TALV_ALT_TIME
// of 0.5, and lowAlt 983040 matches a TALV_LOW_ALT of 15. The side limits differ in size here and
// become symmetric once TALV_MAX_SIDE is read.
HeliFlightParams defaults()
{
    HeliFlightParams p{};
    p.maxVertSpeed = 12137;
    p.minVertSpeed = -8091;
    p.maxVertAccel = 334;
    p.maxFwrdAccel = 5548;
    p.maxForward = 117000;
    p.minForward = -46800;
    p.maxSide = 35100;
    p.minSide = -46800;
    p.altAdjust = 131072;
    p.altTime = 31;
    p.fdrag = 0.98f;
    p.ldrag = 0.96f;
    p.lowAlt = 983040;
    p.medAlt = 1310720;
    p.highAlt = 4915200;
    p.spinUp = 7;
    p.spinDown = 16;
    p.medFadeInStart = 13100;
    p.medFadeInEnd = 19650;
    p.medFadeOutStart = 39300;
    p.medFadeOutEnd = 58950;
    p.medPitchStart = 13100;
    p.medPitchEnd = 52400;
    p.medPitchStartP = 13100;
    p.medPitchEndP = 98250;
    p.crsFadeInStart = 39300;
    p.crsFadeInEnd = 52400;
    p.crsPitchStartP = 51090;
    p.crsPitchEndP = 65500;
    return p;
}
} // namespace

HeliFlightParams heli_Params = defaults();

void heli_ResetParams() { heli_Params = defaults(); }

// Handles one config line: token 0 is the key, matched without regard to case, and token 1 its
// value. A missing or non-numeric value counts as 0, and an unknown key changes nothing. The
// result is 0 whether or not the key matched.
int32_t heli_ConfigKey(DefTokens* t, int32_t)
{
    if (!t || t->count < 1 || !t->token[0])
        return 0;
    const char* key = t->token[0];
    const double v = t->count > 1 && t->token[1] ? std::strtod(t->token[1], nullptr) : 0.0;
    HeliFlightParams& p = heli_Params;
    const struct {
        const char* name;
        int32_t* field;
        // Multiplies the file's value into stored units before truncation. A TALV_MAX_VERT_SPEED
        // of 2100 times 21501/3720 is about 12137.7, stored as 12137, the same as the default.
        double scale;
    } scaled[] = {
        {"TALV_MAX_VERT_SPEED", &p.maxVertSpeed, 21501.0 / 3720.0},
        {"TALV_MIN_VERT_SPEED", &p.minVertSpeed, 21501.0 / 3720.0},
        {"TALV_MAX_VERT_ACCEL", &p.maxVertAccel, 167.24973985431842},
        {"TALV_MAX_FWRD_ACCEL", &p.maxFwrdAccel, 21501.0 / 62.0},
        {"TALV_MAX_FORWARD", &p.maxForward, 130640076.0 / 223200.0},
        {"TALV_MIN_FORWARD", &p.minForward, 130640076.0 / 223200.0},
        {"TALV_ALT_ADJST", &p.altAdjust, 65536.0},
        {"TALV_LOW_ALT", &p.lowAlt, 65536.0},
        {"TALV_MED_ALT", &p.medAlt, 65536.0},
        {"TALV_HIGH_ALT", &p.highAlt, 65536.0},
    };
    for (const auto& s : scaled)
        if (str_EqualNoCase(key, s.name)) {
            *s.field = truncated(v * s.scale);
            return 0;
        }
    if (str_EqualNoCase(key, "TALV_MAX_SIDE")) {
        // Kept off INT32_MIN, whose negation has no value.
        p.maxSide = std::max(-INT32_MAX, truncated(v * (130640076.0 / 223200.0)));
        // One key sets both limits, so sideways travel is symmetric: 60 gives about 35118.3,
        // stored as 35118 and -35118.
        p.minSide = -p.maxSide;
    } else if (str_EqualNoCase(key, "TALV_ALT_TIME")) {
        // The factor is applied before truncation, so fractions count: 0.5 becomes 31. Zero,
        // negative or missing values become 1.
        p.altTime = std::max(1, truncated(v * 62.0));
    } else if (str_EqualNoCase(key, "TALV_FDRAG_CONST")) {
        p.fdrag = static_cast<float>(v);
    } else if (str_EqualNoCase(key, "TALV_LDRAG_CONST")) {
        p.ldrag = static_cast<float>(v);
    } else if (str_EqualNoCase(key, "RotorSpinUpTime")) {
        // At least one second: the spin steps divide by it.
        p.spinUp = std::max(1, truncated(v));
    } else if (str_EqualNoCase(key, "RotorSpinDnTime")) {
        p.spinDown = std::max(1, truncated(v));
    } else {
        const struct {
            const char* name;
            int32_t* field;
        } envelope[] = {
            {"medloopfadeinstart", &p.medFadeInStart}, {"medloopfadeinend", &p.medFadeInEnd},
            {"medloopfadeoutstart", &p.medFadeOutStart}, {"medloopfadeoutend", &p.medFadeOutEnd},
            {"medlooppitchstart", &p.medPitchStart}, {"medlooppitchend", &p.medPitchEnd},
            {"medlooppitchstartp", &p.medPitchStartP}, {"medlooppitchendp", &p.medPitchEndP},
            {"crsloopfadeinstart", &p.crsFadeInStart}, {"crsloopfadeinend", &p.crsFadeInEnd},
            {"crslooppitchstartp", &p.crsPitchStartP}, {"crslooppitchendp", &p.crsPitchEndP},
        };
        for (const auto& e : envelope)
            if (str_EqualNoCase(key, e.name)) {
                // The fraction is dropped before scaling, so 20.9 becomes 20 * 655 = 13100. The
                // product is taken in 64 bits because a saturated input times 655 would overflow
                // 32, and the clamp then brings it back into range.
                const int64_t w = int64_t(truncated(v)) * 655;
                *e.field = static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
            }
    }
    return 0;
}

// Does not reset first, so a key absent from the file keeps its current value. Call
// heli_ResetParams beforehand to start from the defaults.
void heli_LoadConfig(uint32_t) { def_ReadPlainFile("t4ctrl.cfg", heli_ConfigKey); }

int32_t heli_PilotInput(int32_t id, int32_t a, int32_t b, int32_t, int32_t reverse)
{
    dcb* o = heli_PlayerHeli();
    HeliState* h = heli_State(o);
    // Without helicopter state no input is handled, not even those that leave the helicopter
    // alone, such as the config reload on 299.
    if (!h)
        return 0;
    PilotControls& pc = heli_Controls;
    // While the start delay runs, flight and firing inputs are ignored, but most still return 1.
    // View, look, weapon selection and targeting inputs keep working.
    const bool delay = client_GetStartDelay() != 0;
    const bool landed = (h->heliFlags & HELI_LANDED) != 0;
    // Saturates to 16 bits rather than wrapping. Negating -32768 gives 32768, which would wrap
    // back to -32768 and reverse the axis; here it becomes 32767.
    auto axis = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    switch (id) {
    case 17:
        game_StartSettings.viewMode ^= 0x2;
        return 1;
    case 27:
        // Cycles 0, 1, 2, 3 and back to 0. The level is kept here and passed to the HUD on each
        // change.
        g_hudLevel = (g_hudLevel + 1) % 4;
        hud_SetDeclutterLevel(g_hudLevel);
        return 1;
    case 120:
        heli_SetDefaultLoadout(o, a);
        heli_ApplyAllowances(o);
        return 1;
    case 121:
        heli_Globals.unlimited = !heli_Globals.unlimited;
        if (heli_Globals.unlimited)
            msg_AddLine(text_GetLocalized("Misc", "STRMISC26"), 0xFFFFFFFFu);
        return 1;
    case 122:
        o->hp = 16384;
        return 1;
    case 123:
        game_StartSettings.debugOptions ^= 0x800;
        return 1;
    case 124:
        server_SetFireMissions(1, 8);
        heli_Globals.artillery = 8;
        return 1;
    case 149:
        if (delay)
            return 1;
        // With kind 8 selected the input is consumed but no shot is requested.
        if (h->selectedKind != 8)
            weapon_RequestFire(heli_CurrentWeapon());
        return 1;
    case 153:
        if (!delay) {
            pc.keys |= 0x2000;
            pc.mode |= 0x200;
        }
        return 1;
    case 164:
        pc.lookPitch = axis(a);
        return 1;
    case 165:
        pc.lookPitch = axis(-a);
        return 1;
    case 175:
        pc.lookTurn = axis(-a);
        return 1;
    // The sign is reversed and the gain is 8, held within 1020 either way: a motion of 50 gives
    // -400, and 200 gives -1600, limited to -1020.
    case 166:
        // Horizontal mouse motion flies the rudder: the pilot has no body to turn.
        if (!delay)
            pc.rudder = axis(std::clamp(-a * 8, -1020, 1020));
        return 1;
    case 201:
    case 202:
    case 203:
    case 204:
    case 205:
        heli_SelectWeapon(id - 200);
        // Inputs 201 to 205 select weapons 1 to 5 and set key bits 16 to 20, so 203 selects weapon
        // 3 and sets bit 18. Inputs 206 and 207 continue with bits 21 and 22, but need an
        // available wingman.
        pc.keys |= 1u << (id - 185);
        return 1;
    case 206:
        if (wingman_IsAvailable()) {
            heli_SelectWeapon(6);
            pc.keys |= 1u << 21;
        }
        return 0;
    case 207:
        if (wingman_IsAvailable()) {
            pc.keys |= 1u << 22;
            // The menu belongs to the player's own object, the pilot, not the helicopter.
            wingman_OpenMenu(obj_Player);
        }
        return 1;
    case 211:
        heli_CycleWeapon(o, reverse ? -1 : 1);
        return 1;
    case 230:
        heli_LockTarget(o);
        pc.keys |= 0x20000000u;
        return 1;
    case 231:
        heli_ClearTarget(o);
        return 1;
    case 232:
        // Switches between modes 4 and 6; from any other mode the first press goes to 4.
        heli_TargetingMode = heli_TargetingMode == 4 ? 6 : 4;
        return 1;
    case 233:
        heli_AllCategories = !heli_AllCategories;
        return 1;
    case 251:
        if (!delay && !landed)
            pc.command |= 0x20;
        return 1;
    case 252:
        if (landed)
            pc.command |= 0x10;
        return 1;
    case 253:
        // On the ground this request passes only when the gear-down flag is set; in the air that
        // flag does not matter.
        if (!delay && !(landed && !(h->heliFlags & HELI_GEAR_DOWN)))
            pc.command |= 0x40;
        return 1;
    case 254:
    case 255:
    case 256:
        if (!delay) {
            // The id supplies both values: 254, 255 and 256 add mode values 13, 14 and 15 and key
            // bits 0x400, 0x800 and 0x1000.
            pc.mode |= static_cast<uint32_t>(id - 241);
            pc.keys |= 0x400u << (id - 254);
            engineStart(o);
        }
        return 1;
    case 257:
        if (!delay) {
            pc.mode |= 11;
            pc.keys |= 0x8000;
        }
        return 1;
    case 258:
        if (!delay) {
            pc.mode |= 12;
            pc.keys |= 0x4000;
            engineStart(o);
        }
        return 1;
    case 259:
    case 260:
    case 261:
    case 262:
    case 263:
    case 264:
        if (delay)
            return 1;
        if (id == 259)
            pc.pitch = axis(b);
        else if (id == 260)
            pc.pitch = axis(-b);
        else if (id == 261)
            pc.roll = axis(-b);
        else if (id == 262)
            pc.roll = axis(b);
        else if (id == 263)
            pc.rudder = axis(b);
        else
            pc.rudder = axis(-b);
        return 1;
    case 265:
        // Fills pitch only while it is zero, so a value already set by inputs 259 or 260 is not
        // overwritten.
        if (!delay && pc.pitch == 0)
            pc.pitch = axis(a);
        return 1;
    case 266:
        return 1;
    case 267:
        if (delay)
            return 0;
        pc.rudder = axis(-a);
        return 1;
    case 268:
        if (!delay) {
            pc.mode |= 0x100;
            pc.collective = axis(a);
            // An absolute collective setting clears the stepped one, so the next press of 271 or
            // 272 counts from zero and not from an old step total.
            pc.collectiveStep = 0;
        }
        return 1;
    case 269:
        if (!delay)
            pc.roll = axis(a);
        return 1;
    case 270:
        pc.mode |= 0x10;
        return 1;
    case 271:
    case 272:
        if (!delay) {
            // Each press moves the running total by 128, held within 1023 either way. Eight
            // presses of 272 from zero reach 1024, limited to 1023, and one press of 271 then
            // gives 895.
            const int32_t s = pc.collectiveStep + (id == 271 ? -128 : 128);
            pc.collectiveStep = static_cast<int16_t>(std::clamp(s, -1023, 1023));
            pc.mode |= 0x100;
            pc.collective = pc.collectiveStep;
            // Only the negative step also asks for an engine start.
            if (id == 271)
                engineStart(o);
        }
        return 1;
    case 273:
        if (!delay)
            weapon_RequestFire(heli_FlareWeapon());
        return 1;
    case 274:
        if (!delay)
            pc.command |= 0x80;
        return 1;
    case 299:
        heli_LoadConfig(0);
        return 1;
    default:
        return 0;
    }
}

// Writes the pilot's eye position and view direction to out. Returns 0 and leaves out untouched
// when the state, item definition or model is missing.
int32_t heli_GetView(dcb* o, Placement* out)
{
    HeliState* h = heli_State(o);
    if (!h || !out || !o->itemDef)
        return 0;
    // The virtual model takes precedence when there is one, since the eye point is looked up in
    // whichever model is chosen here.
    const ModelRecord* m = o->itemDef->virtualModel ? o->itemDef->virtualModel : dcb_GetModel(o);
    if (!m)
        return 0;
    GameMatrix mat = o->matrix;
    const uint32_t vm = static_cast<uint32_t>(game_StartSettings.viewMode);
    // Point 2 needs both bits 0x1 and 0x4; either bit alone, or neither, gives point 3.
    const ModelPoint* eye = model_PointAt(m, (vm & 0x5) == 0x5 ? 2 : 3);
    // Starts from the translation column of the helicopter's matrix, which stays as the viewpoint
    // if the model lacks the requested point.
    GameVector at{mat.m[0][3], mat.m[1][3], mat.m[2][3]};
    if (eye) {
        const GameVector p{eye->pos[0], eye->pos[1], eye->pos[2]};
        // Must run while mat still holds the helicopter's matrix, because the free-look branch
        // below reuses mat for the view direction.
        math_TransformVector(&mat, &p, &at);
    }
    const bool straight = (vm & 0x1) && !(h->heliFlags & HELI_FREE_LOOK);
    // Pilot angles are 16-bit and move to the top half of a 32-bit angle, so 0x4000 becomes
    // 0x40000000. Going through uint16_t first turns a negative angle into its unsigned bit
    // pattern: -0x4000 becomes 0xC0000000.
    if (!straight)
        math_MatrixFromAngleList(&mat, uint32_t(uint16_t(h->pilotYaw)) << 16, uint32_t(uint16_t(h->pilotPitch)) << 16, 0);
    math_MatrixToAngles(out, &mat);
    // The position comes from the eye point computed earlier, whichever matrix supplied the
    // direction.
    out->pos = at;
    return 1;
}
