/*
 * Runs a video in an outside player and puts the game's screen back afterwards. video_Play first
 * resolves the player and the video, then stops the menus and shuts the device down, waits for the
 * process, sets the video mode again and calls the main menu's init with a history index to return
 * to. The button handlers below it share one convention: an argument of 0 only brings the button
 * up to date, other values act.
 */
#include "ui/frontend/video.h"

#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "foundation/platform/winmain.h"
#include "foundation/text/errlog.h"
#include "foundation/text/profile.h"
#include "glib2/device/ghw.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"
#include "ui/frontend/frontend.h"
#include "ui/menulib/mnu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

char video_PlayerCommand[256] = "ffplay -autoexit -fs";
VideoCounters video_Counters;

namespace {

// Set at the first play, so the environment is looked at once; a command written to
// video_PlayerCommand after that stays in force.
bool g_envRead = false;

// Splits at blanks and tabs; quotes have no special meaning. The closing zero counts as a
// separator too, so the last word is stored before the loop ends. Runs of blanks give no empty
// words, and a blank text gives an empty list.
std::vector<std::string> words(const char* text)
{
    std::vector<std::string> out;
    std::string w;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == '\t' || *p == 0) {
            if (!w.empty())
                out.push_back(w);
            w.clear();
            if (*p == 0)
                break;
        } else {
            w += *p;
        }
    }
    return out;
}

// A file by its name, else in the data-set folder's "swaSETUP".
bool findFile(const char* name, char* out, unsigned size)
{
    if (plat_ResolvePath(name, out, size))
        return true;
    char other[512];
    std::snprintf(other, sizeof other, "%s\\swaSETUP\\%s", sys_DataSetFolder, name);
    return plat_ResolvePath(other, out, size);
}

bool findPlayer(const std::string& program, char* out, unsigned size)
{
    if (plat_FindProgram(program.c_str(), out, size))
        return true;
    char other[512];
    std::snprintf(other, sizeof other, "%s\\swaSETUP\\%s", sys_DataSetFolder, program.c_str());
    return plat_ResolvePath(other, out, size);
}

} // namespace

void video_Play(const char* file)
{
    if (!g_envRead) {
        g_envRead = true;
        if (const char* env = std::getenv("SWA_VIDEO_PLAYER"); env && *env)
            std::snprintf(video_PlayerCommand, sizeof video_PlayerCommand, "%s", env);
    }
    const std::vector<std::string> command = words(video_PlayerCommand);
    char player[4096], video[4096];
    // Both lookups come before anything is stopped, so a failure here can return with the menus
    // and the device untouched.
    if (command.empty() || !findPlayer(command[0], player, sizeof player)) {
        errlog_Warn("video_Play(): no video player \"%s\"", command.empty() ? "" : command[0].c_str());
        ++video_Counters.missing;
        return;
    }
    if (!file || !findFile(file, video, sizeof video)) {
        errlog_Warn("video_Play(): no video \"%s\"", file ? file : "");
        ++video_Counters.missing;
        return;
    }
    std::vector<const char*> argv;
    // The resolved path, not the word from the command, becomes the first argument. The default
    // command thus gives the player's path, -autoexit, -fs, the video's path and the closing null.
    argv.push_back(player);
    for (size_t i = 1; i < command.size(); ++i)
        argv.push_back(command[i].c_str());
    argv.push_back(video);
    argv.push_back(nullptr);

    menus_Stop();
    if (Ghw.Shutdown)
        Ghw.Shutdown();
    const long process = plat_StartProcess(player, argv.data());
    // A player that fails to start skips only the wait. The device is already down at this point,
    // so the restart below runs in both cases.
    if (process > 0) {
        ++video_Counters.started;
        if (sys_Block.window)
            plat_MinimizeWindow(sys_Block.window);
        int code = 0;
        // Pumping can set the quit word or clear the window, so both are tested on each round. The
        // second poll spares a last half-second sleep when the player ended during the pumping.
        while (plat_PollProcess(process, &code) == 0 && !sys_Block.quitRequested && sys_Block.window) {
            sys_PumpMessages();
            if (plat_PollProcess(process, &code) != 0)
                break;
            plat_Sleep(500);
        }
        video_Counters.exitCode = code;
        if (sys_Block.window)
            plat_RestoreWindow(sys_Block.window);
    }
    // The device comes back in the mode, on the adapter and with the anti-aliasing in use.
    vid_SetMode(vid_ResolutionCode);
    ++video_Counters.restarts;
    const uint32_t quitting = sys_Block.quitRequested;
    // The return flag and index must be set before the init call, which is to come back to the
    // current history entry.
    menus_FrontEnd.initialised = 0;
    menus_FrontEnd.returnFlag = 1;
    menus_FrontEnd.returnIndex = state_GetHistoryIndex();
    if (menus_MainMenuState.init)
        menus_MainMenuState.init();
    // The menu's start clears the quit word; a window closed during the video still ends the game.
    sys_Block.quitRequested |= quitting;
}

namespace {
// A pilot option the button shows through its list index.
int32_t toggleShown(MnuButton* b, uint32_t& option, int32_t arg)
{
    // An argument of 0 changes nothing and just shows the value; 1 flips it, so a stored 1 becomes
    // 0 and the next call makes it 1 again.
    option ^= static_cast<uint32_t>(arg);
    b->listIndex = static_cast<int32_t>(option);
    return b->listIndex;
}
} // namespace

int32_t playintro(MnuButton* b, int32_t arg)
{
    return pilot_Current ? toggleShown(b, pilot_Current->playIntro, arg) : 0;
}

int32_t playcredits(MnuButton* b, int32_t arg)
{
    return pilot_Current ? toggleShown(b, pilot_Current->playCredits, arg) : 0;
}

int32_t playintronow(MnuButton* b, int32_t arg)
{
    if (arg == 0) {
        if (!menus_FrontEnd.introPresent)
            b->state = MNU_STATE_DISABLED;
        return 0;
    }
    video_Play("swaINTRO.BIK");
    return 0;
}

int32_t playcreditsnow(MnuButton*, int32_t arg)
{
    if (arg == 0)
        return 0;
    state_EnterMenu("Credits");
    return 1;
}

int32_t playendingnow(MnuButton* b, int32_t arg)
{
    // Only the disabled state is turned back to normal, so that other button states survive the
    // update.
    if (arg == 0) {
        if (!pilot_Current || !pilot_Current->campaignEnd)
            b->state = MNU_STATE_DISABLED;
        else if (b->state == MNU_STATE_DISABLED)
            b->state = MNU_STATE_NORMAL;
        return 0;
    }
    video_Play("swaWIN.BIK");
    return 0;
}
