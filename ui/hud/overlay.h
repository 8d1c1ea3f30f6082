#pragma once
// In-game overlay pages: their layout words, reset by every mode set to
// 0, height, height, 0, 768, 768, 0, 768.
#include <cstddef>
#include <cstdint>

extern int32_t overlay_LayoutWords[8];

// A display word of the overlays, 0 at every mission start.
extern int32_t overlay_MissionWord;
// The mission names ("Mission Names", "STR_VC%02iM%02i").
void overlay_LoadMissionNames();
// Releases the overlay's material and image.
void overlay_FreeTextures();

// ---- the marker table of the command map
enum { OVERLAY_MARKERS = 256 };
enum : uint8_t { OVERLAY_MARKER_ENTRY0 = 0x40 };
struct HudMarker {
    uint32_t key; // object index + 1 (counted across the pools from the first person); 0 free
    int32_t x, y, z;
    uint32_t ang[3];
    uint32_t colour;
    uint8_t kind;
    uint8_t flags;
    uint32_t age;
    uint32_t lastSeen;
};
extern HudMarker overlay_Markers[OVERLAY_MARKERS];
// All entries free (server message 59).
void overlay_ClearMarkers();
// Marks the object at the placement given (angles turn, pitch, 0); flag 0x40 uses entry 0.
void overlay_AddObjectMarker(int32_t object, int32_t kind, int32_t flags, int32_t x, int32_t y, int32_t z,
                             uint32_t turn, uint32_t pitch);
// The same at the object's own position and angles; an unknown object is ignored.
void overlay_AddMarkerAtObject(int32_t object, int32_t kind, int32_t flags);
// A new entry (entry 0 with flag 0x40, else the first free of 1..255; none free: dropped).
void overlay_StoreMarker(int32_t object, int32_t kind, int32_t flags, uint32_t colour, const int32_t pos[3],
                         const uint32_t ang[3], uint32_t key);
// The drawn marked object's entry gets the value as its last-seen value.
void overlay_SetMarkerField(int32_t object, uint32_t value);
// The colour of a marker on the object: its team's, blue for a team-mate that is a
// network player, green for the local player's own object.
struct dcb;
uint32_t overlay_MarkerColour(const dcb* object);

// ---- the overlay pages that keys and commands open and close
struct OverlayPages {
    int32_t quitPrompt, savePage, loadPage, audioMacros, recentMessages, briefing;
    int32_t objectives;   // 0 none, 1 win and lose conditions, 2 briefing
    int32_t endOfMission; // the end-of-mission screen is up
    int32_t serverConsole, mapFlag;
    int32_t serverLeft;
    int32_t briefingPage;      // 0..9
    int32_t briefingStart[10]; // first line of each page, 0 = not yet known
    char timedText[1032];
    uint32_t timedTextSet; // update number it was set at, 0 = none
    int32_t timedValue;    // the caller's value: kept, not drawn
    char infoText[1032];
    int32_t infoWon;
    int32_t endGamePage; // 0..3
};
extern OverlayPages overlay_Pages;

// ---- the end-of-game tables, from the client's copy of the game report
enum : int32_t { OVERLAY_ENDGAME_ROWS = 64 };
struct EndGameRow {
    char name[16]; // not always NUL-terminated
    int32_t team;
    int32_t score;          // seconds in the king-of-the-hill types
    int32_t valueB, valueE; // the numbers after the score and after the deaths
    int32_t kills, deaths;
};
// Copies at most 64 rows; a local row outside the table marks none.
void overlay_SetEndGameTable(const EndGameRow* rows, int32_t count, int32_t localRow, int32_t winningTeam);
void overlay_ClearEndGameTable();
int32_t overlay_EndGameRowCount();
// Team types: 0 back, else forward, wrapping over pages 0..3; others: 0..1 with more than 16 rows, else 0.
void overlay_TurnEndGamePage(int32_t direction);
// The results table (team types: the four team pages), also for the dedicated-server console.
void overlay_DrawEndGamePages();

// A frame of the "stdbox" style on the virtual rectangle, its title centred at the top.
void overlay_DrawBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title);

// All overlays, in the 2D layer after the HUD.
void overlay_DrawFrame();
void overlay_DrawQuitConfirm();
void overlay_DrawTextEntry(int32_t x, int32_t y);
void overlay_DrawRecentMessages();
void overlay_DrawMessageLines(int32_t x, int32_t y);
void overlay_DrawTextAt(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t alignment);
void overlay_SetTimedText(const char* text, int32_t value);
void overlay_SetInfoText(const char* text, int32_t won);
// 0 restarts at page 0, 1 next (when its start is known), -1 previous.
void overlay_SetBriefingPage(int32_t step);
// The file of save slot n of the running mission: "%d%s%d.bmx" of "player_index", the
// mission's file name up to its first ".", and n.
void overlay_SlotFileName(char* out, size_t size, int32_t slot);
// The size of a message area: the width of the text font's lines on the virtual screen less
// its margins, the height of the virtual screen.
void overlay_GetMessageArea(int32_t index, int32_t* width, int32_t* height);
// Whether a text from a string table may serve as the format of the conversions in kinds
// ('d' an int, 's' a text), in that order; fewer are allowed, others are not.
bool overlay_FormatFits(const char* format, const char* kinds);
