#pragma once
// The sample models on a started device, drawn through the drawing layer:
// the models written by the data kit into the test's folder, the model system
// started for the shader path (mask 0) or the fixed-function one (mask 7),
// the scene lights, the global textures, the environment maps and the lights.
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/world/gsys_draw.h"
#include "render/world/gsys_translucent.h"
#include "testsupport/screen.h"
#include "tools/datakit/sample.h"

#include <cmath>
#include <string>

namespace drawtest {

// The masks of the two drawing paths: everything, or no T&L, shaders or pixel shaders.
enum : uint32_t { PATH_SHADERS = 0, PATH_FIXED = 7 };

inline D3DMATRIX lookAt(float ex, float ey, float ez, float ax, float ay, float az)
{
    GpuVector3 eye{ex, ey, ez}, at{ax, ay, az}, up{0, 1, 0};
    GpuMatrix g;
    gpu_MatrixLookAtLH(&g, &eye, &at, &up);
    D3DMATRIX m;
    std::memcpy(m.m, g.m, sizeof m.m);
    return m;
}

// A world matrix: a turn about the vertical axis, then a move.
inline D3DMATRIX placed(float x, float y, float z, float yawDegrees)
{
    D3DMATRIX m;
    math_MatrixRotationYF(&m, yawDegrees * 3.14159265f / 180.0f);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The lights of the sample pictures, the map environment's own defaults: sun
// 0x646440, sky 0x404064, ground 0x202020 (the materials double what they get),
// and a dim blue fill.
inline SceneLights sampleLights()
{
    SceneLights l{};
    l.sunOn = 1;
    l.sun[0] = l.sun[1] = 100.0f / 255.0f;
    l.sun[2] = 64.0f / 255.0f;
    l.fillOn = 1;
    l.fill[0] = l.fill[1] = 0.08f;
    l.fill[2] = 0.12f;
    l.sky[0] = l.sky[1] = 64.0f / 255.0f;
    l.sky[2] = 100.0f / 255.0f;
    l.ground[0] = l.ground[1] = l.ground[2] = 32.0f / 255.0f;
    l.hemisphere = 1.0f;
    return l;
}

class ModelScene : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        math_InitSinTable();
        SampleSet set;
        sample_Models(set);
        for (const SampleFile& f : set)
            folder.write(f.name, f.bytes);
        std::memset(model_ChannelValues, 0, sizeof model_ChannelValues);
        gsys_ClearAnimFrames();
    }
    void TearDown() override
    {
        light_Shutdown();
        model_FreeAllTextures();
        model_Shutdown();
        gsys_FreeEnvMaps();
        gsys_ClearTranslucent();
        std::memset(model_ChannelValues, 0, sizeof model_ChannelValues);
        ScreenTest::TearDown();
    }
    // The drawing layer and the model system for one path, with the models loaded.
    void startPath(uint32_t mask, std::initializer_list<const char*> names)
    {
        gsys_DisableCaps(mask);
        gsys_Init(1024);
        model_SetPartVariant(0);
        model_SetAmbientTint(0);
        model_SetTextureFlags(0);
        model_Init(mask);
        for (const char* n : names) {
            int32_t loaded = 0;
            ModelRecord* r = model_Load(n, &loaded);
            ASSERT_NE(r, nullptr) << n;
            models.push_back(r);
        }
        model_CreateVBs();
        gsys_CreateGlobalTextures();
        gsys_CreateEnvMaps();
        light_Init();
        light_SetTint(0x404040);
        model_LoadAllTextures();
        SceneLights l = sampleLights();
        gsys_ApplyLights(&l);
        gsys_SetViewport(0, 0, uint32_t(W), uint32_t(H));
        gsys_SetFogColor(kSky);
        gsys_SetFogMode(300.0f, 600.0f, 1);
        gsys_ResetFogPreset();
    }
    // Every node of LOD 0 at the world matrix, drawn.
    void draw(const ModelRecord* m, const D3DMATRIX& world)
    {
        const RenderPart* part = m->header.parts[0];
        ASSERT_NE(part, nullptr);
        std::vector<D3DMATRIX> nodes(size_t(part->groupCount), world);
        gsys_DrawModel(part, nodes.data());
    }
    // The box of an object at a point, for the light selection (game axes).
    static void selectLightsAt(float x, float y, float z, float half)
    {
        float p[3] = {x, y, z};
        GameVector c;
        math_D3DToGameVector(&c, p);
        int32_t h = int32_t(half * 65536.0f);
        GameVector mn{c.x - h, c.y - h, c.z - h}, mx{c.x + h, c.y + h, c.z + h};
        int32_t n = 0;
        light_SelectForObject(&mn, &mx, &n);
    }
    // The pixel where a point (Direct3D axes) lands under the current view and projection.
    uint32_t pixelOf(const std::vector<uint32_t>& px, float x, float y, float z) const
    {
        const D3DMATRIX& m = gsys_ViewProjMatrix();
        const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
        const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
        const float cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
        const int32_t sx = int32_t(std::lround((cx / cw * 0.5f + 0.5f) * float(W)));
        const int32_t sy = int32_t(std::lround((0.5f - cy / cw * 0.5f) * float(H)));
        return at(px, sx, sy);
    }
    static constexpr uint32_t kSky = 0xFF405870;
    std::vector<ModelRecord*> models;
};

} // namespace drawtest
