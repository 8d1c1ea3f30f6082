// The shadow grids: the index tables of every grid size, the snapped origin
// that decides when a grid is written again, a grid that could not be
// written, and the grids after a device reset.
#include "terrain_fx/shadows/shadow.h"

#include "foundation/memory/mem.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/world/render.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/screen.h"
#include "world/objects/dcb.h"

#include <gtest/gtest.h>

namespace {

constexpr Fixed16 U = 65536;

struct GridCase {
    int32_t n, first, vertices, triangles;
};
class GridTables : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridTables, each_grid_size_has_its_place_in_the_index_buffer)
{
    const GridCase& g = GetParam();
    EXPECT_EQ(shadow_GridFirstIndex(g.n), g.first);
    EXPECT_EQ(shadow_GridVertexCount(g.n), g.vertices);
    EXPECT_EQ(shadow_GridTriangleCount(g.n), g.triangles);
}

// First index 6 x (1 + 4 + ... + (n-1)^2); the last grid ends at index 17220, 34,440 bytes.
INSTANTIATE_TEST_SUITE_P(Table, GridTables,
                         ::testing::Values(GridCase{1, 0, 4, 2}, GridCase{2, 6, 9, 8}, GridCase{8, 840, 81, 128},
                                           GridCase{20, 14820, 441, 800}, GridCase{0, -1, 0, 0},
                                           GridCase{21, -1, 0, 0}));

TEST(GridTablesEnd, the_largest_grid_ends_the_index_buffer)
{
    EXPECT_EQ((shadow_GridFirstIndex(20) + 3 * shadow_GridTriangleCount(20)) * 2, int32_t(SHADOW_GRID_IB_BYTES));
}

class Grids : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.start(64, 64)) << "no graphics device";
        gsys_Init(1000.0f);
        polytrn_Free();
        render_MainView.pos = GameVector{0, 0, 0};
        shadow_ResetCasters();
        shadow_PostResetCB();
        object.radius = U;
        object.pos.pos = {Fixed16(11.5 * U), Fixed16(20.25 * U), 0};
        object.shadow = shadow_AddCaster(&object, SHADOW_KIND_MODEL);
        // The ground point is followed once the caster holds a slot.
        shadow_SortCasters();
        shadow_UpdateCaster(object.shadow, &object);
        caster = shadow_GetCaster(0);
    }
    void TearDown() override
    {
        shadow_PreResetCB();
        shadow_ResetCasters();
        dev.stop();
    }
    // Grid writes (no-overwrite locks of the grid buffer) during one sort.
    int32_t writesOfOneSort()
    {
        GpuDevice* d = ghw_GetDevice();
        d->record().clear();
        d->StartRecording();
        shadow_SortCasters();
        d->StopRecording();
        int32_t n = 0;
        for (const std::string& line : d->record())
            n += line.rfind("Lock vb", 0) == 0 && line.find(" 1000") != std::string::npos;
        return n;
    }
    void moveTo(float x, float y)
    {
        object.pos.pos = {Fixed16(x * U), Fixed16(y * U), 0};
        shadow_UpdateCaster(object.shadow, &object);
    }
    screentest::Device dev;
    dcb object{};
    ShadowCaster* caster = nullptr;
};

TEST_F(Grids, a_grid_is_written_again_only_when_its_snapped_origin_moves)
{
    EXPECT_EQ(writesOfOneSort(), 1);
    // Detail 8: origin x = ground x - 4 snapped down to 2 units: 7.5 -> 6; y = ground y + 4 -> 24.
    EXPECT_EQ(caster->lastOriginX, 6 * U);
    EXPECT_EQ(caster->lastOriginY, 24 * U);
    moveTo(11.9f, 21.9f); // 7.9 and 25.9 snap to the same origin
    EXPECT_EQ(writesOfOneSort(), 0);
    moveTo(12.0f, 21.9f); // 8.0: a multiple of 2 crossed
    EXPECT_EQ(writesOfOneSort(), 1);
    EXPECT_EQ(caster->lastOriginX, 8 * U);
}

TEST_F(Grids, a_grid_that_could_not_be_written_is_tried_again)
{
    shadow_PreResetCB(); // no grid buffer to lock
    shadow_SortCasters();
    EXPECT_EQ(caster->lastOriginX, -1);
    shadow_PostResetCB();
    EXPECT_EQ(writesOfOneSort(), 1);
    EXPECT_EQ(caster->lastOriginX, 6 * U);
}

TEST_F(Grids, every_grid_is_written_again_after_a_device_reset)
{
    EXPECT_EQ(writesOfOneSort(), 1);
    shadow_PreResetCB();
    shadow_PreResetCB(); // a second release after a failed reset releases nothing twice
    shadow_PostResetCB();
    EXPECT_NE(shadow_GridVB(), nullptr);
    EXPECT_NE(shadow_GridIB(), nullptr);
    EXPECT_EQ(writesOfOneSort(), 1) << "the new buffer holds no grid";
}

} // namespace
