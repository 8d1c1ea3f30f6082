// Scorch marks: rectangles in world coordinates baked into the tile textures
// they overlap; adding one marks those tile textures stale.
#include "platform/crt.h"
#include "terrain_fx/terrain/polytrn_draw.h"

namespace {

// Keeps a fixed-size list of scorch rectangles and empties the cached tile textures each new one
// touches, so that the next build of those tiles draws the mark in. Adding goes from kind to slot
// and half size, then to the list, then to the invalidation; clearing resets only the count. The
// tile entries belong to the texture cache and are edited here in place through its getter.
TerrainScorch g_scorches[polytrn_MaxScorches];
int32_t g_count;

constexpr Fixed16 U = 65536;

} // namespace

void polytrn_AddScorchRect(int32_t slot, Fixed16 x, Fixed16 y, Fixed16 halfX, Fixed16 halfY)
{
    // Wrap-safe corners: a mark at the edge of the world must not overflow.
    Fixed16 x0 = (Fixed16)((int64_t)x - halfX), y0 = (Fixed16)((int64_t)y - halfY);
    Fixed16 x1 = (Fixed16)((int64_t)x + halfX), y1 = (Fixed16)((int64_t)y + halfY);
    // A full list drops the new mark, but the tiles under it are still invalidated.
    if (g_count < polytrn_MaxScorches)
        g_scorches[g_count++] = TerrainScorch{slot, x0, y0, x1, y1};
    polytrn_InvalidateRect(x0, y0, x1, y1);
}

void polytrn_AddScorch(Fixed16 x, Fixed16 y, int32_t kind)
{
    switch (kind) {
    case 1:
        // Slots 0 to 2 are picked at random; a half size of U / 4 makes a mark half a unit wide.
        polytrn_AddScorchRect(plat_Rand() % 3, x, y, U / 4, U / 4);
        break;
    case 2:
    case 7:
        polytrn_AddScorchRect(plat_Rand() % 3, x, y, 4 * U, 4 * U);
        break;
    case 8:
        polytrn_AddScorchRect(4, x, y, 12 * U, 20 * U);
        break;
    default:
        break;
    }
}

void polytrn_AddScorchSized(Fixed16 x, Fixed16 y, int32_t kind, Fixed16 halfSize)
{
    if (kind == 1 || kind == 2 || kind == 7)
        polytrn_AddScorchRect(plat_Rand() % 3, x, y, halfSize, halfSize);
    else if (kind == 8)
        polytrn_AddScorchRect(4, x, y, halfSize, halfSize);
}

void polytrn_InvalidateRect(Fixed16 x0, Fixed16 y0, Fixed16 x1, Fixed16 y1)
{
    polytrn_InvalidateTilesInRect(x0, y0, x1, y1);
}

void polytrn_InvalidateTilesInRect(Fixed16 x0, Fixed16 y0, Fixed16 x1, Fixed16 y1)
{
    TileTexture* tiles = const_cast<TileTexture*>(polytrn_GetTileTextures());
    for (int k = 0; k < polytrn_TileTextures; ++k) {
        TileTexture& t = tiles[k];
        if (t.packed == 0xFFFFFFFFu)
            continue;
        int64_t size = 1024 >> (t.level & 7);
        // The entry's rectangle in units (a flat tile's key sits at the world origin).
        int64_t ex0 = (int64_t)((t.packed >> 16) & 511) + t.columnBase, ex1 = ex0 + size;
        // Rows count downwards from world y 0, hence the negation: row 128 at level 2 with a zero
        // base spans y -128 down to -384.
        int64_t top = -((int64_t)(t.packed & 511) + t.rowBase), bottom = top - size;
        if ((int64_t)x0 > ex1 * U || (int64_t)y0 > top * U || (int64_t)x1 < ex0 * U || (int64_t)y1 < bottom * U)
            continue;
        // This key marks the entry free, and polytrn_BuildTileTexture picks free entries first.
        t.packed = 0xFFFFFFFFu;
        t.frame = 0;
    }
}

void polytrn_InvalidateTiles()
{
    polytrn_ClearScorches();
    polytrn_EmptyTileTextures();
    polytrn_SetNoise(!polytrn_GetNoise());
}

void polytrn_ClearScorches() { g_count = 0; }

const TerrainScorch* polytrn_GetScorches(int32_t* count)
{
    if (count)
        *count = g_count;
    return g_scorches;
}
