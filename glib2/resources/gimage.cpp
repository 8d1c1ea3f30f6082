// Images: tiles cut from a picture, drawn as rectangles or clipped quadrilaterals.
#include "glib2/resources/gimage.h"

#include "glib2/device/ghw_internal.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Head of a singly linked list, newest image first. ghw_CreateImage adds to it, ghw_DestroyImage
// takes out, and ghw_IsImage searches it.
GImage* g_images = nullptr;
// Shared by every image and by ghw_ClipTriangle. Until ghw_SetClipRect is called it is a single
// point at the origin, which leaves DrawClipped no area to fill.
float g_clip[4] = {0, 0, 0, 0}; // x0, y0, x1, y1

// 300 gives 512, 256 stays 256 and 0 gives 1. The second test stops at the top bit; without it a
// larger v would shift p to 0 and loop for ever.
uint32_t pow2AtLeast(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// 300 gives 256; 0 and 1 both give 1. At the top bit p * 2 wraps to 0 and would pass the first
// test, so the second one ends the loop.
uint32_t pow2AtMost(uint32_t v)
{
    uint32_t p = 1;
    while (p * 2 <= v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// The tile row holding picture row `top`: its index and first picture row; false when none does.
bool findRow(const GImage* im, uint32_t top, uint32_t* row, uint32_t* rowStart)
{
    uint32_t start = 0;
    for (uint32_t r = 0; r < im->rows; r++) {
        // The tiles of a row share one used height, so its first tile speaks for the row.
        uint32_t used = im->tiles[r * im->columns].usedHeight;
        if (top >= start && top < start + used) {
            *row = r;
            *rowStart = start;
            return true;
        }
        start += used;
    }
    return false;
}

struct FrameRows {
    uint32_t row;
    float vTop, vBottom; // within the row's tiles
};

// 0 with the frame's tile row and texture rows, or the draw calls' error.
int32_t locateFrame(const GImage* im, int32_t frame, FrameRows* out)
{
    // Worked out in 64 bits, so a large frame number cannot wrap round into the picture's range.
    int64_t top = int64_t(frame) * im->frameHeight, bottom = top + im->frameHeight;
    if (top < 0 || bottom > int64_t(im->height))
        return GHW_ERR_RANGE;
    uint32_t row = 0, start = 0;
    if (!findRow(im, uint32_t(top), &row, &start))
        return GHW_ERR_FAIL;
    float th = float(im->tiles[row * im->columns].tileHeight);
    out->row = row;
    // Rows are counted from the tile row's start, then moved by half a texel. With 64-row frames
    // and 256-row tiles, frame 2 covers rows 128 to 192, so vTop is 128.5 / 256 and vBottom 192.5
    // / 256.
    out->vTop = float(top - start) / th + 0.5f / th;
    out->vBottom = float(bottom - start) / th + 0.5f / th;
    return 0;
}

// ---- clipping ----

enum ClipEdge { CLIP_LEFT, CLIP_RIGHT, CLIP_TOP, CLIP_BOTTOM };

// A vertex exactly on the edge counts as inside, so the points that intersect puts there are kept.
bool insideEdge(const GhwScreenVertex& v, ClipEdge e)
{
    switch (e) {
    case CLIP_LEFT:
        return v.x >= g_clip[0];
    case CLIP_RIGHT:
        return v.x <= g_clip[2];
    case CLIP_TOP:
        return v.y >= g_clip[1];
    default:
        return v.y <= g_clip[3];
    }
}

// Weighted by 1/w, so that texture coordinates stay right under perspective.
float perspective(float a, float rhwA, float b, float rhwB, float t, float rhw)
{
    // Plain linear mixing avoids a division by zero. Otherwise a = 0 with rhw 1 and b = 1 with rhw
    // 0.5, at t = 0.5, give 0.25 / 0.75, a third rather than a half.
    if (rhw == 0.0f)
        return a + (b - a) * t;
    return (a * rhwA * (1.0f - t) + b * rhwB * t) / rhw;
}

// -1 both outside, 1 the edge enters (prev out, cur in), 2 it leaves; the new
// vertex on the clip edge goes to *made.
int32_t intersect(const GhwScreenVertex& prev, const GhwScreenVertex& cur, ClipEdge e, GhwScreenVertex* made)
{
    bool pin = insideEdge(prev, e), cin = insideEdge(cur, e);
    if (!pin && !cin)
        return -1;
    bool vertical = e == CLIP_LEFT || e == CLIP_RIGHT; // the edge is a vertical line
    float edge = g_clip[e == CLIP_LEFT ? 0 : e == CLIP_RIGHT ? 2 : e == CLIP_TOP ? 1 : 3];
    float pc = vertical ? prev.x : prev.y, cc = vertical ? cur.x : cur.y;
    // clipPass has already dealt with pairs that are both inside, so one end is in and the other
    // out here, and cc differs from pc. For an edge at 10, going from 0 to 40 gives t = 0.25.
    float t = (edge - pc) / (cc - pc);
    // Fields not recomputed below, the colours among them, keep prev's values. That suits
    // DrawClipped, whose corners all have one colour.
    GhwScreenVertex n = prev;
    if (vertical) {
        // The edge value is stored as it is instead of being interpolated, so rounding cannot push
        // the new vertex outside.
        n.x = edge;
        n.y = prev.y + (cur.y - prev.y) * t;
    } else {
        n.y = edge;
        n.x = prev.x + (cur.x - prev.x) * t;
    }
    n.z = prev.z + (cur.z - prev.z) * t;
    n.rhw = prev.rhw + (cur.rhw - prev.rhw) * t;
    n.u0 = perspective(prev.u0, prev.rhw, cur.u0, cur.rhw, t, n.rhw);
    n.v0 = perspective(prev.v0, prev.rhw, cur.v0, cur.rhw, t, n.rhw);
    n.u1 = perspective(prev.u1, prev.rhw, cur.u1, cur.rhw, t, n.rhw);
    n.v1 = perspective(prev.v1, prev.rhw, cur.v1, cur.rhw, t, n.rhw);
    *made = n;
    return cin ? 1 : 2;
}

const int32_t kWorkVertices = 16, kWorkIndices = 16;

// One Sutherland-Hodgman pass over an index list; the new count.
int32_t clipPass(GhwScreenVertex* work, int32_t* workCount, const uint16_t* in, int32_t n, uint16_t* out, ClipEdge e)
{
    int32_t m = 0;
    for (int32_t i = 0; i < n; i++) {
        // Adding n - 1 makes the last vertex the predecessor of the first, which closes the
        // polygon.
        const GhwScreenVertex& prev = work[in[(i + n - 1) % n]];
        const GhwScreenVertex& cur = work[in[i]];
        if (insideEdge(prev, e) && insideEdge(cur, e)) {
            out[m++] = in[i];
            continue;
        }
        GhwScreenVertex made;
        int32_t r = intersect(prev, cur, e, &made);
        // Room is checked for two indices, since an entering side writes both the new vertex and
        // cur.
        if (r < 0 || *workCount >= kWorkVertices || m + 2 > kWorkIndices)
            continue;
        work[*workCount] = made;
        out[m++] = uint16_t((*workCount)++);
        // A leaving side adds just the crossing point. With A and C inside and B outside, A B C
        // becomes A, the crossing on AB, the crossing on BC, C.
        if (r == 1)
            out[m++] = in[i];
    }
    return m;
}

// Exact comparison that leaves out rhw, the colours and the second texture coordinates. Vertices
// offered for reuse must therefore agree in those whenever they agree here.
bool sameVertex(const GhwScreenVertex& a, const GhwScreenVertex& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.u0 == b.u0 && a.v0 == b.v0;
}

} // namespace

// ---------------------------------------------------------------- objects

void ghw_ChooseTileSize(uint32_t width, uint32_t height, uint32_t maxWidth, uint32_t maxHeight, uint32_t* tileWidth,
                        uint32_t* tileHeight)
{
    // A limit that is no power of two is taken down to one, so tiles stay powers of two.
    uint32_t mw = pow2AtMost(maxWidth ? maxWidth : 256), mh = pow2AtMost(maxHeight ? maxHeight : 256);
    // A limit of 0 counts as 256. A 300x100 picture gets 512x128 tiles under a limit of 1024, and
    // 256x128 tiles under 256.
    if (tileWidth)
        *tileWidth = std::min(pow2AtLeast(width), mw);
    if (tileHeight)
        *tileHeight = std::min(pow2AtLeast(height), mh);
}

GImage* ghw_CreateImage()
{
    GImage* im = new (std::nothrow) GImage;
    if (!im)
        return nullptr;
    ghw_RegisterObject(&im->res, GHW_TYPE_IMAGE);
    im->next = g_images;
    g_images = im;
    return im;
}

int32_t ghw_IsImage(const GImage* image)
{
    // The pointer is compared but not followed, so this can be asked about an image that has been
    // destroyed.
    for (GImage* im = g_images; im; im = im->next)
        if (im == image)
            return 1;
    return 0;
}

// Releases the tiles first, because their handles go with the object. The image must come from
// ghw_CreateImage, as it is freed with delete.
int32_t ghw_DestroyImage(GImage* image)
{
    if (!image)
        return GHW_ERR_FAIL;
    image->ReleaseTiles();
    // p points at the link itself, so the head and a later entry are unlinked in the same way.
    for (GImage** p = &g_images; *p; p = &(*p)->next)
        if (*p == image) {
            *p = image->next;
            break;
        }
    ghw_UnregisterObject(&image->res);
    delete image;
    return 0;
}

void ghw_DestroyAllImages()
{
    // Ends because each call unlinks the current head.
    while (g_images)
        ghw_DestroyImage(g_images);
}

// Like the four wrappers after it, this adds a null check to the method of the same purpose and
// passes its result back.
int32_t ghw_InitImage(GImage* image, const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t materialFlags,
                      uint32_t textureFlags)
{
    return image ? image->Init(pixels, width, height, materialFlags, textureFlags) : GHW_ERR_FAIL;
}

int32_t ghw_InitImageEx(GImage* image, const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t frameHeight,
                        uint32_t materialFlags, uint32_t textureFlags)
{
    return image ? image->InitEx(pixels, width, height, frameHeight, materialFlags, textureFlags) : GHW_ERR_FAIL;
}

int32_t ghw_DrawImage(GImage* image, const int32_t* rect, uint32_t colour)
{
    return image ? image->Draw(rect, colour) : GHW_ERR_FAIL;
}

int32_t ghw_DrawImageToRect(GImage* image, const int32_t* rect, uint32_t colour, int32_t frame)
{
    return image ? image->DrawToRect(rect, colour, frame) : GHW_ERR_FAIL;
}

int32_t ghw_DrawImageClipped(GImage* image, const float* quad, uint32_t colour, int32_t frame)
{
    return image ? image->DrawClipped(quad, colour, frame) : GHW_ERR_FAIL;
}

void GImage::ReleaseTiles()
{
    // Goes over the whole tile store, not just rows x columns, and resets each entry, so a
    // half-built image can be released and a second call finds nothing left. The material goes
    // before the texture it was made from.
    for (GImageTile& t : tiles) {
        if (t.material)
            ghw_ReleaseMaterial(t.material);
        if (t.texture)
            ghw_ReleaseTexture(t.texture);
        t = GImageTile{};
    }
    columns = rows = 0;
    initialised = 0;
}

int32_t GImage::Init(const uint32_t* pixels, uint32_t w, uint32_t h, uint32_t materialFlags, uint32_t textureFlags)
{
    // Zeroed first: limits that ghw_GetCaps leaves unset stay 0, which ghw_ChooseTileSize turns
    // into 256.
    GhwCaps caps{};
    ghw_GetCaps(&caps);
    return InitTiled(pixels, w, h, materialFlags, textureFlags, caps.maxTextureWidth, caps.maxTextureHeight);
}

int32_t GImage::InitEx(const uint32_t* pixels, uint32_t w, uint32_t h, uint32_t frame, uint32_t materialFlags,
                       uint32_t textureFlags)
{
    int32_t r = Init(pixels, w, h, materialFlags, textureFlags);
    // Has to follow Init, which sets frameHeight back to 0. It is stored even when Init fails.
    frameHeight = frame;
    return r;
}

int32_t GImage::InitTiled(const uint32_t* pixels, uint32_t w, uint32_t h, uint32_t materialFlags, uint32_t textureFlags,
                          uint32_t maxTileWidth, uint32_t maxTileHeight)
{
    // Lets an image be initialised again. A call that fails after this leaves it without tiles,
    // and the draws refuse it.
    ReleaseTiles();
    frameHeight = 0;
    uint32_t tw = 1, th = 1;
    ghw_ChooseTileSize(w, h, maxTileWidth, maxTileHeight, &tw, &th);
    // Rounds up in 64 bits, so neither the sum nor the later product wraps. A width of 300 with
    // 256-wide tiles gives 2 columns, the second using 44 pixels.
    uint64_t cols = (uint64_t(w) + tw - 1) / tw, rws = (uint64_t(h) + th - 1) / th;
    if (cols * rws > GIMAGE_MAX_TILES) {
        ghw_Logf("GImage::Init(): a %ux%u picture needs more than %u tiles\n", unsigned(w), unsigned(h),
                 unsigned(GIMAGE_MAX_TILES));
        return GHW_ERR_RANGE;
    }
    // Null pixels are accepted for a picture with no tiles, as there is nothing to copy.
    if (!pixels && cols * rws > 0)
        return GHW_ERR_FAIL;
    width = w;
    height = h;
    columns = uint32_t(cols);
    rows = uint32_t(rws);
    initialised = 1;
    std::vector<uint32_t> block;
    for (uint32_t r = 0; r < rows; r++)
        for (uint32_t c = 0; c < columns; c++) {
            GImageTile& t = tiles[r * columns + c];
            t.tileWidth = tw;
            t.tileHeight = th;
            t.usedWidth = std::min(w - c * tw, tw);
            t.usedHeight = std::min(h - r * th, th);
            try {
                // Cleared for every tile, so the unused right and bottom parts hold zeros and not
                // the previous tile's pixels.
                block.assign(size_t(tw) * th, 0u);
            } catch (const std::bad_alloc&) {
                ReleaseTiles();
                return GHW_ERR_FAIL;
            }
            // The source is packed w pixels to a row. In a 300-wide picture cut into 256-wide
            // tiles, row 2 of the second tile starts at pixel 2 * 300 + 256 = 856.
            for (uint32_t y = 0; y < t.usedHeight; y++)
                std::memcpy(&block[size_t(y) * tw], pixels + (size_t(r) * th + y) * w + size_t(c) * tw,
                            size_t(t.usedWidth) * 4);
            char name[64];
            std::snprintf(name, sizeof name, "GIMG:%p:%ld", static_cast<void*>(this), long(r * columns + c));
            // Clamping matters because the draws' coordinates end half a texel past a full tile
            // (256.5 / 256); with wrapping the opposite edge would show there.
            t.texture =
                ghw_CreateTextureFromPixels(name, block.data(), int32_t(tw), int32_t(th), 0, textureFlags | GTEX_CLAMP);
            if (t.texture)
                t.material = ghw_CreateMaterial(t.texture, materialFlags);
        }
    return 0;
}

// ---------------------------------------------------------------- drawing

namespace {

// One tile row across the screen from x, each tile x-scaled by sx, spanning top
// to bottom, with the texture rows vTop to vBottom (texture columns at pixel centres).
void drawRow(const GImage* im, uint32_t row, float x, float sx, float top, float bottom, float vTop, float vBottom)
{
    // The colour must be set beforehand. The clip rectangle is not consulted here, so Draw and
    // DrawToRect are not cut by it.
    for (uint32_t c = 0; c < im->columns; c++) {
        const GImageTile& t = im->tiles[row * im->columns + c];
        float right = x + float(t.usedWidth) * sx;
        if (t.material)
            Ghw.SelectMaterial(t.material, 0);
        float tw = float(t.tileWidth);
        float tex[4] = {0.5f / tw, vTop, (float(t.usedWidth) + 0.5f) / tw, vBottom};
        float scr[4] = {x, top, right, bottom};
        Ghw.DrawTexturedRect(tex, scr);
        // The next tile starts at the very value this one ended on, so no gap can open between
        // them.
        x = right;
    }
}

} // namespace

int32_t GImage::Draw(const int32_t* rect, uint32_t colour)
{
    if (!initialised || !rect)
        return GHW_ERR_FAIL;
    Ghw.SetDrawColor(colour);
    // rect holds left, top, right, bottom. The scales come from the whole picture: 300 rows drawn
    // 150 high give sy = 0.5, so a 256-row tile row takes 128 pixels and the remaining 44 rows
    // take 22.
    float sx = float(rect[2] - rect[0]) / float(width), sy = float(rect[3] - rect[1]) / float(height);
    float y = float(rect[1]);
    for (uint32_t r = 0; r < rows; r++) {
        const GImageTile& first = tiles[r * columns];
        float bottom = y + float(first.usedHeight) * sy, th = float(first.tileHeight);
        drawRow(this, r, float(rect[0]), sx, y, bottom, 0.5f / th, (float(first.usedHeight) + 0.5f) / th);
        y = bottom;
    }
    return 0;
}

namespace {

// The common start of the frame draws: 0 with the frame's rows, or the error.
int32_t startFrame(const GImage* im, const void* where, uint32_t colour, int32_t frame, FrameRows* f)
{
    if (!im->initialised || !where)
        return GHW_ERR_FAIL;
    // Set before the frame is checked, so a call with a frame out of range still changes the draw
    // colour.
    Ghw.SetDrawColor(colour);
    return locateFrame(im, frame, f);
}

} // namespace

int32_t GImage::DrawToRect(const int32_t* rect, uint32_t colour, int32_t frame)
{
    FrameRows f;
    if (int32_t r = startFrame(this, rect, colour, frame, &f); r != 0)
        return r;
    // The full picture width is fitted to the rectangle across all columns, while the height is
    // that of one frame, stretched from top to bottom.
    drawRow(this, f.row, float(rect[0]), float(rect[2] - rect[0]) / float(width), float(rect[1]), float(rect[3]),
            f.vTop, f.vBottom);
    return 0;
}

int32_t GImage::DrawClipped(const float* quad, uint32_t colour, int32_t frame)
{
    FrameRows f;
    if (int32_t r = startFrame(this, quad, colour, frame, &f); r != 0)
        return r;
    const float z = ghw_GetDrawDepth();
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    for (uint32_t c = 0; c < columns; c++) {
        const GImageTile& t = tiles[f.row * columns + c];
        // This column's share of the top (p0-p1) and bottom (p3-p2) edges.
        float f0 = float(c * t.tileWidth) / float(width), f1 = float(c * t.tileWidth + t.usedWidth) / float(width);
        // quad holds four x, y pairs, p0 to p3, going round the outline. The bottom edge is read
        // from p3 to p2 so that it runs the same way as the top. In a 300-wide picture the second
        // 256-wide column covers fractions 0.853 to 1.
        float px[4] = {lerp(quad[0], quad[2], f0), lerp(quad[0], quad[2], f1), lerp(quad[6], quad[4], f1),
                       lerp(quad[6], quad[4], f0)};
        float py[4] = {lerp(quad[1], quad[3], f0), lerp(quad[1], quad[3], f1), lerp(quad[7], quad[5], f1),
                       lerp(quad[7], quad[5], f0)};
        float tw = float(t.tileWidth);
        float u[4] = {0.5f / tw, (float(t.usedWidth) + 0.5f) / tw, (float(t.usedWidth) + 0.5f) / tw, 0.5f / tw};
        float v[4] = {f.vTop, f.vTop, f.vBottom, f.vBottom};
        GhwScreenVertex corner[4];
        // With rhw 1 on every corner, the weighted mixing in perspective comes down to plain
        // linear mixing.
        for (int i = 0; i < 4; i++)
            corner[i] = GhwScreenVertex{px[i], py[i], z, 1.0f, colour, 0xFF000000u, u[i], v[i], u[i], v[i]};
        if (t.material)
            Ghw.SelectMaterial(t.material, 0);
        const int32_t tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& k : tri) {
            // Three corners plus room for eight more: ghw_ClipTriangle returns at most 8 indices
            // and adds at most one vertex for each.
            GhwScreenVertex work[3 + 8] = {corner[k[0]], corner[k[1]], corner[k[2]]};
            int32_t count = 3;
            const uint16_t idx[3] = {0, 1, 2};
            uint16_t out[8];
            int32_t n = ghw_ClipTriangle(work, &count, idx, out, 3);
            // The clipped outline is convex and its indices are in order, so it can be drawn as a
            // fan. Zero means nothing was left.
            if (n > 0)
                Ghw.DrawIndexedPrimitive(GPU_PT_TRIANGLEFAN, work, count, out, n);
        }
    }
    return 0;
}

// ---------------------------------------------------------------- clipping

void ghw_SetClipRect(float x0, float y0, float x1, float y1)
{
    g_clip[0] = x0;
    g_clip[1] = y0;
    g_clip[2] = x1;
    g_clip[3] = y1;
}

void ghw_GetClipRect(float* rect4)
{
    if (rect4)
        std::memcpy(rect4, g_clip, sizeof g_clip);
}

// Returns the number of indices written to out, or 0 for nothing visible or bad arguments. The
// caller needs 8 places in out and up to 8 free places in vertices after *count; new vertices are
// appended there and *count grows.
int32_t ghw_ClipTriangle(GhwScreenVertex* vertices, int32_t* count, const uint16_t* indices, uint16_t* out,
                         int32_t firstReusable)
{
    if (!vertices || !count || !indices || !out)
        return 0;
    for (int i = 0; i < 3; i++)
        if (int32_t(indices[i]) >= *count)
            return 0;
    const GhwScreenVertex* tri[3] = {&vertices[indices[0]], &vertices[indices[1]], &vertices[indices[2]]};
    bool allIn = true;
    for (const GhwScreenVertex* v : tri)
        allIn = allIn && v->x >= g_clip[0] && v->x <= g_clip[2] && v->y >= g_clip[1] && v->y <= g_clip[3];
    // A triangle wholly inside keeps its own indices, and nothing is appended.
    if (allIn) {
        std::memcpy(out, indices, 3 * sizeof(uint16_t));
        return 3;
    }
    GhwScreenVertex work[kWorkVertices] = {*tri[0], *tri[1], *tri[2]};
    int32_t workCount = 3;
    uint16_t a[kWorkIndices] = {0, 1, 2}, b[kWorkIndices];
    int32_t n = 3;
    const ClipEdge edges[4] = {CLIP_LEFT, CLIP_RIGHT, CLIP_TOP, CLIP_BOTTOM};
    // Each pass cuts what the previous one left. An edge adds at most one corner to a convex
    // outline, so a triangle ends with at most 7.
    for (ClipEdge e : edges) {
        n = clipPass(work, &workCount, a, n, b, e);
        if (n == 0)
            return 0;
        std::memcpy(a, b, size_t(n) * sizeof(uint16_t));
    }
    n = std::min(n, 8);
    for (int32_t i = 0; i < n; i++) {
        // Work entries 0 to 2 are copies of the triangle's own corners, so they map back to the
        // caller's indices without a search.
        if (a[i] < 3) {
            out[i] = indices[a[i]];
            continue;
        }
        const GhwScreenVertex& v = work[a[i]];
        int32_t found = -1;
        // Looks for an equal vertex from firstReusable on, so triangles clipped into the same
        // array can share the points made on a common side.
        for (int32_t j = std::max(firstReusable, 0); j < *count && found < 0; j++)
            if (sameVertex(vertices[j], v))
                found = j;
        if (found < 0) {
            // Keeps each new index within 16 bits. Vertices appended earlier in this call stay
            // counted in *count.
            if (*count >= 0xFFFF)
                return 0;
            vertices[*count] = v;
            found = (*count)++;
        }
        out[i] = uint16_t(found);
    }
    return n;
}
