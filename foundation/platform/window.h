#pragma once
// The game window, its procedure, the 33 ms timer, the message pump, the
// window-event callbacks, the mode set and the two fatal exits.
#include <cstdint>

#include "foundation/platform/sysblock.h"

extern int32_t sys_AppActive; // 1 while the application is active (WM_ACTIVATEAPP)

// Mode-set inputs and results.
extern int32_t vid_Force16;        // "/16": every mode set uses 16-bit colour
extern int32_t vid_BitDepth;       // the configuration's bit_depth, copied by start-up
extern int32_t vid_AntiAlias;      // the anti-aliasing number (0 = the configuration's)
extern int32_t vid_ResolutionCode; // published by vid_SetMode
extern int32_t vid_ScreenWidth;
extern int32_t vid_ScreenHeight;

// Creates the game window ("%s %s" of title and version, 640x480 client
// rectangle grown by the overlapped frame, centred). 1, or 0 when it fails.
int32_t sys_CreateWindow(uintptr_t instance, int32_t showCommand);
// The procedure of the class "QVGAMECLASS".
PlatResult sys_WindowProc(PlatWindow window, uint32_t message, PlatWParam wParam, PlatLParam lParam);
// The timer callback (timer thread): while active, the tick counter advances
// and the timer work runs (the sound output's feed).
void sys_TimerCallback(uint32_t id, uintptr_t user);
// Starts the periodic timer with the platform record's period; stops it (only
// when running). Both main thread (or the crash filter).
void sys_StartTimer();
void sys_StopTimer();
// Drains the message queue; a WM_QUIT ends the pump and is taken off.
void sys_PumpMessages();
// The same, but the pump also stops after a left-button message, so that a
// reader of the button word once a frame sees every press and release.
void sys_PumpMessagesToClick();
void sys_SetDestroyCallback(SysCallback fn);
void sys_SetCrashCallback(SysCallback fn);
void sys_SetShutdownCallback(SysCallback fn);
void sys_SetMessageHook(SysMessageHook hook);
// The sound output's hooks on window events (NULL: none): activation changes,
// the timer's work while active (timer thread), and its release on WM_DESTROY.
void sys_SetActivateCallback(SysActivateCallback fn);
void sys_SetTimerWorkCallback(SysCallback fn);
void sys_SetWindowShutdownCallback(SysCallback fn);
// Has fn(arg) run on the main thread by the next pump; safe from any thread.
void sys_PostMainThreadCall(void (*fn)(PlatLParam), PlatLParam arg);
// Memory statistics to "_audovr.txt", window destroyed, exit code -1.
[[noreturn]] void sys_Exit();
// Cursor shown, box "Software Error" with the text, then sys_Exit.
[[noreturn]] void sys_FatalError(const char* text);
// Display mode by resolution code (3..10; any other code is used as width and
// height). 1, or 0 when no graphics device could be made.
int32_t vid_SetMode(int32_t code);
