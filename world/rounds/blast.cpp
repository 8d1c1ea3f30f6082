// Blasts, death animations, glass parts and scars.
#include "world/rounds/blast.h"

#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/particles/part.h"
#include "world/objects/dcb.h"
#include "world/rounds/impact.h"
#include "world/rounds/round.h"
#include "world/rounds/zone.h"
#include "world/weapons/ammodef.h"

#include <algorithm>

namespace {

constexpr Fixed16 kUnit = 0x10000;
// A full turn is 2^32, so one degree is 2^32 / 360, cut to a whole number; 90 * kDegree falls 64
// steps short of a quarter turn.
constexpr BinAngle kDegree = 11930464;

// The impact event, the blast sound and the damage zone of every blast.
void commonSteps(dcb* o, const GameVector* p, bool impact)
{
    if (impact)
        impact_Queue(KZ_M406HE, p->x, p->y, p->z, o);
    // With no source object the sound is looked up for ammo index 0; a null result leaves the
    // blast silent.
    if (const SoundSet* s = ammodef_GetBlastSound(o ? static_cast<int32_t>(o->ammo) : 0))
        sound_PlayAt(s, p, o);
    dcb_AddDamageZone(p->x, p->y, p->z, 200 * kUnit, 0, 0, 0, 0);
}

void fragment(dcb* o, const GameVector* p, BinAngle heading, BinAngle pitch, int32_t speed)
{
    Placement at{*p, {heading, pitch, 0}};
    (void)round_FireFragment(&at, o, speed);
}

// The OR sets bit 8, so a draw of 0 still gives 256 * factor, 5120 for factor 20, and no fragment
// starts at speed zero.
int32_t randomSpeed(int32_t factor) { return (math_Random() | 0x100) * factor; }

} // namespace

void dcb_BlastAt(dcb* o, const GameVector* p, int32_t n)
{
    if (!p)
        return;
    // Only the upper end is limited here; a negative count becomes 0 where it is halved.
    n = std::min(n, 8);
    part_SpawnEffectAt(o, nullptr, p, Effect_AirExp);
    commonSteps(o, p, true);
    // Network games get the effect, sound, impact event and damage zone, but no fragments.
    if (net_MultiplayerGame)
        return;
    // Each of the two passes fires half, so an odd count loses one: 5 gives 2 + 2 fragments and 1
    // gives none.
    const int32_t m = std::max(n, 0) >> 1;
    // The shift scales the pitch: a draw of 0x2000 gives 22.5 degrees in the first pass and 45 in
    // the second.
    for (int32_t shift : {15, 16})
        for (int32_t i = 0; i < m; i++) {
            const BinAngle heading = static_cast<BinAngle>(math_Random()) << 16;
            const BinAngle pitch = static_cast<BinAngle>(math_Random()) << shift;
            fragment(o, p, heading, pitch, randomSpeed(20));
        }
}

void dcb_FanBlastAt(dcb* o, const GameVector* p)
{
    if (!p)
        return;
    commonSteps(o, p, true);
    part_SpawnEffectAt(o, nullptr, p, Effect_Claymore);
    part_SpawnEffectAt(o, nullptr, p, Effect_GroundExp);
    GameVector from = *p;
    from.z += 0x3333;
    const int32_t h = 0; // the heading of a point given without one
    // The condition only counts rows: it holds for i = 0..3, and the headings then step by 18
    // degrees: -30, -12, 6 and 24.
    for (int32_t i = 0; h - 30 + 15 * i < h + 30; i++) {
        const int32_t row = h - 30 + 18 * i;
        // The cast wraps -2 modulo 2^32, and the product wraps back to an angle two degrees below
        // level.
        for (int32_t pitch : {-2, 3, 8, 13})
            fragment(o, &from, static_cast<BinAngle>(row) * kDegree, static_cast<BinAngle>(pitch) * kDegree,
                     randomSpeed(60));
    }
}

void dcb_BurstAt(dcb* o, const GameVector* p, int32_t n)
{
    if (!p)
        return;
    part_SpawnEffectAt(o, nullptr, p, Effect_DirtExp);
    commonSteps(o, p, false);
    for (int32_t i = 0; i < std::clamp(n, 0, 8); i++) {
        const BinAngle heading = static_cast<BinAngle>(math_Random()) << 16;
        // Shift 14 keeps the burst flatter than dcb_BlastAt: a draw of 0x2000 gives 11.25 degrees.
        const BinAngle pitch = static_cast<BinAngle>(math_Random()) << 14;
        fragment(o, p, heading, pitch, randomSpeed(30));
    }
}

int32_t dcb_PickDeathAnim(dcb*, int32_t part, int32_t side, int32_t mode)
{
    // Hit part (0..31) to the row of its body part.
    static const int8_t kRow[32] = {0, 1,  1,  1, 1, 3, 4, 9, 10, 5, 6, 11, 12, 2, 2, 8,
                                    7, 13, 14, 7, 7, 7, 8, 8, 8,  7, 7, 8,  8,  1, 1, 1};
    if (part < 0 || part > 31)
        part = 0;
    if (side < 0 || side >= 4)
        side = 0;
    // Bullet deaths lie in rows of four, one per side: part 5, side 2 is row 3, so 168 + 12 + 2 =
    // 182. The last row, 14, ends at 227, just before the grenade deaths at 228.
    switch (mode) {
    case 1:
        return part == 0 ? 168 + side : 168 + 4 * kRow[part] + side;
    case 2:
        return 228 + side;
    case 3:
        return 232;
    case 4:
        return 233;
    case 5:
        return 234;
    default:
        return 168;
    }
}

void dcb_BreakGlassPart(dcb* b, int32_t n, const GameVector*, const GameVector* at)
{
    // Parts are 1..31: the broken-part mask has no bit for any other.
    if (!b || !at || n < 1 || n > 31 || ((b->brokenParts >> n) & 1u) || !b->item || !dcb_GetModel(b))
        return;
    // The name is looked up once, on the first call that passes the checks, and the index is kept
    // from then on.
    static const int32_t kSmash = sound_NamedIndex("GLASS_SMASH");
    if (kSmash >= 0 && sound_Named[kSmash])
        sound_PlayFrom(sound_Named[kSmash], at, b);
}

int32_t dcb_ClearScars(dcb* o) { return o ? scar_RemoveObject(o) : 0; }
