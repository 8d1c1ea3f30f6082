#pragma once
// The sample terrain on a started device: its files written by the data kit,
// the definition read as the sample mission reads it, the maps, textures,
// tile targets and geometry cache made, and a camera helper. The noise layer
// is switched off, so pictures do not depend on which mission start it is.
#include <cmath>
#include <cstring>

#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "terrain_fx/terrain/lod.h"
#include "terrain_fx/terrain/lodcache.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "testsupport/screen.h"
#include "testsupport/terrain_sample.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/sample.h"
#include "world/view/view.h"

namespace terraintest {

constexpr uint32_t kSky = 0xFF587090;

inline TerrainView viewFrom(float ex, float ey, float ez, float ax, float ay, float az, float far = 1400.0f)
{
    return terrain_ViewFrom(ex, ey, ez, ax, ay, az, far);
}

// The game's view from the eye toward the point (game units; heights above the
// ground there), for a picture of width x height with a 70-degree field of view.
inline ViewRecord gameView(int32_t width, int32_t height, float ex, float ey, float ez, float ax, float ay, float az)
{
    constexpr double kTurn = 4294967296.0;
    constexpr float U = 65536.0f;
    CameraDesc c{};
    const float ground = float(polytrn_GetHeightPoint(Fixed16(ex * U), Fixed16(ey * U))) / U;
    c.pos = {Fixed16(ex * U), Fixed16(ey * U), Fixed16((ground + ez) * U)};
    const float aground = float(polytrn_GetHeightPoint(Fixed16(ax * U), Fixed16(ay * U))) / U;
    const double dx = ax - ex, dy = ay - ey, dz = (aground + az) - (ground + ez);
    const double heading = std::atan2(dy, dx), pitch = std::atan2(dz, std::sqrt(dx * dx + dy * dy));
    c.angle[0] = BinAngle(std::llround(heading / (2 * M_PI) * kTurn) & 0xFFFFFFFFll);
    c.angle[1] = BinAngle(std::llround(pitch / (2 * M_PI) * kTurn) & 0xFFFFFFFFll);
    c.target[0] = width;
    c.target[1] = height;
    c.right = width - 1;
    c.bottom = height - 1;
    c.fov = 70 * 65536;
    ViewRecord v{};
    EXPECT_EQ(view_Setup(&v, &c), 0);
    return v;
}

// The terrain request of a game view: its matrix and its eye in drawing axes.
inline TerrainView terrainOf(const ViewRecord& view)
{
    TerrainView t = viewFrom(0, 0, 0, 0, 0, 1);
    std::memcpy(t.view, view.d3dView.m, sizeof t.view);
    t.eye[0] = -float(view.pos.y) / 65536.0f;
    t.eye[1] = float(view.pos.z) / 65536.0f;
    t.eye[2] = float(view.pos.x) / 65536.0f;
    return t;
}

// The model system as the scene tests start it: part variant 0, no ambient
// tint, no texture flags, no capability mask.
inline void startModels()
{
    model_SetPartVariant(0);
    model_SetAmbientTint(0);
    model_SetTextureFlags(0);
    model_Init(0);
}

// The sample terrain loaded; with a device unless started without one.
class SampleTerrain {
public:
    void load() { ASSERT_TRUE(terrain_LoadSample(folder)); }
    void makeDeviceObjects() { terrain_MakeDeviceObjects(); }
    void unload() { terrain_FreeSample(); }
    TempDir folder{"terrain"};
};

class TerrainScene : public screentest::ScreenTest, public SampleTerrain {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        load();
        if (HasFatalFailure())
            return;
        gsys_Init(2000.0f);
        makeDeviceObjects();
        gsys_SetViewport(0, 0, uint32_t(W), uint32_t(H));
        gsys_SetFogColor(kSky & 0xFFFFFF);
        gsys_SetFogMode(700.0f, 1400.0f, 1);
        gsys_ResetFogPreset();
    }
    void TearDown() override
    {
        unload();
        ScreenTest::TearDown();
    }
    // Builds the view (twice: the second build finds everything resident) and draws it.
    std::vector<uint32_t> render(const TerrainView& v)
    {
        D3DMATRIX m;
        std::memcpy(m.m, v.view, sizeof m.m);
        gsys_SetViewMatrix(&m, 70.0f);
        polytrn_BuildView(&v);
        polytrn_BuildView(&v);
        dev.begin(kSky);
        polytrn_Draw(&v);
        dev.end();
        return dev.pixels();
    }
};

} // namespace terraintest
