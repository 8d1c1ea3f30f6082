#pragma once
// The rearming point: pads of item id 4356 on which the player's helicopter
// is repaired and rearmed, and the rearming menu laid out by "farppos.def".
// Main thread only; the layout and the menu state are renewed at every
// mission start (farp_LoadLayout).
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct DefTokens;
struct HudImage;

enum : int32_t { FARP_PIECES = 9, FARP_ICONS = 17, FARP_HARDPOINTS = 14, FARP_ROWS = 8 };

struct FarpLayout {
    int32_t x, y, width, height; // virtual screen of 1024x768
    uint32_t panelColour, fontColour, highlightColour, grayedColour;
    int32_t count[4][2]; // Hydra, Stinger, Hellfire, hard points
    int32_t hardpoint[FARP_HARDPOINTS][2];
    int32_t icon[FARP_ICONS][2];
    HudImage* piece[FARP_PIECES];
    char pieceName[FARP_PIECES][13];
};

struct FarpMenu {
    uint32_t wingsShown;
    uint32_t cursor; // 0..7
    uint32_t counts[4];
    uint8_t keptKinds[14];
    uint32_t shownKinds[14];
};

extern FarpLayout farp_Layout;
extern FarpMenu farp_Menu;
// Non-zero while the player uses the rearming menu (the in-menu flag).
extern int32_t farp_PlayerRearming;

// Clears the rearming-point state and reads "farppos.def".
void farp_LoadLayout();
// The line handler of "farppos.def"; always 0. Lines whose index is outside
// its table are skipped.
int32_t farp_ParseLine(DefTokens* tokens, int32_t line);
// The screen images named in the layout.
void farp_LoadImages();
// Looks up and enables the pad item type; the multiplayer flag.
int32_t farp_EnableItem();
// The pad item type's index (0 none).
int32_t farp_PadItem();

// 65536 = 87.5 units plus the nearest pad's radius away; 0x7FFFFFFF without a
// pad or for any helicopter but the player's.
int32_t farp_PadDistance(dcb* helicopter);
// The nearest pad (any pad, the last used too): 1 with its position and the pad, 0 without one.
int32_t farp_FindNearestPad(GameVector* position, dcb** pad);
void farp_TryEnter(dcb* helicopter);
void farp_QuickService(dcb* helicopter);
void farp_ReleasePad(dcb* helicopter);
// 1 when already in the menu, else 0.
int32_t farp_Enter(dcb* helicopter);
void farp_Leave(dcb* helicopter);
// op 1 adds a station, -1 empties the last, 0 empties all of the kind; 1 when something changed.
int32_t farp_ChangeHydra(dcb* helicopter, int32_t op);
int32_t farp_ChangeStinger(dcb* helicopter, int32_t op);
int32_t farp_ChangeHellfire(dcb* helicopter, int32_t op);
// The menu's key handler: non-zero when it took the command.
int32_t farp_HandleKey(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
// Drawn every frame by the HUD; nothing outside the menu.
void farp_DrawMenu();
// 1 for a pad, but in a multiplayer game not the last used one.
int32_t farp_IsFarp(const dcb* object);
// The last used pad (multiplayer), none at start.
dcb* farp_LastPad();
