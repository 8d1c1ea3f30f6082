/*
 * Passes session events and frame passes on to the terrain, shadow, cloud, water, sky and light
 * modules, adding the order between them and the conversion from 16.16 game values to floats. The
 * state kept here is the count of cube face renders, the night flag, the last cloud height and the
 * cube's capture point. Create and release functions come in pairs, and the release runs in
 * reverse order. In a frame, worldgfx_PreRender does the off-screen passes and sets the lighting;
 * the build and draw functions then make fresh terrain requests from render_MainView, so that view
 * must be filled in first.
 */
#include "render/world/worldgfx.h"

#include "foundation/files/file.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "foundation/text/config.h"
#include "foundation/text/crc.h"
#include "glib2/device/ghw.h"
#include "mission/script/script.h"
#include "mission/session/game.h"
#include "mission/session/game_frame.h"
#include "net/netgame.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "render/world/render.h"
#include "terrain_fx/shadows/shadow.h"
#include "terrain_fx/sky/clouds.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/foliage.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "terrain_fx/water/wake.h"
#include "terrain_fx/water/water.h"
#include "world/objects/obj.h"
#include "world/view/view.h"

#include <cstring>
#include <initializer_list>

namespace {

int32_t g_envCubeRenders = 0;
uint32_t g_night = 0;
// Kept so that worldgfx_CreateResources can hand the height to the clouds again after their
// resources are rebuilt.
Fixed16 g_cloudHeight = 0;

bool shadowsOn() { return config_Block.shadow_quality > 0; }

} // namespace

void worldgfx_ApplyTerrainDef(int32_t waterWord, uint32_t nightFlag)
{
    const int32_t detail = config_Block.terrain_detail;
    // Grass is near detail: drawn at terrain detail 1 or 2, and only while the player keeps foliage on.
    const int32_t mode = config_Block.foliage && (detail == 1 || detail == 2) ? detail : 0;
    // Detail 0, 1 and 2 give a scale of 0.33, 0.66 and 0.99.
    polytrn_SetDetail(static_cast<float>(detail + 1) * 0.33f, config_Block.shadow_quality, mode);
    const uint32_t colour = sky_TerrainColour;
    polytrn_SetVertexColor(colour);
    // A tinted terrain colour means a dark map: the terrain lights itself as at night.
    g_night = nightFlag;
    // Each of the three low bytes is tested alone; the top byte is ignored. 0xC0C0C0 leaves the
    // caller's flag as it is, while 0xFFFFBF sets night because its low byte is under 0xC0.
    if ((colour & 0xFF) < 0xC0 || ((colour >> 8) & 0xFF) < 0xC0 || ((colour >> 16) & 0xFF) < 0xC0)
        g_night = 1;
    // The fog reaches 1024 units with hardware transform and lighting, else 768.
    sky_Env.fogLimit = (gsys_Caps().hwTransformLight ? 1024 : 768) * 65536;
    // Without bit 31 the water level already in force stays. For example 0x80018000 gives 0x18000,
    // a level of 1.5 units.
    if (static_cast<uint32_t>(waterWord) & 0x80000000u)
        sky_WaterLevel = static_cast<Fixed16>(static_cast<uint32_t>(waterWord) & 0x7FFFFFFFu);
    if (shadowsOn())
        shadow_ResetCasters();
    foliage_SetDefs(polytrn_Def.foliage);
    polytrn_LoadMaps(&polytrn_Def, net_OwnsSimulation);
    polytrn_ClearScorches();
    g_envCubeRenders = 0;
}

// Loads no maps: cached tiles, shadow casters and lights are reset, and the zeroed count makes
// worldgfx_UpdateEnvMap draw the cube again.
void worldgfx_Restore()
{
    polytrn_InvalidateTiles();
    if (shadowsOn())
        shadow_ResetCasters();
    light_Reset();
    g_envCubeRenders = 0;
}

// Stages 0 to 3 each start one module; other numbers reach the default and change nothing.
void worldgfx_InitStage(int32_t stage)
{
    switch (stage) {
    case 0:
        polytrn_Init();
        break;
    case 1:
        if (shadowsOn())
            shadow_CreateZTexture();
        break;
    case 2:
        clouds_Load();
        break;
    case 3:
        light_Init();
        break;
    default:
        break;
    }
}

void worldgfx_CreateResources()
{
    polytrn_InitFoliage();
    if (shadowsOn())
        shadow_PostResetCB();
    clouds_PostResetCB();
    // The height is applied from the saved value, so a height set before this call is not lost.
    clouds_SetHeight(static_cast<float>(g_cloudHeight) / 65536.0f);
}

void worldgfx_ReleaseResources()
{
    // Reverse of the order in worldgfx_CreateResources: clouds, shadows, then foliage.
    clouds_PreResetCB();
    if (shadowsOn())
        shadow_PreResetCB();
    polytrn_ReleaseFoliageBuffers();
}

void worldgfx_CreateTargets()
{
    polytrn_CreateTileTargets();
    if (shadowsOn())
        shadow_CreateTargets();
}

void worldgfx_ReleaseTargets()
{
    if (shadowsOn())
        shadow_FreeTargets();
    polytrn_FreeTileTargets();
}

// The base colours are reset before the script loads and applied after it, so colours that the
// script sets while loading survive. The sun and sky colours are read last, once they are settled.
// The night dimming is not done here; worldgfx_PreRender adds it each frame.
void worldgfx_LoadMap()
{
    sky_ResetBaseColours();
    script_Load();
    sky_ApplyBaseColours();
    polytrn_UpdateLighting(sky_GetSunColor(), sky_GetSkyColor());
    foliage_UpdateTint(sky_GetSunColor(), sky_GetSkyColor());
}

void worldgfx_UnloadMap()
{
    polytrn_Free();
    script_Unload();
}

void worldgfx_Shutdown()
{
    light_Shutdown();
    clouds_FreeTextures();
    polytrn_FreeTextures();
}

void worldgfx_Tick()
{
    script_Tick();
    sky_WeatherStep();
    light_Tick();
}

void worldgfx_SetCloudHeight(Fixed16 height)
{
    g_cloudHeight = height;
    clouds_SetHeight(static_cast<float>(height) / 65536.0f);
}

namespace {

// CRC-32 over the files found, in order; 0 when none is found.
uint32_t filesCrc(std::initializer_list<const char*> names)
{
    uint32_t crc = 0;
    bool any = false;
    for (const char* name : names) {
        // Null and empty names are passed over, and so are files that fail to load. A missing file
        // therefore gives the same result as a shorter list.
        if (!name || !name[0])
            continue;
        void* data = file_LoadFileEx(name);
        if (!data)
            continue;
        // The size belongs to the latest load, so it must be read before another file is loaded.
        const uint32_t n = file_GetLastSize();
        // The first file found starts the sum and later ones extend it. A separate flag marks the
        // start because 0 is also a possible CRC of real data.
        crc = any ? crc_Continue(crc, data, n) : crc_Block(data, n);
        any = true;
        mem_FreeMem(data);
    }
    return crc;
}

} // namespace

void worldgfx_GetMapCRCs(uint32_t* heightMap, uint32_t* colourMap)
{
    // The height map alone, then the colour and character maps with the mission file:
    // a client whose terrain or mission differs from the server's is refused at entry.
    *heightMap = filesCrc({polytrn_Def.depthMap});
    *colourMap = filesCrc({polytrn_Def.colorMap, polytrn_Def.charMap, game_StartSettings.missionFile});
}

int32_t worldgfx_EnvCubeRenders() { return g_envCubeRenders; }
void worldgfx_ResetEnvCubeRenders() { g_envCubeRenders = 0; }
uint32_t worldgfx_NightFlag() { return g_night; }

namespace {

// Describes the main view to the terrain module. Scale 1 with full set is the normal picture;
// scale 0.1 without it is the reduced one.
TerrainView terrainRequest(float scale, float distance, uint32_t full)
{
    const ViewRecord& v = render_MainView;
    TerrainView t{};
    std::memcpy(t.view, v.d3dView.m, sizeof t.view);
    // Game axes become Direct3D axes as (-y, z, x): a camera at 1, 2, 3 units gives the eye (-2,
    // 3, 1).
    t.eye[0] = -static_cast<float>(v.pos.y) / 65536.0f;
    t.eye[1] = static_cast<float>(v.pos.z) / 65536.0f;
    t.eye[2] = static_cast<float>(v.pos.x) / 65536.0f;
    t.lodMultiplier = scale;
    t.farDistance = distance;
    t.detailPatches = full;
    t.depthLimit = 100;
    return t;
}

// The shift drops the fraction, so the distance is in whole units.
float viewDistance() { return static_cast<float>(sky_FogDistance >> 16); }

// Called at the start of each main-view draw below, since a pass before it may have left another
// viewport or matrix set.
void mainCamera()
{
    const ViewRecord& v = render_MainView;
    gsys_SetViewport(static_cast<uint32_t>(v.left), static_cast<uint32_t>(v.top), static_cast<uint32_t>(v.width),
                     static_cast<uint32_t>(v.height));
    gsys_SetViewMatrix(&v.d3dView, static_cast<float>(v.fov) / 65536.0f);
}

} // namespace

namespace {

// Zero until the first cube is drawn; afterwards it keeps the last capture point, even in frames
// where worldgfx_UpdateEnvMap returns early.
GameVector g_capture{};

} // namespace

const GameVector& worldgfx_CapturePoint() { return g_capture; }

void worldgfx_UpdateEnvMap()
{
    if (!gsys_EnvMapsUsable() || !gsys_SkyCube() || !obj_Player)
        return;
    // The debug flags keep the cube following the player every frame.
    if (g_envCubeRenders >= 7 && !render_DebugFlags)
        return;
    // The cube at the player, a unit up; no dynamic lights on its faces.
    g_capture = obj_Player->pos.pos;
    g_capture.z += 65536;
    float eye[3];
    math_GameToD3DVector(eye, &g_capture);
    // The index is not passed on, so the choice of face for each call lies with
    // gsys_RenderEnvFaces. Suppression is lifted again after each face, so that later drawing has
    // its dynamic lights back.
    for (int i = 0; i < 6; ++i) {
        light_SetSuppressed(1);
        gsys_RenderEnvFaces(eye[0], eye[1], eye[2], game_RenderCubeFace);
        light_SetSuppressed(0);
    }
    // From a reset the count goes 0, 6, 12. At 6 it is still below the limit of 7, so a second
    // frame draws the cube; at 12 the drawing stops unless a debug flag is set.
    g_envCubeRenders += 6;
}

// Must run before the scene is drawn, because the scene uses the shadow targets, reflection and
// lighting prepared here. Casters are sorted before their targets are rendered.
void worldgfx_PreRender()
{
    light_SetSuppressed(0);
    if (shadowsOn()) {
        shadow_SortCasters();
        shadow_RenderTargets(1);
    }
    water_RenderMainReflection();
    worldgfx_UpdateEnvMap();
    uint32_t ambient = sky_GetSkyColor();
    if (g_night) {
        uint32_t a = 0;
        // Each colour byte is cut to a quarter and raised by 25.5, then truncated: 255 becomes 89
        // and 0 becomes 25. The result stays under 256, so no byte spills into the next, and the
        // top byte ends as 0. The sun colour is not dimmed.
        for (int s = 0; s < 24; s += 8)
            a |= static_cast<uint32_t>(((ambient >> s) & 255) * 0.25f + 25.5f) << s;
        ambient = a;
    }
    polytrn_UpdateLighting(sky_GetSunColor(), ambient);
    foliage_UpdateTint(sky_GetSunColor(), ambient);
}

void worldgfx_BuildTerrainView()
{
    const TerrainView t = terrainRequest(1.0f, viewDistance(), 1);
    polytrn_BuildView(&t);
}

void worldgfx_BuildTerrainViewLow()
{
    // The same request as in worldgfx_DrawTerrainNoShadow; a change to one belongs in both, or the
    // view built and the view drawn differ.
    const TerrainView t = terrainRequest(0.1f, viewDistance(), 0);
    polytrn_BuildView(&t);
}

void worldgfx_DrawTerrainView()
{
    mainCamera();
    render_SetLights();
    Ghw.SetFogMode(1);
    const TerrainView t = terrainRequest(1.0f, 0.0f, 1);
    polytrn_Draw(&t);
    // Shadows are projected onto the terrain, so this follows its draw.
    if (shadowsOn())
        shadow_ProjectOnTerrain();
}

void worldgfx_DrawTerrainNoShadow()
{
    mainCamera();
    const TerrainView t = terrainRequest(0.1f, viewDistance(), 0);
    polytrn_Draw(&t);
}

void worldgfx_DrawSky(int32_t)
{
    gsys_ResetMaterialState();
    mainCamera();
    clouds_DrawLayer(); // under the sky-fog colour, then back to the fog colour
}

void worldgfx_DrawWaterPass(int32_t pass) { water_DrawPass(pass); }

void worldgfx_AddScorch(Fixed16 x, Fixed16 y, int32_t kind) { polytrn_AddScorch(x, y, kind); }
void worldgfx_AddWake(Fixed16 x, Fixed16 y, Fixed16, float strength) { wake_Add(x, y, strength); }
void worldgfx_AddScorchSized(Fixed16 x, Fixed16 y, int32_t kind, Fixed16 size)
{
    polytrn_AddScorchSized(x, y, kind, size);
}
void worldgfx_GetSlope(Fixed16 x, Fixed16 y, int32_t* dx, int32_t* dy) { polytrn_GetSlope(x, y, dx, dy); }
int32_t worldgfx_IntersectLOS(const GameVector* from, const GameVector* to)
{
    return polytrn_LineOfSight(from, to, nullptr);
}
int32_t worldgfx_Intersect(const GameVector* from, const GameVector* to, GameVector* hit)
{
    return polytrn_TraceSegment(from, to, hit);
}

// Tries three points on the sphere's edge, its top and two opposite sides, and stops at the first
// one that can be seen from the camera. The centre itself is not tried.
int32_t worldgfx_SphereVisible(const GameVector* c, Fixed16 r)
{
    const ViewRecord& v = render_MainView;
    // Sideways by the radius along the view matrix's first axis, half of it along its third.
    int32_t off[3];
    // The shift by 22 takes 4194304 as a matrix element of one: with r = 65536 the product shifts
    // back to 65536. The product needs 64 bits, as it is already 2^38 in that case.
    for (int j = 0; j < 3; ++j)
        off[j] = static_cast<int32_t>((static_cast<int64_t>(v.toView.m[0][j]) * r) >> 22) +
            static_cast<int32_t>((static_cast<int64_t>(v.toView.m[2][j]) * (r / 2)) >> 22);
    const GameVector targets[3] = {{c->x, c->y, c->z + r},
                                   {c->x - off[0], c->y - off[1], c->z - off[2]},
                                   {c->x + off[0], c->y + off[1], c->z + off[2]}};
    GameVector contact;
    for (const GameVector& t : targets)
        if (polytrn_Intersect(&v.pos, &t, &contact))
            return 1;
    return 0;
}

void worldgfx_InvalidateArea(const GameVector* min, const GameVector* max)
{
    // Only x and y count; the heights of the two corners are ignored.
    polytrn_InvalidateRect(min->x, min->y, max->x, max->y);
}
