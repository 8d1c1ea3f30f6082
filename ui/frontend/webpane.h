#pragma once
// The in-game web panel: the online service's pages in a menu screen's "SLBrowser"
// button, with the mouse and keys forwarded and the commands of a page's title acted on.
// The panel's callbacks may come from its own thread: they only count renders, raise
// the title check and note the cursor kind; everything else runs on the main thread.
#include <cstdint>

#include "foundation/input/kbd.h"

struct MnuScreenEntry;

// The join target of an "NK=" title (fields of 31 characters): the game server's address
// and port, the service's address ("NI=") and port ("NP="), the protection key ("BK=").
struct BrowserJoinTarget {
    char address[32], port[32], serviceAddress[32], servicePort[32], key[32], spare[32];
};
extern BrowserJoinTarget browser_JoinTarget;

// Rows initwebpane (with the screen's entry) and uninitwebpane.
void initwebpane(MnuScreenEntry* entry);
void uninitwebpane(MnuScreenEntry* entry);
// 1 while the panel screen is up.
int32_t browser_IsActive();
// The pre-game abort: the panel is no longer counted as opened for this game.
void browser_ClearOpened();

// 1 once when the page title changed (the flag is cleared); also applies the cursor the
// panel asked for.
int32_t browser_TakeTitleChange();
// Acts on the page title's commands "UC=", "UK=", "NK=".
void browser_PollTitleCommands();
// Pages waiting to be drawn, and drawing one: 1 when drawn (one pending render is then spent).
int32_t browser_PendingRenders();
int32_t browser_Render();

// The menu key filter and the mouse handler while the panel is up.
int32_t browser_OnKey(KeyEvent event);
void browser_OnMouse(uint32_t event, uint32_t buttons);

// The start page with the first placeholder (the code's last two characters) replaced by
// the code's first two; a fixed error page when the file cannot be read whole. The bytes.
void browser_LoadFile(const char* file, const char country[4], char** out, int32_t* length);
// Decodes an "NK=" title into the join target's fields.
void browser_DecodeParams(const char* title, BrowserJoinTarget* out);
// The code of "CC.BIN" (its first 4 bytes) or "usqq".
void browser_CountryCode(char out[4]);

// Connects to the join target's game server and waits (up to 20 s, or until escape() is
// non-zero) for its session, which becomes the selected one: 0; 1 no connection; 2 no session.
int32_t browser_JoinOnline(int32_t (*escape)());

// For the game-start set-up of a game started from the pages: the cookie "CHAR" (15 bytes)
// and the cookies "SL*" and "PUB*" (2048 bytes each); the bytes stored.
int32_t browser_GetCookie(const char* name, char* buf, int32_t size);
int32_t browser_GetCookies(const char* pattern, char* buf, int32_t size);
// The game-start set-up's reads: "CHAR" replaces the name when it is not empty; "SL*" and
// "PUB*" fill browser_StartCookies.
struct BrowserStartCookies {
    char sl[2048], pub[2048];
};
extern BrowserStartCookies browser_StartCookies;
void browser_TakeStartCookies(char* playerName, int32_t size);
