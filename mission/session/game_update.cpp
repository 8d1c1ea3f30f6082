/*
 * Runs one simulation step of the mission. game_Update works out the step's mouse motion, stops
 * early if a state change is already pending, calls the subsystems in a fixed order and finally
 * turns game_EndCode into staying, restarting or leaving. A pause holds back some of the steps,
 * not the whole update. The restart in place closes the old mission's sounds and results, empties
 * the world and hands over to Ruvive_Start.
 */
#include "mission/session/game_update.h"

#include "ai/heli/heliblock.h"
#include "audio/mixer/audiomgr.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/input/mouse.h"
#include "foundation/platform/state.h"
#include "foundation/platform/window.h"
#include "foundation/text/profile.h"
#include "mission/dialog/dlgmgr.h"
#include "mission/events/event.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/weather.h"
#include "ui/frontend/frontend.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/anim/animmap.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/player.h"

namespace {

// At 62.5 updates a second, 62 updates last 0.992 s, which stands for one second in the frame
// rate.
constexpr uint32_t kFpsUpdates = 62;

// The frame's mouse motion, four-fold, shared over the frame's updates.
struct MouseShare {
    int32_t share = 0, remainder = 0, previous = 0;
};
MouseShare g_mouseX, g_mouseY;
uint32_t g_fpsCounter = 0;

// The update count must be at least 1. The division drops the fraction and the remainder takes it
// up, so no motion is lost: motion 5 over 3 updates becomes 20, shared as 6, 6 and 8.
void split(MouseShare& m, int32_t motion, int32_t updates)
{
    int64_t whole = int64_t{motion} * 4;
    m.share = static_cast<int32_t>(whole / updates);
    m.remainder = static_cast<int32_t>(whole - int64_t{updates - 1} * m.share);
}

// The motion the input code reads: this update's value plus the last one's.
int32_t apply(MouseShare& m, int32_t value)
{
    // Each value counts in its own update and again in the next: 6, 6, 8 after a 0 come out as 6,
    // 12, 14, and the last 8 is added to the following frame's first update.
    int32_t smoothed = value + m.previous;
    m.previous = value;
    return smoothed;
}

void mouseStep()
{
    const bool active = sys_Block.active && sys_AppActive;
    // The device is read once a frame, at the first update. Later updates must use the stored
    // shares, because mouse_Block is overwritten below with the smoothed motion.
    if (state_FirstUpdate && active) {
        sys_PumpMessages();
        if (menus_IsInGameMenuOpen()) {
            g_mouseX.share = g_mouseX.remainder = 0;
            g_mouseY.share = g_mouseY.remainder = 0;
        } else {
            mouse_DrainMessages();
            int32_t n = state_UpdatesThisFrame > 0 ? state_UpdatesThisFrame : 1;
            split(g_mouseX, mouse_Block.dx, n);
            split(g_mouseY, mouse_Block.dy, n);
        }
    }
    // The frame's last update takes the remainder, which later updates keep.
    if (state_NearDraw && active) {
        g_mouseX.share = g_mouseX.remainder;
        g_mouseY.share = g_mouseY.remainder;
    }
    mouse_Block.dx = apply(g_mouseX, g_mouseX.share);
    mouse_Block.dy = apply(g_mouseY, g_mouseY.share);
}

} // namespace

int32_t game_Update()
{
    GameStartSettings& g = game_StartSettings;
    mouseStep();
    if (state_GetPending())
        return 1;

    const bool paused = obj_Paused != 0;
    if (!paused) {
        dlgmgr_Update(g.frameDrawn);
        g.frameDrawn = 0;
        ++g.updateNumber;
    }
    client_CountFrame();
    // The clock runs only on the machine that owns the simulation, waits for the start delay, and
    // stops at 0 without going negative.
    if (net_OwnsSimulation && !paused && !obj_Frozen && server_GetStartDelay() == 0 && game_RemainingTime > 0)
        --game_RemainingTime;
    sys_PumpMessages();
    if (!menus_IsInGameMenuOpen())
        input_Frame(g.updateNumber);
    client_Tick();
    sound_UpdateDelayed();
    player_SmoothMeter();
    if (net_OwnsSimulation && !paused)
        server_Frame();
    if (client_GetStartDelay() == 0)
        obj_UpdateAll(g.updateNumber);
    part_Frame(g.updateNumber);
    weather_Frame(obj_Player ? &obj_Player->pos.pos : nullptr);
    if (!paused)
        worldgfx_Tick();
    if (camera_GetTarget())
        camera_Frame();
    msg_Age();
    if (++g_fpsCounter >= kFpsUpdates) {
        g_fpsCounter -= kFpsUpdates;
        g.framesPerSecond = g.framesThisSecond;
        g.framesThisSecond = 0;
    }
    if (state_NearDraw) {
        sound_UpdateLoops(g.updateNumber);
        heliblock_UpdateForces(g.updateNumber);
    }
    // Unlike updateNumber, this also counts while the game is paused.
    ++g.playClock;

    switch (game_EndCode) {
    case 0:
        return 0;
    case 8:
        state_Set(&game_LoopState);
        return 1;
    case 4:
        if (!net_MultiplayerGame) {
            // The mission is rebuilt inside this update, so 0 is returned and the state stays as
            // it is.
            game_ResetInPlace();
            return 0;
        }
        if (!net_OwnsSimulation) {
            state_Set(&game_LoopState);
            return 1;
        }
        break; // a host leaves for the menus
    default:
        break;
    }
    state_Set(&menus_PostMenuState);
    return 1;
}

void game_NoteMissionEnd()
{
    GameStartSettings& g = game_StartSettings;
    g.displayMode = vid_ResolutionCode;
    // With any result other than 1 the campaign flags keep their earlier value.
    if (!net_MultiplayerGame && g.missionResult == 1)
        g.campaignFlags = g.missionSwitches;
}

void game_ResetInPlace()
{
    GameStartSettings& g = game_StartSettings;
    g.playClock = 0;
    audio_StopAll();
    sound_StopAll();
    music_Close();
    if (net_OwnsSimulation)
        mission_RunEndEvents();
    // Comes after the end events, so that whatever they leave in the switch word is what gets
    // copied.
    game_NoteMissionEnd();
    pilot_RecordMissionResult();
    server_ResetClients();
    dcb* p0 = dcb_Pools.pool[0];
    // Detaches the animations while the entries of pool 0 still hold them; world_Reset must come
    // later.
    for (int32_t i = 0; p0 && i < DCB_POOL_SIZE[0]; ++i)
        if (p0[i].anim)
            animmap_DetachDcb(&p0[i]);
    world_Reset();
    part_KillAll();
    scar_Clear();
    Ruvive_Start(1);
}
