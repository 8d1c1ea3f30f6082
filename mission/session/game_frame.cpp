/*
 * Draws each frame of a mission and saves screenshots. game_Draw is the way in: it picks the 3D
 * frame or the server console, then does the bookkeeping that follows either. game_RenderFrame
 * sets up the camera, scope and terrain views before it opens the scene, then lays down world,
 * HUD, tints and 2D layer in that order and presents the result. render_MainView is shared state,
 * so code that borrows it for another view has to copy it back. Screenshots read the back buffer
 * into an array, encode it in memory and write the finished file.
 */
#include "mission/session/game_frame.h"

#include "ai/heli/wingman.h"
#include "foundation/debug/dbgmark.h"
#include "foundation/files/file.h"
#include "foundation/platform/state.h"
#include "glib2/device/ghw.h"
#include "mission/cine/cine.h"
#include "mission/script/script.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "net/lobby.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "net/server.h"
#include "platform/gpu/gpu.h"
#include "platform/userdata.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "render/world/render.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/sky/sky.h"
#include "ui/cmap/cmap.h"
#include "ui/hud/hud.h"
#include "ui/hud/overlay.h"
#include "ui/input/demo.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/person_input.h"
#include "world/player/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kClearDepth = 0.99997f; // the bit pattern 0x3F7FFE00

void clearObjectFlags()
{
    // Both object pools are swept up to their counts, whether or not an object is in view.
    for (int32_t pool = 0; pool < 2; ++pool)
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
            dcb_Pools.pool[pool][i].flags &= ~0x1800u;
}

void setupView()
{
    camera_Update();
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
    // right and bottom are the last column and row, hence one less than the size.
    d.right = w - 1;
    d.bottom = h - 1;
    d.fov = sky_Env.fov.current;
    // A sighted weapon's zoom narrows the view to 0.8 of it.
    if (scope_IsActive() && player_SightZoom())
        d.fov = static_cast<Fixed16>(static_cast<int64_t>(d.fov) * 4 / 5);
    if (view_Setup(&render_MainView, &d) != 0)
        return;
    // The shift drops the fraction, and the 1 added below makes up for it: a fog distance of
    // 500.75 gives a far plane of 501, so the plane never cuts in before the fog distance.
    const float distance = static_cast<float>(sky_FogDistance >> 16);
    gsys_SetFarPlane(distance + 1.0f);
    gsys_SetNearPlane(0.2f);
    script_UpdateSpeech();
    sky_UpdateFogAndClouds();
}

// The player's screen flashes over the whole screen (white the screen flash, red the hurt
// flash B, blue flash D), then the sun's glare.
void screenTints()
{
    const int32_t w = draw2d_Screen.width, h = draw2d_Screen.height;
    const PlayerState& p = player_State;
    // Levels go into single colour bytes below. Without the clamp a level of 300 would reach the
    // alpha byte as 44.
    const auto level = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    if (const uint32_t white = level(p.flash[PLAYER_FLASH_SCREEN]))
        render_ScreenTint(w, h, white << 24 | 0xFFFFFFu, 2);
    // The fly-by view shows the player from outside: no hurt tint there.
    const uint32_t red = camera_View.mode == CAMERA_FLYBY ? 0 : level(p.flash[PLAYER_FLASH_B]);
    if (red)
        render_ScreenTint(w, h, 0xFFFFFFFFu - (red >> 1) * 0x0101u, 0);
    if (const uint32_t blue = level(p.flash[PLAYER_FLASH_D]))
        render_ScreenTint(w, h, 0xFFFFFFFFu - (blue >> 1) * 0x010100u, 0);
    wingman_DrawMenu();
    sky_DrawSunGlare();
}

// Needs an open scene; both callers run it between BeginScene and EndScene, as their last drawing
// step.
void frame2D()
{
    const int32_t w = draw2d_Screen.width, h = draw2d_Screen.height;
    netmsg_DrawUnknownPacketCounts();
    overlay_DrawFrame();
    cmap_DrawFrame();
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
    Ghw.SetDrawColor(0);
    Ghw.SetDrawDepth(0.9f);
    // An outline along the edge pixels of the screen, ending where it began.
    Ghw.MoveTo(0, 0);
    Ghw.LineTo(w - 1, 0);
    Ghw.LineTo(w - 1, h - 1);
    Ghw.LineTo(0, h - 1);
    Ghw.LineTo(0, 0);
    gsys_FrameReset();
    cine_Draw2D();
}

} // namespace

void game_Present() { Ghw.Present(); }

// The matrix is ignored: the face number alone picks the direction from the tables below. The
// result is 0 in every case, including a face outside 0 to 5, which draws nothing.
int32_t game_RenderCubeFace(const GpuMatrix*, int32_t face)
{
    // A full turn is 2^32, so angles wrap by themselves and 0u - kQuarter is a quarter turn the
    // other way. Face 4 looks straight along angle zero and face 5 half a turn from it.
    constexpr BinAngle kQuarter = 0x40000000u;
    const BinAngle yaw[6] = {0u - kQuarter, kQuarter, 0, 0, 0, 2 * kQuarter};
    const BinAngle pitch[6] = {0, 0, kQuarter, 0u - kQuarter, 0, 0};
    if (face < 0 || face > 5)
        return 0;
    // The main view is borrowed for the face and given back whole.
    const ViewRecord saved = render_MainView;
    CameraDesc d{};
    d.pos = worldgfx_CapturePoint();
    d.angle[0] = yaw[face];
    d.angle[1] = pitch[face];
    d.target[0] = d.target[1] = 256;
    d.right = d.bottom = 255;
    // Exactly 90 degrees on a square target, so that six faces meet without gap or overlap.
    d.fov = 90 * 65536;
    if (view_Setup(&render_MainView, &d) == 0) {
        Ghw.SetClearColor(0xFF000000u | sky_GetFogColor());
        Ghw.SetClearDepth(kClearDepth);
        Ghw.Clear(nullptr, 3);
        worldgfx_BuildTerrainViewLow();
        if (Ghw.BeginScene() == 0) {
            worldgfx_DrawSky(1);
            worldgfx_DrawTerrainNoShadow();
            gsys_ResetMaterialState();
            gsys_DarkenScreen(256, 256);
            sky_DrawSun();
            sky_DrawGlare();
            gsys_FlushTranslucent();
            Ghw.EndScene();
        }
    }
    // Runs on failure too, since view_Setup may already have changed the record.
    render_MainView = saved;
    return 0;
}

void game_RenderFrame()
{
    // Without a working device or a player the whole frame is dropped and the last picture stays;
    // game_Draw still does its bookkeeping.
    if (Ghw.RecoverDevice() != 0 || !obj_Player)
        return;
    scar_MarkDirty();
    GameStartSettings& g = game_StartSettings;
    // A mission whose header has flag 0x10 draws no terrain view.
    if (bms_Header.flags & BMSF_0X10)
        g.renderBits |= 0x02;
    const bool terrain = (g.renderBits & 0x02) == 0;
    const bool sky = (g.renderBits & 0x04) == 0;

    // A playing cinematic draws its own view, then only the 2D layer.
    if (cine_IsPlaying()) {
        camera_Update();
        cine_RenderFrame();
        if (Ghw.BeginScene() != 0)
            return;
        cine_DrawWorld();
        frame2D();
        Ghw.EndScene();
        Ghw.Present();
        return;
    }

    setupView();
    // A reference, so the copy back after the scope view restores render_MainView itself.
    ViewRecord& view = render_MainView;
    worldgfx_PreRender();
    // The scope and night-vision views render into their own target from the same camera.
    const int32_t scopeCase = scope_FrameCase();
    if (scopeCase != SCOPE_FRAME_NONE) {
        const ViewRecord mainView = view;
        scope_RenderFrameView(scopeCase);
        view = mainView;
    }
    gsys_SetViewport(static_cast<uint32_t>(view.left), static_cast<uint32_t>(view.top),
                     static_cast<uint32_t>(view.width), static_cast<uint32_t>(view.height));
    // fov is 16.16 fixed point; the division gives degrees as a float.
    gsys_SetViewMatrix(&view.d3dView, static_cast<float>(view.fov) / 65536.0f);

    if (terrain)
        worldgfx_BuildTerrainView();
    if (Ghw.BeginScene() != 0)
        return;
    gsys_ResetFogPreset();
    light_SetD3DLights();
    light_DisableD3DLights();

    // A scope or night-vision frame takes the place of the clear, sky, terrain, objects and weapon
    // model; the HUD and later layers are drawn over either.
    if (scopeCase != SCOPE_FRAME_NONE) {
        scope_DrawFrame(scopeCase);
    } else {
        Ghw.SetClearColor(0xFF000000u | sky_GetFogColor());
        Ghw.SetClearDepth(kClearDepth);
        Ghw.Clear(nullptr, 3);
        if (sky)
            worldgfx_DrawSky(1);
        if (terrain)
            worldgfx_DrawTerrainView();
        // Set again so that the objects use the main view whatever the sky and terrain steps left
        // behind.
        gsys_SetViewport(static_cast<uint32_t>(view.left), static_cast<uint32_t>(view.top),
                         static_cast<uint32_t>(view.width), static_cast<uint32_t>(view.height));
        gsys_SetViewMatrix(&view.d3dView, static_cast<float>(view.fov) / 65536.0f);
        render_World(&view);
        // Zoomed sights take the place of the weapon model; the model is drawn only in first
        // person.
        const bool sightZoom = scope_IsActive() && player_SightZoom();
        if (camera_View.mode == CAMERA_FIRST && !sightZoom)
            player_DrawWeaponModel();
        if (sightZoom)
            player_DrawSights();
    }
    gsys_LightingOff();
    dbgmark_UpdateAll();
    // In multiplayer a dead player gets messages and the death screen in place of the HUD. These
    // repeated calls are what keep the death clock running.
    if (net_MultiplayerGame && (obj_Player->flags & DCB_DEAD)) {
        hud_DrawMessages();
        game_DrawDeathScreen();
    } else {
        hud_Draw();
    }
    // After the HUD, so the flashes colour it too, and before the 2D layer, which they leave
    // alone.
    screenTints();

    frame2D();
    Ghw.EndScene();
    Ghw.Present();
}

void game_Draw()
{
    GameStartSettings& g = game_StartSettings;
    if (!server_ConsoleView && !(net_MultiplayerGame && net_OwnsSimulation && !net_LocalPlayerExists))
        game_RenderFrame();
    else
        server_ConsoleDraw(); // a dedicated server, or a host that asked for it, shows its console
    demo_AfterFrame();
    // Only after drawing, and on every path, so that no object carries these flag bits into the
    // next update.
    clearObjectFlags();
    // Counts calls, not presented pictures: a frame that game_RenderFrame dropped is counted as
    // well.
    ++g.framesThisSecond;
    g.frameDrawn = 1;
    // The mission start's clock restart goes through even when the frame was skipped.
    if (game_TakeClockRestart())
        state_DrawRestart = 1;
}

// ---- screenshots ----

namespace {

// Low byte first, whatever the machine's own order: 640 gives 0x80, 0x02. Bits above the sixteenth
// are dropped.
void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The back buffer's viewport; empty when it cannot be read.
std::vector<uint32_t> snapshot(int32_t* w, int32_t* h)
{
    const GpuViewport& vp = gsys_Viewport();
    *w = static_cast<int32_t>(vp.width);
    *h = static_cast<int32_t>(vp.height);
    std::vector<uint32_t> px;
    if (*w <= 0 || *h <= 0)
        return px;
    px.assign(size_t(*w) * size_t(*h), 0);
    // A failed read empties the array, which writeShot takes as its sign to write no file.
    if (Ghw.TakeSnapshot(nullptr, px.data(), static_cast<uint32_t>(px.size()), 1) != 0)
        px.clear();
    return px;
}

// Returns 0 once the file is written, -1 when the picture could not be read or the write failed.
int32_t writeShot(const char* name, bool tga)
{
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> px = snapshot(&w, &h);
    if (px.empty())
        return -1;
    const std::vector<uint8_t> file = tga ? game_EncodeTga(px.data(), w, h) : game_EncodePcx(px.data(), w, h);
    return plat_WriteFileReplace(name, file.data(), static_cast<uint32_t>(file.size()), 0644) == 0 ? 0 : -1;
}

} // namespace

std::vector<uint8_t> game_EncodePcx(const uint32_t* px, int32_t w, int32_t h)
{
    std::vector<uint8_t> b;
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return b;
    // PCX wants an even number of bytes per line: a width of 801 gives 802.
    const int32_t bpl = (w + 1) & ~1;
    b = {10, 5, 1, 8};
    put16(b, 0);
    put16(b, 0);
    // The window is stored as its last column and row, not as a size.
    put16(b, static_cast<uint32_t>(w - 1));
    put16(b, static_cast<uint32_t>(h - 1));
    put16(b, 75);
    put16(b, 75);
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            b.push_back(static_cast<uint8_t>(15 - i));
    b.push_back(0);
    b.push_back(3);
    put16(b, static_cast<uint32_t>(bpl));
    put16(b, 1);
    // Fills the header with zeros to its fixed 128 bytes; 70 are written above.
    b.resize(128, 0);
    // One scan line: red, green and blue planes, each padded to the even width.
    std::vector<uint8_t> line(size_t(bpl) * 3);
    for (int32_t y = 0; y < h; ++y) {
        std::fill(line.begin(), line.end(), 0);
        const uint32_t* row = px + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            // Pixels are 0xRRGGBB in the low 24 bits; the top byte is left out.
            line[size_t(x)] = static_cast<uint8_t>(row[x] >> 16);
            line[size_t(bpl + x)] = static_cast<uint8_t>(row[x] >> 8);
            line[size_t(2 * bpl + x)] = static_cast<uint8_t>(row[x]);
        }
        // A run may cross from one colour plane into the next but not into the next scan line, as
        // each line is encoded by itself. The count has six bits, hence the limit of 63.
        for (size_t i = 0; i < line.size();) {
            size_t n = 1;
            while (n < 63 && i + n < line.size() && line[i + n] == line[i])
                ++n;
            // A byte with its top two bits set reads as a count, so a lone 0xC5 has to be written
            // as 0xC1 0xC5. A lone 0x20 stands as it is, and five of them become 0xC5 0x20.
            if (n > 1 || line[i] >= 0xC0)
                b.push_back(static_cast<uint8_t>(0xC0 + n));
            b.push_back(line[i]);
            i += n;
        }
    }
    return b;
}

std::vector<uint8_t> game_EncodeTga(const uint32_t* px, int32_t w, int32_t h)
{
    std::vector<uint8_t> b;
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return b;
    // Type 10 is run-length coded true colour, without an id text or colour map.
    b = {0, 0, 10, 0, 0, 0, 0, 0};
    put16(b, 0);
    put16(b, 0);
    put16(b, static_cast<uint32_t>(w));
    put16(b, static_cast<uint32_t>(h));
    b.push_back(24);
    // Descriptor 0 puts the origin at the bottom left, which is why the rows are read from the
    // last one up.
    b.push_back(0);
    // Bottom row first; packets may run on from one row into the next.
    const size_t total = size_t(w) * size_t(h);
    // Turns a running index into a pixel: in a 4 by 3 picture index 0 is the first pixel of row 2,
    // and index 5 is column 1 of row 1. The mask keeps differences in the top byte from breaking a
    // run.
    auto at = [&](size_t k) {
        const size_t row = size_t(h) - 1 - k / size_t(w);
        return px[row * size_t(w) + k % size_t(w)] & 0xFFFFFF;
    };
    // TGA stores blue, green, red.
    auto pixel = [&](uint32_t p) {
        b.push_back(static_cast<uint8_t>(p));
        b.push_back(static_cast<uint8_t>(p >> 8));
        b.push_back(static_cast<uint8_t>(p >> 16));
    };
    for (size_t k = 0; k < total;) {
        size_t run = 1;
        while (run < 128 && k + run < total && at(k + run) == at(k))
            ++run;
        if (run > 1) {
            // The top bit marks a run and the rest holds its length less one: 3 equal pixels give
            // 0x82, the longest run of 128 gives 0xFF.
            b.push_back(static_cast<uint8_t>(0x80 + run - 1));
            pixel(at(k));
            k += run;
            continue;
        }
        size_t raw = 1;
        // A raw packet stops just before two equal pixels, leaving them to start a run. A B C C
        // becomes 0x01 A B, then 0x81 C. The bound on k + raw + 1 lets the last pixel join without
        // reading past the end.
        while (raw < 128 && k + raw < total && !(k + raw + 1 < total && at(k + raw) == at(k + raw + 1)))
            ++raw;
        b.push_back(static_cast<uint8_t>(raw - 1));
        for (size_t i = 0; i < raw; ++i)
            pixel(at(k + i));
        k += raw;
    }
    return b;
}

int32_t game_WritePcxShot(const char* name) { return writeShot(name, false); }
int32_t game_WriteTgaShot(const char* name) { return writeShot(name, true); }

void game_Screenshot(int32_t tga)
{
    char name[32];
    // Takes the lowest free number, so gaps left by deleted files are filled first. The two
    // formats are numbered apart. When every number is taken, nothing is written.
    for (int32_t n = 0; n <= 99998; ++n) {
        std::snprintf(name, sizeof name, tga ? "SS%05d.tga" : "SS%05d.pcx", n);
        if (file_RawExists(name))
            continue;
        if (tga)
            game_WriteTgaShot(name);
        else
            game_WritePcxShot(name);
        return;
    }
}
