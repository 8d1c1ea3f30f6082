// The sample mission started, played, restarted in place and cleared through
// the "Game Loop" state, and the mission start's branches and failures.
#include "mission/session/tests/session_fixture.h"

#include "audio/music.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/input/kbd.h"
#include "foundation/platform/errqueue.h"
#include "glib2/resources/gfont.h"
#include "glib2/resources/target.h"
#include "glib2/resources/texture.h"
#include "mission/session/game.h"
#include "mission/session/game_loading.h"
#include "mission/session/game_update.h"
#include "net/client.h"
#include "net/roster.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model.h"
#include "render/models/model_shader.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"
#include "tools/datakit/bms_writer.h"
#include "ui/frontend/frontend.h"
#include "world/anim/animmap.h"
#include "world/objects/bms.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/rounds/zone.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using sessiontest::firstMissing;
using sessiontest::heapStats;
using sessiontest::HeapStats;
using sessiontest::noted;
using sessiontest::noteNames;
using sessiontest::noteValues;

// The progress a full single-player start shows, step by step: nothing while
// the picture is away for the graphics resources (52 to 68).
const std::vector<int32_t> kFullStartProgress = {1,  2,  3,  4,  5,  10, 25, 20, 26, 27, 28, 29, 30, 31,
                                                 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 50, 70, 72, 73,
                                                 74, 75, 76, 77, 78, 79, 80, 82, 84, 85, 90, 95, 100};

// Services of a full start, in the order they must come, with the loading
// screen where it shows first, around the graphics resources and last.
const std::vector<std::string> kFullStartOrder = {"loading screen",
                                                  "music_Open",
                                                  "powerup_LoadDefs",
                                                  "loading screen",
                                                  "loading screen",
                                                  "loading screen",
                                                  "loading screen",

                                                  "script_Load",
                                                  "loading screen",
                                                  "powerup_BindObjects"};

// The same, with the loading screen's redraws between their steps; none while
// the picture is away for the graphics resources.
const std::vector<std::string> kProgressAnchors = {"loading screen", "loading screen", "loading screen",
                                                   "loading screen", "loading screen", "script_Load",
                                                   "loading screen"};

// The built steps of the start by what they leave, and the first redraw after each.
const std::vector<uint32_t> kReadyBits = {
    sessiontest::READY_PARTICLES, sessiontest::READY_STOCK,       sessiontest::READY_PAGES,
    sessiontest::READY_GRAPH,     sessiontest::READY_AMMO,        sessiontest::READY_WEAPONS,
    sessiontest::READY_AI_EMPTY,  sessiontest::READY_CLIPS_CLEAR, sessiontest::READY_QUADS,
    sessiontest::READY_SCOPE_TARGETS, sessiontest::READY_SCOPE_MATERIALS};
const std::vector<int32_t> kReadyAt = {2, 3, 4, 28, 34, 35, 36, 40, 70, 70, 90};

// The clear, in order.
// The menu-reload picture goes into both buffers first.
const std::vector<std::string> kClearOrder = {"menu reload picture",
                                              "menu reload picture",
                                              "powerup_FreeDefs",

                                              "script_Unload"};

using sessiontest::Driver;
using sessiontest::driverSleep;
using sessiontest::driverTicks;
using sessiontest::g_driver;
using sessiontest::g_frontEnd;

int32_t inUse(int32_t pool)
{
    int32_t n = 0;
    for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
        n += dcb_Pools.pool[pool][i].item != 0;
    return n;
}

class SampleMission : public sessiontest::SampleGame {
protected:
    // The calls of the start up to the first update, of the restart, and of the clear.
    std::vector<std::string> startCalls, restartCalls, clearCalls;
    std::vector<int32_t> startProgress;
    std::vector<sessiontest::ShownFrame> startFrames; // what the loading screen showed
    uint32_t readyAfterRestart = 0, readyAfterClear = 0;
    int32_t liveEffectsAfterClear = -1;
    // The game fonts and the UI boxes at the first update and after the restart.
    FontRecord fontsAtStart[3] = {}, fontsAfterRestart[3] = {};
    int32_t boxesAtStart = 0, boxesAfterRestart = 0;
    int32_t objectsAtStart[4] = {}, objectsAt4000[4] = {}, objectsAfterRestart[4] = {};
    uint32_t passesAt4000 = 0, passesAtStart = 0;
    std::string playerAtStart, playerAfterRestart; // the player object's item type
    // The host slot at the first update: its name and check exemptions, and the player's name.
    std::string hostNameAtStart, playerNameAtStart;
    uint32_t hostExemptAtStart = 0;
    // What the object passes gave the sample's objects: the flags' names, the bunker's light and radius.
    std::vector<std::string> flagNamesAtStart;
    bool bunkerLitAtStart = false;
    Fixed16 bunkerRadiusAtStart = 0;
    // The mission's sound-trigger file at the first update, after the restart, after the clear.
    const SndTrigFile *soundsAtStart = nullptr, *soundsAfterRestart = nullptr, *soundsAfterClear = nullptr;
    bool modelShadersAtStart = false;
    bool failsafeAtStart = false;
    // The drawing layer: its far plane, environment cube and global textures at
    // the first update, and what the restart left of them.
    float farAtStart = 0, farAfterRestart = 0;
    float healthGaugeAt4000 = 0, healthGaugeAfterRestart = 0; // the HUD's smoothed hit points
    const GEnvCube *skyCubeAtStart = nullptr, *skyCubeAfterRestart = nullptr;
    bool globalTexturesAtStart = false;

    // The music opens through its hook, so the order shows it; the bank itself is the audio tests' matter.
    static int32_t notedMusicOpen(const char*, const char*, const char*)
    {
        standin_Note("music_Open");
        return 1;
    }

    // One run from the front end: `updates` updates, then (when restart is
    // set) a restart in place and `afterRestart` more, then leave for the menus.
    void play(uint32_t updates, bool restart, uint32_t afterRestart)
    {
        Driver driver;
        int phase = 0;
        MusicHooks hooks{};
        hooks.open = notedMusicOpen;
        music_SetHooks(&hooks);
        driver.onReading = [&] {
            const GameStartSettings& g = game_StartSettings;
            if (state_GetCurrent() != &game_LoopState)
                return;
            if (phase == 0 && g.updateNumber > 0) {
                startCalls = noteNames();
                startProgress = shown.progressShown();
                startFrames = shown.frames;
                std::copy(std::begin(game_Fonts), std::end(game_Fonts), fontsAtStart);
                boxesAtStart = uibox_Count();
                for (int p = 0; p < 4; ++p)
                    objectsAtStart[p] = inUse(p);
                playerAtStart = obj_Player && obj_Player->itemDef ? obj_Player->itemDef->name : "";
                hostNameAtStart = server_Slots[0].name;
                hostExemptAtStart = server_Slots[0].checks.exempt;
                playerNameAtStart = g.playerName;
                for (int32_t p = 1; p < 3; ++p)
                    for (int32_t i = 0; i < dcb_Pools.count[p]; ++i) {
                        const dcb& o = dcb_Pools.pool[p][i];
                        if (!o.item || !o.itemDef)
                            continue;
                        if (o.itemDef->id == 4091 || o.itemDef->id == 4093 || o.itemDef->id == 4095)
                            flagNamesAtStart.push_back(o.name);
                        if (o.itemDef->id == 3000) {
                            bunkerLitAtStart = o.light != 0;
                            bunkerRadiusAtStart = o.radius;
                        }
                    }
                passesAtStart = obj_WorldUpdateCounter;
                soundsAtStart = sound_MissionTriggerFile();
                modelShadersAtStart = VS_Unlit != 0 && PS_BumpDiffuse != 0;
                failsafeAtStart = animmap_Failsafe() != nullptr;
                farAtStart = gsys_FarPlane();
                skyCubeAtStart = gsys_SkyCube();
                globalTexturesAtStart = ghw_FindTexture("ReflectRamp") && ghw_FindTexture("gsys_phong");
                phase = 1;
            } else if (phase == 1 && g.updateNumber >= updates) {
                for (int p = 0; p < 4; ++p)
                    objectsAt4000[p] = inUse(p);
                passesAt4000 = obj_WorldUpdateCounter;
                healthGaugeAt4000 = game_GetGauge(1);
                standin_Clear();
                if (restart) {
                    ammodef_Free();
                    ainav_Reset();
                }
                game_EndCode = restart ? 4 : 1;
                phase = restart ? 2 : 4;
            } else if (phase == 2 && g.updateNumber > 0 && g.updateNumber < updates) {
                restartCalls = noteNames();
                readyAfterRestart = sessiontest::readyState();
                soundsAfterRestart = sound_MissionTriggerFile();
                std::copy(std::begin(game_Fonts), std::end(game_Fonts), fontsAfterRestart);
                boxesAfterRestart = uibox_Count();
                farAfterRestart = gsys_FarPlane();
                skyCubeAfterRestart = gsys_SkyCube();
                healthGaugeAfterRestart = game_GetGauge(1);
                phase = 3;
            } else if (phase == 3 && g.updateNumber >= afterRestart) {
                for (int p = 0; p < 4; ++p)
                    objectsAfterRestart[p] = inUse(p);
                playerAfterRestart = obj_Player && obj_Player->itemDef ? obj_Player->itemDef->name : "";
                standin_Clear();
                game_EndCode = 1;
                phase = 4;
            }
        };
        g_driver = &driver;
        StateClock clock{driverTicks, driverSleep};
        state_SetClock(&clock);
        state_RunLoop(&g_frontEnd);
        state_SetClock(nullptr);
        g_driver = nullptr;
        music_SetHooks(nullptr);
        clearCalls = noteNames();
        readyAfterClear = sessiontest::readyState();
        liveEffectsAfterClear = part_Manager ? part_Manager->LiveEffectCount() : 0;
        soundsAfterClear = sound_MissionTriggerFile();
        ASSERT_EQ(phase, 4);
    }
};

TEST_F(SampleMission, front_end_start_runs_4000_updates_restarts_in_place_and_clears_without_leaking)
{
    errlog_Enable(1);
    sessiontest::unreadyStartState();
    play(4000, true, 200);

    // The start: every step in its order, the loading screen at each progress.
    EXPECT_EQ(firstMissing(startCalls, kFullStartOrder), "");
    EXPECT_EQ(startProgress, kFullStartProgress);
    EXPECT_EQ(sessiontest::firstReady(startFrames, kReadyBits), kReadyAt);
    // Each redraw over the loading picture, with the HUD's map symbols from their
    // load between progress 82 and 84; the fonts came between progress
    // 85 and 90, the "stdbox" between 90 and 95.
    for (const sessiontest::ShownFrame& f : startFrames) {
        EXPECT_EQ(f.images, f.progress >= 84 ? 2u : 1u) << f.progress;
        EXPECT_EQ(f.fonts, f.progress >= 90 ? 3 : 0) << f.progress;
        EXPECT_EQ(f.boxes, f.progress >= 95 ? 1 : 0) << f.progress;
    }
    // The server's own steps: the host slot set up for the player, packets on again.
    EXPECT_EQ(hostNameAtStart, playerNameAtStart);
    EXPECT_NE(hostExemptAtStart & 4, 0u);
    EXPECT_EQ(server_PacketsOn, 1);
    // The mission's objects: the player's body and three soldiers, the jeep,
    // the three flags, the five weapon crates and the helicopter (its gun waits for the jeep
    // model's hardpoint), the gunship, the boat and the wingman, the bunker, the
    // rearming pad, the street lamp and the flashing beacon, six markers (two for the
    // goal's box), the eight waypoints of the jeep's and the gunship's patrols; the AI
    // persons' two friends, two riflemen and their path's two waypoints.
    EXPECT_EQ(objectsAtStart[0], 4 + 4);
    EXPECT_EQ(objectsAtStart[1], 13);
    EXPECT_EQ(objectsAtStart[2], 4);
    EXPECT_EQ(objectsAtStart[3], 14 + 2);
    EXPECT_EQ(playerAtStart, "PLAYER_BODY");
    // The flags took their names from the game texts (the ball, of team 3, is not placed in a game of two
    // teams), the bunker its light point and radius from its model.
    EXPECT_EQ(flagNamesAtStart, (std::vector<std::string>{"Red Flag", "Blue Flag"}));
    EXPECT_TRUE(bunkerLitAtStart);
    EXPECT_GT(bunkerRadiusAtStart, 65536 / 4);
    // The drawing layer started with its cubes and textures; the frames drawn since set the far plane to the view
    // distance (the sample terrain's fog level, 900 units) + 1.
    EXPECT_FLOAT_EQ(farAtStart, 901.0f);
    EXPECT_NE(skyCubeAtStart, nullptr);
    EXPECT_TRUE(globalTexturesAtStart);

    // 4000 updates with the objects live: every object pass ran, none was lost.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(objectsAt4000[p], objectsAtStart[p]) << p;
    EXPECT_GE(passesAt4000 - passesAtStart, 3999u);

    // The restart kept terrain, sounds, models and graphics resources and drew no loading screen.
    EXPECT_EQ(firstMissing(restartCalls, {"music_Open", "script_Load"}), "");
    // The restart read the ammunition and the graph again (both were dropped just before it).
    const uint32_t reread = sessiontest::READY_AMMO | sessiontest::READY_GRAPH;
    EXPECT_EQ(readyAfterRestart & reread, reread);
    EXPECT_NE(soundsAtStart, nullptr);
    EXPECT_EQ(soundsAfterRestart, soundsAtStart);
    EXPECT_FLOAT_EQ(farAfterRestart, 901.0f); // the frames set it again
    EXPECT_EQ(skyCubeAfterRestart, skyCubeAtStart);
    // The health gauge eases up from empty again instead of keeping the last run's value.
    EXPECT_GT(healthGaugeAt4000, 0.0f);
    EXPECT_LT(healthGaugeAfterRestart, healthGaugeAt4000 * 0.9f);
    for (const char* kept :
         {"worldgfx_ApplyTerrainDef", "loading screen", "loading picture", "client_SendLoadedAndWait"})
        EXPECT_EQ(std::count(restartCalls.begin(), restartCalls.end(), kept), 0) << kept;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(fontsAtStart[i].font, nullptr) << i;
        EXPECT_EQ(fontsAfterRestart[i].font, fontsAtStart[i].font) << i; // the same fonts, not loaded again
    }
    EXPECT_EQ(boxesAtStart, 1);
    EXPECT_EQ(boxesAfterRestart, 1);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(objectsAfterRestart[p], objectsAtStart[p]) << p;
    EXPECT_EQ(playerAfterRestart, "PLAYER_BODY");

    // The clear toward the menus, in its order.
    EXPECT_EQ(firstMissing(clearCalls, kClearOrder), "");
    // The ammunition, the particle pages and quad buffers are gone, and no effect lives on.
    EXPECT_EQ(readyAfterClear & (sessiontest::READY_AMMO | sessiontest::READY_PAGES | sessiontest::READY_QUADS), 0u);
    EXPECT_EQ(readyAfterClear & (sessiontest::READY_SCOPE_TARGETS | sessiontest::READY_SCOPE_MATERIALS), 0u);
    EXPECT_EQ(liveEffectsAfterClear, 0);
    // "Post Menu" then starts the front end again and ends the session: the server is made
    // anew, its host slot no longer the player's.
    EXPECT_STREQ(server_Slots[0].name, "Server");
    EXPECT_EQ(std::count(clearCalls.begin(), clearCalls.end(), "menu reload picture"), 2);
    // Fonts, boxes and pictures are gone.
    for (const FontRecord& f : game_Fonts)
        EXPECT_EQ(f.font, nullptr);
    EXPECT_EQ(uibox_Count(), 0);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), 0u);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_FONT), 0u);
    EXPECT_EQ(soundsAfterClear, nullptr);
    EXPECT_EQ(gsys_SkyCube(), nullptr);
    // The model system ran from the start (its shaders on the device) and was shut down by the clear.
    EXPECT_TRUE(modelShadersAtStart);
    // The animation maps started with the failsafe clip and were freed by the clear.
    EXPECT_TRUE(failsafeAtStart);
    EXPECT_EQ(animmap_Failsafe(), nullptr);
    EXPECT_EQ(VS_Unlit, 0u);
    EXPECT_EQ(model_Count(), 0);
    EXPECT_EQ(inUse(0) + inUse(1) + inUse(2) + inUse(3), 0);

    // Both show in the logs.
    std::string ghw = readFile("ghw.txt");
    EXPECT_NE(ghw.find("Ruvive_Start()\n"), std::string::npos);
    EXPECT_NE(ghw.find("Ruvive_Clear()\n"), std::string::npos);
    EXPECT_NE(ghw.find(std::string(39, '-') + "\n"), std::string::npos);
    EXPECT_NE(readFile("_errlog.txt").find("Weapon Table CRC: 2a"), std::string::npos);

    // A second start and clear leave the heap where the first clear left it.
    HeapStats first = heapStats();
    play(300, false, 0);
    HeapStats second = heapStats();
    EXPECT_EQ(second.blocks, first.blocks);
    EXPECT_EQ(second.used, first.used);
    EXPECT_EQ(second.gaps, first.gaps);
}

TEST_F(SampleMission, progress_anchors_put_the_redraws_between_their_steps)
{
    chooseSampleMission();
    sessiontest::unreadyStartState();
    Ruvive_Start(0);
    EXPECT_EQ(firstMissing(noteNames(), kProgressAnchors), "") << [] {
        std::string all;
        for (const std::string& n : noteNames())
            all += n + "|";
        return all;
    }();
    const std::vector<uint32_t> early(kReadyBits.begin(), kReadyBits.begin() + 7);
    EXPECT_EQ(sessiontest::firstReady(shown.frames, early),
              std::vector<int32_t>(kReadyAt.begin(), kReadyAt.begin() + 7));
    Ruvive_Clear();
}

TEST_F(SampleMission, start_leaves_the_mission_texts_the_hud_colours_and_an_inactive_player)
{
    chooseSampleMission();
    config_Block.hud_color_index = 3;
    // Damage zones and rounds of an earlier mission do not outlive its start.
    const GameVector at{0, 0, 0};
    dcb_AddDamageZone(0, 0, 0, 65536, 0, 0, 0, 0);
    dcb_AddDamageZone(0, 0, 0, 65536, 0, 0, 1, 0);
    dcb_AddTimedDamageZone(&at, 65536, 1, 2, nullptr, 62);
    Ruvive_Start(0);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), 0);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_B), 0);
    EXPECT_EQ(dcb_ZoneCount(ZONE_TIMED), 0);
    EXPECT_STREQ(text_GetMissionText("Triggered Text", "ID001"), "Patrol spotted near the bunker.");
    EXPECT_EQ(game_HudColour, 0xFFA0C0FFu);
    EXPECT_EQ(game_HudPalette[8], 0xFF6F6F6Fu);
    EXPECT_EQ(game_HudTextGreen, 0x0000FF00u);
    EXPECT_EQ(game_HudMetColour, 0x41018101u);
    ASSERT_NE(obj_Player, nullptr);
    EXPECT_EQ(camera_GetTarget(), obj_Player);
    EXPECT_NE(obj_Player->flags & DCB_INACTIVE, 0u);
    EXPECT_EQ(obj_Player->flags & DCB_ONBUILDING, 0u);
    EXPECT_EQ(game_EndCode, 0);
    EXPECT_EQ(game_RemainingTime, -1);
    EXPECT_EQ(game_StartSettings.hudDisplay, 1);
    EXPECT_EQ(game_LoadingScreenUp(), 0);
    EXPECT_EQ(state_GetPending(), nullptr);
    EXPECT_EQ(game_TakeClockRestart(), 1); // the first frame restarts the loop's clock
    EXPECT_EQ(game_TakeClockRestart(), 0);
    Ruvive_Clear();
}

// The glyph table of a sample font file, read apart from the game's fonts.
std::vector<FontGlyph> fileGlyphs(const char* name)
{
    void* data = file_LoadFileEx(name);
    if (!data)
        return {};
    GFontFile f{};
    int32_t r = ghw_ParseFnt0(static_cast<const uint8_t*>(data), file_GetLastSize(), &f, nullptr);
    std::vector<FontGlyph> glyphs(f.glyphs, f.glyphs + GFONT_GLYPHS);
    mem_FreeMem(data);
    return r == 0 ? glyphs : std::vector<FontGlyph>{};
}

bool sameGlyphs(const GFont* font, const std::vector<FontGlyph>& want)
{
    if (!font || want.size() != size_t(GFONT_GLYPHS))
        return false;
    for (int32_t i = 0; i < GFONT_GLYPHS; ++i) {
        const FontGlyph &a = font->glyphs[i], &b = want[size_t(i)];
        if (a.page != b.page || a.uLeft != b.uLeft || a.vTop != b.vTop || a.uRight != b.uRight ||
            a.vBottom != b.vBottom)
            return false;
    }
    return true;
}

TEST_F(SampleMission, full_start_loads_the_game_fonts_for_the_screen_and_builds_the_stdbox)
{
    chooseSampleMission();
    Ruvive_Start(0);
    // 640 wide: the 640 text font at 1.0, the display fonts at 640 / 800.
    const struct {
        const char* file;
        float scale;
    } want[3] = {{"arial12b.fnt", 1.0f}, {"Serpen24.fnt", 52428 / 65536.0f}, {"Serpe36b.fnt", 52428 / 65536.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sameGlyphs(game_Fonts[i].font, fileGlyphs(want[i].file))) << want[i].file;
        EXPECT_FLOAT_EQ(game_Fonts[i].xScale, want[i].scale) << i;
        EXPECT_FLOAT_EQ(game_Fonts[i].yScale, want[i].scale) << i;
    }
    EXPECT_FALSE(sameGlyphs(game_Fonts[0].font, fileGlyphs("arial16b.fnt")));
    // The box style from the sample's border, tile and monogram pictures.
    EXPECT_EQ(uibox_Count(), 1);
    const UiBoxStyle* box = uibox_Find("stdbox");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->frameMaterial, nullptr);
    EXPECT_NE(box->centreMaterial, nullptr);
    EXPECT_NE(box->monogramMaterial, nullptr);
    Ruvive_Clear();
    for (const FontRecord& f : game_Fonts)
        EXPECT_EQ(f.font, nullptr);
    EXPECT_EQ(uibox_Count(), 0);
}

TEST_F(SampleMission, mission_end_records_the_result_in_the_pilot_file)
{
    chooseSampleMission();
    GameMissionRecord mission{4, 1};
    game_CurrentMission = &mission;
    Ruvive_Start(0);
    score_Report.localTeam = 1; // won
    game_StartSettings.missionResult = 1;
    game_StartSettings.missionSwitches = 0x15;
    Ruvive_Clear();
    EXPECT_EQ(game_StartSettings.campaignFlags, 0x15u);
    pilot_Profiles[0] = PilotProfile{};
    pilot_LoadFile();
    EXPECT_EQ(pilot_Profiles[0].spMissions, 1u);
    EXPECT_EQ(pilot_Profiles[0].missionResult[4], 1u);
    EXPECT_EQ(pilot_Profiles[0].stats[0].mission, 4);
    EXPECT_EQ(pilot_Profiles[0].stats[0].difficulty, 1);
}

TEST_F(SampleMission, mission_link_keeps_the_players_state_and_skips_the_host_slot_next_time)
{
    chooseSampleMission();
    player_LocalSlots = WeaponSlots{};
    Ruvive_Start(0);
    game_EndCode = 8;
    standin_Clear();
    Ruvive_Clear();
    EXPECT_EQ(game_StartSettings.carryOver, 1);
    // The player's weapons were kept for the next mission: the rifle of category 1, rank 0.
    EXPECT_STREQ(wpnslots_WeaponName(&player_LocalSlots, 7), "WPN_CAR15");
    EXPECT_FALSE(noted("menu reload picture")); // not toward the menus
    standin_Clear();
    server_Slots[0].checks.exempt = 0;
    Ruvive_Start(0);
    EXPECT_EQ(server_Slots[0].checks.exempt & 4, 0); // the host slot was not set up again
    player_LocalSlots = WeaponSlots{};
    standin_Clear();
    Ruvive_Clear();
    EXPECT_EQ(game_StartSettings.carryOver, 0);
    EXPECT_EQ(wpnslots_WeaponName(&player_LocalSlots, 7), nullptr);
}

TEST_F(SampleMission, escape_waiting_at_the_first_check_point_abandons_the_start)
{
    chooseSampleMission();
    kbd_FlushEvents();
    kbd_KeyDown(27, 0);
    int32_t loaded = 0;
    ASSERT_NE(model_Load("rifle01", &loaded), nullptr); // cached before the start; no item shows it
    player_State.cameraWord1 = 0;
    Ruvive_Start(0);
    EXPECT_EQ(game_EndCode, 1);
    ASSERT_NE(state_GetPending(), nullptr);
    EXPECT_STREQ(state_GetPending()->name, "Post Menu");
    // The start got to the model system, which began afresh, and bound the items to their models.
    bool rifle = false, bunker = false;
    for (ModelRecord* m = model_First(); m; m = m->next) {
        rifle = rifle || std::strcmp(m->name, "rifle01.3DI") == 0;
        bunker = bunker || std::strcmp(m->name, "bunker1.3DI") == 0;
    }
    EXPECT_FALSE(rifle);
    EXPECT_TRUE(bunker);
    EXPECT_EQ(sound_MissionTriggerFile(), nullptr);
    EXPECT_EQ(player_State.cameraWord1, 0u) << "the start did not reach the player";
    Ruvive_Clear();
    EXPECT_EQ(inUse(0) + inUse(1) + inUse(2) + inUse(3), 0);
}

struct WindCase {
    const char* what;
    int32_t mode;
    const char* call;
    int32_t heading, speed;
};

class WindModes : public SampleMission, public ::testing::WithParamInterface<WindCase> {};

TEST_P(WindModes, full_start_and_restart_follow_the_wind_mode)
{
    const WindCase& c = GetParam();
    chooseSampleMission();
    pilot_Current->spRules[4] = static_cast<uint32_t>(c.mode);
    weather_SetWind(-1, -1);
    standin_Clear();
    Ruvive_Start(0);
    EXPECT_NE(weather_WindHeading, -1);
    if (c.heading >= 0) {
        EXPECT_EQ(weather_WindHeading, c.heading);
        EXPECT_EQ(weather_WindSpeed, c.speed);
    }
    weather_SetWind(-1, -1);
    standin_Clear();
    game_ResetInPlace();
    EXPECT_NE(weather_WindHeading, -1);
    if (c.heading >= 0) {
        EXPECT_EQ(weather_WindHeading, c.heading);
    }
    Ruvive_Clear();
}

// The sample mission's header: heading 135, speed 4.
INSTANTIATE_TEST_SUITE_P(Modes, WindModes,
                         ::testing::Values(WindCase{"mission_wind", 0, "weather_SetWind", 135, 4},
                                           WindCase{"calm", 1, "weather_SetWind", 0, 0},
                                           WindCase{"random", 2, "weather_RandomWind", -1, 0}),
                         [](const auto& i) { return std::string(i.param.what); });

struct LimitCase {
    const char* what;
    int32_t gameType, minutes;
    int32_t want;
};

class TimeLimits : public SampleMission, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TimeLimits, hosted_game_gets_its_time_limit_except_in_cooperative_play)
{
    const LimitCase& c = GetParam();
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 1;
    chooseSampleMission();
    game_StartSettings.gameType = c.gameType;
    config_Block.time_limit = c.minutes;
    standin_Clear();
    server_Slots[0].checks.exempt = 0;
    Ruvive_Start(0);
    EXPECT_EQ(game_RemainingTime, c.want);
    ASSERT_NE(client_Roster, nullptr); // the host's roster: a row per player the session allows
    EXPECT_EQ(client_Roster->rows, std::min(game_StartSettings.playerLimit, 17));
    client_Shutdown();
    EXPECT_EQ(server_Slots[0].checks.exempt & 4, 0); // the host slot is set up in single player only
    Ruvive_Clear();
}

INSTANTIATE_TEST_SUITE_P(Limits, TimeLimits,
                         ::testing::Values(LimitCase{"ten_minutes", 1, 10, 37500}, LimitCase{"one_minute", 0, 1, 3750},
                                           LimitCase{"cooperative_never", 2, 10, -1}, LimitCase{"no_limit", 1, 0, -1}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(SampleMission, header_flags_pass_their_values_on)
{
    DkBmsMission m = dkbms_Sample();
    m.flags = BMSF_TERRAIN_VALUE | BMSF_FOG_LEVEL | BMSF_FOG_COLOUR | BMSF_PRECIP;
    m.terrainValue = 0x10;
    m.fogLevel = 77;
    m.fogColour = 0x203040;
    m.precip = 2;
    dir.write("flags.bms", dkbms_Build(m));
    std::strcpy(game_StartSettings.missionFile, "flags.bms");
    game_StartSettings.looseFile = 1; // beside the archive, read as a loose file
    sky_FogLevel = 0;
    sky_FogColour = 0;
    sky_WaterLevel = 0;
    Ruvive_Start(0);
    // (0x10 | 0xFFFF0000) << 15, kept to 32 bits: 0x80080000, whose bit 31 gives the water level 8 units.
    EXPECT_EQ(sky_WaterLevel, 0x80000);
    EXPECT_EQ(sky_FogLevel, 77);
    EXPECT_EQ(sky_FogColour, 0x203040u);
    EXPECT_EQ(weather_Precip.mode, 2);
    Ruvive_Clear();
}

TEST_F(SampleMission, without_header_flags_nothing_is_overridden)
{
    chooseSampleMission();
    sky_FogLevel = 5;
    sky_WaterLevel = 3 * 65536;
    Ruvive_Start(0);
    // A water word without bit 31 leaves the level the environment gives (the
    // sample terrain's river: "water_height 44", half-unit steps).
    EXPECT_EQ(sky_WaterLevel, 44 * 32768);
    EXPECT_EQ(sky_FogLevel, 5);
    EXPECT_EQ(weather_Precip.mode, 0);
    Ruvive_Clear();
}

// The device's threads do not survive a fork: the children start afresh.
TEST_F(SampleMission, mission_that_does_not_load_ends_the_program)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::strcpy(game_StartSettings.missionFile, "absent.bms");
    EXPECT_EXIT(Ruvive_Start(0), ::testing::ExitedWithCode(255), "Unable to load mission file!");
}

// The text pixels of a frame (bright yellow: 0xFFFFFF7F in the game's colour
// rule), as the rows and the leftmost column they take.
struct TextInk {
    int32_t top = -1, bottom = -1, left = -1, count = 0;
};
TextInk textInk(const std::vector<uint32_t>& px, int32_t w, int32_t h)
{
    TextInk ink;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t p = px[size_t(y) * w + x];
            int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (r < 0xA0 || g < 0xA0 || b > r - 0x30)
                continue;
            ink.top = ink.top < 0 ? y : ink.top;
            ink.bottom = y;
            ink.left = ink.left < 0 || x < ink.left ? x : ink.left;
            ++ink.count;
        }
    return ink;
}

// In a child process: the error queue keeps its records for the whole run.
[[noreturn]] void startWithTooLittleMemory(sessiontest::FrameWatch& shown)
{
    // Leave less than 12 MB free: the start queues "Mission is too large".
    HeapStats before = heapStats();
    void* hog = mem_GetMemEx(MEM_MAIN_HEAP_SIZE - before.used - 0xA00000, 16, 0, "hog");
    (void)hog;
    player_State.cameraWord1 = 0;
    Ruvive_Start(0);
    int bad = 0;
    bad |= game_EndCode != 1;
    bad |= (game_StartFailed() != 1) << 1;
    bad |= (!state_GetPending() || std::strcmp(state_GetPending()->name, "Post Menu") != 0) << 2;
    // The terrain's own allocations fail after it in that little memory and queue their line too.
    const int32_t lines = static_cast<int32_t>(err_GetCount());
    bad |= (lines < 1 || !std::strstr(err_GetText(0), "Mission is too large")) << 3;
    // The last frame: the loading picture and the lines of text from (64, 172)
    // virtual, (40, 108) on the 640 x 480 screen, 24 pixels apart.
    bad |= (shown.frames.empty() || shown.frames.back().kind != sessiontest::Shown::LoadingPicture) << 4;
    TextInk ink = textInk(shown.last, 640, 480);
    bad |=
        (ink.count < 50 || ink.top < 108 || ink.bottom >= 108 + 24 * (lines - 1) + 15 || ink.left < 40 || ink.left > 44)
        << 5;
    bad |= (player_State.cameraWord1 != 0) << 6;
    standin_Clear();
    Ruvive_Clear();
    bad |= noted("menu reload picture") << 7; // a failed start shows no reload picture
    if (bad)
        std::fprintf(stderr, "failed checks %x; text rows %d..%d from column %d, %d pixels\n", bad, ink.top, ink.bottom,
                     ink.left, ink.count);
    std::exit(bad);
}

TEST_F(SampleMission, queued_errors_are_shown_and_stop_the_start_without_the_reload_picture)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    chooseSampleMission();
    shown.keepLast = true;
    EXPECT_EXIT(startWithTooLittleMemory(shown), ::testing::ExitedWithCode(0), "");
}

} // namespace
