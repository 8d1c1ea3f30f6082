#pragma once
// A game set up as start-up leaves it, on the sample data set in a folder of
// its own: heaps, the archive, configuration and pilots, string tables, item
// types, object pools, the score table and a graphics device on a hidden
// 640 x 480 window. Missions are then started as the front end starts them.
#include "ai/core/ai.h"
#include "ai/heli/heli_state.h"
#include "ai/nav/ainav.h"
#include "platform/crt.h"
#include "terrain_fx/particles/emitter.h"
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/files/pff.h"
#include "foundation/input/mouse.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/standin.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/profile.h"
#include "foundation/text/text.h"
#include "glib2/device/ghw.h"
#include "glib2/device/ghw_internal.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/score.h"
#include "net/server.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/uibox.h"
#include "render/image/image.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/scope/scope_internal.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"

#include "foundation/math/fixmath.h"
#include "platform/crt.h"
#include "terrain_fx/particles/emitter.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sessiontest {

// The names of the least services' notes, in order (and their values).
inline std::vector<std::string> noteNames()
{
    std::vector<std::string> v;
    for (uint32_t i = 0; i < standin_Count(); ++i)
        v.push_back(standin_Get(i).name);
    return v;
}

inline std::vector<int32_t> noteValues(const char* name)
{
    std::vector<int32_t> v;
    for (uint32_t i = 0; i < standin_Count(); ++i)
        if (std::strcmp(standin_Get(i).name, name) == 0)
            v.push_back(standin_Get(i).value);
    return v;
}

inline bool noted(const char* name) { return !noteValues(name).empty(); }

// The first expected name not found, in order, among the calls (empty: all found).
inline std::string firstMissing(const std::vector<std::string>& calls, const std::vector<std::string>& wanted)
{
    size_t at = 0;
    for (const std::string& w : wanted) {
        while (at < calls.size() && calls[at] != w)
            ++at;
        if (at == calls.size())
            return w;
        ++at;
    }
    return "";
}

// What each present put on the 640 x 480 screen, told apart by its pixels
// (read back before the frame is shown): the loading screen with the progress
// its number shows (and its meter agrees with), the loading picture alone, the menu-reload picture, or
// anything else. Each of the first three is also noted in the least services'
// record ("loading screen" with the progress, "loading picture", "menu reload
// picture"), so that the order shows where the game drew it among their calls.
enum class Shown { Other, LoadingScreen, LoadingPicture, ReloadPicture };

// What the built steps of a mission start leave behind, seen at a redraw
// (from a state that has none of it: unreadyStartState).
constexpr uint32_t READY_PARTICLES = 0x1;    // the particle manager
constexpr uint32_t READY_STOCK = 0x2;        // the stock effects' ids
constexpr uint32_t READY_PAGES = 0x4;        // particle texture pages
constexpr uint32_t READY_GRAPH = 0x8;        // the mission's navigation graph
constexpr uint32_t READY_AMMO = 0x10;        // "ammo.def"
constexpr uint32_t READY_WEAPONS = 0x20;     // "weapon.def"
constexpr uint32_t READY_AI_EMPTY = 0x40;    // no AI message queued
constexpr uint32_t READY_CLIPS_CLEAR = 0x80; // the local player's clip counters at 0
constexpr uint32_t READY_QUADS = 0x100;      // the particle quad buffers on the device
constexpr uint32_t READY_SCOPE_TARGETS = 0x200;   // the scope's render targets
constexpr uint32_t READY_SCOPE_MATERIALS = 0x400; // the scope lens's materials
inline uint32_t readyState()
{
    uint32_t r = 0;
    if (part_Manager) {
        r |= READY_PARTICLES;
        r |= part_Manager->pages.GetCount() > 0 ? READY_PAGES : 0;
        r |= part_Manager->vertexBuffer ? READY_QUADS : 0;
    }
    r |= Effect_Smoke != 0 ? READY_STOCK : 0;
    r |= ainav_GetNodeCount() > 0 ? READY_GRAPH : 0;
    r |= ammodef_Count() > 0 ? READY_AMMO : 0;
    r |= weapon_FindDefByName("WPN_CAR15") ? READY_WEAPONS : 0;
    r |= ai_MessageCount() == 0 ? READY_AI_EMPTY : 0;
    r |= player_State.clips[1] == 0 ? READY_CLIPS_CLEAR : 0;
    r |= scope_ImageTarget() ? READY_SCOPE_TARGETS : 0;
    r |= scope_State.lens ? READY_SCOPE_MATERIALS : 0;
    return r;
}
// Undoes what an earlier start left: no particles, definitions or graph, an AI
// message waiting and a clip counter filled, so that each step shows where it runs.
inline void unreadyStartState()
{
    part_Shutdown();
    ainav_Reset();
    ammodef_Free();
    weapon_ClearDefs();
    AiMessage m{};
    m.delay = 100.0f;
    ai_PostMessage(&m);
    player_State.clips[1] = 5;
}
struct ShownFrame {
    Shown kind;
    int32_t progress; // read off the number; -1 when none, or when the meter shows another
    int32_t fonts;    // game font records holding a font at that moment
    int32_t boxes;    // UI box styles
    uint32_t images;  // live images of the graphics library
    uint32_t ready;   // readyState() at that moment
};

// The progress of the first loading screen at which each bit was seen (-1: never).
inline std::vector<int32_t> firstReady(const std::vector<ShownFrame>& frames, const std::vector<uint32_t>& bits)
{
    std::vector<int32_t> v;
    for (uint32_t bit : bits) {
        int32_t at = -1;
        for (const ShownFrame& f : frames)
            if (f.kind == Shown::LoadingScreen && (f.ready & bit)) {
                at = f.progress;
                break;
            }
        v.push_back(at);
    }
    return v;
}

class FrameWatch {
public:
    // The meter at 640 x 480: 384, 656, 256 and 32 virtual pixels are
    // (240, 410), 160 x 20 on the screen.
    static constexpr int32_t kMeterX = 240, kMeterY = 410, kMeterW = 160;
    static constexpr int32_t kPictureRow = 40; // of the sky in both sample pictures

    // Reads the two sample pictures' rows and takes over the present slot.
    void start()
    {
        loadRow("loadscrn.pcx", &loadingRow);
        loadRow("mnurelod.pcx", &reloadRow);
        real = Ghw.Present;
        active = this;
        Ghw.Present = present;
    }
    void stop()
    {
        if (active == this) {
            Ghw.Present = real;
            active = nullptr;
        }
    }
    std::vector<int32_t> progressShown() const
    {
        std::vector<int32_t> v;
        for (const ShownFrame& f : frames)
            if (f.kind == Shown::LoadingScreen)
                v.push_back(f.progress);
        return v;
    }
    int32_t count(Shown kind) const
    {
        int32_t n = 0;
        for (const ShownFrame& f : frames)
            n += f.kind == kind;
        return n;
    }

    std::vector<ShownFrame> frames; // every frame but the others
    std::vector<uint32_t> last;     // the whole last frame, 0xAARRGGBB, rows from the top
    bool keepLast = false;

private:
    static constexpr int32_t kW = 640, kH = 480;

    static void loadRow(const char* name, std::vector<uint32_t>* row)
    {
        ImageRecord rec{};
        ASSERT_EQ(image_LoadPCX(&rec, name), IMAGE_OK) << name;
        ASSERT_EQ(rec.width, kW);
        ASSERT_EQ(rec.height, kH);
        const uint32_t* px = static_cast<const uint32_t*>(rec.pixels);
        row->assign(px + size_t(kPictureRow) * kW, px + size_t(kPictureRow + 1) * kW);
        image_Free(&rec);
    }
    static bool near(uint32_t a, uint32_t b, int tolerance)
    {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tolerance)
                return false;
        return true;
    }
    static bool sameRow(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want)
    {
        int off = 0;
        for (size_t i = 0; i < got.size(); ++i)
            off += !near(got[i], want[i], 6);
        return off < kW / 50;
    }
    static uint32_t pixel(int32_t x, int32_t y)
    {
        uint32_t p = 0;
        ghw_GetDevice()->ReadPixels(x, y, 1, 1, &p);
        return p & 0xFFFFFF;
    }
    // The seven-segment number: digits 5 x 10 from (310, 415), 7 apart (the
    // virtual 8 x 16 scaled; the meter's middle less the height and the
    // width). Segment bits: top, upper right, lower right, bottom, lower left,
    // upper left, middle. -1 when the digits read as no number.
    static int32_t numberShown()
    {
        static const uint8_t kPatterns[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
        constexpr int32_t X = 310, Y = 415, W = 5, H = 10;
        std::vector<uint32_t> px(size_t(3 * (W + 2)) * (H + 1));
        ghw_GetDevice()->ReadPixels(X, Y, 3 * (W + 2), H + 1, px.data());
        auto lit = [&](int32_t x, int32_t y) { return (px[size_t(y) * 3 * (W + 2) + x] & 0xFFFFFF) == 0xFFFFFF; };
        int32_t value = 0, digits = 0;
        for (int32_t d = 0; d < 3; ++d) {
            const int32_t x = d * (W + 2);
            const bool seg[7] = {lit(x + W / 2, 0), lit(x + W, W / 2),       lit(x + W, W + (H - W) / 2),
                                 lit(x + W / 2, H), lit(x, W + (H - W) / 2), lit(x, W / 2),
                                 lit(x + W / 2, W)};
            uint8_t bits = 0;
            for (int i = 0; i < 7; ++i)
                bits |= uint8_t(seg[i] << i);
            if (!bits)
                break;
            const uint8_t* at = std::find(kPatterns, kPatterns + 10, bits);
            if (at == kPatterns + 10)
                return -1;
            value = value * 10 + int32_t(at - kPatterns);
            ++digits;
        }
        return digits >= 2 ? value : -1;
    }
    ShownFrame look()
    {
        ShownFrame f{Shown::Other, -1, 0, uibox_Count(), ghw_GetLiveCount(GHW_TYPE_IMAGE), readyState()};
        for (const FontRecord& r : game_Fonts)
            f.fonts += r.font != nullptr;
        std::vector<uint32_t> row(kW);
        ghw_GetDevice()->ReadPixels(0, kPictureRow, kW, 1, row.data());
        if (sameRow(row, reloadRow)) {
            f.kind = Shown::ReloadPicture;
            return f;
        }
        if (!sameRow(row, loadingRow))
            return f;
        // The meter's frame: black outside, the grey ring, black inside.
        if (pixel(kMeterX, kMeterY) != 0 || pixel(kMeterX + 1, kMeterY + 1) != 0xC0C0C0 ||
            pixel(kMeterX + 2, kMeterY + 2) != 0) {
            f.kind = Shown::LoadingPicture;
            return f;
        }
        f.kind = Shown::LoadingScreen;
        // The fill in the row above the digits: (160 + 2) x progress / 100
        // pixels, up to the inner edge.
        std::vector<uint32_t> fill(kMeterW + 2);
        ghw_GetDevice()->ReadPixels(kMeterX + 3, kMeterY + 3, kMeterW + 2, 1, fill.data());
        int32_t n = 0;
        while (n < int32_t(fill.size()) && (fill[size_t(n)] & 0xFFFFFF) != 0)
            ++n;
        int32_t number = numberShown();
        f.progress = number >= 0 && std::min((kMeterW + 2) * number / 100, kMeterW) == n ? number : -1;
        return f;
    }
    static int32_t present()
    {
        FrameWatch* w = active;
        ShownFrame f = w->look();
        if (w->keepLast) {
            w->last.assign(size_t(kW) * kH, 0);
            ghw_GetDevice()->ReadPixels(0, 0, kW, kH, w->last.data());
        }
        if (f.kind != Shown::Other) {
            w->frames.push_back(f);
            standin_Note(f.kind == Shown::LoadingScreen        ? "loading screen"
                             : f.kind == Shown::LoadingPicture ? "loading picture"
                                                               : "menu reload picture",
                         f.progress);
        }
        return w->real();
    }

    std::vector<uint32_t> loadingRow, reloadRow;
    int32_t (*real)() = nullptr;
    static inline FrameWatch* active = nullptr;
};

struct HeapStats {
    uint32_t blocks = 0, used = 0, gaps = 0;
    bool operator==(const HeapStats&) const = default;
};
inline HeapStats heapStats()
{
    HeapStats s;
    mem_GetStats(&s.blocks, &s.used, &s.gaps);
    return s;
}

// Runs the main loop on a clock of its own: every reading moves on 20 ms, and
// each reading lets the test look at the game and steer it.
struct Driver {
    uint32_t now = 1000;
    std::function<void()> onReading;
};
inline Driver* g_driver = nullptr;
inline uint32_t driverTicks()
{
    g_driver->now += 20;
    if (g_driver->onReading)
        g_driver->onReading();
    return g_driver->now;
}
inline void driverSleep(uint32_t) {}

// The front end's part: the settings filled, "Game Loop" entered.
inline int32_t frontEndUpdate()
{
    std::strcpy(game_StartSettings.missionFile, "sample.bms");
    game_StartSettings.multiplayer = 0;
    game_StartSettings.gameType = 0;
    state_Set(&game_LoopState);
    return 1;
}
inline ScreenState g_frontEnd = {"Front End", nullptr, frontEndUpdate, nullptr, nullptr, nullptr, "Startup"};

// Runs the main loop from start (the front end by default) on the driver's clock.
inline void runDriven(Driver& driver, ScreenState* start = &g_frontEnd)
{
    g_driver = &driver;
    StateClock clock{driverTicks, driverSleep};
    state_SetClock(&clock);
    state_RunLoop(start);
    state_SetClock(nullptr);
    g_driver = nullptr;
}

class SampleGame : public ::testing::Test {
protected:
    static constexpr int kW = 640, kH = 480;

    void SetUp() override
    {
        ASSERT_EQ(sample_Build(dir.path.string()), 0);
        sys_Block.mainHeapSize = MEM_MAIN_HEAP_SIZE;
        ASSERT_EQ(mem_Init(), 0);
        mem_InitAux1();
        mem_InitAux2();
        file_Init();
        ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, ""), 0);
        config_SetDefaults();
        game_TextTable = text_LoadTable("gametext.bin", TEXT_ID_STARTUP);
        game_KeyHelpTable = text_LoadTable("keyhelp.bin", TEXT_ID_STARTUP);
        pilot_LoadFile();
        ASSERT_EQ(items_Load("items.def", def_GetSeed()), 1);
        items_LoadNames(game_TextTable);
        items_BindClassFunctions();
        ASSERT_EQ(dcb_AllocPools(), 0);
        world_Reset();
        score_Init();

        ghw_StartNewLog();
        ASSERT_EQ(ghw_Startup(), 0);
        std::memset(&Ghw, 0, sizeof Ghw);
        GLib_GetInterface(&Ghw, 3);
        window = gpu_CreateHiddenWindow(kW, kH);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(Ghw.Init(nullptr, window, 0, kW, kH, 1, 1, 32, 0), 0);
        draw2d_Screen = ScreenRect{kW, kH, 0, 0, kW, kH};
        shown.start();

        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        net_LocalPlayerExists = 1;
        obj_Player = nullptr;
        obj_Paused = obj_Frozen = 0;
        game_StartSettings = GameStartSettings{};
        game_CurrentMission = nullptr;
        game_EndCode = 0;
        score_Report = ScoreReport{};
        server_Init(); // as the program's start does: slot 0 is the host's own, in use
        state_Set(nullptr);
        standin_Clear();
        // Every game of one process starts from the same random streams and world clock,
        // as a fresh program does: the AI's staggered steps and decisions key off them.
        math_RandomState = 0;
        math_SeedRandom2(0);
        math_SeedRandom3(0);
        plat_SRand(1);
        part_SeedRandom(0);
        obj_WorldUpdateCounter = 0;
        // A rearming point's kept loadout and the pilot's controls of an earlier game.
        heli_Globals = HeliGlobals{};
        heli_Controls = PilotControls{};
    }

    void TearDown() override
    {
        state_Set(nullptr);
        state_SetClock(nullptr);
        game_CurrentMission = nullptr;
        obj_Player = nullptr;
        camera_Clear(); // it tracked a record of the pools freed below
        text_FreeMissionTable();
        for (TextTable** t : {&game_TextTable, &game_KeyHelpTable})
            if (*t) {
                mem_FreeMem(*t);
                *t = nullptr;
            }
        server_Shutdown();    // its handler index lives on the heap that the next set-up renews
        client_Shutdown();    // and so does the client's, which would otherwise sit inside the next game's blocks
        mouse_FreeHandlers(); // likewise the game's mouse handlers: freed later, they would free another block
        items_Free();
        dcb_FreePools();
        score_Shutdown();
        pff_CloseArchives();
        shown.stop();
        if (Ghw.Shutdown)
            Ghw.Shutdown();
        ghw_ReleaseDirect3D();
        if (window)
            gpu_DestroyHiddenWindow(window);
        ghw_SetDeviceCallbacks(nullptr, nullptr);
        std::memset(&Ghw, 0, sizeof Ghw);
        errlog_Enable(0);
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
    }

    // What the front end sets before it enters "Game Loop".
    static void chooseSampleMission()
    {
        std::strcpy(game_StartSettings.missionFile, "sample.bms");
        game_StartSettings.multiplayer = net_MultiplayerGame;
    }

    static std::string readFile(const char* name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir{"session"};
    void* window = nullptr;
    FrameWatch shown;
};

} // namespace sessiontest
