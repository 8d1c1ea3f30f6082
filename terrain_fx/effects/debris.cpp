// Debris ring, part types and object-sound slots. Playing the sounds, spawned
// part flight and drawing come with the rest of the debris module.
#include "terrain_fx/effects/debris.h"

#include "foundation/math/fixmath.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "platform/crt.h"
#include "render/models/model.h"
#include "world/objects/dcb.h"

#include <cstring>

namespace {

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

struct ObjectSound {
    float minSeconds, maxSeconds;
    int32_t countdown;
    dcb* object;
    const char* sound;
};

DebrisPiece g_pieces[debris_PieceCount];
int g_ring;
ObjectSound g_sounds[debris_SoundSlots];

} // namespace

void debris_Reset()
{
    std::memset(g_pieces, 0, sizeof g_pieces);
    std::memset(g_sounds, 0, sizeof g_sounds);
    g_ring = 0;
}

DebrisPiece* debris_AllocPiece()
{
    DebrisPiece* p = &g_pieces[g_ring];
    g_ring = (g_ring + 1) % debris_PieceCount;
    std::memset(p, 0, sizeof *p);
    return p;
}

int debris_FindPartType(const char* name)
{
    for (int i = 0; kTypes[i].name[0]; ++i)
        if (name && str_CompareNoCase(kTypes[i].name, name) == 0)
            return i;
    return 0;
}

const DebrisPartType* debris_GetPartType(int index) { return &kTypes[index]; }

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
    for (DebrisPiece& p : g_pieces)
        if (p.model && p.update)
            p.update(&p);
    // The object sounds play through the sound module, not built yet.
}

void debris_AddObjectSound(float minSeconds, float maxSeconds, const char* sound, dcb* object)
{
    for (ObjectSound& s : g_sounds) {
        if (s.object)
            continue;
        s.minSeconds = minSeconds;
        s.maxSeconds = maxSeconds < 1 ? 1 : maxSeconds;
        s.countdown = plat_Rand() % 62;
        s.object = object;
        s.sound = sound;
        return;
    }
}

void debris_RemoveObjectSound(dcb* object, const char* sound)
{
    for (ObjectSound& s : g_sounds)
        if (s.object == object && (s.sound == sound || (s.sound && sound && !std::strcmp(s.sound, sound))))
            s = ObjectSound{};
}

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
        if (!str_EqualNoCase(p.name, name) || n-- > 0)
            continue;
        if (!(object->flags & DCB_STATIC))
            dcb_BuildMatrix(&object->matrix, object);
        GameVector at{p.pos[0], p.pos[1], p.pos[2]};
        math_TransformVector(&object->matrix, &at, out);
        return 1;
    }
    return 0;
}
