/*
 * Packs particle graphics into square texture pages and builds a texture and blend material for
 * them. BuildPages drops the old pages, measures the graphics, sorts them by width and fills one
 * page per pass: Place picks a spot, the graphic's TGA is copied there into a pixel buffer, and
 * CreateTexture turns that buffer into the page's texture. Place stores page, rect and margin in
 * the shared graphic record, so FreePages has to clear those page pointers when it deletes the
 * pages.
 */
#include "terrain_fx/particles/partpage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/particles/tgaimage.h"

namespace {

// Grows with each texture made and is not reset by FreePages, so a rebuilt page gets a name no
// earlier page had.
int32_t g_pageCounter = 0;

// These three groups hold Direct3D's own numbers for blend factors, texture arguments and texture
// operations.
enum : uint32_t { BL_ZERO = 1, BL_ONE = 2, BL_SRCCOLOR = 3, BL_SRCALPHA = 5, BL_INVSRCALPHA = 6, BL_DESTCOLOR = 9 };
enum : uint32_t { TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2 };
enum : uint32_t { TOP_SELECTARG2 = 3, TOP_MODULATE = 4, TOP_DOTPRODUCT3 = 24 };

// Fills one texture stage whose fields lie at fixed distances from its colour operation. With
// first 4 it writes words 4, 6, 7, 8, 10 and 11; the words between keep the caller's zeros.
void stage(GStageDesc& d, int first, uint32_t colorOp, uint32_t c1, uint32_t c2, uint32_t alphaOp, uint32_t a1,
           uint32_t a2)
{
    d.w[first] = colorOp;
    d.w[first + 2] = c1;
    d.w[first + 3] = c2;
    d.w[first + 4] = alphaOp;
    d.w[first + 6] = a1;
    d.w[first + 7] = a2;
}

} // namespace

ParticlePage::ParticlePage(uint32_t b)
    : blend(b)
    , material(nullptr)
    , texture(nullptr)
    , columns(size_t(kPageSize), 0)
    , width(kPageSize)
    , height(kPageSize)
{}

int ParticlePage::Place(ParticleGraphic* g)
{
    if (g->blend != blend)
        return 0;
    const int32_t w = g->width, h = g->height, s = width;
    if (w <= 0 || h <= 0)
        return 0;
    // A graphic rests on the tallest of the columns it spans, and the x with the smallest such top
    // wins. bestX stays -1 when nothing fits.
    int32_t bestX = -1, bestTop = 0;
    // Candidates end one column early, so a graphic never touches the right edge.
    for (int32_t x = 0; x <= s - w - 1; ++x) {
        int32_t top = 0;
        for (int32_t c = x; c < x + w; ++c)
            if (columns[size_t(c)] > top)
                top = columns[size_t(c)];
        if (top + h > s)
            continue;
        if (bestX < 0 || top < bestTop) {
            bestX = x;
            bestTop = top;
        }
    }
    if (bestX < 0)
        return 0;
    const float fs = float(s);
    g->rect[0] = float(bestX) / fs;
    g->rect[1] = float(bestTop) / fs;
    g->rect[2] = float(bestX + w) / fs;
    g->rect[3] = float(bestTop + h) / fs;
    g->margin = 2.5f / fs;
    g->page = this;
    // Every spanned column rises to the graphic's bottom, so gaps above it are given up. Columns
    // at 64 and 32 under a graphic 16 high both become 80.
    for (int32_t c = bestX; c < bestX + w; ++c)
        columns[size_t(c)] = bestTop + h;
    return 1;
}

GMaterial* ParticlePage::CreateTexture(uint32_t* pixels, int32_t number)
{
    // A separator between the two numbers: pages 1/12 and 11/2 must not share a name.
    char name[64];
    std::snprintf(name, sizeof name, "ParticlePage&%d&%d", number, ++g_pageCounter);
    // Converts the caller's buffer in place, so it holds normals instead of heights afterwards.
    if (blend == 3 || blend == 6)
        part_HeightToNormalMap(pixels, width, height, 0.125f);
    texture = ghw_CreateTextureFromPixels(name, pixels, width, height, 1, 0x180000);
    if (!texture)
        return nullptr;
    // Indexed by blend mode. Mode 4 yields source times destination; mode 5 yields twice that, as
    // both factors contribute the same product.
    static const uint32_t kSrc[7] = {BL_SRCALPHA, BL_ONE, BL_ONE, BL_SRCALPHA, BL_DESTCOLOR, BL_DESTCOLOR, BL_SRCALPHA};
    static const uint32_t kDst[7] = {BL_INVSRCALPHA, BL_ONE,      BL_INVSRCALPHA, BL_INVSRCALPHA,
                                     BL_ZERO,        BL_SRCCOLOR, BL_ONE};
    const uint32_t mode = blend < 7 ? blend : 0;
    GStageDesc d{};
    d.w[1] = kSrc[mode];
    d.w[2] = kDst[mode];
    d.w[3] = 1;
    if (mode == 3 || mode == 6) {
        d.w[0] = 2;
        stage(d, 4, TOP_DOTPRODUCT3, TA_TEXTURE, TA_DIFFUSE, TOP_DOTPRODUCT3, TA_TEXTURE, TA_DIFFUSE);
        // The second stage's colour is texture times diffuse, while its alpha is the first stage's
        // result, passed on through TA_CURRENT.
        stage(d, 13, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG2, TA_TEXTURE, TA_CURRENT);
        material = ghw_CreateStageMaterial2(texture, texture, &d, 0x10000);
    } else {
        d.w[0] = 1;
        stage(d, 4, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
        material = ghw_CreateStageMaterial1(texture, &d, 0x20000);
    }
    return material;
}

void ParticlePage::ReleaseTexture()
{
    if (texture)
        ghw_ReleaseTexture(texture);
    texture = nullptr;
}

// Each normal comes from the height differences between opposite neighbours, against a fixed z of
// 2. With scale 0.125, a rise of 16 from left to right gives (-2, 0, 2), stored as 37, 127, 217.
// The alpha byte is kept.
void part_HeightToNormalMap(uint32_t* px, int32_t w, int32_t h, float s)
{
    // A second buffer is needed because later texels still read the old heights of their
    // neighbours.
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    auto height = [&](int32_t x, int32_t y) {
        // Adding w after the first remainder handles negatives: x -1 at width 512 becomes 511.
        x = ((x % w) + w) % w;
        y = ((y % h) + h) % h;
        return float(px[size_t(y) * size_t(w) + size_t(x)] & 255);
    };
    auto byte = [](float m) {
        float v = std::trunc((m + 1.0f) * 127.5f);
        return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float nx = -s * (height(x + 1, y) - height(x - 1, y));
            float ny = -s * (height(x, y - 1) - height(x, y + 1));
            float nz = 2.0f;
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len, ny /= len, nz /= len;
            const uint32_t old = px[size_t(y) * size_t(w) + size_t(x)];
            out[size_t(y) * size_t(w) + size_t(x)] = (old & 0xFF000000u) | byte(nx) << 16 | byte(ny) << 8 | byte(nz);
        }
    std::memcpy(px, out.data(), out.size() * sizeof(uint32_t));
}

int ParticleManager::BuildPages()
{
    FreePages();
    std::vector<ParticleGraphic*> todo;
    for (PtrListNode* n = graphics.First(); n && !n->sentinel; n = n->next) {
        ParticleGraphic* g = static_cast<ParticleGraphic*>(n->item);
        g->page = nullptr;
        g->width = g->height = 0;
        LoadGraphicSize(g);
        // One that no empty page holds would open an empty page in every pass and
        // keep the graphics of other blend modes from theirs.
        if (g->width > 0 && g->width < kPageSize && g->height > 0 && g->height <= kPageSize)
            todo.push_back(g);
    }
    // Widest first; a stable sort keeps the list order among equal widths.
    for (size_t i = 0; i + 1 < todo.size(); ++i)
        for (size_t j = 0; j + 1 < todo.size() - i; ++j)
            if (todo[j]->width < todo[j + 1]->width)
                std::swap(todo[j], todo[j + 1]);
    std::vector<uint32_t> pixels;
    bool placedAny = true;
    // Each pass fills one page, in the blend mode of the first graphic still waiting. That graphic
    // fits an empty page, so the list shrinks every time; placedAny ends the loop if nothing could
    // be placed.
    while (!todo.empty() && placedAny) {
        placedAny = false;
        ParticlePage* page = nullptr;
        std::vector<ParticleGraphic*> left;
        for (ParticleGraphic* g : todo) {
            if (!page) {
                page = new ParticlePage(g->blend);
                pages.Append(page);
                pixels.assign(size_t(kPageSize) * kPageSize, 0);
            }
            if (!page->Place(g)) {
                left.push_back(g);
                continue;
            }
            placedAny = true;
            TgaImage img;
            const std::string path = std::string(textureDir) + g->file;
            // A graphic that fails to load here keeps its place on the page, with zero texels.
            if (img.Load(path.c_str(), 0) && img.pixels) {
                // The page size is a power of two, so the division in Place is undone exactly: 37
                // / 512 * 512 is 37.
                const int32_t x0 = int32_t(g->rect[0] * kPageSize), y0 = int32_t(g->rect[1] * kPageSize);
                // The full load may disagree with the measured size: copy what both hold.
                const int32_t w = img.width < g->width ? img.width : g->width;
                const int32_t h = img.height < g->height ? img.height : g->height;
                for (int32_t y = 0; y < h; ++y)
                    std::memcpy(&pixels[size_t(y0 + y) * kPageSize + size_t(x0)],
                                img.pixels.get() + size_t(y) * size_t(img.width) * 4, size_t(w) * 4);
            }
        }
        if (page)
            page->CreateTexture(pixels.data(), pages.GetCount());
        todo.swap(left);
    }
    return 1;
}

void ParticleManager::FreePages()
{
    while (pages.GetCount() > 0) {
        // Remove frees the list node but not its item, so the page itself is deleted here.
        ParticlePage* p = static_cast<ParticlePage*>(pages.Remove(pages.First()));
        p->ReleaseTexture();
        delete p;
    }
    for (PtrListNode* n = graphics.First(); n && !n->sentinel; n = n->next)
        static_cast<ParticleGraphic*>(n->item)->page = nullptr;
}
