// The person skeleton pose: how the body pieces follow the view, lost limbs,
// and attachment points carried by the posed nodes.
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "render/models/model.h"
#include "world/anim/animmap.h"
#include "world/objects/dcb.h"
#include "world/objects/person_pose.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr BinAngle DEG90 = 0x40000000u;

// A skeleton mesh of 17 nodes, every pivot at the origin, every parent the root.
struct Skeleton {
    std::vector<NodeGroup> groups = std::vector<NodeGroup>(17);
    RenderPart part{};
    Skeleton()
    {
        part.groupCount = 17;
        part.groups = groups.data();
    }
};

class SkeletonPose : public ::testing::Test {
protected:
    void SetUp() override
    {
        math_InitSinTable();
        p.pos.pos = {10 * 65536, 20 * 65536, 3 * 65536};
        p.hp = 10;
    }
    // The rotation that a placement at the person's position with these angles gives.
    static D3DMATRIX expected(const dcb& p, BinAngle yaw, BinAngle pitch, BinAngle roll)
    {
        Placement pl{p.pos.pos, {yaw, pitch, roll}};
        D3DMATRIX m;
        math_PlacementToD3DMatrix(&m, &pl);
        return m;
    }
    void expectNode(int32_t n, const D3DMATRIX& want)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(nodes[n].m[r][c], want.m[r][c], 1e-4f) << "node " << n << " [" << r << "][" << c << "]";
    }
    void pose(D3DMATRIX* view = nullptr) { objclass_PoseSkeletonPart(nodes, &p, &mesh.part, view); }
    dcb p{};
    AnimState state{}; // an empty state: no bones, only its id
    Skeleton mesh;
    D3DMATRIX nodes[17];
};

TEST_F(SkeletonPose, body_pieces_follow_the_view_at_their_own_rates)
{
    p.pos.ang[0] = DEG90; // looks 90 degrees round; the legs still face 0
    pose();
    expectNode(0, expected(p, 0, 0, 0));            // hips: the body yaw
    expectNode(14, expected(p, DEG90, 0, 0));       // head: the view
    expectNode(3, expected(p, 0x30000000u, 0, 0));  // upper body: 3/4 of the way (67.5)
    expectNode(2, expected(p, 0x30000000u, 0, 0));  // spine 2 upright: the upper body
    expectNode(1, expected(p, 0x20000000u, 0, 0));  // spine 1: half way (45)
    expectNode(8, expected(p, 0, 0, 0));            // a leg: the hips
    expectNode(16, expected(p, 0x30000000u, 0, 0)); // the weapon hand: the upper body
}

TEST_F(SkeletonPose, a_crouching_spine_and_a_climbing_upper_body_stay_with_the_hips)
{
    p.pos.ang[0] = DEG90;
    p.bytes8[4] = 0x20; // crouched
    pose();
    expectNode(1, expected(p, 0, 0, 0));
    expectNode(2, expected(p, 0, 0, 0));
    expectNode(3, expected(p, 0x30000000u, 0, 0));
    p.bytes8[4] = 0;
    p.flags |= 0x400000; // climbing
    D3DMATRIX view;
    pose(&view);
    expectNode(3, expected(p, 0, 0, 0));
    expectNode(1, expected(p, 0, 0, 0));
    // The view matrix is the upper body before the climbing rule.
    const D3DMATRIX want = expected(p, 0x30000000u, 0, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(view.m[0][c], want.m[0][c], 1e-4f);
}

TEST_F(SkeletonPose, the_roll_does_not_tilt_the_body_in_states_155_and_156)
{
    p.pos.ang[2] = 0x10000000u;
    p.anim = &state;
    for (int32_t id : {154, 155, 156}) {
        state.current = id;
        pose();
        const BinAngle roll = id == 154 ? 0x10000000u : 0;
        expectNode(0, expected(p, 0, 0, roll));
        expectNode(14, expected(p, 0, 0, roll));
    }
}

TEST_F(SkeletonPose, a_lost_limb_collapses_to_a_point_and_the_rest_stays)
{
    p.brokenParts = 1u << 7;
    pose();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(nodes[7].m[r][c], 0.0f);
    expectNode(8, expected(p, 0, 0, 0));
}

TEST_F(SkeletonPose, attachment_points_move_with_their_node_and_bad_numbers_give_the_own_placement)
{
    ModelPoint point{};
    point.pos[0] = 65536; // one unit forward of node 3
    point.group = 3;
    ModelRecord model{};
    model.header.pointCount = 1;
    model.header.points = &point;
    model.header.parts[0] = &mesh.part;
    p.model = &model;
    p.pos.ang[0] = p.prevPos.ang[0] = DEG90; // all the body faces 90 degrees
    Placement at;
    objclass_AttachPointPlacement(&at, &p, 1);
    EXPECT_NEAR(at.pos.x, p.pos.pos.x, 4);
    EXPECT_NEAR(at.pos.y, p.pos.pos.y + 65536, 4);
    EXPECT_NEAR(at.pos.z, p.pos.pos.z, 4);
    EXPECT_EQ(at.ang[0], DEG90);
    for (uint8_t n : {0, 2, 200}) {
        objclass_AttachPointPlacement(&at, &p, n);
        EXPECT_EQ(at.pos.x, p.pos.pos.x) << int(n);
        EXPECT_EQ(at.pos.y, p.pos.pos.y) << int(n);
    }
    // A point on a node the model does not have.
    point.group = 40;
    objclass_AttachPointPlacement(&at, &p, 1);
    EXPECT_EQ(at.pos.y, p.pos.pos.y);
}

} // namespace
