/*
 * Brings the program from its command line to the main menu and takes it down again. game_Run
 * drives it: game_Init sets up heaps, input, archive, configuration, text, devices and sound in an
 * order where later steps use the results of earlier ones, then the object pools are made and the
 * state loop runs. The shutdown follows whether or not that succeeded, except when the archive
 * cannot be mounted, which leaves through sys_Exit. Progress and settings are passed on mostly in
 * program-wide variables.
 */
#include "foundation/platform/gamerun.h"

#include "ai/heli/heliblock.h"
#include "audio/mixer/audiomgr.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/input/cursor.h"
#include "foundation/input/ff.h"
#include "foundation/input/joy.h"
#include "foundation/input/kbd.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/msgbox.h"
#include "foundation/platform/null.h"
#include "foundation/platform/shell.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysdump.h"
#include "foundation/platform/window.h"
#include "foundation/platform/winmain.h"
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/sysinfo.h"
#include "foundation/text/text.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netdrv.h"
#include "net/score.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/vidtest.h"
#include "ui/input/keys.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/objclass.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/charattr.h"
#include "world/weapons/powerup.h"

#include <cctype>
#include <cstdio>

TextTable* game_ErrorTextTable = nullptr;
TextTable* game_TextTable = nullptr;
TextTable* game_KeyHelpTable = nullptr;

namespace {

constexpr uint64_t kMinPageFile = 0x8C00000; // 140 MB

void readDataSetFolder()
{
    // Cleared first, so a missing file or one with fewer than two bytes leaves the name empty.
    sys_DataSetFolder[0] = 0;
    int h = plat_FileOpen("assets.cd", PLAT_OF_READ);
    if (h < 0)
        return;
    char two[2];
    if (plat_FileRead(h, two, 2) == 2) {
        sys_DataSetFolder[0] = two[0];
        sys_DataSetFolder[1] = two[1];
        sys_DataSetFolder[2] = 0;
    }
    plat_FileClose(h);
}

// Scroll, Num and Caps Lock back as start-up found them, in that order.
void restoreLockKeys()
{
    kbd_SetScrollLock(sys_SavedScrollLock);
    kbd_SetNumLock(sys_SavedNumLock);
    kbd_SetCapsLock(sys_SavedCapsLock);
}

// Also runs when game_Init gave up halfway. The settings are written first, and the log stays open
// until the memory line is in it.
void shutdown()
{
    config_Write();
    // From here on a destroyed window no longer sets the end code.
    sys_SetDestroyCallback(nullptr);
    powerup_FreeDefs();
    ammodef_Free();
    audio_StopAll();
    music_Close();
    plat_Sleep(100);
    audio_Shutdown();
    plat_Sleep(100);
    heliblock_Clear();
    heliblock_Close();
    ff_Shutdown();
    joy_Shutdown();
    // The entry can still be null here, for instance when start-up ended before a device was set
    // up.
    if (Ghw.Shutdown)
        Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    sys_PumpMessages();
    plat_Sleep(100);
    net_Shutdown();
    server_SaveBanList();
    cursor_ShowStep();
    game_ShuttingDown = 1;
    plat_FileDelete("lstartup.htm");
    restoreLockKeys();
    char line[64];
    // The shift by 20 rounds down to whole megabytes: 5.5 MB shows as 5.
    std::snprintf(line, sizeof line, "Total Memory Used: %ldMb", long(sys_GetMemoryUsed() >> 20));
    errlog_Write(line);
    errlog_Close();
    pff_CloseArchives();
    // A page asked for in the menus is held back until the device and sound are shut down.
    if (menus_QueuedWebPage.queued)
        shell_OpenUrlInBrowser(menus_QueuedWebPage.url);
    dcb_FreePools();
    score_Shutdown();
}

} // namespace

// Just leaves an end code; the teardown itself is done by shutdown() after the state loop has
// returned.
void game_OnWindowDestroyed() { game_EndCode = 2; }

// The cursor is shown for the time of the box and hidden again afterwards. The file named in the
// text is the one game_Run sets as the dump file.
void game_OnCrash()
{
    cursor_ShowStep();
    sys_MessageBox(sys_Block.window, "SYSDUMP.TXT saved", "Program Error", PLAT_MB_OK);
    cursor_Hide();
}

// Returns 0 when the archive is open and -1 otherwise. readDataSetFolder must have run before, as
// its result is part of the folder name.
int32_t game_MountArchive()
{
    // Two characters of folder name, nine of suffix and the terminator make 12, so 16 are enough.
    char folder[16];
    std::snprintf(folder, sizeof folder, "%s\\swaSETUP", sys_DataSetFolder);
    if (pff_OpenArchives("demores.pff", nullptr, folder) == 0)
        return 0;
    // The box keeps the early-error line; the reason goes where it can be read.
    errlog_Warn("game_Init(): %s", pff_GetOpenFailure());
    sys_ShowEarlyErrorLine(4);
    // The exit that follows skips the shutdown; the keys the parse switched must not stay so.
    restoreLockKeys();
    return -1;
}

// Returns 1 when the game can run and 0 when start-up has to be given up; game_Run starts the loop
// only on 1.
int32_t game_Init(char*)
{
    if (mem_Init() == -1) {
        sys_ShowEarlyErrorLine(3);
        return 0;
    }
    // A missing auxiliary arena does not stop start-up; requests to that heap then return null.
    mem_InitAux1();
    mem_InitAux2();
    math_InitSinTable();
    kbd_Init();
    file_Init();
    joy_Init(sys_Block.instance, uintptr_t(sys_Block.window));
    // Failure here is not fatal: it clears the flag and start-up goes on.
    if (ff_Init() == -1)
        ff_Available = 0;
    heliblock_Create();
    sys_PumpMessages();
    server_Init();
    client_Reset();
    pose_InitFixedMatrixA();
    pose_InitFixedMatrixB();
    readDataSetFolder();
    keys_IndexCommandTable();
    keys_LoadDefaults();
    sys_Block.blockScreenSaver = 1;

    if (game_MountArchive() != 0)
        sys_Exit();
    if (sys_OptLooseFirst)
        file_SetLooseFirst(1);
    config_SetBuildService(sys_LanOnly ? 2 : 1);
    config_SetPhysicalMemoryMb(int32_t(sys_PhysicalMemoryMb));
    config_Load();

    game_ErrorTextTable = text_LoadTable("gameerr.bin", 0x1000);
    if (!game_ErrorTextTable)
        sys_ShowEarlyErrorLine(5);
    game_TextTable = text_LoadTable("gametext.bin", 0x1000);
    game_KeyHelpTable = text_LoadTable("keyhelp.bin", 0x1000);

    SystemInfo si;
    sys_GetSystemInfo(&si);
    // Rounded down to whole megabytes, so 139.9 MB counts as 139 and warns while 140.5 MB passes.
    // The box is a warning and start-up continues.
    if ((si.availPageFile & ~uint64_t(0xFFFFF)) < kMinPageFile)
        sys_MessageBox(0,
                       "Warning:  Your Windows Virtual Memory swap file is less than the minimum recommended size "
                       "of 140Mb\r\nYou may have to reduce video detail settings in the game in order to play the "
                       "game.\r\nPlease refer to the README.TXT for more information.",
                       "Stonewatch", PLAT_MB_OK);

    if (!gfx_InitDeviceList())
        return 0;
    // Runs on request or when the device has changed, and comes after the device list is made. A
    // test that returns false ends start-up.
    if (sys_OptVidTest || vidtest_DeviceChanged()) {
        if (!vidtest_Run())
            return 0;
    }
    config_ApplyResolutionMask();
    sound_InitLoopVolume();
    items_Load("items.def", def_GetSeed());
    // Needs both the definitions loaded just above and the text table loaded earlier.
    items_LoadNames(game_TextTable);
    // A font record holds a pointer here: wider than the 12 bytes sky_ClearVector clears.
    for (FontRecord& f : game_Fonts)
        f = FontRecord{};
    items_BindClassFunctions();
    server_LoadTeamNames();

    sys_SetDestroyCallback(game_OnWindowDestroyed);
    sys_SetCrashCallback(game_OnCrash);
    sys_SetShutdownCallback(null_Proc<>);

    // The video and sound settings come from the configuration, so config_Load must have run by
    // now, and they are set before the mode change and audio_Init.
    vid_BitDepth = config_Block.bit_depth;
    vid_AntiAlias = config_Block.antialias_mode;
    vid_SetMode(config_Block.game_res);
    cursor_Hide();
    audio_OutputMode = uint32_t(config_Block.audio_channels);
    audio_Init();
    // Switched off for the game; shutdown() puts back the state found at start.
    kbd_SetScrollLock(0);
    return 1;
}

// Upper-cases the command line in place, so it must be writable; null is accepted by the loop.
void game_Run(char* commandLine)
{
    score_Init();
    sys_SetDumpFileName("SYSDUMP.TXT");
    for (char* p = commandLine; p && *p; ++p)
        *p = char(std::toupper(static_cast<unsigned char>(*p)));
    // The object pools come from the main heap, which game_Init takes first:
    // made before it, they would be missing and no mission could load.
    if (game_Init(commandLine) == 1 && dcb_AllocPools() == 0) {
        charattr_Load();
        state_RunLoop(&menus_MainMenuState);
    }
    // Reached after the loop and after a failed start alike, so the lock keys and the log are
    // dealt with in both cases.
    shutdown();
}
