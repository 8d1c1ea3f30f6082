#pragma once
// The command map: a full-screen page over the running mission with six tabs
// (map view, voice, players, team, weapons, mission), its own small controls
// (text and image buttons, scroll bars, list rows) and the map view with its
// world-to-screen transform, grid labels, picking, scrolling, zoom and
// waypoints. Coordinates are screen pixels unless a function says virtual
// (1024 x 768). Main thread only.
#include "foundation/types.h"

#include <cstddef>
#include <cstdint>

struct dcb;
struct ScreenRect;
class GMaterial;

constexpr int32_t CMAP_TABS = 6;
constexpr int32_t CMAP_CONTROLS = 256;
constexpr int32_t CMAP_SCROLLS = 16;
constexpr int32_t CMAP_ICONS = 512;
constexpr int32_t CMAP_LIST_ROWS = 32;
constexpr Fixed16 CMAP_OFFSET_LIMIT = 0x4000000; // 1024 world units each way
constexpr int32_t CMAP_ZOOM_MIN = 0x4000;
constexpr int32_t CMAP_ZOOM_MAX = 0x39999; // the "-" button's limit (command 361 allows 0x40000)

enum : int32_t {
    CMAP_TAB_MAP = 0,
    CMAP_TAB_VOICE,
    CMAP_TAB_PLAYERS,
    CMAP_TAB_TEAM,
    CMAP_TAB_WEAPONS,
    CMAP_TAB_MISSION
};

// Control flags.
enum : uint32_t {
    CMAPF_TEXT = 0x1,
    CMAPF_IMAGE = 0x4,
    CMAPF_CENTRE = 0x20,
    CMAPF_RIGHT = 0x40,
    CMAPF_NOOUTLINE = 0x80,
    CMAPF_DISABLED = 0x100,
    CMAPF_TOGGLE = 0x200,
    CMAPF_PRESSED = 0x1000,
};
constexpr uint32_t CMAP_TEXT_COLOUR = 0x009600;
constexpr uint32_t CMAP_ON_COLOUR = 0x00FF00;
constexpr uint32_t CMAP_OFF_COLOUR = 0x004B00;

// A texture of four cells across: cell n spans u n x 0.25 .. (n + 1) x 0.25.
struct CmapImage {
    GMaterial* material; // none = drawn as an outline
    int32_t width, height;
};

// (control, repeat count of a held press)
using CmapClickProc = void (*)(int32_t control, int32_t repeat);
struct CmapControl {
    uint8_t inUse;
    char label[32];
    const CmapImage* image;
    int32_t state; // toggle on/off, or the image cell
    uint8_t hover;
    uint32_t flags;
    int32_t left, top, right, bottom;
    CmapClickProc click, idle;
    int32_t owner; // the scroll bar, list row or tab value it belongs to
    int32_t group; // 0 tab controls, 2 waypoint list, 3 selection panel
};
extern CmapControl cmap_Controls[CMAP_CONTROLS];

struct CmapScroll {
    uint8_t inUse;
    int32_t left, top, right, bottom;
    int32_t up, down, above, thumb, below; // control slots
    int32_t minimum, maximum, page, position;
    void (*change)(int32_t bar);
};
extern CmapScroll cmap_Scrolls[CMAP_SCROLLS];

struct CmapState {
    int32_t tab; // -1 none
    int32_t cursorX, cursorY;
    int32_t baseX, baseY; // the cursor when the mouse was last centred
    uint32_t click;       // bit 0: a left click this frame
    int32_t cursorShape;  // 1 dragging, 2 normal, 3 placing a waypoint
    int32_t listScroll[CMAP_TABS];
    dcb* selected;
    dcb* dragged;
    int32_t anchorX, anchorY;
    int32_t placing;
    int32_t waypointList;
    int32_t built;   // the tab's controls exist
    int32_t lastHit; // control under the cursor last frame (-1)
    int32_t repeat;  // frames the left button was held on it
    int32_t pressX, pressY;
    int32_t rightHeld;
};
extern CmapState cmap_State;

struct CmapView {
    Fixed16 offsetX, offsetY;
    int32_t imageMode; // 0 or 1
    uint8_t grid, names, people, waypoints, vehicles, buildings, extra;
};
extern CmapView cmap_View;

// The map images (modes 0 and 1) and the button and tab pictures.
extern CmapImage cmap_MapImages[2], cmap_ButtonImage, cmap_TabImage;

// ---- screen
// Mission start: view offset 0, list positions 0, the current tab left, every
// control and scroll bar removed, selection and waypoint list cleared.
void cmap_Init();
// A different tab: the current one is left, controls and scroll bars go, the tab's enter runs.
void cmap_Open(int32_t tab);
// Mission start's pictures: "cmapimg0.tga", "cmapimg1.tga", "cmapbtn.tga", "cmaptab.tga".
void cmap_LoadTextures();
// Mission end: every picture of the map released.
void cmap_FreeTextures();
// Event 1 moves the cursor (640 x 480 units scaled to the screen, clamped),
// event 2 is a left click.
void cmap_OnMouse(uint32_t event, uint32_t buttons);
// The in-game 2D layer: while the map is open, the page, its tab and the map input.
void cmap_DrawFrame();
// The page and the current tab on the screen, with this frame's input.
void cmap_DrawScreen(const ScreenRect* screen);
// The text of a table entry: "!text" as written, else the "Cmap" text of the id (the id when missing).
const char* cmap_Text(const char* id);

// ---- controls
// Takes the last free slot; -1 when all 256 are in use. Text controls are as wide
// as their text plus margins and as high as the font plus 2, scaled by width / 800.
int32_t cmap_CreateControl(const ScreenRect* screen, const char* label, int32_t x, int32_t y, CmapClickProc click);
void cmap_SizeControl(int32_t control, int32_t width, int32_t height);
void cmap_DrawControls(const ScreenRect* screen);
// Once per frame: hover, press (click function with the repeat count) and idle.
void cmap_HitTest();
void cmap_RemoveControls(); // with every scroll bar
void cmap_RemoveGroup(int32_t group);
int32_t cmap_ControlCount();

// ---- scroll bars
// A bar at x, y of the height given, range 0..0 page 1; -1 when none is free.
int32_t cmap_CreateScroll(const ScreenRect* screen, int32_t x, int32_t y, int32_t height, void (*change)(int32_t bar));
void cmap_SetScrollRange(int32_t bar, int32_t minimum, int32_t maximum, int32_t page, int32_t position);
void cmap_LayoutScroll(int32_t bar);
void cmap_DrawScrolls(const ScreenRect* screen);
// The click function of the five controls of a bar.
void cmap_ScrollClick(int32_t control, int32_t repeat);
void cmap_RemoveScrolls();

// ---- the map view
struct CmapTransform {
    Fixed16 cx, cy; // world centre
    int32_t sx, sy; // screen centre
    int32_t left, top, right, bottom;
    int64_t k; // 16.16 world units per pixel
    int64_t h; // half-range, 16.16
    int32_t iconSize;
};
// Rectangle in virtual units; zoom 16.16.
CmapTransform cmap_MakeTransform(const ScreenRect* screen, Fixed16 cx, Fixed16 cy, int32_t zoom, int32_t x, int32_t y,
                                 int32_t w, int32_t h, int32_t large);
void cmap_WorldToScreen(const CmapTransform& t, Fixed16 wx, Fixed16 wy, int32_t* px, int32_t* py);
// Picked positions are whole world units.
void cmap_ScreenToWorld(const CmapTransform& t, int32_t px, int32_t py, Fixed16* wx, Fixed16* wy);
// "K11" for the world origin: column letters from 1000 units west, rows from 1000 units north.
void cmap_GridLabel(Fixed16 x, Fixed16 y, char* out, size_t size);
// The icon of the last map draw nearest the point (squared distance below 1000), or none.
dcb* cmap_NearestIcon(int32_t x, int32_t y);
int32_t cmap_IconCount();
void cmap_DrawMap(const ScreenRect* screen, Fixed16 cx, Fixed16 cy, int32_t zoom, int32_t x, int32_t y, int32_t w,
                  int32_t h, int32_t grid, int32_t large, uint32_t mask);
// The map tab's filter mask.
uint32_t cmap_FilterMask();
// The buttons of the map tab.
void cmap_ZoomIn();
void cmap_ZoomOut();
void cmap_Recentre();
// The view offset moved by the world difference, each axis kept within ±1024 units.
void cmap_MoveView(Fixed16 dx, Fixed16 dy);
// The map tab's draw and its area input (tab 0).
void cmap_MapTabDraw(const ScreenRect* screen);
void cmap_MapTabInput(const ScreenRect* screen);
// The selection panel of the selected object (group 3) at (684, 200).
void cmap_BuildSelectionPanel(const ScreenRect* screen);

// ---- the other tabs
void cmap_VoiceTabDraw(const ScreenRect* screen);
void cmap_PlayerTabDraw(const ScreenRect* screen);
void cmap_TeamTabDraw(const ScreenRect* screen);
void cmap_WeaponTabEnter();
void cmap_WeaponTabDraw(const ScreenRect* screen);
void cmap_MissionTabEnter();
void cmap_MissionTabDraw(const ScreenRect* screen);
// The settings text of a game type ("CMAP_SETTINGS" alone outside 0..8).
void cmap_BuildSettingsText(int32_t gameType, char* out, size_t size);
const char* cmap_SettingsText();
// Removes every group in braces (an opening brace, up to 35 characters, a closing brace).
void cmap_StripBraces(char* text);
// Plans: role 0..4, position 0..4 (0 = none); choosing one sends the plan text (message 21).
void cmap_ChooseRole(int32_t role);
void cmap_ChoosePosition(int32_t position);
const char* cmap_PlanText();
// The team's name key of section "Client", as the HUD names teams.
const char* cmap_TeamKey(int32_t team);
// Rows of pool 0 for the lists: network players only, the player's team only, without the player.
int32_t cmap_BuildPlayerRows(dcb** rows, int32_t skip, int32_t netOnly, int32_t teamOnly, int32_t exceptPlayer);
// Recipient list of the selected waypoint (after "CMAP_BTN_SENDTO").
void cmap_DrawRecipients(const ScreenRect* screen);
// Sends the selected waypoint (message 23) to slot, 65535 for everyone.
void cmap_SendWaypoint(int32_t slot);
void cmap_ResetTabs();
