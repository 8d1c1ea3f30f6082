#pragma once
// The HTML panel: fetches pages (libcurl, with its cookie engine), lays them out and
// draws them (litehtml) into a caller's 32-bit pixel buffer with the system's fonts,
// and takes mouse and key input. Pages load on the panel's own thread; the callbacks
// may run there, so they must only touch words. Every other call is main-thread only.
#include <cstdint>

enum : int32_t {
    WEBPANE_CB_PAGE_CHANGED = 1, // a new page is in (its title may carry commands)
    WEBPANE_CB_CURSOR = 2,       // argument: 0 hand, 1 text bar, 2 hourglass
    WEBPANE_CB_CURSOR_RESET = 3,
    WEBPANE_CB_RENDER = 5, // the page wants drawing again
    WEBPANE_CALLBACKS = 6,
};
using WebpaneCallback = void (*)(int32_t argument);

// Mouse button flags of webpane_OnMouse.
enum : uint32_t {
    WEBPANE_LEFT_DOWN = 0x01,
    WEBPANE_LEFT_UP = 0x02,
    WEBPANE_RIGHT_DOWN = 0x04,
    WEBPANE_RIGHT_UP = 0x08,
    WEBPANE_MOVE = 0x10, // with 0x01 / 0x04 while those buttons are held
};

// Starts the panel for pages of width x height pixels of bytesPerPixel (4 only):
// 0, or -1 for a bad size or when the fetcher cannot start.
int32_t webpane_InitEx2(int32_t width, int32_t height, int32_t bytesPerPixel);
// Stops the fetcher and drops the page, the callbacks and the cookies.
void webpane_ShutDown();
void webpane_EnableRender(int32_t on);
// number 1, 2, 3 or 5; a null function clears the slot.
void webpane_SetCallback(int32_t number, WebpaneCallback fn);
// Loads a page: "http://", "https://" or "file://" (a relative file path is in the
// working folder). 0 queued, -1 refused.
int32_t webpane_OpenURL(const char* url);
// Draws the current page into width x height pixels 0xAARRGGBB: 1 drawn, 0 when rendering
// is off, no page is in or the panel is not started.
int32_t webpane_Render(uint32_t* pixels);
// The current page's title into buf (size bytes, cut, terminated); its length.
int32_t webpane_GetTitle(char* buf, int32_t size);
// The content of the page's <meta name="..."> (name without regard to case); its length,
// 0 when there is none.
int32_t webpane_GetMetaValue(const char* name, char* buf, int32_t size);
void webpane_OnMouse(int32_t x, int32_t y, uint32_t flags);
// Virtual-key codes (Up, Down, Page Up, Page Down, Home and End scroll the page).
void webpane_OnKeyDown(int32_t key);
void webpane_OnKeyUp(int32_t key);
void webpane_OnChar(int32_t ch);
// The value of the cookie named exactly so, cut to size - 1: its length, 0 for none.
int32_t webpane_GetCookieValue(const char* name, char* buf, int32_t size);
// Every cookie whose name matches the pattern (a trailing '*' matches any rest), as
// "name=value" items ended by ';', cut to size - 1 and terminated: the bytes stored.
int32_t webpane_GetCookieBufferData(const char* pattern, char* buf, int32_t size);
// 1 while a page is being fetched.
int32_t webpane_Busy();
