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
