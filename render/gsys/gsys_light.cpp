// Scene lights, section colours, texture animation, projectors, the vertex
// tint and the environment cube maps.
#include "render/gsys/gsys_light.h"

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "terrain_fx/effects/wave.h"

#include <cmath>
#include <cstring>

namespace {

// Turns the scene's light record into Direct3D lights and into the colours that the rest of the
// layer reads, and builds section materials, texture matrices and cube maps from them.
// gsys_ApplyLights comes first in a frame's flow: the mid and sun colours it derives feed
// gsys_GetPartColour, gsys_ResetMaterialState and gsys_SetupEnvMapping. All state is held in these
// globals, and the section record and the texture matrix are single static objects. Projectors are
// gathered per object by a clear followed by a collect. The cubes must be created before a section
// can be mapped with one, and stay owned here until gsys_FreeEnvMaps.
SceneLights g_lights{};
float g_upper[3], g_lower[3], g_mid[3], g_sun[3];
uint32_t g_tint = 0xFFFFFF;
ColourRecord g_colour{};
D3DMATRIX g_texAnim{};
ProjectorEntry g_projectors[GSYS_MAX_PROJECTORS];
int32_t g_projectorCount = 0;
GEnvCube *g_skyCube = nullptr, *g_sunCube = nullptr, *g_computedCube = nullptr;

// Works in place. A zero vector stays zero, since dividing by its length would fill it with NaN.
void normalise(float v[3])
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0)
        for (int i = 0; i < 3; i++)
            v[i] /= len;
}

// The direction is normalised in a local copy, so the caller's array is left as it was. The
// light's own ambient and specular stay zero, which leaves the ambient term to GPU_RS_AMBIENT and
// the material alone.
void directional(uint32_t index, const float direction[3], const float colour[3])
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    GpuLight l{};
    l.type = GPU_LIGHT_DIRECTIONAL;
    l.diffuse = GpuColorValue{colour[0], colour[1], colour[2], 0.0f};
    float dir[3] = {direction[0], direction[1], direction[2]};
    normalise(dir);
    l.direction = GpuVector3{dir[0], dir[1], dir[2]};
    l.range = 100000.0f;
    l.attenuation0 = 1.0f;
    d->SetLight(index, &l);
    d->LightEnable(index, 1);
}

void disable(uint32_t index)
{
    if (GpuDevice* d = ghw_GetDevice())
        d->LightEnable(index, 0);
}

// Material and sources are set together because the source states decide whether a material colour
// or a vertex colour is used for each term.
void setMaterial(const GpuMaterial& m, uint32_t diffuseSrc, uint32_t ambientSrc, uint32_t emissiveSrc)
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    d->SetMaterial(&m);
    d->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, diffuseSrc);
    d->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, ambientSrc);
    d->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, emissiveSrc);
}

float byteOf(uint32_t colour, int shift) { return float((colour >> shift) & 255); }

// The light value of a controller: low + (f x (high - low)) >> 16.
int64_t controlled(const AnimValue& c, int64_t f) { return c.low + ((f * (int64_t(c.high) - c.low)) >> 16); }

// The lights of the two computed cubes; directions are where each light shines.
GCubeLight cubeLight(float x, float y, float z, uint32_t rgb, float intensity, int32_t exponent)
{
    float d[3] = {x, y, z};
    normalise(d);
    return GCubeLight{d[0], d[1], d[2], rgb, intensity, exponent};
}

// The y of -1 means a light that shines downwards, so the first entry colours the directions that
// face up and the second those that face down. cubeLight normalises, so the slanted entries need
// not be unit length.
void fillSky(GEnvCube* cube)
{
    const GCubeLight sky[5] = {
        cubeLight(0, -1, 0, 0x4040FF, 0.3f, 2),
        cubeLight(0, 1, 0, 0xFFC000, 0.25f, 3),
        cubeLight(-0.15f, -1, -0.2f, 0xFFF080, 1.25f, 50),
        cubeLight(-0.5f, -1, -0.65f, 0xFFF080, 1.0f, 60),
        cubeLight(-0.45f, -1, 0.5f, 0xFFF080, 1.0f, 60),
    };
    cube->ComputeLightFaces(sky, 5, 0);
}

void fillSun(GEnvCube* cube)
{
    float s[3];
    // The sun direction is negated, as in gsys_ApplyLights, because a cube light wants the way the
    // light travels.
    gsys_GetSunDirF(s);
    const GCubeLight sun[2] = {cubeLight(0, -1, 0, 0x4080FF, 0.15f, 1),
                               cubeLight(-s[0], -s[1], -s[2], 0xFFF0A0, 1.5f, 8)};
    cube->ComputeLightFaces(sun, 2, 0);
}

// The caller owns the cube; the ones kept in the globals are deleted by gsys_FreeEnvMaps.
GEnvCube* makeCube(int32_t size)
{
    GEnvCube* c = new GEnvCube(size, size, 32);
    c->CreateTexture();
    return c;
}

void bindCube(uint32_t stage, GEnvCube* cube)
{
    GpuDevice* d = ghw_GetDevice();
    if (d && cube)
        d->SetTexture(stage, cube->texture);
}

} // namespace

// ---- scene lights ----

void gsys_SetLights(const SceneLights* record) { gsys_ApplyLights(record); }

void gsys_ApplyLights(const SceneLights* r)
{
    // The whole record is copied first and its mid is overwritten below, so a mid given by the
    // caller has no effect. The copy and the derived colours are updated even when there is no
    // device.
    g_lights = *r;
    if (r->sunOn) {
        float s[3];
        gsys_GetSunDirF(s);
        normalise(s);
        float d[3] = {-s[0], -s[1], -s[2]};
        directional(0, d, r->sun);
        std::memcpy(g_sun, r->sun, sizeof g_sun);
    } else {
        // The stored colour is zeroed along with the light, so shader paths lose the sun too and a
        // sun-cube section gets a black ambient colour in gsys_SetupEnvMapping.
        disable(0);
        g_sun[0] = g_sun[1] = g_sun[2] = 0.0f;
    }
    if (r->fillOn) {
        const float d[3] = {-0.15f, -1.0f, -1.2f};
        directional(1, d, r->fill);
    } else {
        disable(1);
    }
    // The mid colour is the flat part of the ambient light; the hemisphere lights below carry only
    // the difference from it.
    for (int i = 0; i < 3; i++)
        g_mid[i] = g_lights.mid[i] = (r->sky[i] + r->ground[i]) * 0.5f;
    // Example for one channel: sky 0.8, ground 0.4 and hemisphere 0.5 give mid 0.6, up 0.1 and
    // down -0.1, so upper is 0.7 and lower 0.5. The darker side is a light of negative colour,
    // which takes away from the mid colour that the material adds as ambient.
    float f = r->hemisphere > 1.0f ? 1.0f : r->hemisphere;
    if (f > 0.0f) {
        float up[3], down[3];
        for (int i = 0; i < 3; i++) {
            up[i] = (r->sky[i] - g_mid[i]) * f;
            down[i] = (r->ground[i] - g_mid[i]) * f;
            g_upper[i] = g_mid[i] + up[i];
            g_lower[i] = g_mid[i] + down[i];
        }
        // The sky's light travels along -y and so reaches surfaces whose normals point to +y; the
        // ground's does the opposite.
        const float dUp[3] = {0, -1, 0}, dDown[3] = {0, 1, 0};
        directional(2, dUp, up);
        directional(3, dDown, down);
    } else {
        disable(2);
        disable(3);
        // With the hemisphere off both ends equal the mid colour, so a shader that blends between
        // them still gets the flat ambient.
        for (int i = 0; i < 3; i++)
            g_upper[i] = g_lower[i] = g_mid[i];
    }
}

const SceneLights& gsys_SceneLights() { return g_lights; }

// Only the device lights go off. The stored record and the derived colours stay, so applying
// gsys_SceneLights() again brings the lights back.
void gsys_DisableSceneLights()
{
    for (uint32_t i = 0; i < 4; i++)
        disable(i);
}

// Writes the device light only. An index from 0 to 3 replaces a scene light until the next
// gsys_ApplyLights, and the stored record does not show the change.
void gsys_SetDirLight(uint32_t index, const float direction[3], uint32_t rgb)
{
    const float c[3] = {byteOf(rgb, 16) / 255.0f, byteOf(rgb, 8) / 255.0f, byteOf(rgb, 0) / 255.0f};
    directional(index, direction, c);
}

const float* gsys_UpperColour() { return g_upper; }
const float* gsys_LowerColour() { return g_lower; }
const float* gsys_MidColour() { return g_mid; }
const float* gsys_SunColour() { return g_sun; }

void gsys_ResetLightConstants()
{
    std::memset(g_upper, 0, sizeof g_upper);
    std::memset(g_lower, 0, sizeof g_lower);
    std::memset(g_mid, 0, sizeof g_mid);
    std::memset(g_sun, 0, sizeof g_sun);
}

// Example: 0x204080 becomes 0x80FFFF, as 0x20 x 4 is 0x80 and the other two channels saturate. A
// colour whose channels are all 0x40 or more therefore ends as 0xFFFFFF, which gsys_GetPartColour
// takes as no tint.
void gsys_SetVertexTint(uint32_t rgb)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = (rgb >> shift) & 255;
        out |= (c < 0x40 ? c * 4 : 0xFF) << shift;
    }
    g_tint = rgb == 0xFFFFFF ? 0xFFFFFF : out;
}

uint32_t gsys_VertexTint() { return g_tint; }

// ---- section colours ----

const ColourRecord* gsys_GetPartColour(const PartSection* s)
{
    ColourRecord& r = g_colour;
    // Cleared on each call because the mid colour is added to the ambient below, and a value left
    // from the last section would build up.
    r = ColourRecord{};
    r.ambientColour = 0xFFFFFF;
    GpuMaterial& m = r.material;

    float alpha = s->alphaMode == 1 ? float(s->alphaValue) / 255.0f : 1.0f;
    const AnimValue& a = s->animAlpha;
    // A high nibble of 0 means no controller. Otherwise the controller yields a value on the 0-255
    // scale that multiplies the section's own alpha: value 128 on an alpha of 0.5 gives about
    // 0.25.
    if ((a.op >> 4) != 0) {
        int64_t v = 0;
        bool counts = true;
        if (a.op == 0x18)
            v = a.low;
        else if (gsys_IsChannelOp(a.op))
            v = controlled(a, gsys_ChannelValue(a.arg));
        else if ((a.op >> 4) == 3)
            v = controlled(a, wave_Table.wave_Sample(a.op, gsys_WavePhase(a.arg, a.speed)));
        else
            counts = false;
        // An op that no branch knows leaves the section's alpha alone; without the counts test its
        // zero value would make the section invisible.
        if (counts)
            alpha = float(v) * alpha / 255.0f;
    }
    m.diffuse.a = alpha;

    const AnimColour& c = s->animColour;
    uint32_t nibble = c.op >> 4;
    float col[3];
    // The controller's colour takes the emissive slot, so it replaces the vertex colour there and
    // no light scales it.
    auto emissive = [&] {
        gsys_EvalColourController(col, &c);
        m.emissive = GpuColorValue{col[0], col[1], col[2], 0.0f};
        r.emissiveSource = GPU_MCS_MATERIAL;
    };
    // Here the controller's colour goes to the ambient slot and the vertex colour stays as the
    // emissive term, so the two add up.
    auto ambient = [&] {
        gsys_EvalColourController(col, &c);
        m.ambient = GpuColorValue{col[0], col[1], col[2], 0.0f};
        r.emissiveSource = GPU_MCS_COLOR1;
    };
    if (c.op == 0x18 || c.op == 0x71 || nibble == 3)
        emissive();
    else if (c.op == 0x72 || nibble == 4)
        ambient();
    else
        r.emissiveSource = g_lights.emissiveFromMaterial ? GPU_MCS_MATERIAL : GPU_MCS_COLOR1;

    float tint[3] = {1, 1, 1};
    if (s->colourMode == 1)
        for (int i = 0; i < 3; i++)
            tint[i] = byteOf(s->colour, 16 - 8 * i) / 255.0f;
    // Flag 0x100 leaves the diffuse colour black and the mid colour out, so the scene lights do
    // not reach the section; its alpha is still valid.
    if (!(s->flags & 0x100)) {
        m.diffuse.r = tint[0];
        m.diffuse.g = tint[1];
        m.diffuse.b = tint[2];
        m.ambient.r += g_mid[0];
        m.ambient.g += g_mid[1];
        m.ambient.b += g_mid[2];
    }
    // In Direct3D lighting the ambient term is multiplied by the global ambient colour and the
    // emissive term is not. Swapping the two lets the tint scale what was emissive, such as the
    // vertex colours. The old ambient was multiplied by white, so it keeps its strength as plain
    // emissive.
    if (g_tint != 0xFFFFFF) {
        std::swap(m.ambient, m.emissive);
        r.ambientSource = r.emissiveSource;
        r.emissiveSource = GPU_MCS_MATERIAL;
        r.ambientColour = g_tint;
    }
    if (s->colourMode == 1) {
        m.ambient.r *= tint[0];
        m.ambient.g *= tint[1];
        m.ambient.b *= tint[2];
    }
    return &r;
}

// ---- texture animation ----

const D3DMATRIX* gsys_GetTexAnimMatrix(const AnimValue* u, const AnimValue* v)
{
    D3DMATRIX& M = g_texAnim;
    M = D3DMATRIX{};
    // Two-component coordinates are taken as (u, v, 1), so row 2 holds the translation.
    M.m[2][2] = M.m[3][3] = 1.0f;
    // One controller's column: the scale cell, the cross cell and the translation.
    auto column = [&](const AnimValue* c, int self, int other, float crossSign) {
        uint32_t op = c->op, nibble = op >> 4;
        uint32_t phase = gsys_WavePhase(c->arg, c->speed);
        // A phase of 65536 is one full turn: 16384 gives p = 0.25 and an angle of a quarter
        // circle.
        float p = float(phase) / 65536.0f, angle = float(phase) * 9.58738e-05f;
        float w = 0.0f;
        // Controller values count 256 as 1.0. Low 0 and high 512 with a channel value of 32768
        // give w = 1.0.
        if (gsys_IsChannelOp(uint8_t(op)))
            w = float(c->low) / 256.0f + float(gsys_ChannelValue(c->arg)) / 65536.0f * float(c->high - c->low) / 256.0f;
        else if (nibble >= 3)
            w = float(c->low) / 256.0f +
                float(wave_Table.wave_Sample(int32_t(op), phase)) / 65535.0f * float(c->high - c->low) / 256.0f;
        float sn = std::sin(angle), cs = std::cos(angle);
        if (nibble == 0) {
            M.m[self][self] = 1.0f;
        } else if (op == 0x10 || op == 0x11) {
            M.m[self][self] = 1.0f;
            M.m[2][self] = op == 0x10 ? p : -p;
        } else if (op == 0x20 || op == 0x21) {
            // u: 0x20 turns one way, 0x21 the other; v mirrors the signs.
            float s = (op == 0x20 ? sn : -sn) * crossSign;
            // Turns about the texture's centre: the translation is chosen so that (0.5, 0.5) maps
            // to itself. Both controllers need the same op and phase for a true rotation. With op
            // 0x20 and a quarter turn, (u, v) becomes (v, 1 - u).
            M.m[self][self] = cs;
            M.m[other][self] = s;
            M.m[2][self] = 0.5f - (s + cs) * 0.5f;
        } else if (nibble == 3 || op == 0x71) {
            // The scale cell stays 0, so all vertices get the same coordinate w. The branches
            // after this one offset, shear and scale in turn; an op matched by none leaves its
            // column zero.
            M.m[2][self] = w;
        } else if (nibble == 4 || op == 0x72) {
            M.m[self][self] = 1.0f;
            M.m[2][self] = w;
        } else if (nibble == 5 || op == 0x73) {
            M.m[self][self] = 1.0f;
            M.m[other][self] = w;
        } else if (nibble == 6 || op == 0x74) {
            M.m[self][self] = w;
        }
    };
    // Each call writes only its own column, so the two controllers can use different ops in either
    // order.
    column(u, 0, 1, 1.0f);
    column(v, 1, 0, -1.0f);
    return &M;
}

void gsys_ResetTexTransform(uint32_t stage)
{
    GpuMatrix identity;
    gpu_MatrixIdentity(&identity);
    Ghw.SetTexCoordGen(int32_t(stage), 1, &identity);
}

void gsys_ResetMaterialState()
{
    uint32_t stages = gsys_Caps().hwPixelShaders ? 4 : 2;
    for (uint32_t s = 0; s < stages; s++)
        gsys_ResetTexTransform(s);
    GpuMaterial m{};
    m.diffuse = GpuColorValue{1, 1, 1, 1};
    m.ambient = GpuColorValue{g_mid[0], g_mid[1], g_mid[2], 0.0f};
    setMaterial(m, GPU_MCS_MATERIAL, GPU_MCS_MATERIAL, GPU_MCS_MATERIAL);
    if (GpuDevice* d = ghw_GetDevice()) {
        // White makes the ambient term equal the material's mid colour. It has to be set again
        // because gsys_SetupEnvMapping loads a section's colour into this state.
        d->SetRenderState(GPU_RS_AMBIENT, 0xFFFFFF);
        d->SetRenderState(GPU_RS_LIGHTING, 1);
    }
}

// ---- projectors ----

void gsys_ClearProjectors() { g_projectorCount = 0; }

void gsys_CollectProjectors(const ModelFileHeader* model, const D3DMATRIX* objectMatrix)
{
    const RenderPart* part = model ? model->parts[0] : nullptr;
    if (!part || !objectMatrix)
        return;
    D3DMATRIX inverse = *math_MatrixInverseF(objectMatrix);
    // Entries are appended, so gsys_ClearProjectors must run before a new object's lights are
    // collected. Records beyond the table's end are dropped.
    for (int32_t i = 0; i < part->projectorCount && g_projectorCount < GSYS_MAX_PROJECTORS; i++) {
        const ProjectorRecord& rec = part->projectors[i];
        ProjectorEntry& e = g_projectors[g_projectorCount++];
        e.record = rec;
        D3DMATRIX proj;
        std::memcpy(proj.m, rec.projection, sizeof proj.m);
        // A full product: the record's matrix need not be affine.
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) {
                float s = 0;
                for (int k = 0; k < 4; k++)
                    s += inverse.m[r][k] * proj.m[k][c];
                // With row vectors the inverse stands on the left: a world point goes first into
                // the object's space and then through the record's projection.
                e.worldProjection.m[r][c] = s;
            }
        math_RotateVectorF(&inverse, rec.direction, e.direction);
    }
}

int32_t gsys_ProjectorCount() { return g_projectorCount; }
const ProjectorEntry* gsys_Projector(int32_t i) { return i >= 0 && i < g_projectorCount ? &g_projectors[i] : nullptr; }

// ---- environment maps ----

bool gsys_EnvMapsUsable() { return gsys_Caps().hwTransformLight && gsys_Caps().cubeTextures; }

void gsys_CreateEnvMaps()
{
    // Freeing first lets this be called again without leaking the earlier cubes. The cube objects
    // are made even where the device cannot use them; they are then just not filled.
    gsys_FreeEnvMaps();
    g_skyCube = makeCube(256);
    if (gsys_EnvMapsUsable())
        fillSky(g_skyCube);
    g_sunCube = makeCube(64);
    if (gsys_EnvMapsUsable())
        fillSun(g_sunCube);
    g_computedCube = makeCube(64);
    if (gsys_EnvMapsUsable())
        g_computedCube->ComputeFaces();
}

// Does not touch the sky cube, which is refilled through gsys_RenderEnvFaces.
void gsys_RenderEnvMap()
{
    if (!gsys_EnvMapsUsable())
        return;
    if (g_computedCube)
        g_computedCube->ComputeFaces();
    if (g_sunCube)
        fillSun(g_sunCube);
}

void gsys_FreeEnvMaps()
{
    // The pointers are nulled so that a second call does nothing and bindCube skips the missing
    // cube.
    for (GEnvCube** c : {&g_skyCube, &g_sunCube, &g_computedCube}) {
        delete *c;
        *c = nullptr;
    }
}

void gsys_RenderEnvFaces(float x, float y, float z, int32_t (*callback)(const GpuMatrix* view, int32_t face))
{
    if (!g_skyCube)
        return;
    if (callback)
        g_skyCube->RenderFaces(x, y, z, callback);
    else
        fillSky(g_skyCube);
}

GEnvCube* gsys_SkyCube() { return g_skyCube; }
GEnvCube* gsys_SunCube() { return g_sunCube; }
GEnvCube* gsys_ComputedCube() { return g_computedCube; }

void gsys_SetupEnvMapping(const PartSection* s, uint32_t kind, GMaterial* passMaterial)
{
    GpuDevice* d = ghw_GetDevice();
    uint32_t mode = kind & 3;
    bool sunCube = ((kind >> 6) & 3) == 1;
    uint32_t amb = s->envColour;
    // The sun's colour scales the section's environment colour and the top byte is kept. A channel
    // of 0x80 becomes 0x40 under a sun of 0.5, and is held at 255 under a sun of 2.5.
    if (sunCube) {
        uint32_t out = amb & 0xFF000000u;
        for (int i = 0; i < 3; i++) {
            float v = byteOf(amb, 16 - 8 * i) * g_sun[i];
            uint32_t b = v >= 255.0f ? 255u : v > 0.0f ? uint32_t(v) : 0u;
            out |= b << (16 - 8 * i);
        }
        amb = out;
    }
    D3DMATRIX E;
    math_MatrixIdentityF(&E);
    if (gsys_Caps().notGeforce256) {
        // The inverse view matrix without its translation turns camera-space vectors into world
        // directions, so the picture in the cube stays fixed to the world when the camera turns.
        E = gsys_InverseViewMatrix();
        for (int i = 0; i < 3; i++)
            E.m[3][i] = E.m[i][3] = 0.0f;
        E.m[3][3] = 1.0f;
    }
    // Any mode other than 1 or 2 keeps the caller's material, puts the cube on stage 3 and leaves
    // the ambient state as it is.
    GMaterial* material = passMaterial;
    uint32_t stage = 3;
    if (mode == 1 || mode == 2) {
        if (d)
            d->SetRenderState(GPU_RS_AMBIENT, amb);
        GTexture* alphaColour = s->partTexture ? s->partTexture->alphaColour : nullptr;
        material = gsys_EnvMaterial(mode == 1 ? 1 : 2);
        if (alphaColour) {
            material = gsys_EnvMaterial(mode == 1 ? 3 : 4);
            ghw_SetMaterialOverrideTexture(3, alphaColour);
            Ghw.SetTexCoordGen(1, 2, nullptr);
        }
        GpuMatrix g;
        gsys_ToGpuMatrix(&g, &E);
        Ghw.SetTexCoordGen(0, 17, &g);
        stage = 0;
    }
    if (material)
        Ghw.SelectMaterial(material, (s->flags & 0x1) ? 0x400000u : 0u);
    ghw_SetMaterialOverride(3, 0xFFFFFFFFu);
    // Bound after the material is selected, so a texture that the selection put on this stage does
    // not stay there.
    bindCube(stage, sunCube ? g_sunCube : g_skyCube);
    GpuMaterial m{};
    // Black diffuse and white ambient cut out the scene lights: in modes 1 and 2 the lit colour is
    // exactly the ambient colour set above.
    m.diffuse = GpuColorValue{0, 0, 0, 1};
    m.ambient = GpuColorValue{1, 1, 1, 0};
    setMaterial(m, GPU_MCS_MATERIAL, GPU_MCS_MATERIAL, GPU_MCS_MATERIAL);
}

void gsys_DarkenScreen(int32_t width, int32_t height)
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    float w = float(width), h = float(height);
    const uint32_t c = 0xFF606060u;
    GhwScreenVertex v[4] = {
        {0, 0, 0.5f, 0.5f, c, 0, 0, 0, 0, 0},
        {w, 0, 0.5f, 0.5f, c, 0, 1, 0, 1, 0},
        {0, h, 0.5f, 0.5f, c, 0, 0, 1, 0, 1},
        {w, h, 0.5f, 0.5f, c, 0, 1, 1, 1, 1},
    };
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
    // Source x destination plus zero: each channel is scaled by 0x60 / 255, so 200 becomes about
    // 75. These states must follow SelectMaterial, which could otherwise set its own blending, and
    // are put back to ordinary alpha blending after the draw.
    d->SetRenderState(GPU_RS_SRCBLEND, GPU_BLEND_DESTCOLOR);
    d->SetRenderState(GPU_RS_DESTBLEND, GPU_BLEND_ZERO);
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, v, 4);
    d->SetRenderState(GPU_RS_SRCBLEND, GPU_BLEND_SRCALPHA);
    d->SetRenderState(GPU_RS_DESTBLEND, GPU_BLEND_INVSRCALPHA);
}
