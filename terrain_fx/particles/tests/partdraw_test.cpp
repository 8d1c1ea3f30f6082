// The particle draw on a real device: quads where the particles are, the
// shared buffers' reservations, and a frame of two overlapping effects
// against its reference picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys_camera.h"
#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"
#include "testsupport/screen.h"
#include "tools/datakit/sample.h"

namespace {

constexpr float kDt = 0.016f;

class PartDraw : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        screentest::ScreenTest::SetUp();
        part_Shutdown();
        part_Disabled = 0;
        part_Init(0);
        part_SeedRandom(777);
        part_PostResetCB();
        D3DMATRIX v;
        math_MatrixIdentityF(&v); // at the origin, looking along +z
        gsys_SetViewport(0, 0, uint32_t(W), uint32_t(H));
        gsys_SetViewMatrix(&v, 90.0f);
    }
    void TearDown() override
    {
        part_PreResetCB();
        part_Shutdown();
        screentest::ScreenTest::TearDown();
    }
    // One still particle of that colour and size at p, made at once.
    static EffectInstance* still(const char* name, const char* colour, float size, const float p[3])
    {
        const std::string text = std::string("[particledef]{ id = ") + name + "; graphic1 = a.tga; color1 = " + colour +
            "; color2 = " + colour + "; color3 = " + colour + "; color4 = " + colour +
            "; scale = " + std::to_string(size) +
            "; speed = 0; gravity = 0; spread = 0; age = 10; emit_rate = 1; emit_dur = 1; }" + "[effectdef]{ id = fx_" +
            name + "; pdefs = " + name + "; }";
        part_Manager->LoadMemory(text.data(), uint32_t(text.size()), "t.ptl");
        part_Manager->ResolveAll();
        EffectInstance* fx = part_Manager->CreateEffectInstance(
            part_Manager->FindEffectDef((std::string("fx_") + name).c_str()), p, p, 1);
        if (fx) {
            fx->visible = 1;
            static_cast<Emitter*>(fx->emitters.First()->item)->Update(kDt);
        }
        return fx;
    }
    void frame()
    {
        dev.begin(0xFF000000u);
        part_Draw();
        dev.end();
    }
};

TEST_P(PartDraw, a_particle_is_a_quad_of_its_size_facing_the_camera)
{
    const float spot[3] = {0.0f, 0.0f, 10.0f};
    ASSERT_NE(still("red", "255, 0, 0", 4.0f, spot), nullptr);
    frame();
    const auto px = dev.pixels();
    EXPECT_EQ(part_Manager->drawCalls, 1);
    EXPECT_EQ(part_Manager->quadsDrawn, 1);
    // Half a side of 2 at distance 10 with a 90-degree view: 0.2 of the half width each way.
    const int32_t cx = W / 2, cy = H / 2, reach = int32_t(0.2f * float(W) / 2.0f);
    EXPECT_GE((at(px, cx, cy) >> 16) & 255, 240u);
    EXPECT_EQ(at(px, cx, cy) & 0xFFFF, 0u);
    EXPECT_GE((at(px, cx + reach - 3, cy) >> 16) & 255, 240u);
    EXPECT_EQ(at(px, cx + reach + 3, cy), 0u);
    EXPECT_EQ(at(px, cx, cy + reach + 3), 0u);
}

TEST_P(PartDraw, no_visible_effect_no_draw_call)
{
    const float behind[3] = {0.0f, 0.0f, -10.0f};
    ASSERT_NE(still("back", "0, 255, 0", 1.0f, behind), nullptr);
    frame();
    EXPECT_EQ(part_Manager->drawCalls, 0);
    const auto px = dev.pixels();
    EXPECT_EQ(at(px, W / 2, H / 2), 0u);
}

TEST_P(PartDraw, two_overlapping_effects_match_their_picture)
{
    const float far[3] = {0.5f, 0.2f, 12.0f}, near[3] = {-0.5f, -0.2f, 8.0f};
    ASSERT_NE(still("farred", "255, 64, 0", 4.0f, far), nullptr);
    ASSERT_NE(still("nearblue", "0, 128, 255", 2.0f, near), nullptr);
    frame();
    EXPECT_EQ(part_Manager->quadsDrawn, 2);
    const std::string name = "two_effects_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, dev.pixels(), W, H, 8, 50));
}

TEST_P(PartDraw, reservations_wrap_to_the_start_and_refuse_more_than_the_buffers_hold)
{
    ParticleManager& m = *part_Manager;
    m.BeginDraw();
    m.quadsExpected = 20000;
    PartVertex* v = nullptr;
    uint16_t* ix = nullptr;
    int32_t first = -1;
    EXPECT_EQ(m.LockQuads(kPartQuadCapacity + 1, &v, &ix, &first), 0);
    ASSERT_EQ(m.LockQuads(9000, &v, &ix, &first), 1);
    EXPECT_EQ(first, 0);
    m.Flush(0);
    EXPECT_EQ(m.batchBase, 9000);
    // 2000 more do not fit before the end: back to quad 0 with a discarding lock.
    ASSERT_EQ(m.LockQuads(2000, &v, &ix, &first), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(m.lastLockFlags, uint32_t(GPU_LOCK_DISCARD));
    ASSERT_EQ(m.LockQuads(10, &v, &ix, &first), 1);
    EXPECT_EQ(first, 2000); // the same batch goes on
    m.Flush(0);
    ASSERT_EQ(m.LockQuads(10, &v, &ix, &first), 1);
    EXPECT_EQ(m.lastLockFlags, uint32_t(GPU_LOCK_DISCARD | GPU_LOCK_NOOVERWRITE));
    m.EndDraw();
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartDraw, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace

namespace {

TEST_P(PartDraw, top_aligned_quads_turn_to_their_travel_on_the_screen)
{
    struct Case {
        float vx;
        float rot;
    };
    for (const Case c : {Case{1.0f, -90.0f}, Case{-1.0f, 90.0f}}) {
        const std::string text = "[particledef]{ id = streak; graphic1 = a.tga; flags = TOPALIGN; speed = 0; "
                                 "gravity = 0; spread = 0; age = 10; emit_rate = 1; emit_dur = 1; }"
                                 "[effectdef]{ id = fx_streak; pdefs = streak; }";
        part_Manager->LoadMemory(text.data(), uint32_t(text.size()), "t.ptl");
        part_Manager->ResolveAll();
        const float p[3] = {0.0f, 0.0f, 10.0f};
        EffectInstance* fx = part_Manager->CreateEffectInstance(part_Manager->FindEffectDef("fx_streak"), p, p, 1);
        ASSERT_NE(fx, nullptr);
        fx->visible = 1;
        Emitter* e = static_cast<Emitter*>(fx->emitters.First()->item);
        e->Update(kDt);
        ASSERT_EQ(e->liveCount, 1);
        e->At(0)->vel[0] = c.vx; // straight across the screen
        frame();
        EXPECT_NEAR(e->At(0)->rot, c.rot, 1e-3f) << c.vx;
        EXPECT_EQ(e->At(0)->drawn, 1u);
        part_KillEffect(fx);
    }
}

} // namespace

namespace {

// Depth order: larger keys first, ties in their first order, negative and zero
// keys among them, and enough keys that every radix digit takes part.
TEST(PartSort, farthest_first_and_ties_keep_their_order)
{
    const float in[] = {2.0f, -1.0f, 0.0f, 2.0f, 1e9f, -1e9f, 0.5f, -0.0f, 2.0f, 3.25f};
    const uint16_t want[] = {4, 9, 0, 3, 8, 6, 2, 7, 1, 5};
    SortEntry keys[10];
    uint16_t idx[10];
    for (uint16_t i = 0; i < 10; ++i) {
        keys[i] = SortEntry{in[i], 100u + i};
        idx[i] = i;
    }
    part_SortFarFirst(keys, idx, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(idx[i], want[i]) << i;
        EXPECT_EQ(keys[i].record, 100u + want[i]) << i;
    }

    // 5000 keys in a repeating pattern of 50 depths: each depth's entries stay in rising index order.
    std::vector<SortEntry> many(5000);
    std::vector<uint16_t> order(5000);
    for (int i = 0; i < 5000; ++i) {
        many[size_t(i)] = SortEntry{float((i * 37) % 50) * 0.75f - 10.0f, uint32_t(i)};
        order[size_t(i)] = uint16_t(i);
    }
    part_SortFarFirst(many.data(), order.data(), 5000);
    for (int i = 1; i < 5000; ++i) {
        ASSERT_GE(many[size_t(i - 1)].key, many[size_t(i)].key) << i;
        if (many[size_t(i - 1)].key == many[size_t(i)].key) {
            ASSERT_LT(order[size_t(i - 1)], order[size_t(i)]) << i;
        }
        ASSERT_EQ(many[size_t(i)].record, order[size_t(i)]);
    }
}

} // namespace

// The sample game's effects, read from the sample files as the game reads them
// (definitions from "ptl\", graphics from "tga\"), each spawned, run and drawn:
// the rifle's muzzle flash and smoke, a round's dust, the jeep's explosion,
// fire and smoke, and a splash in the water.
namespace {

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

// The sample files in the test's folder before the particle system starts and reads them.
class PartSample : public PartDraw {
protected:
    void SetUp() override
    {
        SampleSet set;
        sample_Particles(set);
        for (const SampleFile& f : set)
            if (f.name != "effects.ptl")
                folder.write("tga/" + f.name, f.bytes);
        folder.write("ptl/effects.ptl", sample_ParticleText());
        PartDraw::SetUp();
        part_LoadStockEffects();
        part_BuildPages();
        gsys_SetFogMode(500.0f, 2000.0f, 1); // a mission's fog, far past the effects
    }
    void TearDown() override
    {
        part_FreePages();
        PartDraw::TearDown();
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
