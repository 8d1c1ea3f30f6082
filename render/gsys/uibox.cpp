// UI box styles: the table, building from images, drawing in pieces.
#include "render/gsys/uibox.h"

#include "foundation/memory/mem.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "render/image/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Keeps the box styles in a fixed array, builds each one's textures, materials and texture
// rectangles from image files, and draws a box as a centre, an optional monogram and a ring of
// frame pieces. The first g_count slots are in use and callers hold pointers into the array, so a
// style stays in its slot until uibox_FreeAll. A style has to be added and then built before it
// draws: uibox_Draw takes a null frameMaterial as not built. Drawing changes no style, only the
// material selected in Ghw.
UiBoxStyle g_styles[UIBOX_MAX_STYLES];
int32_t g_count = 0;

const uint32_t kGrey = 0xFF7F7F7Fu, kMonogramColour = 0xFF282828u;

// Cell (column, row) of each piece, in piece order.
const int32_t kCells[UIBOX_PIECES][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2},
                                         {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}, {1, 1}};

// Materials go before the textures they were made from. The pointers are then nulled, so a second
// call on the same style releases nothing twice.
void releaseAll(UiBoxStyle* s)
{
    GMaterial* mats[3] = {s->frameMaterial, s->centreMaterial, s->monogramMaterial};
    for (GMaterial* m : mats)
        if (m)
            Ghw.ReleaseMaterial(m);
    GTexture* texs[4] = {s->borderTexture, s->tileTexture, s->centreTexture, s->monogramTexture};
    for (GTexture* t : texs)
        if (t)
            Ghw.ReleaseTexture(t);
    s->frameMaterial = s->centreMaterial = s->monogramMaterial = nullptr;
    s->borderTexture = s->tileTexture = s->centreTexture = s->monogramTexture = nullptr;
}

GhwScreenVertex corner(float x, float y, uint32_t colour, float u0, float v0, float u1, float v1)
{
    return GhwScreenVertex{x, y, 0.5f, 1.0f, colour, 0xFF000000u, u0, v0, u1, v1};
}

// A strip of four screen vertices; uv0 and uv1: left, top, right, bottom of the two layers.
void strip(float l, float t, float r, float b, uint32_t colour, const float* uv0, const float* uv1)
{
    // Top left, top right, bottom left, bottom right: the strip's two triangles share the diagonal
    // from top right to bottom left.
    GhwScreenVertex v[4] = {
        corner(l, t, colour, uv0[0], uv0[1], uv1[0], uv1[1]), corner(r, t, colour, uv0[2], uv0[1], uv1[2], uv1[1]),
        corner(l, b, colour, uv0[0], uv0[3], uv1[0], uv1[3]), corner(r, b, colour, uv0[2], uv0[3], uv1[2], uv1[3])};
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, v, 4);
}

// For the centre and monogram, whose materials have one texture; both layers simply get the same
// coordinates.
void quad(GMaterial* mat, float l, float t, float r, float b, uint32_t colour, const float* uv)
{
    Ghw.SelectMaterial(mat, 0x300000);
    strip(l, t, r, b, colour, uv, uv);
}

// Selects no material: the caller must have selected frameMaterial, which all pieces of a box
// share.
void drawPiece(const UiBoxStyle* s, int32_t piece, float l, float t, float r, float b)
{
    const UiBoxPiece& p = s->pieces[piece];
    const float uv[4] = {p.uL, p.vT, p.uR, p.vB}, rect[4] = {l, t, r, b};
    uibox_DrawPiece(uv, rect, s->tileWidth, s->tileHeight, kGrey);
}

// out must hold 64 bytes and pattern must contain one %p. The slot's address keeps names apart
// between styles, but building a slot again gives the same names.
void styleName(char* out, const char* pattern, const UiBoxStyle* s)
{
    std::snprintf(out, 64, pattern, static_cast<const void*>(s));
}

} // namespace

UiBoxStyle* uibox_Add(const char* name)
{
    if (g_count >= UIBOX_MAX_STYLES)
        return nullptr;
    UiBoxStyle* s = &g_styles[g_count++];
    *s = UiBoxStyle{};
    // The slot was just zeroed, so the byte after the 31 copied at most ends the string. A null
    // name is stored as an empty one.
    std::strncpy(s->name, name ? name : "", sizeof s->name - 1);
    return s;
}

UiBoxStyle* uibox_Find(const char* name)
{
    if (!name)
        return nullptr;
    // Searches in the order of adding, so the earliest of two equal names is found.
    for (int32_t i = 0; i < g_count; i++)
        if (!str_CompareNoCase(g_styles[i].name, name))
            return &g_styles[i];
    return nullptr;
}

int32_t uibox_Count() { return g_count; }

void uibox_Build(UiBoxStyle* s, const char* borderFile, const char* tileFile, const char* monogramFile)
{
    if (!s)
        return;
    ImageRecord border{}, tile{}, mono{};
    // If the border fails, the tile is never loaded and its record is freed below still zeroed.
    bool ok = image_LoadTGA(&border, borderFile) == IMAGE_OK && image_LoadTGA(&tile, tileFile) == IMAGE_OK;
    // Cells of a border under 4 pixels would be 0 pixels wide.
    ok = ok && border.width >= 4 && border.height >= 4 && tile.width > 0 && tile.height > 0;
    // Leaves before anything in the style is touched, so a failed rebuild keeps the old look.
    if (!ok) {
        image_Free(&border);
        image_Free(&tile);
        return;
    }
    if (image_LoadTGA(&mono, monogramFile) != IMAGE_OK)
        image_Free(&mono);
    // The textures are named after the style: old ones would come back unchanged.
    releaseAll(s);
    // Cell sizes round down: a border 18 wide has cells of 4, and its last 2 columns are not used.
    const int32_t w = border.width, h = border.height, cw = w >> 2, ch = h >> 2;
    char name[64];
    styleName(name, "BoxTexA%p", s);
    s->borderTexture =
        Ghw.CreateTextureFromPixels(name, static_cast<const uint32_t*>(border.pixels), w, h, 0, 0x140000);
    styleName(name, "BoxTexB%p", s);
    s->tileTexture = Ghw.CreateTextureFromPixels(name, static_cast<const uint32_t*>(tile.pixels), tile.width,
                                                 tile.height, 1, 0x40000);
    // The border must come first: strip puts the piece's coordinates in layer 0 and the tile's in
    // layer 1.
    s->frameMaterial = Ghw.CreateMaterial2(s->borderTexture, s->tileTexture, 0x651, 2);
    if (mono.pixels && mono.width > 0 && mono.height > 0) {
        styleName(name, "BoxMG%p", s);
        s->monogramTexture = Ghw.CreateTextureFromPixels(name, static_cast<const uint32_t*>(mono.pixels), mono.width,
                                                         mono.height, 0, 0x40000);
        s->monogramMaterial = Ghw.CreateMaterial(s->monogramTexture, 0x622);
    }
    // Texture edges are moved half a texel. Piece 4 is cell (2, 1); in a 16 x 16 border uL is 8.5
    // / 16 and uR is 12.5 / 16.
    for (int32_t i = 0; i < UIBOX_PIECES; i++) {
        int32_t col = kCells[i][0], row = kCells[i][1];
        s->pieces[i] = UiBoxPiece{cw,
                                  ch,
                                  (float(col * cw) + 0.5f) / float(w),
                                  (float(row * ch) + 0.5f) / float(h),
                                  (float((col + 1) * cw) + 0.5f) / float(w),
                                  (float((row + 1) * ch) + 0.5f) / float(h)};
    }
    s->tileWidth = float(tile.width);
    s->tileHeight = float(tile.height);
    // The centre repeats across the box, so it needs a texture holding its cell alone; repeating
    // the border image would bring in the other cells. If the allocation fails, the box is drawn
    // without a centre.
    auto* centre = static_cast<uint32_t*>(mem_GetMemEx(uint32_t(cw * ch * 4), 4, 0, "temp"));
    if (centre) {
        const uint32_t* src = static_cast<const uint32_t*>(border.pixels);
        // Copies cell (1, 1) row by row. In a border 16 wide with cells of 4, row 0 starts at
        // pixel 4 * 16 + 4 = 68.
        for (int32_t y = 0; y < ch; y++)
            std::memcpy(centre + size_t(y) * cw, src + size_t(ch + y) * w + cw, size_t(cw) * 4);
        styleName(name, "BoxCtr%p", s);
        s->centreTexture = Ghw.CreateTextureFromPixels(name, centre, cw, ch, 0, 0x100000);
        s->centreMaterial = Ghw.CreateMaterial(s->centreTexture, 0x651);
        mem_FreeMem(centre);
    }
    s->margins[0] = 16;
    s->margins[1] = 24;
    s->margins[2] = 16;
    s->margins[3] = 24;
    image_Free(&border);
    image_Free(&tile);
    image_Free(&mono);
}

void uibox_Draw(const UiBoxStyle* s, const int32_t* rect, int32_t titleWidth, float k)
{
    if (!s || !s->frameMaterial || !rect)
        return;
    const float x0 = float(rect[0]), y0 = float(rect[1]), x1 = float(rect[2]), y1 = float(rect[3]);
    // Piece 11 stands for all of them, since every piece has the same cell size.
    const float cw = float(s->pieces[11].width), ch = float(s->pieces[11].height);
    // Centre, its texture repeating every cell.
    float l = x0 + float(s->margins[0]) * k, t = y0 + float(s->margins[1]) * k;
    float r = x1 - float(s->margins[2]) * k, b = y1 - float(s->margins[3]) * k;
    if (s->centreMaterial) {
        // Coordinates follow the screen position and not the box: with cells of 4 pixels, l = 116
        // gives 116.5 / 4 = 29.125. The scale k does not stretch this pattern.
        float uv[4] = {(l + 0.5f) / cw, (t + 0.5f) / ch, (r + 0.5f) / cw, (b + 0.5f) / ch};
        quad(s->centreMaterial, l, t, r, b, kGrey, uv);
    }
    if (s->monogramMaterial) {
        float side = std::min(r - l, b - t);
        float ml = l + (r - l - side) / 2.0f, mt = t + (b - t - side) / 2.0f;
        float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        quad(s->monogramMaterial, ml, mt, ml + side, mt + side, kMonogramColour, uv);
    }
    const float pw = cw * k, ph = ch * k;
    // Comes after the centre and monogram, because quad selects materials of its own.
    Ghw.SelectMaterial(s->frameMaterial, 0x300000);
    // Top row, with or without a title strip.
    float x = x0;
    // The corners scale with k, but titleWidth is already in screen pixels. x ends where the
    // ordinary top strip has to begin.
    if (titleWidth > 0) {
        drawPiece(s, 8, x, y0, x + pw, y0 + ph);
        x += pw;
        drawPiece(s, 9, x, y0, x + float(titleWidth), y0 + ph);
        x += float(titleWidth);
        drawPiece(s, 10, x, y0, x + pw, y0 + ph);
        x += pw;
    } else {
        drawPiece(s, 0, x, y0, x + pw, y0 + ph);
        x += pw;
    }
    drawPiece(s, 1, x, y0, x1 - pw, y0 + ph);
    drawPiece(s, 2, x1 - pw, y0, x1, y0 + ph);
    // Sides.
    drawPiece(s, 3, x0, y0 + ph, x0 + pw, y1 - ph);
    drawPiece(s, 4, x1 - pw, y0 + ph, x1, y1 - ph);
    // Bottom row.
    drawPiece(s, 5, x0, y1 - ph, x0 + pw, y1);
    drawPiece(s, 6, x0 + pw, y1 - ph, x1 - pw, y1);
    drawPiece(s, 7, x1 - pw, y1 - ph, x1, y1);
}

// Texture steps match screen pixels: with a tile 8 wide, a piece from 100 to 104 runs from 100.5 /
// 8 to 104.5 / 8, four texels for four pixels. Neighbouring pieces therefore continue the same
// pattern without a seam.
void uibox_DrawPiece(const float* uv, const float* rect, float tileWidth, float tileHeight, uint32_t colour)
{
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    const float tile[4] = {(l + 0.5f) / tileWidth, (t + 0.5f) / tileHeight, (r + 0.5f) / tileWidth,
                           (b + 0.5f) / tileHeight};
    strip(l, t, r, b, colour, uv, tile);
}

void uibox_FreeAll()
{
    // The release needs the pointers that the next loop clears, so it must run first.
    for (int32_t i = 0; i < g_count; i++)
        releaseAll(&g_styles[i]);
    for (UiBoxStyle& s : g_styles)
        s = UiBoxStyle{};
    g_count = 0;
}
