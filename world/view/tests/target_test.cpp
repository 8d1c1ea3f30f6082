// Target acquisition: scores, cones, candidate filters, the candidate list's
// limit and the line tests that decide what can be seen or hit.
#include "mission/events/trigger.h"
#include "platform/crt.h"
#include "world/classes/classfn.h"
#include "world/classes/tests/ordnance_fixture.h"
#include "world/objects/ray.h"
#include "world/objects/tests/collision_models.h"

#include <algorithm>
#include <tuple>

namespace {

using ordtest::SKY;
using ordtest::U;

// One degree when a full turn is 2^32: 4294967296 / 360 is 11930464.7, cut to a whole number.
constexpr uint32_t kDegree = 11930464;

// Shared set-up for the tests below: a seeker of team 1 and persons who are by default of team 2,
// all at height SKY, so that a test states just the flags, ranges and positions it is about.
class Targets : public ordtest::Ordnance {
protected:
    // A seeker at (x, y, SKY) looking along +x, no owner.
    Seeker seeker(uint32_t flags, int32_t scoring, int32_t x = 0, int32_t y = 0)
    {
        // The Seeker holds a pointer to this member, so a second call of seeker() also moves the
        // eye of a seeker made earlier in the same test.
        eye = {{x * U, y * U, SKY * U}, {0, 0, 0}};
        // Ranges, angle limits, owner and result count start at zero; a test that needs a cone or
        // the all-round test must set its range itself.
        Seeker s{};
        s.placement = &eye;
        s.flags = flags;
        s.scoring = scoring;
        s.team = 1;
        return s;
    }
    dcb* person(int32_t x, int32_t y, uint8_t team = 2)
    {
        dcb* p = at(ordtest::ID_SOLDIER, x, y, SKY, team);
        p->hp = 100;
        return p;
    }
    Placement eye{};
};

// Second row: the larger offset 0x10000000 plus 5/16 of 0x08000000, which is 0x02800000, gives
// 0x12800000. The third row has the pitch as the larger one and a negative yaw, whose sign must
// not count: 0x20000000 + 0x05000000. The last row has a yaw whose magnitude does not fit a signed
// 32-bit integer, so the measure has to be unsigned.
TEST_F(Targets, the_angle_measure_is_the_larger_offset_and_five_sixteenths_of_the_smaller)
{
    const struct {
        int32_t yaw, pitch;
        uint32_t measure;
    } rows[] = {{0, 0, 0},
                {0x10000000, 0x08000000, 0x12800000},
                {-0x10000000, 0x20000000, 0x25000000},
                {int32_t(0x80000000u), 0, 0x80000000u}};
    for (const auto& r : rows) {
        OrdAngles a{};
        a.yaw = r.yaw;
        a.pitch = r.pitch;
        EXPECT_EQ(target_AngleMeasure(&a), r.measure) << r.yaw << " " << r.pitch;
    }
}

// Kinds of candidate for the score table. The test body turns each into a record by choosing the
// item and then setting the update function, flags or item definition.
enum class Cand { plain, missile, wetOrg1, dryOrg1, netVehicle, fast, fastNet, org1Hunted, noItem };

// One row of the table: the scoring kind and candidate, the distance and angle measure handed
// straight to target_Score, and the score expected. The name becomes part of the test's name, so
// it must be unique and hold just letters, digits and underscores.
struct ScoreRow {
    const char* name;
    int32_t scoring;
    Cand cand;
    Fixed16 distance;
    uint32_t measure;
    uint32_t roundAngle;
    int32_t score;
};

class Scores : public Targets, public ::testing::WithParamInterface<ScoreRow> {};

// target_Score takes the distance and the measure as arguments, so the candidate's real place, 10
// units ahead, need not agree with the row. This test checks the ranking rule without the cone and
// line tests.
TEST_P(Scores, each_scoring_kind_ranks_as_its_rule_says)
{
    const ScoreRow& row = GetParam();
    dcb* c = nullptr;
    switch (row.cand) {
    case Cand::missile:
        c = at(ordtest::ID_STINGER, 10, 0);
        break;
    case Cand::netVehicle:
        c = at(ordtest::ID_JEEP, 10, 0);
        c->flags |= DCB_NETPLAYER;
        break;
    case Cand::noItem:
        c = at(ordtest::ID_JEEP, 10, 0);
        c->itemDef = nullptr;
        break;
    default:
        c = person(10, 0);
        break;
    }
    // The Org1 kinds are ordinary persons whose update function is replaced; the wet and hunted
    // kinds add one flag each on top, the first in the record and the second in its AI data.
    if (row.cand == Cand::wetOrg1 || row.cand == Cand::dryOrg1 || row.cand == Cand::org1Hunted)
        c->update = person_UpdateOrg1;
    if (row.cand == Cand::wetOrg1)
        c->flags |= 0x20000;
    if (row.cand == Cand::org1Hunted)
        c->aidata->flags |= 0x10000;
    if (row.cand == Cand::fast || row.cand == Cand::fastNet)
        c->flags |= 0x4000;
    if (row.cand == Cand::fastNet)
        c->flags |= DCB_NETPLAYER;
    // Set for each candidate so that a heat-based score can be told from a purely angular one: the
    // "heat" row expects exactly 40 above its angle part.
    c->heatSig = 40;
    Seeker s = seeker(0, row.scoring);
    s.roundAngle = row.roundAngle;
    EXPECT_EQ(target_Score(&s, c, row.distance, row.measure), row.score);
}

constexpr uint32_t kSmall = 0x1000;
// This is 80 x 11930464 = 954437120 plus one, the first measure past 80 degrees in units of
// kDegree.
constexpr uint32_t kPastEighty = 954437121;
constexpr int32_t X = TARGET_EXCLUDED;

// Larger scores rank first, so distance counts against a candidate. At 10 units (655360) "nearest"
// is -655360 and "aside", past 80 degrees, is twice that, -1310720. "person_first" is 0x40000000
// less a quarter of the distance: 0x40000000 - 0x28000 = 0x3FFD8000. "vehicle_netplayer" is
// 0x20000000 less an eighth: 0x20000000 - 0x14000 = 0x1FFEC000. The weighted rows are multiples of
// the 99 worked out below: 198 is 2 x 99, 594 is 6 x 99 and 1188 is 12 x 99.
INSTANTIATE_TEST_SUITE_P(
    Table, Scores,
    ::testing::Values(ScoreRow{"none", 0, Cand::plain, 10 * U, kSmall, 0, 0},
                      ScoreRow{"nearest", 1, Cand::plain, 10 * U, kSmall, 0, -655360},
                      ScoreRow{"unknown_kind", 12, Cand::plain, 10 * U, kSmall, 0, -655360},
                      ScoreRow{"missiles_first", 2, Cand::missile, 16 * U, kSmall, 0, 0x0FFF0000},
                      ScoreRow{"wet_excluded", 4, Cand::wetOrg1, 16 * U, kSmall, 0, X},
                      // f = ((0x100 x 65535 + 0x10000) << 16 mod 2^32) / 0x10000 = 0xFF000000 / 0x10000 = 65280;
                      // r = 6553600 / 65536 = 100; (100 x 65280) >> 16 = 99.
                      ScoreRow{"weighted_netplayer", 5, Cand::fastNet, 1 * U, 0x100, 0x10000, 594},
                      ScoreRow{"weighted_plain", 5, Cand::plain, 1 * U, 0x100, 0x10000, 198},
                      ScoreRow{"weighted_fast", 5, Cand::fast, 1 * U, 0x100, 0x10000, 1188},
                      ScoreRow{"weighted_at_zero", 5, Cand::plain, 0, 0, 0, 0},
                      ScoreRow{"weighted_no_limit", 5, Cand::plain, 0, 0x100, 0, 51200},
                      ScoreRow{"angle", 6, Cand::plain, 10 * U, kSmall, 0, -4096},
                      ScoreRow{"angle_wet", 6, Cand::wetOrg1, 10 * U, kSmall, 0, X},
                      ScoreRow{"ahead", 7, Cand::plain, 10 * U, kSmall, 0, -655360},
                      ScoreRow{"aside", 7, Cand::plain, 10 * U, kPastEighty, 0, -1310720},
                      ScoreRow{"person_first", 7, Cand::dryOrg1, 10 * U, kSmall, 0, 0x3FFD8000},
                      ScoreRow{"vehicle_netplayer", 8, Cand::netVehicle, 10 * U, kSmall, 0, 0x1FFEC000},
                      ScoreRow{"person_aside", 8, Cand::dryOrg1, 10 * U, kPastEighty, 0, -2621440},
                      ScoreRow{"sight_aside", 9, Cand::plain, 10 * U, kPastEighty, 0, -1310720},
                      ScoreRow{"sight_hunted", 9, Cand::org1Hunted, 10 * U, kSmall, 0, X},
                      ScoreRow{"sight_wet", 9, Cand::wetOrg1, 10 * U, kSmall, 0, X},
                      ScoreRow{"missile_only_plain", 10, Cand::plain, 10 * U, kSmall, 0, X},
                      ScoreRow{"missile_only_missile", 10, Cand::missile, 10 * U, kSmall, 0, -655360},
                      ScoreRow{"missile_only_no_item", 10, Cand::noItem, 10 * U, kSmall, 0, -655360},
                      // (0 - 0x100000) >> 12 = 0xFFF00, plus the heat 40.
                      ScoreRow{"heat", 11, Cand::plain, 10 * U, 0x100000, 0, 0xFFF00 + 40},
                      ScoreRow{"heat_wet", 11, Cand::wetOrg1, 10 * U, 0x100000, 0, X}),
    [](const ::testing::TestParamInfo<ScoreRow>& i) { return std::string(i.param.name); });

TEST_F(Targets, a_players_air_flare_draws_less_heat_the_higher_the_player_flies)
{
    dcb* player = at(ordtest::ID_HELI, 0, 0);
    player->flags |= DCB_NETPLAYER;
    // The flare is a jeep record given flare_Update; its user is the player, whose height and not
    // the flare's own is varied below.
    dcb* flare = at(ordtest::ID_JEEP, 5, 0);
    flare->update = flare_Update;
    flare->user = player;
    flare->heatSig = 500;
    Seeker s = seeker(0, 11);
    // The angle part of the score is the same in each row: 0 - 0x100000 wraps to 0xFFF00000 in 32
    // bits, and shifted right by 12 that is 0xFFF00. What is added to it is the heat that remains.
    const uint32_t m = 0x100000;
    const struct {
        int32_t height; // 1/65536 units above the ground (no terrain, no water: 0)
        int32_t score;
    } rows[] = {
        {300000, 0xFFF00 + 500},
        // (752535 - 655360) x 500 x 2.7358508e-6 = 132.9
        {655360, 0xFFF00 + 132},
        {752536, X},
    };
    for (const auto& r : rows) {
        // With no terrain loaded the ground is at 0, so z is the height itself. Up to the first
        // row's height the full 500 counts; at 10 units 132 is left; at 752536 the flare is
        // excluded altogether rather than scored with no heat.
        player->pos.pos.z = r.height;
        EXPECT_EQ(target_Score(&s, flare, 10 * U, m), r.score) << r.height;
    }
}

// The case needs both sides set up: the seeker's owner is a missile whose user is a net player,
// and the flare's user is a helicopter without that flag. The flare is then either scored with its
// full heat or excluded, by a random draw.
TEST_F(Targets, an_ai_flare_against_a_players_missile_draws_by_the_servers_ai_skill)
{
    dcb* player = at(ordtest::ID_HELI, 0, 0);
    player->flags |= DCB_NETPLAYER;
    dcb* missile = at(ordtest::ID_STINGER, 0, 0);
    missile->user = player;
    dcb* ai = at(ordtest::ID_HELI, 50, 0);
    dcb* flare = at(ordtest::ID_JEEP, 5, 0);
    flare->update = flare_Update;
    flare->user = ai;
    flare->heatSig = 500;
    Seeker s = seeker(0, 11);
    s.owner = missile;
    const int32_t drawn = 0xFFF00 + 500;
    for (int32_t skill : {0, 1, 2, 3}) {
        // Expected chances: 10 for skills 0 and 1, 50 for 2 and 80 for 3. The draw below runs from
        // 0 to 100, so a chance of 10 keeps the values 0 to 9, which is 10 of 101.
        const int32_t chance = skill <= 1 ? 10 : skill == 2 ? 50 : 80;
        for (uint32_t seed = 1; seed < 40; ++seed) {
            plat_SRand(seed);
            // The expected outcome is computed from the same generator. This holds as long as
            // target_Score decides by the first number drawn after seeding; an extra draw placed
            // before it would break the test.
            const bool kept = ((plat_Rand() >> 2) % 101) < chance;
            // Seeding again gives target_Score the number that was just used for the prediction.
            plat_SRand(seed);
            net_AiSkill = skill;
            EXPECT_EQ(target_Score(&s, flare, 10 * U, 0x100000), kept ? drawn : X) << skill << " " << seed;
        }
    }
    // At skill 4 the flare is expected to draw whatever the generator holds, so no seed is set.
    net_AiSkill = 4;
    EXPECT_EQ(target_Score(&s, flare, 10 * U, 0x100000), drawn);
}

// The rows vary one condition at a time. The narrow cone goes by heat and the wide one by radar:
// 60 passes and 40 fails. With both cones on, passing one is enough. The all-round test ignores
// both signatures, and ignores the angle too unless SEEK_ROUND_ANGLE is set. At 4 units behind the
// eye the candidate passes with no signature at all.
TEST_F(Targets, cones_take_a_candidate_by_angle_range_and_signature_and_anything_within_five_units)
{
    dcb* c = person(50, 0);
    c->heatSig = 60;
    c->radarSig = 40;
    const struct {
        const char* name;
        uint32_t flags;
        int32_t x, y;
        uint16_t heat, radar;
        int32_t inSight;
    } rows[] = {
        {"narrow_hot", SEEK_NARROW, 50, 0, 60, 0, 1},
        {"narrow_cold", SEEK_NARROW, 50, 0, 40, 0, 0},
        {"narrow_aside", SEEK_NARROW, 0, 50, 60, 0, 0},
        {"wide_radar", SEEK_WIDE, 50, 0, 0, 60, 1},
        {"wide_no_radar", SEEK_WIDE, 50, 0, 0, 40, 0},
        {"wide_by_narrow", SEEK_WIDE | SEEK_NARROW, 50, 0, 60, 0, 1},
        {"round_any_angle", SEEK_ROUND, 0, 50, 0, 0, 1},
        {"round_limited", SEEK_ROUND | SEEK_ROUND_ANGLE, 0, 50, 0, 0, 0},
        {"round_far", SEEK_ROUND, 150, 0, 0, 0, 0},
        {"close_behind", SEEK_NARROW, -4, 0, 0, 0, 1},
    };
    for (const auto& r : rows) {
        c->pos.pos = {r.x * U, r.y * U, SKY * U};
        c->heatSig = r.heat;
        c->radarSig = r.radar;
        // SEEK_COLLECTING leaves out the line test, so the outcome depends on cones, ranges and
        // signatures alone.
        Seeker s = seeker(r.flags | SEEK_COLLECTING, 1);
        // All ranges are 100 units, so the row at 150 fails by distance. A candidate at (0, 50) is
        // 90 degrees off the eye's +x, outside the 10 degree cones and the 45 degree round limit.
        s.narrowRange = s.wideRange = s.roundRange = 100 * U;
        s.narrowAngle = s.wideAngle = 10 * kDegree;
        s.roundAngle = 45 * kDegree;
        GameMatrix m;
        // The matrix must come from the same placement as the position passed below, or the angles
        // would be measured against another view direction.
        math_AnglesToMatrix(&m, &eye);
        OrdAngles a{};
        Fixed16 d = 0;
        EXPECT_EQ(target_InSight(c, &s, &a, &m, &eye.pos, &d), r.inSight) << r.name;
    }
}

TEST_F(Targets, candidates_are_ranked_and_the_results_stored_in_score_order)
{
    withTerrain();
    // They are created in the order far, near, mid, so a result in creation order or its reverse
    // would not pass.
    dcb* far = person(30, 0);
    dcb* near = person(10, 0);
    dcb* mid = person(20, 0);
    Seeker s = seeker(SEEK_ROUND | SEEK_PERSONS, 1);
    s.roundRange = 100 * U;
    dcb* out[4] = {};
    EXPECT_EQ(target_Acquire(&s, out, 4), near);
    EXPECT_EQ(s.resultCount, 3);
    EXPECT_EQ(out[0], near);
    EXPECT_EQ(out[1], mid);
    EXPECT_EQ(out[2], far);
    // Slots past resultCount are left as the caller had them, here null.
    EXPECT_EQ(out[3], nullptr);
    // target_Acquire sets SEEK_COLLECTING in the seeker while it gathers candidates; the caller's
    // flags must come back unchanged, or the next search would skip its line tests.
    EXPECT_EQ(s.flags, SEEK_ROUND | SEEK_PERSONS);
    dcb* two[2] = {};
    EXPECT_EQ(target_Acquire(&s, two, 2), near);
    // With room for two, the count is what was stored and not the three that were visible.
    EXPECT_EQ(s.resultCount, 2);
}

TEST_F(Targets, the_dead_count_for_127_updates_and_teams_are_filtered)
{
    withTerrain();
    dcb* c = person(20, 0);
    Seeker s = seeker(SEEK_ROUND | SEEK_PERSONS, 1);
    s.roundRange = 100 * U;
    // The age of a dead person is updateNumber - destroyTime: 1000 - 873 = 127 is still a target,
    // and one update more is not.
    game_StartSettings.updateNumber = 1000;
    c->flags |= DCB_DEAD;
    c->destroyTime = 1000 - 127;
    // With no result array the best target comes back through the return value alone.
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), c);
    c->destroyTime = 1000 - 128;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), nullptr);
    c->flags &= ~DCB_DEAD;
    // Team 1 is the seeker's own and 0 is the other value refused here; SEEK_ANY_TEAM lets both
    // through. The flag is cleared at the end of each turn so that the next team starts filtered.
    for (uint8_t team : {uint8_t(1), uint8_t(0)}) {
        c->team = team;
        EXPECT_EQ(target_Acquire(&s, nullptr, 0), nullptr) << int(team);
        s.flags |= SEEK_ANY_TEAM;
        EXPECT_EQ(target_Acquire(&s, nullptr, 0), c) << int(team);
        s.flags &= ~SEEK_ANY_TEAM;
    }
    c->team = 2;
    c->flags |= DCB_NOTARGET;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), nullptr);
}

// The candidate is hostile, near and in range throughout, so the first empty result comes from the
// owner's AI data and not from a cone or a line test.
TEST_F(Targets, an_ai_owner_with_a_team_searches_only_with_its_hostile_flag)
{
    withTerrain();
    dcb* c = person(20, 0);
    dcb* owner = person(0, 0, 1);
    ASSERT_NE(owner->aidata, nullptr);
    Seeker s = seeker(SEEK_ROUND | SEEK_PERSONS, 1);
    s.owner = owner;
    s.roundRange = 100 * U;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), nullptr);
    owner->aidata->flags |= 0x200;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), c);
    // With the override the flag also lets a same-team candidate through.
    c->team = 1;
    // The owner's flag allows the search but does not open the team filter; that takes
    // SEEK_AI_OVERRIDE in the seeker as well.
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), nullptr);
    s.flags |= SEEK_AI_OVERRIDE;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), c);
}

// Person i stands at x = 160 - i, so the last one made, at 21, is the nearest and scores best. Out
// of 140 candidates 127 come back although the array has room for 128: persons 139 down to 13, the
// last of them at x = 147.
TEST_F(Targets, past_128_candidates_the_lowest_scores_are_dropped)
{
    withTerrain();
    std::vector<dcb*> persons;
    for (int32_t i = 0; i < 140; ++i) // farthest first, so that every overflow drops the farthest
        persons.push_back(person(160 - i, i % 2 ? 3 : -3));
    Seeker s = seeker(SEEK_ROUND | SEEK_PERSONS, 1);
    // The range exceeds the farthest person's 160 units, so whoever is missing was dropped by the
    // list's limit and not by distance.
    s.roundRange = 200 * U;
    dcb* out[128] = {};
    EXPECT_EQ(target_Acquire(&s, out, 128), persons.back());
    EXPECT_EQ(s.resultCount, 127);
    for (int32_t i = 0; i < 127; ++i)
        EXPECT_EQ(out[i], persons[139 - i]) << i;
}

// The missile is the farthest of the three, so distance alone would put it last. Scoring kind 10
// excludes the others instead of ranking them lower, hence the count of 1.
TEST_F(Targets, missile_scoring_only_returns_missiles)
{
    withTerrain();
    person(10, 0);
    at(ordtest::ID_JEEP, 15, 0);
    dcb* missile = at(ordtest::ID_STINGER, 30, 0);
    Seeker s = seeker(SEEK_ROUND | SEEK_PERSONS | SEEK_ITEMS, 10);
    s.roundRange = 100 * U;
    dcb* out[4] = {};
    EXPECT_EQ(target_Acquire(&s, out, 4), missile);
    EXPECT_EQ(s.resultCount, 1);
}

TEST_F(Targets, a_building_in_the_way_hides_the_best_candidate)
{
    withTerrain();
    // The model must outlive the searches, because the building's record keeps a pointer into it.
    auto wall = collide::make("collision 1 box centre 0 0 0 size 4 4 4", 4);
    dcb* near = person(20, 0);
    // The line to (25, 20) is at y = 8 when it reaches x = 10, well clear of a wall that spans y
    // from -2 to 2. The line to (20, 0) goes straight through it, so the better score loses to the
    // visible candidate.
    dcb* aside = person(25, 20);
    dcb* b = at(ordtest::ID_BUILDING, 10, 0);
    b->model = &wall->rec;
    // The radius has to cover the hull: ray_ClipToSolids passes over a record with radius 0 and
    // uses the radius to reject objects before it looks at their hulls.
    b->radius = 4 * U;
    Seeker s = seeker(SEEK_ROUND | SEEK_PERSONS, 1);
    s.roundRange = 100 * U;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), aside);
    // Inactive objects are skipped by the line test, so the same seeker now gets the nearer
    // person.
    b->flags |= DCB_INACTIVE;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), near);
}

TEST_F(Targets, the_decoy_ring_offers_its_owners)
{
    withTerrain();
    dcb* flare = fire(ordtest::A_AFLARE, nullptr, 30, 0);
    flare->team = 2;
    updates(1);
    // SEEK_ROUND alone names no kind of object to search, so nothing is found until SEEK_DECOYS is
    // added.
    Seeker s = seeker(SEEK_ROUND, 1);
    s.roundRange = 100 * U;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), nullptr);
    s.flags |= SEEK_DECOYS;
    EXPECT_EQ(target_Acquire(&s, nullptr, 0), flare);
}

TEST_F(Targets, a_line_between_two_points_under_the_ground_skips_the_terrain)
{
    withTerrain();
    // Find two points 40 units apart with ground above zero under both.
    GameVector a{}, b{};
    bool found = false;
    for (int32_t x = 100; x < 8000 && !found; x += 37) {
        for (int32_t y = 100; y < 8000 && !found; y += 41) {
            // Both points are put at height 1 where the ground is above 2, so each is at least one
            // unit under the surface.
            if (polytrn_GetHeightPoint(x * U, y * U) > 2 * U && polytrn_GetHeightPoint((x + 40) * U, y * U) > 2 * U) {
                a = {x * U, y * U, U};
                b = {(x + 40) * U, y * U, U};
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    // With no objects given, points below the ground switch the terrain test off, and the line is
    // clear.
    EXPECT_EQ(target_ClearLine(nullptr, nullptr, &a, &b), 1);
    dcb* p = person(0, 0);
    dcb* q = person(1, 0);
    // With two objects given their flags decide instead, so the terrain test runs on the same
    // buried line and blocks it. The persons' own positions play no part; the points are passed
    // separately.
    EXPECT_EQ(target_ClearLine(p, q, &a, &b), 0);
    p->flags |= DCB_ONBUILDING;
    q->flags |= DCB_ONBUILDING;
    // Both flags are needed: the ground is left out when the two objects are on a building, not
    // when one of them is.
    EXPECT_EQ(target_ClearLine(p, q, &a, &b), 1);
}

TEST_F(Targets, persons_block_a_segment_but_a_team_mate_within_three_units_does_not)
{
    dcb* shooter = person(0, 0, 1);
    dcb* mate = person(2, 0, 1);
    const GameVector from{0, 0, SKY * U}, to{40 * U, 0, SKY * U};
    RaySegment s;
    ASSERT_EQ(ray_Init(&s, &from, &to), 0);
    // skip[0] does two jobs here: it exempts the shooter and supplies the team that the team-mate
    // rule compares with.
    s.skip[0] = shooter;
    EXPECT_EQ(ray_ClipToSolids(dcb_Pools.pool[0], dcb_Pools.count[0], &s), 1);
    mate->pos.pos.x = 10 * U;
    // A clip shortens the segment in place, so each case starts again from ray_Init and sets its
    // skip entry anew.
    ASSERT_EQ(ray_Init(&s, &from, &to), 0);
    s.skip[0] = shooter;
    EXPECT_EQ(ray_ClipToSolids(dcb_Pools.pool[0], dcb_Pools.count[0], &s), 0);
    EXPECT_EQ(s.hit, 1u);
    // A person cuts the segment at the centre and not at the body's surface, so the end is exactly
    // 10 units. The coarse length comes out exact as well: 10 units give a root of 320, and 320 <<
    // 11 is 655360.
    EXPECT_EQ(s.end.x, 10 * U);
    EXPECT_EQ(s.length, 10 * U);
    // At the distance where the team mate was passed over, an enemy blocks: the three-unit rule
    // depends on the team.
    mate->team = 2;
    mate->pos.pos.x = 2 * U;
    ASSERT_EQ(ray_Init(&s, &from, &to), 0);
    s.skip[0] = shooter;
    EXPECT_EQ(ray_ClipToSolids(dcb_Pools.pool[0], dcb_Pools.count[0], &s), 0);
    EXPECT_EQ(dcb_Pools.pool[0] + s.hitIndex, mate);
}

// The result 0 says the segment was blocked, while hit stays 0 because a husk is no target.
// Callers that want to know whether a line is clear use the result; those that want the object use
// hit.
TEST_F(Targets, a_husk_cuts_the_segment_without_being_hit)
{
    auto box = collide::make("collision 1 box centre 0 0 0 size 4 4 4", 4);
    dcb* jeep = at(ordtest::ID_JEEP, 20, 0);
    jeep->model = &box->rec;
    // Both model fields get the box, so the hull is found whichever of the two is shown for a
    // husk.
    jeep->huskModel = &box->rec;
    jeep->radius = 4 * U;
    jeep->flags |= DCB_HUSK;
    const GameVector from{0, 0, SKY * U}, to{40 * U, 0, SKY * U};
    RaySegment s;
    ASSERT_EQ(ray_Init(&s, &from, &to), 0);
    EXPECT_EQ(ray_ClipToSolids(dcb_Pools.pool[1], dcb_Pools.count[1], &s), 0);
    EXPECT_EQ(s.hit, 0u);
    // The box's near face is 2 units before its centre.
    EXPECT_NEAR(s.end.x, 18 * U, U / 16);
}

TEST_F(Targets, a_segment_or_an_aim_stops_at_the_nearest_object)
{
    auto box = collide::make("collision 1 box centre 0 0 0 size 4 4 4", 4);
    dcb* shooter = person(0, 0, 1);
    dcb* victim = person(30, 0);
    dcb* jeep = at(ordtest::ID_JEEP, 20, 0);
    jeep->model = &box->rec;
    jeep->radius = 4 * U;
    const GameVector from{0, 0, SKY * U};
    GameVector to{60 * U, 0, SKY * U};
    EXPECT_EQ(target_SegmentHit(shooter, &from, &to), jeep);
    // The box is 4 units wide around x = 20, so its near face is at 18. The tolerance of 1/16 unit
    // allows for rounding in the change to model space and back.
    EXPECT_NEAR(to.x, 18 * U, U / 16);
    jeep->flags |= DCB_INACTIVE;
    // The call before wrote the hit point into "to", so the far end has to be restored.
    to = {60 * U, 0, SKY * U};
    EXPECT_EQ(target_SegmentHit(shooter, &from, &to), victim);
    // A person's hit point is taken on the line beside the centre, here x = 30, and not on a
    // surface as with the box.
    EXPECT_NEAR(to.x, 30 * U, U / 16);
    GameVector aim{60 * U, 0, SKY * U};
    EXPECT_EQ(target_AimedAt(shooter, &from, &aim), victim);
    EXPECT_NEAR(aim.x, 30 * U, U / 16);
    // The aim ends 10 units short of the victim: nobody is found and the aim point must stay as it
    // was.
    GameVector shortAim{20 * U, 0, SKY * U};
    EXPECT_EQ(target_AimedAt(shooter, &from, &shortAim), nullptr);
    EXPECT_EQ(shortAim.x, 20 * U);
}

TEST_F(Targets, with_the_polygon_debug_bit_a_segment_tests_mesh_faces_and_leaves_the_end_alone)
{
    auto face = roundtest::faceModel(0, 5);
    dcb* shooter = person(0, 0, 1);
    dcb* jeep = at(ordtest::ID_JEEP, 20, 0);
    jeep->model = &face->rec;
    jeep->radius = 4 * U;
    const GameVector from{0, 0, SKY * U};
    GameVector to{60 * U, 0, SKY * U};
    // Without the bit the face is no hull: nothing stops the segment.
    EXPECT_EQ(target_SegmentHit(shooter, &from, &to), nullptr);
    // From here the functions test mesh polygons instead of collision hulls, so the same jeep that
    // let the segment through now stops it.
    game_StartSettings.debugOptions = 0x8000;
    EXPECT_EQ(target_SegmentHit(shooter, &from, &to), jeep);
    // A hit by polygons returns the object but does not write the hit point back.
    EXPECT_EQ(to.x, 60 * U);
    GameVector aim{60 * U, 0, SKY * U};
    // In this mode target_AimedAt also searches the pools of buildings and items, so it can return
    // a jeep, which it does not do when testing hulls.
    EXPECT_EQ(target_AimedAt(shooter, &from, &aim), jeep);
}

TEST_F(Targets, the_first_unused_candidate_is_taken_and_a_full_exclusion_list_starts_over)
{
    dcb* a = person(1, 0);
    dcb* b = person(2, 0);
    dcb* cands[2] = {a, b};
    dcb* excl[3] = {a, nullptr, nullptr};
    EXPECT_EQ(target_FirstUnused(cands, 2, excl, 0, 3), b);
    excl[1] = b;
    // With both candidates excluded the list is wiped and the choice starts over at the first. The
    // pick is not entered by the function: a is returned, yet slot 0 is null afterwards.
    EXPECT_EQ(target_FirstUnused(cands, 2, excl, 0, 3), a);
    EXPECT_EQ(excl[0], nullptr);
    EXPECT_EQ(excl[1], nullptr);
    // With no candidates there is nothing to start over with, so the result is none.
    EXPECT_EQ(target_FirstUnused(cands, 0, excl, 0, 3), nullptr);
}

TEST_F(Targets, an_ai_person_looks_in_its_seventy_degree_cone_and_close_around)
{
    withTerrain();
    dcb* looker = person(0, 0, 1);
    // As in the test of AI owners above, a looker with a team finds nothing without this flag.
    looker->aidata->flags |= 0x200;
    dcb* ahead = person(60, 0);
    ahead->radarSig = 100; // the wide cone sees only what shows on radar
    EXPECT_EQ(person_LookForTarget(looker, 100 * U), ahead);
    ahead->pos.pos = {0, 60 * U, SKY * U}; // 90 degrees off, beyond the close range of 50
    EXPECT_EQ(person_LookForTarget(looker, 100 * U), nullptr);
    ahead->pos.pos = {-40 * U, 0, SKY * U}; // behind, within half the range
    EXPECT_EQ(person_LookForTarget(looker, 100 * U), ahead);
    // The target still stands where it was found a moment ago; this flag in the looker's AI data
    // alone stops the search.
    looker->aidata->flags |= 0x1;
    EXPECT_EQ(person_LookForTarget(looker, 100 * U), nullptr);
}

// A sighting is a mission fact: who spotted and engaged whom, by group and by mission id.
TEST_F(Targets, what_an_ai_person_finds_is_noted_as_spotted_and_engaged)
{
    withTerrain();
    // The words are compared whole below, so bits left by earlier facts would make the comparison
    // fail.
    trigger_ClearFacts();
    dcb* looker = person(0, 0, 1);
    looker->aidata->flags |= 0x200;
    looker->group = 3;
    looker->missionId = 11;
    // Behind the looker but within half of the range of 100, so it is found by the close all-round
    // look.
    dcb* seen = person(-40, 0);
    seen->group = 5;
    seen->missionId = 40;
    ASSERT_EQ(person_LookForTarget(looker, 100 * U), seen);
    // Group rows hold 64 group bits (2 words), object rows 128 object bits (4 words).
    for (const auto& [spotted, engaged, word, bit] :
         {std::tuple{FACT_GROUP_SPOTTED_GROUP, FACT_GROUP_ENGAGED_GROUP, 3 * 2, 5},
          std::tuple{FACT_OBJECT_SPOTTED_GROUP, FACT_OBJECT_ENGAGED_GROUP, 11 * 2, 5},
          std::tuple{FACT_GROUP_SPOTTED_OBJECT, FACT_GROUP_ENGAGED_OBJECT, 40 * 2, 3},
          std::tuple{FACT_OBJECT_SPOTTED_OBJECT, FACT_OBJECT_ENGAGED_OBJECT, 11 * 4 + 1, 8}}) {
        // The row is not always the one who saw. Group 3 seeing object 40 is kept in the row of
        // object 40 with bit 3, while the other three kinds use the looker's row. For object 11
        // seeing object 40 the row starts at word 11 x 4; 40 / 32 = 1 selects the second word and
        // 40 - 32 = 8 the bit.
        EXPECT_EQ(trigger_FactWords(spotted)[word], 1u << bit) << spotted;
        EXPECT_EQ(trigger_FactWords(engaged)[word], 1u << bit) << engaged;
    }
    EXPECT_EQ(trigger_FactWords(FACT_OBJECT_HIT_OBJECT)[11 * 4 + 1], 0u); // seeing is not hitting
    // At 90 degrees to the side and 60 units away the person is outside both the cone and the
    // close range.
    seen->pos.pos = {0, 60 * U, SKY * U};
    trigger_ClearFacts();
    ASSERT_EQ(person_LookForTarget(looker, 100 * U), nullptr);
    // A search that finds nobody must leave no fact behind, which the clearing just before makes
    // visible.
    EXPECT_EQ(trigger_FactWords(FACT_GROUP_SPOTTED_GROUP)[3 * 2], 0u);
}

} // namespace
