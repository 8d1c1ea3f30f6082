// The sample game's effects, read from the sample files as the game reads them
// (definitions from "ptl\", graphics from "tga\"), each spawned, run and drawn:
// the rifle's muzzle flash and smoke, a round's dust, the jeep's explosion,
// fire and smoke, and a splash in the water.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/math/fmath.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"
#include "testsupport/screen.h"
#include "tools/datakit/sample.h"

namespace {

constexpr float kDt = 0.016f;

enum class Hue { Warm, Tinted, Hot, Brown, Blue, Grey };

struct SampleEffect {
    const char* name;
    int updates;       // game updates before the frame is drawn
    const char* first; // the first stream of the effect (a copy of the stock effect has another)
    Hue hue;
};

// Hues of the streams' colours: the flash FFE0A0 and fire FFA040 are warm (red
// over blue), the flash in its smoke (A0A0A0) tints it, the blast FFC080 with its
// sparks adds up to a hot near-white, the dust B09070 is brown (red over green
// over blue), the splash D0E0FF blue, the smoke 808080 grey.
const SampleEffect kEffects[] = {
    {"muzzle1", 2, "p_flash", Hue::Warm},      {"muzzle2", 2, "p_flash", Hue::Tinted},
    {"BullVDirt", 6, "p_dust", Hue::Brown},    {"Effect_expl_small", 6, "p_boom", Hue::Hot},
    {"fire01", 30, "p_fire", Hue::Warm},       {"smoke01", 30, "p_smoke", Hue::Grey},
    {"WaterSplash", 6, "p_splash", Hue::Blue},
};

class PartSample : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        screentest::ScreenTest::SetUp();
        SampleSet set;
        sample_Particles(set);
        for (const SampleFile& f : set)
            if (f.name != "effects.ptl")
                folder.write("tga/" + f.name, f.bytes);
        folder.write("ptl/effects.ptl", sample_ParticleText());
        part_Shutdown();
        part_Disabled = 0;
        part_Init(0);
        part_LoadStockEffects();
        part_BuildPages();
        part_PostResetCB();
        gsys_SetFogMode(500.0f, 2000.0f, 1); // a mission's fog, far past the effects
        D3DMATRIX v;
        math_MatrixIdentityF(&v); // at the origin, looking along +z
        gsys_SetViewport(0, 0, uint32_t(W), uint32_t(H));
        gsys_SetViewMatrix(&v, 90.0f);
    }
    void TearDown() override
    {
        part_PreResetCB();
        part_FreePages();
        part_Shutdown();
        screentest::ScreenTest::TearDown();
    }
};

TEST_P(PartSample, each_sample_effect_loads_and_draws_in_its_colours)
{
    for (const SampleEffect& c : kEffects) {
        part_KillAll();
        part_SeedRandom(4242);
        EffectDef* def = part_Manager->FindEffectDef(c.name);
        ASSERT_NE(def, nullptr) << c.name;
        const float where[3] = {0.0f, -1.0f, 12.0f}, up[3] = {0.0f, 1.0f, 0.0f};
        EffectInstance* fx = part_Manager->CreateEffectInstance(def, where, up, 1);
        ASSERT_NE(fx, nullptr) << c.name;
        fx->visible = 1;
        ASSERT_GT(fx->emitters.GetCount(), 0) << c.name;
        const Emitter* first = static_cast<const Emitter*>(fx->emitters.First()->item);
        EXPECT_STREQ(first->def->GetName(), c.first) << c.name;
        for (int i = 0; i < c.updates; ++i)
            part_Manager->Update(kDt);
        dev.begin(0xFF000000u);
        part_Draw();
        dev.end();
        EXPECT_GT(part_Manager->quadsDrawn, 0) << c.name;
        // The lit pixels: enough of them, near the effect, in the streams' hue.
        const std::vector<uint32_t> px = dev.pixels();
        long long r = 0, g = 0, b = 0, lit = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t p = at(px, x, y);
                const int pr = int(p >> 16) & 255, pg = int(p >> 8) & 255, pb = int(p) & 255;
                if (pr + pg + pb < 24)
                    continue;
                ++lit;
                r += pr;
                g += pg;
                b += pb;
            }
        ASSERT_GT(lit, 20) << c.name;
        r /= lit;
        g /= lit;
        b /= lit;
        switch (c.hue) {
        case Hue::Warm:
            EXPECT_GT(r, b + 16) << c.name << " " << r << " " << g << " " << b;
            EXPECT_GE(r, g) << c.name;
            break;
        case Hue::Tinted:
            EXPECT_GE(r, g) << c.name << " " << r << " " << g << " " << b;
            EXPECT_GT(g, b) << c.name << " " << r << " " << g << " " << b;
            break;
        case Hue::Hot:
            EXPECT_GE(r, 200) << c.name << " " << r << " " << g << " " << b;
            EXPECT_GE(r, g) << c.name;
            EXPECT_GE(g, b) << c.name;
            break;
        case Hue::Brown:
            EXPECT_GT(r, g) << c.name << " " << r << " " << g << " " << b;
            EXPECT_GT(g, b) << c.name << " " << r << " " << g << " " << b;
            break;
        case Hue::Blue:
            EXPECT_GT(b, r + 8) << c.name << " " << r << " " << g << " " << b;
            EXPECT_GE(b, g) << c.name;
            break;
        case Hue::Grey:
            EXPECT_LE(std::abs(int(r - g)), 6) << c.name << " " << r << " " << g << " " << b;
            EXPECT_LE(std::abs(int(g - b)), 6) << c.name << " " << r << " " << g << " " << b;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartSample, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
