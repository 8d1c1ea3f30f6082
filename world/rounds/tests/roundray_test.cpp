// Round hit tests: bones of persons, faces of models, the water level.
#include "world/rounds/tests/rounds_fixture.h"

using namespace roundtest;

namespace {

// ---- bones

// One bone: a 0.5-unit box whose centre stands 1 unit above the person's
// feet. Its radius is max + 11/32 mid + 1/4 min of the half sizes 0.25:
// 16384 + 5632 + 4096 = 26112; as a bone 26112 x 63 / 100 = 16450.
constexpr int32_t kBoneRadius = 16450, kNodeRadius = 26112;

struct BoneCase {
    const char* name;
    int32_t offsetZ; // of the segment above the bone centre (Fixed16)
    Fixed16 extra;   // bullet radius
    uint8_t personLink, shooterLink;
    uint32_t flags; // of the person
    int32_t spawnProtect;
    uint32_t broken; // broken-part mask
    bool hit;
};

const BoneCase kBones[] = {
    {"through_the_centre", 0, 0, 0, 0, 0, 0, 0, true},
    {"at_the_bone_radius", kBoneRadius, 0, 0, 0, 0, 0, 0, true},
    {"just_past_the_bone_radius", kBoneRadius + 1, 0, 0, 0, 0, 0, 0, false},
    {"the_bullet_radius_widens_the_bone", kBoneRadius + 3000, 3000, 0, 0, 0, 0, 0, true},
    {"same_link_as_the_shooter_passes", 0, 0, 5, 5, 0, 0, 0, false},
    {"another_link_is_hit", 0, 0, 5, 6, 0, 0, 0, true},
    {"inactive_passes", 0, 0, 0, 0, DCB_INACTIVE, 0, 0, false},
    {"spawn_protection_passes", 0, 0, 0, 0, 0, 1, 0, false},
    {"a_broken_part_is_not_hit", 0, 0, 0, 0, 0, 0, 1, false},
};

class BoneHits : public Rounds, public ::testing::WithParamInterface<BoneCase> {};

TEST_P(BoneHits, report_the_bone_with_its_distance)
{
    const BoneCase& c = GetParam();
    auto model = boneModel({{{0, 1, 0}, 0.5f}});
    dcb* shooter = make(1001, -5, 0, 0);
    shooter->link = c.shooterLink;
    dcb* p = person(10, 0, 0, &model->rec);
    p->link = c.personLink;
    p->flags |= c.flags;
    p->spawnProtect = c.spawnProtect;
    p->brokenParts = c.broken;
    RoundRay r = segment({0, 0, U + c.offsetZ}, {20 * U, 0, U + c.offsetZ});
    r.skip[0] = shooter;
    EXPECT_EQ(ray_HitPersons(&r, c.extra), c.hit ? 0 : 1);
    EXPECT_EQ(r.hit, c.hit ? 1u : 0u);
    if (c.hit) {
        EXPECT_EQ(r.hitIndex, uint32_t(dcb_Index(p)));
        EXPECT_EQ(r.hitNode, 0u);
        // Along the segment to the centre (10 units), less half the node radius.
        EXPECT_EQ(r.hitDistance, 10 * U - kNodeRadius / 2);
    } else {
        EXPECT_EQ(r.hitDistance, 20 * U);
    }
}

INSTANTIATE_TEST_SUITE_P(Persons, BoneHits, ::testing::ValuesIn(kBones),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rounds, the_nearer_of_two_persons_on_a_line_is_reported_though_found_second)
{
    auto model = boneModel({{{0, 1, 0}, 0.5f}});
    dcb* far = person(15, 0, 0, &model->rec);
    dcb* near = person(10, 0, 0, &model->rec);
    ASSERT_LT(dcb_Index(far), dcb_Index(near));
    RoundRay r = segment({0, 0, U}, {20 * U, 0, U});
    EXPECT_EQ(ray_HitPersons(&r, 0), 0);
    EXPECT_EQ(r.hitIndex, uint32_t(dcb_Index(near)));
    EXPECT_EQ(r.hitDistance, 10 * U - kNodeRadius / 2);
}

TEST_F(Rounds, a_person_behind_the_start_is_not_hit)
{
    auto model = boneModel({{{0, 1, 0}, 0.5f}});
    person(-1, 0, 0, &model->rec);
    RoundRay r = segment({0, 0, U}, {20 * U, 0, U});
    EXPECT_EQ(ray_HitPersons(&r, 0), 1);
}

// Hands (nodes 15 and 16) are tested with at most 0.1875 units whatever their size.
TEST_F(Rounds, a_hand_bone_is_capped_at_three_sixteenths_of_a_unit)
{
    // Seventeen bones, all far above but 14 and 15, which are large (1 unit across, bone
    // radius 52224 x 63 / 100 = 32901) at the height of the segments below.
    std::vector<Bone> bones(17, Bone{{0, 20, 0}, 0.2f});
    bones[15] = {{0, 1, 3}, 1.0f};  // a hand: game (3, 0, 1) from the person
    bones[14] = {{0, 1, -3}, 1.0f}; // not a hand: game (-3, 0, 1)
    auto model = boneModel(bones);
    dcb* p = person(10, 0, 0, &model->rec, 6 * U);
    struct Row {
        int32_t x;   // of the bone centre from the person, whole units
        Fixed16 off; // sideways miss of the segment
        bool hit;
    };
    const Row rows[] = {
        {13, 0x2F00, true}, {13, 0x3000, true}, {13, 0x3001, false}, {13, 0x6000, false}, {7, 0x6000, true}};
    for (const Row& row : rows) {
        // A segment along y past the bone centre, off by 'off' in x.
        const int32_t x = row.x * U + row.off;
        RoundRay r = segment({x, -10 * U, U}, {x, 10 * U, U});
        const int32_t result = ray_HitPersons(&r, 0);
        EXPECT_EQ(result, row.hit ? 0 : 1) << row.x << " " << row.off;
        if (row.hit) {
            EXPECT_EQ(r.hitNode, row.x == 13 ? 15u : 14u);
        }
    }
    (void)p;
}

// ---- faces

enum class Test { models, modelsLoose, oneSided, anySide, firstHit };

struct FaceCase {
    const char* name;
    uint32_t flags;
    Test test;
    bool fromFront;
    bool hit;
};

const FaceCase kFaces[] = {
    {"one_sided_from_the_front", 0, Test::models, true, true},
    {"one_sided_from_behind_tight", 0, Test::models, false, false},
    {"one_sided_from_behind_loose", 0, Test::modelsLoose, false, true},
    {"front_only_from_behind_loose", FACE_FRONTONLY, Test::modelsLoose, false, false},
    {"front_only_from_the_front_loose", FACE_FRONTONLY, Test::modelsLoose, true, true},
    {"two_sided_from_behind_tight", FACE_TWOSIDED, Test::models, false, true},
    {"ignored_face_loose", FACE_IGNORED, Test::modelsLoose, true, false},
    {"ignored_face_first_hit", FACE_IGNORED, Test::firstHit, true, false},
    {"no_rounds_face_loose", FACE_NOROUNDS, Test::modelsLoose, true, true},
    {"no_rounds_face_first_hit", FACE_NOROUNDS, Test::firstHit, true, false},
    {"first_hit_from_behind", 0, Test::firstHit, false, true},
    {"one_sided_test_from_behind", 0, Test::oneSided, false, false},
    {"one_sided_test_two_sided_from_behind", FACE_TWOSIDED, Test::oneSided, false, true},
    {"one_sided_test_from_the_front", 0, Test::oneSided, true, true},
    {"any_side_test_from_behind", FACE_FRONTONLY, Test::anySide, false, true},
};

class FaceHits : public Rounds, public ::testing::WithParamInterface<FaceCase> {};

int32_t run(Test t, RoundRay* r)
{
    dcb* first = dcb_Pools.pool[2];
    const int32_t n = dcb_Pools.count[2];
    switch (t) {
    case Test::models:
        return ray_HitModels(first, n, r, 0);
    case Test::modelsLoose:
        return ray_HitModels(first, n, r, 1);
    case Test::oneSided:
        return ray_HitModelsOneSided(first, n, r);
    case Test::anySide:
        return ray_HitModelsAnySide(first, n, r);
    case Test::firstHit:
        return round_RayHitsObjects(first, n, r);
    }
    return -1;
}

TEST_P(FaceHits, count_by_their_sides_and_flags)
{
    const FaceCase& c = GetParam();
    auto model = faceModel(c.flags, 15);
    building(10, 0, 0, &model->rec);
    // From 10 units in front of the face to 10 behind it, or back.
    RoundRay r = c.fromFront ? segment({20 * U, U / 2, 0}, {0, U / 2, 0}) : segment({0, U / 2, 0}, {20 * U, U / 2, 0});
    EXPECT_EQ(run(c.test, &r), c.hit ? 0 : 1);
    EXPECT_EQ(r.hit, c.hit ? 1u : 0u);
    if (c.hit) {
        // Halfway: 20 units x |d1| / (|d1| + |d2|) with d1 = -d2.
        EXPECT_EQ(r.hitDistance, 10 * U);
        EXPECT_EQ(r.surface, 15u);
        EXPECT_EQ(r.faceFlags, c.flags);
        EXPECT_EQ(r.hitIndex, 0u);
        EXPECT_EQ(r.hitNode, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, FaceHits, ::testing::ValuesIn(kFaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rounds, the_model_test_takes_the_nearest_face_the_first_hit_test_the_first)
{
    auto model = faceModel(FACE_TWOSIDED, 0);
    building(5, 0, 0, &model->rec);  // record 0: 15 units along
    building(12, 0, 0, &model->rec); // record 1: 8 units along
    {
        RoundRay r = segment({20 * U, U / 2, 0}, {0, U / 2, 0});
        EXPECT_EQ(ray_HitModels(dcb_Pools.pool[2], dcb_Pools.count[2], &r, 1), 0);
        EXPECT_EQ(r.hitIndex, 1u);
        EXPECT_EQ(r.hitDistance, 8 * U);
    }
    {
        RoundRay r = segment({20 * U, U / 2, 0}, {0, U / 2, 0});
        EXPECT_EQ(round_RayHitsObjects(dcb_Pools.pool[2], dcb_Pools.count[2], &r), 0);
        EXPECT_EQ(r.hitIndex, 0u);
        EXPECT_EQ(r.hitDistance, 15 * U);
    }
}

TEST_F(Rounds, a_segment_that_passes_beside_the_face_misses_it)
{
    auto model = faceModel(FACE_TWOSIDED, 0);
    building(10, 0, 0, &model->rec);
    RoundRay r = segment({20 * U, 3 * U, 0}, {0, 3 * U, 0});
    EXPECT_EQ(ray_HitModels(dcb_Pools.pool[2], dcb_Pools.count[2], &r, 1), 1);
}

TEST_F(Rounds, a_turned_object_turns_its_face)
{
    // Yaw 90 degrees: the face lies in the world plane y = 0 about the object, facing +y.
    auto model = faceModel(0, 0);
    dcb* b = building(0, 10, 0, &model->rec);
    b->pos.ang[0] = 0x40000000;
    // World x -0.5 is the face's own y 0.5, off its diagonal.
    RoundRay front = segment({-U / 2, 20 * U, 0}, {-U / 2, 0, 0});
    EXPECT_EQ(ray_HitModels(dcb_Pools.pool[2], dcb_Pools.count[2], &front, 0), 0);
    EXPECT_NEAR(front.hitDistance, 10 * U, 8);
    RoundRay back = segment({-U / 2, 0, 0}, {-U / 2, 20 * U, 0});
    EXPECT_EQ(ray_HitModels(dcb_Pools.pool[2], dcb_Pools.count[2], &back, 0), 1);
}

// ---- water

struct WaterCase {
    const char* name;
    int32_t startZ, endZ; // Fixed16, the level at 0x8000
    bool crosses;
    Fixed16 distance;
};

const WaterCase kWater[] = {
    // Vertical: the unit direction is (0, 0, -1); 1.5 units down to the level.
    {"downward", 2 * U, -2 * U, true, 3 * U / 2},
    {"upward", -2 * U, 2 * U, true, 5 * U / 2},
    {"an_end_on_the_level", 2 * U, 0x8000, false, 0},
    {"a_start_on_the_level", 0x8000, -2 * U, false, 0},
    {"above", 3 * U, U, false, 0},
};

class WaterHits : public Rounds, public ::testing::WithParamInterface<WaterCase> {};

TEST_P(WaterHits, cross_the_level_strictly)
{
    const WaterCase& c = GetParam();
    sky_WaterLevel = 0x8000;
    RoundRay r = segment({0, 0, c.startZ}, {0, 0, c.endZ});
    EXPECT_EQ(ray_HitWaterLevel(&r), c.crosses ? 0 : 1);
    if (c.crosses) {
        EXPECT_EQ(r.hitDistance, c.distance);
    }
}

INSTANTIATE_TEST_SUITE_P(Level, WaterHits, ::testing::ValuesIn(kWater),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rounds, a_shallow_crossing_whose_direction_has_no_height_does_not_divide_by_it)
{
    // Four units along x rising from -1/65536 to +1/65536: the unit direction's z is 0.
    sky_WaterLevel = 0;
    RoundRay r;
    const GameVector a{0, 0, -1}, b{4 * U, 0, 1}, dir{U, 0, 0};
    ray_InitRound(&r, &a, &b, &dir, 4 * U);
    EXPECT_EQ(ray_HitWaterLevel(&r), 0);
    // Halfway along: the rise 1 of the 2 the step climbs.
    EXPECT_EQ(r.hitDistance, 2 * U);
}

} // namespace
