/*
 * Runs one SDL window behind a Win32-style message queue. pumpSdl polls SDL and enqueues PlatMsg
 * records, takeMessage hands them out in posting order, and plat_DispatchMessage passes them to
 * g_proc, which may fall back on plat_DefWindowProc. g_lock guards the queue, so other threads can
 * post while the main thread polls SDL. A signal takes a detour: the handler sets a flag that the
 * next pump turns into PLAT_WM_CLOSE. Calls that act on the SDL window through a handle first
 * compare it with g_handle, so a stale handle does nothing. The last part lists display modes,
 * from SDL or from an override.
 */
#include "platform/window.h"

#include "platform/keys.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr int32_t kCaption = 19;
constexpr int32_t kSizeFrame = 4;
constexpr int32_t kFixedFrame = 3;
// Upper bound of one sleep in plat_GetMessage. A signal only sets a flag and wakes nobody by
// itself, so this bound is what gets it noticed.
constexpr uint32_t kWaitMs = 5;

// Guards g_queue alone. The atomics below are read outside it, some of them by the signal handler
// or by posting threads.
std::mutex g_lock;
std::condition_variable g_cv;
std::deque<PlatMsg> g_queue;
// True while plat_GetMessage sleeps; enqueue then also pushes an SDL event, because a sleep inside
// SDL does not see g_cv.
std::atomic<bool> g_waiting{false};
// SDL event type used to end that sleep. 0 means video has not been started, uint32_t(-1) that SDL
// had no type left to give; enqueue pushes nothing for either.
std::atomic<uint32_t> g_wakeEvent{0};
std::atomic<PlatWindow> g_handle{0};
std::atomic<int> g_closeSignal{0};
std::atomic<int> g_modal{0}; // modal boxes up (they block the main thread's pump)

PlatWindowProc g_proc = nullptr;
SDL_Window* g_window = nullptr;
uint32_t g_style = 0;
PlatWindow g_nextHandle = 1;
// PLAT_MK_ button bits now held, kept up to date by translateButton and merged into every mouse
// message's wParam.
uint32_t g_buttons = 0;
int32_t g_cursorCount = 0;
bool g_signalsInstalled = false;

void onSignal(int sig)
{
    // A modal box blocks the pump that would turn the signal into a close: the
    // signal then does what it does by default, and ends the program.
    if (g_modal.load() > 0) {
        // The signal is blocked while its handler runs, so raise leaves it pending and the default
        // action follows when the handler returns. The action must be reset first, or onSignal
        // would be entered again.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    // Storing a flag is all that is done here: enqueue locks a mutex, and the interrupted thread
    // might be holding it.
    g_closeSignal.store(1);
}

void installSignals()
{
    // The handlers outlive a window, so opening another one later does not install them twice.
    if (g_signalsInstalled)
        return;
    g_signalsInstalled = true;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace

void plat_EnterModal() { g_modal.fetch_add(1); }
void plat_LeaveModal() { g_modal.fetch_sub(1); }

bool plat_VideoUp()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Our own handlers turn the signals into a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return false;
    // The type stays registered for the process; the early return above keeps later calls from
    // using up another.
    g_wakeEvent.store(SDL_RegisterEvents(1));
    // Held for the process: otherwise the last GL window's end unloads the GL
    // driver, and the software driver's unload crashes now and then.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

namespace {

// Border widths for a style. The side test accepts either bit of PLAT_WS_CAPTION, but the caption
// height needs both. PLAT_WS_OVERLAPPEDWINDOW includes the sizing frame: 4 on the sides and
// bottom, 4 + 19 = 23 on top. PLAT_WS_CAPTION alone gives 3 and 22, and style 0 gives no frame at
// all.
void frameOf(uint32_t style, PlatRect* f)
{
    int32_t side = (style & PLAT_WS_THICKFRAME) ? kSizeFrame : ((style & PLAT_WS_CAPTION) ? kFixedFrame : 0);
    f->left = side;
    f->right = side;
    f->bottom = side;
    f->top = side + ((style & PLAT_WS_CAPTION) == PLAT_WS_CAPTION ? kCaption : 0);
}

void enqueue(const PlatMsg& m)
{
    {
        // The lock ends with this block, so a woken thread does not run straight into a mutex that
        // is still held.
        std::lock_guard<std::mutex> g(g_lock);
        g_queue.push_back(m);
    }
    g_cv.notify_one();
    uint32_t ev = g_wakeEvent.load();
    // Reaches a main thread asleep in SDL_WaitEventTimeout. The event carries no data: pumpSdl
    // ignores its type, and the message itself is already in g_queue. A post that just misses
    // g_waiting is still picked up after at most one kWaitMs sleep.
    if (g_waiting.load() && ev != 0 && ev != uint32_t(-1)) {
        SDL_Event e{};
        e.type = ev;
        SDL_PushEvent(&e);
    }
}

uint32_t modKeys()
{
    SDL_Keymod mod = SDL_GetModState();
    uint32_t k = 0;
    if (mod & KMOD_SHIFT)
        k |= PLAT_MK_SHIFT;
    if (mod & KMOD_CTRL)
        k |= PLAT_MK_CONTROL;
    return k;
}

// Puts x in the low 16 bits and y in the high 16. Negative values keep their 16-bit pattern, so x
// = -1, y = 2 gives 0x0002FFFF; a reader must cast each half back to int16_t to recover the sign.
PlatLParam packPoint(int32_t x, int32_t y) { return PlatLParam((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }

void postChar(PlatWindow w, uint32_t ch) { enqueue({w, PLAT_WM_CHAR, ch, 1}); }

// Turns one SDL key event into a key message and, for some keys, a character behind it. Keys that
// plat_KeyFromScancode does not map (vk 0) are dropped without being noted.
void translateKey(PlatWindow w, const SDL_KeyboardEvent& k)
{
    uint8_t state[256];
    // Taken before plat_NoteKeyEvent below, so wasDown tells how the key stood before this event.
    // Bit 0x80 is read as held and bit 1 as toggled, the latter for Num Lock.
    plat_GetKeyboardState(state);
    PlatKeyCode code = plat_KeyFromScancode(k.keysym.scancode, (state[PLAT_VK_NUMLOCK] & 1) != 0);
    if (!code.vk)
        return;
    bool down = k.type == SDL_KEYDOWN;
    bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    bool wasDown = (state[code.vk] & 0x80) != 0;
    plat_NoteKeyEvent(code.vk, down);
    uint32_t lp = 1;
    if (code.extended)
        lp |= PLAT_KEY_EXTENDED;
    if (alt)
        lp |= PLAT_KEY_ALT;
    // A release always counts as previously down. A press does so when SDL marks it as a repeat or
    // the saved state already had the key down.
    if (!down || k.repeat || wasDown)
        lp |= PLAT_KEY_PREVIOUS;
    if (!down)
        lp |= PLAT_KEY_RELEASE;
    // PLAT_VK_F1 + 9 is F10, which counts as a system key even without Alt, as does Alt itself.
    bool sys = alt || code.vk == PLAT_VK_MENU || code.vk == PLAT_VK_F1 + 9;
    uint32_t msg = down ? (sys ? PLAT_WM_SYSKEYDOWN : PLAT_WM_KEYDOWN) : (sys ? PLAT_WM_SYSKEYUP : PLAT_WM_KEYUP);
    enqueue({w, msg, code.vk, PlatLParam(lp)});
    // Releases and system keys yield no character. Repeated presses pass, so holding Enter or
    // Backspace repeats its character too.
    if (!down || sys)
        return;
    // Characters that text input does not deliver but the old key translation did.
    bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
    // Letters without Ctrl are left to SDL_TEXTINPUT, or they would arrive twice. Ctrl with a
    // letter gives 1 to 26: Ctrl+C is 2 + 1 = 3.
    if (code.vk == PLAT_VK_RETURN)
        postChar(w, 13);
    else if (code.vk == PLAT_VK_BACK)
        postChar(w, 8);
    else if (code.vk == PLAT_VK_ESCAPE)
        postChar(w, 27);
    else if (code.vk == PLAT_VK_TAB)
        postChar(w, 9);
    else if (ctrl && code.vk >= PLAT_VK_A && code.vk <= PLAT_VK_A + 25)
        postChar(w, code.vk - PLAT_VK_A + 1);
}

// Decodes UTF-8 and posts one PLAT_WM_CHAR for each code point. The bytes C3 A9 give 0x03, then
// (0x03 << 6) | 0x29 = 0xE9, posted as 233. The euro sign, U+20AC, lies above 255 and becomes '?'.
void translateText(PlatWindow w, const char* s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        uint32_t cp;
        int extra;
        if (*p < 0x80) {
            cp = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or an invalid lead byte is skipped by itself, and decoding
            // resumes at the next byte.
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero fails this test too, so a sequence cut short cannot run past
            // the end of the string. The byte that broke the sequence is not consumed; the outer
            // loop decodes it afresh.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok)
            continue;
        // One byte a character, as the game's 8-bit texts hold them.
        postChar(w, cp < 256 ? cp : '?');
    }
}

void translateButton(PlatWindow w, const SDL_MouseButtonEvent& b)
{
    bool down = b.type == SDL_MOUSEBUTTONDOWN;
    uint32_t bit, msg;
    switch (b.button) {
    case SDL_BUTTON_LEFT:
        bit = PLAT_MK_LBUTTON;
        msg = down ? PLAT_WM_LBUTTONDOWN : PLAT_WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        bit = PLAT_MK_RBUTTON;
        msg = down ? PLAT_WM_RBUTTONDOWN : PLAT_WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = PLAT_MK_MBUTTON;
        msg = down ? PLAT_WM_MBUTTONDOWN : PLAT_WM_MBUTTONUP;
        break;
    default:
        return;
    }
    // The mask changes before the message is built, so a press carries its own button bit and a
    // release no longer does.
    if (down)
        g_buttons |= bit;
    else
        g_buttons &= ~bit;
    enqueue({w, msg, g_buttons | modKeys(), packPoint(b.x, b.y)});
}

// Turns waiting SDL events into messages and a caught signal into a close.
void pumpSdl()
{
    PlatWindow w = g_handle.load();
    // exchange reads and clears in one step, so several signals caught between two pumps make a
    // single close.
    if (g_closeSignal.exchange(0) && w)
        enqueue({w, PLAT_WM_CLOSE, 0, 0});
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        w = g_handle.load();
        // Events that arrive while no window is open are still drained from SDL, but produce no
        // message.
        if (!w)
            continue;
        switch (e.type) {
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                enqueue({w, PLAT_WM_ACTIVATEAPP, 1, 0});
                enqueue({w, PLAT_WM_ACTIVATE, 1, 0});
                enqueue({w, PLAT_WM_SETFOCUS, 0, 0});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                plat_ReleaseAllKeys();
                enqueue({w, PLAT_WM_ACTIVATE, 0, 0});
                enqueue({w, PLAT_WM_ACTIVATEAPP, 0, 0});
                enqueue({w, PLAT_WM_KILLFOCUS, 0, 0});
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                enqueue({w, PLAT_WM_SIZE, 0, packPoint(e.window.data1, e.window.data2)});
                break;
            case SDL_WINDOWEVENT_CLOSE:
                // The close button starts one step earlier than a signal does: plat_DefWindowProc
                // turns this command into PLAT_WM_CLOSE, so the procedure can stop it at either
                // stage.
                enqueue({w, PLAT_WM_SYSCOMMAND, PLAT_SC_CLOSE, 0});
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translateKey(w, e.key);
            break;
        case SDL_TEXTINPUT:
            translateText(w, e.text.text);
            break;
        case SDL_MOUSEMOTION:
            enqueue({w, PLAT_WM_MOUSEMOVE, g_buttons | modKeys(), packPoint(e.motion.x, e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            translateButton(w, e.button);
            break;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports reversed values, so the sign is turned back. Each notch
            // counts 120 in the high word of wParam: y = -1 gives -120, stored as 0xFF88 above the
            // button and modifier bits.
            int32_t y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            PlatWParam wp = (PlatWParam(uint16_t(int16_t(y * 120))) << 16) | g_buttons | modKeys();
            enqueue({w, PLAT_WM_MOUSEWHEEL, wp, packPoint(mx, my)});
            break;
        }
        default:
            break;
        }
    }
}

// Takes the oldest message whose number lies in lo..hi, both ends included; 0, 0 matches
// everything. Messages passed over keep their place, and that goes for PLAT_WM_QUIT too when the
// range leaves it out.
bool takeMessage(PlatMsg* msg, uint32_t lo, uint32_t hi, bool remove)
{
    std::lock_guard<std::mutex> g(g_lock);
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if ((lo || hi) && (it->message < lo || it->message > hi))
            continue;
        *msg = *it;
        if (remove)
            g_queue.erase(it);
        return true;
    }
    return false;
}

} // namespace

void plat_SetWindowProc(PlatWindowProc proc) { g_proc = proc; }

void plat_AdjustWindowRect(PlatRect* rect, uint32_t style)
{
    PlatRect f;
    frameOf(style, &f);
    rect->left -= f.left;
    rect->top -= f.top;
    rect->right += f.right;
    rect->bottom += f.bottom;
}

void plat_GetDesktopSize(int32_t* width, int32_t* height)
{
    *width = 640;
    *height = 480;
    SDL_DisplayMode mode;
    if (plat_VideoUp() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

// Works from the outer size inwards, the reverse of plat_AdjustWindowRect. With PLAT_WS_CAPTION,
// 640x480 leaves a client area of 640 - 3 - 3 = 634 by 480 - 22 - 3 = 455, and the position moves
// by the same frame. The window starts hidden until plat_ShowWindow.
PlatWindow plat_CreateWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style)
{
    if (g_window || !plat_VideoUp())
        return 0;
    installSignals();
    PlatRect f;
    frameOf(style, &f);
    int32_t cw = width - f.left - f.right, ch = height - f.top - f.bottom;
    // An outer size smaller than its frame would give SDL a zero or negative size, so each side is
    // held to at least 1.
    if (cw < 1)
        cw = 1;
    if (ch < 1)
        ch = 1;
    // The surface's format must match the context the GPU layer makes on it
    // later (3.3 core, double-buffered, no depth: it draws into its own buffers).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!(style & PLAT_WS_CAPTION))
        flags |= SDL_WINDOW_BORDERLESS;
    g_window = SDL_CreateWindow(title ? title : "", x + f.left, y + f.top, cw, ch, flags);
    if (!g_window)
        return 0;
    g_style = style;
    PlatWindow h = g_nextHandle++;
    // 0 stands for no window, so the counter skips it when it wraps. Counting up also keeps an old
    // handle from matching a window opened soon after.
    if (g_nextHandle == 0)
        g_nextHandle = 1;
    g_handle.store(h);
    return h;
}

int plat_DestroyWindow(PlatWindow window)
{
    if (!window || window != g_handle.load())
        return 0;
    // Sent while g_handle and g_window are still set, so the procedure can go on querying the
    // window while it cleans up.
    plat_SendMessage(window, PLAT_WM_DESTROY, 0, 0);
    if (g_window)
        SDL_DestroyWindow(g_window);
    g_window = nullptr;
    g_handle.store(0);
    // Releases that come after this are dropped for want of a window, so a held button would
    // otherwise seem pressed in the next one.
    g_buttons = 0;
    return 1;
}

bool plat_IsWindow(PlatWindow window) { return window && window == g_handle.load(); }
PlatWindow plat_GetMainWindow() { return g_handle.load(); }
void* plat_GetSdlWindow(PlatWindow window) { return plat_IsWindow(window) ? g_window : nullptr; }

// Left and top are 0, which makes right and bottom the client size. An invalid handle gives an
// empty rectangle.
void plat_GetClientRect(PlatWindow window, PlatRect* rect)
{
    *rect = {0, 0, 0, 0};
    if (!plat_IsWindow(window))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    rect->right = w;
    rect->bottom = h;
}

uint32_t plat_GetWindowStyle(PlatWindow window) { return plat_IsWindow(window) ? g_style : 0; }

void plat_SetWindowStyle(PlatWindow window, uint32_t style)
{
    if (!plat_IsWindow(window))
        return;
    g_style = style;
    SDL_SetWindowBordered(g_window, (style & PLAT_WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
}

void plat_SetWindowTitle(PlatWindow window, const char* title)
{
    if (plat_IsWindow(window))
        SDL_SetWindowTitle(g_window, title ? title : "");
}

void plat_ShowWindow(PlatWindow window)
{
    if (plat_IsWindow(window))
        SDL_ShowWindow(g_window);
}

void plat_MinimizeWindow(PlatWindow window)
{
    if (plat_IsWindow(window))
        SDL_MinimizeWindow(g_window);
}

void plat_RestoreWindow(PlatWindow window)
{
    if (plat_IsWindow(window))
        SDL_RestoreWindow(g_window);
}

void plat_RaiseWindow(PlatWindow window)
{
    if (plat_IsWindow(window))
        SDL_RaiseWindow(g_window);
}

void plat_SetClientSize(PlatWindow window, int32_t width, int32_t height)
{
    if (plat_IsWindow(window) && width > 0 && height > 0)
        SDL_SetWindowSize(g_window, width, height);
}

void plat_PostMessage(PlatWindow window, uint32_t message, PlatWParam wParam, PlatLParam lParam)
{
    enqueue({window, message, wParam, lParam});
}

// Going through intptr_t keeps the sign: -1 fills every bit of wParam and casts back to -1. Window
// 0 makes it a thread message, which plat_DispatchMessage ignores.
void plat_PostQuitMessage(int32_t code) { enqueue({0, PLAT_WM_QUIT, PlatWParam(intptr_t(code)), 0}); }

PlatResult plat_SendMessage(PlatWindow window, uint32_t message, PlatWParam wParam, PlatLParam lParam)
{
    if (!g_proc)
        return plat_DefWindowProc(window, message, wParam, lParam);
    return g_proc(window, message, wParam, lParam);
}

int plat_GetMessage(PlatMsg* msg)
{
    for (;;) {
        // Pumping comes before the queue is looked at, so input waiting in SDL is queued before
        // the choice to sleep is made.
        pumpSdl();
        if (takeMessage(msg, 0, 0, true))
            return msg->message == PLAT_WM_QUIT ? 0 : 1;
        g_waiting.store(true);
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            // With a null event pointer SDL leaves the event in its own queue, where the next
            // pumpSdl finds it.
            SDL_WaitEventTimeout(nullptr, int(kWaitMs));
        } else {
            std::unique_lock<std::mutex> g(g_lock);
            // The predicate is checked before sleeping, so a message posted since takeMessage
            // looked is not slept through.
            g_cv.wait_for(g, std::chrono::milliseconds(kWaitMs), [] { return !g_queue.empty(); });
        }
        g_waiting.store(false);
    }
}

bool plat_PeekMessage(PlatMsg* msg, uint32_t filterMin, uint32_t filterMax, bool remove)
{
    pumpSdl();
    return takeMessage(msg, filterMin, filterMax, remove);
}

void plat_TranslateMessage(const PlatMsg*) {}

PlatResult plat_DispatchMessage(const PlatMsg* msg)
{
    // Messages left for a window that is gone, and thread messages, go nowhere.
    if (!msg->window || msg->window != g_handle.load())
        return 0;
    return plat_SendMessage(msg->window, msg->message, msg->wParam, msg->lParam);
}

// Follow-up steps go through plat_SendMessage, so the procedure sees each one and may stop the
// chain. Alt+F4 runs from PLAT_WM_SYSKEYDOWN to PLAT_SC_CLOSE to PLAT_WM_CLOSE to
// plat_DestroyWindow.
PlatResult plat_DefWindowProc(PlatWindow window, uint32_t message, PlatWParam wParam, PlatLParam lParam)
{
    switch (message) {
    case PLAT_WM_CLOSE:
        plat_DestroyWindow(window);
        return 0;
    case PLAT_WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case PLAT_SC_CLOSE:
            plat_SendMessage(window, PLAT_WM_CLOSE, 0, 0);
            break;
        case PLAT_SC_MINIMIZE:
            plat_MinimizeWindow(window);
            break;
        case PLAT_SC_RESTORE:
            plat_RestoreWindow(window);
            break;
        default:
            break; // no system menu, no screen saver of our own
        }
        return 0;
    case PLAT_WM_SYSKEYDOWN:
        // PLAT_VK_F1 + 3 is F4; the Alt bit was put into lParam by translateKey.
        if (wParam == PLAT_VK_F1 + 3 && (uint32_t(lParam) & PLAT_KEY_ALT))
            plat_SendMessage(window, PLAT_WM_SYSCOMMAND, PLAT_SC_CLOSE, 0);
        return 0;
    case PLAT_WM_SYSKEYUP:
        // Alt or F10 alone asks for the system menu.
        if (wParam == PLAT_VK_MENU || wParam == PLAT_VK_F1 + 9)
            plat_SendMessage(window, PLAT_WM_SYSCOMMAND, PLAT_SC_KEYMENU, 0);
        return 0;
    default:
        return 0;
    }
}

// The count starts at 0, so the cursor is shown at first. Two hides bring it to -2, and it takes
// two shows to bring it back. The count moves even before video is up, but SDL is told nothing
// then.
int32_t plat_ShowCursor(bool show)
{
    g_cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

void plat_SetCursorPos(PlatWindow window, int32_t x, int32_t y)
{
    if (plat_IsWindow(window))
        SDL_WarpMouseInWindow(g_window, x, y);
}

void plat_ClipCursor(const PlatRect* rect)
{
    if (!g_window)
        return;
    if (!rect) {
        SDL_SetWindowMouseRect(g_window, nullptr);
        return;
    }
    // SDL wants a size instead of edges: left 10 and right 110 become a width of 100.
    SDL_Rect r{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    SDL_SetWindowMouseRect(g_window, &r);
}

namespace {
PlatDisplayMode g_modeOverride[PLAT_MAX_DISPLAY_MODES];
int32_t g_modeOverrideCount = -1; // -1: the display's own list
} // namespace

int32_t plat_GetDisplayModes(PlatDisplayMode* out, int32_t max)
{
    if (max <= 0)
        return 0;
    // An override count of 0 also ends here and reports no modes, without asking the display.
    if (g_modeOverrideCount >= 0) {
        const int32_t n = std::min(max, g_modeOverrideCount);
        for (int32_t i = 0; i < n; ++i)
            out[i] = g_modeOverride[i];
        return n;
    }
    if (!plat_VideoUp())
        return 0;
    const int listed = SDL_GetNumDisplayModes(0);
    int32_t n = 0;
    for (int i = 0; i < listed && n < max; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0)
            continue;
        out[n++] = PlatDisplayMode{m.w, m.h, static_cast<int32_t>(SDL_BITSPERPIXEL(m.format))};
    }
    return n;
}

void plat_SetDisplayModes(const PlatDisplayMode* modes, int32_t count)
{
    if (!modes || count < 0) {
        g_modeOverrideCount = -1;
        return;
    }
    // Modes beyond PLAT_MAX_DISPLAY_MODES are cut off. A count of 0 with a non-null pointer is an
    // override that lists nothing, unlike null, which goes back to the display.
    g_modeOverrideCount = std::min(count, PLAT_MAX_DISPLAY_MODES);
    for (int32_t i = 0; i < g_modeOverrideCount; ++i)
        g_modeOverride[i] = modes[i];
}

bool plat_DisplayFits(int32_t width, int32_t height)
{
    PlatDisplayMode modes[PLAT_MAX_DISPLAY_MODES];
    const int32_t n = plat_GetDisplayModes(modes, PLAT_MAX_DISPLAY_MODES);
    // No modes has two meanings: a display that lists none accepts any size, while an empty
    // override accepts none.
    if (n == 0)
        return g_modeOverrideCount != 0;
    for (int32_t i = 0; i < n; ++i)
        if (modes[i].width >= width && modes[i].height >= height)
            return true;
    return false;
}
