/*
 * Takes a mission from its settings to a running game and tears it down again, as the entry and
 * exit calls of the state in game_LoopState. Ruvive_Start builds everything in a fixed order,
 * where later steps read what earlier ones filled; a full start also loads terrain, sounds and
 * graphics resources behind the loading screen, while a restart reloads objects and tables over
 * the resources still held. A start may stop early on Escape, on a failed wait for the server or
 * on queued errors, and then another state has already been requested. Ruvive_Clear releases the
 * resources, records the result and decides whether the player carries over. game_StartSettings
 * and bms_Header are the state shared by nearly all steps.
 */
#include "mission/session/game_start.h"

#include "ai/core/ai.h"
#include "ai/heli/farp.h"
#include "ai/heli/heliblock.h"
#include "ai/heli/wingman.h"
#include "ai/nav/ainav.h"
#include "audio/mixer/audiomgr.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/errqueue.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/profile.h"
#include "glib2/device/ghw.h"
#include "mission/cine/cine.h"
#include "mission/events/event.h"
#include "mission/session/game.h"
#include "mission/session/game_frame.h"
#include "mission/session/game_loading.h"
#include "mission/session/game_objects.h"
#include "mission/session/game_update.h"
#include "mission/session/mission_save.h"
#include "mission/session/session.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/uibox.h"
#include "render/models/model.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/marks/gfxreset.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/water/wake.h"
#include "terrain_fx/water/water.h"
#include "ui/cmap/cmap.h"
#include "ui/frontend/frontend.h"
#include "ui/hud/hud.h"
#include "ui/hud/overlay.h"
#include "ui/input/demo.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/anim/animmap.h"
#include "world/objects/bms.h"
#include "world/objects/group.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/rounds/round.h"
#include "world/rounds/zone.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/powerup.h"
#include "world/weapons/weapon.h"

#include <bit>
#include <cstdio>
#include <cstring>

ScreenState game_LoopState = {"Game Loop", game_StateInit, game_Update, game_Tick, game_Draw, Ruvive_Clear, "no menu"};

uint32_t game_HudPalette[9] = {};
uint32_t game_HudColour = 0;
uint32_t game_HudTextGreen = 0;
uint32_t game_HudMetColour = 0;
GMaterial* game_ShadeMaterial = nullptr;

namespace {

constexpr uint32_t kHudPalette[9] = {0xFFFFFFFF, 0xFF010101, 0xFF00FF00, 0xFFA0C0FF, 0xFFFFFF00,
                                     0xFFFF0101, 0xFFFF40FF, 0xFFFF6000, 0xFF6F6F6F};
constexpr uint32_t kMinFreeHeap = 0xC00000;     // 12 MB
constexpr uint32_t kMainDepthBits = 0x3F7FFE00; // 0.99997
constexpr uint32_t kShadeFlags = 0x600221;
constexpr int32_t kCooperative = 2;
// 62.5 updates a second, or 16 ms each.
constexpr int32_t kUpdatesPerMinute = 3750;

// Set when queued errors end a start, cleared when the next one begins. Ruvive_Clear reads it to
// leave out the reload picture.
int32_t g_startFailed = 0;
// Raised at the very end of a start that ran through, and lowered by the one who reads it through
// game_TakeClockRestart.
int32_t g_clockRestart = 0;
// The option word as it stood when the mission began; Ruvive_Clear puts it back, so changes made
// during play do not outlive the mission.
uint32_t g_savedOptions = 0;

// Draws only while the loading picture is up: never during a restart.
void progress(int32_t n) { game_AddLoadingLine("", 0, n); }

// The main loop goes on to the menus, which read end code 1.
void abandon()
{
    game_EndCode = 1;
    state_Set(&menus_PostMenuState);
}

// Empties the key queue even after Escape was found, so keys typed during the load are dropped and
// not kept for later. The low byte of an event is compared with 27, the Escape code.
bool escapeWaiting()
{
    bool escape = false;
    for (KeyEvent e = kbd_GetKeyEvent(); e; e = kbd_GetKeyEvent())
        if ((e & 0xFF) == 27)
            escape = true;
    return escape;
}

// A client's wait for the server: true to go on.
bool handshake(int32_t result)
{
    // 0 goes on, 1 enters the loop state again, and any other value leaves for the menus. On false
    // the next state is already set, and the caller has to return without loading further.
    if (result == 0)
        return true;
    if (result == 1)
        state_Set(&game_LoopState); // the game ended while waiting: enter the state again
    else
        abandon();
    return false;
}

void mouseIgnored(uint32_t, uint32_t) {}

void terrain(bool full)
{
    if (!full) {
        worldgfx_Restore();
        return;
    }
    progress(10);
    polytrn_LoadDef(bms_Header.terrain, bms_Header.terrain2, bms_Header.mapImage);
    int32_t water = 0;
    // The upper sixteen bits are forced on before the shift: 0xFFFE becomes 0xFFFFFFFE, which is
    // -2, and moved up by 15 bits gives -65536. Without the header flag the argument is 0.
    if (bms_Header.flags & BMSF_TERRAIN_VALUE)
        water = static_cast<int32_t>((static_cast<uint32_t>(bms_Header.terrainValue) | 0xFFFF0000u) << 15);
    worldgfx_ApplyTerrainDef(water, bms_Header.flags & BMSF_LOW_SIGHT);
    progress(25);
    Ghw.SetClearDepth(std::bit_cast<float>(kMainDepthBits));
}

void wind()
{
    // Multiplayer ignores the local wind setting and takes the mission's own wind; in single
    // player 1 means calm, 2 random, and other values the mission's.
    int32_t mode = net_MultiplayerGame ? 0 : game_StartSettings.wind;
    if (mode == 1)
        weather_SetWind(0, 0);
    else if (mode == 2)
        weather_RandomWind();
    else
        weather_SetWind(bms_Header.windHeading, bms_Header.windSpeed);
}

void readMissionHeader()
{
    // Header and text table must come from the same file, so missionFile has to hold its final
    // name, including one taken from a save, before this runs.
    text_FreeMissionTable();
    bms_ReadHeader(game_StartSettings.missionFile, &bms_Header);
    text_LoadMissionTable(game_StartSettings.missionFile);
}

void checkCounts()
{
    if (!bms_CheckCounts(game_StartSettings.missionFile, game_StartSettings.looseFile))
        err_ProgramError2("Unable to load mission file!");
}

void loadObjects()
{
    if (!bms_Load(game_StartSettings.missionFile, game_StartSettings.looseFile))
        err_ProgramError2("Error while loading mission file!");
}

// Called between slow steps so that network traffic keeps moving while the load occupies the main
// thread.
void pumpAll()
{
    server_PumpAndFlush();
    client_Flush();
}

// Step 27: a full start's graphics resources. False when the start stopped.
bool graphicsResources()
{
    sys_PumpMessages();
    if (escapeWaiting()) {
        abandon();
        return false;
    }
    progress(50);
    ghw_WriteLog("---------------------------------------\n");
    uint32_t blocks = 0, used = 0, gaps = 0;
    mem_GetStats(&blocks, &used, &gaps);
    uint32_t size = mem_MainHeap()->size;
    // The first test keeps the unsigned subtraction from wrapping when more is used than the heap
    // holds. With a heap of 64 MB and 53 MB used, 11 MB remain and the error is queued. The load
    // goes on regardless; the error count near the end of this method stops the start, when there
    // are fonts to show the text with.
    if (size < used || size - used < kMinFreeHeap)
        err_Queue(ERR_TOO_MUCH_MEMORY, "Mission is too large", "Remove some object types and re-export");

    // The progress of the next steps draws nothing until the picture is back.
    game_ReleaseLoadingScreen();
    gsys_CreateEnvMaps();
    progress(52);
    worldgfx_CreateTargets();
    progress(54);
    water_CreateReflectionTarget();
    progress(56);
    hud_CreateTargets();
    progress(58);
    cine_CreateTarget();
    progress(59);
    scope_CreateRTargetResources();
    progress(60);
    pumpAll();
    worldgfx_CreateResources();
    progress(62);
    water_PostResetCB();
    progress(63);
    model_CreateVBs();
    progress(64);
    part_PostResetCB();
    progress(66);
    scar_PostResetCB();
    progress(68);
    wake_CreateBuffers();

    game_OpenLoadingScreen();
    progress(70);
    pumpAll();
    sys_PumpMessages();
    if (escapeWaiting()) {
        abandon();
        return false;
    }

    wake_LoadTextures();
    gsys_CreateGlobalTextures();
    progress(72);
    for (int32_t stage = 0; stage < 5; ++stage) {
        worldgfx_InitStage(stage);
        progress(73 + stage);
    }
    water_Init();
    progress(78);
    model_LoadAllTextures();
    progress(79);
    part_ResolveTables();
    progress(80);
    scar_LoadTextures();
    progress(82);
    hud_LoadTextures();
    cmap_LoadTextures();
    progress(84);
    farp_LoadImages();
    progress(85);
    scope_InitShaders();
    // Has to come before the error check below, since game_ShowStartErrors writes in game font 0.
    game_LoadFonts(draw2d_Screen.width);
    progress(90);
    uibox_Build(uibox_Add("stdbox"), "border.tga", "boxtile.tga", "monogram.tga");
    // Not released singly: Ruvive_Clear destroys the graphics objects together and then nulls this
    // pointer.
    game_ShadeMaterial = Ghw.CreateMaterial(nullptr, kShadeFlags);
    pumpAll();

    // Counts everything still queued, including errors from steps long before this method. The
    // text stays up for 10 times 500 ms, about five seconds, with messages pumped between the
    // sleeps so the window keeps responding.
    if (err_GetCount()) {
        game_ShowStartErrors();
        for (int i = 0; i < 10; ++i) {
            sys_PumpMessages();
            plat_Sleep(500);
        }
        game_EndCode = 1;
        // Set on this path but not by abandon, so leaving with Escape does not count as a failed
        // start.
        g_startFailed = 1;
        state_Set(&menus_PostMenuState);
        return false;
    }
    return true;
}

} // namespace

// Entering the state is a full start; 0 means no restart.
void game_StateInit() { Ruvive_Start(0); }

void game_Tick() { obj_TickAll(); }

int32_t game_StartFailed() { return g_startFailed; }

int32_t game_TakeClockRestart()
{
    // Reading clears the flag, so each completed start is reported once and a second call gets 0.
    int32_t r = g_clockRestart;
    g_clockRestart = 0;
    return r;
}

// A restart of 0 does every step; any other value keeps the terrain, sounds and graphics resources
// and reloads the objects. Each early return follows a request for another state, so the caller
// needs no result.
void Ruvive_Start(int32_t restart)
{
    GameStartSettings& g = game_StartSettings;
    const bool full = restart == 0;
    const bool client = net_MultiplayerGame && !net_OwnsSimulation;

    // A single-player mission starts from a fresh client, as a hosted or joined game does.
    if (!net_MultiplayerGame)
        client_Reset();
    client_FreeGameStats();
    server_ClearMissionLists();
    ghw_WriteLog("<BREAK>");
    ghw_WriteLog("Ruvive_Start()\n");
    sys_PumpMessages();
    mouse_CenterCursor();
    // In force for as long as the mission holds graphics resources; Ruvive_Clear removes both
    // callbacks as its last step.
    ghw_SetDeviceCallbacks(gfx_OnDeviceLost, gfx_OnDeviceRestored);
    g_startFailed = 0;

    // Packets stay off while the world is incomplete; the matching call that turns them on comes
    // after the objects, players and map are ready.
    server_EnablePackets(0);
    server_PumpAndFlush();

    // Fixed seeds make these two generators run through the same sequence in every start.
    math_SeedRandom2(0x1A10101A);
    math_SeedRandom3(0x10101010);
    demo_SeedMission();
    draw2d_FullViewport(&draw2d_Screen);

    if (full) {
        session_FillFromConfig();
        demo_StartMission();
        g.hudDisplay = 1;
        gsys_DisableCaps(config_Block.disable_shaders ? 6 : 0);
        gsys_Init(1024);
        sys_PumpMessages();
        game_OpenLoadingScreen();
    }

    game_ResetLoadingClock();
    if (net_MultiplayerGame && net_OwnsSimulation)
        client_CreateHostRoster();

    // A failed particle start is not reported: the mission runs without effects.
    progress(1);
    part_Init(def_GetSeed());
    progress(2);
    part_LoadStockEffects();
    progress(3);
    part_BuildPages();
    progress(4);

    // Taken before the mission can change the word, for Ruvive_Clear to restore.
    g_savedOptions = g.optionWord;
    std::memset(g.missionStats, 0, sizeof g.missionStats);
    g.missionSwitches = 0;
    msg_ClearAll();
    g.missionOver = 0;

    // A save names its own mission, so missionFile is replaced before the header and objects are
    // read from it; when the probe fails the name stays. The -1 marks the save as still to be
    // applied: the test for non-zero near the end loads it and sets 0.
    if (g.pendingSave > 0) {
        MissionSaveHeader header{};
        if (mission_ProbeSave(g.saveFile, &header) == 0)
            std::snprintf(g.missionFile, sizeof g.missionFile, "%.32s", header.missionFile);
        g.pendingSave = -1;
    }

    // Stays -1 unless a limit is set below, on a full start of a multiplayer game other than
    // cooperative.
    game_RemainingTime = -1;
    server_PumpAndFlush();

    // After end code 8 Ruvive_Clear sets carryOver to 1 and saves the player, so the slot is not
    // set up afresh in that case.
    if (full && !net_MultiplayerGame && g.carryOver != 1)
        server_SetupHostSlot(g.playerName, g.team, g.optionWord, g.charClass);

    if (full && client) {
        // A client takes the mission's objects from the server, not from the file.
        progress(5);
        if (!handshake(client_SendLoadedAndWait()))
            return;
        // Terrain and wind are taken from bms_Header before this branch reads the header from the
        // file, so the header has to hold the right mission once the first wait is over.
        terrain(true);
        progress(20);
        if (!handshake(client_SendReadyAndWait()))
            return;
        weather_SetWind(bms_Header.windHeading, bms_Header.windSpeed);
        readMissionHeader();
    } else if (full) {
        progress(5);
        // The header comes first because the terrain and the wind are taken from it, and the
        // counts are checked before the long terrain load starts.
        readMissionHeader();
        checkCounts();
        server_PumpAndFlush();
        terrain(true);
        server_PumpAndFlush();
        wind();
        progress(20);
        loadObjects();
        // A limit of 10 becomes 37500 updates.
        if (net_MultiplayerGame && g.gameType != kCooperative && g.timeLimit != 0)
            game_RemainingTime = g.timeLimit * kUpdatesPerMinute;
        server_PumpAndFlush();
    } else {
        // The header is not read again here; a restart relies on bms_Header as the full start left
        // it.
        checkCounts();
        wind();
        worldgfx_Restore();
        server_PumpAndFlush();
        progress(20);
        loadObjects();
    }

    progress(26);
    ainav_Reset();
    progress(27);
    ainav_LoadForMission();
    progress(28);
    ainav_ResetPathLists();
    progress(29);

    // A header value is applied only when its flag is set; otherwise whatever is already in effect
    // stays.
    if (bms_Header.flags & BMSF_FOG_LEVEL)
        sky_SetHeaderFogLevel(bms_Header.fogLevel);
    if (bms_Header.flags & BMSF_FOG_COLOUR)
        sky_SetHeaderFogColour(bms_Header.fogColour);
    if (bms_Header.flags & BMSF_PRECIP)
        weather_SetMode(bms_Header.precip);
    pumpAll();

    if (full) {
        progress(30);
        model_Init(config_Block.disable_shaders ? 6 : 0);
    }
    model_SetTextureFlags(g.detail[2]); // texture_res
    // Must precede game_BindItemTypes, which loads and attaches animation maps for the objects of
    // pool 0.
    animmap_Init();
    progress(31);
    game_BindItemTypes();
    if (full) {
        progress(32);
        sys_PumpMessages();
        if (escapeWaiting()) {
            abandon();
            return;
        }
        sound_LoadMission("swademo.lwf", "cswanew.lwf");
        items_ResolveSounds();
    }

    // The music's open resets its volumes, so the configured volume follows it.
    music_Open("rizova.SBF", "rizova.BIN", "swamusic");
    music_SetVolume(config_Block.music_volume);
    progress(33);

    ammodef_Load("ammo.def");
    progress(34);
    weapon_ClearDefs();
    weapon_LoadDefs("weapon.def");
    progress(35);
    ai_Init();
    progress(36);
    bms_SetupAllDcbs();
    progress(37);
    errlog_Printf("Weapon Table CRC: %x", weapon_TableCrc());
    // Logged and not fatal: the mission goes on without these definitions.
    if (powerup_LoadDefs("powerup.def") != 0)
        errlog_Write("Unable to load powerup.def");
    progress(38);
    player_EnableCharacterItems();
    progress(39);

    // Afresh: a body kept from before may name a model the cache has freed since.
    sky_ForgetBodies();
    sky_LoadBodies();
    round_ResetAll();
    wash_Reset();
    hud_Init();
    farp_LoadLayout();
    wingman_LoadMenu();
    debris_Reset();
    weapon_ResolveModelPoints();
    scope_ReadCaps();
    if (full) {
        progress(40);
        scar_Init();
    }

    // These passes read the definitions and models that game_BindItemTypes put into the objects,
    // so they cannot move ahead of it. The server traffic is pumped before the settling pass
    // shifts anything.
    game_NameObjects();
    game_RegisterBuildingZones();
    pumpAll();
    game_SettleObjects();

    if (full) {
        pumpAll();
        progress(45);
        std::memcpy(game_HudPalette, kHudPalette, sizeof game_HudPalette);
        // An index outside 0..8 falls back to the first palette entry and does not read past the
        // table.
        int32_t colour = g.hudColorIndex >= 0 && g.hudColorIndex < 9 ? g.hudColorIndex : 0;
        game_HudColour = game_HudPalette[colour];
        game_HudTextGreen = 0x0000FF00;
        game_HudMetColour = 0x41018101;
    }

    music_SetVar(1, bms_Header.music1);
    music_SetVar(2, 0);
    music_SetVar(3, 0);
    music_SetVar(4, 0);
    dcb_ClearTimedZones();
    dcb_ResetBlastZones();
    dcb_ResetFlaggedZones();
    client_ResetScoreState();
    pumpAll();
    overlay_LoadMissionNames();

    // On false the next state is already chosen, so the rest of the start is skipped and the clock
    // restart is not signalled.
    if (full && !graphicsResources())
        return;

    if (net_LocalPlayerExists)
        client_SendMapCheck();
    progress(95);

    mouse_InitHandlers(mouseIgnored);
    game_EndCode = 0;
    g.optionBits = 0;
    overlay_MissionWord = 0;

    // Start events, group counts and the mission counters belong to the simulation, so a client
    // leaves them alone.
    if (net_OwnsSimulation) {
        mission_RunStartEvents();
        group_CountMembers();
        server_StartMissionCounters();
    }

    g.updateNumber = 0;
    game_ResetGauges();
    input_Start();
    client_ClearTimeCounters();
    server_SpawnClientPlayers();
    player_initPlayer();
    hud_InitMfd();
    g.optionBits &= ~0x80u;
    g.renderBits &= ~(0x02u | 0x04u | 0x08u | 0x10u | 0x20u);
    cmap_Init();
    if (full && demo_RecordSwitch())
        demo_OpenRecord();
    // There may be no player object yet; the camera and the near lists below are then left alone.
    if (obj_Player)
        camera_ResetToPlayer();
    input_Reset();

    // The near-object lists skip inactive objects, so the player is active
    // while they are built and inactive again afterwards.
    if (obj_Player) {
        obj_Player->flags &= ~(DCB_ONBUILDING | DCB_INACTIVE);
        obj_Player->personWord = 0;
        obj_RebuildNearLists();
        obj_Player->flags |= DCB_INACTIVE;
    }

    // Applied after the normal start events and spawning, so the saved state goes over a mission
    // that is already complete. Both conditions matter: a restart or a multiplayer game does not
    // load the slot.
    if (full && !net_MultiplayerGame && g.pendingSave != 0) {
        mission_LoadSlotAtStart(g.saveFile);
        g.pendingSave = 0;
    }

    worldgfx_LoadMap();
    game_CreateObjectLights();

    if (full) {
        progress(100);
        game_ReleaseLoadingScreen();
    }

    server_EnablePackets(1);
    server_CountTeams();
    cine_ReloadForMission();
    // On a restart a scene that is still playing is asked to skip, so the player does not sit
    // through it again; on a full start it plays.
    if (!full && cine_IsPlaying())
        cine_RequestSkip();
    game_StartObjectEffects();
    powerup_BindObjects();
    dcb_BuildSpawnPointList();

    g_clockRestart = 1;
    if (net_OwnsSimulation)
        server_RebuildMarkerList();
}

void Ruvive_Clear()
{
    GameStartSettings& g = game_StartSettings;
    heliblock_Clear();
    ghw_WriteLog("<BREAK>");
    ghw_WriteLog("Ruvive_Clear()\n");

    ScreenState* pending = state_GetPending();
    // The state is recognised by its name, so changing that name in its record would also stop the
    // reload picture from appearing.
    bool toMenus = pending && std::strcmp(pending->name, "Post Menu") == 0;
    bool replayingHost =
        net_MultiplayerGame && net_OwnsSimulation && (config_Block.replay == 1 || config_Block.replay == 2);
    // Drawn before the teardown starts, so the picture covers the screen while resources are
    // released. A failed start and a host set to replay go without it.
    if (toMenus && !g_startFailed && !replayingHost)
        game_ShowMenuReloadPicture();

    demo_CloseRecord();
    demo_ClosePlayback();
    server_PumpAndFlush();
    powerup_FreeDefs();
    ammodef_Free();

    // The player has to be saved here, before world_Reset further down.
    if (game_EndCode == 8) {
        g.carryOver = 1;
        player_SaveState();
    } else {
        g.carryOver = 0;
    }

    sound_UnloadMission();
    music_Close();
    audio_StopAll();
    sound_StopAll();

    // Shaders and textures go first, then buffers, then render targets, roughly the reverse of
    // graphicsResources. The PreResetCB calls are the counterparts of the PostResetCB calls made
    // there.
    scope_ReleaseShaders();
    wake_FreeTextures();
    hud_FreeTextures();
    part_FreePages();
    model_FreeAllTextures();
    water_FreeTextures();
    worldgfx_Shutdown();
    wake_ReleaseBuffers();
    scar_PreResetCB();
    part_PreResetCB();
    model_ReleaseVBs();
    water_PreResetCB();
    worldgfx_ReleaseResources();
    scope_DestroyRTargetResources();
    cine_DestroyTarget();
    hud_DestroyTargets();
    water_ReleaseReflectionTarget();
    worldgfx_ReleaseTargets();
    weather_Clear();

    // Restored ahead of the end events and the recording of the result, so both see the word as it
    // was at the start.
    g.optionWord = g_savedOptions;
    if (net_OwnsSimulation)
        mission_RunEndEvents();
    game_NoteMissionEnd();
    pilot_RecordMissionResult();
    server_ResetClients();

    game_FreeFonts();
    model_Shutdown();
    cine_FreeAll();
    scar_Clear();
    worldgfx_UnloadMap();
    // A start that ran to its end has already released the picture; this one matters after an
    // early return and does nothing otherwise.
    game_ReleaseLoadingScreen();
    overlay_FreeTextures();
    sky_ForgetBodies();
    hud_ResetState();
    uibox_FreeAll();
    cmap_FreeTextures();
    gsys_FreeEnvMaps();
    world_Reset();
    part_KillAll();
    scar_Clear();
    items_ResetPerMission();
    // This entry of the graphics table may be null, so it is tested before the call.
    if (Ghw.DestroyAllObjects)
        Ghw.DestroyAllObjects();
    // The material went with the other graphics objects, so the pointer must not be used by a
    // later draw.
    game_ShadeMaterial = nullptr;
    animmap_FreeAll();

    // Takes back the handlers and the cursor clipping of the mission, so the next state starts
    // with neither.
    mouse_InitHandlers(nullptr);
    plat_ClipCursor(nullptr);
    ghw_SetDeviceCallbacks(nullptr, nullptr);
}
