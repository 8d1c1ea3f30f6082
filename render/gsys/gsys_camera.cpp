// Viewports, cameras, projections, world and texture transforms, fog, and the
// evaluation of animated values.
#include "render/gsys/gsys_camera.h"

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "platform/clock.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/gsys_matrix.h"
#include "render/models/model_channel.h"
#include "terrain_fx/effects/wave.h"

#include <cmath>
#include <cstring>

// Turns camera requests into view and projection matrices, keeps them for the getters, and sends
// them to the device when there is one. Perspective and orthographic set-ups both end in
// finishCamera, which derives the combined matrices and sets the default lighting. The perspective
// shape comes from the remembered viewport and the planes in gsys, so both must be set first.
// Texture projection starts from the inverse view of the latest camera. The animated-value
// functions take their time from the model clock, so it must be read before they are used.
uint32_t gsys_ModelClock = 0;

namespace {

GpuViewport g_viewport{};
D3DMATRIX g_view{}, g_inverseView{}, g_proj{}, g_viewProj{}, g_viewProjT{};
float g_fogStart = 0.0f, g_fogEnd = 0.0f;
int32_t g_mirrorCull = 0;

D3DMATRIX zero() { return D3DMATRIX{}; }

D3DMATRIX product(const D3DMATRIX& a, const D3DMATRIX& b) { return gsys_MatrixProduct(a, b); }
D3DMATRIX transposed(const D3DMATRIX& a) { return gsys_MatrixTransposed(a); }

void setViewport(uint32_t x, uint32_t y, uint32_t w, uint32_t h, float maxZ)
{
    // Remembered even without a device, because perspective takes its width and height from here.
    g_viewport = GpuViewport{x, y, w, h, 0.0f, maxZ};
    if (GpuDevice* d = ghw_GetDevice())
        d->SetViewport(&g_viewport);
}

void sendTransform(uint32_t which, const D3DMATRIX& m)
{
    if (GpuDevice* d = ghw_GetDevice()) {
        GpuMatrix g;
        gsys_ToGpuMatrix(&g, &m);
        d->SetTransform(which, &g);
    }
}

// View-projection and its transpose, then the lighting state every camera ends with.
void finishCamera(float ambient[4])
{
    // With row vectors the view comes first, then the projection.
    g_viewProj = product(g_view, g_proj);
    g_viewProjT = transposed(g_viewProj);
    sendTransform(GPU_TS_VIEW, g_view);
    sendTransform(GPU_TS_PROJECTION, g_proj);
    GpuDevice* d = ghw_GetDevice();
    // The matrices are already stored by now, so the getters work without a device.
    if (!d)
        return;
    GpuMaterial m{};
    m.diffuse = GpuColorValue{1, 1, 1, 1};
    m.ambient = GpuColorValue{ambient[0], ambient[1], ambient[2], ambient[3]};
    d->SetMaterial(&m);
    // Diffuse and ambient come from the material set above, emissive from the vertex colour.
    d->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, GPU_MCS_MATERIAL);
    d->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, GPU_MCS_MATERIAL);
    d->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, GPU_MCS_COLOR1);
    d->SetRenderState(GPU_RS_AMBIENT, 0xFFFFFF);
    d->SetRenderState(GPU_RS_LIGHTING, 1);
}

void perspective(const D3DMATRIX* view, float fov, float wf, float hf)
{
    g_view = *view;
    // The inverse is kept for gsys_SetTexProjection, which goes from camera space back to world
    // space.
    g_inverseView = *math_MatrixInverseF(view);
    float w = float(g_viewport.width) * wf, h = float(g_viewport.height) * hf;
    // An empty viewport falls back to a ratio of 1 instead of dividing by zero.
    float aspect = h > 0 ? w / h : 1.0f;
    // Converts the horizontal angle to a vertical one. For 640 x 480 and 90 degrees, tan 45 is 1,
    // times 0.75, so v is about 73.7 degrees and cot 1.333; dividing by the aspect of 1.333 then
    // gives a horizontal scale of 1.
    float v = 2.0f * std::atan((w > 0 ? h / w : 1.0f) * std::tan(fov * 0.0055555557f * 3.141592f * 0.5f));
    float cot = 1.0f / std::tan(v * 0.5f);
    float n = gsys_NearPlane(), f = gsys_FarPlane();
    g_proj = zero();
    g_proj.m[0][0] = cot / aspect;
    g_proj.m[1][1] = cot;
    // After the divide by view depth, the near plane lands on 0 and the far plane on 1, so the two
    // planes must differ.
    g_proj.m[2][2] = f / (f - n);
    g_proj.m[2][3] = 1.0f;
    g_proj.m[3][2] = -n * f / (f - n);
    const float* mid = gsys_MidColour();
    float ambient[4] = {mid[0], mid[1], mid[2], 0.1f};
    finishCamera(ambient);
}

void orthographic(float halfSize, float depthScale, float depthOffset)
{
    g_proj = zero();
    // A point halfSize from the axis lands on 1, the edge of the view; halfSize must not be 0.
    g_proj.m[0][0] = g_proj.m[1][1] = 1.0f / halfSize;
    g_proj.m[2][2] = depthScale;
    g_proj.m[3][2] = depthOffset;
    g_proj.m[3][3] = 1.0f;
    float ambient[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    finishCamera(ambient);
}

// The basis of a direction scaled by s, translated so that p goes to the origin.
D3DMATRIX projectionBasis(const float dir[3], float s, const float p[3])
{
    D3DMATRIX m = *math_DirectionToMatrixF(dir);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m.m[i][j] *= s;
    // Uses the rows after scaling, so that p itself maps exactly to the origin.
    for (int j = 0; j < 3; j++)
        m.m[3][j] = -(p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j]);
    return m;
}

} // namespace

void gsys_ToGpuMatrix(GpuMatrix* out, const D3DMATRIX* m) { std::memcpy(out->m, m->m, sizeof out->m); }

void gsys_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    uint32_t bits = 0x3F7FFE00u;
    float maxZ;
    // Copying the bits gives this exact float, with no rounding from a decimal constant.
    std::memcpy(&maxZ, &bits, 4);
    setViewport(x, y, width, height, maxZ);
}

void gsys_SetViewportNear(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    setViewport(x, y, width, height, 0.1f);
}

const GpuViewport& gsys_Viewport() { return g_viewport; }

void gsys_SetViewMatrix(const D3DMATRIX* view, float fov) { perspective(view, fov, 1.0f, 1.0f); }

void gsys_SetViewMatrixAspect(const D3DMATRIX* view, float fov, float widthFactor, float heightFactor)
{
    perspective(view, fov, widthFactor, heightFactor);
}

void gsys_SetOrthoView(const float direction[3], float halfSize)
{
    g_view = *math_DirectionToMatrixF(direction);
    g_inverseView = *math_MatrixInverseF(&g_view);
    // Set after the inverse, which keeps the camera on the origin plane.
    g_view.m[3][2] = 2.0f * halfSize;
    // Depth is (z + 2 x halfSize) x 0.0002 - 0.00004. With halfSize 100, a point on the origin
    // plane gets 0.03996.
    orthographic(halfSize, 0.0002f, -0.00004f);
}

void gsys_SetLightDirView(const float direction[3], float halfSize)
{
    float d[3] = {direction[0], direction[1], direction[2]};
    float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A zero vector is left as it is, which avoids dividing by zero.
    if (len > 0)
        for (float& c : d)
            c /= len;
    g_view = zero();
    g_view.m[0][1] = -1.0f;
    // This row carries the shear: height moves a point sideways by d[2] and -d[0], and it alone
    // gives depth, y x d[1]. The matrix therefore has an inverse only when d[1] is not 0.
    g_view.m[1][0] = d[2];
    g_view.m[1][1] = -d[0];
    g_view.m[1][2] = d[1];
    g_view.m[2][0] = 1.0f;
    g_view.m[3][3] = 1.0f;
    g_inverseView = *math_MatrixInverseF(&g_view);
    // Added after the inverse is taken, so the stored inverse does not include this offset.
    g_view.m[3][2] += 0.1f;
    orthographic(halfSize, 0.0005f, -0.00005f);
}

void gsys_SaveCamera(GsysCamera* out)
{
    out->view = g_view;
    out->inverseView = g_inverseView;
    out->proj = g_proj;
}

void gsys_RestoreCamera(const GsysCamera* camera)
{
    g_view = camera->view;
    g_inverseView = camera->inverseView;
    g_proj = camera->proj;
    // The combined matrices are not part of the saved camera, so they are rebuilt here.
    g_viewProj = product(g_view, g_proj);
    g_viewProjT = transposed(g_viewProj);
    sendTransform(GPU_TS_VIEW, g_view);
    sendTransform(GPU_TS_PROJECTION, g_proj);
}

void gsys_SetWorldMatrix(const D3DMATRIX* m) { sendTransform(GPU_TS_WORLD, *m); }

void gsys_SetTexProjection(const float a[3], float size, const float p[3], const float b[3])
{
    // Scales the square of side 2 x size to a width of 1. With size 10, s is 0.05, so an offset of
    // 10 becomes 0.5 and, after the added 0.5, lands on the texture edge at 1. Size must not be 0.
    float s = 0.5f / size;
    // The inverse view comes first because the generated coordinates start from camera-space
    // positions.
    D3DMATRIX P = product(g_inverseView, projectionBasis(a, s, p));
    // Flips the vertical axis, since texture rows run downwards; the translation row is negated
    // separately, together with its offset.
    for (int i = 0; i < 3; i++)
        P.m[i][1] = -P.m[i][1];
    P.m[3][0] += 0.5f;
    P.m[3][1] = -P.m[3][1] + 0.5f;
    // Column 2 holds the depth along a, which the flip has not touched.
    float q[4] = {P.m[0][2], P.m[1][2], P.m[2][2], P.m[3][2]};
    D3DMATRIX P2 = product(g_inverseView, projectionBasis(b, s, p));
    D3DMATRIX T = zero();
    for (int i = 0; i < 4; i++) {
        T.m[i][0] = P2.m[i][2];
        T.m[i][1] = q[i] * s * 0.333f;
    }
    T.m[3][0] += 0.5f;
    T.m[3][1] += 0.5f;
    GpuMatrix g;
    gsys_ToGpuMatrix(&g, &P);
    Ghw.SetTexCoordGen(0, 12, &g);
    gsys_ToGpuMatrix(&g, &T);
    Ghw.SetTexCoordGen(1, 12, &g);
}

// Each camera set-up turns lighting on again, so this has to follow it.
void gsys_LightingOff()
{
    if (GpuDevice* d = ghw_GetDevice())
        d->SetRenderState(GPU_RS_LIGHTING, 0);
}

void gsys_SetMirrorCull(int32_t on)
{
    g_mirrorCull = on;
    ghw_SetCullReverse(on);
}

int32_t gsys_MirrorCull() { return g_mirrorCull; }

void gsys_SetFogColor(uint32_t rgb) { Ghw.SetFogColor(rgb); }

void gsys_SetFogMode(float start, float end, int32_t mode)
{
    // Modes 2 and 3 ignore the start passed in: with end 800 it becomes 400 or 200.
    if (mode == 2)
        start = end * 0.5f;
    else if (mode == 3)
        start = end * 0.25f;
    // Stored even for mode 0, so the getters report the distances while fog is off.
    g_fogStart = start;
    g_fogEnd = end;
    Ghw.SetFog(start, end, mode == 0 ? 0 : 1);
}

float gsys_FogStart() { return g_fogStart; }
float gsys_FogEnd() { return g_fogEnd; }

const D3DMATRIX& gsys_ViewMatrix() { return g_view; }
const D3DMATRIX& gsys_InverseViewMatrix() { return g_inverseView; }
const D3DMATRIX& gsys_ProjectionMatrix() { return g_proj; }
const D3DMATRIX& gsys_ViewProjMatrix() { return g_viewProj; }
const D3DMATRIX& gsys_ViewProjTransposed() { return g_viewProjT; }
void gsys_ResetCameraConstants() { g_viewProjT = zero(); }

// ---- animated values ----

void gsys_ReadModelClock() { gsys_ModelClock = plat_GetTickCount(); }

uint32_t gsys_WavePhase(uint8_t arg, uint16_t speed)
{
    uint32_t t = (gsys_ModelClock * 256u) / 1000u;
    // Only the time part is masked, so the sum can pass 65535. At clock 1000, speed 100 and
    // argument 16, it is 256 x 100 + 4096 = 29696.
    return ((t * speed) & 0xFFFFu) + uint32_t(arg) * 256u;
}

bool gsys_IsChannelOp(uint8_t op) { return op > MODEL_OP_CHANNEL; }

int32_t gsys_ChannelValue(uint32_t channel)
{
    // The unsigned comparison needs no separate check for negative numbers.
    return channel < uint32_t(MODEL_CHANNEL_COUNT) ? model_ChannelValues[channel] : 0;
}

float gsys_EvalController(const AnimValue* c)
{
    // Ops below 0x10 count as off.
    if ((c->op >> 4) == 0)
        return 0.0f;
    // The range is signed, so high may lie below low. With low 2, high 6 and f 32768, the result
    // is 512 + 512 = 1024, which is 4 x 256.
    int64_t base = int64_t(c->low) * 256, range = int64_t(c->high) - c->low;
    if (c->op == 0x18)
        return float(base);
    int64_t f = gsys_IsChannelOp(c->op) ? gsys_ChannelValue(c->arg)
                                        : wave_Table.wave_Sample(c->op, gsys_WavePhase(c->arg, c->speed));
    return float(((f * range) >> 8) + base);
}

void gsys_EvalColourController(float out[3], const AnimColour* c)
{
    out[0] = out[1] = out[2] = 0.0f;
    if ((c->op >> 4) == 0)
        return;
    int64_t f = 0;
    // The constant op leaves f at 0, which gives colour A unchanged.
    if (c->op == 0x18)
        f = 0;
    else if (gsys_IsChannelOp(c->op))
        f = gsys_ChannelValue(c->arg);
    else
        f = wave_Table.wave_Sample(c->op, gsys_WavePhase(c->arg, c->speed));
    for (int i = 0; i < 3; i++) {
        // Shifts 16, 8 and 0 pick red, green and blue in turn.
        int shift = 16 - 8 * i;
        int64_t a = (c->colourA >> shift) & 255, b = (c->colourB >> shift) & 255;
        // With a 32, b 160 and f 32768 the channel is 32 + 64 = 96, or about 0.376.
        out[i] = float(a + ((f * (b - a)) >> 16)) / 255.0f;
    }
}

uint32_t gsys_PackColour(float red, float green, float blue)
{
    auto channel = [](float v) -> uint32_t {
        float t = v * 255.0f;
        // Written as a negated test so that NaN gives 0 too; converting NaN to an integer is
        // undefined.
        if (!(t > 0.0f))
            return 0;
        // The upper limit is tested before the conversion; 0.5 becomes 127.5 and is cut to 127.
        return t >= 255.0f ? 255u : uint32_t(t);
    };
    return channel(red) << 16 | channel(green) << 8 | channel(blue);
}
