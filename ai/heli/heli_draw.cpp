/*
 * Draws a helicopter from its HeliState. heli_Draw first writes the moving parts' positions into
 * the shared table model_ChannelValues, then gives one matrix to each part that should be seen and
 * passes the list to gsys_DrawModel; a part left with a zero matrix collapses and does not show.
 * The launchers and pods follow as separate models placed at points of the helicopter's own model.
 * heli_PartMatrices hands its caller the same pose as game matrices, without choosing between
 * parts.
 */
#include "ai/heli/heli_pose.h"

#include "ai/heli/heli.h"
#include "ai/vehicles/aiveh_pose.h"
#include "ai/heli/heli_state.h"
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "mission/session/game.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/models/model_point.h"
#include "render/gsys/gsys.h"
#include "render/world/gsys_draw.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"

#include <algorithm>
#include <cstring>

namespace {

// The part matrices of one draw; parts past the array are never drawn.
constexpr int32_t kParts = 50;
// heli_Draw clears kParts entries of the array it gets from pose_DrawArray, so that array must
// hold at least as many.
static_assert(kParts <= POSE_MAX_PARTS);

// An index of 0 or below counts as not found, and then nothing is written.
void setChannel(const char* name, int32_t value)
{
    const int32_t c = model_FindChannel(name);
    if (c > 0)
        model_ChannelValues[c] = value;
}

int32_t partsOf(const RenderPart* mesh) { return mesh ? std::clamp(mesh->groupCount, 0, kParts) : 0; }

// The range test lets heli_Draw name fixed part numbers for any detail level: a mesh with fewer
// parts skips the ones it lacks.
void show(D3DMATRIX* nodes, int32_t n, int32_t part, const D3DMATRIX& w)
{
    if (part >= 0 && part < n)
        nodes[part] = w;
}

// Indexed by station: 0 to 5 are the bay stations, 6 to 13 hang on the wings.
const int32_t kStationPoint[HELI_STATIONS] = {27, 24, 28, 25, 29, 26, 31, 34, 30, 35, 32, 37, 33, 36};

// A launcher or pod model at a station's launch point with the helicopter's orientation.
void drawStore(dcb* o, int32_t itemId, int32_t station, int32_t level)
{
    const ItemDef* item = items_Get(items_FindById(itemId));
    const ModelRecord* store = item ? item->model : nullptr;
    const ModelRecord* m = dcb_GetModel(o);
    const ModelPoint* p = m ? model_PointAt(m, kStationPoint[station]) : nullptr;
    if (!store || !p || store->header.lodCount <= 0)
        return;
    // The store may have fewer detail levels than the helicopter, so level 3 with two levels
    // available becomes 1.
    const int32_t lod = std::clamp(level, 0, store->header.lodCount - 1);
    const RenderPart* mesh = store->header.parts[lod];
    if (!mesh)
        return;
    // Keeps the helicopter's rotation and replaces the translation with the launch point turned
    // into world space.
    GameMatrix g = o->matrix;
    const GameVector local{p->pos[0], p->pos[1], p->pos[2]};
    GameVector at{};
    math_TransformVector(&o->matrix, &local, &at);
    g.m[0][3] = at.x;
    g.m[1][3] = at.y;
    g.m[2][3] = at.z;
    D3DMATRIX w;
    math_GameToD3DMatrix(&w, &g);
    D3DMATRIX nodes[kParts];
    const int32_t n = partsOf(mesh);
    for (int32_t i = 0; i < n; ++i)
        nodes[i] = w;
    gsys_DrawModel(mesh, nodes);
}

} // namespace

void heli_SetFlashFrame(const dcb* o)
{
    // The muzzle flash's section shows frames 1 to 3 while the cannon fires, none otherwise.
    const int32_t frame = static_cast<int32_t>(obj_WorldUpdateCounter % 4u);
    // Counter values 0, 1, 2, 3 give frames 1, 1, 2, 3, so frame 1 lasts two updates of four.
    gsys_AnimFrames[1] = (o->classFlags & 0x800) ? (frame == 0 ? 1 : frame) : 0;
}

void heli_SetModelChannels(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    // 32768 is the middle position; on the ground the vertical speed moves it within 1 to 65535.
    const int32_t rear = (h->heliFlags & HELI_LANDED) ? 32768 + std::clamp(o->velocity.z >> 8, -32767, 32767) : 32768;
    setChannel("HELO_REAR_GEAR", rear);
    setChannel("HELO_GEARDOORS", h->gearDoors);
    setChannel("HELO_GEAR", h->gear);
    setChannel("HELO_GEARB", h->gearB);
    setChannel("HELO_BAYDOORS", h->bayDoors);
    setChannel("HELO_ROTOR", static_cast<int32_t>(h->rotorAngle >> 16));
    // The tail rotor turns three times as fast; the unsigned product wraps at a full turn, so the
    // angle stays right.
    setChannel("HELO_TAILROTOR", static_cast<int32_t>((h->rotorAngle * 3u) >> 16));
    setChannel("HELO_PILOTYAW", h->pilotYaw);
    setChannel("HELO_PILOTPITCH", h->pilotPitch);
    setChannel("HELO_CPILOTYAW", h->copilotYaw);
    setChannel("HELO_CPILOTPITCH", h->copilotPitch);
    setChannel("HELO_GUNYAW", h->gunYaw);
    // Read as unsigned, small values are upward angles and those from 32768 on are negative ones.
    // Upward pitch stops at 1404, about 7.7 degrees, while negative angles pass unchanged.
    const int32_t gp = static_cast<uint16_t>(h->gunPitch);
    setChannel("HELO_GUNPITCH", gp >= 1405 && gp <= 32766 ? 1404 : gp);
}

void heli_Draw(const RenderPart* mesh, int32_t, dcb* o, int32_t level)
{
    HeliState* h = heli_State(o);
    if (!mesh || !o || !h)
        return;
    if (o->flags & DCB_DEAD) {
        // A wreck draws as the AI helicopters' wrecks do.
        aiveh_PoseDraw(mesh, 0, o, level);
        return;
    }
    heli_SetModelChannels(o);
    const int32_t n = partsOf(mesh);
    D3DMATRIX* nodes = pose_DrawArray();
    std::memset(nodes, 0, sizeof(D3DMATRIX) * kParts);
    // A local copy: with DCB_STATIC set the object's matrix is already current, otherwise it is
    // rebuilt from the placement without touching the object.
    GameMatrix g = o->matrix;
    if (!(o->flags & DCB_STATIC))
        dcb_BuildMatrix(&g, o);
    D3DMATRIX w;
    math_GameToD3DMatrix(&w, &g);
    const bool inside = heli_IsPlayers(o) && camera_View.mode == CAMERA_FIRST;
    if (inside) {
        if (!(game_StartSettings.viewMode & 1))
            return;
        show(nodes, n, 0, w);
        // Part 1 or 2 by rotor speed; the limit is the one at which heli_UpdateSystems halves the
        // drawn rotor's turn.
        show(nodes, n, h->rotorSpeed < 149130801u ? 1 : 2, w);
        heli_SetFlashFrame(o);
        gsys_DrawModel(mesh, nodes);
        setChannel("HELO_ROTOR", 0);
        return;
    }
    for (int32_t part : {0, 1, 2, 18, 19, 4, 5, 7, 9})
        show(nodes, n, part, w);
    if (h->heliFlags & HELI_WINGS) {
        show(nodes, n, 12, w);
        show(nodes, n, 13, w);
    }
    // The two rotor speed tests overlap: between 99420533 and 198841066 both pairs of parts show,
    // below that just 14 and 16, above it just 15 and 17.
    if (h->rotorSpeed > 0x5ED0975u) {
        show(nodes, n, 15, w);
        show(nodes, n, 17, w);
    }
    if (h->rotorSpeed < 0xBDA12EAu) {
        show(nodes, n, 14, w);
        show(nodes, n, 16, w);
    }
    if (h->gearDoors != 0) {
        if (h->heliFlags & 0x1)
            show(nodes, n, 3, w);
        if (h->heliFlags & 0x4)
            show(nodes, n, 6, w);
        if (h->heliFlags & 0x2)
            show(nodes, n, 8, w);
    }
    if (h->heliFlags & HELI_BAYS_USABLE) {
        show(nodes, n, 10, w);
        show(nodes, n, 11, w);
    }
    heli_SetFlashFrame(o);
    gsys_DrawModel(mesh, nodes);
    // A bayDoors value of 65535 means fully closed, so the bay stations are skipped then; at any
    // other value the stores inside can be seen.
    const int32_t first = (!(h->heliFlags & HELI_BAYS_USABLE) || h->bayDoors == 65535) ? 6 : 0;
    for (int32_t s = first; s < HELI_STATIONS; ++s) {
        if (s >= 6 && !(h->heliFlags & HELI_WINGS))
            continue;
        // The low four bits are the kind. The count above them is not looked at, so a launcher
        // without rounds is still drawn.
        const int32_t kind = h->stations[s] & 15;
        if (kind == 1)
            drawStore(o, 4503, s, level);
        else if (kind == 3)
            drawStore(o, 4501, s, level);
    }
    setChannel("HELO_ROTOR", 0);
}

GameMatrix* heli_PartMatrices(const RenderPart* mesh, dcb* o)
{
    if (!mesh || !o)
        return nullptr;
    // Unlike heli_Draw, this writes the rebuilt matrix back into the object.
    if (!(o->flags & DCB_STATIC))
        dcb_BuildMatrix(&o->matrix, o);
    GameMatrix* out = pose_MatrixArray();
    const int32_t n = partsOf(mesh);
    for (int32_t i = 0; i < n; ++i) {
        out[i] = o->matrix;
        out[i].m[3][3] = 0;
    }
    return out;
}
