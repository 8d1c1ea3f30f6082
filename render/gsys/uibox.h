#pragma once
// UI box styles: framed in-game panels cut from a border image (a 4 x 4 grid of
// cells), with a second image tiled pixel for pixel over the frame, a tiled
// centre and a monogram in the middle. At most 8 styles, added and built at
// mission start, freed at mission end. Drawing is in screen pixels through the
// Ghw table. Main thread only.
#include <cstdint>

class GTexture;
class GMaterial;

enum : int32_t { UIBOX_MAX_STYLES = 8, UIBOX_PIECES = 12 };

// A rectangle of the border image: its cell size and texture rectangle.
struct UiBoxPiece {
    int32_t width, height;
    float uL, vT, uR, vB;
};

struct UiBoxStyle {
    char name[32]; // 31 characters at most
    GTexture* borderTexture;
    GTexture* tileTexture;
    GTexture* centreTexture;
    GTexture* monogramTexture;
    GMaterial* frameMaterial; // border in layer 0, tile in layer 1
    GMaterial* centreMaterial;
    GMaterial* monogramMaterial;
    UiBoxPiece pieces[UIBOX_PIECES];
    float tileWidth, tileHeight;
    int32_t margins[4]; // left, top, right, bottom
};

// The next free style with the name copied in, or NULL when all 8 are taken.
UiBoxStyle* uibox_Add(const char* name);
// The style of that name, compared without regard to case, or NULL.
UiBoxStyle* uibox_Find(const char* name);
// Builds the style from three TGA files. Nothing changes when the border or
// tile image cannot be read or the border image is under 4 pixels a side; a
// missing monogram leaves the box without one. A NULL style does nothing.
void uibox_Build(UiBoxStyle* style, const char* borderFile, const char* tileFile, const char* monogramFile);
// rect: left, top, right, bottom screen pixels; titleWidth in pixels (0: no
// title); scale multiplies the frame pieces and margins. Nothing for a NULL
// style or one without a frame material.
void uibox_Draw(const UiBoxStyle* style, const int32_t* rect, int32_t titleWidth, float scale);
// One frame piece with the material already selected: layer 0 takes the
// piece's texture rectangle uv (uL, vT, uR, vB), layer 1 repeats the tile image
// pixel for pixel over the screen rectangle (left, top, right, bottom).
void uibox_DrawPiece(const float* uv, const float* rect, float tileWidth, float tileHeight, uint32_t colour);
// Releases every style's textures and materials and empties the table.
void uibox_FreeAll();
int32_t uibox_Count();
