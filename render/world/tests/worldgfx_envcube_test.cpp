// The sky cube drawn from the player: six faces in each of the first two
// frames after a reset, none after, and none without a player.
#include "render/world/worldgfx.h"

#include "glib2/device/ghw.h"
#include "render/gsys/gsys_light.h"
#include "render/world/render.h"
#include "render/world/tests/model_draw_fixture.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

namespace {

class EnvCube : public drawtest::ModelScene {};

TEST_P(EnvCube, the_sky_cube_is_drawn_from_the_player_in_two_frames_after_a_reset)
{
    startPath(0, {"jeep01"});
    ASSERT_TRUE(gsys_EnvMapsUsable());
    GpuDevice* d = ghw_GetDevice();
    dcb player{};
    player.pos.pos = GameVector{10 * 65536, 20 * 65536, 0};
    dcb* saved = obj_Player;
    // Each face is cleared once, in its own target.
    auto faceTargets = [&] {
        d->record().clear();
        d->StartRecording();
        worldgfx_UpdateEnvMap();
        d->StopRecording();
        return d->CountRecorded("Clear ");
    };
    worldgfx_ResetEnvCubeRenders();
    obj_Player = nullptr;
    EXPECT_EQ(faceTargets(), 0);
    obj_Player = &player;
    const int32_t first = faceTargets();
    EXPECT_EQ(first, 6);
    EXPECT_EQ(worldgfx_EnvCubeRenders(), 6);
    EXPECT_EQ(faceTargets(), first);
    EXPECT_EQ(worldgfx_EnvCubeRenders(), 12);
    EXPECT_EQ(faceTargets(), 0);
    worldgfx_ResetEnvCubeRenders();
    EXPECT_EQ(faceTargets(), first);
    // The faces are seen from the player's position a unit up.
    EXPECT_EQ(worldgfx_CapturePoint().x, player.pos.pos.x);
    EXPECT_EQ(worldgfx_CapturePoint().y, player.pos.pos.y);
    EXPECT_EQ(worldgfx_CapturePoint().z, player.pos.pos.z + 65536);
    obj_Player = saved;
    worldgfx_ResetEnvCubeRenders();
}

TEST_P(EnvCube, with_the_debug_flags_set_the_sky_cube_follows_the_player_every_frame)
{
    startPath(0, {"jeep01"});
    ASSERT_TRUE(gsys_EnvMapsUsable());
    dcb player{};
    dcb* saved = obj_Player;
    obj_Player = &player;
    worldgfx_ResetEnvCubeRenders();
    render_DebugFlags = 1;
    for (int frame = 1; frame <= 4; ++frame) {
        worldgfx_UpdateEnvMap();
        EXPECT_EQ(worldgfx_EnvCubeRenders(), 6 * frame);
    }
    render_DebugFlags = 0;
    worldgfx_UpdateEnvMap();
    EXPECT_EQ(worldgfx_EnvCubeRenders(), 24);
    obj_Player = saved;
    worldgfx_ResetEnvCubeRenders();
}

INSTANTIATE_TEST_SUITE_P(Sizes, EnvCube, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace
