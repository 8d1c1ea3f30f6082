// The sample set's particle effects: ".ptl" definitions written by the game's
// own definition writers, and the particle graphics they name.
#include "tools/datakit/sample.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dktga.h"

namespace {

struct Stream {
    const char* name;
    const char* graphic;
    uint32_t blend; // 0 blend, 1 additive
    uint32_t color; // 0x00RRGGBB
    uint32_t flags, move;
    float rate, dur, age, scale, speed, spread, gravity, alpha;
    int32_t burst;
};

// Particle streams the effects below are built from. A one-shot stream emits
// trunc(rate x duration) bursts: rate x duration is 1 for those.
const Stream kStreams[] = {
    {"p_smoke", "smoke.tga", 0, 0x808080, 0x400, 1, 12, 3.0f, 4.0f, 2.0f, 1.5f, 20, -2, 0.6f, 1},
    // A chimney's smoke: emits for as long as the building stands, rising and drifting with the wind.
    {"p_chimney", "smoke.tga", 0, 0x707070, 0x40400, 1, 8, 6.0f, 5.0f, 3.0f, 1.5f, 15, -1, 0.7f, 1},
    {"p_smokepuff", "smoke.tga", 0, 0xA0A0A0, 0, 1, 10, 0.1f, 1.5f, 1.0f, 2.0f, 60, -1, 0.5f, 6},
    {"p_fire", "fire.tga", 1, 0xFFA040, 0, 1, 20, 2.0f, 0.8f, 1.2f, 2.0f, 15, -3, 1.0f, 1},
    {"p_flash", "flash.tga", 1, 0xFFE0A0, 0, 1, 20, 0.05f, 0.08f, 0.8f, 0.0f, 0, 0, 1.0f, 1},
    {"p_spark", "spark.tga", 1, 0xFFD060, 0, 3, 10, 0.1f, 0.6f, 0.15f, 12.0f, 70, 30, 1.0f, 12},
    {"p_dust", "dust.tga", 0, 0xB09070, 0, 1, 10, 0.1f, 2.0f, 1.5f, 3.0f, 80, 2, 0.5f, 8},
    {"p_splash", "splash.tga", 0, 0xD0E0FF, 0, 3, 10, 0.1f, 1.0f, 0.6f, 8.0f, 25, 20, 0.8f, 14},
    {"p_blood", "blood.tga", 0, 0x900000, 0, 3, 10, 0.1f, 0.7f, 0.3f, 3.0f, 40, 15, 0.9f, 8},
    {"p_boom", "fire.tga", 1, 0xFFC080, 0, 1, 10, 0.1f, 0.9f, 4.0f, 6.0f, 180, 0, 1.0f, 10},
};

struct Effect {
    const char* name;
    std::vector<const char*> streams;
};

// The fallback every unknown effect name plays, and the effects the sample
// weapons, rounds, wrecks and the world ask for by name.
const Effect kEffects[] = {
    {"stockeffect", {"p_smokepuff"}},
    {"Smoke", {"p_smoke"}},
    {"ChimneySmoke", {"p_chimney"}},
    {"SmokeOrg", {"p_smoke"}},
    {"SmokePuff", {"p_smokepuff"}},
    {"SmkTrail", {"p_smokepuff"}},
    {"ShipSmoke", {"p_smoke"}},
    {"ShipSmokeS", {"p_smoke"}},
    {"Flame", {"p_fire"}},
    {"ManFire", {"p_fire", "p_smoke"}},
    {"ManFires", {"p_fire"}},
    {"UpsFire", {"p_fire", "p_smoke"}},
    {"muzzle1", {"p_flash"}},
    {"muzzle2", {"p_flash", "p_smokepuff"}},
    {"EjectBlast", {"p_flash", "p_smokepuff"}},
    {"GroundExp", {"p_boom", "p_dust", "p_smokepuff"}},
    {"AirExp", {"p_boom", "p_smokepuff"}},
    {"AirBoom", {"p_boom"}},
    {"DirtExp", {"p_dust", "p_boom"}},
    {"GiantExp", {"p_boom", "p_spark", "p_smoke"}},
    {"VexpS", {"p_boom", "p_spark"}},
    {"VexpM", {"p_boom", "p_spark", "p_smokepuff"}},
    {"VexpL", {"p_boom", "p_spark", "p_smoke"}},
    {"Claymore", {"p_boom", "p_dust"}},
    {"BullVDirt", {"p_dust"}},
    {"BullVSand", {"p_dust"}},
    {"BullVStone", {"p_dust", "p_spark"}},
    {"BullVMetal", {"p_spark"}},
    {"BullVArmor", {"p_spark"}},
    {"BullVWood", {"p_dust"}},
    {"BullVFlesh", {"p_blood"}},
    {"PoolOfBlood", {"p_blood"}},
    {"DemoDust", {"p_dust"}},
    {"DustBounce", {"p_dust"}},
    {"RwDust", {"p_dust"}},
    {"RwWater", {"p_splash"}},
    {"RwSnow", {"p_dust"}},
    {"RwGrass", {"p_dust"}},
    {"RwSand", {"p_dust"}},
    {"WaterSplash", {"p_splash"}},
    {"SmlSplash", {"p_splash"}},
    {"MedSplash", {"p_splash"}},
    {"LargeSplash", {"p_splash", "p_splash"}},
    {"BigSplash", {"p_splash"}},
    {"Sploosh", {"p_splash"}},
    {"WaterExp", {"p_splash", "p_boom"}},
    // The jeep's wreck: its death burst, then the fire and smoke it leaves.
    {"Effect_expl_small", {"p_boom", "p_spark", "p_smokepuff"}},
    {"fire01", {"p_fire"}},
    {"smoke01", {"p_smoke"}},
};

// A soft round spot, white in the colour channels so the definitions tint it.
std::vector<uint32_t> spot(uint32_t size, float hardness)
{
    std::vector<uint32_t> px(size * size);
    const float c = (float(size) - 1.0f) / 2.0f;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            float d = std::sqrt((float(x) - c) * (float(x) - c) + (float(y) - c) * (float(y) - c)) / c;
            float a = d >= 1.0f ? 0.0f : std::pow(1.0f - d, hardness);
            px[y * size + x] = uint32_t(a * 255.0f + 0.5f) << 24 | 0xFFFFFF;
        }
    return px;
}

} // namespace

std::string sample_ParticleText()
{
    ParticleManager m;
    PartOut out;
    for (const Stream& s : kStreams) {
        ParticleData d;
        part_InitParticleData(&d);
        part_CopyText(d.name, sizeof d.name, s.name);
        d.flags = s.flags;
        d.move = s.move;
        d.emitRate = s.rate;
        d.emitDur = s.dur;
        d.age = s.age;
        d.ageAdj = s.age / 4.0f;
        d.scale = s.scale;
        d.scaleAdj = s.scale / 4.0f;
        d.speed = s.speed;
        d.speedAdj = s.speed / 4.0f;
        d.spread = s.spread;
        d.gravity = s.gravity;
        d.alpha = s.alpha;
        d.emitBurst = s.burst;
        for (uint32_t& c : d.color)
            c = s.color;
        d.graphicCount = 1;
        GraphicEntry& g = d.graphics[0];
        part_CopyText(g.file, sizeof g.file, s.graphic);
        g.blend = s.blend;
        std::memcpy(g.color, d.color, sizeof g.color);
        g.scale = d.scale;
        g.scaleAdj = d.scaleAdj;
        g.alpha = d.alpha;
        ParticleDef def(&m, d);
        def.Write(out);
    }
    for (const Effect& e : kEffects) {
        EffectDef def(&m);
        def.SetName(e.name);
        for (const char* s : e.streams)
            part_CopyText(def.names[def.count++], kPartNameLen, s);
        def.Write(out);
    }
    return out.text;
}

void sample_Particles(SampleSet& set)
{
    // Archive entries, scrambled with the definition seed as the game unscrambles them.
    set.push_back(SampleFile{"effects.ptl", dkdef_Build(dkdef_CrLf(sample_ParticleText()), SWA_DEF_SEED)});
    const char* const graphics[] = {"smoke.tga", "fire.tga",   "flash.tga", "spark.tga",
                                    "dust.tga",  "splash.tga", "blood.tga"};
    const float hardness[] = {1.5f, 1.0f, 2.0f, 3.0f, 1.2f, 1.0f, 0.8f};
    for (size_t i = 0; i < sizeof graphics / sizeof graphics[0]; ++i)
        set.push_back(SampleFile{graphics[i], dktga_Build(32, 32, spot(32, hardness[i]))});
}
