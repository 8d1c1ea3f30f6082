#pragma once
// The cinematic player: an ordered list of timed events (camera moves, cuts and
// cross-fades, image fades, letterbox bars, typed captions) advanced once per
// game update while it plays, drawn by the in-game frame from its own cameras.
// The mission epilog is built from the same events. Main thread only.
#include "foundation/types.h"

#include <cstdint>

class CineEvent;
class GFont;
class GTarget;
class GMaterial;

// 1 while the player skips a cinematic or a dialog line: the main loop then
// runs ticks back to back and draws nothing. The player clears it when the
// cinematic ends.
extern int32_t cine_SkipActive;

enum : int32_t {
    CINE_CAMERAS = 4,
    CINE_FONT_SLOTS = 16,
    CINE_TARGET_WIDTH = 512,
    CINE_TARGET_HEIGHT = 256,
    CINE_FOV_DEFAULT = 0x500000, // 80 degrees, Fixed16
    CINE_EDITOR_USE_SYSTEM_EVENTS = 2,
};

struct CineFontSlot {
    char face[256];
    int32_t pointSize;
    int32_t style;
    GFont* font; // made by the first event that needs it, released by the player
};

// The player's state; the event kinds read and write it.
struct CineState {
    int32_t playing;
    int32_t clock; // ticks (game updates), -1 after a rewind
    int64_t lastEnd;
    int32_t primaryCamera, savedPrimaryCamera, secondaryCamera; // 0..3, 0 = the game's view
    int32_t editFadeOn;
    float editFadeAmount;
    Placement camera[CINE_CAMERAS];
    Placement lookAhead[CINE_CAMERAS];
    int32_t lookAheadFlag[CINE_CAMERAS];
    Fixed16 primaryFov, secondaryFov;
    int32_t view[4]; // left, top, right, bottom (one past) in screen pixels
    float topBar[4], bottomBar[4], fadeArea[4];
    float letterboxAmount;
    int32_t letterboxAnimating, letterboxFull;
    int32_t fadeOn;
    uint32_t fadeColour; // RGB
    float fadeAlpha;
    int32_t frameDrawn;
    GTarget* target;
    GMaterial* targetMaterial;
    CineFontSlot fonts[CINE_FONT_SLOTS];
    uint32_t editorFlags;
    int32_t epilogMode, epilogPhase;
    int32_t whiteOutDone;
    CineEvent* head;
    CineEvent* tail;
    int32_t count;
};
extern CineState cine_State;

// Back to the state of a fresh program: no events, no fonts, no target, slot 0
// "Courier New" 20 bold and shadowed. Program start and tests.
void cine_Init();

// The cinematic render target (512 x 256) and its material; its release.
void cine_CreateTarget();
void cine_DestroyTarget();
// Stops and destroys every event and releases every slot font.
void cine_FreeAll();
// Loads the current mission's cinematic ("<mission>.cin"; none in multiplayer).
void cine_LoadForMission();
void cine_ResetClock();
// One game update: advances the events (and the epilog) while playing.
void cine_Tick();
// Advances the clock one tick and runs the events' Begin, Update and Finish.
void cine_UpdateEvents();
// The end test: false once the clock has passed the last event's end (which
// ends playing and the skip), or when nothing plays.
bool cine_IsPlaying();
// Playing and the primary camera is not 0: the cinematic owns the view.
bool cine_IsCameraActive();
// The sound listener's placement while a cinematic plays.
void cine_GetViewPlacement(Placement* out);
// The in-game frame's three steps while a cinematic plays: the off-screen
// work, the 3D world from the primary camera inside the scene, the 2D parts.
void cine_RenderFrame();
void cine_DrawWorld();
void cine_Draw2D();
// While playing: asks the main loop to run ticks without drawing until it ends.
void cine_RequestSkip();
// Frees every event, loads the mission's cinematic, rewinds its clock and
// advances it one update.
void cine_ReloadForMission();
// Offered every executed player command: non-zero when the cinematic took it.
int32_t cine_HandleKey(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
// The camera move (kind 3) of that camera used for field-of-view lookups; null when none.
CineEvent* cine_FindCameraMove(int32_t camera);
// Both fields of view back to 80 degrees, then from the moves of the primary
// and the secondary camera.
void cine_RefreshFovs();
// Destroys every system event except camera motions (no Stop).
void cine_RemoveSystemEvents();
// Stops and destroys all events, releases slot font 0, primary cameras 0.
void cine_Clear();
// Stops and destroys all events (no font released).
void cine_DestroyEvents();
// Releases the font of one slot.
void cine_ReleaseSlotFont(int32_t slot);
// Calls Reset on every event from the head.
void cine_ResetEvents();
// Largest start + duration over the list (0 when empty).
int64_t cine_LastEnd();
// The view rectangle from the current viewport, and the bars and fade area.
void cine_Layout();
// A point of the 1024 x 768 virtual screen on the view rectangle.
int32_t cine_MapX(float x);
int32_t cine_MapY(float y);

// ---- the cinematic text file ----
// Reads "<mission>.cin" (or the given name) into the event list; 0, or 1 when
// the file is missing.
int32_t cine_LoadFile(const char* name);
// The per-line reader of def_LoadFile: 0 goes on, 1 stops (END outside a block).
struct DefTokens;
int32_t cine_ReadKey(DefTokens* tokens, int32_t line);
// Clears the reader's values, open block and editor flags before a file.
void cine_ResetReader();
// The mission file's name with everything after its first dot replaced by
// "cin"; false when it does not fit.
bool cine_FileName(const char* mission, char* out, uint32_t capacity);
void cine_AddSystemFades();
void cine_AddSystemCaption();

// ---- the mission epilog ----
// Starts the epilog of a won single-player game.
void epilog_Start();
// One epilog step; cine_Tick calls it while the epilog mode is on.
void epilog_Update();
