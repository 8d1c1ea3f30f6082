/*
 * Carries out the actions of the front end's buttons: changing menus, accepting or dropping
 * settings, leaving the program, running the updater and handling saved games. In the button
 * handlers a nonzero argument is the action itself, while 0 leaves things as they are or checks
 * and updates the button's state. The saved-game handlers share menus_List: a scan fills it,
 * selecting marks an entry through sessionId, and deleting or playing acts on the mark. Starting a
 * save fills game_StartSettings before the game loop state is set.
 */
#include "ui/frontend/mainact.h"

#include "foundation/files/file.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "foundation/text/config.h"
#include "foundation/text/errlog.h"
#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "mission/session/mission_save.h"
#include "net/server.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"
#include "ui/frontend/display.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/menulist.h"
#include "ui/frontend/newgame.h"

#include <cstdio>
#include <cstring>
#include <utility>

const char* const menus_WebPages[2] = {"https://www.example.com/stonewatch/news",
                                       "https://www.example.com/stonewatch/support"};

namespace {

// Folds a null pointer, an empty string and the word NULL in any case into nullptr, so callers
// have one test for "no menu named".
const char* nameOrNull(const char* s) { return s && s[0] && !str_EqualNoCase(s, "NULL") ? s : nullptr; }

} // namespace

int32_t change_screen(MnuButton* b, int32_t arg)
{
    // Tested before the argument, so a button with this parameter is disabled on any call and
    // never opens a menu.
    if (str_EqualNoCase(b->param1, "SP_Campaigns")) {
        b->state = MNU_STATE_DISABLED;
        return 0;
    }
    if (arg == 0)
        return 1;
    // Argument 1 takes the first parameter and any other nonzero value the second. With no usable
    // name no menu is entered, yet the result is still 1.
    const char* menu = nameOrNull(arg == 1 ? b->param1 : b->param2);
    if (menu)
        state_EnterMenu(menu);
    return 1;
}

int32_t menus_Back(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    // Changes that were not accepted are dropped with the file's settings.
    config_Load();
    DetailSettings preset{};
    detail_SetPreset(&preset);
    // Has to follow config_Load, because the gamma comes from the block; before it, the device
    // would be given the value being dropped.
    ghw_SetGamma(config_Block.gamma);
    pilot_LoadFile();
    state_LeaveMenu(nameOrNull(b->param1));
    return 0;
}

// Leaves the menu without reloading or writing anything, so changed settings stay in memory,
// unlike menus_Back and menus_BackAccept.
int32_t menus_BackNR(MnuButton* b, int32_t arg)
{
    if (arg != 0)
        state_LeaveMenu(nameOrNull(b->param1));
    return 0;
}

int32_t menus_BackAccept(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    config_Write();
    pilot_SaveFile();
    // The configuration and pilot writes come before the mode change, and an unchanged mode is not
    // applied again.
    if (menus_DisplayModeChanged())
        menus_ApplyDisplayMode();
    state_LeaveMenu(nameOrNull(b->param1));
    return 0;
}

int32_t menus_exit(MnuButton*, int32_t arg)
{
    // Goes to the "Splash" menu and does not end the program; game_exit does that.
    if (arg != 0)
        state_EnterMenu("Splash");
    return 0;
}

int32_t game_exit(MnuButton* b, int32_t arg)
{
    if (arg == 0) {
        if (str_EqualNoCase(b->param1, "DISABLE"))
            b->state = MNU_STATE_DISABLED;
        return 0;
    }
    // Any other parameter gives -1, and the program is left without a page being queued.
    const int32_t page = str_EqualNoCase(b->param1, "GOTO_WEB1") ? 0 : str_EqualNoCase(b->param1, "GOTO_WEB2") ? 1 : -1;
    if (page >= 0) {
        std::snprintf(menus_QueuedWebPage.url, sizeof menus_QueuedWebPage.url, "%s", menus_WebPages[page]);
        menus_QueuedWebPage.queued = 1;
    }
    menus_FrontEnd.leave = 1;
    state_Set(nullptr);
    return 0;
}

char menus_UpdaterProgram[260] = "";

// Returns 0 once the program has been started, whatever its exit code, and -1 when the output file
// or the process could not be created.
int32_t menus_RunProcess(const char* const* argv, int32_t wait, int32_t* exitCode, const char* outputFile)
{
    const int out = plat_FileCreate(outputFile);
    if (out < 0)
        return -1;
    int code = 0;
    const int rc = plat_SpawnProcessOut(argv[0], argv, out, wait != 0, &code);
    // Closed before rc is looked at, so a failed start does not leak the file.
    plat_FileClose(out);
    if (rc != 0)
        return -1;
    // Without a wait there is no exit code yet, so the caller's variable is left untouched.
    if (wait && exitCode)
        *exitCode = code;
    return 0;
}

int32_t update_game(MnuButton*, int32_t arg)
{
    // Ignores further presses while an updater run is in progress.
    static int32_t running = 0;
    if (arg == 0 || running)
        return 0;
    if (!menus_UpdaterProgram[0]) {
        errlog_Write("update_game(): no updater is set");
        return 0;
    }
    running = 1;
    // The handle is copied before the wait so that it can be compared with sys_Block.window
    // afterwards. It is also passed to the updater as a decimal number.
    const PlatWindow main = sys_Block.window;
    char window[16];
    std::snprintf(window, sizeof window, "%lu", static_cast<unsigned long>(main));
    const char* argv[] = {menus_UpdaterProgram, window, "/force", "/log", nullptr};
    if (menus_RunProcess(argv, 1, nullptr, "$$TMPEXE.$$") != 0)
        errlog_Printf("update_game(): %s could not be started", menus_UpdaterProgram);
    // The window may have gone while the updater ran: the program is ending.
    if (main && !sys_Block.window)
        return 0;
    // Cleared after a failed start too, so the button can be tried again.
    running = 0;
    if (main)
        plat_RestoreWindow(main);
    return 0;
}

int32_t textentry(MnuButton* b, int32_t arg)
{
    if (arg != 0) {
        b->input |= MNU_INPUT_CHECKED;
        b->state = MNU_STATE_PRESSED;
        mnu_BeginTextEntry(b->stringName);
        return 0;
    }
    // With argument 0 the button stays pressed while its own entry is active. Once the entry has
    // ended or another one has begun, it is released.
    const MnuText* active = mnu_GetTextEntry();
    if (active && str_EqualNoCase(active->name, b->stringName))
        return 0;
    // A button in another state, such as disabled, is left alone.
    if (b->state == MNU_STATE_PRESSED) {
        b->state = MNU_STATE_NORMAL;
        b->input &= ~MNU_INPUT_CHECKED;
    }
    return 0;
}

void initloadgame(MnuScreenEntry*)
{
    const char* label = menus_MenuString("MM_Curentpilot");
    if (!label)
        label = "CURRENT PILOT: "; // "!CURRENT PILOT: " shown as written
    // The line holds 15 characters: the name is cut where it runs out.
    char line[64];
    std::snprintf(line, sizeof line, "%.31s%.15s", label, pilot_Current ? pilot_Current->name : "");
    std::memcpy(menus_Texts.pilot, line, sizeof menus_Texts.pilot - 1);
    // The copy takes a fixed number of bytes and may cut the text before its terminator, so the
    // last byte is set here.
    menus_Texts.pilot[sizeof menus_Texts.pilot - 1] = 0;
}

int32_t menus_ScanSavedGames()
{
    menus_ClearList();
    int32_t n = 0;
    PlatFindData f{};
    const int search = plat_FindFirst("*.bmx", &f);
    // A failed search skips the loop, and the scan stops when the list is full. The step
    // expression also runs after a skipped folder.
    for (int more = search >= 0; more && n < MENU_LIST_SIZE; more = plat_FindNext(search, &f)) {
        if (f.isFolder)
            continue;
        MenuListEntry& e = menus_List.entries[n++];
        std::snprintf(e.file, sizeof e.file, "%s", f.name);
        // A file that is not a save is listed too, with what its header gave.
        MissionSaveHeader h{};
        mission_ProbeSave(f.name, &h);
        std::snprintf(e.display, sizeof e.display, "%s", h.title);
        e.title = nullptr;
        e.extra = 1;
        // Zero means not selected, so a fresh scan starts without a choice.
        e.sessionId = 0;
        const uint64_t t = static_cast<uint64_t>(f.writeTime);
        // The 64-bit time is stored low half first, and the sort below joins the halves again. The
        // time 0x100000002 is kept as 2 and 1.
        e.fileTime[0] = static_cast<uint32_t>(t);
        e.fileTime[1] = static_cast<uint32_t>(t >> 32);
    }
    if (search >= 0)
        plat_FindClose(search);
    // Newest first; an exchange that keeps equal times in their order.
    auto time = [](const MenuListEntry& e) { return uint64_t(e.fileTime[1]) << 32 | e.fileTime[0]; };
    // Each entry moves up past older ones. Times 5, 9, 7 become 9, 5, 7 and then 9, 7, 5.
    for (int32_t i = 1; i < n; ++i)
        for (int32_t k = i; k > 0 && time(menus_List.entries[k - 1]) < time(menus_List.entries[k]); --k)
            std::swap(menus_List.entries[k - 1], menus_List.entries[k]);
    menus_List.count = n;
    return n;
}

int32_t loadgame_slct(MnuButton* b, int32_t arg)
{
    MenuListEntry* e = menus_ListEntry(b->listIndex);
    const bool exists = e && e->file[0] && file_Exists(e->file);
    // Tells whether the row has a file that still exists; the selection is not touched.
    if (arg == 0)
        return exists ? 1 : 0;
    // All marks are cleared first, so at most one entry is selected, and pressing a row without a
    // file leaves none.
    for (MenuListEntry& x : menus_List.entries)
        x.sessionId = 0;
    if (exists)
        e->sessionId = 1;
    return 0;
}

int32_t loadgame_del(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    for (int32_t i = 0; i < menus_List.count; ++i) {
        const MenuListEntry& e = menus_List.entries[i];
        if (e.sessionId && e.file[0] && file_Exists(e.file))
            plat_FileDelete(e.file);
    }
    // The rows are filled after the rescan because deleting shifts the entries. The list keeps its
    // top position.
    const int32_t n = menus_ScanSavedGames();
    menus_FillListRows(menus_List.top, b->param1);
    menus_ReentrySelection = n;
    mnu_InitGroup(static_cast<int32_t>(b->group & ~MNU_GROUP_DEPENDENT), nullptr);
    return 0;
}

int32_t loadgame_play(MnuButton*, int32_t arg)
{
    if (arg == 0)
        return 0;
    const MenuListEntry* chosen = nullptr;
    for (int32_t i = 0; i < menus_List.count; ++i) {
        const MenuListEntry& e = menus_List.entries[i];
        // The file is checked again here, since it may have gone since it was selected.
        if (e.sessionId && e.file[0] && file_Exists(e.file))
            chosen = &e;
    }
    GameStartSettings& g = game_StartSettings;
    // A name the start settings cannot hold whole would resume another file.
    if (!chosen || std::strlen(chosen->file) >= sizeof g.saveFile)
        return 0;
    // Called before the fields below are set, so the values for a resumed single-player game are
    // the ones that stand.
    menus_ApplyGameOptions();
    std::memcpy(g.saveFile, chosen->file, std::strlen(chosen->file) + 1);
    g.pendingSave = 1;
    g.multiplayer = 0;
    g.host = 1;
    g.hostPlays = 1;
    g.playerLimit = 1;
    g.sendInterval = 1;
    g.gameType = 2;
    server_ResetCharAttrOptions();
    state_Set(&game_LoopState);
    menus_FrontEnd.leave = 1;
    // The result is 1 when a game is being started; each earlier return gives 0 and leaves the
    // start settings unchanged.
    return 1;
}
