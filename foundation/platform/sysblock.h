#pragma once
// The platform record and the timer block: one instance each, program-wide.
// The timer thread reads `active` and its work callback and writes only the
// clock's tick counter, so those words are atomic; everything else belongs to
// the main thread.
#include <atomic>
#include <cstdint>

#include "platform/window.h"

using SysCallback = void (*)();
// WM_ACTIVATEAPP after the application-active word: 1 activated, 0 deactivated.
using SysActivateCallback = void (*)(uint32_t active);
// Offered every window message first; non-zero = handled, and the result.
using SysMessageHook = int (*)(PlatWindow, uint32_t, PlatWParam, PlatLParam);

struct SysWindowClass {
    uint32_t style;
    PlatWindowProc proc;
    uintptr_t instance;
    uint32_t cursor; // 1 = the arrow
    uint32_t brush;  // 1 = the black stock brush
    const char* className;
};

struct SysBlock {
    char* title;
    char* version;
    uint32_t timerPeriod; // ms between timer events
    uint32_t mainHeapSize;
    uint32_t aux1HeapSize;
    uint32_t aux2HeapSize;
    PlatWindow window; // 0 before the window exists and after WM_DESTROY
    uintptr_t instance;
    std::atomic<uint32_t> active; // 1 while the window has the keyboard focus
    uint32_t windowed;
    uint32_t blockScreenSaver;
    uint32_t dumpEnabled;
    const char* dumpFileName;
    uint32_t quitRequested; // set on WM_DESTROY; the menus read and clear it
    SysCallback destroyCallback;
    SysCallback crashCallback;
    SysCallback shutdownCallback;
    SysMessageHook messageHook;
    // Installed by the sound output (audio_Init); the window never calls into it directly.
    SysActivateCallback activateCallback;
    std::atomic<SysCallback> timerWorkCallback; // timer thread, every event while active
    SysCallback windowShutdownCallback;         // first on WM_DESTROY, before the timer stops
    uint32_t windowStyle;
    SysWindowClass windowClass;
};

struct GameClock {
    uint32_t timerId;
    uint32_t resolution;
    std::atomic<uint32_t> tickCounter; // advanced by the timer while active
    uint32_t tickStep;
    uint32_t startTime;
    std::atomic<uint32_t> running; // 1 while the periodic timer exists
};

constexpr uint32_t SYS_WINDOW_STYLE = 0x16CA0000; // visible, clip siblings/children, caption, system menu, minimise box

extern SysBlock sys_Block;
extern GameClock sys_Clock;

// Zero the records (WinMain does so at entry and after the window exists).
void sys_ClearBlock();
void sys_ClearClock();
