// Emitter types, emission and motion: which class runs a definition, when and
// how particles are made, and how they move, checked against values worked
// out by hand from the definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"

namespace {

// Checks emitters by building definition text, having the manager parse and link it, and then
// stepping one emitter by hand so its particle fields can be compared with worked numbers. The
// fixture rebuilds the manager and reseeds the random generator before each test, so neither
// definitions nor the random sequence carry over. Most tests get their emitter from `start`, which
// wraps a single definition in its own effect and calls `load`; tests that need parents, children
// or special definitions pass their own text to `load`. Time moves only when a test calls `Update`
// or `StepParticles`, so the expected values follow from counting those calls.
constexpr float kDt = 0.016f;

class Emission : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops what an earlier test may have left, so `part_Init` starts from nothing.
        part_Shutdown();
        part_Disabled = 0;
        part_Init(0);
        part_SeedRandom(12345);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the manager
        // without checking it again.
        ASSERT_NE(part_Manager, nullptr);
    }
    void TearDown() override { part_Shutdown(); }
    // One effect holding one particle definition of the given keys.
    static Emitter* start(const std::string& keys, const float pos[3] = nullptr, const float dir[3] = nullptr)
    {
        // Keeps counting across calls and tests, so a test that calls `start` several times gets
        // separate definitions (d1 with fx_d1, then d2 with fx_d2) in the one manager.
        static int serial = 0;
        const std::string name = "d" + std::to_string(++serial);
        // The graphic is always given because a definition without one makes no particles. The
        // keys go in verbatim and come last.
        const std::string text = "[particledef]{ id = " + name + "; graphic1 = a.tga; " + keys + " }" +
            "[effectdef]{ id = fx_" + name + "; pdefs = " + name + "; }";
        EffectInstance* fx = load(text, ("fx_" + name).c_str(), 1, pos, dir);
        if (!fx || fx->emitters.GetCount() == 0)
            return nullptr;
        // The list holds untyped items, hence the cast. The effect names one definition, so the
        // first emitter is the one under test.
        return static_cast<Emitter*>(fx->emitters.First()->item);
    }
    // The definitions read and linked, and an instance of the named effect.
    static EffectInstance* load(const std::string& text, const char* effect, uint32_t autoEmit,
                                const float pos[3] = nullptr, const float dir[3] = nullptr)
    {
        part_Manager->LoadMemory(text.data(), uint32_t(text.size()), "t.ptl");
        part_Manager->ResolveAll();
        const float zero[3] = {0, 0, 0};
        // A null position or direction becomes the zero vector.
        return part_Manager->CreateEffectInstance(part_Manager->FindEffectDef(effect), pos ? pos : zero,
                                                  dir ? dir : zero, autoEmit);
    }
};

// The values index the `want` table in the test below, so both must keep the same order.
enum Kind { kNone, kBase, kExtended, kTopAlign };

struct TypeCase {
    const char* keys;
    Kind kind;
};

// Takes the parameter through WithParamInterface because Emission already derives from Test;
// TestWithParam would bring in a second Test base.
class EmitterTypes : public Emission, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(EmitterTypes, the_definition_bits_choose_the_class)
{
    const std::string text = std::string("[particledef]{ id = t; ") + GetParam().keys + " }";
    // Loading alone settles the emitter type; neither `ResolveAll` nor an instance is needed here.
    part_Manager->LoadMemory(text.data(), uint32_t(text.size()), "t.ptl");
    const ParticleDef* d = part_Manager->FindParticleDef("t");
    ASSERT_NE(d, nullptr);
    const EmitterFactory want[] = {nullptr, part_NewBaseEmitter, part_NewExtendedEmitter, part_NewTopAlignEmitter};
    // A definition that no class runs has a null `emitterType`, which must not be dereferenced and
    // counts as kNone.
    EXPECT_EQ(d->emitterType ? d->emitterType->factory : nullptr, want[GetParam().kind]);
}

// The combined cases fix the precedence: TOPALIGN wins over FOCALWIND, which alone gives the
// extended class, and HAZE wins over TOPALIGN and leaves no class at all.
INSTANTIATE_TEST_SUITE_P(
    Bits, EmitterTypes,
    ::testing::Values(TypeCase{"flags = NOVISNOUPDATE FOREVEREMIT; move = NORMAL;", kBase},
                      TypeCase{"flags = YAWANDPITCH;", kExtended}, TypeCase{"flags = GLOBALWIND;", kExtended},
                      TypeCase{"flags = COLLIDESLIDE;", kExtended}, TypeCase{"flags = POSITIONRELATIVE;", kExtended},
                      TypeCase{"flags = CONTROLEDALLIGNMENT;", kExtended}, TypeCase{"move = ORBIT;", kExtended},
                      TypeCase{"flags = FOCALWIND;", kExtended}, TypeCase{"flags = TOPALIGN;", kTopAlign},
                      TypeCase{"flags = FOCALWIND TOPALIGN;", kTopAlign}, TypeCase{"flags = HAZE TOPALIGN;", kNone},
                      TypeCase{"flags = HAZE;", kNone}, TypeCase{"flags = FOCALWINDFORCEAGING;", kNone},
                      TypeCase{"move = WANDER;", kNone}, TypeCase{"move = BUBBLE;", kNone}));

TEST_F(Emission, bursts_come_at_the_rate_and_stop_at_the_count)
{
    // Three a burst, two bursts a second for one second: six, the second burst half a second on.
    Emitter* e = start("emit_burst = 3; emit_rate = 2; emit_dur = 1; emit_delay = 0; age = 10;");
    ASSERT_NE(e, nullptr);
    // The total is set at creation, before any update: 3 x 2 x 1 = 6.
    EXPECT_EQ(e->toEmit, 6);
    e->Update(kDt);
    EXPECT_EQ(e->liveCount, 3);
    int secondAt = 0;
    // Starts at 2 because the first update has already run, so `secondAt` is the number of updates
    // since the start. It stays 0 if the second burst never comes.
    for (int i = 2; i <= 40 && !secondAt; ++i) {
        e->Update(kDt);
        if (e->liveCount == 6)
            secondAt = i;
    }
    EXPECT_EQ(secondAt, 32); // 31 steps of 0.016 s fall short of 0.5 s, 32 pass it
    EXPECT_EQ(e->toEmit, 0);
    // Another 0.64 s is longer than the half second between bursts, so a third would show here.
    // With an age of 10 s no death can hide it.
    for (int i = 0; i < 40; ++i)
        e->Update(kDt);
    EXPECT_EQ(e->liveCount, 6);
}

TEST_F(Emission, the_capacity_holds_the_live_count_while_the_counters_run)
{
    Emitter* e = start("emit_maxoverride = 5; emit_rate = 100; emit_dur = 1; age = 10;");
    ASSERT_NE(e, nullptr);
    // Ten updates cover 0.16 s, in which about 16 particles fall due at 100 a second, well over
    // the capacity of 5.
    for (int i = 0; i < 10; ++i)
        e->Update(kDt);
    EXPECT_EQ(e->liveCount, 5);
    EXPECT_LT(e->toEmit, 100 - 5); // every due particle was counted, made or not
}

TEST_F(Emission, a_definition_without_a_graphic_makes_nothing)
{
    const std::string text = "[particledef]{ id = bare; emit_rate = 50; age = 5; }"
                             "[effectdef]{ id = fx_bare; pdefs = bare; }";
    EffectInstance* fx = load(text, "fx_bare", 1);
    ASSERT_EQ(part_Manager->FindParticleDef("bare")->data.graphicCount, 0);
    ASSERT_NE(fx, nullptr);
    Emitter* e = static_cast<Emitter*>(fx->emitters.First()->item);
    // 0.32 s at 50 a second makes about 16 particles due, so a count of 0 is not just a matter of
    // too little time.
    for (int i = 0; i < 20; ++i)
        e->Update(kDt);
    EXPECT_EQ(e->liveCount, 0);
}

TEST_F(Emission, directions_follow_spread_and_burst_distribution)
{
    // No spread: straight along the emission direction at the speed.
    Emitter* straight = start("spread = 0; spread_skip = 0; speed = 4; gravity = 0; emit_rate = 10; age = 5;");
    ASSERT_NE(straight, nullptr);
    straight->Update(kDt);
    ASSERT_GE(straight->liveCount, 1);
    // `start` passed a zero direction, yet the particle leaves along +y: without EMITVECTOR the
    // spawn direction is not what sets the course.
    const Particle* p = straight->At(0);
    EXPECT_NEAR(p->vel[0], 0.0f, 1e-5f);
    EXPECT_NEAR(p->vel[1], 4.0f, 1e-5f);
    EXPECT_NEAR(p->vel[2], 0.0f, 1e-5f);

    // Spread and skip 90 with BURSTDISTRIBUTE: a burst of three leaves level, 120 degrees apart.
    Emitter* e = start("flags = BURSTDISTRIBUTE; emit_burst = 3; spread = 90; spread_skip = 90; speed = 1; "
                       "gravity = 0; emit_rate = 1; emit_dur = 1; age = 5;");
    ASSERT_NE(e, nullptr);
    e->Update(kDt);
    ASSERT_EQ(e->liveCount, 3);
    // Spread and skip are equal, so the tilt from the vertical can only be 90 degrees and no
    // upward speed is left.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(e->At(i)->vel[1], 0.0f, 1e-5f);
    // Compares the pairs 0-1, 1-2 and 2-0. At speed 1 the dot product is the cosine of the angle
    // between them; another speed would scale it.
    for (int i = 0; i < 3; ++i) {
        const float* a = e->At(i)->vel;
        const float* b = e->At((i + 1) % 3)->vel;
        EXPECT_NEAR(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -0.5f, 1e-4f); // cos 120
    }
}

TEST_F(Emission, a_box_shell_with_no_hollow_leaves_the_all_positive_corner_empty)
{
    Emitter* e = start("emit_shape = 1; emit_shape_size = 2, 2, 2; emit_shape_size_skip = 0, 0, 0; speed = 0; "
                       "gravity = 0; emit_rate = 2000; emit_dur = 1; age = 5;");
    ASSERT_NE(e, nullptr);
    // Five updates at 2000 a second make about 160 particles due. With no speed and no gravity
    // they stay where they were born, so `pos` still shows the emission shape.
    for (int i = 0; i < 5; ++i)
        e->Update(kDt);
    ASSERT_GT(e->liveCount, 100);
    for (int i = 0; i < e->liveCount; ++i) {
        const float* q = e->At(i)->pos;
        // The comparisons are strict, so a point lying on one of the planes through the centre
        // does not count as in the corner.
        EXPECT_FALSE(q[0] > 0 && q[1] > 0 && q[2] > 0) << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::fabs(q[k]), 1.0f + 1e-5f);
    }
}

TEST_F(Emission, gravity_drag_and_ageing)
{
    // Gravity 10 and no drag: the fall speed grows by 0.98 a second.
    Emitter* e = start("speed = 0; spread = 0; gravity = 10; drag = 0; emit_rate = 1; emit_dur = 1; age = 5;");
    ASSERT_NE(e, nullptr);
    e->Update(kDt);
    ASSERT_EQ(e->liveCount, 1);
    // Read after the first update, which makes the particle but does not yet move or age it; the
    // second update alone accounts for the single step of fall and ageing checked below.
    const float life = e->At(0)->life;
    e->Update(kDt);
    EXPECT_NEAR(e->At(0)->vel[1], -0.98f * kDt, 1e-6f);
    EXPECT_NEAR(e->At(0)->life, life - kDt, 1e-6f);

    // NEVERAGE keeps the life while the table position runs on.
    Emitter* n = start("flags = NEVERAGE; speed = 0; emit_rate = 1; emit_dur = 1; age = 2;");
    ASSERT_NE(n, nullptr);
    n->Update(kDt);
    ASSERT_EQ(n->liveCount, 1);
    const float l = n->At(0)->life, t = n->At(0)->tablePos;
    n->Update(kDt);
    EXPECT_EQ(n->At(0)->life, l);
    // 128 table steps a second times 0.016 s is 2.048 steps for one update.
    EXPECT_NEAR(n->At(0)->tablePos, t + kDt * 128.0f, 1e-3f); // 256 steps over 2 s
}

TEST_F(Emission, orbiting_particles_turn_about_the_emitter_with_their_velocity)
{
    Emitter* e = start("move = NORMAL ORBIT; flags = SIGNEDROTATIONS; orbitalspeed = 90; orbital_axis = 0, 1, 0; "
                       "emit_shape = 0; speed = 0; gravity = 0; emit_rate = 1; emit_dur = 1; age = 5;");
    ASSERT_NE(e, nullptr);
    e->Update(kDt);
    ASSERT_EQ(e->liveCount, 1);
    Particle* p = e->At(0);
    // Standing one unit out on x: a quarter turn about y puts it on the z axis.
    p->pos[0] = 1.0f;
    p->pos[1] = p->pos[2] = 0.0f;
    p->vel[0] = p->vel[1] = p->vel[2] = 0.0f;
    // One step of a whole second at 90 degrees a second gives the quarter turn. The checks on z
    // take the absolute value, so the sense of the turn is left open.
    e->StepParticles(1.0f);
    EXPECT_NEAR(p->pos[0], 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(p->pos[2]), 1.0f, 1e-4f);
    // Moving along z from the centre: it reaches (0, 0, 1), turned onto x with its velocity.
    p->pos[0] = p->pos[1] = p->pos[2] = 0.0f;
    // Only z needs setting: the other components are still zero from above, and turning a zero
    // velocity leaves it zero.
    p->vel[2] = 1.0f;
    e->StepParticles(1.0f);
    EXPECT_NEAR(std::fabs(p->pos[0]), 1.0f, 1e-4f);
    EXPECT_NEAR(p->pos[2], 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(p->vel[0]), 1.0f, 1e-4f);
    EXPECT_NEAR(p->vel[2], 0.0f, 1e-4f);
}

TEST_F(Emission, relative_particles_follow_the_emitter_and_wind_only_moves_them)
{
    Emitter* e = start("flags = POSITIONRELATIVE GLOBALWIND; speed = 0; gravity = 0; emit_rate = 1; emit_dur = 1; "
                       "age = 5;");
    ASSERT_NE(e, nullptr);
    part_Wind[0] = 2.0f;
    part_Wind[1] = part_Wind[2] = 0.0f;
    e->Update(kDt);
    ASSERT_EQ(e->liveCount, 1);
    const float x = e->At(0)->pos[0], z = e->At(0)->pos[2];
    const float to[3] = {0, 0, 10};
    // Moves the effect, not the emitter; the emitter's next update carries its living particles
    // along by the same 10 units.
    e->effect->SetPosition(to);
    e->Update(kDt);
    EXPECT_NEAR(e->At(0)->pos[2], z + 10.0f, 1e-4f);
    // Wind of 2 units a second for 0.016 s shifts the particle by 0.032. It goes straight into the
    // position, which is why the velocity below stays 0.
    EXPECT_NEAR(e->At(0)->pos[0], x + 2.0f * kDt, 1e-5f);
    EXPECT_EQ(e->At(0)->vel[0], 0.0f);
}

// The ground plane y = 0 as the collision query: surface 3 wherever it is met from above.
int groundQuery(const float start[3], const float end[3], float normal[3], float hit[3], dcb*, int32_t* surface)
{
    // Past this test the start is at or above the plane and the end strictly below it, so the
    // division below never has a zero divisor. On a miss the outputs are left untouched.
    if (start[1] < 0.0f || end[1] >= 0.0f)
        return 0;
    // The fraction of the path covered at the hit: from y 0.5 to -0.5 it is 0.5 / 1 = 0.5, which
    // puts x at 0.1.
    const float t = start[1] / (start[1] - end[1]);
    for (int k = 0; k < 3; ++k)
        hit[k] = start[k] + t * (end[k] - start[k]);
    normal[0] = normal[2] = 0.0f;
    normal[1] = 2.0f; // not of unit length: the answer is normalised
    *surface = 3;
    return 1;
}

// One flag setting and the state expected after the step. For the bounce, the 0.05 s left after
// the hit runs at the new velocity (1.6, 8, 0): x = 0.1 + 0.05 x 1.6 = 0.18 and y = 0.05 x 8 =
// 0.4. A slide loses the speed into the ground and stops at the hit point for this step.
struct CollideCase {
    const char* flags;
    float pos[3], vel[3];
    bool killed; // life set to 0 at the hit, then aged by the step
};

// From (0, 0.5, 0) at (2, -10, 0) for 0.1 s the step ends at (0.2, -0.5, 0) and meets the
// ground halfway, at (0.1, 0, 0); elastic 20 keeps 0.8 of the speed.
const CollideCase kCollide[] = {
    {"", {0.2f, -0.5f, 0.0f}, {2.0f, -10.0f, 0.0f}, false},
    {"COLLIDEBOUNCE", {0.18f, 0.4f, 0.0f}, {1.6f, 8.0f, 0.0f}, false},
    {"COLLIDESLIDE", {0.1f, 0.0f, 0.0f}, {1.6f, 0.0f, 0.0f}, false},
    {"COLLIDEKILL", {0.1f, 0.0f, 0.0f}, {2.0f, -10.0f, 0.0f}, true},
};

TEST_F(Emission, collision_flags_bounce_slide_or_kill_at_what_the_query_reports)
{
    // Puts the global query back however the test ends, including the early return of a failed
    // ASSERT, so later tests do not collide with this ground.
    struct Restore {
        ~Restore() { part_CollideQuery = saved; }
        PartCollideFn saved = part_CollideQuery;
    } restore;
    for (const bool query : {false, true}) {
        part_CollideQuery = query ? groundQuery : restore.saved;
        for (const CollideCase& c : kCollide) {
            // The plain case leaves the flags key out altogether instead of writing an empty one.
            const std::string flags = c.flags[0] ? std::string("flags = ") + c.flags + "; " : std::string();
            Emitter* e = start(flags +
                               "speed = 0; gravity = 0; drag = 0; elastic = 20; emit_rate = 1; emit_dur = 1; "
                               "age = 5; collide_sound3 = thud;");
            ASSERT_NE(e, nullptr) << c.flags;
            e->Update(kDt);
            ASSERT_EQ(e->liveCount, 1) << c.flags;
            Particle* p = e->At(0);
            const float from[3] = {0.0f, 0.5f, 0.0f}, vel[3] = {2.0f, -10.0f, 0.0f};
            for (int k = 0; k < 3; ++k) {
                p->pos[k] = from[k];
                p->vel[k] = vel[k];
            }
            const float life = p->life;
            e->StepParticles(0.1f);
            // Without a query that reports hits every particle moves as if it had no flags.
            const CollideCase& want = query ? c : kCollide[0];
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(p->pos[k], want.pos[k], 1e-5f) << c.flags << " query " << query << " axis " << k;
                EXPECT_NEAR(p->vel[k], want.vel[k], 1e-5f) << c.flags << " query " << query << " axis " << k;
            }
            // The kill sets the life to 0 before the step ages the particle, hence 0 - 0.1 = -0.1.
            EXPECT_NEAR(p->life, want.killed ? -0.1f : life - 0.1f, 1e-5f) << c.flags << " query " << query;
        }
    }
}

TEST_F(Emission, a_parent_particle_fires_its_child_burst_when_it_dies)
{
    const std::string text = "[particledef]{ id = kid; graphic1 = a.tga; emit_burst = 4; age = 5; speed = 0; }"
                             "[particledef]{ id = mum; graphic1 = a.tga; child_id = kid; flags = ONMYDEATH; "
                             "age = 0.1; age_adj = 0; emit_rate = 1; emit_dur = 1; speed = 0; }"
                             "[effectdef]{ id = fx_mum; pdefs = mum; }";
    EffectInstance* fx = load(text, "fx_mum", 1);
    ASSERT_NE(fx, nullptr);
    // The effect lists only the parent; the child's emitter is added to the same effect because
    // `child_id` names it.
    ASSERT_EQ(fx->emitters.GetCount(), 2);
    Emitter* mum = static_cast<Emitter*>(fx->emitters.First()->item);
    Emitter* kid = mum->child;
    ASSERT_NE(kid, nullptr);
    // The child does not emit by itself even though the effect was created to, so any particle it
    // has must come from the parent.
    EXPECT_EQ(kid->autoEmit, 0u);
    mum->Update(kDt);
    kid->Update(kDt);
    ASSERT_EQ(mum->liveCount, 1);
    // The parent's particle loses 0.016 s in each update after its birth: 0.004 s is left after
    // update 7, and update 8 takes it below zero.
    int firedAt = 0;
    for (int i = 2; i < 20 && !firedAt; ++i) {
        mum->Update(kDt);
        kid->Update(kDt);
        if (kid->liveCount > 0)
            firedAt = i;
    }
    // Born with 0.1 s at the first update; the burst comes once that runs out.
    EXPECT_EQ(firedAt, 8);
    EXPECT_EQ(kid->liveCount, 4);
}

TEST_F(Emission, outside_emission_feeds_emitters_that_do_not_emit_themselves)
{
    const std::string text = "[particledef]{ id = fed; graphic1 = a.tga; age = 5; speed = 0; gravity = 0; }"
                             "[effectdef]{ id = fx_fed; pdefs = fed; }";
    EffectInstance* fx = load(text, "fx_fed", 0);
    ASSERT_NE(fx, nullptr);
    Emitter* e = static_cast<Emitter*>(fx->emitters.First()->item);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(e->Update(kDt), 1u);
    EXPECT_EQ(e->liveCount, 0);
    const float at[3] = {3, 4, 5}, up[3] = {0, 1, 0};
    // Makes the particle at once, with no update in between, and at the given point instead of the
    // effect's own position at the origin.
    fx->EmitAt(at, up);
    ASSERT_EQ(e->liveCount, 1);
    EXPECT_FLOAT_EQ(e->At(0)->pos[0], 3.0f);
    EXPECT_FLOAT_EQ(e->At(0)->pos[2], 5.0f);
}

} // namespace
