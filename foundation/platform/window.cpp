/*
 * Owns the main window's life: it creates the window, turns its messages into calls to the input
 * modules and to callbacks, runs the periodic timer and sets the video mode. The state is shared
 * through sys_Block and sys_Clock. The pump takes messages from the queue and dispatches them;
 * sys_WindowProc offers each to the message hook before handling it. Focus messages switch
 * sys_Block.active, which decides whether timer ticks count. The window has to exist before
 * vid_SetMode, which changes its style and hands it to the graphics device.
 */
#include "foundation/platform/window.h"

#include "foundation/input/cursor.h"
#include "foundation/input/ff.h"
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/msgbox.h"
#include "foundation/platform/null.h"
#include "foundation/text/config.h"
#include "glib2/device/ghw.h"
#include "platform/clock.h"
#include "render/draw2d/draw2d.h"
#include "ui/hud/overlay.h"

#include <cstdio>
#include <cstdlib>

int32_t sys_AppActive = 1;
int32_t vid_Force16 = 0;
int32_t vid_BitDepth = 32;
int32_t vid_AntiAlias = 0;
int32_t vid_ResolutionCode = 0;
int32_t vid_ScreenWidth = 0;
int32_t vid_ScreenHeight = 0;

namespace {

// PLAT_WM_CLOSE clears this before it destroys the window, so losing activation on the way out
// does not minimise a full-screen window.
int32_t g_minimiseOnDeactivate = 1;

struct ModeRow {
    int32_t code, width, height;
};
const ModeRow kModes[] = {
    {3, 512, 384},   {4, 640, 480},   {5, 800, 600},   {6, 1024, 768},
    {7, 1280, 1024}, {8, 1600, 1200}, {9, 1920, 1440}, {10, 2048, 1536},
};

// Outside the client area the message does not carry the button state, so it is kept in
// mouse_Block.buttons. With right held (2), pressing left gives 3 and releasing it gives 2 again.
// The default handling still follows, so the title bar and borders keep working.
PlatResult mouseButtonNc(uint32_t bit, bool down, PlatWindow w, uint32_t msg, PlatWParam wp, PlatLParam lp)
{
    if (down)
        mouse_Block.buttons |= bit;
    else
        mouse_Block.buttons &= ~bit;
    mouse_Dispatch(mouse_Block.buttons, uint32_t(lp), msg, 0);
    return plat_DefWindowProc(w, msg, wp, lp);
}

} // namespace

int32_t sys_CreateWindow(uintptr_t instance, int32_t)
{
    char text[512] = "";
    if (sys_Block.title && sys_Block.version)
        std::snprintf(text, sizeof text, "%s %s", sys_Block.title, sys_Block.version);
    int32_t dw, dh;
    plat_GetDesktopSize(&dw, &dh);
    // Centres a 640 x 480 area: a 1920 x 1080 desktop gives x = 640 and y = 300. The frame lies
    // outside that area, so r.left and r.top move the window's corner out by its width.
    int32_t x = (dw >> 1) - 320, y = (dh >> 1) - 240;
    sys_Block.instance = instance;
    g_minimiseOnDeactivate = 1; // only a window being closed skips the minimise
    PlatRect r = {0, 0, 639, 479};
    plat_AdjustWindowRect(&r, PLAT_WS_OVERLAPPEDWINDOW);
    sys_Block.window =
        plat_CreateWindow(text, x + r.left, y + r.top, r.right - r.left, r.bottom - r.top, sys_Block.windowStyle);
    if (!sys_Block.window)
        return 0;
    plat_ShowWindow(sys_Block.window);
    plat_RaiseWindow(sys_Block.window);
    return 1;
}

PlatResult sys_WindowProc(PlatWindow window, uint32_t message, PlatWParam wParam, PlatLParam lParam)
{
    // A hook that returns anything but 0 has dealt with the message, and nothing below sees it.
    if (sys_Block.messageHook) {
        int r = sys_Block.messageHook(window, message, wParam, lParam);
        if (r)
            return r;
    }
    switch (message) {
    case PLAT_WM_DESTROY:
        if (sys_Block.windowShutdownCallback)
            sys_Block.windowShutdownCallback();
        // windowShutdownCallback runs with the timer still going, destroyCallback after it has
        // been stopped.
        sys_StopTimer();
        if (sys_Block.destroyCallback)
            sys_Block.destroyCallback();
        sys_Block.quitRequested = 1;
        mouse_FreeHandlers();
        plat_PostQuitMessage(0);
        // With the handle cleared, a later sys_Exit does not destroy the window a second time.
        sys_Block.window = 0;
        return 0;
    case PLAT_WM_ACTIVATE:
        ff_PauseEffects(wParam == 0 ? 1 : 0);
        return 0;
    case PLAT_WM_SETFOCUS:
        sys_Block.active.store(1);
        return 0;
    case PLAT_WM_KILLFOCUS:
        // The key-up messages go elsewhere once the focus is lost; without this, keys held at that
        // moment would stay down.
        kbd_ClearKeys();
        sys_Block.active.store(0);
        return 0;
    case PLAT_WM_CLOSE:
        g_minimiseOnDeactivate = 0;
        plat_DestroyWindow(window);
        return 0;
    case PLAT_WM_ERASEBKGND:
        // Reports the background as erased, so the default handling does not paint over the
        // picture.
        return 1;
    case PLAT_WM_ACTIVATEAPP:
        if (wParam) {
            if (!sys_Block.windowed)
                plat_SendMessage(window, PLAT_WM_SYSCOMMAND, PLAT_SC_RESTORE, 0);
            sys_AppActive = 1;
            if (sys_Block.activateCallback)
                sys_Block.activateCallback(1);
        } else {
            if (!sys_Block.windowed && g_minimiseOnDeactivate)
                plat_SendMessage(window, PLAT_WM_SYSCOMMAND, PLAT_SC_MINIMIZE, 0);
            sys_AppActive = 0;
            if (sys_Block.activateCallback)
                sys_Block.activateCallback(0);
        }
        return 0;
    case PLAT_WM_KEYDOWN:
        kbd_KeyDown(uint32_t(wParam), uint32_t(lParam));
        return 0;
    case PLAT_WM_KEYUP:
        kbd_KeyUp(uint32_t(wParam), uint32_t(lParam));
        return 0;
    case PLAT_WM_CHAR:
        kbd_Char(uint32_t(wParam));
        return 0;
    case PLAT_WM_SYSKEYDOWN:
        // System keys also go on to the default handling, which keeps combinations such as Alt+F4
        // working.
        kbd_KeyDown(uint32_t(wParam), uint32_t(lParam));
        return plat_DefWindowProc(window, message, wParam, lParam);
    case PLAT_WM_SYSKEYUP:
        kbd_KeyUp(uint32_t(wParam), uint32_t(lParam));
        return plat_DefWindowProc(window, message, wParam, lParam);
    case PLAT_WM_COMMAND:
        return 0;
    case PLAT_WM_SYSCOMMAND: {
        // The system uses the low four bits of this value itself, so they are masked off before
        // comparing. Swallowing PLAT_SC_KEYMENU keeps the Alt key from opening the window menu.
        uint32_t sc = uint32_t(wParam) & 0xFFF0;
        if (sc == PLAT_SC_KEYMENU)
            return 0;
        if (sc == PLAT_SC_SCREENSAVE && sys_Block.blockScreenSaver)
            return 0;
        return plat_DefWindowProc(window, message, wParam, lParam);
    }
    case PLAT_WM_MOUSEMOVE:
    case PLAT_WM_LBUTTONDOWN:
    case PLAT_WM_LBUTTONUP:
    case PLAT_WM_RBUTTONDOWN:
    case PLAT_WM_RBUTTONUP:
    case PLAT_WM_MBUTTONDOWN:
    case PLAT_WM_MBUTTONUP:
        mouse_Dispatch(uint32_t(wParam), uint32_t(lParam), message, 1);
        return 0;
    case PLAT_WM_MOUSEWHEEL:
        mouse_Dispatch(uint32_t(wParam), uint32_t(lParam), PLAT_WM_MOUSEWHEEL, 0);
        return 0;
    case PLAT_WM_NCLBUTTONDOWN:
        return mouseButtonNc(1, true, window, message, wParam, lParam);
    case PLAT_WM_NCRBUTTONDOWN:
        return mouseButtonNc(2, true, window, message, wParam, lParam);
    case PLAT_WM_NCMBUTTONDOWN:
        return mouseButtonNc(0x10, true, window, message, wParam, lParam);
    case PLAT_WM_NCLBUTTONUP:
        return mouseButtonNc(1, false, window, message, wParam, lParam);
    case PLAT_WM_NCRBUTTONUP:
        return mouseButtonNc(2, false, window, message, wParam, lParam);
    case PLAT_WM_NCMBUTTONUP:
        return mouseButtonNc(0x10, false, window, message, wParam, lParam);
    case PLAT_WM_CAPTURECHANGED:
        return 0;
    case PLAT_WM_USER:
        // The receiving end of sys_PostMainThreadCall. Any value but 0 is called as a function, so
        // PLAT_WM_USER must not be posted for another purpose.
        if (wParam)
            reinterpret_cast<void (*)(PlatLParam)>(wParam)(lParam);
        return 0;
    default:
        return plat_DefWindowProc(window, message, wParam, lParam);
    }
}

// While the window lacks the focus no ticks are added and no timer work runs. The callback is read
// once into a local, so clearing it at the same moment cannot turn the call into one through null.
void sys_TimerCallback(uint32_t, uintptr_t)
{
    if (!sys_Block.active.load())
        return;
    sys_Clock.tickCounter.fetch_add(sys_Clock.tickStep);
    if (SysCallback work = sys_Block.timerWorkCallback.load())
        work();
}

void sys_StartTimer()
{
    uint32_t lo, hi;
    plat_TimerGetCaps(&lo, &hi);
    // Picks 1 ms or the nearest value the timer supports: a lowest value of 0 gives 1, a lowest
    // value of 5 gives 5. It is stored because sys_StopTimer must end the period with the same
    // number.
    uint32_t res = lo > 1 ? lo : 1;
    if (res > hi)
        res = hi;
    sys_Clock.resolution = res;
    plat_TimeBeginPeriod(res);
    sys_Clock.timerId = plat_TimeSetEvent(sys_Block.timerPeriod, sys_TimerCallback, sys_Clock.startTime);
    sys_Clock.running.store(1);
}

void sys_StopTimer()
{
    // The exchange lets only the first call after a start through, so the timer period is ended
    // once however often this is called.
    if (!sys_Clock.running.exchange(0))
        return;
    plat_TimeEndPeriod(sys_Clock.resolution);
    plat_TimeKillEvent(sys_Clock.timerId);
}

namespace {

void pump(bool toClick)
{
    PlatMsg msg;
    while (plat_PeekMessage(&msg, 0, 0, true)) {
        // The quit message is used up here without a return value; sys_Block.quitRequested is what
        // still shows it afterwards.
        if (msg.message == PLAT_WM_QUIT)
            return;
        plat_TranslateMessage(&msg);
        plat_DispatchMessage(&msg);
        // Stops after the click has been handled. Later messages stay queued, so a press and its
        // release are met in separate calls.
        if (toClick && (msg.message == PLAT_WM_LBUTTONDOWN || msg.message == PLAT_WM_LBUTTONUP))
            return;
    }
}

} // namespace

void sys_PumpMessages() { pump(false); }
void sys_PumpMessagesToClick() { pump(true); }

void sys_SetDestroyCallback(SysCallback fn) { sys_Block.destroyCallback = fn; }
void sys_SetCrashCallback(SysCallback fn) { sys_Block.crashCallback = fn; }
void sys_SetShutdownCallback(SysCallback fn) { sys_Block.shutdownCallback = fn; }
void sys_SetMessageHook(SysMessageHook hook) { sys_Block.messageHook = hook; }
void sys_SetActivateCallback(SysActivateCallback fn) { sys_Block.activateCallback = fn; }
void sys_SetTimerWorkCallback(SysCallback fn) { sys_Block.timerWorkCallback.store(fn); }
void sys_SetWindowShutdownCallback(SysCallback fn) { sys_Block.windowShutdownCallback = fn; }

// fn runs later, when the window's messages are pumped, so whatever arg refers to must live until
// then.
void sys_PostMainThreadCall(void (*fn)(PlatLParam), PlatLParam arg)
{
    plat_PostMessage(sys_Block.window, PLAT_WM_USER, reinterpret_cast<PlatWParam>(fn), arg);
}

void sys_Exit()
{
    mem_DumpStatsToFile("_audovr.txt");
    if (sys_Block.window)
        plat_DestroyWindow(sys_Block.window);
    // std::_Exit does not flush open streams, so it is done here, after the window's callbacks
    // have had their chance to write.
    std::fflush(nullptr);
    // No static teardown: other threads (sound output) may still be running.
    std::_Exit(-1);
}

// Does not return: sys_Exit ends the process once the box is closed.
void sys_FatalError(const char* text)
{
    cursor_Show();
    sys_MessageBox(sys_Block.window, text, "Software Error", PLAT_MB_OK);
    sys_Exit();
}

// The old device is shut down before the new one starts. If Ghw.Init is missing or fails, the
// result is 0, the hook stays null and the vid_ sizes keep their old values.
int32_t vid_SetMode(int32_t code)
{
    if (Ghw.Shutdown)
        Ghw.Shutdown();
    sys_Block.messageHook = nullptr;
    // A code that is not in kModes serves as both width and height: 6 gives 1024 x 768, but 600
    // gives 600 x 600.
    int32_t w = code, h = code;
    for (const ModeRow& m : kModes)
        if (m.code == code) {
            w = m.width;
            h = m.height;
        }
    int32_t depth = vid_Force16 ? 16 : vid_BitDepth;
    plat_SetWindowStyle(sys_Block.window, plat_GetWindowStyle(sys_Block.window) & ~PLAT_WS_CAPTION);
    // A value from the command line wins over the configuration; 0 means that none was given.
    int32_t aa = vid_AntiAlias ? vid_AntiAlias : config_Block.antialias_mode;
    if (!Ghw.Init ||
        Ghw.Init(reinterpret_cast<void*>(sys_Block.instance), plat_GetSdlWindow(sys_Block.window), config_DeviceNo, w,
                 h, 1, 0, depth, aa) != 0)
        return 0;
    if (Ghw.SetClearDepth)
        Ghw.SetClearDepth(0.999969482421875f);
    if (Ghw.SetAlphaRef)
        Ghw.SetAlphaRef(128);
    // This hook returns 0, so sys_WindowProc goes on with its own handling as if no hook were set.
    sys_Block.messageHook = null_ReturnZero<PlatWindow, uint32_t, PlatWParam, PlatLParam>;
    ghw_SetGamma(config_Block.gamma);
    sys_Block.windowed = 0;
    vid_ResolutionCode = code;
    vid_ScreenWidth = w;
    vid_ScreenHeight = h;
    draw2d_Screen.width = w;
    draw2d_Screen.height = h;
    draw2d_FullViewport(&draw2d_Screen);
    // Only the second and third words follow the mode: a height of 600 gives 0, 600, 600, 0 and
    // then the fixed values.
    const int32_t layout[8] = {0, h, h, 0, 768, 768, 0, 768};
    for (int i = 0; i < 8; ++i)
        overlay_LayoutWords[i] = layout[i];
    return 1;
}
