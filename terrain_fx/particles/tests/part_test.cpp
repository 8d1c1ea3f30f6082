// The particle system's interface: effects found, spawned, moved, stopped,
// killed and retired through the manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"
#include "world/objects/dcb.h"

namespace {

std::vector<std::pair<EffectInstance*, uint32_t>> g_ended;
void noteEnd(EffectInstance* fx, uint32_t arg) { g_ended.emplace_back(fx, arg); }

const char* const kDefs = "[particledef]{ id = puff; emit_dur = 0.5; graphic1 = puff.tga; }"
                          "[particledef]{ id = long; emit_dur = 100; }"
                          "[particledef]{ id = haze; flags = HAZE; }"
                          "[particledef]{ id = p_never; emit_dur = 0; }"
                          "[particledef]{ id = p_sour; emit_rate = -4; }"
                          "[particledef]{ id = parent; child_id = long; emit_dur = 1; }"
                          "[particledef]{ id = p_vec; flags = EMITVECTOR; }"
                          "[effectdef]{ id = stockeffect; pdefs = puff; }"
                          "[effectdef]{ id = Smoke; pdefs = puff, long; }"
                          "[effectdef]{ id = RwDust; pdefs = long; } [effectdef]{ id = RwSand; pdefs = long; }"
                          "[effectdef]{ id = Hazy; pdefs = haze; } [effectdef]{ id = Never; pdefs = p_never; }"
                          "[effectdef]{ id = Sour; pdefs = p_sour; } [effectdef]{ id = Family; pdefs = parent; }"
                          "[effectdef]{ id = Vec; pdefs = p_vec; }";

class Part : public ::testing::Test {
protected:
    void SetUp() override
    {
        part_Shutdown();
        part_Disabled = 0;
        g_ended.clear();
        part_Init(0);
        ASSERT_NE(part_Manager, nullptr);
        const std::string text = kDefs;
        part_Manager->LoadMemory(text.data(), uint32_t(text.size()), "t.ptl");
        part_LoadStockEffects();
    }
    void TearDown() override
    {
        part_Shutdown();
        part_Disabled = 0;
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            part_Frame(uint32_t(i));
    }
    static EffectInstance* spawn(const char* name, dcb* owner = nullptr)
    {
        return part_SpawnEffectNamed(owner, nullptr, 0, 0, 0, name);
    }
};

TEST_F(Part, unknown_names_play_the_stock_effect_under_their_own_name)
{
    const int32_t before = part_EffectCount;
    const int32_t defs = part_Manager->effectDefs.GetCount();
    const EffectId a = part_FindEffect("NoSuchThing");
    EXPECT_EQ(a, before + 1);
    EXPECT_EQ(part_FindEffect("nosuchthing"), a);
    EXPECT_EQ(part_EffectCount, before + 1);
    EXPECT_EQ(part_Manager->effectDefs.GetCount(), defs + 1);
    EXPECT_NE(part_Manager->FindEffectDef("NOSUCHTHING"), nullptr);
    EXPECT_EQ(part_FindEffect("SMOKE"), Effect_Smoke);
    EXPECT_NE(Effect_Smoke, 0);
    // The five rotor-wash ids stand together, as the stock order makes them.
    EXPECT_EQ(Effect_RwSand, Effect_RwDust + 4);
    EXPECT_EQ(part_FindEffect(nullptr), 0);
    part_Disabled = 1;
    EXPECT_EQ(part_FindEffect("Smoke"), 0);
    EXPECT_EQ(spawn("Smoke"), nullptr);
}

TEST_F(Part, without_a_stock_effect_unknown_names_find_nothing)
{
    part_Shutdown();
    part_Init(0);
    EXPECT_EQ(part_FindEffect("anything"), 0);
    // A spawn by name has no fallback, and ids past the table find nothing.
    EXPECT_EQ(spawn("anything"), nullptr);
    EXPECT_EQ(part_SpawnEffectAt(nullptr, nullptr, nullptr, 99), nullptr);
}

TEST_F(Part, an_effect_retires_when_its_emitters_are_done_and_runs_its_end_callback)
{
    dcb owner{};
    GameVector at{65536, 0, 0};
    EffectInstance* fx = part_SpawnEffectAt(&owner, nullptr, &at, part_FindEffect("stockeffect"));
    ASSERT_NE(fx, nullptr);
    owner.effect = fx;
    part_SetEffectParams(fx, noteEnd, 77);
    EXPECT_EQ(fx->emitters.GetCount(), 1);
    // One particle at the first update (2 a second for 0.5 s), living 3 s: the effect
    // outlives its 0.5 s of emission and ends with that particle, near update 188.
    frames(180);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 1);
    EXPECT_TRUE(g_ended.empty());
    frames(12);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 0);
    ASSERT_EQ(g_ended.size(), 1u);
    EXPECT_EQ(g_ended[0].first, fx);
    EXPECT_EQ(g_ended[0].second, 77u);
    EXPECT_EQ(owner.effect, nullptr);
}

TEST_F(Part, effects_without_working_emitters_retire_at_the_next_update)
{
    for (const char* name : {"Hazy", "Never", "Sour"}) {
        EffectInstance* fx = spawn(name);
        ASSERT_NE(fx, nullptr) << name;
        part_SetEffectParams(fx, noteEnd, 1);
    }
    EXPECT_EQ(part_Manager->LiveEffectAt(0)->emitters.GetCount(), 0); // HAZE has no emitter type
    Emitter* sour = static_cast<Emitter*>(part_Manager->LiveEffectAt(2)->emitters.First()->item);
    EXPECT_EQ(sour->toEmit, 0);
    EXPECT_EQ(sour->capacity, 0); // a negative rate sizes nothing
    frames(1);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 0);
    EXPECT_EQ(g_ended.size(), 3u);
}

TEST_F(Part, stop_and_kill_end_an_effect_at_the_next_update)
{
    EffectInstance* stopped = spawn("Smoke");
    EffectInstance* killed = spawn("Smoke");
    ASSERT_TRUE(stopped && killed);
    part_StopEffect(stopped);
    part_KillEffect(killed);
    EXPECT_EQ(killed->emitters.GetCount(), 0);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 2);
    frames(1);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 0);
    part_StopEffect(nullptr);
    part_KillEffect(nullptr);
    part_SetEffectParams(nullptr, noteEnd, 0);
}

TEST_F(Part, owned_effects_stop_by_name_and_attachments_by_owner)
{
    dcb a{}, b{};
    EffectInstance* mine = spawn("Smoke", &a);
    EffectInstance* other = spawn("Smoke", &b);
    EffectInstance* diff = spawn("RwDust", &a);
    part_StopOwnedEffects(&a, "smoke");
    frames(1);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 2);
    EXPECT_EQ(part_Manager->LiveEffectAt(0), other);
    EXPECT_EQ(part_Manager->LiveEffectAt(1), diff);
    (void)mine;

    // An attachment that belongs to someone else stays.
    a.effect = other;
    part_StopAttached(&a);
    EXPECT_EQ(a.effect, other);
    b.effect = other;
    part_StopAttached(&b);
    EXPECT_EQ(b.effect, nullptr);
    a.effect = diff;
    part_KillEffect(diff);
    frames(1);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 1); // the stopped one lives out its particle
    EXPECT_EQ(a.effect, nullptr);
    frames(200);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 0);
    EXPECT_EQ(a.effect, nullptr); // destroying the instance cleared the field that held it
}

TEST_F(Part, rotor_wash_effects_wait_to_be_fed_and_others_emit_by_themselves)
{
    EffectInstance* wash = part_SpawnEffectAt(nullptr, nullptr, nullptr, Effect_RwSand);
    EffectInstance* smoke = part_SpawnEffectAt(nullptr, nullptr, nullptr, part_FindEffect("stockeffect"));
    ASSERT_TRUE(wash && smoke);
    EXPECT_EQ(static_cast<Emitter*>(wash->emitters.First()->item)->autoEmit, 0u);
    EXPECT_EQ(static_cast<Emitter*>(smoke->emitters.First()->item)->autoEmit, 1u);
    frames(200);
    // Past every duration the fed effect still waits; the other has retired.
    EXPECT_EQ(part_Manager->LiveEffectCount(), 1);
    EXPECT_EQ(part_Manager->LiveEffectAt(0), wash);
    part_KillAll();
    EXPECT_EQ(part_Manager->LiveEffectCount(), 0);
}

TEST_F(Part, a_parent_starts_its_child_stream_in_the_same_effect)
{
    EffectInstance* fx = spawn("Family");
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->emitters.GetCount(), 2);
    Emitter* parent = static_cast<Emitter*>(fx->emitters.GetNth(0)->item);
    Emitter* child = static_cast<Emitter*>(fx->emitters.GetNth(1)->item);
    EXPECT_EQ(parent->child, child);
    EXPECT_EQ(child->isChild, 1u);
    EXPECT_EQ(child->autoEmit, 0u);
    EXPECT_EQ(child->started, 1u);
    // Parent: rate 2 over 1 s and age 3 gives min(2 x 1 + 1, 2 x 3 + 1) = 3 records;
    // the child needs min(2 x 100 + 1, 7) = 7 per parent record.
    EXPECT_EQ(parent->capacity, 3);
    EXPECT_EQ(child->capacity, 21);
    // When the parent is done, its child is stopped and ends with it.
    part_SetEffectParams(fx, noteEnd, 5);
    // Neither has a graphic, so neither makes particles; the parent's two emissions (at the
    // first update and 0.5 s on, the 32nd) still count, and it ends with the second.
    frames(31);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 1);
    frames(1); // the parent's last update stops the child, which then has nothing left

    EXPECT_EQ(part_Manager->LiveEffectCount(), 0);
    EXPECT_EQ(g_ended.size(), 1u);
}

TEST_F(Part, moving_an_effect_moves_its_emitters_and_their_bounds)
{
    EffectInstance* fx = spawn("Smoke");
    ASSERT_NE(fx, nullptr);
    GameVector to{2 * 65536, 65536, 3 * 65536}; // D3D (-1, 3, 2)
    part_SetEffectPos(fx, &to, nullptr);
    for (PtrListNode* n = fx->emitters.First(); !n->sentinel; n = n->next) {
        const Emitter* e = static_cast<const Emitter*>(n->item);
        EXPECT_FLOAT_EQ(e->pos[0], -1.0f);
        EXPECT_FLOAT_EQ(e->pos[1], 3.0f);
        EXPECT_FLOAT_EQ(e->pos[2], 2.0f);
        EXPECT_FLOAT_EQ(e->boundsMax[1], 3.0f);
        EXPECT_FLOAT_EQ(e->prevPos[1], 0.0f);
    }
}

TEST_F(Part, a_vector_emitter_takes_the_spawn_direction)
{
    struct {
        uint8_t head[24];
        GameVector dir;
    } source{{}, {0, 0, 65536}}; // game up is D3D y
    GameVector at{};
    EffectInstance* fx = part_SpawnEffectAt(nullptr, &source, &at, part_FindEffect("Vec"));
    ASSERT_NE(fx, nullptr);
    const Emitter* e = static_cast<const Emitter*>(fx->emitters.First()->item);
    EXPECT_FLOAT_EQ(e->emitDir[1], 1.0f);
    EXPECT_FLOAT_EQ(e->orient[5], 1.0f); // straight up keeps the identity frame

    EffectInstance* none = spawn("Vec");
    const Emitter* z = static_cast<const Emitter*>(none->emitters.First()->item);
    EXPECT_FLOAT_EQ(z->emitDir[0] + z->emitDir[1] + z->emitDir[2], 0.0f);
    EXPECT_FLOAT_EQ(z->orient[0] + z->orient[5] + z->orient[10], 0.0f); // a zero frame
}

} // namespace

#include "foundation/math/fmath.h"
#include "render/models/model.h"

namespace {

TEST_F(Part, effects_spawn_at_every_matching_model_point)
{
    ModelPoint points[4]{};
    const char* names[4] = {"smoke", "SMOKE", "fire", "Smoke"};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(points[i].name, sizeof points[i].name, "%s", names[i]);
        points[i].pos[0] = (i + 1) * 65536;
        points[i].dir[1] = 65536;
    }
    ModelRecord model{};
    model.header.points = points;
    model.header.pointCount = 4;
    dcb owner{};
    // Not static: its world matrix is rebuilt from its placement at the origin, unturned.
    EffectInstance* slots[2] = {nullptr, nullptr};
    EXPECT_EQ(part_SpawnAtPointsEx(&owner, &model, "smoke", "Smoke", slots, 2), 3);
    ASSERT_TRUE(slots[0] && slots[1]);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 3);
    EXPECT_EQ(slots[0]->owner, &owner);
    // The first point stands one unit out along the game's x: the effect's emitters start there.
    const GameVector one{65536, 0, 0};
    float want[3];
    math_GameToD3DVector(want, &one);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(static_cast<Emitter*>(slots[0]->emitters.First()->item)->pos[k], want[k]) << k;
    EXPECT_EQ(part_SpawnAtPoints(&owner, &model, "none", "Smoke"), 0);
}

} // namespace
