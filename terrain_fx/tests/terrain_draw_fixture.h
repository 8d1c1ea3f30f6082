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

namespace terraintest {

constexpr uint32_t kSky = 0xFF587090;

inline TerrainView viewFrom(float ex, float ey, float ez, float ax, float ay, float az, float far = 1400.0f)
{
    return terrain_ViewFrom(ex, ey, ez, ax, ay, az, far);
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
