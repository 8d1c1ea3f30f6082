#pragma once
// A game set up as start-up leaves it, on the sample data set in a folder of
// its own: heaps, the archive, configuration and pilots, string tables, item
// types, object pools, the score table and a graphics device on a hidden
// 640 x 480 window. Missions are then started as the front end starts them.
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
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
#include "net/netgame.h"
#include "net/score.h"
#include "net/server.h"
#include "render/draw2d/draw2d.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"
#include "world/player/camera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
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

        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        net_LocalPlayerExists = 1;
        obj_Player = nullptr;
        obj_Paused = obj_Frozen = 0;
        game_StartSettings = GameStartSettings{};
        game_CurrentMission = nullptr;
        game_EndCode = 0;
        score_Report = ScoreReport{};
        state_Set(nullptr);
        standin_Clear();
    }

    void TearDown() override
    {
        state_Set(nullptr);
        state_SetClock(nullptr);
        game_CurrentMission = nullptr;
        obj_Player = nullptr;
        camera_SetTarget(nullptr, 0); // it tracked a record of the pools freed below
        text_FreeMissionTable();
        for (TextTable** t : {&game_TextTable, &game_KeyHelpTable})
            if (*t) {
                mem_FreeMem(*t);
                *t = nullptr;
            }
        items_Free();
        dcb_FreePools();
        score_Shutdown();
        pff_CloseArchives();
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
};

} // namespace sessiontest
