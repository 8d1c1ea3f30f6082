// Level-of-detail choice of the world renderer, and the translucent list's capacity.
#include "mission/session/game.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/world/gsys_translucent.h"
#include "render/world/render.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A record with `lods` LODs (parts that exist marked by the mask) and the thresholds 4, 2, 1 and 0.9 units.
ModelRecord modelWith(int32_t lods, uint32_t present)
{
    static RenderPart parts[MODEL_MAX_LODS];
    ModelRecord m{};
    m.header.lodCount = lods;
    const int32_t thresholds[4] = {4 << 16, 2 << 16, 1 << 16, 0xE666};
    for (int i = 0; i < MODEL_MAX_LODS; ++i) {
        m.header.lodThreshold[i] = thresholds[i];
        m.header.parts[i] = (present >> i) & 1 ? &parts[i] : nullptr;
    }
    return m;
}

TEST(RenderLod, size_and_thresholds_choose_the_level_and_missing_levels_fall_back)
{
    struct Case {
        const char* what;
        int32_t lods;
        uint32_t present;
        int32_t size;
        int32_t lod;
    } cases[] = {
        {"at the visibility limit", 4, 0xF, 0xC000, -1},
        {"just above it", 4, 0xF, 0xC001, 3},
        {"above the first threshold", 4, 0xF, 5 << 16, 0},
        {"between first and second", 4, 0xF, 3 << 16, 1},
        {"between second and third", 4, 0xF, 0x18000, 2},
        {"below the last threshold", 4, 0xF, 0xE000, 3},
        {"one LOD is always LOD 0", 1, 0x1, 0xD000, 0},
        {"LOD 3 missing falls back to 2", 4, 0x7, 0xD000, 2},
        // Two LODs between the thresholds: the lowest real one, never an empty slot.
        {"two LODs, small", 2, 0x3, 0xD000, 1},
        {"three LODs, small", 3, 0x7, 0xD000, 2},
        {"two LODs, middle", 2, 0x3, 0x18000, 1},
    };
    for (const Case& c : cases) {
        ModelRecord m = modelWith(c.lods, c.present);
        EXPECT_EQ(render_ChooseLod(&m, c.size), c.lod) << c.what;
    }
}

TEST(RenderLod, translucent_list_keeps_at_most_4096_batches)
{
    gsys_ClearTranslucent();
    D3DMATRIX m{};
    IndexBatch batch{};
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(gsys_QueueTranslucent(&m, nullptr, nullptr, &batch, float(i), 0), 0);
    EXPECT_EQ(gsys_QueueTranslucent(&m, nullptr, nullptr, &batch, 1.0f, 0), -1);
    EXPECT_EQ(gsys_TranslucentCount(), 4096);
    gsys_ClearTranslucent();
    EXPECT_EQ(gsys_TranslucentCount(), 0);
}

TEST(RenderLights, the_suns_share_on_an_object_follows_its_clear_rays_and_the_terrain_shadow)
{
    struct Case {
        int32_t rays, shadow;
        float share; // (1 + rays) / 5 x (1 - shadow / 2)
    } cases[] = {{4, 0, 1.0f}, {0, 0, 0.2f}, {4, 65536, 0.5f}, {2, 32768, 0.45f}, {9, -5, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(render_SunShare(c.rays, c.shadow), c.share, 1e-6f) << c.rays << " " << c.shadow;
}

// An object of the item destroyed at update 1000, with an own timing of 10 updates.
dcb destroyedAt1000(ItemDef& item)
{
    dcb o{};
    o.itemDef = &item;
    o.destroyTime = 1000;
    o.destroyTiming = 10;
    return o;
}

// The destruction channels of a husk: nothing while the object's destroy timing
// runs, then each piece one step after the last over the duration.
TEST(RenderFade, destruction_channels_follow_the_item_timings_after_the_objects_own)
{
    const int32_t first = model_FindChannel("OBJECT_DESTROY");
    ASSERT_GT(first, 0);
    struct Case {
        int32_t duration, step; // the item's second and third timings
        uint32_t now;           // destroyed at 1000, the object's timing 10
        int32_t values[6];      // OBJECT_DESTROY, then 01 to 05
        float fraction;
    } cases[] = {
        {40, 20, 1005, {0, 0, 0, 0, 0, 0}, 0.5f},
        {40, 20, 1010, {0, 0, 0, 0, 0, 0}, 1.0f},
        // e = 20: 20 / 120 of the whole; the first piece halfway, the second starting.
        {40, 20, 1030, {10922, 32768, 0, 0, 0, 0}, 1.0f},
        {40, 20, 1170, {65536, 65536, 65536, 65536, 65536, 65536}, 1.0f},
        // Timings of 0 are 50 and 25: e = 50 is a third of 150.
        {0, 0, 1060, {21845, 65536, 32768, 0, 0, 0}, 1.0f},
    };
    ItemDef item{};
    dcb o = destroyedAt1000(item);
    const uint32_t saved = game_StartSettings.updateNumber;
    for (const Case& c : cases) {
        item.destroyTiming[1] = c.duration;
        item.destroyTiming[2] = c.step;
        game_StartSettings.updateNumber = c.now;
        EXPECT_FLOAT_EQ(render_SetFadeChannels(&o), c.fraction) << c.now;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(model_ChannelValues[first + k], c.values[k]) << c.now << " channel " << k;
    }
    o.destroyTime = 0;
    EXPECT_FLOAT_EQ(render_SetFadeChannels(&o), 1.0f);
    EXPECT_EQ(model_ChannelValues[first + 1], 0);
    game_StartSettings.updateNumber = saved;
}

// The husk's models as the object draw hands them to their draw operations.
std::vector<const RenderPart*> g_drawn;
void recordDraw(const RenderPart* part, int32_t, dcb*, int32_t) { g_drawn.push_back(part); }

// A husk with a pending model, destroyed at update 1000 with an own timing of
// 10; the item's duration 40 and step 20 make the whole 120 updates.
TEST(RenderPending, the_husk_draws_its_pending_model_beside_it_and_then_becomes_it)
{
    static RenderPart huskPart, pendingPart, intactPart;
    auto modelOf = [](RenderPart* part) {
        ModelRecord m{};
        m.header.lodCount = 1;
        m.header.parts[0] = part;
        m.header.lodDraw[0] = reinterpret_cast<ModelLodFn>(&recordDraw);
        return m;
    };
    ModelRecord husk = modelOf(&huskPart), pending = modelOf(&pendingPart), intact = modelOf(&intactPart);
    struct Case {
        const char* what;
        float swapTime, swap; // the item's husk swap time (a) and husk swap (b)
        uint32_t now;
        std::vector<const RenderPart*> drawn;
        bool swapped;
    } cases[] = {
        // Without a swap time the progress decides: 0 while the own timing runs.
        {"own timing running", 0, 0.5f, 1005, {&huskPart}, false},
        {"progress below the swap fraction", 0, 0.5f, 1010 + 59, {&huskPart}, false},
        {"progress at the swap fraction", 0, 0.5f, 1010 + 60, {&pendingPart, &huskPart}, false},
        {"progress 1 swaps", 0, 0.5f, 1010 + 120, {&pendingPart}, true},
        // With one, updates since the own timing ran out: before it nothing, then both, then the swap.
        {"before the swap time", 30, 20, 1010 + 29, {&huskPart}, false},
        {"after the swap time", 30, 20, 1010 + 30, {&pendingPart, &huskPart}, false},
        {"swap time and swap passed", 30, 20, 1010 + 50, {&pendingPart}, true},
    };
    ItemDef item{};
    item.destroyTiming[1] = 40;
    item.destroyTiming[2] = 20;
    const uint32_t saved = game_StartSettings.updateNumber;
    for (const Case& c : cases) {
        dcb o{};
        o.itemDef = &item;
        o.flags = 8;
        o.model = &intact;
        o.huskModel = &husk;
        o.thirdModel = &pending;
        o.destroyTime = 1000;
        o.destroyTiming = 10;
        item.huskSwapTime = c.swapTime;
        item.huskSwap = c.swap;
        game_StartSettings.updateNumber = c.now;
        g_drawn.clear();
        render_DrawObject(&o, 0x100000, 0);
        EXPECT_EQ(g_drawn, c.drawn) << c.what;
        EXPECT_EQ(o.huskModel, c.swapped ? &pending : &husk) << c.what;
        EXPECT_EQ(o.thirdModel, c.swapped ? nullptr : &pending) << c.what;
    }
    // Standing, the object draws its own model whatever it may turn into.
    dcb standing{};
    standing.itemDef = &item;
    standing.model = &intact;
    standing.huskModel = &husk;
    standing.thirdModel = &pending;
    g_drawn.clear();
    render_DrawObject(&standing, 0x100000, 0);
    EXPECT_EQ(g_drawn, std::vector<const RenderPart*>{&intactPart});
    game_StartSettings.updateNumber = saved;
}

TEST(RenderFade, the_swap_progress_is_0_while_the_own_timing_runs_and_counts_after_it)
{
    struct Case {
        uint32_t now;
        float progress; // e / (4 x 20 + 40) after the own timing of 10
        int32_t frames;
    } cases[] = {{1000, 0.0f, 0}, {1009, 0.0f, 9}, {1010, 0.0f, 0}, {1040, 0.25f, 30}, {1250, 2.0f, 240}};
    ItemDef item{};
    item.destroyTiming[1] = 40;
    item.destroyTiming[2] = 20;
    dcb o = destroyedAt1000(item);
    const uint32_t saved = game_StartSettings.updateNumber;
    for (const Case& c : cases) {
        game_StartSettings.updateNumber = c.now;
        EXPECT_FLOAT_EQ(render_SetDestroyChannels(&o), c.progress) << c.now;
        EXPECT_EQ(render_DestroyFrames(&o), c.frames) << c.now;
    }
    // The death time stays as it was: the other timers of the husk still count from it.
    EXPECT_EQ(o.destroyTime, 1000u);
    EXPECT_EQ(o.destroyTiming, 10u);
    o.destroyTime = 0;
    EXPECT_FLOAT_EQ(render_SetDestroyChannels(&o), 1.0f);
    EXPECT_EQ(render_DestroyFrames(&o), -1);
    game_StartSettings.updateNumber = saved;
}

} // namespace
