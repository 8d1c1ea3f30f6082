// Item types with their models (ids in the file are 100000 above the item ids): enabling an item type loads its models,
// and completing an object takes its hardpoints, bounds and radius from the model.
#include "foundation/text/errlog.h"
#include "render/models/model.h"
#include "render/models/model_internal.h"
#include "render/models/model_point.h"
#include "testsupport/mission.h"
#include "testsupport/models.h"
#include "tools/datakit/dk3di.h"

#include <cstring>
#include <fstream>

namespace {

// One game unit in fixed point.
constexpr int32_t U = 65536;

// NOFILES and NOHP name models that are never written, NOPOINT is a hardpoint the truck model
// lacks, and BIGTRUCK shares the truck's model at twice the size. Each of them drives one failure
// or scaling case below.
std::vector<DkItem> modelItems()
{
    return {
        {"DUMMY", {"id 100000"}},
        {"MAN", {"id 101000", "type person", "graphic man", "hp 10"}},
        {"TRUCK",
         {"id 102000", "type vehicle", "graphic truck", "husk TRUCKXA", "hp 100", "huskshadow tshadow",
          "virtualdisplay truckvd", "addeweap HP_A 102600", "addeweap NOPOINT 102600"}},
        {"NOFILES", {"id 102001", "type vehicle", "graphic nothing", "husk nohusk", "hp 5"}},
        {"NOHP", {"id 102002", "type vehicle", "husk nohusk"}},
        {"SPARK", {"id 108000", "type effect", "graphic spark"}},
        {"GRUNT", {"id 101001", "type person", "graphic grunt", "huskshadow gshadow"}},
        {"BIGTRUCK", {"id 102003", "type vehicle", "graphic truck", "scale 2.0", "hp 100"}},
        {"GUN", {"id 102600", "type object"}},
    };
}

// A model of one triangle with points, a box, a radius and a class code.
Dk3diModel boxModel(uint32_t classCode = 0)
{
    Dk3diModel m = testmodel_Triangle();
    m.radius = 5 * U;
    // min x, max x, min y, max y, min z, max z (game axes)
    const int32_t box[6] = {-2 * U, 4 * U, -1 * U, 1 * U, 0, 3 * U};
    std::memcpy(m.collision.box, box, sizeof box);
    // One piece with one volume, so that the collision part has its blob.
    m.collision.nodes.resize(1);
    // The volume count of the node must match the number of entries in volumes.
    m.collision.nodes[0].volumes = 1;
    m.collision.volumes.resize(1);
    for (uint32_t& c : m.classCodes)
        c = classCode;
    return m;
}

// Takes whole game units and stores them as fixed point.
Dk3diPoint pointAt(const char* name, int32_t x, int32_t y, int32_t z)
{
    Dk3diPoint p;
    p.name = name;
    p.pos[0] = x * U;
    p.pos[1] = y * U;
    p.pos[2] = z * U;
    return p;
}

class ItemModels : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        // Drops any item table already loaded, so that the ids below come from this test's own
        // items.def. The class functions are bound after the load because they belong to the
        // loaded items.
        items_Free();
        dir.write("items.def", dkitems_Build(modelItems(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        model_Init(0);
        Dk3diModel truck = boxModel();
        truck.points = {pointAt("LOOK", 0, 0, 2), pointAt("TARGET", 1, 0, 0), pointAt("HP_A", 0, 1, 1)};
        write("truck.3di", truck);
        write("truckxa.3di", boxModel());
        write("truckxb.3di", boxModel());
        write("tshadow.3di", boxModel());
        write("truckvd.3di", boxModel());
        write("man.3di", boxModel());
        write("spark.3di", boxModel());
        write("grunt.3di", boxModel(0x6f726730u)); // "org0"
        write("gshadow.3di", boxModel());
        items_ResetPerMission();
    }
    void TearDown() override
    {
        // Lets go of the per-mission item state while the model system is still up, and shuts that
        // down only afterwards.
        items_ResetPerMission();
        model_Shutdown();
        World::TearDown();
    }
    void write(const char* name, const Dk3diModel& m) { dir.write(name, dk3di_Build(m)); }
    ItemDef* item(int32_t id) { return items_Get(items_FindById(id)); }
};

TEST_F(ItemModels, enabling_loads_model_husk_pieces_shadow_and_display)
{
    dcb_EnableItemType(items_FindById(2000));
    ItemDef* d = item(2000);
    ASSERT_NE(d->model, nullptr);
    EXPECT_STREQ(d->model->name, "truck.3DI");
    ASSERT_NE(d->huskModel, nullptr);
    EXPECT_STREQ(d->husk, "truckxa"); // lowered
    ASSERT_NE(d->thirdModel, nullptr);
    // The item text never names truckxb; it follows from the husk name truckxa.
    EXPECT_STREQ(d->thirdModel->name, "truckxb.3DI");
    ASSERT_NE(d->huskShadowModel, nullptr);
    // The file was written with class codes of 0, so this value is put in when the model is loaded
    // as a shadow, in every slot.
    for (uint32_t c : d->huskShadowModel->header.classCode)
        EXPECT_EQ(c, 0x73686477u);
    ASSERT_NE(d->virtualModel, nullptr);
    EXPECT_STREQ(d->virtualModel->name, "truckvd.3DI");
    // Enabled once: a second call changes nothing.
    ModelRecord* first = d->model;
    dcb_EnableItemType(items_FindById(2000));
    EXPECT_EQ(d->model, first);
}

TEST_F(ItemModels, a_person_model_after_a_shadow_of_org0_takes_the_lower_code)
{
    dcb_EnableItemType(items_FindById(1001));
    ItemDef* d = item(1001);
    ASSERT_NE(d->huskShadowModel, nullptr);
    // The grunt's own model carries org0 in its class codes and the truck's carries 0. That alone
    // puts the shadow's code 69 below the one the truck's shadow gets.
    EXPECT_EQ(d->huskShadowModel->header.classCode[2], 0x73686477u - 69);
}

TEST_F(ItemModels, missing_files_are_reported_by_the_item_name)
{
    // The log is on only around the two calls, so that their messages are what the search below
    // looks at.
    errlog_Enable(1);
    dcb_EnableItemType(items_FindById(2001));
    dcb_EnableItemType(items_FindById(2002)); // a husk missing without hit points is no loss
    errlog_Enable(0);
    std::ifstream in("_errlog.txt");
    std::string log((std::istreambuf_iterator<char>(in)), {});
    // The expected text ends in a slash and the letter n, not in a line break.
    EXPECT_NE(log.find("Missing 3di(s) from NOFILES/n"), std::string::npos);
    EXPECT_EQ(log.find("NOHP"), std::string::npos);
    // The indices just below and just above the item table must be turned away without reading an
    // entry.
    dcb_EnableItemType(-1);
    dcb_EnableItemType(items_Count);
}

TEST_F(ItemModels, an_effect_item_with_a_model_lives_60_updates)
{
    dcb_EnableItemType(items_FindById(8000));
    // The item text gives no life, so the 60 is filled in when the type is enabled.
    EXPECT_EQ(item(8000)->effectLife, 60);
}

TEST_F(ItemModels, a_person_model_loads_with_the_texture_clamp_off_after_it)
{
    dcb_EnableItemType(items_FindById(1000));
    EXPECT_NE(item(1000)->model, nullptr);
    // The clamp is a global setting of the model reader; left on, it would also affect models
    // loaded later.
    EXPECT_EQ(model_TextureClamp(), 0);
}

TEST_F(ItemModels, completing_an_object_takes_its_bounds_and_radius_from_the_model)
{
    dcb_EnableItemType(items_FindById(2000));
    dcb t = templ(2000, 10, 20, 30);
    // The model exists only after the type has been enabled, so the template takes it here and the
    // allocated record copies it.
    t.model = item(2000)->model;
    dcb* o = dcb_Alloc(&t);
    ASSERT_NE(o, nullptr);
    bms_SetupDcb(o);
    // The box spans x -2..4, y -1..1, z 0..3 units; half sizes 3, 1, 1.5 make 3.5.
    EXPECT_EQ(o->boundCentre.x, 1 * U);
    // Centre is the middle of each span: (-2 + 4) / 2 = 1, (-1 + 1) / 2 = 0 and (0 + 3) / 2 = 1.5.
    EXPECT_EQ(o->boundCentre.y, 0);
    EXPECT_EQ(o->boundCentre.z, 3 * U / 2);
    // Half extents are kept at a sixteenth of their size, so 3 units are stored as 3 * U / 16.
    EXPECT_EQ(o->halfExtent[0], 3 * U / 16);
    EXPECT_EQ(o->halfExtent[1], 1 * U / 16);
    EXPECT_EQ(o->halfExtent[2], 3 * U / 32);
    EXPECT_EQ(o->boundRadius, 7 * U / 2);
    // The radius comes from the model's own 5 units plus a quarter unit, not from the box.
    EXPECT_EQ(o->radius, 5 * U + U / 4);
    // Hardpoints, 1-based: LOOK first, TARGET second, HP_A third; no NOPOINT.
    ItemDef* d = item(2000);
    EXPECT_EQ(d->lookPoint, 1);
    EXPECT_EQ(d->targetPoint, 2);
    EXPECT_EQ(d->eweapIndex[0], 3);
    // 0 means that the point was not found, which is why the indices start at 1.
    EXPECT_EQ(d->eweapIndex[1], 0);
    GameVector p;
    // A result of 1 means a hardpoint was used. TARGET at x 1 on an object at x 10 gives 11, and
    // LOOK at z 2 on one at z 30 gives 32.
    EXPECT_EQ(dcb_GetTargetPoint(&p, o), 1);
    EXPECT_EQ(p.x, 11 * U);
    EXPECT_EQ(p.y, 20 * U);
    EXPECT_EQ(dcb_GetViewPos(&p, o), 1);
    EXPECT_EQ(p.z, 32 * U);
}

TEST_F(ItemModels, hardpoints_are_found_once_a_mission)
{
    dcb_EnableItemType(items_FindById(2000));
    dcb t = templ(2000);
    t.model = item(2000)->model;
    dcb* a = dcb_Alloc(&t);
    bms_SetupDcb(a);
    // A marker value no search would give: it survives the second object because the type's points
    // are already found, and only the per-mission reset makes the search run again.
    item(2000)->targetPoint = 9;
    dcb* b = dcb_Alloc(&t);
    bms_SetupDcb(b);
    EXPECT_EQ(item(2000)->targetPoint, 9);
    items_ResetPerMission();
    dcb_EnableItemType(items_FindById(2000));
    // The reset and the second enabling may leave the record with an old model pointer, so it is
    // fetched anew before the setup.
    b->model = item(2000)->model;
    bms_SetupDcb(b);
    EXPECT_EQ(item(2000)->targetPoint, 2);
}

TEST_F(ItemModels, a_scaled_item_scales_centre_extents_and_radius)
{
    dcb_EnableItemType(items_FindById(2003));
    dcb t = templ(2003);
    t.model = item(2003)->model;
    dcb* o = dcb_Alloc(&t);
    bms_SetupDcb(o);
    EXPECT_EQ(o->boundCentre.x, 2 * U);
    EXPECT_EQ(o->boundCentre.z, 3 * U);
    EXPECT_EQ(o->halfExtent[0], 6 * U / 16);
    EXPECT_EQ(o->boundRadius, 7 * U);
    // The quarter unit is added after scaling: 5 * 2 + 0.25, not 5.25 * 2.
    EXPECT_EQ(o->radius, 10 * U + U / 4);
}

TEST_F(ItemModels, an_object_without_a_model_keeps_radius_zero)
{
    dcb* o = make(2600, 1, 2, 3);
    ASSERT_NE(o, nullptr);
    bms_SetupDcb(o);
    // Without a model not even the quarter unit margin is added.
    EXPECT_EQ(o->radius, 0);
    GameVector p;
    EXPECT_EQ(dcb_GetTargetPoint(&p, o), 3);
}

// The mission's camouflage variant picks each section's colour from the models read after it.
TEST_F(ItemModels, a_mission_selects_the_camouflage_variant_of_the_models_read_after_it)
{
    Dk3diModel m = testmodel_Triangle();
    // Gives the three variants first colour bytes of 0x10, 0x20 and 0x30, so the loaded colour
    // tells which one was picked.
    for (int v = 0; v < 3; ++v)
        m.parts[0].sections[0].rgb[v][0] = uint8_t(0x10 * (v + 1));
    write("camo.3di", m);
    DkBmsMission mission;
    mission.camo = 2;
    // The mission has to be loaded before the model, because the variant is applied while the
    // model is read. Variant 2 picks 0x30, which ends up in the top byte of the colour, 0x300000.
    ASSERT_EQ(loadMission(mission), 1);
    int32_t loaded = 0;
    ModelRecord* r = model_Load("camo", &loaded);
    // The variant is global, so it is put back before the checks; a failed assertion then cannot
    // leave it set for later tests.
    model_SetPartVariant(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->header.parts[0]->sections[0].colour, 0x300000u);
}

} // namespace
