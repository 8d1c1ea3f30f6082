/*
 * Turns the local player's commands into changes of state, and places and draws the weapon held in
 * first person. troop_Command acts on the spot on player_State, the settings or the body, except
 * for movement, which it only gathers as bits in troop_MoveBits. troop_InputStep then packs those
 * bits and the stance requests into the body's state word, so it has to run after the frame's
 * commands. On the weapon side, player_PlaceWeaponModel leaves its result in player_State, and
 * player_DrawWeaponModelEx calls it before reading that result. Sights and zoom follow the same
 * current weapon definition and do nothing or give 0 without one.
 */
#include "world/player/person_input.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/platform/textmacro.h"
#include "foundation/text/config.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/server.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/models/model_point.h"
#include "render/world/gsys_draw.h"
#include "render/world/render.h"
#include "terrain_fx/scope/scope.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/classes/mount.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/objects/person_pose.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

uint32_t troop_MoveBits = 0;
int32_t troop_HudDetail = 0;
int32_t troop_ScopeScale = 0x100;

namespace {

int32_t g_setupOption = 0; // the game-setup option word that command 14 toggles
uint32_t g_flashCounter = 0;

// Bits of game_StartSettings.debugOptions. Commands 121 and 123 flip the last two; the placement
// bit is only read here, to divert six movement commands to tunePlacement.
enum : uint32_t { DEBUG_PLACEMENT = 0x20, DEBUG_UNLIMITED = 0x100, DEBUG_UNNOTICED = 0x800 };

// Null when there is no player, no weapon in hand or a weapon without a definition, so callers
// need just one test before using the weapon.
const WeaponDef* currentDef()
{
    const dcb* body = obj_Player;
    return body && body->weapon ? body->weapon->def : nullptr;
}

// Compares without regard to case. The loop stops at the shorter name's end, and the last test
// then accepts only two names that end together: "control" against "control2" compares 0 with '2'
// and fails. The unsigned char casts matter because tolower is undefined for negative values other
// than EOF.
bool sameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Replaces the whole word at byte offset 4, so any bit the caller leaves out is cleared. memcpy
// avoids assumptions about the alignment of the byte array.
void setStateWord(dcb* p, uint32_t w) { std::memcpy(p->bytes8 + 4, &w, 4); }

// The value is passed as text for the first macro argument. Sixteen characters hold the longest
// int32_t, eleven with its sign, plus the terminator. A missing text becomes an empty line rather
// than a null pointer.
void message(const char* key, int32_t value)
{
    const char* text = text_GetLocalized("Misc", key);
    char number[16];
    std::snprintf(number, sizeof number, "%i", value);
    const char* line = text_ExpandMacros(text ? text : "", number, nullptr, nullptr);
    msg_AddLine(line ? line : "", 0xFFFFFFFFu);
}

// Sends the command number itself as a 16-bit value and changes no stance here; troop_InputStep
// reads the stance from the request fields of player_State.
void sendStance(int32_t command)
{
    uint8_t buf[1024];
    const int32_t n = client_PutU16(buf, sizeof buf, static_cast<uint16_t>(command));
    if (n > 0)
        client_Send(29, 1, -1, buf, n);
}

// Edits the definition record, not the single weapon in hand, so other weapons using that record
// move too. currentDef gives a const pointer, hence the detour through the index to a writable
// record. player_PlaceWeaponModel multiplies these fields by 256, so one command shifts the model
// by 256 position units.
void tunePlacement(int32_t n)
{
    const WeaponDef* d = currentDef();
    if (!d)
        return;
    WeaponDef* w = weapon_Record(weapon_IndexOf(d));
    if (!w)
        return;
    switch (n) {
    case 152:
        ++w->posX;
        break;
    case 151:
        --w->posX;
        break;
    case 156:
        ++w->posY;
        break;
    case 157:
        --w->posY;
        break;
    case 155:
        ++w->posZ;
        break;
    case 154:
        --w->posZ;
        break;
    default:
        break;
    }
}

// Returns 0 for other commands, which leaves the movement bits unchanged when ORed in.
uint32_t moveBitOf(int32_t n)
{
    switch (n) {
    case 168:
        return MOVE_RUN;
    case 152:
        return MOVE_FORWARD;
    case 151:
        return MOVE_BACK;
    case 156:
        return MOVE_LEFT;
    case 157:
        return MOVE_RIGHT;
    case 155:
        return MOVE_LOOK_UP;
    case 154:
        return MOVE_LOOK_DOWN;
    case 158:
        return MOVE_TURN_LEFT;
    case 159:
        return MOVE_TURN_RIGHT;
    case 153:
        return MOVE_JUMP;
    case 148:
        return MOVE_LEAN_LEFT;
    case 147:
        return MOVE_LEAN_RIGHT;
    default:
        return 0;
    }
}

} // namespace

int32_t troop_Command(int32_t n, int32_t v, int32_t, int32_t, int32_t reverse)
{
    PlayerState& ps = player_State;
    dcb* body = obj_Player;
    const WeaponDef* def = currentDef();
    // A reference, so the toggles below write straight into the game's start settings.
    uint32_t& debug = game_StartSettings.debugOptions;
    switch (n) {
    case 6:
        // The toggle needs a scoped or sighted weapon, but the value outlasts a weapon change;
        // player_ScopeZoom and player_SightZoom hide it while the new weapon lacks the flag.
        if (def && (def->flags & (WPN_SCOPED | WPN_SIGHTED)))
            ps.zoom ^= 1;
        return 1;
    case 14:
        g_setupOption = g_setupOption ? 0 : 1;
        return 1;
    case 17:
        // Cycles 0 to 3. Drawing tests bit 0 alone, so the weapon shows at 1 and 3.
        config_Block.showgun = (config_Block.showgun + 1) & 3;
        return 1;
    case 27:
        troop_HudDetail = troop_HudDetail >= 3 ? 0 : troop_HudDetail + 1;
        return 1;
    case 28:
    case 35:
    case 37:
    case 38:
    case 160:
    case 162:
    case 172:
        // Taken without effect; returning 1 keeps them from being reported as unknown.
        return 1;
    case 30:
        // Turning to one vision mode first clears the other, so these two toggles never leave both
        // on.
        if (ps.nightVision)
            ps.nightVision = 0;
        ps.secondVision ^= 1;
        return 1;
    case 51:
        if (ps.secondVision)
            ps.secondVision = 0;
        // Any nonzero mode goes to 0, including the 2 set by command 62, so a plain XOR with 1
        // would not do.
        ps.nightVision = ps.nightVision == 0 ? 1 : 0;
        return 1;
    case 59: {
        // A nonzero value sets the scale outright; zero steps it by 16. Stepping up from 0x1f8
        // gives 0x208, which is clamped to 0x1ff, and the next step down gives 0x1ef.
        int32_t s = v != 0 ? v : troop_ScopeScale + (reverse ? -16 : 16);
        s = std::clamp(s, 0x80, 0x1ff);
        troop_ScopeScale = s;
        message("STRMISC38", s);
        return 1;
    }
    case 62:
        ps.nightVision = 2;
        return 1;
    case 120:
        player_GiveStartRounds();
        return 1;
    case 121:
        debug ^= DEBUG_UNLIMITED;
        // Rounds are given on switching off as well as on; only switching on shows the message.
        player_GiveStartRounds();
        if (debug & DEBUG_UNLIMITED)
            message("STRMISC26", 0);
        return 1;
    case 122:
        if (body)
            body->hp = 0x2000;
        return 1;
    case 123:
        debug ^= DEBUG_UNNOTICED;
        return 1;
    case 124:
        server_SetFireMissions(1, 8);
        return 1;
    case 125:
        if (body)
            body->mana = 0x2000;
        return 1;
    case 147:
    case 148:
    case 153:
    case 158:
    case 159:
    case 168:
        troop_MoveBits |= moveBitOf(n);
        return 1;
    case 149:
    case 150:
        if (body && body->weapon && body->weapon->def)
            weapon_RequestFire(body->weapon);
        return 1;
    case 151:
    case 152:
    case 154:
    case 155:
    case 156:
    case 157:
        // While placement tuning is on, these six commands move the weapon model and no longer set
        // movement bits.
        if (!(debug & DEBUG_PLACEMENT))
            troop_MoveBits |= moveBitOf(n);
        else
            tunePlacement(n);
        return 1;
    case 161:
        if (body)
            body->pos.ang[1] = 0;
        return 1;
    case 164:
        if (body) {
            // Limits as signed angles: 80 degrees up (40 lying), 80 down.
            const uint32_t word = person_StateWord(body);
            const int64_t up = (word & 0x20) ? 0x1c71c700 : 0x38e38e00;
            // The sum is made in 64 bits so that a large step meets the clamp instead of wrapping
            // to the opposite sign. From 0x38000000, a value of 0x200 adds 0x02000000, and the
            // resulting 0x3a000000 is held at 0x38e38e00.
            const int64_t pitch =
                std::clamp<int64_t>(int64_t(static_cast<int32_t>(body->pos.ang[1])) + int64_t(v) * 0x10000,
                                    static_cast<int32_t>(0xc71c7200u), up);
            body->pos.ang[1] = static_cast<BinAngle>(static_cast<int32_t>(pitch));
        }
        return 1;
    case 165:
        if (body)
            body->pos.ang[1] -= static_cast<uint32_t>(v) * 0x10000u;
        return 1;
    case 166:
        if (body)
            body->pos.ang[0] -= static_cast<uint32_t>(v) * 0x10000u;
        return 1;
    case 167:
        if (body)
            body->pos.ang[0] += static_cast<uint32_t>(v) * 0x10000u;
        return 1;
    case 170:
    case 171:
    case 173:
        sendStance(n);
        return 1;
    case 176:
        if (body)
            mount_Use(body);
        return 1;
    case 201:
    case 202:
    case 203:
    case 204:
    case 205:
    case 206:
    case 209:
        // The category number is scaled to its first rank, so command 203 passes 3 * WEAPON_RANKS.
        player_SelectWeaponCategory((n - 200) * WEAPON_RANKS, 0);
        return 1;
    case 210:
        if (body && body->weapon && def) {
            // Definitions with a clip slot keep their loaded count with the body, the others in
            // the weapon itself. A full clip or an empty ammo class makes no reload request, yet
            // the command still counts as taken.
            const int32_t loaded =
                def->clipSlot ? weapon_GetClipCounter(def->clipSlot, body) : body->weapon->clipRounds;
            if (loaded != def->clipSize && weapon_GetAmmo(def->ammoClass, body) != 0)
                weapon_RequestReload(body->weapon);
        }
        return 1;
    case 211:
        player_CycleWeapon(reverse ? -1 : 1);
        return 1;
    case 212:
    case 213:
        if (scope_IsActive() && body && body->weapon && def) {
            int32_t& c = body->weapon->scopeCounter1;
            c += n == 212 ? 1 : -1;
            if (c > def->scopeLimit1)
                c = 0;
        }
        return 1;
    case 214:
        if (scope_IsActive() && body && body->weapon && def) {
            int32_t& c = body->weapon->scopeCounter2;
            c += reverse ? -1 : 1;
            if (c > def->scopeLimit2)
                c = 2;
        }
        return 1;
    case 215:
        // Steps through 0, 1 and 2, the three sizes player_DrawSights uses for scalable sights.
        ps.sightStep = ps.sightStep >= 2 ? 0 : ps.sightStep + 1;
        return 1;
    case 425:
        // Goes through the queue as command 152, so it gets the same placement check as the
        // forward key.
        cmd_Queue(152, 0, 0, 0, 0);
        return 1;
    default:
        return 0;
    }
}

void troop_InputStep()
{
    dcb* body = obj_Player;
    if (!body)
        return;
    const uint32_t b = troop_MoveBits;
    // Packs the four keys into a table index: forward 1, back 2, left 4, right 8. Directions count
    // eighths of a turn from forward towards the left, so left is 2, back 4 and right 6. Three
    // keys reduce to the unopposed one: forward, back and left give index 7 and direction 2.
    const uint32_t d4 = ((b & MOVE_FORWARD) ? 1u : 0u) | ((b & MOVE_BACK) ? 2u : 0u) | ((b & MOVE_LEFT) ? 4u : 0u) |
        ((b & MOVE_RIGHT) ? 8u : 0u);
    // Direction by the four keys; -1 where they cancel into standing.
    static constexpr int8_t kDirection[16] = {0, 0, 4, -1, 2, 1, 3, 2, 6, 7, 5, 6, -1, 0, 4, -1};
    uint32_t direction = 0, speed = 0;
    // Run alone has index 0, which maps to direction 0, so it moves the body forward at speed 2.
    // Cancelling keys give speed 0 even with run held.
    if (d4 != 0 || (b & MOVE_RUN)) {
        speed = (b & MOVE_RUN) ? 2 : 1;
        if (kDirection[d4] < 0)
            speed = 0;
        else
            direction = static_cast<uint32_t>(kDirection[d4]);
    }
    const PlayerState& ps = player_State;
    // The direction fills the low three bits and the speed starts at bit 19. Running forward and
    // left gives 1 | 2 * 0x80000 = 0x100001.
    uint32_t w = direction | speed * 0x80000u;
    if (ps.proneRequest)
        w |= 0x20;
    if (ps.crouchRequest)
        w |= 0x40;
    // Tests the word being built, so the prone bit must be set before this; a prone body does not
    // jump.
    if ((b & MOVE_JUMP) && !(w & 0x20))
        w |= 0x10000;
    if (b & MOVE_LEAN_LEFT)
        w |= 0x20000;
    if (b & MOVE_LEAN_RIGHT)
        w |= 0x40000;
    if (b & MOVE_TURN_LEFT)
        w |= 0x1000;
    if (b & MOVE_TURN_RIGHT)
        w |= 0x2000;
    if (b & MOVE_LOOK_UP)
        w |= 0x4000;
    if (b & MOVE_LOOK_DOWN)
        w |= 0x8000;
    setStateWord(body, w);
}

int32_t troop_EyePose(dcb* o, Placement* out)
{
    if (!o || !out)
        return 0;
    dcb* u = o->used;
    // An object with player control takes precedence over the scope. On each path that returns 0,
    // out is left untouched.
    if (!u || !u->itemDef || !(u->itemDef->attrib & ATTR_PLAYERCONTROL)) {
        if (!scope_IsActive())
            return 0;
        // The eye is stored as an offset from the object's position, while the angles are the
        // object's own.
        out->pos = {o->pos.pos.x + static_cast<int32_t>(o->eye[0]), o->pos.pos.y + static_cast<int32_t>(o->eye[1]),
                    o->pos.pos.z + static_cast<int32_t>(o->eye[2])};
        for (int32_t i = 0; i < 3; ++i)
            out->ang[i] = o->pos.ang[i];
        return 1;
    }
    const ModelRecord* model = u->itemDef->model ? u->itemDef->model : u->model;
    if (!model)
        return 0;
    const ModelPoint* point = model_FindPoint(model, "camera");
    // Else the last point named "control".
    for (int32_t i = model->header.pointCount; !point && i >= 1; --i) {
        const ModelPoint* q = model_PointAt(model, i);
        if (q && sameName(q->name, "control"))
            point = q;
    }
    if (!point)
        return 0;
    // An object that can move gets its matrix rebuilt from its present placement before the point
    // is attached to it; a static one keeps its stored matrix. The object's own scale wins over
    // its definition's, and 0 in both means unscaled.
    if (!(u->flags & DCB_STATIC)) {
        const Fixed16 scale = u->scale ? u->scale : u->itemDef->scale;
        if (scale)
            math_AnglesToMatrixEx(&u->matrix, &u->pos, scale);
        else
            math_AnglesToMatrix(&u->matrix, &u->pos);
    }
    GameMatrix at;
    model_GetAttachMatrix(&at, &u->matrix, u, point, model);
    math_MatrixToAngles(out, &at);
    out->pos = {at.m[0][3], at.m[1][3], at.m[2][3]};
    return 1;
}

void player_PlaceWeaponModel()
{
    dcb* body = obj_Player;
    const WeaponDef* def = currentDef();
    if (!body || !def)
        return;
    PlayerState& ps = player_State;
    const BinAngle roll = body->pos.ang[2];
    // A quarter of the side lean is added to the roll just for building the matrix. The signed
    // cast keeps a lean to the negative side negative through the shift. The saved roll must be
    // put back below, or the body would tilt further with each call.
    body->pos.ang[2] += static_cast<uint32_t>(static_cast<int32_t>(person_SideLean(body)) >> 2);
    GameMatrix& m = ps.weaponMatrix;
    const Fixed16 scale = body->scale ? body->scale : (body->itemDef ? body->itemDef->scale : 0);
    if (scale)
        math_AnglesToMatrixEx(&m, &body->pos, scale);
    else
        math_AnglesToMatrix(&m, &body->pos);
    body->pos.ang[2] = roll;
    math_MatrixRotateAngles(&m, def->posYaw, def->posPitch, def->posRoll);
    // The factor is close to 2^32 / 3600, so one unit of raise is a tenth of a degree: an offset
    // of 10 pitches the weapon by one degree and rolls it by minus one.
    const auto a = static_cast<BinAngle>(static_cast<int32_t>(ps.viewRaiseOffset * 1193046.4));
    math_MatrixRotateAngles(&m, 0, a, static_cast<BinAngle>(0u - a));
    // The same raise as a shift along y and z: an offset of 1000 gives 65536.
    const auto r = static_cast<int32_t>(ps.viewRaiseOffset * 65.536);
    const int32_t* lag = camera_Follow.sway;
    // Camera lag is divided by 128 and capped, so a fast turn cannot throw the weapon out of
    // place. On x and y the cap of 0x400 is reached at a lag of 0x20000; z allows four times as
    // much.
    const GameVector off{def->posX * 256 + ps.recoilKick[0] + std::clamp(lag[0] >> 7, -0x400, 0x400),
                         def->posY * 256 + ps.recoilKick[1] + std::clamp(lag[1] >> 7, -0x400, 0x400) + r,
                         def->posZ * 256 + ps.recoilKick[2] + std::clamp(lag[2] >> 7, -0x1000, 0x1000) + r};
    GameVector turned;
    // Turns the offset into the weapon's orientation, which is why all rotations come first.
    math_RotateVector(&m, &off, &turned);
    // The translation is the eye offset plus the turned offset, relative to the body. The body's
    // position is added only when drawing.
    m.m[0][3] = static_cast<int32_t>(body->eye[0]) + turned.x;
    m.m[1][3] = static_cast<int32_t>(body->eye[1]) + turned.y;
    m.m[2][3] = static_cast<int32_t>(body->eye[2]) + turned.z;
    math_MatrixToAngles(&ps.weaponPlace, &m);
    ps.weaponPlace.pos = {m.m[0][3], m.m[1][3], m.m[2][3]};
}

void player_DrawWeaponModelEx(float scale)
{
    dcb* body = obj_Player;
    const WeaponDef* def = currentDef();
    if (!body || !def || !def->gfx1)
        return;
    // Done before the gun view test, so weaponPlace and weaponMatrix stay current while the weapon
    // is hidden.
    player_PlaceWeaponModel();
    if (!(config_Block.showgun & 1))
        return;
    const RenderPart* mesh = def->gfx1->header.parts[0];
    if (!mesh)
        return;
    gsys_SetNearPlane(0.05f);
    // In front of the scene, under the weapon's own field of view; put back after it.
    const ViewRecord& view = render_MainView;
    // The view's right and bottom edges are inclusive, hence the + 1: 0 to 1023 is 1024 wide.
    gsys_SetViewportNear(uint32_t(view.left), uint32_t(view.top), uint32_t(view.right - view.left + 1),
                         uint32_t(view.bottom - view.top + 1));
    gsys_SetViewMatrixAspect(&view.d3dView, def->renderFov, 1.0f, scale);
    render_LightObject(body);
    Placement world = player_State.weaponPlace;
    // Works on a copy, so the stored placement stays relative to the body.
    world.pos.x += body->pos.pos.x;
    world.pos.y += body->pos.pos.y;
    world.pos.z += body->pos.pos.z;
    D3DMATRIX placed;
    math_PlacementToD3DMatrix(&placed, &world);
    static D3DMATRIX parts[64];
    const bool animated = def->animObject != nullptr;
    const int32_t count = mesh->groupCount;
    if (animated) {
        objclass_PoseModelParts(parts, &placed, def->gfx1, def->animObject);
    } else if (count > 48) {
        gsys_SetNearPlane(0.2f);
        return;
    } else {
        // Without an animation object each part shares one placement, with two exceptions: part 1
        // goes with body flag 0x800 and part 2 with 0x1000. Clearing m[3][3] keeps the flash
        // hidden while its flag is off. The count test leaves models without those parts alone.
        for (int32_t i = 0; i < 64; ++i)
            parts[i] = placed;
        // The muzzle flashes show while the body fires from them.
        const uint32_t flash[2] = {0x800, 0x1000};
        for (int32_t k = 0; k < 2; ++k)
            if (body->flags & flash[k])
                g_flashCounter = (g_flashCounter + 1) % 3;
            else if (count > k + 1)
                parts[k + 1].m[3][3] = 0.0f;
    }
    gsys_DrawModel(mesh, parts);
    // The optional second model uses the same part matrices as the first.
    if (def->gfx1a && def->gfx1a->header.parts[0])
        gsys_DrawModel(def->gfx1a->header.parts[0], parts);
    gsys_SetNearPlane(0.2f);
    gsys_SetViewport(uint32_t(view.left), uint32_t(view.top), uint32_t(view.right - view.left + 1),
                     uint32_t(view.bottom - view.top + 1));
    // The main view's field of view is 16.16 fixed point, hence the division by 65536.
    gsys_SetViewMatrix(&view.d3dView, static_cast<float>(view.fov) / 65536.0f);
}

void player_DrawSights()
{
    const WeaponDef* def = currentDef();
    if (!def)
        return;
    const int32_t step = std::clamp(player_State.sightStep, 0, 2);
    // Both clamps keep the loop within the sights array and the size step within its three values,
    // whatever is stored.
    const int32_t count = std::clamp(def->sightCount, 0, int32_t(WEAPON_SIGHTS));
    for (int32_t i = 0; i < count; ++i) {
        const WeaponSight& s = def->sights[i];
        if (!s.material)
            continue;
        Ghw.SelectMaterial(s.material, 0);
        int32_t x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2;
        // Resizes about the centre by (step + 2) / 4 of the defined size: half, three quarters or
        // full. For x from 412 to 612 at step 0, the centre is 512 and the half width 2 * 200 >> 3
        // = 50, giving 462 to 562.
        if (s.scale) {
            const int32_t cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
            const int32_t hw = ((step + 2) * (x2 - x1)) >> 3, hh = ((step + 2) * (y2 - y1)) >> 3;
            x1 = cx - hw;
            x2 = cx + hw;
            y1 = cy - hh;
            y2 = cy + hh;
        }
        // The scaling call changes its arguments in place, from virtual to real screen
        // coordinates, so each corner is passed as a pair.
        int32_t sx1 = x1, sy1 = y1, sx2 = x2, sy2 = y2;
        draw2d_ScaleXY(&draw2d_Screen, &sx1, &sy1);
        draw2d_ScaleXY(&draw2d_Screen, &sx2, &sy2);
        Ghw.SetDrawColor(0xFF808080u);
        Ghw.SetDrawDepth(0.1f);
        const float tex[4] = {0, 0, 1, 1};
        const float rect[4] = {float(sx1), float(sy1), float(sx2), float(sy2)};
        Ghw.DrawTexturedRect(tex, rect);
    }
}

int32_t player_ScopeZoom()
{
    const WeaponDef* d = currentDef();
    return d && (d->flags & WPN_SCOPED) ? player_State.zoom : 0;
}

int32_t player_SightZoom()
{
    const WeaponDef* d = currentDef();
    return d && (d->flags & WPN_SIGHTED) ? player_State.zoom : 0;
}
