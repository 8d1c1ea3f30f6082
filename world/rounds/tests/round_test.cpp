// Rounds: firing, the pool, the flight step and the damage of hits.
#include "foundation/platform/standin.h"
#include "render/models/model_channel.h"
#include "render/world/render.h"
#include "world/rounds/tests/rounds_fixture.h"

using namespace roundtest;

namespace {

class Flight : public Rounds {
protected:
    // The first record is the default every record falls back on; the tests fire from record 1 on.
    void SetUp() override
    {
        Rounds::SetUp();
        loadAmmo({"ammo DEFAULT",
                  "velocity 62",
                  "max_age 1",
                  "bullet_mass 1",
                  "end", //
                  "ammo STRAIGHT",
                  "velocity 620",
                  "max_age 2",
                  "bullet_mass 0.01",
                  "end", // 1
                  "ammo DRAGGED",
                  "velocity 620",
                  "max_age 2",
                  "drag 0.5",
                  "end", // 2
                  "ammo GRENADE",
                  "velocity 62",
                  "max_age 4",
                  "arm_age 1",
                  "kztype rounds_kz_M406HE",
                  "kz_damage 10",
                  "kz_maxradius 4",
                  "end", // 3
                  "ammo PELLETS",
                  "velocity 620",
                  "max_age 1",
                  "spread_count 0",
                  "flag shotgun",
                  "end", // 4
                  "ammo MANY",
                  "velocity 620",
                  "max_age 1",
                  "spread_count 40",
                  "flag shotgun",
                  "end", // 5
                  "ammo NONE",
                  "velocity 620",
                  "max_age 1",
                  "spread_count -1",
                  "flag shotgun",
                  "end", // 6
                  "ammo INSTANT",
                  "max_age 1",
                  "kztype rounds_kz_Bullets",
                  "kz_damage 5",
                  "kz_maxradius 2",
                  "flag instantkillzone",
                  "end", // 7
                  "ammo RIFLE",
                  "velocity 620",
                  "max_age 2",
                  "bullet_mass 0.004",
                  "impact_damage 30",
                  "end", // 8
                  "ammo FLOATING",
                  "velocity 620",
                  "max_age 2",
                  "flag nogravity",
                  "end"}); // 9
        ASSERT_EQ(ammodef_Count(), 10);
    }
    static Placement at(int32_t x, int32_t y, int32_t z, BinAngle yaw = 0, BinAngle pitch = 0)
    {
        return Placement{{x * U, y * U, z * U}, {yaw, pitch, 0}};
    }
    dcb* fire(int32_t ammo, const Placement& from, dcb* shooter = nullptr)
    {
        const int32_t slot = round_Fire(&from, shooter, ammo, nullptr, 0);
        return slot < 0 ? nullptr : round_GetSlots() + slot;
    }
};

// 620 units a second at 62 updates a second: (620 << 16) / 62 = 655360, ten
// units per update; gravity takes 167 from the vertical speed after each step.
TEST_F(Flight, a_round_without_drag_falls_by_gravity_worked_by_hand)
{
    dcb* r = fire(1, at(0, 0, 100));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->velocity.x, 655360);
    EXPECT_EQ(r->velocity.z, 0);
    EXPECT_EQ(r->thinkDelay, 124); // 2 seconds of 62 updates
    const int32_t z0 = 100 * U;
    const int32_t expectedZ[] = {z0, z0 - 167, z0 - 167 - 334, z0 - 167 - 334 - 501};
    for (int n = 1; n <= 3; n++) {
        round_UpdateAll();
        EXPECT_EQ(r->pos.pos.x, n * 655360) << n;
        EXPECT_EQ(r->pos.pos.z, expectedZ[n - 1]) << n;
        EXPECT_EQ(r->velocity.z, -167 * n) << n;
        EXPECT_EQ(r->thinkDelay, 124 - n);
    }
}

// Drag 0.5 halves each component after the gravity step (arithmetic shifts):
// vz -167 -> -84, then -84 - 167 = -251 -> -126; vx 655360 -> 327680 -> 163840.
TEST_F(Flight, drag_halves_the_speed_after_each_step)
{
    dcb* r = fire(2, at(0, 0, 100));
    ASSERT_NE(r, nullptr);
    round_UpdateAll();
    EXPECT_EQ(r->pos.pos.x, 655360);
    EXPECT_EQ(r->velocity.x, 327680);
    EXPECT_EQ(r->velocity.z, -84);
    round_UpdateAll();
    EXPECT_EQ(r->pos.pos.x, 655360 + 327680);
    EXPECT_EQ(r->pos.pos.z, 100 * U - 84);
    EXPECT_EQ(r->velocity.x, 163840);
    EXPECT_EQ(r->velocity.z, -126);
}

// Above the water the wind is added before the drag and taken off after:
// ((655360 + 4096) x 0.5) - 4096 = 325632; vy (0 + 2048) / 2 - 2048 = -1024.
TEST_F(Flight, the_wind_carries_a_dragged_round_above_the_water_only)
{
    weather_Wind = {4096, 2048, 0};
    dcb* r = fire(2, at(0, 0, 100));
    round_UpdateAll();
    EXPECT_EQ(r->velocity.x, 325632);
    EXPECT_EQ(r->velocity.y, -1024);
    sky_WaterLevel = 200 * U; // now under water: the drag alone
    dcb* s = fire(2, at(0, 0, 100));
    round_UpdateAll();
    EXPECT_EQ(s->velocity.x, 327680);
    EXPECT_EQ(s->velocity.y, 0);
}

TEST_F(Flight, pitch_and_yaw_turn_the_velocity)
{
    // Straight up: all the speed in z; a quarter turn of yaw: all in y.
    dcb* up = fire(1, at(0, 0, 100, 0, 0x40000000));
    dcb* left = fire(1, at(0, 0, 100, 0x40000000, 0));
    ASSERT_TRUE(up && left);
    EXPECT_EQ(up->velocity.z, 655360);
    EXPECT_LE(std::abs(up->velocity.x), 1);
    EXPECT_EQ(left->velocity.y, 655360);
    EXPECT_LE(std::abs(left->velocity.x), 1);
}

TEST_F(Flight, a_round_without_gravity_flies_straight)
{
    dcb* r = fire(9, at(0, 0, 100));
    round_UpdateAll();
    round_UpdateAll();
    EXPECT_EQ(r->pos.pos.z, 100 * U);
    EXPECT_EQ(r->velocity.z, 0);
}

TEST_F(Flight, a_round_ends_when_its_life_runs_out)
{
    const Placement p = at(0, 0, 100);
    const int32_t slot = round_Fire(&p, nullptr, 1, nullptr, 0);
    ASSERT_GE(slot, 0);
    for (int n = 0; n < 124; n++)
        round_UpdateAll();
    EXPECT_EQ(round_IsLive(slot), 1); // its last update ran with life 1
    round_UpdateAll();
    EXPECT_EQ(round_IsLive(slot), 0);
}

TEST_F(Flight, a_round_below_one_unit_under_zero_height_is_freed)
{
    const Placement p = at(0, 0, -2);
    const int32_t slot = round_Fire(&p, nullptr, 1, nullptr, 0);
    round_UpdateAll();
    EXPECT_EQ(round_IsLive(slot), 0);
}

TEST_F(Flight, failures_are_told_from_slot_zero)
{
    const Placement p = at(0, 0, 100);
    EXPECT_EQ(round_Fire(&p, nullptr, 10, nullptr, 0), -1); // past the table
    EXPECT_EQ(round_Fire(&p, nullptr, -1, nullptr, 0), -1);
    EXPECT_EQ(round_Fire(nullptr, nullptr, 1, nullptr, 0), -1);
    // Instant kill zones make no round but queue their event at the origin.
    EXPECT_EQ(round_Fire(&p, nullptr, 7, nullptr, 0), -1);
    ASSERT_EQ(impact_QueueCount(), 1);
    EXPECT_EQ(impact_QueuedEvent(0)->kind, 12);
    EXPECT_EQ(impact_QueuedEvent(0)->point.z, 100 * U);
    // Some slot takes the value 0 as the slot of a live round.
    bool sawZero = false;
    for (int i = 0; i < ROUND_SLOTS; i++)
        sawZero |= round_Fire(&p, nullptr, 1, nullptr, 0) == 0;
    EXPECT_TRUE(sawZero);
    EXPECT_EQ(round_IsLive(0), 1);
}

TEST_F(Flight, the_513th_round_takes_the_oldest_slot_with_an_id_no_live_round_has)
{
    const Placement p = at(0, 0, 100);
    const int32_t first = round_Fire(&p, nullptr, 1, nullptr, 0);
    for (int i = 1; i < ROUND_SLOTS; i++)
        round_Fire(&p, nullptr, 1, nullptr, 0);
    for (int i = 0; i < ROUND_SLOTS; i++)
        EXPECT_EQ(round_IsLive(i), 1);
    round_UpdateAll();
    const int32_t again = round_Fire(&p, nullptr, 1, nullptr, 0);
    EXPECT_EQ(again, first);
    dcb* r = round_GetSlots() + again;
    EXPECT_EQ(r->thinkDelay, 124); // a fresh round, not the old one's remains
    // Local ids are the client slot (0 here) over nine bits of the counter:
    // every live round's id differs from the others'.
    EXPECT_LT(r->netId, 512u);
    for (int i = 0; i < ROUND_SLOTS; i++)
        if (i != again) {
            EXPECT_NE(round_GetSlots()[i].netId, r->netId) << i;
        }
    EXPECT_EQ(round_FindById(r->netId), r);
}

TEST_F(Flight, a_forced_id_names_the_round)
{
    const Placement p = at(0, 0, 100);
    round_IdentityWord = 0x1234;
    const int32_t slot = round_Fire(&p, nullptr, 1, nullptr, 0);
    round_IdentityWord = 0xFFFF;
    EXPECT_EQ(round_GetSlots()[slot].netId, 0x1234u);
    EXPECT_EQ(round_FindById(0x1234), round_GetSlots() + slot);
    EXPECT_EQ(round_FindById(0xBEEF), nullptr);
}

struct PelletCase {
    const char* name;
    int32_t ammo;
    int32_t rounds;
};

class Pellets : public Flight, public ::testing::WithParamInterface<PelletCase> {};

TEST_P(Pellets, come_by_the_spread_count_and_mark_the_shooter)
{
    const PelletCase& c = GetParam();
    dcb* shooter = make(1001, 0, 0, 0);
    const Placement p = at(0, 0, 100);
    const int32_t last = round_Fire(&p, shooter, c.ammo, nullptr, 0);
    int live = 0;
    for (int i = 0; i < ROUND_SLOTS; i++)
        live += round_IsLive(i);
    EXPECT_EQ(live, c.rounds);
    EXPECT_EQ(last < 0, c.rounds == 0);
    // Fired this update, and not silenced.
    EXPECT_TRUE(shooter->flags & 0x8000000);
    EXPECT_TRUE(shooter->flags & 0x4000);
}

INSTANTIATE_TEST_SUITE_P(Shotgun, Pellets,
                         ::testing::Values(PelletCase{"a_count_of_0_fires_one", 4, 1},
                                           PelletCase{"a_count_of_40_fires_32", 5, 32},
                                           PelletCase{"a_negative_count_fires_none", 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Flight, a_shooter_gives_the_round_its_team_tracer_and_recoil)
{
    dcb* shooter = make(1001, 0, 0, 0);
    shooter->team = 2;
    const Placement p = at(0, 0, 100);
    dcb* r = round_GetSlots() + round_Fire(&p, shooter, 1, nullptr, 0);
    EXPECT_EQ(r->team, 2);
    EXPECT_EQ(r->tracerColour, 0xB9FFA0A0u);
    EXPECT_EQ(r->user, shooter);
    EXPECT_EQ(round_FreshMark(r), 1u);
    EXPECT_EQ(shooter->prevPos.ang[2], 0x4000000u);
    round_UpdateAll();
    EXPECT_EQ(round_FreshMark(r), 0u);
}

// ---- hits and damage

class Damage : public Flight {
protected:
    void SetUp() override
    {
        Flight::SetUp();
        standin_Clear();
        bones = boneModel({{{0, 1, 0}, 0.5f}});
    }
    // A person with the test item (10 hit points) whose one bone stands on the firing line.
    dcb* target(int32_t x, uint8_t team)
    {
        dcb* p = make(1001, x, 0, 0);
        p->model = &bones->rec;
        p->radius = 3 * U / 2;
        p->hp = 100;
        p->team = team;
        return p;
    }
    std::unique_ptr<Model> bones;
};

// The bone is posed by the person's skeleton; a round along the line at bone height hits it.
TEST_F(Damage, a_round_that_hits_a_person_takes_its_impact_damage_and_stops)
{
    dcb* shooter = make(1001, 0, 0, 0);
    dcb* p = target(15, 0);
    const Placement from = at(0, 0, 1);
    const int32_t slot = round_Fire(&from, shooter, 8, nullptr, 0);
    round_UpdateAll();
    round_UpdateAll();
    EXPECT_EQ(p->hp, 70);
    EXPECT_EQ(round_IsLive(slot), 0);
    EXPECT_EQ(round_GetLastHit()->hit, p);
    EXPECT_EQ(round_GetLastHit()->shooter, shooter);
    EXPECT_EQ(round_GetLastHit()->damage, 30);
    EXPECT_EQ(p->lastAttacker, uint32_t(dcb_Index(shooter) + 1));
}

struct OwnerCase {
    const char* name;
    int32_t multiplayer, owns;
    uint32_t option;
    uint8_t shooterTeam, targetTeam;
    int16_t hpAfter;
    bool lastHitFilled;
};

// Hit points change only where the simulation is owned; in multiplayer with
// option 0x200 a team-mate is spared but the round still stops.
const OwnerCase kOwners[] = {
    {"single_player", 0, 1, 0x4204, 1, 1, 70, true},
    {"host_other_team", 1, 1, 0x200, 1, 2, 70, true},
    {"host_team_mate_spared", 1, 1, 0x200, 1, 1, 100, false},
    {"host_team_mate_without_the_option", 1, 1, 0, 1, 1, 70, true},
    {"client_shows_but_does_not_decide", 1, 0, 0, 1, 2, 100, true},
};

class Ownership : public Damage, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(Ownership, decides_damage_and_sparing)
{
    const OwnerCase& c = GetParam();
    net_MultiplayerGame = c.multiplayer;
    net_OwnsSimulation = c.owns;
    game_StartSettings.optionWord = c.option;
    dcb* shooter = make(1001, 0, 0, 0);
    shooter->team = c.shooterTeam;
    dcb* p = target(15, c.targetTeam);
    const Placement from = at(0, 0, 1);
    const int32_t slot = round_Fire(&from, shooter, 8, nullptr, 0);
    round_UpdateAll();
    round_UpdateAll();
    EXPECT_EQ(p->hp, c.hpAfter);
    EXPECT_EQ(round_IsLive(slot), 0); // stopped at the person in every case
    EXPECT_EQ(round_GetLastHit()->hit == p, c.lastHitFilled);
    net_MultiplayerGame = 0;
    net_OwnsSimulation = 1;
}

INSTANTIATE_TEST_SUITE_P(Rounds, Ownership, ::testing::ValuesIn(kOwners),
                         [](const auto& info) { return std::string(info.param.name); });

struct PartCase {
    const char* name;
    uint32_t node, surface;
    int32_t damage; // taken
    int32_t stops;  // round_DamageObject's result
};

const PartCase kParts[] = {
    {"a_head_hit_doubles", 14, 0, 60, 1},           {"the_other_head_part_does_not", 13, 0, 30, 1},
    {"flesh_lets_the_round_go_on", 0, 19, 30, 0},   {"cloth_lets_the_round_go_on", 0, 16, 30, 0},
    {"foliage_lets_the_round_go_on", 0, 17, 30, 0}, {"water_lets_the_round_go_on", 0, 7, 30, 0},
    {"glass_lets_the_round_go_on", 0, 15, 30, 0},   {"wood_stops_it", 0, 3, 30, 1},
};

class Parts : public Damage, public ::testing::WithParamInterface<PartCase> {};

TEST_P(Parts, give_damage_and_passage)
{
    const PartCase& c = GetParam();
    const Placement from = at(0, 0, 1);
    dcb* r = round_GetSlots() + round_Fire(&from, nullptr, 8, nullptr, 0);
    dcb* p = target(15, 0);
    RoundRay seg{};
    seg.hitNode = c.node;
    seg.surface = c.surface;
    EXPECT_EQ(round_DamageObject(r, p, &seg), c.stops);
    EXPECT_EQ(p->hp, 100 - c.damage);
    EXPECT_EQ(round_GetLastHit()->hitPart, int32_t(c.node));
}

INSTANTIATE_TEST_SUITE_P(Rounds, Parts, ::testing::ValuesIn(kParts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Damage, armour_and_spawn_protection_take_the_damage_away)
{
    const Placement from = at(0, 0, 1);
    dcb* r = round_GetSlots() + round_Fire(&from, nullptr, 8, nullptr, 0);
    dcb* p = target(15, 0);
    RoundRay seg{};
    p->spawnProtect = 1;
    round_DamageObject(r, p, &seg);
    EXPECT_EQ(p->hp, 100);
    p->spawnProtect = 0;
    ItemDef armoured = *p->itemDef;
    armoured.armour1 = 31; // above the 30 of the round
    p->itemDef = &armoured;
    round_DamageObject(r, p, &seg);
    EXPECT_EQ(p->hp, 100);
    armoured.armour1 = -1; // 0xFFFF: never damaged
    round_DamageObject(r, p, &seg);
    EXPECT_EQ(p->hp, 100);
    armoured.armour1 = 30;
    round_DamageObject(r, p, &seg);
    EXPECT_EQ(p->hp, 70);
}

// Energy = mass x speed^2 (speed in units an update). A round of mass 0.004
// at 10 units has 0.4 against the 4.0 of cloth: it is spent.
TEST_F(Damage, penetration_slows_a_heavy_round_and_spends_a_light_one)
{
    const Placement from = at(0, 0, 100);
    const int32_t light = round_Fire(&from, nullptr, 8, nullptr, 0);
    round_Penetrate(0x40000, round_GetSlots() + light);
    EXPECT_EQ(round_IsLive(light), 0);

    dcb* heavy = round_GetSlots() + round_Fire(&from, nullptr, 1, nullptr, 0);
    round_BulletMass(heavy) = 0x10000;
    // Mass 1.0 at 10 units: E = (65536 x (655360^2 >> 16)) >> 16 = 6553600 (100.0);
    // 96.0 left: new = isqrt(6291456) = 2508 << 8 = 642048, old = 2560 << 8 =
    // 655360; factor (642048 << 16) / 655360 = 64204; 655360 x 64204 >> 16 = 642040.
    round_Penetrate(0x40000, heavy);
    EXPECT_EQ(heavy->velocity.x, 642040);
}

TEST_F(Damage, arming_counts_from_the_arming_age_itself)
{
    // GRENADE: arm_age 1 second = 62 updates, max_age 4 seconds = 248.
    const Placement from = at(0, 0, 100);
    dcb* r = round_GetSlots() + round_Fire(&from, nullptr, 3, nullptr, 0);
    dcb* p = target(15, 0);
    RoundRay seg{};
    seg.hitIndex = uint32_t(dcb_Index(p));
    r->thinkDelay = 248 - 61; // age 61: not armed
    round_HitPerson(r, 0, 0, 0, &seg, &seg, nullptr);
    EXPECT_EQ(impact_QueueCount(), 0);
    EXPECT_EQ(r->thinkDelay, 0); // an unarmed one that hits a person still ends there
    r = round_GetSlots() + round_Fire(&from, nullptr, 3, nullptr, 0);
    r->thinkDelay = 248 - 62; // age 62: armed
    round_HitPerson(r, 0, 0, 0, &seg, &seg, nullptr);
    EXPECT_EQ(impact_QueueCount(), 1);
    // On terrain and objects an unarmed grenade is a dud: freed, nothing queued.
    const int32_t dud = round_Fire(&from, nullptr, 3, nullptr, 0);
    round_GetSlots()[dud].thinkDelay = 248 - 10;
    round_HitTerrain(round_GetSlots() + dud, 0, 0, 0);
    EXPECT_EQ(round_IsLive(dud), 0);
    EXPECT_EQ(impact_QueueCount(), 1);
}

TEST_F(Damage, a_glass_face_of_a_building_breaks_and_the_round_goes_through_slower)
{
    auto glass = faceModel(FACE_TWOSIDED, 15, 1); // the glass on node 1
    dcb* b = building(10, 0, 1, &glass->rec);
    b->hp = 500;
    const Placement from = at(0, 0, 1);
    dcb* heavy = round_GetSlots() + round_Fire(&from, nullptr, 1, nullptr, 0);
    round_BulletMass(heavy) = 0x10000;
    // Mass 1.0 at 10 units an update: 100.0 of energy against the 20.0 of glass.
    // From x = 5 the step to x = 15 crosses the pane at x = 10.
    heavy->pos.pos.x = 5 * U;
    heavy->pos.pos.y = U / 2; // off the pane's diagonal
    round_UpdateAll();
    EXPECT_EQ(b->brokenParts, 0x2u);
    EXPECT_EQ(b->hp, 500); // impact damage 0 of the default record
    EXPECT_EQ(round_IsLive(int32_t(heavy - round_GetSlots())), 1);
    // sqrt(80) / sqrt(100): 10 units an update become about 8.94.
    EXPECT_NEAR(heavy->velocity.x, 586000, 1000);
}

// The AI keeps the motion of the last round that hit: the wreck blast throws its debris along it.
TEST_F(Damage, an_object_with_an_ai_block_keeps_the_hitting_rounds_motion)
{
    auto glass = faceModel(FACE_TWOSIDED, 15, 1);
    dcb* b = building(10, 0, 1, &glass->rec);
    b->hp = 500;
    Aidata* ai = bms_AllocAidata(b);
    ASSERT_NE(ai, nullptr);
    const Placement from = at(0, 0, 1);
    dcb* r = round_GetSlots() + round_Fire(&from, nullptr, 1, nullptr, 0);
    r->pos.pos.x = 5 * U;
    r->pos.pos.y = U / 2;
    r->spin[0] = 11;
    r->spin[1] = 22;
    r->spin[2] = 33;
    r->spin[3] = 44;
    const GameVector v = r->velocity;
    round_UpdateAll();
    ASSERT_EQ(b->brokenParts, 0x2u) << "the round reached the pane";
    EXPECT_EQ(ai->lastHitMotion.x, v.x); // along x, before the pane slows it
    EXPECT_EQ(ai->lastHitMotion.y, v.y);
    EXPECT_EQ(ai->lastHitWords[0], 11u);
    EXPECT_EQ(ai->lastHitWords[1], 22u);
    EXPECT_EQ(ai->lastHitWords[2], 33u);
}

} // namespace

namespace {

struct TracerCase {
    const char* name;
    int32_t speed;    // Fixed16 units an update, along x
    int32_t distance; // Fixed16, from the viewpoint along x
    int32_t scale, width;
};

// Scale: 0 below 2115, else (speed - 2114) << 16 / 1353001, at most 65535.
// Width: 0 within 10 units, 65535 from 1280 on, between (d - 10 units) << 16 / 1280 units.
const TracerCase kTracers[] = {
    {"slow_and_near", 2114, 5 * U, 0, 0},
    {"just_fast_enough", 2115, 10 * U, 0, 0},
    {"fast", 2114 + 13530, 0x28A0000, 655, 32768},
    {"very_fast_and_far", 2114 + 2 * 1353001, 1300 * U, 65535, 65535},
};

class Tracers : public Rounds, public ::testing::WithParamInterface<TracerCase> {};

TEST_P(Tracers, set_their_channels_from_speed_and_distance)
{
    const TracerCase& c = GetParam();
    dcb r{};
    r.velocity = {c.speed, 0, 0};
    r.pos.pos = {c.distance, 0, 0};
    render_MainView.pos = {0, 0, 0};
    EXPECT_EQ(trcr_PoseCallback(&r), c.width);
    const int32_t scale = model_FindChannel("TRACER_SCALE"), width = model_FindChannel("TRACER_WIDTH");
    ASSERT_GT(scale, 0);
    ASSERT_GT(width, 0);
    EXPECT_EQ(model_ChannelValues[scale], c.scale);
    EXPECT_EQ(model_ChannelValues[width], c.width);
}

INSTANTIATE_TEST_SUITE_P(Rounds, Tracers, ::testing::ValuesIn(kTracers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
