// Impacts, blasts and damage zones.
#include "world/rounds/blast.h"
#include "world/rounds/tests/rounds_fixture.h"
#include "world/rounds/zone.h"

using namespace roundtest;

namespace {

// Tests here put persons, vehicles or a building near a point, queue an impact there and let
// impact_ProcessQueue deal the damage, which is read back from the hit points. Blasts and zones
// are checked by what they leave in the impact queue and the zone lists. Network mode and zone
// lists are global state, so the set-up clears the lists and the tests that change the mode put it
// back.
class Impacts : public Rounds {
protected:
    void SetUp() override
    {
        Rounds::SetUp();
        // The tests refer to these by position: 0 DEFAULT, 1 SATCHEL, 2 KNIFE, 3 BULLETS. A
        // definition inserted in between would shift the numbers passed to queue.
        loadAmmo({"ammo DEFAULT",
                  "velocity 62",
                  "max_age 1",
                  "end", //
                  "ammo SATCHEL",
                  "max_age 1",
                  "kztype rounds_kz_Satchel",
                  "kz_damage 100",
                  "end", // 1
                  "ammo KNIFE",
                  "max_age 1",
                  "kztype rounds_kz_Knife",
                  "kz_damage 1",
                  "kz_maxradius 2",
                  "end", // 2
                  "ammo BULLETS",
                  "max_age 1",
                  "kztype rounds_kz_Bullets",
                  "kz_damage 100",
                  "kz_minradius 2",
                  "kz_maxradius 6",
                  "end"}); // 3
        cube = boneModel({{{0, 1, 0}, 0.5f}});
        dcb_ClearTimedZones();
        dcb_ResetBlastZones();
        dcb_ResetFlaggedZones();
    }
    // 10000 hit points exceed the damage expected of a person in these tests, so the loss can be
    // read off exactly. The model belongs to the fixture; the person only points at it.
    dcb* soldier(int32_t x, int32_t y, uint8_t team)
    {
        dcb* p = make(1001, x, y, 0);
        p->model = &cube->rec;
        p->radius = U;
        p->hp = 10000;
        p->team = team;
        return p;
    }
    // The kind is copied from the ammunition's kill zone type, so the definitions loaded in SetUp
    // decide how the impact behaves.
    void queue(int32_t ammo, int32_t x, int32_t y, dcb* owner)
    {
        ImpactEvent e{};
        e.point = {x, y, 0};
        e.ammo = ammodef_Get(ammo);
        e.kind = e.ammo->killZoneType;
        e.owner = owner;
        ASSERT_EQ(impact_Append(&e), 1);
    }
    std::unique_ptr<Model> cube;
};

TEST_F(Impacts, the_thirty_first_event_of_an_update_is_dropped_and_processing_empties_the_queue)
{
    for (int i = 0; i < IMPACT_QUEUE_SIZE; i++)
        impact_Queue(KZ_NULL, 0, 0, 0, nullptr);
    EXPECT_EQ(impact_QueueCount(), 30);
    // A different kind is used for the surplus event, so that the check of the last place shows it
    // has not overwritten the thirtieth.
    impact_Queue(KZ_M406HE, 0, 0, 0, nullptr);
    EXPECT_EQ(impact_QueueCount(), 30);
    EXPECT_EQ(impact_QueuedEvent(29)->kind, KZ_NULL);
    impact_ProcessQueue();
    EXPECT_EQ(impact_QueueCount(), 0);
}

// A satchel (reach 12 units, base 6144): (12 - d) / 12 x 6144, at least 192, nothing at 12.
struct SatchelCase {
    const char* name;
    int32_t distance; // Fixed16, along x
    int32_t damage;
};

// One step inside the reach the formula gives 6144 / 786432, less than one point, so the minimum
// of 192 decides; at the reach itself the minimum no longer applies.
const SatchelCase kSatchel[] = {
    {"at_the_point", 0, 6144},
    {"halfway", 6 * U, 3072},
    {"just_inside_the_reach", 12 * U - 1, 192},
    {"at_the_reach", 12 * U, 0},
};

class Satchel : public Impacts, public ::testing::WithParamInterface<SatchelCase> {};

TEST_P(Satchel, hurts_a_person_by_distance)
{
    const SatchelCase& c = GetParam();
    dcb* p = soldier(0, 0, 2);
    // soldier takes whole units, but one case lies a single Fixed16 step inside the reach, so x is
    // set directly.
    p->pos.pos.x = c.distance;
    queue(1, 0, 0, nullptr);
    impact_ProcessQueue();
    EXPECT_EQ(p->hp, 10000 - c.damage);
    if (c.damage) {
        EXPECT_TRUE(p->flags & 0x400);
        // A grenade death 228 + side, or (4 to 8 units away, one time in four) death by fire.
        EXPECT_GE(p->deathAnim, 228);
        // Grenade deaths span 228 to 231 for sides 0 to 3, and 232 is death by fire, so the range
        // covers both outcomes of the random choice.
        EXPECT_LE(p->deathAnim, 232);
    }
}

// The case names become part of the test names, for which googletest needs unique names of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Impacts, Satchel, ::testing::ValuesIn(kSatchel),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Impacts, a_satchel_at_a_vehicle_deals_0x8000)
{
    dcb* v = make(2000, 0, 0, 0);
    ASSERT_NE(v, nullptr);
    v->model = &cube->rec;
    v->radius = U;
    v->hp = 20000;
    queue(1, 0, 0, nullptr);
    impact_ProcessQueue();
    // The result is -12768: hit points go below 0 and are not held there.
    EXPECT_EQ(v->hp, 20000 - 32768);
}

TEST_F(Impacts, a_knife_hurts_a_person_in_reach_and_never_its_attacker)
{
    // The attacker stands on the impact point itself, so only being the owner spares him. The far
    // man, at 5 units, is outside the maximum radius of 2.
    dcb* attacker = soldier(0, 0, 1);
    dcb* victim = soldier(1, 0, 2);
    dcb* far = soldier(5, 0, 2);
    queue(2, 0, 0, attacker);
    impact_ProcessQueue();
    // The loss expected is 1536, not the kz_damage of 1 in the definition.
    EXPECT_EQ(victim->hp, 10000 - 1536);
    EXPECT_EQ(attacker->hp, 10000);
    EXPECT_EQ(far->hp, 10000);
    // Both bits must be set, 0x10000 as well as 0x400; a plain truth test of the mask would pass
    // with either one.
    EXPECT_TRUE((victim->flags & 0x10400) == 0x10400);
    // A knife death of the torso (part 2, row 1): 168 + 4 + side.
    EXPECT_GE(victim->deathAnim, 172);
    EXPECT_LE(victim->deathAnim, 175);
}

TEST_F(Impacts, in_single_player_a_blast_spares_the_owners_team_mates_but_not_the_owner)
{
    // Mate and enemy are both 2 units from the point, so the team is the only thing that can make
    // their results differ.
    dcb* owner = soldier(0, 0, 1);
    dcb* mate = soldier(2, 0, 1);
    dcb* enemy = soldier(0, 2, 2);
    queue(1, 0, 0, owner);
    impact_ProcessQueue();
    EXPECT_LT(owner->hp, 10000);
    EXPECT_EQ(mate->hp, 10000);
    EXPECT_LT(enemy->hp, 10000);
}

TEST_F(Impacts, in_multiplayer_team_mates_are_spared_only_with_option_0x200)
{
    net_MultiplayerGame = 1;
    dcb* owner = soldier(0, 0, 1);
    dcb* mate = soldier(2, 0, 1);
    game_StartSettings.optionWord = 0;
    queue(1, 0, 0, owner);
    impact_ProcessQueue();
    EXPECT_LT(mate->hp, 10000);
    // The first blast has already hurt the mate, so the second is judged against what was left,
    // not against 10000.
    const int16_t after = mate->hp;
    game_StartSettings.optionWord = 0x200;
    queue(1, 0, 0, owner);
    impact_ProcessQueue();
    EXPECT_EQ(mate->hp, after);
    net_MultiplayerGame = 0;
}

// Bullets: 100 within 2 units, falling linearly to 0 at 6: at 4 units half.
TEST_F(Impacts, a_kill_zone_falls_off_between_its_radii)
{
    // At 1 unit the full 100 applies, at 4 units (6 - 4) / (6 - 2) x 100 = 50, and at 7 units
    // nothing. The three stand in different directions, so the fall-off is seen on both axes.
    dcb* near = soldier(1, 0, 2);
    dcb* mid = soldier(0, 4, 2);
    dcb* out = soldier(0, -7, 2);
    queue(3, 0, 0, nullptr);
    impact_ProcessQueue();
    EXPECT_EQ(near->hp, 10000 - 100);
    EXPECT_EQ(mid->hp, 10000 - 50);
    EXPECT_EQ(out->hp, 10000);
}

TEST_F(Impacts, spawn_protection_keeps_a_person_out_of_every_impact)
{
    dcb* p = soldier(0, 0, 2);
    p->spawnProtect = 1;
    // Two kinds of kill zone are queued at the person's own position, where either would hurt an
    // unprotected person.
    queue(1, 0, 0, nullptr);
    queue(3, 0, 0, nullptr);
    impact_ProcessQueue();
    EXPECT_EQ(p->hp, 10000);
}

TEST_F(Impacts, a_multiplayer_client_leaves_hit_points_to_the_host)
{
    net_MultiplayerGame = 1;
    // A client is a multiplayer game in which this machine does not own the simulation; both
    // values are needed. The vehicle, 3 units away, is well inside the satchel's reach of 12.
    net_OwnsSimulation = 0;
    dcb* p = soldier(0, 0, 2);
    dcb* v = make(2000, 0, 3, 0);
    v->model = &cube->rec;
    v->radius = U;
    v->hp = 200;
    queue(1, 0, 0, nullptr);
    impact_ProcessQueue();
    EXPECT_EQ(p->hp, 10000);
    EXPECT_EQ(v->hp, 200);
    net_MultiplayerGame = 0;
    net_OwnsSimulation = 1;
}

// ---- blasts and zones

TEST_F(Impacts, a_blast_queues_its_impact_and_records_a_zone_of_200_units)
{
    const GameVector p{10 * U, 20 * U, 3 * U};
    dcb_BlastAt(nullptr, &p, 20);
    ASSERT_EQ(impact_QueueCount(), 1);
    EXPECT_EQ(impact_QueuedEvent(0)->kind, KZ_M406HE);
    EXPECT_EQ(impact_QueuedEvent(0)->point.y, 20 * U);
    ASSERT_EQ(dcb_ZoneCount(ZONE_LIST_A), 1);
    const DamageZone* z = dcb_ZoneAt(ZONE_LIST_A, 0);
    // The zone is a box around the point: x runs from 10 - 200 = -190 units, and z ends at 3 + 200
    // = 203.
    EXPECT_EQ(z->minX, 10 * U - 200 * U);
    EXPECT_EQ(z->maxZ, 3 * U + 200 * U);
    EXPECT_EQ(z->kind, 0u);
    // A burst makes no impact event, but its zone.
    dcb_BurstAt(nullptr, &p, 0);
    EXPECT_EQ(impact_QueueCount(), 1);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), 2);
    dcb_ResetBlastZones();
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), 0);
}

TEST_F(Impacts, blasts_draw_their_fragments_random_numbers_only_in_single_player)
{
    // No fragment ammunition exists, so no fragment round is made; the
    // stream still moves by three numbers a fragment: 4 + 4 of a count of 20.
    const GameVector p{0, 0, 0};
    math_RandomState = 1;
    dcb_BlastAt(nullptr, &p, 20);
    const uint32_t single = math_RandomState;
    uint32_t expected = 1;
    // Starting again from the same seed and drawing 24 numbers gives the state the blast must have
    // left; one draw more or less would show.
    math_RandomState = 1;
    for (int i = 0; i < 8 * 3; i++)
        math_Random();
    expected = math_RandomState;
    EXPECT_EQ(single, expected);
    for (int i = 0; i < ROUND_SLOTS; i++)
        EXPECT_EQ(round_IsLive(i), 0);
    net_MultiplayerGame = 1;
    // In multiplayer the seed must come through unchanged.
    math_RandomState = 1;
    dcb_BlastAt(nullptr, &p, 20);
    EXPECT_EQ(math_RandomState, 1u);
    net_MultiplayerGame = 0;
}

TEST_F(Impacts, clients_record_no_zones)
{
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 0;
    const GameVector p{0, 0, 0};
    // One call for each list: the blast would record in list A, the second call in list B and the
    // third in the timed table.
    dcb_BlastAt(nullptr, &p, 0);
    dcb_AddDamageZone(0, 0, 0, U, 1, 0, 1, 0);
    dcb_AddTimedDamageZone(&p, U, 1, 2, nullptr, 62);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), 0);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_B), 0);
    EXPECT_EQ(dcb_ZoneCount(ZONE_TIMED), 0);
    net_MultiplayerGame = 0;
    net_OwnsSimulation = 1;
}

TEST_F(Impacts, a_timed_zone_on_a_full_table_is_dropped_and_the_lists_stay_empty)
{
    // The zones are added without any ageing in between, so they share one lifetime and later run
    // out together.
    for (int i = 0; i < ZONE_TABLE_SIZE; i++)
        dcb_AddDamageZone(0, 0, 0, U, 0, ZONE_FLAG_TIMED, 0, uint32_t(i));
    EXPECT_EQ(dcb_ZoneCount(ZONE_TIMED), 255);
    EXPECT_EQ(dcb_ZoneAt(ZONE_TIMED, 0)->lifetime, 31u);
    // The surplus zone must not spill over into list A or B either, which the counts below check.
    dcb_AddDamageZone(0, 0, 0, U, 0, ZONE_FLAG_TIMED, 0, 999);
    EXPECT_EQ(dcb_ZoneCount(ZONE_TIMED), 255);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), 0);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_B), 0);
    // Ageing frees them after their 31 updates.
    for (int i = 0; i < 30; i++)
        dcb_AgeTimedZones();
    EXPECT_EQ(dcb_ZoneCount(ZONE_TIMED), 255);
    dcb_AgeTimedZones();
    EXPECT_EQ(dcb_ZoneCount(ZONE_TIMED), 0);
    // Without the timed flag, and with 1 as the last argument but one, the zone goes to list B.
    dcb_AddDamageZone(0, 0, 0, U, 0, 0, 1, 7);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_B), 1);
    dcb_ResetFlaggedZones();
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_B), 0);
}

struct DeathCase {
    int32_t part, side, mode, anim;
};

TEST(DeathAnims, come_from_the_part_side_and_mode)
{
    // For mode 1 the number is 168 + 4 x row + side, where several parts can share a row: part 13
    // is in row 2, so side 2 gives 168 + 8 + 2 = 178, and part 18 is in row 14, so side 3 gives
    // 227. The grenade row is 228 + side.
    const DeathCase rows[] = {
        {13, 2, 1, 178},      // "death_bullet_head_back"
        {40, 1, 1, 169},      // a part past 31 counts as 0
        {0, 3, 1, 171},       // part 0: 168 + side
        {18, 3, 1, 227},      // "death_bullet_leftfoot_left"
        {16, 0, 1, 168 + 28}, // the right hand
        {29, 1, 1, 173},      // torso again
        {5, 7, 1, 180},       // a side of 4 or more counts as 0
        {0, 2, 2, 230},       // grenade
        {9, 1, 3, 232},       // fire
        {9, 1, 4, 233},       // pungi
        {9, 1, 5, 234},       // drowned
        {9, 1, 9, 168},       // any other mode
    };
    for (const DeathCase& r : rows)
        EXPECT_EQ(dcb_PickDeathAnim(nullptr, r.part, r.side, r.mode), r.anim) << r.part << " " << r.side;
}

TEST_F(Impacts, a_glass_part_breaks_once_and_only_for_parts_1_to_31)
{
    // Surface 15 is what ray_NodeBreakable looks for, so this model's node counts as glass.
    auto glass = faceModel(FACE_TWOSIDED, 15, 1);
    dcb* b = building(0, 0, 0, &glass->rec);
    const GameVector at{0, 0, 0}, dir{U, 0, 0};
    // Parts outside 1..31 have no bit; nothing is played or set.
    dcb_BreakGlassPart(b, 0, &dir, &at);
    dcb_BreakGlassPart(b, 32, &dir, &at);
    dcb_BreakGlassPart(b, -1, &dir, &at);
    EXPECT_EQ(b->brokenParts, 0u);
    // A blast breaks the breakable node (its face is glass) within reach and records a zone of 20.
    ImpactEvent e{};
    e.kind = KZ_M406HE;
    e.point = {U, 0, 0};
    impact_ReactBlast(b, &e, U, 10 * U);
    // 0x2 is bit 1, so node 1 is the part that broke; the bit number is the part number.
    EXPECT_EQ(b->brokenParts, 0x2u);
    ASSERT_EQ(dcb_ZoneCount(ZONE_LIST_A), 1);
    // The width is twice the zone's 20 units, as the box reaches that far to both sides.
    EXPECT_EQ(dcb_ZoneAt(ZONE_LIST_A, 0)->maxX - dcb_ZoneAt(ZONE_LIST_A, 0)->minX, 40 * U);
    // The same blast again finds the bit set and must add no second zone.
    impact_ReactBlast(b, &e, U, 10 * U);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), 1); // broken already
}

} // namespace
