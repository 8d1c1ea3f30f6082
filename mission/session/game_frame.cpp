#include "mission/session/game_frame.h"

#include "foundation/platform/state.h"
#include "glib2/device/ghw.h"
#include "mission/cine/cine.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/light.h"
#include "render/world/render.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"

#include <cmath>

namespace {

constexpr float kClearDepth = 0.99997f; // the bit pattern 0x3F7FFE00
// STANDIN(environment): the environment's field of view and fog colour are fixed.
constexpr Fixed16 kFieldOfView = 75 * 65536;
constexpr uint32_t kFogColour = 0x8098B0;

void clearObjectFlags()
{
    for (int32_t pool = 0; pool < 2; ++pool)
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
            dcb_Pools.pool[pool][i].flags &= ~0x1800u;
}

void setupView()
{
    Placement cam;
    camera_GetPlacement(&cam);
    CameraDesc d{};
    d.pos = cam.pos;
    d.angle[0] = cam.ang[0];
    d.angle[1] = cam.ang[1];
    d.angle[2] = cam.ang[2];
    const int32_t w = draw2d_Screen.width, h = draw2d_Screen.height;
    d.target[0] = w;
    d.target[1] = h;
    d.right = w - 1;
    d.bottom = h - 1;
    d.fov = kFieldOfView;
    if (view_Setup(&render_MainView, &d) != 0)
        return;
    const float distance = static_cast<float>(sky_FogDistance >> 16);
    gsys_SetFarPlane(distance + 1.0f);
    gsys_SetNearPlane(0.2f);
    gsys_SetFogColor(kFogColour);
    gsys_SetFogMode(distance * 0.5f, distance, 1);
}

void frame2D()
{
    const int32_t w = draw2d_Screen.width, h = draw2d_Screen.height;
    netmsg_DrawUnknownPacketCounts();
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
    Ghw.SetDrawColor(0);
    Ghw.SetDrawDepth(0.9f);
    Ghw.MoveTo(0, 0);
    Ghw.LineTo(w - 1, 0);
    Ghw.LineTo(w - 1, h - 1);
    Ghw.LineTo(0, h - 1);
    Ghw.LineTo(0, 0);
    gsys_FrameReset();
}

} // namespace

void game_Present() { Ghw.Present(); }

void game_RenderFrame()
{
    if (Ghw.RecoverDevice() != 0 || !obj_Player)
        return;
    GameStartSettings& g = game_StartSettings;
    const bool terrain = (g.renderBits & 0x02) == 0;
    const bool sky = (g.renderBits & 0x04) == 0;

    setupView();
    ViewRecord& view = render_MainView;
    worldgfx_PreRender();
    gsys_SetViewport(static_cast<uint32_t>(view.left), static_cast<uint32_t>(view.top),
                     static_cast<uint32_t>(view.width), static_cast<uint32_t>(view.height));
    gsys_SetViewMatrix(&view.d3dView, static_cast<float>(view.fov) / 65536.0f);

    if (terrain)
        worldgfx_BuildTerrainView();
    if (Ghw.BeginScene() != 0)
        return;
    gsys_ResetFogPreset();
    light_SetD3DLights();
    light_DisableD3DLights();

    Ghw.SetClearColor(0xFF000000u | kFogColour);
    Ghw.SetClearDepth(kClearDepth);
    Ghw.Clear(nullptr, 3);
    if (sky)
        worldgfx_DrawSky(1);
    if (terrain)
        worldgfx_DrawTerrainView();
    gsys_SetViewport(static_cast<uint32_t>(view.left), static_cast<uint32_t>(view.top),
                     static_cast<uint32_t>(view.width), static_cast<uint32_t>(view.height));
    gsys_SetViewMatrix(&view.d3dView, static_cast<float>(view.fov) / 65536.0f);
    render_World(&view);
    gsys_LightingOff();

    frame2D();
    Ghw.EndScene();
    Ghw.Present();
}

void game_Draw()
{
    GameStartSettings& g = game_StartSettings;
    if (!(net_MultiplayerGame && net_OwnsSimulation && !net_LocalPlayerExists))
        game_RenderFrame();
    clearObjectFlags();
    ++g.framesThisSecond;
    g.frameDrawn = 1;
    // The mission start's clock restart goes through even when the frame was skipped.
    if (game_TakeClockRestart())
        state_DrawRestart = 1;
}
