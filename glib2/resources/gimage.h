#pragma once
// Images of the graphics library: a 32-bit picture of any size cut into a grid
// of at most 32 power-of-two tiles within the device's texture limits, each
// with its own texture and material, drawn side by side as screen rectangles
// or quadrilaterals. A picture may be a vertical strip of equal frames, one of
// which is drawn at a time. The library also keeps the one 2D clip rectangle
// that ghw_ClipTriangle clips screen triangles against. Images live until
// destroyed (Ghw.Shutdown destroys those still listed). Main thread only.
#include "glib2/device/ghw.h"

#include <cstdint>

class GTexture;
class GMaterial;

enum : uint32_t { GIMAGE_MAX_TILES = 32 };

struct GImageTile {
    uint32_t tileWidth, tileHeight; // the texture's size
    uint32_t usedWidth, usedHeight; // the part the picture covers
    GTexture* texture;
    GMaterial* material; // none when the texture could not be made
};

class GImage {
public:
    GResource res;
    uint32_t initialised = 0;
    uint32_t width = 0, height = 0;
    uint32_t frameHeight = 0; // of one frame of a strip (0: not a strip)
    GImageTile tiles[GIMAGE_MAX_TILES] = {};
    uint32_t columns = 0, rows = 0;
    GImage* next = nullptr;

    // pixels: width x height A8R8G8B8, rows top first. Tiles within the
    // device's texture limits. 0; -1 when memory runs out (the image is then
    // left uninitialised); GHW_ERR_RANGE when the picture needs more than 32 tiles.
    int32_t Init(const uint32_t* pixels, uint32_t w, uint32_t h, uint32_t materialFlags, uint32_t textureFlags);
    // Init, then the frame height is stored.
    int32_t InitEx(const uint32_t* pixels, uint32_t w, uint32_t h, uint32_t frame, uint32_t materialFlags,
                   uint32_t textureFlags);
    // Init with the given largest tile sides (Init takes them from Ghw.GetCaps).
    int32_t InitTiled(const uint32_t* pixels, uint32_t w, uint32_t h, uint32_t materialFlags, uint32_t textureFlags,
                      uint32_t maxTileWidth, uint32_t maxTileHeight);
    // Releases every tile's texture and material; the image is uninitialised.
    void ReleaseTiles();
    // rect: x0, y0, x1, y1 screen pixels. -1 when not initialised.
    int32_t Draw(const int32_t* rect, uint32_t colour);
    // One frame into the rectangle: -1 when not initialised or no tile row holds
    // the frame's top, GHW_ERR_RANGE for a frame outside the picture.
    int32_t DrawToRect(const int32_t* rect, uint32_t colour, int32_t frame);
    // One frame onto the quadrilateral p0..p3 (x, y pairs), clipped by the
    // clip rectangle; the tiles of a wide picture share the quadrilateral by
    // their columns. Results as DrawToRect.
    int32_t DrawClipped(const float* quad, uint32_t colour, int32_t frame);
};

// The tile size: the smallest power of two not below each side, at most the limit; 0 becomes 1.
void ghw_ChooseTileSize(uint32_t width, uint32_t height, uint32_t maxWidth, uint32_t maxHeight, uint32_t* tileWidth,
                        uint32_t* tileHeight);

GImage* ghw_CreateImage();               // a new empty image in the list, or 0
int32_t ghw_DestroyImage(GImage* image); // releases its tiles, unlinks and frees it; 0, -1 for null
void ghw_DestroyAllImages();
int32_t ghw_IsImage(const GImage* image);
int32_t ghw_InitImage(GImage* image, const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t materialFlags,
                      uint32_t textureFlags);
int32_t ghw_InitImageEx(GImage* image, const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t frameHeight,
                        uint32_t materialFlags, uint32_t textureFlags);
int32_t ghw_DrawImage(GImage* image, const int32_t* rect, uint32_t colour);
int32_t ghw_DrawImageToRect(GImage* image, const int32_t* rect, uint32_t colour, int32_t frame);
int32_t ghw_DrawImageClipped(GImage* image, const float* quad, uint32_t colour, int32_t frame);

// ---- 2D clipping of screen triangles ----
// The clip rectangle, inclusive on all sides (zero until set).
void ghw_SetClipRect(float x0, float y0, float x1, float y1);
void ghw_GetClipRect(float* rect4);
// Clips the triangle of three indices into `vertices` against the clip
// rectangle. Vertices made by clipping are appended at *count, which grows
// (room for 8 more is needed), unless an equal one is found from
// firstReusable on. Writes the convex result as indices for a fan into out
// (room for 8); returns their number, 0 when nothing is visible.
int32_t ghw_ClipTriangle(GhwScreenVertex* vertices, int32_t* count, const uint16_t* indices, uint16_t* out,
                         int32_t firstReusable);
