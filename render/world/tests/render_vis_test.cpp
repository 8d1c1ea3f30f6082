// Visibility of a world pass: a wall that hides what stands behind it, a
// building whose door lets the view into its room, the occluder list's
// capacity and the node masks of buildings with cells.
#include "render/world/render_vis.h"

#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/text/config.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int32_t U = 65536;

// Models in Direct3D axes: x across, y up, z the depth.
const char kWall[] = "model wall kind M radius 8\n"
                     "lod 1\n"
                     "  material stone colour 128 128 128\n"
                     "  box stone centre 0 2 0 size 10 4 1\n"
                     "occluder 0 box centre 0 2 0 size 10 4 1\n";
const char kCrate[] = "model crate kind M radius 0.5\n"
                      "lod 1\n"
                      "  material wood colour 128 96 64\n"
                      "  box wood centre 0 0.5 0 size 1 1 1\n"
                      "collision 2 box centre 0 0.5 0 size 1 1 1\n";
// A hut whose door (cells 0 and 1) is on its -z side, and one whose door lies far off to its side.
const char kHut[] = "model hut kind M radius 6\n"
                    "lod 1\n"
                    "  material wood colour 128 96 64\n"
                    "  box wood centre 0 1.5 0 size 6 3 6\n"
                    "occluder 2 cells 0 1 box centre 0 1 -3 size 1 2 0.2\n";
const char kHutAside[] = "model hutaside kind M radius 40\n"
                         "lod 1\n"
                         "  material wood colour 128 96 64\n"
                         "  box wood centre 0 1.5 0 size 6 3 6\n"
                         "occluder 2 cells 0 1 box centre 34 1 0 size 1 2 0.2\n";

class Visibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        math_InitSinTable();
        ASSERT_EQ(dcb_AllocPools(), 0);
        world_Reset();
        model_Init(7);
        std::string many = "model walls kind M radius 8\nlod 1\n  material stone colour 128 128 128\n"
                           "  box stone centre 0 2 0 size 10 4 1\n";
        for (int i = 0; i < 130; ++i)
            many += "occluder 0 box centre " + std::to_string(i % 10 - 5) + " 2 0 size 1 4 1\n";
        for (auto [name, text] : {std::pair<const char*, std::string>{"wall", kWall},
                                  {"crate", kCrate},
                                  {"hut", kHut},
                                  {"hutaside", kHutAside},
                                  {"walls", many}}) {
            Dk3diModel m;
            std::vector<DkModelImage> images;
            std::string error;
            ASSERT_TRUE(dkmodel_Parse(text, &m, &images, &error)) << name << ": " << error;
            std::vector<uint8_t> bytes = dk3di_Build(m);
            std::ofstream(std::string(name) + ".3di", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        building.type = ITEM_BUILDING;
        thing.type = 2;
        sky_FogDistance = 500 * U;
        // The camera two units up at the origin, looking along +x (Direct3D +z).
        CameraDesc d{};
        d.pos = GameVector{0, 0, 2 * U};
        d.target[0] = 640;
        d.target[1] = 480;
        d.right = 639;
        d.bottom = 479;
        d.fov = 75 * U;
        ASSERT_EQ(view_Setup(&view, &d), 0);
    }
    void TearDown() override
    {
        world_Reset();
        model_Shutdown();
        dcb_FreePools();
    }
    ModelRecord* load(const char* name)
    {
        int32_t loaded = 0;
        ModelRecord* m = model_Load(name, &loaded);
        EXPECT_NE(m, nullptr) << name;
        return m;
    }
    // An object at game (x, y, 0) in pool 1 (things) or 2 (buildings).
    dcb* place(int32_t pool, const char* model, int32_t x, int32_t y)
    {
        dcb& o = dcb_Pools.pool[pool][dcb_Pools.count[pool]++];
        o = dcb{};
        o.item = 1;
        o.itemDef = pool == 2 ? &building : &thing;
        o.model = load(model);
        o.radius = o.model ? o.model->header.radius : U;
        o.pos.pos = GameVector{x * U, y * U, 0};
        // The bounds: the box middle of the model, in model space (game axes).
        if (o.model && o.model->header.collision) {
            const int32_t* b = o.model->header.collision->box;
            o.boundCentre = GameVector{(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
        }
        return &o;
    }
    // Whether the object is in the pass's object list and stays after the occluder test.
    bool seen(const dcb* o)
    {
        int32_t n = 0;
        RenderListEntry* list = render_ListEntries(0, &n);
        for (int32_t i = 0; i < n; ++i)
            if (list[i].object == o)
                return render_TOC(&list[i]) == 0;
        return false;
    }
    ItemDef building{}, thing{};
    ViewRecord view{};
    TempDir folder{"render_vis"};
};

TEST_F(Visibility, a_wall_hides_what_stands_behind_it_and_nothing_else)
{
    place(2, "wall", 20, 0);
    dcb* behind = place(1, "crate", 40, 0);
    dcb* aside = place(1, "crate", 40, 20);
    dcb* before = place(1, "crate", 10, 0);
    render_Visibility(&view);
    int32_t occluders = 0;
    render_GetOccluders(&occluders);
    ASSERT_EQ(occluders, 1);
    EXPECT_FALSE(seen(behind));
    EXPECT_TRUE(seen(aside));
    EXPECT_TRUE(seen(before));
}

TEST_F(Visibility, a_wall_beyond_occluder_range_hides_nothing)
{
    place(2, "wall", 260, 0);
    dcb* behind = place(1, "crate", 300, 0);
    render_Visibility(&view);
    int32_t occluders = 0;
    render_GetOccluders(&occluders);
    EXPECT_EQ(occluders, 0);
    EXPECT_TRUE(seen(behind));
}

TEST_F(Visibility, a_building_without_portals_shows_every_node)
{
    place(2, "wall", 20, 0);
    render_Visibility(&view);
    EXPECT_EQ(render_CellMask(0), 0x0FFFFFFFu);
}

TEST_F(Visibility, a_door_in_view_shows_the_room_behind_it_and_one_out_of_view_does_not)
{
    // The hut turned so that its door (local -z) faces the camera: a half turn.
    dcb* hut = place(2, "hut", 20, 0);
    hut->pos.ang[0] = 0x80000000u;
    place(2, "hutaside", 20, 0);
    render_Visibility(&view);
    EXPECT_EQ(render_CellMask(0), 0x80000003u); // outside, the room, traversed from outside
    EXPECT_EQ(render_CellMask(1), 0x80000001u); // its door lies outside the view
}

// An effect shows while a cell its owner's area tags name shows: the tags are
// the owner's building links (building in bits 20-31, cell in bits 12-16).
TEST_F(Visibility, an_effect_shows_while_a_cell_its_owner_is_tagged_with_shows)
{
    dcb* hut = place(2, "hut", 20, 0);
    hut->pos.ang[0] = 0x80000000u;
    place(2, "hutaside", 20, 0);
    render_Visibility(&view); // cells 0 and 1 of the hut show, only cell 0 of the other
    auto tag = [](uint32_t building, uint32_t cell) { return building << 20 | cell << 12; };
    const struct {
        const char* what;
        uint32_t tags[4];
        int visible;
    } cases[] = {
        {"outdoors", {0, 0, 0, 0}, 1},
        {"in the hut's room", {tag(0, 1), 0, 0, 0}, 1},
        {"in the other's room", {tag(1, 1), 0, 0, 0}, 0},
        {"a later tag in view", {tag(1, 1), 0, tag(0, 1), 0}, 1},
        {"a cell number on the mask's flag bit", {tag(0, 31), 0, 0, 0}, 0},
        {"a building past the bitmap", {tag(1500, 0), 0, 0, 0}, 0},
    };
    dcb owner{};
    for (const auto& c : cases) {
        std::memcpy(owner.contact, c.tags, sizeof owner.contact);
        EffectInstance fx(nullptr, nullptr);
        fx.owner = &owner;
        EXPECT_EQ(part_IsVisibleCB(&fx), c.visible) << c.what;
        EXPECT_EQ(std::memcmp(fx.tags, c.tags, sizeof fx.tags), 0) << c.what;
    }
    EffectInstance alone(nullptr, nullptr);
    EXPECT_EQ(part_IsVisibleCB(&alone), 1);
}

// An object linked into a building is lit as indoors and takes the building's
// projected lights; one outdoors has the sun and none of them.
TEST_F(Visibility, an_object_inside_a_building_takes_its_projected_lights)
{
    Dk3diModel m;
    std::vector<DkModelImage> images;
    std::string error;
    ASSERT_TRUE(dkmodel_Parse(std::string(kHut).replace(6, 3, "lamphut"), &m, &images, &error)) << error;
    m.parts[0].projectors.resize(2);
    const std::vector<uint8_t> bytes = dk3di_Build(m);
    std::ofstream("lamphut.3di", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    place(2, "lamphut", 20, 0);
    dcb* crate = place(1, "crate", 20, 1);
    crate->contact[0] = 0u << 20 | 1u << 12; // building 0, its room
    render_LightObject(crate);
    EXPECT_EQ(gsys_ProjectorCount(), 2);
    EXPECT_EQ(gsys_SceneLights().sunOn, 0);
    crate->contact[0] = 0;
    render_LightObject(crate);
    EXPECT_EQ(gsys_ProjectorCount(), 0);
    EXPECT_EQ(gsys_SceneLights().sunOn, 1);
    gsys_ClearProjectors();
}

// The water's reflection lists only what reflects, unless every object is asked for.
TEST_F(Visibility, the_reflection_lists_only_what_reflects_unless_all_is_asked_for)
{
    ItemDef shiny{};
    shiny.type = 2;
    shiny.attrib = ATTR_REFLECT;
    dcb* plain = place(1, "crate", 10, 0);
    dcb* mirror = place(1, "crate", 10, 3);
    mirror->itemDef = &shiny;
    const ViewRecord saved = render_MainView;
    const int32_t detail = config_Block.object_detail;
    render_MainView = view;
    config_Block.object_detail = 2;
    auto listed = [](const dcb* o) {
        int32_t n = 0;
        const RenderListEntry* list = render_GetList(0, &n);
        return std::any_of(list, list + n, [o](const RenderListEntry& e) { return e.object == o; });
    };
    render_WorldReflection(0);
    EXPECT_FALSE(listed(plain));
    EXPECT_TRUE(listed(mirror));
    render_WorldReflection(1);
    EXPECT_TRUE(listed(plain));
    EXPECT_TRUE(listed(mirror));
    render_MainView = saved;
    config_Block.object_detail = detail;
}

TEST_F(Visibility, the_occluder_list_takes_128_and_a_pass_keeps_14)
{
    place(2, "walls", 20, 0);
    render_ClearLists();
    render_CollectBuildings(&view, 0);
    int32_t n = 0;
    const RenderOccluderEntry* list = render_GetOccluders(&n);
    EXPECT_EQ(n, 128);
    render_SortOccluders();
    list = render_GetOccluders(&n);
    ASSERT_EQ(n, 14);
    for (int32_t i = 1; i < n; ++i)
        EXPECT_GE(list[i - 1].priority, list[i].priority);
}

TEST(RenderCells, nodes_past_the_cells_of_a_building_type)
{
    struct Case {
        int32_t cells;
        uint32_t mask;
    } cases[] = {{0, 0u}, {1, 0xFFFFFFFEu}, {5, 0xFFFFFFE0u}, {31, 0x80000000u}, {32, 0u}, {40, 0u}, {-1, 0u}};
    for (const Case& c : cases)
        EXPECT_EQ(render_NodesBeyondCells(c.cells), c.mask) << c.cells;
}

} // namespace
