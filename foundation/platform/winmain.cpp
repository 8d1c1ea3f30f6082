/*
 * Runs the program from entry to exit code. sys_Main joins the arguments into one command line,
 * clears the platform record, has sys_ParseCommandLine turn the words into option globals and
 * start-up values, then makes the window, clock and timer, hands control to game_Run and at the
 * end closes the window through its message queue. The parser fills sys_Block, which later steps
 * read, so the record is cleared before it and the window is made after it. The crash filter uses
 * the same record and is installed only around the game run and its shutdown callback.
 */
#include "foundation/platform/winmain.h"

#include "foundation/debug/dbgmark.h"
#include "foundation/files/file.h"
#include "foundation/input/cursor.h"
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/platform/errqueue.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/msgbox.h"
#include "foundation/platform/sysdump.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "foundation/text/sysinfo.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/gateway/gate.h"
#include "net/netmsg.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "terrain_fx/particles/part.h"
#include "ui/hud/hud.h"
#include "ui/input/demo.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef SWA_DEV_SERVER_ADDRESS
#define SWA_DEV_SERVER_ADDRESS "127.0.0.1"
#endif

char sys_TitleText[64];
char sys_ShortVersion[32];
int32_t sys_BuildNumber = 0;
char sys_LongVersion[32];
uint32_t sys_PhysicalMemoryMb = 0;
char sys_DataSetFolder[3];
int32_t sys_LanOnly = 0;
int32_t sys_OptLooseFirst = 0;
int32_t sys_OptWdm = 0;
int32_t sys_OptVidTest = 0;
int32_t sys_OptDeviceNumber = -1;
int32_t sys_SavedScrollLock = 0, sys_SavedCapsLock = 0, sys_SavedNumLock = 0;

namespace {

constexpr size_t kCommandLineSize = 1000; // what the tokenizer reads of a line
// The program's name takes one of these, so at most 29 words after it are looked at.
constexpr uint32_t kMaxWords = 30;
constexpr int32_t kDevServerPort = 7597;

char g_commandLine[kCommandLineSize];

// The format string of "/?" has one %s for each of these lines; change both together.
const char* const kHelpLines[7] = {
    "/d             - Read resources form directory instead of pff.",
    "/r             - Record demo (single player only)",
    "/p filename    - Playback demo.",
    "/l             - Turn on error log.",
    "/s             - Turn on save scores mode.",
    "/vt\t\t\t- record tgas of playback./sys           - Get system information.",
    "/?             - Show this list.",
};

// Options in the order they are tested against each word. "/sys" and "/?"
// end the parse.
enum class Option { D, Wdm, Frisk, L, BadPackets, Punt, S, Sys, Help, Two, NoParticles, VidTest, NoHud, AA, Sixteen };
struct OptionRow {
    const char* word;
    Option option;
};
const OptionRow kOptions[] = {
    {"/D", Option::D},
    {"/WDM", Option::Wdm},
    {"/FRISK", Option::Frisk},
    {"/L", Option::L},
    {"/BADPACKETS", Option::BadPackets},
    {"/PUNT.TXT", Option::Punt},
    {"/S", Option::S},
    {"/sys", Option::Sys},
    {"/?", Option::Help},
    {"/2", Option::Two},
    {"/NOPARTICLES", Option::NoParticles},
    {"/VIDTEST", Option::VidTest},
    {"/NOHUD", Option::NoHud},
    {"/AA", Option::AA},
    {"/16", Option::Sixteen},
};

// Points the gate at the development server when exactly one entry matches the name and it is a
// file. No match, several matches or a folder leave the address and port as they were.
void devServerCheck()
{
    PlatFindData fd;
    int h = plat_FindFirst("_devkest.txt", &fd);
    if (h < 0)
        return;
    int count = 1;
    bool folder = fd.isFolder != 0;
    PlatFindData more;
    while (plat_FindNext(h, &more))
        ++count;
    plat_FindClose(h);
    if (count != 1 || folder)
        return;
    std::snprintf(gate_ServerAddress, sizeof gate_ServerAddress, "%s", SWA_DEV_SERVER_ADDRESS);
    gate_ServerPort = kDevServerPort;
}

} // namespace

void sys_CrashFilter(const PlatCrashInfo* info)
{
    if (info && sys_Block.dumpEnabled && sys_Block.dumpFileName)
        sys_DumpException(info, sys_Block.dumpFileName);
    cursor_ShowStep();
    sys_StopTimer();
    if (sys_Block.crashCallback)
        sys_Block.crashCallback();
}

char* sys_GetCommandLine() { return g_commandLine; }

// Each word costs its length without quote marks, one space unless it is first, and two quotes if
// it is empty or holds a blank, comma or tab. The words game, /p and my demo become game /p "my
// demo", where the last one needs 1 + 7 + 2 = 10 characters.
void sys_SetCommandLine(int argc, char** argv)
{
    size_t n = 0;
    g_commandLine[0] = 0;
    for (int i = 0; i < argc && argv && argv[i]; ++i) {
        const char* w = argv[i];
        bool quote = !*w || std::strpbrk(w, " ,\t") != nullptr;
        size_t len = 0;
        for (const char* p = w; *p; ++p)
            if (*p != '"')
                ++len;
        size_t need = (n ? 1 : 0) + len + (quote ? 2 : 0);
        // The >= keeps one byte for the closing zero. The first word that does not fit ends the
        // text, even if a later one would fit.
        if (n + need >= kCommandLineSize)
            break;
        if (n)
            g_commandLine[n++] = ' ';
        if (quote)
            g_commandLine[n++] = '"';
        for (const char* p = w; *p; ++p)
            if (*p != '"')
                g_commandLine[n++] = *p;
        if (quote)
            g_commandLine[n++] = '"';
        g_commandLine[n] = 0;
    }
}

void sys_ShowEarlyErrorLine(int32_t n)
{
    char line[1024];
    line[0] = 0;
    FILE* f = plat_FileOpenStream("earlyerr.txt", "r");
    if (!f) {
        std::snprintf(line, sizeof line, "Error: Unable to open EARLYERR.TXT");
    } else {
        bool found = false;
        // Each fgets overwrites the line before, so the buffer ends up holding line n. A line
        // longer than 1023 characters counts as more than one, and an n below 1 reads nothing and
        // shows an empty text.
        for (int32_t i = 1; i <= n; ++i) {
            if (!std::fgets(line, sizeof line, f))
                break;
            if (i == n)
                found = true;
        }
        std::fclose(f);
        if (!found)
            line[0] = 0;
    }
    sys_MessageBox(sys_Block.window, line, "", PLAT_MB_OK);
}

int32_t sys_ParseCommandLine()
{
    // The states are read before Num Lock is forced on; otherwise the saved value would be the
    // forced one.
    sys_SavedScrollLock = kbd_GetScrollLock();
    sys_SavedCapsLock = kbd_GetCapsLock();
    sys_SavedNumLock = kbd_GetNumLock();
    kbd_SetNumLock(1);

    sys_SampleMemoryStatus();
    vid_AntiAlias = 0;

    // The tokenizer's buffer is shared: keep our own copy of the words while
    // the options call into other modules.
    DefTokens tok;
    def_Tokenize(&tok, g_commandLine);
    uint32_t words = tok.count < kMaxWords ? tok.count : kMaxWords;
    static char wordText[kCommandLineSize];
    const char* word[kMaxWords] = {};
    size_t used = 0;
    for (uint32_t i = 0; i < words; ++i) {
        size_t len = std::strlen(tok.token[i]);
        // Each word is stored with its closing zero. The first that does not fit cuts the list
        // there, so every word[i] below words is set.
        if (used + len + 1 > sizeof wordText) {
            words = i;
            break;
        }
        std::memcpy(wordText + used, tok.token[i], len + 1);
        word[i] = wordText + used;
        used += len + 1;
    }
    // Starts at 1 to pass over the program's name. demo_TakeOption gets the first chance at each
    // word, and the index by address, so it can move the loop on.
    for (uint32_t i = 1; i < words; ++i) {
        const char* w = word[i];
        if (demo_TakeOption(word, words, &i))
            continue;
        for (const OptionRow& row : kOptions) {
            if (str_CompareNoCase(w, row.word) != 0)
                continue;
            switch (row.option) {
            case Option::D:
                sys_OptLooseFirst = 1;
                break;
            case Option::Wdm:
                sys_OptWdm = 1;
                config_Block.audio_channels = 6;
                break;
            case Option::Frisk:
                file_EnableLog(1);
                break;
            case Option::L:
                errlog_Enable(1);
                break;
            case Option::BadPackets:
                netmsg_ShowBadPackets = 1;
                break;
            case Option::Punt:
                server_PuntFileOn = 1;
                plat_FileDelete("_PUNT.TXT");
                server_PuntRecord(nullptr, "START", "");
                break;
            case Option::S:
                client_SaveScores = 1;
                break;
            case Option::Sys:
                sys_ShowSystemInfo();
                // Ending here skips everything after the loop, and sys_Main then returns 0 without
                // making a window.
                return 0;
            case Option::Help: {
                char text[1024];
                std::snprintf(text, sizeof text, "%s\n%s\n%s\n%s\n%s\n%s\n%s", kHelpLines[0], kHelpLines[1],
                              kHelpLines[2], kHelpLines[3], kHelpLines[4], kHelpLines[5], kHelpLines[6]);
                sys_MessageBox(0, text, "Command Line Parameters", PLAT_MB_OK);
                return 0;
            }
            case Option::Two:
                sys_OptDeviceNumber = 1;
                config_DeviceNo = 1;
                break;
            case Option::NoParticles:
                part_Disabled = 1;
                break;
            case Option::VidTest:
                sys_OptVidTest = 1;
                break;
            case Option::NoHud:
                hud_SetEnabled(0);
                break;
            case Option::AA:
                // With "/AA 4 /L" the 4 becomes the number and the loop goes on at "/L". As the
                // last word, "/AA" leaves 0, and strtol also gives 0 for a word that does not
                // begin with a number.
                if (i + 1 < words) {
                    vid_AntiAlias = int32_t(std::strtol(word[i + 1], nullptr, 10));
                    ++i; // the number is used up, not read as an option
                }
                break;
            case Option::Sixteen:
                vid_Force16 = 1;
                break;
            }
            if (row.option == Option::AA)
                break;
        }
    }

    devServerCheck();

    // The heaps are given 2 MiB, 1 MiB and, below, 48 MiB. The period of 50 set here is replaced
    // in sys_Main before the timer starts.
    sys_Block.aux1HeapSize = 0x200000;
    sys_Block.aux2HeapSize = 0x100000;
    sys_Block.timerPeriod = 50;
    sys_Block.title = sys_TitleText;
    sys_Block.version = sys_LongVersion;
    sys_Block.mainHeapSize = 0x3000000;
    game_ShuttingDown = 0;
    def_SetSeed(DEF_PROGRAM_SEED);

    sys_SetDumpFileName("SYSDUMP.TXT");

    std::snprintf(sys_TitleText, sizeof sys_TitleText, "%s", "Stonewatch, Demo");
    std::snprintf(sys_ShortVersion, sizeof sys_ShortVersion, "V%i.%i.%i", 0, 0, 3);
    sys_BuildNumber = 779;
    std::snprintf(sys_LongVersion, sizeof sys_LongVersion, "V%i.%i.%i.%i", 0, 0, 3, 11);

    SystemInfo si;
    sys_GetSystemInfo(&si);
    // Adds 768 KiB before dropping to whole mebibytes, so 255.25 MiB reported counts as 256 and
    // 255.2 MiB as 255.
    sys_PhysicalMemoryMb = uint32_t((si.totalPhys + 0xC0000) >> 20);
    if (!si.mmx)
        sys_ShowEarlyErrorLine(1);
    dbgmark_Init();
    return 1;
}

int sys_Main(int argc, char** argv, bool lanOnly)
{
    // The crash dump reads the stack from the fault up to here.
    sys_SetEntryStack(uint64_t(uintptr_t(__builtin_frame_address(0))));
    sys_LanOnly = lanOnly ? 1 : 0;
    sys_SetCommandLine(argc, argv);

    sys_ClearBlock();
    sys_Block.windowStyle = SYS_WINDOW_STYLE;
    sys_Block.windowClass = SysWindowClass{0, sys_WindowProc, 0, 1, 1, "QVGAMECLASS"};

    if (!sys_ParseCommandLine())
        return 0;

    // Set before the window is made, so that messages sent during its creation already find the
    // procedure.
    plat_SetWindowProc(sys_Block.windowClass.proc);
    if (!sys_CreateWindow(0, 1))
        return 0;

    // The clock is cleared before the step and start time are stored, and all of it before
    // sys_StartTimer, whose callback runs on another thread and advances the ticks.
    sys_ClearClock();
    sys_Block.active.store(1);
    sys_Clock.tickStep = 1;
    mouse_Reset();
    sys_Clock.startTime = plat_TimeGetTime();

    std::setlocale(LC_ALL, "");
    // The user's locale is taken for everything but numbers. With LC_NUMERIC back at "C", printf
    // and strtod keep the point as decimal sign whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");

    sys_Block.dumpFileName = nullptr;
    sys_Block.dumpEnabled = 1;
    sys_Block.timerPeriod = 33;

    sys_StartTimer();

    // The crash filter guards the run and its finally part only.
    plat_InstallCrashFilter(sys_CrashFilter);
    game_Run(sys_GetCommandLine());
    if (sys_Block.shutdownCallback)
        sys_Block.shutdownCallback();
    sys_StopTimer();
    plat_InstallCrashFilter(nullptr);

    if (!sys_Block.window)
        return 0;
    plat_PostMessage(sys_Block.window, PLAT_WM_CLOSE, 0, 0);
    PlatMsg msg;
    // Runs until WM_QUIT, whose wParam is the exit code returned below.
    while (plat_GetMessage(&msg)) {
        plat_TranslateMessage(&msg);
        plat_DispatchMessage(&msg);
    }
    return int(intptr_t(msg.wParam));
}
