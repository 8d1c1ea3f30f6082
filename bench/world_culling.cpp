// The sample mission's in-game frame from a fixed camera (the game frozen
// after 200 updates, the camera on the player), drawn with the world's culling
// on and off: frame times, their ratio, each as a share of the 16 ms frame
// budget, and the objects the draw lists held.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/input/mouse.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/profile.h"
#include "foundation/text/text.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/game_frame.h"
#include "mission/session/game_start.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/score.h"
#include "net/server.h"
#include "platform/crt.h"
#include "platform/gpu/gpu.h"
#include "render/draw2d/draw2d.h"
#include "render/world/render.h"
#include "render/world/render_vis.h"
#include "terrain_fx/particles/part.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"
#include "world/player/camera.h"

namespace {

// Runs the real game loop on a made-up clock and does its measuring from inside a clock reading.
// startGame brings the game up, the g_frontEnd state chooses the sample mission and passes control
// to game_LoopState, and state_RunLoop keeps asking ticks for the time. ticks calls g_onReading,
// which waits for the mission to be far enough along, freezes it, runs the whole benchmark loop
// and then sets game_EndCode to end the game. BM_SampleFrameCulling reports the sums afterwards
// and takes everything down.
constexpr int kW = 640, kH = 480;
constexpr double kBudgetMs = 16.0;

// Empty except while BM_SampleFrameCulling runs the loop: the function it holds refers to that
// function's local variables, so it must be cleared before they go.
std::function<void()> g_onReading;
uint32_t g_now = 1000;

// Every reading moves the time on by 20, the first returning 1020, so the game's progress does not
// depend on the speed of the machine.
uint32_t ticks()
{
    g_now += 20;
    if (g_onReading)
        g_onReading();
    return g_now;
}
// Returns at once; waiting would add real time without moving the made-up clock.
void sleepMs(uint32_t) {}

// Stands in for the menus: it fills in the start settings and switches state on its first call.
int32_t frontEnd()
{
    std::strcpy(game_StartSettings.missionFile, "sample.bms");
    game_StartSettings.multiplayer = 0;
    game_StartSettings.gameType = 0;
    state_Set(&game_LoopState);
    return 1;
}
ScreenState g_frontEnd = {"Front End", nullptr, frontEnd, nullptr, nullptr, nullptr, "Startup"};

void sync()
{
    uint32_t px = 0;
    ghw_GetDevice()->ReadPixels(0, 0, 1, 1, &px);
    benchmark::DoNotOptimize(px);
}

// Reads the counts left by the frame just rendered, so it has to be called before the next one.
int32_t listed()
{
    int32_t total = 0;
    for (int32_t which = 0; which < 3; ++which) {
        int32_t n = 0;
        render_GetList(which, &n);
        total += n;
    }
    return total;
}

// The game as start-up leaves it, on the sample set in the working folder: false when it cannot start.
bool startGame(void** window)
{
    // The steps build on each other: memory before files, the archive before the tables, and the
    // text table before the item names that use it. A false return can come at any stage, with the
    // earlier ones already done.
    if (sample_Build(".") != 0)
        return false;
    sys_Block.mainHeapSize = MEM_MAIN_HEAP_SIZE;
    if (mem_Init() != 0)
        return false;
    mem_InitAux1();
    mem_InitAux2();
    file_Init();
    if (pff_OpenArchives("demores.pff", nullptr, "") != 0)
        return false;
    config_SetDefaults();
    game_TextTable = text_LoadTable("gametext.bin", TEXT_ID_STARTUP);
    game_KeyHelpTable = text_LoadTable("keyhelp.bin", TEXT_ID_STARTUP);
    pilot_LoadFile();
    if (items_Load("items.def", def_GetSeed()) != 1)
        return false;
    items_LoadNames(game_TextTable);
    items_BindClassFunctions();
    if (dcb_AllocPools() != 0)
        return false;
    world_Reset();
    score_Init();
    math_InitSinTable();
    if (ghw_Startup() != 0)
        return false;
    std::memset(&Ghw, 0, sizeof Ghw);
    GLib_GetInterface(&Ghw, 3);
    *window = gpu_CreateHiddenWindow(kW, kH);
    if (!*window || Ghw.Init(nullptr, *window, 0, kW, kH, 1, 1, 32, 0) != 0)
        return false;
    draw2d_Screen = ScreenRect{kW, kH, 0, 0, kW, kH};
    net_MultiplayerGame = 0;
    net_OwnsSimulation = 1;
    net_LocalPlayerExists = 1;
    game_StartSettings = GameStartSettings{};
    server_Init();
    // Fixed seeds let the 200 updates lead to the same scene in every run.
    math_SeedRandom3(0);
    plat_SRand(1);
    return true;
}

void BM_SampleFrameCulling(benchmark::State& state)
{
    TempDir folder("bench_culling");
    void* window = nullptr;
    if (!startGame(&window)) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    double onSec = 0, offSec = 0, onListed = 0, offListed = 0;
    bool measured = false;
    g_onReading = [&] {
        // Until the game loop is current, a player exists and 200 updates have run, a reading does
        // nothing more than advance the time.
        if (measured || state_GetCurrent() != &game_LoopState || !obj_Player || game_StartSettings.updateNumber < 200)
            return;
        // Set before the loop starts, because a clock reading made while a frame is rendered comes
        // back into this function and must return at once.
        measured = true;
        // Frozen, the player and so the camera stay where they are.
        obj_Paused = obj_Frozen = 1;
        for (auto _ : state) {
            // Both settings are drawn in each iteration from the same frozen scene, culled first.
            // The benchmark's own time therefore covers two frames.
            for (int32_t off = 0; off < 2; ++off) {
                render_CullingOff = off;
                const auto t0 = std::chrono::steady_clock::now();
                game_RenderFrame();
                sync();
                // Taken before listed is called, so the counting is not timed.
                const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                (off ? offSec : onSec) += sec;
                (off ? offListed : onListed) += listed();
            }
        }
        // Culling is turned on again before the game loop gets control back.
        render_CullingOff = 0;
        game_EndCode = 1;
    };
    const StateClock clock{ticks, sleepMs};
    state_SetClock(&clock);
    state_RunLoop(&g_frontEnd);
    // clock is a local variable, so the state code must let go of it before this function ends.
    state_SetClock(nullptr);
    g_onReading = nullptr;
    // The game loop can end before update 200; then no iteration has run and there are no sums to
    // divide.
    if (!measured) {
        state.SkipWithError("the sample mission did not run 200 updates");
    } else {
        const double n = static_cast<double>(state.iterations());
        const double onMs = onSec / n * 1000.0, offMs = offSec / n * 1000.0;
        state.counters["culled_ms"] = onMs;
        state.counters["unculled_ms"] = offMs;
        // Unculled over culled, so above 1 means culling pays: 8 ms against 4 ms gives 2, with
        // budget shares of 0.5 and 0.25.
        state.counters["ratio"] = onMs > 0 ? offMs / onMs : 0;
        state.counters["culled_budget"] = onMs / kBudgetMs;
        state.counters["unculled_budget"] = offMs / kBudgetMs;
        state.counters["culled_listed"] = onListed / n;
        state.counters["unculled_listed"] = offListed / n;
    }
    state_Set(nullptr);
    // Cleared before dcb_FreePools, so no pointer to the player outlives the pools.
    obj_Player = nullptr;
    camera_Clear();
    text_FreeMissionTable();
    server_Shutdown();
    client_Shutdown();
    mouse_FreeHandlers();
    items_Free();
    dcb_FreePools();
    score_Shutdown();
    pff_CloseArchives();
    Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(window);
}

} // namespace

// A fixed count spares the library its search for one, which would start the whole game again for
// each try. 40 iterations make 80 timed frames.
BENCHMARK(BM_SampleFrameCulling)->Unit(benchmark::kMillisecond)->Iterations(40);
