// Model points found by name and placed in the world, and the dynamic lights
// that a model's light points give an object.
#include "render/models/model_point.h"

#include "foundation/math/fixmath.h"
#include "render/gsys/gsys.h"
#include "render/gsys/light.h"
#include "render/models/tests/model_fixture.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <cstring>

namespace {

// One whole unit in 16.16 fixed point, the scale of the positions here: 10 * U is ten units and 5
// * U / 2 is 2.5 units, or 163840.
constexpr int32_t U = 65536;

// Takes whole units and scales them. A point given no group gets -1, which the placement test
// expects to move with the model's one node.
Dk3diPoint point(const char* name, int32_t x, int32_t y, int32_t z, int32_t group = -1)
{
    Dk3diPoint p;
    p.name = name;
    p.pos[0] = x * U;
    p.pos[1] = y * U;
    p.pos[2] = z * U;
    p.group = group;
    return p;
}

// The base SetUp has to come first, since load needs the model system it starts. TearDown goes the
// other way round and closes the lights before the models.
class ModelPoints : public modeltest::Models {
protected:
    void SetUp() override
    {
        Models::SetUp();
        math_InitSinTable();
        gsys_DisableCaps(0);
        gsys_Init(1000);
        light_Init();
        Dk3diModel m = modeltest::plainModel(3);
        // Two names differ only in case, so a lookup that ignores case must choose between them by
        // order. plainModel builds one group, number 0, so the points of group 1 lie past it.
        m.points = {point("TARGET", 1, 0, 0), point("hp_a", 0, 2, 0, 0), point("HP_A", 0, 3, 0, 1),
                    point("FAR", 0, 0, 4, 1)};
        modeltest::writeModel("pointed.3di", m);
        modeltest::writeModel("bare.3di", modeltest::plainModel(3));
        pointed = load("pointed");
        ASSERT_NE(pointed, nullptr);
        object.itemDef = &item;
        // The angles stay zero, so the matrix does not turn the point offsets and the expected
        // positions are plain sums.
        object.pos.pos = {10 * U, 20 * U, 30 * U};
        math_AnglesToMatrix(&object.matrix, &object.pos);
    }
    void TearDown() override
    {
        light_Shutdown();
        Models::TearDown();
    }
    // A model of light points at Direct3D positions, each with radius 2.5.
    ModelRecord* lit(const char* name, const std::vector<Dk3diLight>& lights)
    {
        Dk3diModel m = modeltest::plainModel(3);
        m.lightInfo = true;
        m.lights = lights;
        modeltest::writeModel(std::string(name) + ".3di", m);
        return load(name);
    }
    static int32_t lightsInUse()
    {
        // A slot whose flags are 0 counts as free.
        int32_t n = 0;
        for (int32_t s = 0; s < light_Count(); ++s)
            n += light_Get(s)->flags != 0;
        return n;
    }
    ModelRecord* pointed = nullptr;
    ItemDef item{};
    dcb object{};
};

TEST_F(ModelPoints, are_found_by_name_in_any_case_first_match_first)
{
    // Indices count from 1, which leaves 0 to mean not found.
    EXPECT_EQ(model_FindPointIndex(pointed, "target"), 1);
    // This is the exact spelling of the third point, yet the answer is 2: the earlier hp_a wins
    // and an exact match gets no preference.
    EXPECT_EQ(model_FindPointIndex(pointed, "HP_A"), 2);
    EXPECT_EQ(model_FindPointIndex(pointed, "none"), 0);
    EXPECT_EQ(model_FindPointIndex(pointed, ""), 0);
    EXPECT_EQ(model_FindPointIndex(nullptr, "TARGET"), 0);
    ASSERT_NE(model_FindPoint(pointed, "Far"), nullptr);
    EXPECT_EQ(model_FindPoint(pointed, "Far")->pos[2], 4 * U);
    EXPECT_EQ(model_FindPoint(pointed, nullptr), nullptr);
    // The same 1-based index is used here, so 3 is the array element after hp_a, and 5 is one past
    // the four points.
    EXPECT_EQ(model_PointAt(pointed, 3), model_FindPoint(pointed, "hp_a") + 1);
    EXPECT_EQ(model_PointAt(pointed, 0), nullptr);
    EXPECT_EQ(model_PointAt(pointed, 5), nullptr);
}

TEST_F(ModelPoints, a_point_past_the_groups_follows_the_first_node)
{
    // The model has one node; groups -1, 0 and 1 all move with it.
    for (const char* name : {"TARGET", "hp_a", "FAR"}) {
        const ModelPoint* p = model_FindPoint(pointed, name);
        Placement at{};
        model_GetAttachPos(&at, &object.matrix, nullptr, &object, p, pointed);
        EXPECT_EQ(at.pos.x, 10 * U + p->pos[0]) << name;
        EXPECT_EQ(at.pos.y, 20 * U + p->pos[1]) << name;
        EXPECT_EQ(at.pos.z, 30 * U + p->pos[2]) << name;
    }
}

TEST_F(ModelPoints, an_object_without_an_item_type_gets_its_own_placement)
{
    object.itemDef = nullptr;
    object.pos.ang[0] = 0x12345678u;
    Placement at{};
    GameVector dir{7, 7, 7};
    model_GetAttachPos(&at, &object.matrix, &dir, &object, model_FindPoint(pointed, "FAR"), pointed);
    EXPECT_EQ(at.pos.x, 10 * U);
    // FAR lies 4 units along z, so 30 units instead of 34 shows that the point's offset is left
    // out.
    EXPECT_EQ(at.pos.z, 30 * U);
    EXPECT_EQ(at.ang[0], 0x12345678u);
    EXPECT_EQ(dir.x, 7); // not written
    GameMatrix m{};
    model_GetAttachMatrix(&m, &object.matrix, &object, model_FindPoint(pointed, "FAR"), pointed);
    EXPECT_EQ(std::memcmp(&m, &object.matrix, sizeof m), 0);
}

TEST_F(ModelPoints, light_points_give_lights_that_all_end_with_the_object)
{
    Dk3diLight steady, owned, waving;
    steady.pos[0] = 1; // Direct3D (1, 2, 3) is game (3, -1, 2)
    steady.pos[1] = 2;
    steady.pos[2] = 3;
    steady.radius = 2.5f;
    owned.owner = 5;
    waving.wave.op = 0x12;
    waving.wave.speed = 256;
    waving.wave.high = 255;
    object.model = lit("lamps", {steady, owned, waving});
    ASSERT_NE(object.model, nullptr);
    model_CreateObjectLights(&object);
    ASSERT_NE(object.light, 0);
    EXPECT_EQ(lightsInUse(), 3);
    // The low 15 bits of the object's light handle are the slot number.
    const LightRecord* first = light_Get(object.light & 0x7FFF);
    // The object stands at (10, 20, 30), and the light's offset in game axes is (3, -1, 2), which
    // gives (13, 19, 32).
    EXPECT_EQ(first->pos.x, 13 * U);
    EXPECT_EQ(first->pos.y, 19 * U);
    EXPECT_EQ(first->pos.z, 32 * U);
    EXPECT_EQ(first->radius, 5 * U / 2);
    EXPECT_FLOAT_EQ(first->colour[0], 255.0f / 256.0f);
    int32_t ownedCount = 0, waves = 0;
    for (int32_t s = 0; s < light_Count(); ++s) {
        const LightRecord* r = light_Get(s);
        // The object holds one handle, so the other lights are found by walking the slots. The
        // flags are tested first so that values left in a free slot are not counted.
        ownedCount += r->flags && r->owner == &object && r->ownerValue == 5;
        waves += r->flags && r->hasWave;
    }
    EXPECT_EQ(ownedCount, 1);
    EXPECT_EQ(waves, 1);
    // A second call replaces the lights instead of leaving the first ones behind.
    model_CreateObjectLights(&object);
    EXPECT_EQ(lightsInUse(), 3);
    // Freeing the one handle kept in the object must release the other two lights as well.
    light_Free(object.light);
    EXPECT_EQ(lightsInUse(), 0);
}

TEST_F(ModelPoints, a_model_without_light_points_creates_no_light)
{
    object.model = load("bare");
    model_CreateObjectLights(&object);
    EXPECT_EQ(object.light, 0);
    EXPECT_EQ(lightsInUse(), 0);
}

} // namespace
