#pragma once
// The head-up display: its layout from "hudfx.def" and "hudpos.def", the
// declutter level and blink timers, its pictures and cockpit displays, and the
// frame drawn over the world each in-game frame. Main thread only.
#include <cstdint>

#include "foundation/text/def.h"
#include "foundation/types.h"

class GMaterial;
class GImage;
class GTarget;
struct ModelRecord;
struct dcb;
struct WeaponDef;
struct WeaponState;

// ---- the switch
// Bit 1 (value 2) enables drawing; 3 at start. "/NOHUD" stores 0.
extern int32_t hud_Enabled;
void hud_SetEnabled(int32_t value);
// Command 128: 0 when above 0, else 3.
void hud_ToggleEnabled();

// ---- layout (filled only by the reader of "hudpos.def")
enum : int32_t { HUD_MODELS = 9, HUD_GROUPS = 21, HUD_TIMERS = 16, HUD_STANCES = 4, HUD_PLATES = 8 };
enum : int32_t {
    HUD_GROUP_MSNTITLE = 0,
    HUD_GROUP_DMGBAR = 7,
    HUD_GROUP_WPNGRP = 8,
    HUD_GROUP_XHAIRS = 14,
    HUD_GROUP_SPINMAP = 18,
    HUD_GROUP_TEAMID = 20,
};

struct HudModelSlot {
    char name[16];      // at most 15 characters
    ModelRecord* model; // none = not loaded
};
extern HudModelSlot hud_Models[HUD_MODELS];

struct HudPicturePos {
    int32_t x, y;
    char file[13];
};

struct HudLayout {
    int32_t spinMapX1, spinMapX2, spinMapY1, spinMapY2;
    int32_t targetCamX1, targetCamX2, targetCamY1, targetCamY2;
    int32_t chLine;
    int32_t wipX, wipY;
    int32_t ammoCountX, ammoCountY;
    int32_t wpnIconX, wpnIconY;
    int32_t tmodeX, tmodeY, lmodeX, lmodeY, mtcX, mtcY, bayX, bayY, gearX, gearY, targetsX, targetsY;
    int32_t aglRadius, aglTlx, aglBrx, aglY, aglLen, rocLen, vvr, vvx, vvy, vvLen, landWidth, landX, landY, wpdX, wpdY,
        farpInfoX, farpInfoY, targetNameX, targetNameY;
    int32_t titleX, titleY;
    int32_t ctr, hdtY1, hdtY2, hdtFov, wpc, ti, tity, tiby, gsXPos, gsYPos;
    int32_t baseAlpha, highAlpha, fadeTime; // opacities 0..255, fade in updates
    int32_t clipDX, clipDY;
    int32_t slotX, slotXStep, slotY, slotYStep;
    HudPicturePos stance[HUD_STANCES];
    int32_t stanceX, stanceY;
    char ahzFront[12], ahzBack[12];
    int32_t teamX, teamY;
    int32_t healthX, healthY, healthW, healthH;
    int32_t stateDX, stateDY;
    HudPicturePos statePlate[HUD_PLATES];
    char weaponPlate[HUD_PLATES][13];
    int32_t loadout[7][3]; // ldo_cannon .. ldo_flares, then ldo_efamsempty (two values)
};
extern HudLayout hud_Layout;

extern uint8_t hud_DeclutterMask[HUD_GROUPS]; // bit k: shown at level k
extern int32_t hud_GroupVisible[HUD_GROUPS];
extern uint32_t hud_BlinkTimers[HUD_TIMERS];

// Mission start, before the HUD pictures load: both files, the models, the lock sound.
void hud_Init();
// Per-line readers of the two files for def_LoadFile; always 0 (go on).
int32_t hud_ReadFxKey(DefTokens* tokens, int32_t line);
int32_t hud_ReadPosKey(DefTokens* tokens, int32_t line);
// Stores the level (the game settings' hud_detail) and recomputes the 21 visibility flags for it.
void hud_SetDeclutterLevel(int32_t level);
// Mission action 37: blink timer index runs for value updates; the groups of level 0 show,
// the stored level stays. An index outside 0..15 is ignored.
void hud_SetMissionValue(int32_t index, uint32_t value);
// Whether an element bound to the timer is drawn now (0, or bit 4 set).
inline bool hud_TimerAllows(int32_t index) { return (hud_BlinkTimers[index] & 16) || !hud_BlinkTimers[index]; }
// Lowers the running timers by the updates passed, none below 0.
void hud_LowerTimers(uint32_t passed);

// ---- pictures, targets and cockpit displays
struct HudImage {
    GMaterial* material; // none = not loaded
    int32_t width, height;
};
extern HudImage hud_LockMark, hud_FriendlyLockMark, hud_MfdImage;
extern HudImage hud_StanceImages[HUD_STANCES], hud_WeaponImages[HUD_PLATES];
extern GImage* hud_SymbolSheet;
extern GTarget *hud_TargetA, *hud_TargetB;

void hud_CreateTargets();
void hud_DestroyTargets();
void hud_LoadTextures();
// Releases the symbol sheet and every picture of the HUD, those of hud_LoadIcon included.
void hud_FreeTextures();
// The four display quads from the cockpit object's model points "MFD_%1ld_%1ld".
void hud_InitMfd();
// The object whose model carries the cockpit displays: the helicopter the player flies, else the player.
dcb* hud_CockpitObject();
// Builds the quads again when the cockpit object's model is not the one they were built from
// (the player boards or leaves a helicopter).
void hud_RefreshMfd();
// Displays 1, 3 and 4 in the world over the cockpit (display 2 is not drawn); display 1 under blink timer 6.
void hud_DrawCockpitDisplays();
// Forgets the nine models and the lock marks.
void hud_ResetState();

struct HudMfdVertex {
    float x, y, z;
    uint32_t diffuse, specular;
    float u, v;
};
extern HudMfdVertex hud_Mfd[4][4];

// A TGA or PCX file (by extension) as a texture; a PCX becomes a white alpha mask. None on failure.
class GTexture;
GTexture* hud_LoadTextureFile(const char* file, int32_t* width, int32_t* height);
// A weapon picture kept by the HUD until the mission ends; none when the file is missing or fails.
HudImage* hud_LoadIcon(const char* file);
// A picture file as a new image (TGA by extension, else PCX; bit 21 of extra makes a PCX a mask).
GImage* hud_LoadImageFile(const char* file, uint32_t imageFlags, uint32_t extraFlags);

// ---- the status record of the local player, refilled every HUD frame
struct HudTargetInfo {
    int32_t lockColour, targetLocked, targetDim;
    int32_t magazines, rounds; // -1 = no count / none
    int32_t stance;            // 0..3
    Fixed16 health;            // 0..1.0
    dcb* object;
    const WeaponDef* weapon;
    int32_t picture; // 0..7
    dcb* target;
    uint8_t team, roundMode;
    WeaponState* weaponState;
    int32_t waypoint; // next waypoint number, 0 = none
    int32_t waypointX, waypointY;
};
extern HudTargetInfo hud_Target;

// ---- the hit-point meter
// Once per update (player_SmoothMeter): the hit points the HUD shows move toward the local
// player's by at most 10; the first step of a mission takes them at once.
void hud_SmoothMeter();
// The hit points shown: the meter, or the player's own before its first step.
int32_t hud_ShownHitPoints();

// ---- the frame
// 1 when the HUD was drawn, 0 when skipped.
int32_t hud_Draw();
void hud_DrawElements(dcb* player);
void hud_DrawMessages();
// The material on the virtual rectangle (x, y, width, height); nothing without a material.
void hud_DrawBar(int32_t x, int32_t y, int32_t texWidth, int32_t texHeight, int32_t width, int32_t height,
                 GMaterial* material, uint32_t colour);
// Centred on (x, y); pushed back inside the virtual screen and drawn orange when it leaves it.
void hud_DrawImageCentred(int32_t x, int32_t y, int32_t width, int32_t height, GMaterial* material, uint32_t colour);
// The medic cross in the pixel square: three quads, flags 0x700000 (0x400000 when alphaMode is not 0).
void hud_DrawMedicCross(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alphaMode);
// Camera-space point (16.16, x ahead) to screen pixels in place; 1 when moved or behind the viewer.
int32_t hud_ProjectToScreen(const GameVector& point, GameVector* out);

// ---- world-space drawing, shared with the debug markers and the squads
// Lines in the main view (render_MainView), drawn on the screen: call them inside the frame.
// Age 0 draws opaque, 1 to 255 with alpha 256 - age, 256 or more nothing.
// The line from a to b; 1 when drawn.
int32_t hud_DrawWorldLine(const GameVector& a, const GameVector& b, uint32_t colour, int32_t age);
// The line from a to b with an arrowhead near b.
void hud_DrawWorldMarker(const GameVector& a, const GameVector& b, uint32_t colour, int32_t age);
// Eight segments round the centre in the horizontal plane; the number drawn.
int32_t hud_DrawWorldCircle(const GameVector& centre, Fixed16 radius, uint32_t colour, int32_t age);

// The tutorial's question of the HUD's display mode: byte index (0..3) of the HUD switch,
// little-endian; bit 0 of byte 0 is set while the HUD is on.
uint8_t hud_DisplayModeByte(int32_t index);

// ---- the maps
enum : int32_t { HUD_MAP_BATCH = 512 };
// Map symbol batches: screen vertices added by symbols and footprints, drawn by hud_MapFlush.
uint32_t hud_MapTriangleCount();
uint32_t hud_MapLineCount();
// Adds the vertices; a batch that would pass 512 is flushed first. False when more than 512 are given.
bool hud_MapAddTriangles(const struct GhwScreenVertex* v, uint32_t count);
bool hud_MapAddLines(const struct GhwScreenVertex* v, uint32_t count);
void hud_MapFlush();
void hud_DrawSpinMap(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t background);
// The spawn map, north up, the world rectangle (16.16) choosing its centre and scale; spawn points get letters.
void hud_DrawMovingMap(Fixed16 x0, Fixed16 y0, Fixed16 x1, Fixed16 y1);
// One object's symbol on the map set up last, in the pixel rectangle {x0, y0, x1, y1}.
void hud_MapDrawObject(dcb* object, const int32_t* rect, BinAngle heading);
// A building's footprint on the map set up last, into the batches: the upward faces of its
// model's solid occluders in the team's colour, and their outline. The map's own turn places it.
void hud_MapDrawFootprint(const dcb* object);
