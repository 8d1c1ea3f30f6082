// The device-reset dispatch of the world graphics: one lost device releases
// every module's device objects (the reset itself fails while one lives) and
// re-creates them in the dispatch order, once each, with their capacities.
#include "terrain_fx/marks/gfxreset.h"

#include "foundation/platform/standin.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/target.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/shadows/shadow.h"
#include "terrain_fx/water/wake.h"
#include "testsupport/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Starts a 64 x 64 device, lets each module create its device objects directly, then registers
// gfx_OnDeviceLost and gfx_OnDeviceRestored as the device callbacks. The tests call that pair by
// hand or reach it through Ghw.RecoverDevice after a simulated loss and regain. Order and sizes
// are read from the device's text record of calls, and the modules' getters show what is released
// and what exists again. TearDown releases everything before the device itself stops.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.start(64, 64)) << "no graphics device";
        gsys_Init(1000.0f);
        model_Init(7);
        light_Init();
        shadow_PostResetCB();
        shadow_CreateZTexture();
        shadow_CreateTargets();
        scar_PostResetCB();
        wake_CreatePrimBuffers();
        scope_CreateRTargetResources();
        ghw_SetDeviceCallbacks(gfx_OnDeviceLost, gfx_OnDeviceRestored);
        standin_Clear();
    }
    void TearDown() override
    {
        // The callbacks go first, so the releases below run only by the direct calls made here.
        ghw_SetDeviceCallbacks(nullptr, nullptr);
        gfx_OnDeviceLost(); // what the resets made again goes, as at mission end
        shadow_FreeTargets();
        shadow_PreResetCB();
        scar_PreResetCB();
        wake_ReleasePrimBuffers();
        scope_DestroyRTargetResources();
        light_Shutdown();
        model_Shutdown();
        dev.stop();
    }
    // The buffers made while recording, as "size fvf" (index buffers "ib size").
    static std::vector<std::string> created(const std::vector<std::string>& record)
    {
        std::vector<std::string> out;
        for (const std::string& line : record) {
            unsigned len = 0, usage = 0, fvf = 0, pool = 0;
            // Index buffers are vertex buffers without a layout.
            if (std::sscanf(line.c_str(), "CreateVertexBuffer %u %u %X %u", &len, &usage, &fvf, &pool) == 4)
                out.push_back(fvf ? std::to_string(len) + " " + std::to_string(fvf) : "ib " + std::to_string(len));
        }
        return out;
    }
    // Finds a string that occurs exactly once, so a result of 0 or more proves that the buffer was
    // made and was not made twice.
    static int32_t position(const std::vector<std::string>& v, const std::string& s)
    {
        int32_t at = -1, count = 0;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == s) {
                at = int32_t(i);
                ++count;
            }
        return count == 1 ? at : -1; // -1 also for twice
    }
    screentest::Device dev;
};

TEST_F(Dispatch, one_reset_releases_everything_and_recreates_the_modules_in_order_once_each)
{
    GpuDevice* d = ghw_GetDevice();
    d->SimulateLoss();
    // The device is still lost here, so recovery cannot succeed yet.
    EXPECT_NE(Ghw.RecoverDevice(), 0);
    d->SimulateRegain();
    // Drops the calls of the setup, which made the same buffers and would turn each single match
    // into a double one.
    d->record().clear();
    d->StartRecording();
    EXPECT_NE(Ghw.RecoverDevice(), 0) << "the frame after a reset is skipped";
    d->StopRecording();
    EXPECT_EQ(d->TestCooperativeLevel(), GPU_OK) << "the reset went through: nothing of the default pool lived";

    const std::vector<std::string> made = created(d->record());
    // Marks (flat then model-following), the shared primitive buffers, the shadow grids.
    const int32_t flatVB = position(made, "24000 322"), flatIB = position(made, "ib 4200");
    const int32_t meshVB = position(made, "44000 594"), primVB = position(made, "36864 706");
    const int32_t primIB = position(made, "ib 2048"), gridIB = position(made, "ib 34440");
    const int32_t gridVB = position(made, "564480 530");
    EXPECT_GE(flatVB, 0);
    EXPECT_GE(meshVB, 0);
    EXPECT_GE(primVB, 0);
    EXPECT_GE(gridVB, 0);
    // Both mark index buffers give the same string, so position cannot tell them apart and returns
    // -1. Their capacities are checked one by one further down.
    EXPECT_EQ(flatIB, -1) << "two mark index buffers of 2100 indices";
    EXPECT_LT(flatVB, meshVB);
    EXPECT_LT(meshVB, primVB);
    EXPECT_LT(primVB, primIB);
    EXPECT_LT(primIB, gridIB);
    EXPECT_LT(gridIB, gridVB);

    // The scope comes back first: its 512 x 512 image before any buffer; the wake disc is built again.
    int32_t scopeImage = -1, firstBuffer = -1;
    for (size_t i = 0; i < d->record().size(); ++i) {
        const std::string& line = d->record()[i];
        // rfind with position 0 tests only for a prefix, and the check for a negative index keeps
        // the first match.
        if (scopeImage < 0 && line.rfind("CreateTexture 512 512 ", 0) == 0)
            scopeImage = int32_t(i);
        if (firstBuffer < 0 && line.rfind("CreateVertexBuffer ", 0) == 0)
            firstBuffer = int32_t(i);
    }
    EXPECT_GE(scopeImage, 0);
    // This also fails if no buffer was recorded, since firstBuffer then stays at -1.
    EXPECT_LT(scopeImage, firstBuffer);
    // Must be fatal, because the next line dereferences the target.
    ASSERT_NE(scope_ImageTarget(), nullptr);
    EXPECT_NE(scope_ImageTarget()->texture, nullptr);
    EXPECT_NE(scope_RimTarget(), nullptr);
    EXPECT_TRUE(wake_HasDisc());

    EXPECT_EQ(scar_FlatVB()->capacity(), 1000u);
    EXPECT_EQ(scar_MeshVB()->capacity(), 1000u);
    EXPECT_EQ(scar_FlatIB()->capacity(), 2100u);
    EXPECT_EQ(scar_MeshIB()->capacity(), 2100u);
    EXPECT_EQ(wake_PrimVB()->capacity(), 1024u);
    EXPECT_NE(shadow_GridVB(), nullptr);
    EXPECT_EQ(worldgfx_EnvCubeRenders(), 0);
    // Only the call that resets reports a skipped frame; the next one finds the device in order
    // and returns 0.
    EXPECT_EQ(Ghw.RecoverDevice(), 0);
}

TEST_F(Dispatch, a_failed_reset_and_a_second_release_release_nothing_twice)
{
    gfx_OnDeviceLost();
    EXPECT_EQ(shadow_GridVB(), nullptr);
    EXPECT_EQ(scope_ImageTarget(), nullptr);
    // The mark and wake wrappers outlive a release and only their inner buffer becomes null, while
    // the shadow grid and scope getters return null themselves.
    EXPECT_EQ(scar_FlatVB()->buffer(), nullptr);
    EXPECT_EQ(wake_PrimVB()->buffer(), nullptr);
    // A second release in a row meets modules that are already empty and must leave them fit to be
    // restored.
    gfx_OnDeviceLost();
    gfx_OnDeviceRestored();
    EXPECT_NE(shadow_GridVB(), nullptr);
    EXPECT_NE(scar_MeshVB()->buffer(), nullptr);

    GpuDevice* d = ghw_GetDevice();
    d->SimulateLoss();
    d->SimulateRegain();
    // Arms one failure, so the first RecoverDevice leaves the device unusable and the second
    // completes the reset. Both return nonzero, so TestCooperativeLevel has to tell them apart.
    d->SimulateResetFailures(1);
    standin_Clear();
    EXPECT_NE(Ghw.RecoverDevice(), 0);
    EXPECT_NE(d->TestCooperativeLevel(), GPU_OK) << "the first reset failed";
    EXPECT_NE(Ghw.RecoverDevice(), 0);
    EXPECT_EQ(d->TestCooperativeLevel(), GPU_OK);
    EXPECT_NE(scope_ImageTarget(), nullptr) << "re-created";
    EXPECT_NE(shadow_GridVB(), nullptr);
    EXPECT_NE(scar_FlatIB()->buffer(), nullptr);
}

} // namespace
