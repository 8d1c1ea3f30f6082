#pragma once
// The game window and its message queue. SDL events are turned into messages of
// the kinds below on the main thread; any thread may post. Messages are handed
// to the one window procedure by plat_DispatchMessage, on the main thread.
// SIGTERM and SIGINT arrive as PLAT_WM_CLOSE to the window; while a modal box
// is up (nothing pumps then) they end the program as their default action does.
#include <cstdint>

using PlatWindow = uint32_t; // 0 = none
using PlatWParam = uintptr_t;
using PlatLParam = intptr_t;
using PlatResult = intptr_t;

enum : uint32_t {
    PLAT_WM_NULL = 0x0000,
    PLAT_WM_DESTROY = 0x0002,
    PLAT_WM_SIZE = 0x0005,
    PLAT_WM_ACTIVATE = 0x0006,
    PLAT_WM_SETFOCUS = 0x0007,
    PLAT_WM_KILLFOCUS = 0x0008,
    PLAT_WM_CLOSE = 0x0010,
    PLAT_WM_QUIT = 0x0012,
    PLAT_WM_ERASEBKGND = 0x0014,
    PLAT_WM_ACTIVATEAPP = 0x001C,
    PLAT_WM_NCLBUTTONDOWN = 0x00A1,
    PLAT_WM_NCLBUTTONUP = 0x00A2,
    PLAT_WM_NCRBUTTONDOWN = 0x00A4,
    PLAT_WM_NCRBUTTONUP = 0x00A5,
    PLAT_WM_NCMBUTTONDOWN = 0x00A7,
    PLAT_WM_NCMBUTTONUP = 0x00A8,
    PLAT_WM_KEYDOWN = 0x0100,
    PLAT_WM_KEYUP = 0x0101,
    PLAT_WM_CHAR = 0x0102,
    PLAT_WM_SYSKEYDOWN = 0x0104,
    PLAT_WM_SYSKEYUP = 0x0105,
    PLAT_WM_COMMAND = 0x0111,
    PLAT_WM_SYSCOMMAND = 0x0112,
    PLAT_WM_MOUSEMOVE = 0x0200,
    PLAT_WM_LBUTTONDOWN = 0x0201,
    PLAT_WM_LBUTTONUP = 0x0202,
    PLAT_WM_RBUTTONDOWN = 0x0204,
    PLAT_WM_RBUTTONUP = 0x0205,
    PLAT_WM_MBUTTONDOWN = 0x0207,
    PLAT_WM_MBUTTONUP = 0x0208,
    PLAT_WM_MBUTTONDBLCLK = 0x0209,
    PLAT_WM_MOUSEWHEEL = 0x020A,
    PLAT_WM_CAPTURECHANGED = 0x0215,
    PLAT_WM_USER = 0x0400,
};

// WM_SYSCOMMAND codes (wParam & 0xFFF0).
enum : uint32_t {
    PLAT_SC_MINIMIZE = 0xF020,
    PLAT_SC_CLOSE = 0xF060,
    PLAT_SC_KEYMENU = 0xF100,
    PLAT_SC_RESTORE = 0xF120,
    PLAT_SC_SCREENSAVE = 0xF140,
};

// Mouse-message wParam bits.
enum : uint32_t {
    PLAT_MK_LBUTTON = 1,
    PLAT_MK_RBUTTON = 2,
    PLAT_MK_SHIFT = 4,
    PLAT_MK_CONTROL = 8,
    PLAT_MK_MBUTTON = 0x10
};

// Window styles: the ones the frame size depends on.
enum : uint32_t {
    PLAT_WS_OVERLAPPEDWINDOW = 0x00CF0000, // caption, system menu, sizing frame, min/max boxes
    PLAT_WS_CAPTION = 0x00C00000,
    PLAT_WS_THICKFRAME = 0x00040000,
};

struct PlatMsg {
    PlatWindow window;
    uint32_t message;
    PlatWParam wParam;
    PlatLParam lParam;
};

struct PlatRect {
    int32_t left, top, right, bottom;
};

using PlatWindowProc = PlatResult (*)(PlatWindow, uint32_t, PlatWParam, PlatLParam);

// Starts the video and event system once; the GL library stays loaded from then on.
bool plat_VideoUp();

// The procedure every message of the game window goes to.
void plat_SetWindowProc(PlatWindowProc proc);

// Grows a client rectangle to the outer rectangle of a window of that style
// (fixed frame metrics: a 19-pixel caption, 4-pixel sizing or 3-pixel fixed frame).
void plat_AdjustWindowRect(PlatRect* rect, uint32_t style);
// The desktop's size in pixels (640x480 when SDL cannot tell).
void plat_GetDesktopSize(int32_t* width, int32_t* height);
// Opens the window with the outer rectangle given; its client area is that
// rectangle less the frame of its own style. 0 when SDL cannot make it. One
// window at a time. Also starts SDL video and the SIGTERM/SIGINT watch.
PlatWindow plat_CreateWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style);
// Sends PLAT_WM_DESTROY to the procedure, then closes the SDL window. 0 when the
// window is not ours.
int plat_DestroyWindow(PlatWindow window);
bool plat_IsWindow(PlatWindow window);
// The window that key input goes to (the one window), 0 when none.
PlatWindow plat_GetMainWindow();
// The SDL window as an opaque pointer, for the graphics layer; null when none.
void* plat_GetSdlWindow(PlatWindow window);
void plat_GetClientRect(PlatWindow window, PlatRect* rect);
uint32_t plat_GetWindowStyle(PlatWindow window);
// Storing a style without caption makes the window borderless.
void plat_SetWindowStyle(PlatWindow window, uint32_t style);
void plat_SetWindowTitle(PlatWindow window, const char* title);
void plat_ShowWindow(PlatWindow window);
void plat_MinimizeWindow(PlatWindow window);
void plat_RestoreWindow(PlatWindow window);
void plat_RaiseWindow(PlatWindow window);
// Size of the client area in pixels, as SDL reports it.
void plat_SetClientSize(PlatWindow window, int32_t width, int32_t height);

// Bracket a modal box (platform/msgbox), during which the main thread pumps no
// messages: SIGTERM and SIGINT then end the program at once. Any thread.
void plat_EnterModal();
void plat_LeaveModal();

// Queues a message; safe from any thread and from the timer callback.
void plat_PostMessage(PlatWindow window, uint32_t message, PlatWParam wParam, PlatLParam lParam);
// Queues PLAT_WM_QUIT with the code as wParam (behind what is queued already).
void plat_PostQuitMessage(int32_t code);
// Calls the procedure at once (main thread).
PlatResult plat_SendMessage(PlatWindow window, uint32_t message, PlatWParam wParam, PlatLParam lParam);
// Waits for the next message; 0 for PLAT_WM_QUIT, else 1.
int plat_GetMessage(PlatMsg* msg);
// Takes (remove) or looks at the next message without waiting; false when none.
// filterMin/filterMax: 0, 0 for every message, else only that message range.
bool plat_PeekMessage(PlatMsg* msg, uint32_t filterMin, uint32_t filterMax, bool remove);
// Key messages already carry their characters (WM_CHAR follows WM_KEYDOWN in the
// queue), so there is nothing to translate.
void plat_TranslateMessage(const PlatMsg* msg);
PlatResult plat_DispatchMessage(const PlatMsg* msg);
// What the system does with a message the procedure leaves alone: WM_CLOSE
// destroys the window, WM_SYSCOMMAND minimises, restores or closes, the rest 0.
PlatResult plat_DefWindowProc(PlatWindow window, uint32_t message, PlatWParam wParam, PlatLParam lParam);

// The cursor's display counter as the old system kept it: shown while >= 0.
// Each call adds one (show) or takes one (hide); result: the new count.
int32_t plat_ShowCursor(bool show);
// Moves the cursor to a client position of the window.
void plat_SetCursorPos(PlatWindow window, int32_t x, int32_t y);
// Keeps the cursor inside a client rectangle of the main window; null frees it.
void plat_ClipCursor(const PlatRect* rect);

// The full-screen display modes of the first display.
struct PlatDisplayMode {
    int32_t width, height, bits;
};
constexpr int32_t PLAT_MAX_DISPLAY_MODES = 64;
// Up to max modes into out (largest first, as the display lists them); the count.
int32_t plat_GetDisplayModes(PlatDisplayMode* out, int32_t max);
// Replaces what the display reports (count 0 with null: back to the display);
// tests give the modes whose fallbacks they check.
void plat_SetDisplayModes(const PlatDisplayMode* modes, int32_t count);
// true when a listed mode is at least width x height: the display can show a
// screen that large (a display that lists nothing takes every size).
bool plat_DisplayFits(int32_t width, int32_t height);
