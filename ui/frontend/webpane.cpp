/*
 * Shows web pages in a menu button: initwebpane sizes a pixel buffer to the button, starts the
 * panel and opens the start page, and uninitwebpane detaches it and frees the buffer. The panel's
 * callbacks touch nothing but three atomics, which the main thread polls. browser_TakeTitleChange
 * collects the cursor request and the title flag, browser_PollTitleCommands acts on the title, and
 * browser_Render draws the page and loads it into the button's image. An "NK=" title fills
 * browser_JoinTarget and enters the join screen; browser_JoinOnline connects to that target, so
 * the title must have been decoded before it is called.
 */
#include "ui/frontend/webpane.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/input/mouse.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "foundation/text/crc.h"
#include "foundation/text/str.h"
#include "glib2/resources/gimage.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/gateway/txt.h"
#include "net/netdrv.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/userdata.h"
#include "platform/webpane.h"
#include "platform/window.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/pregame.h"
#include "ui/menulib/mnu_internal.h"

BrowserJoinTarget browser_JoinTarget = {};
BrowserStartCookies browser_StartCookies = {};

namespace {

constexpr const char* kStartFile = "startup.htm";
constexpr const char* kShownFile = "lstartup.htm";
constexpr const char* kErrorPage =
    "<html><head><title>Error</title></head><body><h1>Fatal Error</h1><p>Cannot locate or parse STARTUP.HTM</p>"
    "</body></html>";
// The key table of the join target's address; the service's pages use the same.
constexpr char kDecodeKey[22] = "kestrelwatchonline257";
constexpr int32_t kTitleSize = 256;
constexpr int32_t kMetaSize = 1024;
// Lies outside the kinds 0 to 3 that the callbacks store, so it can stand for "no request
// waiting".
constexpr uint32_t kNoCursor = 0xFF;

struct Panel {
    int32_t active = 0;
    int32_t initialised = 0; // the panel was started before
    MnuButton* button = nullptr;
    int32_t windowX = 0, windowY = 0;
    int32_t width = 0, height = 0;
    // Set when the buffer is half the button's size in each direction; browser_OnMouse must then
    // halve its coordinates too.
    int32_t halfSize = 0;
    uint32_t* buffer = nullptr; // width x height, under s_pageMutex
    char joinScreen[MNU_NAME_SIZE] = {};
    uint32_t mouseSlot = 0;
    int32_t mouseRegistered = 0;
    int32_t restoreMark = 0;
};
Panel s_panel;
// Words the panel's callbacks write from any thread.
std::atomic<int32_t> s_pendingRenders{0};
std::atomic<int32_t> s_titleCheck{0};
std::atomic<uint32_t> s_cursorKind{kNoCursor};
// The page buffer is drawn and freed only while this is held.
std::timed_mutex s_pageMutex;

void onRenderRequest(int32_t) { ++s_pendingRenders; }
// A new page needs both a redraw and a look at its title, which may carry a command.
void onPageChanged(int32_t)
{
    ++s_pendingRenders;
    s_titleCheck = 1;
}
// Kinds 0 to 2 pass through; anything else, negative values included, becomes 3, the kind
// onCursorReset stores.
void onCursor(int32_t kind) { s_cursorKind = static_cast<uint32_t>(kind < 0 || kind > 2 ? 3 : kind); }
void onCursorReset(int32_t) { s_cursorKind = 3; }

void setCallbacks(bool on)
{
    webpane_SetCallback(WEBPANE_CB_RENDER, on ? onRenderRequest : nullptr);
    webpane_SetCallback(WEBPANE_CB_PAGE_CHANGED, on ? onPageChanged : nullptr);
    webpane_SetCallback(WEBPANE_CB_CURSOR, on ? onCursor : nullptr);
    webpane_SetCallback(WEBPANE_CB_CURSOR_RESET, on ? onCursorReset : nullptr);
}

// The whole file, or false.
bool readWhole(const char* name, std::vector<char>* out)
{
    const int h = plat_FileOpen(name, PLAT_OF_READ);
    if (h < 0)
        return false;
    const int64_t size = plat_FileSize(h);
    // Files of 64 MiB or more are refused, as is a negative size. An empty file succeeds without a
    // read, while a short read fails and leaves out already resized, so callers must test the
    // result before using the bytes.
    bool ok = size >= 0 && size < (64 << 20);
    if (ok) {
        out->assign(static_cast<size_t>(size), 0);
        ok = size == 0 || plat_FileRead(h, out->data(), static_cast<uint32_t>(size)) == size;
    }
    plat_FileClose(h);
    return ok;
}

// Takes no lock itself: both callers hold s_pageMutex, since the buffer is read here. Without a
// button, an image or a buffer it does nothing.
void loadIntoImage()
{
    Panel& p = s_panel;
    if (p.button && p.button->image && p.button->image->image && p.buffer)
        ghw_InitImageEx(p.button->image->image, p.buffer, static_cast<uint32_t>(p.width),
                        static_cast<uint32_t>(p.height), static_cast<uint32_t>(p.height), p.button->image->flags,
                        0x140000);
}

// The text after the marker up to the next '&' or the end.
const char* after(const char* title, const char* marker, const char** end)
{
    // The first match anywhere in the title counts, not just one following '&'. When there is
    // none, *end stays unset, so callers return before using it.
    const char* at = std::strstr(title, marker);
    if (!at)
        return nullptr;
    // In "NK=ab&NP=80" the marker "NP=" yields "80": with no further '&', strcspn stops at the
    // terminator.
    at += std::strlen(marker);
    *end = at + std::strcspn(at, "&");
    return at;
}

// Cuts the part to 31 characters and terminates it, which fits the 32-byte fields of the join
// target.
void copyPart(char* dst, const char* from, const char* end)
{
    const size_t n = std::min(static_cast<size_t>(end - from), static_cast<size_t>(31));
    std::memcpy(dst, from, n);
    dst[n] = 0;
}

void checkFile(const char* title)
{
    const char* at = std::strstr(title, "UK=");
    // The caller has already found "UK=", so at is not null here. The number is hexadecimal and
    // ends at the first other character: "UK=1F&" expects 31.
    const uint32_t expected = static_cast<uint32_t>(std::strtoul(at + 3, nullptr, 16));
    char good[kMetaSize], bad[kMetaSize];
    webpane_GetMetaValue("GOODCRC", good, sizeof good);
    webpane_GetMetaValue("BADCRC", bad, sizeof bad);
    std::vector<char> bytes;
    // A missing, unreadable or empty file counts as a mismatch and leads to the BADCRC page.
    const bool match = readWhole("sw3.cmd", &bytes) && !bytes.empty() &&
        crc_Block(bytes.data(), static_cast<uint32_t>(bytes.size())) == expected;
    const char* page = match ? good : bad;
    if (page[0])
        webpane_OpenURL(page);
}

void joinOnline(const char* title)
{
    webpane_EnableRender(0);
    GameStartSettings& g = game_StartSettings;
    g.multiplayer = 1;
    g.hostPlays = 1;
    g.host = 0;
    g.connectionType = 1;
    g.fromWebPages = 1;
    browser_DecodeParams(title, &browser_JoinTarget);
    pregame_ResetProgress();
    // Taken before the join screen is entered, so that it records the position of the screen being
    // left.
    menus_FrontEnd.returnIndex = state_GetHistoryIndex();
    // The name comes from the entry given to initwebpane. When it is empty the target is still
    // decoded, but no screen is entered.
    if (s_panel.joinScreen[0])
        state_EnterMenu(s_panel.joinScreen);
    if (ScreenState* s = state_GetCurrent())
        if (s->draw)
            s->draw();
}

} // namespace

// Writes exactly four bytes with no terminator, so out must not be used as a string. A file
// shorter than four bytes gives the fallback.
void browser_CountryCode(char out[4])
{
    std::vector<char> bytes;
    if (readWhole("CC.BIN", &bytes) && bytes.size() >= 4)
        std::memcpy(out, bytes.data(), 4);
    else
        std::memcpy(out, "usqq", 4);
}

// The caller owns *out and releases it with delete[]. When the allocation fails, *out is null and
// *length is 0.
void browser_LoadFile(const char* file, const char country[4], char** out, int32_t* length)
{
    std::vector<char> bytes;
    if (!file || !readWhole(file, &bytes)) {
        const size_t n = std::strlen(kErrorPage);
        bytes.assign(kErrorPage, kErrorPage + n);
    } else {
        // Both codes are two bytes, so the text is patched in place and keeps its length: with
        // "usqq" the first "qq" becomes "us" and later ones stay.
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == country[2] && bytes[i + 1] == country[3]) {
                bytes[i] = country[0];
                bytes[i + 1] = country[1];
                break;
            }
    }
    char* buf = new (std::nothrow) char[bytes.size() + 1];
    if (!buf) {
        *out = nullptr;
        *length = 0;
        return;
    }
    std::memcpy(buf, bytes.data(), bytes.size());
    // The terminator is extra and not counted in *length.
    buf[bytes.size()] = 0;
    *out = buf;
    *length = static_cast<int32_t>(bytes.size());
}

// The markers are looked up in a chain that stops at the first one missing: a title with "NK=" and
// "NP=" but no "NI=" leaves the service port and key empty as well.
void browser_DecodeParams(const char* title, BrowserJoinTarget* out)
{
    *out = BrowserJoinTarget{};
    if (!title)
        return;
    const char* end = nullptr;
    const char* at = after(title, "NK=", &end);
    if (!at)
        return;
    char decoded[32] = {};
    // At most 21 characters are decoded, one per key character, so the zero-filled 32-byte buffer
    // stays terminated.
    const size_t n = std::min(static_cast<size_t>(end - at), sizeof kDecodeKey - 1);
    // Each character is its distance from the key character, counted from '0': a distance of 0
    // gives '0', 9 gives '9' and 10 gives ':', which separates address and port.
    for (size_t i = 0; i < n; ++i)
        decoded[i] = static_cast<char>(at[i] - kDecodeKey[i] + '0');
    const char* colon = std::strchr(decoded, ':');
    // Without a colon the port stays empty, reads as 0 in browser_JoinOnline, and the join fails
    // there.
    if (colon) {
        copyPart(out->address, decoded, colon);
        copyPart(out->port, colon + 1, decoded + std::strlen(decoded));
    } else {
        copyPart(out->address, decoded, decoded + std::strlen(decoded));
    }
    if (!(at = after(title, "NI=", &end)))
        return;
    copyPart(out->serviceAddress, at, end);
    if (!(at = after(title, "NP=", &end)))
        return;
    copyPart(out->servicePort, at, end);
    if (!(at = after(title, "BK=", &end)))
        return;
    copyPart(out->key, at, end);
}

void initwebpane(MnuScreenEntry* entry)
{
    Panel& p = s_panel;
    mouse_RegisterHandler(browser_OnMouse, &p.mouseSlot);
    p.mouseRegistered = 1;
    mnu_SetKeyFilter(browser_OnKey);
    str_CopyN(p.joinScreen, entry ? entry->text : "", sizeof p.joinScreen);
    p.button = mnu_FindButton("SLBrowser");
    if (p.button && (p.button->flags & MNU_BUTTON_BROWSER)) {
        mnu_CreateBrowserImage(p.button);
        p.width = mnu_PixelX(mnu_ReadInt(p.button->param1));
        p.height = mnu_PixelY(mnu_ReadInt(p.button->param2));
        p.halfSize = 0;
        // A button 1280 by 960 pixels gets a 640 by 480 page.
        if (p.width > 1024) {
            p.width /= 2;
            p.height /= 2;
            p.halfSize = 1;
        }
        const MnuWindow* w = mnu_FindWindow(p.button->windowName);
        p.windowX = w ? w->x : 0;
        p.windowY = w ? w->y : 0;
        std::lock_guard<std::timed_mutex> lock(s_pageMutex);
        delete[] p.buffer;
        p.buffer = nullptr;
        if (p.width > 0 && p.height > 0)
            p.buffer = new (std::nothrow) uint32_t[static_cast<size_t>(p.width) * static_cast<size_t>(p.height)]();
        loadIntoImage();
    } else {
        p.button = nullptr;
    }
    // uninitwebpane leaves the panel itself running, so the former one is shut down here before it
    // is started at the new size.
    if (p.initialised)
        webpane_ShutDown();
    p.initialised = 1;
    // Cleared before the callbacks are set, so nothing left from the previous visit counts for
    // this one.
    s_pendingRenders = 0;
    s_titleCheck = 0;
    s_cursorKind = kNoCursor;
    webpane_InitEx2(p.width, p.height, 4);
    webpane_EnableRender(1);
    setCallbacks(true);
    char country[4];
    browser_CountryCode(country);
    char* page = nullptr;
    int32_t length = 0;
    browser_LoadFile(kStartFile, country, &page, &length);
    // The patched page goes to a second file, which keeps the placeholder in the start file for
    // the next visit.
    if (page)
        plat_WriteFileReplace(kShownFile, page, static_cast<uint32_t>(length), 0644);
    delete[] page;
    webpane_OpenURL("file://lstartup.htm");
    // Set last: the mouse handler registered above ignores events until then.
    p.active = 1;
}

// The panel is marked inactive and its callbacks are removed before the buffer goes; the lock
// keeps the release apart from a drawing in progress.
void uninitwebpane(MnuScreenEntry*)
{
    Panel& p = s_panel;
    p.active = 0;
    if (p.mouseRegistered) {
        mouse_RegisterHandler(nullptr, &p.mouseSlot);
        p.mouseRegistered = 0;
    }
    mnu_SetKeyFilter(nullptr);
    webpane_EnableRender(0);
    setCallbacks(false);
    {
        std::lock_guard<std::timed_mutex> lock(s_pageMutex);
        delete[] p.buffer;
        p.buffer = nullptr;
    }
    p.button = nullptr;
    menus_StartMusic();
}

int32_t browser_IsActive() { return s_panel.active; }

void browser_ClearOpened() { s_panel.restoreMark = 0; }

int32_t browser_TakeTitleChange()
{
    // Reading and clearing in one exchange keeps a request that arrives in between from being
    // lost. Of several requests since the last call, the latest wins, and one taken while the
    // panel is down is dropped.
    const uint32_t kind = s_cursorKind.exchange(kNoCursor);
    if (kind != kNoCursor && s_panel.active) {
        static const char* const kCursors[4] = {"HAND_CURSOR", "IBAR_CURSOR", "HOURGLASS_CURSOR", "CURSOR_1"};
        mnu_SetCursor(kCursors[kind > 3 ? 3 : kind]);
    }
    return s_titleCheck.exchange(0);
}

// Handles one command per call, the first found in the order "UC=", "UK=", "NK=".
void browser_PollTitleCommands()
{
    char title[kTitleSize];
    webpane_GetTitle(title, sizeof title);
    Panel& p = s_panel;
    if (std::strstr(title, "UC=")) {
        // The mark returns to 0 before the window is restored, so a later "UC=" can restore it
        // again; during a quit it stays 1 and the window is left alone.
        if (!p.restoreMark) {
            p.restoreMark = 1;
            if (!sys_Block.quitRequested) {
                p.restoreMark = 0;
                plat_RestoreWindow(sys_Block.window);
            }
        }
        mnu_SetTextString("tSLTitle", "SL");
    } else if (std::strstr(title, "UK=")) {
        checkFile(title);
    } else if (std::strstr(title, "NK=")) {
        joinOnline(title);
    }
}

int32_t browser_PendingRenders() { return s_pendingRenders.load(); }

int32_t browser_Render()
{
    Panel& p = s_panel;
    if (!p.buffer || !p.button || !p.button->image || !p.button->image->image)
        return 0;
    // Waits at most 1 ms for the buffer. On failure the pending count is not spent, so the frame
    // can be tried again.
    std::unique_lock<std::timed_mutex> lock(s_pageMutex, std::chrono::milliseconds(1));
    if (!lock.owns_lock() || !p.buffer)
        return 0;
    if (webpane_Render(p.buffer) == 0)
        return 0;
    loadIntoImage();
    // The caller spends one pending render for the frame drawn.
    if (s_pendingRenders > 0)
        --s_pendingRenders;
    return 1;
}

// The low byte is the key and the next one the character: 0x6141 sends key 0x41 and character
// 0x61. Press and release go out together, so the page sees no key held down.
int32_t browser_OnKey(KeyEvent event)
{
    const int32_t key = static_cast<int32_t>(event & 0xFF);
    const int32_t ch = static_cast<int32_t>((event >> 8) & 0xFF);
    if (ch == 27)
        return 0; // Escape is the menu's
    webpane_OnKeyDown(key);
    if (ch)
        webpane_OnChar(ch);
    webpane_OnKeyUp(key);
    return 1;
}

void browser_OnMouse(uint32_t event, uint32_t buttons)
{
    Panel& p = s_panel;
    if (!p.active || p.width <= 0 || p.height <= 0)
        return;
    // The window's origin is in design units, so it is subtracted in that space before converting
    // back to pixels.
    int32_t x = mnu_PixelX(mnu_DesignX(mouse_Block.x) - p.windowX);
    int32_t y = mnu_PixelY(mnu_DesignY(mouse_Block.y) - p.windowY);
    if (p.halfSize) {
        x >>= 1;
        y >>= 1;
    }
    uint32_t flags = 0;
    switch (event) {
    case MOUSE_MOVE:
        flags = WEBPANE_MOVE | ((buttons & 1) ? WEBPANE_LEFT_DOWN : 0u) | ((buttons & 2) ? WEBPANE_RIGHT_DOWN : 0u);
        break;
    case MOUSE_LDOWN:
        flags = WEBPANE_LEFT_DOWN;
        break;
    case MOUSE_LUP:
        flags = WEBPANE_LEFT_UP;
        break;
    case MOUSE_RDOWN:
        flags = WEBPANE_RIGHT_DOWN;
        break;
    case MOUSE_RUP:
        flags = WEBPANE_RIGHT_UP;
        break;
    default:
        break;
    }
    webpane_OnMouse(x, y, flags);
}

int32_t browser_GetCookie(const char* name, char* buf, int32_t size) { return webpane_GetCookieValue(name, buf, size); }

int32_t browser_GetCookies(const char* pattern, char* buf, int32_t size)
{
    return webpane_GetCookieBufferData(pattern, buf, size);
}

int32_t browser_JoinOnline(int32_t (*escape)())
{
    const BrowserJoinTarget& t = browser_JoinTarget;
    const uint32_t port = static_cast<uint32_t>(std::strtoul(t.port, nullptr, 10));
    // The port must be 1 to 65535; text that is not a number reads as 0 and is refused before
    // connecting.
    if (!t.address[0] || port == 0 || port > 0xFFFF || !client_Connect(1, 0, 0, t.address, port))
        return 1;
    // The service's protection, when the page gave all of it.
    uint32_t service = 0, server = 0;
    const char* rest = nullptr;
    // Both addresses must also parse as IPv4; otherwise the join goes on without protection.
    const bool protect = t.serviceAddress[0] && t.servicePort[0] && t.key[0] &&
        txt_ParseIPv4(t.serviceAddress, &service, &rest) && txt_ParseIPv4(t.address, &server, &rest);
    if (protect) {
        net_ClearBaffleSetSkyloomInfo(service, static_cast<uint32_t>(std::strtoul(t.servicePort, nullptr, 10)));
        net_ClearBaffleSetGameServerInfo(server, port);
        net_ClearBaffleSetSkyloomBaffleKey(static_cast<uint32_t>(std::strtoul(t.key, nullptr, 10)));
    }
    // Written in both cases, so the setting of an earlier join does not carry over.
    net_ClearBaffleClientEnabled(protect ? 1 : 0);
    // Old entries must go first, or the loop below would take one of them for the server's answer.
    net_ClearSessions();
    const uint32_t start = plat_GetTickCount();
    for (;;) {
        net_EnumSessions();
        sys_PumpMessages();
        if (net_State.sessionCount > 0)
            break;
        if ((escape && escape()) || plat_GetTickCount() - start > 20000)
            return 2;
        plat_Sleep(5);
    }
    mp_SelectSession(0);
    return 0;
}

// The name stays as it was when the cookie yields nothing; the two cookie buffers are read even
// without a playerName.
void browser_TakeStartCookies(char* playerName, int32_t size)
{
    char name[15];
    if (playerName && size > 0 && browser_GetCookie("CHAR", name, sizeof name) > 0)
        str_CopyN(playerName, name, size);
    browser_GetCookies("SL*", browser_StartCookies.sl, sizeof browser_StartCookies.sl);
    browser_GetCookies("PUB*", browser_StartCookies.pub, sizeof browser_StartCookies.pub);
}
