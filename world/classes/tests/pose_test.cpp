// Pose classes: the lookup by four-character code, the binding of items and
// models, the channels of the skeleton classes, door channels and hidden parts.
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/text/config.h"
#include "render/models/model_channel.h"
#include "render/models/model_file.h"
#include "render/world/render.h"
#include "terrain_fx/effects/wash.h"
#include "testsupport/mission.h"
#include "world/classes/pose.h"
#include "world/objects/obj.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct CodeCase {
    const char* code;
    PoseProc draw;
    PoseChannelProc channel;
    PoseMatricesProc matrices;
};

TEST(PoseClasses, each_code_selects_its_row_and_unknown_codes_the_generic_one)
{
    const CodeCase cases[] = {
        {"gnrc", gnrc_PoseDraw, nullptr, gnrc_PoseMatrices},
        {"bldg", bldg_PoseDraw, nullptr, bldg_PoseMatrices},
        {"org0", bone_PoseDraw, bone_SetChannels, bone_PoseMatrices},
        {"bone", bone_PoseDraw, bone_SetChannels, bone_PoseMatrices},
        {"bfst", bfst_PoseDraw, bone_SetChannels, bfst_PoseMatrices},
        {"door", door_PoseDraw, nullptr, door_PoseMatrices},
        {"ewpn", ewpn_PoseDraw, nullptr, ewpn_PoseMatrices},
        {"zzzz", gnrc_PoseDraw, nullptr, gnrc_PoseMatrices},
        {"BONE", gnrc_PoseDraw, nullptr, gnrc_PoseMatrices}, // codes compare exactly
    };
    const PoseClass* generic = pose_FindRow(pose_Code("gnrc"));
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        const uint32_t code = uint32_t(uint8_t(c.code[0])) << 24 | uint32_t(uint8_t(c.code[1])) << 16 |
            uint32_t(uint8_t(c.code[2])) << 8 | uint32_t(uint8_t(c.code[3]));
        PoseProc draw = nullptr;
        PoseChannelProc channel = nullptr;
        pose_FindClass(code, &draw, &channel);
        EXPECT_EQ(draw, c.draw);
        EXPECT_EQ(channel, c.channel ? c.channel : generic->channel);
        EXPECT_EQ(pose_FindQueryCallback(code), c.matrices);
    }
    // The byte-reversed form of a code is another code.
    EXPECT_EQ(pose_FindRow(uint32_t('b') | uint32_t('o') << 8 | uint32_t('n') << 16 | uint32_t('e') << 24), generic);
}

class PoseItems : public worldtest::World {};

TEST_F(PoseItems, binding_gives_items_their_callbacks_from_the_render_function)
{
    dir.write("items.def",
              dkitems_Build({{"DUMMY", {"id 100000"}},
                             {"MAN", {"id 101000", "type person", "render_function bone"}},
                             {"ODD", {"id 101001", "type object", "render_function qqqq"}},
                             {"NONE", {"id 101002", "type object"}}},
                            0));
    ASSERT_EQ(items_Load("items.def", 0), 1);
    items_BindClassFunctions();
    const ItemDef* man = items_Get(items_FindById(1000));
    EXPECT_EQ(man->poseDraw, bone_PoseDraw);
    EXPECT_EQ(man->poseChannel, bone_SetChannels);
    EXPECT_EQ(items_Get(items_FindById(1001))->poseDraw, gnrc_PoseDraw);
    const ItemDef* none = items_Get(items_FindById(1002));
    EXPECT_EQ(none->poseDraw, nullptr);
    EXPECT_EQ(none->poseChannel, nullptr);
}

int32_t channel(const char* name) { return model_ChannelValues[model_FindChannel(name)]; }

struct PitchCase {
    BinAngle pitch;
    int32_t expected;
};

TEST(SkeletonChannels, gun_pitch_maps_minus_90_to_90_degrees_onto_the_channel_range)
{
    const PitchCase cases[] = {
        {0x00000000u, 0x7FFF}, // level: (0x3FFFFFC0 >> 15)
        {0x40000000u, 0xFFFF}, // +90
        {0xC0000000u, 0},      // -90: the unsigned sum would wrap to 0x1FFFF
        {0xE0000000u, 0x3FFF}, // -45: (0x1FFFFFC0 >> 15)
        {0xBF000000u, 0},      // past -90 stays at the bottom
    };
    for (const PitchCase& c : cases) {
        dcb o{};
        o.pos.ang[1] = c.pitch;
        bone_SetChannels(&o);
        EXPECT_EQ(channel("ORG_GUNPITCH"), c.expected) << std::hex << c.pitch;
    }
}

struct DeathCase {
    uint32_t flags;
    int32_t countdown;
    int32_t expected;
};

TEST(SkeletonChannels, death_channel_follows_the_countdown_of_a_dead_body)
{
    const DeathCase cases[] = {
        {0, 100, 65535},        // alive
        {DCB_DEAD, 248, 65535}, // not yet below 248
        {DCB_DEAD, 247, 65183}, // (185 << 16) / 186
        {DCB_DEAD, 100, 13389}, // (38 << 16) / 186
        {DCB_DEAD, 62, 0},      {DCB_DEAD, 10, 0},
    };
    for (const DeathCase& c : cases) {
        dcb o{};
        o.flags = c.flags;
        o.markerWait = c.countdown;
        bone_SetChannels(&o);
        EXPECT_EQ(channel("DEATH"), c.expected) << c.countdown;
        EXPECT_EQ(channel("TALK"), 0);
    }
}

// A render part of n nodes with the pivots given (zero past them) and no node animation.
struct Mesh {
    std::vector<NodeGroup> groups;
    RenderPart part{};
    explicit Mesh(int32_t n, std::vector<std::array<float, 3>> pivots = {})
        : groups(size_t(n))
    {
        for (size_t i = 0; i < pivots.size() && i < groups.size(); ++i)
            std::memcpy(groups[i].pivot, pivots[i].data(), sizeof groups[i].pivot);
        part.groupCount = n;
        part.groups = groups.data();
    }
};

// (total frames / frame time) mod frame count; no frame without a frame time or frames.
TEST(PoseParts, the_texture_frame_counts_the_total_frames_by_the_frame_time)
{
    struct Case {
        int16_t count, time;
        uint32_t total;
        bool set;
        int32_t frame;
    } cases[] = {
        {2, 31, 0, true, 0},          {2, 31, 30, true, 0},  {2, 31, 31, true, 1},
        {2, 31, 62, true, 0},         {3, 10, 25, true, 2},  {3, 10, 35, true, 0},
        {4, 1, 0xFFFFFFFFu, true, 3}, {2, 0, 100, false, 7}, // no frame time
        {0, 31, 100, false, 7},                              // no frames: never a modulo of 0
        {-2, 31, 100, false, 7},
    };
    for (const Case& c : cases) {
        Mesh mesh(1);
        mesh.part.texFrameCount = c.count;
        mesh.part.texFrameTime = c.time;
        int32_t frame = 7;
        EXPECT_EQ(pose_MeshTextureFrame(&mesh.part, c.total, &frame), c.set) << c.count << " " << c.time;
        EXPECT_EQ(frame, c.frame) << c.count << " " << c.time << " " << c.total;
    }
}

TEST(PoseParts, hidden_masks_hide_their_parts_and_parts_past_31_stay_shown)
{
    Mesh mesh(40);
    dcb o{};
    pose_HiddenMask(&o) = 0x80000002u; // parts 1 and 31
    render_HiddenNodes = 0x10;         // part 4
    gnrc_PoseDraw(&mesh.part, 0, &o, 0);
    render_HiddenNodes = 0;
    const D3DMATRIX* m = pose_DrawArray();
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(m[i].m[3][3], (i == 1 || i == 4 || i == 31) ? 0.0f : 1.0f) << "part " << i;
    // A mask of all bits still leaves part 32 and above shown.
    pose_HiddenMask(&o) = 0xFFFFFFFFu;
    gnrc_PoseDraw(&mesh.part, 0, &o, 0);
    EXPECT_EQ(m[31].m[3][3], 0.0f);
    EXPECT_EQ(m[32].m[3][3], 1.0f);
    EXPECT_EQ(m[39].m[3][3], 1.0f);
}

TEST(PoseParts, an_object_with_a_third_model_ignores_the_hidden_masks)
{
    Mesh mesh(3);
    dcb o{};
    ModelRecord* any = reinterpret_cast<ModelRecord*>(&o); // only tested for being set
    o.thirdModel = any;
    pose_HiddenMask(&o) = 0x7;
    gnrc_PoseDraw(&mesh.part, 0, &o, 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pose_DrawArray()[i].m[3][3], 1.0f);
}

// Trees and object groups in the rotor wash: unbent without it; with it the crown
// (node 1) turns about its pivot, which stays where node 0 puts it.
class Sway : public ::testing::Test {
protected:
    void SetUp() override
    {
        math_InitSinTable();
        wash_Reset();
        savedWash = config_Block.rotorwash;
        config_Block.rotorwash = 1;
        obj_WorldUpdateCounter = 3;
    }
    void TearDown() override
    {
        wash_Reset();
        config_Block.rotorwash = savedWash;
        obj_WorldUpdateCounter = 0;
    }
    // A rotor 40 units up with full strength: two units above an object at 36 units it pushes 1.0.
    void rotorAbove()
    {
        GameMatrix m{};
        for (int i = 0; i < 4; ++i)
            m.m[i][i] = 1 << 22;
        m.m[2][3] = 40 * 65536;
        const uint32_t h = wash_Register(&rotor, 12 * 65536, 15 * 65536, 65536);
        wash_Update(h, &rotor, &m, 30 * 65536, 65536);
    }
    dcb rotor{};
    int32_t savedWash = 0;
};

TEST_F(Sway, trees_and_object_groups_bend_their_crown_about_its_pivot_only_in_the_wash)
{
    using Draw = void (*)(const RenderPart*, int32_t, dcb*, int32_t);
    const Draw draws[] = {tree_PoseDraw, tgrp_PoseDraw};
    for (Draw drawFn : draws) {
        wash_Reset();
        Mesh mesh(2, {{0, 0, 0}, {0, 5, 0}});
        dcb o{};
        o.pos.pos = {0, 0, 36 * 65536};
        drawFn(&mesh.part, 0, &o, 0);
        const D3DMATRIX* m = pose_DrawArray();
        EXPECT_EQ(std::memcmp(&m[0], &m[1], sizeof m[0]), 0) << "no wash: unbent";
        rotorAbove();
        drawFn(&mesh.part, 0, &o, 0);
        EXPECT_NE(std::memcmp(&m[0], &m[1], sizeof m[0]), 0) << "the crown sways";
        // The pivot, five units up the trunk, is where the trunk's matrix puts it.
        const float pivot[3] = {0, 5, 0};
        float byTrunk[3], byCrown[3];
        math_TransformPointF(&m[0], pivot, byTrunk);
        math_TransformPointF(&m[1], pivot, byCrown);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(byCrown[i], byTrunk[i], 1e-3f) << "axis " << i;
    }
}

class DoorChannels : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        for (int32_t i = 0; i < 16; ++i)
            model_ChannelValues[model_FindChannel(name(i))] = -7;
        items_DoorCount = 30;
        for (int32_t i = 0; i < 30; ++i)
            items_Doors[i].opening = uint32_t(1000 + i);
    }
    void TearDown() override
    {
        items_DoorCount = 0;
        World::TearDown();
    }
    static const char* name(int32_t i)
    {
        static char n[8];
        std::snprintf(n, sizeof n, "DOOR_%02d", i);
        return n;
    }
    ItemDef item{};
    Mesh mesh{2};
    void draw(int32_t doors, int32_t first)
    {
        item.kind[0] = uint8_t(doors);
        dcb o{};
        o.itemDef = &item;
        o.classArea[0] = uint32_t(first);
        door_PoseDraw(&mesh.part, 0, &o, 0);
    }
};

TEST_F(DoorChannels, each_door_sets_its_channel_from_its_entry)
{
    draw(3, 5);
    EXPECT_EQ(channel("DOOR_00"), 1005);
    EXPECT_EQ(channel("DOOR_01"), 1006);
    EXPECT_EQ(channel("DOOR_02"), 1007);
    EXPECT_EQ(channel("DOOR_03"), -7);
}

TEST_F(DoorChannels, doors_past_the_sixteenth_have_no_channel)
{
    draw(20, 0);
    EXPECT_EQ(channel("DOOR_15"), 1015);
    // No channel name is formed past DOOR_15: the next channels in the table keep their values.
    const int32_t after = model_FindChannel("DOOR_15") + 1;
    EXPECT_NE(model_ChannelValues[after], 1016);
}

TEST_F(DoorChannels, entries_outside_the_table_and_a_negative_first_door_leave_channels_alone)
{
    draw(4, 28); // entries 28, 29 exist; 30, 31 do not
    EXPECT_EQ(channel("DOOR_00"), 1028);
    EXPECT_EQ(channel("DOOR_01"), 1029);
    EXPECT_EQ(channel("DOOR_02"), -7);
    EXPECT_EQ(channel("DOOR_03"), -7);
    draw(2, -1); // entry -1 does not exist, entry 0 does
    EXPECT_EQ(channel("DOOR_00"), 1028);
    EXPECT_EQ(channel("DOOR_01"), 1000);
}

TEST(PoseParts, a_reattached_node_hangs_at_its_rest_offset_from_its_parent)
{
    Mesh mesh(2, {{{0.0f, 1.0f, 0.0f}}, {{0.5f, 1.5f, 0.0f}}});
    D3DMATRIX nodes[2]{};
    // Parent: a half turn about y, moved to (10, 0, 0); child keeps its own rotation.
    nodes[0].m[0][0] = -1.0f;
    nodes[0].m[1][1] = 1.0f;
    nodes[0].m[2][2] = -1.0f;
    nodes[0].m[3][0] = 10.0f;
    nodes[0].m[3][3] = 1.0f;
    nodes[1].m[0][1] = 1.0f;
    nodes[1].m[1][0] = 1.0f;
    nodes[1].m[2][2] = 1.0f;
    nodes[1].m[3][0] = 99.0f;
    nodes[1].m[3][3] = 1.0f;
    pose_ReattachNode(nodes, &mesh.part, 1);
    // Offset (0.5, 0.5, 0) turned: (-0.5, 0.5, 0), plus the parent's (10, 0, 0).
    EXPECT_FLOAT_EQ(nodes[1].m[3][0], 9.5f);
    EXPECT_FLOAT_EQ(nodes[1].m[3][1], 0.5f);
    EXPECT_FLOAT_EQ(nodes[1].m[3][2], 0.0f);
    EXPECT_FLOAT_EQ(nodes[1].m[0][1], 1.0f);
    EXPECT_FLOAT_EQ(nodes[1].m[1][0], 1.0f);
}

} // namespace
