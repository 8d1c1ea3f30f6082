#pragma once
// Program entry shared by both game variants, the command line and the early
// error file "earlyerr.txt" (line 1 no MMX, 3 no memory, 4 no "demores.pff",
// 5 no "gameerr.bin").
#include <cstdint>

struct TextTable;

// The entry: `lanOnly` is the LAN-only variant (mp_service forced to 2). The
// result is the exit code: WM_QUIT's, or 0 when start-up ended before a window
// existed or the window was already gone.
int sys_Main(int argc, char** argv, bool lanOnly);

// Reads the command line; 1 to go on, 0 to end ("/sys", "/?").
int32_t sys_ParseCommandLine();
// The command line as one text (the program's name first), as the entry got it.
char* sys_GetCommandLine();
// Builds the command line text from the words (quoted where they hold a
// separator); cut at a word boundary when it does not fit.
void sys_SetCommandLine(int argc, char** argv);
// The crash filter WinMain installs: dump file (when enabled and named),
// cursor one step, timer stopped, crash callback.
struct PlatCrashInfo;
void sys_CrashFilter(const PlatCrashInfo* info);
// Shows line n of "earlyerr.txt" (line end kept) in a box with an empty
// caption; "Error: Unable to open EARLYERR.TXT" without the file; an empty
// text when the file has fewer lines.
void sys_ShowEarlyErrorLine(int32_t n);

// Texts and numbers of this build.
extern char sys_TitleText[64];        // "Stonewatch, Demo"
extern char sys_ShortVersion[32];     // "V0.0.3"
extern int32_t sys_BuildNumber;       // 779
extern char sys_LongVersion[32];      // "V0.0.3.11"
extern uint32_t sys_PhysicalMemoryMb; // (physical bytes + 0xC0000) >> 20
extern char sys_DataSetFolder[3];     // from "assets.cd"; "" when missing
extern int32_t sys_LanOnly;           // 1 in the LAN-only variant

// Option words of the command line.
extern int32_t sys_OptLooseFirst;   // "/D"
extern int32_t sys_OptWdm;          // "/WDM": audio_channels 6
extern int32_t sys_OptVidTest;      // "/VIDTEST"
extern int32_t sys_OptDeviceNumber; // "/2": hw3d_deviceno 1 (-1 = not given)

// Saved lock-key states (restored at shutdown).
extern int32_t sys_SavedScrollLock, sys_SavedCapsLock, sys_SavedNumLock;
