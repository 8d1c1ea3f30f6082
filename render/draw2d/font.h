#pragma once
// Font records and text drawing of game code: a GFont with a horizontal and a
// vertical scale. Every string is drawn with the game's colour rule: red,
// green and blue halved (the device's modulate-2x doubles lit colours again),
// alpha always 255. Widths are font units (the font's own scale applied)
// unless a function multiplies them by the record's scale. Main thread only.
#include <cstdint>

class GFont;

struct FontRecord {
    GFont* font;  // null when empty
    float xScale; // multiplies horizontal glyph sizes
    float yScale; // multiplies vertical glyph sizes
};

// Flags of the draw calls: FONT_DEPTH_TEST draws depth-tested text.
enum : uint32_t { FONT_DEPTH_TEST = 0x2 };

// ((colour >> 1) AND 0x7F7F7F) OR 0xFF000000.
uint32_t font_GameColour(uint32_t colour);

// Loads a FNT0 file through the file manager into a new font; scale is 16.16
// (both record scales = scale / 65536). 0, or -1 (record left empty) when the
// file is missing or no sound FNT0 file.
int32_t font_Load(const char* name, FontRecord* record, uint32_t scale);
// Releases the font's pages, destroys it and clears the record; 0.
int32_t font_Free(FontRecord* record);

// At screen pixels, aligned left, centred or right on x, z 0.5.
void font_DrawLeft(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags);
void font_DrawCentered(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                       uint32_t flags);
void font_DrawRight(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags);
// The same at a point of the virtual screen (scaled on the whole-screen record).
void font_DrawLeftV(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags);
void font_DrawCenteredV(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                        uint32_t flags);
void font_DrawRightV(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags);

// Measured width x x scale, truncated (0 without a font).
int32_t font_TextWidth(const char* text, const FontRecord* record);
// Glyph height x y scale, truncated (0 without a font).
int32_t font_CharHeight(char ch, const FontRecord* record);
// Measured width x x scale and height x y scale, truncated.
void font_TextSize(const char* text, const FontRecord* record, int32_t* width, int32_t* height);

// Cuts text in place at spaces so that each line fits maxWidth (font units);
// lines after the first count the two-space indent. The number of lines (0
// without a font).
int32_t font_WrapLine(const FontRecord* record, char* text, int32_t maxWidth, int32_t startOffset);

// Word-wraps text into the box (screen pixels), drawing from line firstLine
// on: 0 when the end of the text was reached, else the number of lines passed
// (the first line of the next page). Lines step by the height of "I" at the
// record's y scale. Lines end at the last space that fits, a
// carriage return (a line feed after it is skipped) or the end of the text; a
// word wider than the box is broken inside it, one character a line at least.
// Alignment 4 centres each line in the box, 5 sets it against the right edge,
// any other sets it against the left edge. Every call draws at least one line,
// so paging always ends. The text is restored afterwards.
int32_t font_DrawWrapped(char* text, const FontRecord* record, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         int32_t alignment, uint32_t colour, int32_t firstLine);
