// Debris ring, part types, loose model parts and object-sound slots.
#include "terrain_fx/effects/debris.h"

#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "platform/crt.h"
#include "render/models/model.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/effects/debris_draw.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/dcb.h"

#include <cstring>

namespace {

// Row 0 is what debris_FindPartType returns for an unknown name, and the row with the empty name
// ends its search, so both must keep their places. CHUNKNP_M and CHUNKSF_M differ from CHUNK_M
// just in the trail effect.
const DebrisPartType kTypes[] = {
    {"HULL", 1.0f, 0, 0, 0, 1.0f, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"WHEEL", 0.3f, 0, 3.5f, 14, 0.5f, 48, 0.45f, "Effect_VexpM", "Effect_DustBounceF", "IMP_DEBMED_LAND",
     "Effect_SmlSplash", "IMP_DEBMED_WATER", "Effect_BurnScar", nullptr, 1},
    {"CHUNK_S", 0.5f, 0.75f, 2.5f, 16, 1.0f, 12, 0.35f, "Effect_VexpS", "Effect_DustBounceS", "IMP_DEBSML_LAND",
     "Effect_SmlSplash", "IMP_DEBSML_WATER", nullptr, nullptr, 0},
    {"CHUNK_M", 0.4f, 0.5f, 1.5f, 4, 1.0f, 6, 0.25f, "Effect_VexpM", "Effect_DustBounceS", "IMP_DEBMED_LAND",
     "Effect_MedSplash", "IMP_DEBMED_WATER", nullptr, nullptr, 0},
    {"CHUNK_L", 0.15f, 0.25f, 0.5f, 1.5f, 1.0f, 1, 0.1f, "Effect_VexpL", "Effect_DustBounceF", "IMP_DEBLRG_LAND",
     "Effect_LargeSplash", "IMP_DEBLRG_WATER", nullptr, nullptr, 1},
    {"ROCK_S", 0.2f, 0.5f, 1.5f, 4, 1.0f, 12, 0.2f, "Effect_PDust_S", "Effect_DustBounce", "IMP_DEBSML_LAND",
     "Effect_SmlSplash", "IMP_DEBSML_WATER", nullptr, nullptr, 0},
    {"ROCK_M", 0.1f, 0.25f, 1.5f, 3, 1.0f, 6, 0.15f, "Effect_PDust_M", "Effect_DustBounce", "IMP_DEBMED_LAND",
     "Effect_MedSplash", "IMP_DEBMED_WATER", nullptr, nullptr, 0},
    {"ROCK_L", 0.05f, 0.1f, 0.5f, 1.5f, 1.0f, 2, 0.1f, "Effect_PDust_L", "Effect_DustBounce", "IMP_DEBLRG_LAND",
     "Effect_LargeSplash", "IMP_DEBLRG_WATER", nullptr, nullptr, 1},
    {"CHUNKNP_M", 0.4f, 0.5f, 1.5f, 4, 1.0f, 6, 0.25f, nullptr, "Effect_DustBounceS", "IMP_DEBMED_LAND",
     "Effect_MedSplash", "IMP_DEBMED_WATER", nullptr, nullptr, 0},
    {"CHUNKSF_M", 0.4f, 0.5f, 1.5f, 4, 1.0f, 6, 0.25f, "Effect_VexpSL", "Effect_DustBounceS", "IMP_DEBMED_LAND",
     "Effect_MedSplash", "IMP_DEBMED_WATER", nullptr, nullptr, 0},
    {"", 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

// A null object marks a free slot. The countdown is in updates, the two limits in seconds.
struct ObjectSound {
    float minSeconds, maxSeconds;
    int32_t countdown;
    dcb* object;
    const char* sound;
};

DebrisPiece g_pieces[debris_PieceCount];
int g_ring;
ObjectSound g_sounds[debris_SoundSlots];

// A record about to be cleared: its effect, still alive, must not call back into it.
void forgetEffect(DebrisPiece& p)
{
    // The effect plays on; just its callback is swapped for an empty one. Otherwise it would later
    // report an index that may belong to another piece.
    if (p.effect)
        part_SetEffectParams(
            p.effect, [](EffectInstance*, uint32_t) {}, 0);
}

} // namespace

void debris_Reset()
{
    // The effects must be let go first, because the memset wipes the pointers to them.
    for (DebrisPiece& p : g_pieces)
        forgetEffect(p);
    std::memset(g_pieces, 0, sizeof g_pieces);
    std::memset(g_sounds, 0, sizeof g_sounds);
    g_ring = 0;
}

// Never fails and does not look for a free piece: one still in flight is dropped when its turn
// comes. The returned piece counts as free until the caller sets its model.
DebrisPiece* debris_AllocPiece()
{
    DebrisPiece* p = &g_pieces[g_ring];
    g_ring = (g_ring + 1) % debris_PieceCount;
    forgetEffect(*p);
    std::memset(p, 0, sizeof *p);
    return p;
}

int debris_FindPartType(const char* name)
{
    // A null name matches nothing and gives 0. "chunk_m" gives 3.
    for (int i = 0; kTypes[i].name[0]; ++i)
        if (name && str_CompareNoCase(kTypes[i].name, name) == 0)
            return i;
    return 0;
}

const DebrisPartType* debris_GetPartType(int index) { return &kTypes[index]; }

// One degree is 11930464 angle steps, about 2^32 / 360. With limits 3.5 and 14, a draw of 50 gives
// 7 degrees, while a draw of 10 gives 1.4 and is raised to 3.5. The sums are 64-bit because a
// large angle such as 200 degrees exceeds a signed 32-bit value.
BinAngle debris_RandomAngle(float minDegrees, float maxDegrees)
{
    int random = plat_Rand() % 100;
    int64_t r = (int64_t)(maxDegrees * 11930464.0f);
    int64_t a = (int64_t)(random * 0.01 * (double)r);
    int64_t m = (int64_t)(minDegrees * 11930464.0f);
    return (BinAngle)(uint32_t)(a > m ? a : m);
}

void debris_UpdateAll()
{
    // An update may free its own piece during this loop; the pool is a fixed array, so the walk is
    // not disturbed.
    for (DebrisPiece& p : g_pieces)
        if (p.model && p.update)
            p.update(&p);
    debris_UpdateObjectSounds();
}

namespace {

// Clearing the record makes the model null, which marks it free. The ring position does not move
// back.
void freePiece(DebrisPiece* p)
{
    forgetEffect(*p);
    std::memset(p, 0, sizeof *p);
}

void effectEnded(EffectInstance* instance, uint32_t index)
{
    // The instance is compared as well as the index, so an effect that was replaced on this piece
    // cannot clear the newer one.
    if (index < uint32_t(debris_PieceCount) && g_pieces[index].effect == instance)
        g_pieces[index].effect = nullptr;
}

// The flight of a loose part: gravity, a tumble by the spins, freed on landing.
void partFlight(DebrisPiece* p)
{
    p->place.pos.x += p->vel.x;
    p->place.pos.y += p->vel.y;
    // Gravity changes the speed before the height moves. A part thrown up at 6680 stops climbing
    // after 20 updates, 63460 (about 0.97 units) higher.
    p->vel.z -= 334;
    p->place.pos.z += p->vel.z;
    // The spins are a turn per update, multiplied into the matrix so that the tumble adds up
    // there. place.ang keeps the starting angles.
    Placement turn{};
    for (int i = 0; i < 3; ++i)
        turn.ang[i] = p->spin[i];
    GameMatrix r;
    math_AnglesToMatrix(&r, &turn);
    math_MatrixMultiply(&p->matrix, &r, &p->matrix);
    const Fixed16 ground = polytrn_GetHeight(p->place.pos.x, p->place.pos.y) + 1638;
    // The ground is taken 0.025 units high. A water level of 0 means no water, so the part then
    // counts as landing on land.
    if (p->place.pos.z < ground) {
        // Under water the part sinks to the bottom and vanishes; on land it leaves a scorch.
        if (sky_WaterLevel == 0 || ground >= sky_WaterLevel) {
            p->place.pos.z = ground + 34406; // 0.525 units
            worldgfx_AddScorch(p->place.pos.x, p->place.pos.y, 7);
        }
        // The record is cleared here, so the matrix writes below must not run for it.
        freePiece(p);
        return;
    }
    p->matrix.m[0][3] = p->place.pos.x;
    p->matrix.m[1][3] = p->place.pos.y;
    p->matrix.m[2][3] = p->place.pos.z;
}

// The limits are 1.5 and 3 degrees per update. Draws up to 50 give the minimum, so about half of
// the spins are 1.5, and the highest draw gives 2.97.
BinAngle randomSpin()
{
    const int64_t a = static_cast<int64_t>((plat_Rand() % 100) * 0.01 * 35791392.0);
    return static_cast<BinAngle>(a < 17895696 ? 17895696 : a);
}

} // namespace

DebrisPiece* debris_Spawn(ModelRecord* model, int part, const GameVector* velocity, const Placement* place)
{
    DebrisPiece* p = debris_AllocPiece();
    // With a null argument the caller still gets a piece, but it is cleared and has no model, so
    // it is neither updated nor drawn. The ring has moved on all the same.
    if (!model || !velocity || !place)
        return p;
    p->model = model;
    p->part = static_cast<int8_t>(part);
    p->radius = model->header.radius;
    p->place = *place;
    p->vel = *velocity;
    math_AnglesToMatrix(&p->matrix, place);
    for (BinAngle& s : p->spin)
        s = randomSpin();
    p->update = partFlight;
    p->draw = debris_DrawPart;
    return p;
}

void debris_AttachEffect(DebrisPiece* piece, EffectInstance* instance)
{
    if (!piece || !instance)
        return;
    piece->effect = instance;
    // The index comes from the piece's place in the pool, so the piece must be one from
    // debris_AllocPiece or debris_Spawn.
    part_SetEffectParams(instance, effectEnded, uint32_t(piece - g_pieces));
}

const DebrisPiece* debris_Pieces() { return g_pieces; }

void debris_UpdateObjectSounds()
{
    for (ObjectSound& s : g_sounds) {
        if (!s.object || !s.sound)
            continue;
        // A countdown of 1 or 0 plays in this update.
        if (--s.countdown >= 1)
            continue;
        const int32_t row = sound_NamedIndex(s.sound);
        // An unknown sound name plays nothing, yet the wait is set again below.
        if (row >= 0 && sound_Named[row])
            sound_PlayAt(sound_Named[row], &s.object->pos.pos, s.object);
        float next = s.minSeconds;
        if (s.maxSeconds > s.minSeconds) {
            // The span is cut to whole seconds and the maximum is not reached: limits 2 and 5 give
            // 2, 3 or 4 seconds, which is 124, 186 or 248 updates. A span under one second gives
            // the minimum without drawing a random number.
            const int32_t span = static_cast<int32_t>(s.maxSeconds - s.minSeconds);
            next = s.minSeconds + static_cast<float>(span > 0 ? plat_Rand() % span : 0);
        }
        s.countdown = static_cast<int32_t>(62.0f * next);
    }
}

void debris_AddObjectSound(float minSeconds, float maxSeconds, const char* sound, dcb* object)
{
    for (ObjectSound& s : g_sounds) {
        if (s.object)
            continue;
        s.minSeconds = minSeconds;
        s.maxSeconds = maxSeconds < 1 ? 1 : maxSeconds;
        s.countdown = plat_Rand() % 62;
        // Both pointers are stored as given, so the object and the name text must outlive the
        // slot. The same pair added twice takes two slots.
        s.object = object;
        s.sound = sound;
        return;
    }
}

void debris_RemoveObjectSound(dcb* object, const char* sound)
{
    // Clears each matching slot, duplicates included. The name matches by pointer or by its exact
    // text, case included.
    for (ObjectSound& s : g_sounds)
        if (s.object == object && (s.sound == sound || (s.sound && sound && !std::strcmp(s.sound, sound))))
            s = ObjectSound{};
}

// To be called before the object's record goes away, since debris_UpdateObjectSounds reads the
// position through the stored pointer.
void debris_RemoveObjectSounds(dcb* object)
{
    for (ObjectSound& s : g_sounds)
        if (s.object == object)
            s = ObjectSound{};
}

int debris_GetObjectPoint(dcb* object, ModelRecord* model, const char* name, GameVector* out, int n)
{
    if (!object || !model || !name || !out || n < 0 || !model->header.points)
        return 0;
    for (int32_t i = 0; i < model->header.pointCount; ++i) {
        const ModelPoint& p = model->header.points[i];
        // n falls only on points whose name matches: with n = 1 the first match is skipped and the
        // second used.
        if (!str_EqualNoCase(p.name, name) || n-- > 0)
            continue;
        // For an object that is not static the stored matrix is rebuilt in place, so the call
        // changes the object.
        if (!(object->flags & DCB_STATIC))
            dcb_BuildMatrix(&object->matrix, object);
        GameVector at{p.pos[0], p.pos[1], p.pos[2]};
        math_TransformVector(&object->matrix, &at, out);
        return 1;
    }
    return 0;
}
