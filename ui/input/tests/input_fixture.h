#pragma once
// Player input on the game's own window: real SDL key events through the window
// layer into the keyboard ring, a fresh command table, and a player object whose
// input function records every command offered to it.
#include "foundation/files/file.h"
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "foundation/text/errlog.h"
#include "foundation/text/profile.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "platform/window.h"
#include "testsupport/sdlinput.h"
#include "ui/frontend/help.h"
#include "ui/hud/overlay.h"
#include "ui/input/input.h"
#include "ui/input/keys.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <vector>

namespace inputtest {

struct Offered {
    int32_t id, a, b, c, reverse;
};
inline std::vector<Offered> g_offered;
inline bool g_take = true;

inline int32_t recordCommand(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse)
{
    g_offered.push_back({id, a, b, c, reverse});
    return g_take ? 1 : 0;
}

// Key-command rows and the game words the input code reads, fresh for each test.
class InputState : public ::testing::Test {
protected:
    void SetUp() override
    {
        mem_Init();
        file_Init();
        errlog_Enable(0);
        kbd_Init();
        mouse_FreeHandlers();
        mouse_Reset(); // no motion or buttons left from another test
        keys_ResetCommandTable();
        keys_IndexCommandTable();
        keys_LoadDefaults();
        overlay_Pages = OverlayPages{};
        help_State = HelpState{};
        obj_Paused = obj_Frozen = 0;
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        game_EndCode = 0;
        game_StartSettings.updateNumber = 1;
        game_StartSettings.playClock = 1000;
        g_offered.clear();
        g_take = true;
        item = ItemDef{};
        item.input[0] = reinterpret_cast<InputProc>(&recordCommand);
        player = dcb{};
        player.itemDef = &item;
        obj_Player = &player;
        pilot_InitRecord(&pilot_Profiles[0], pilot_DefaultWeapons);
        pilot_Current = &pilot_Profiles[0];
        input_Start();
    }
    void TearDown() override
    {
        obj_Player = nullptr;
        pilot_Current = nullptr;
        mouse_FreeHandlers();
        input_Reset();
        msg_ClearAll();
        overlay_Pages = OverlayPages{}; // the HUD's tests draw whatever page is left open
    }
    // Runs the input step of update n.
    void update(uint32_t n)
    {
        game_StartSettings.updateNumber = n;
        input_Frame(n);
    }
    ItemDef item;
    dcb player;
};

// The same with the game window, whose messages fill the keyboard ring.
class InputWindow : public InputState {
protected:
    void SetUp() override
    {
        sys_ClearBlock();
        sys_Block.windowStyle = SYS_WINDOW_STYLE;
        sys_Block.windowed = 1;
        sys_Block.active.store(1);
        plat_SetWindowProc(sys_WindowProc);
        ASSERT_EQ(sys_CreateWindow(0, 1), 1);
        drain();
        InputState::SetUp();
    }
    void TearDown() override
    {
        InputState::TearDown();
        if (sys_Block.window)
            plat_DestroyWindow(sys_Block.window);
        PlatMsg m;
        while (plat_PeekMessage(&m, 0, 0, true)) {
        }
        kbd_Init();
    }
    static void drain()
    {
        for (int i = 0; i < 3; ++i)
            sys_PumpMessages();
    }
};

} // namespace inputtest
