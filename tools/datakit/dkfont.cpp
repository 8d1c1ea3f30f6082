/*
 * Produces font records and writes them as FNT0 bytes. A face file is opened through the platform
 * layer, rasterised by the graphics library into glyph boxes and pages, and copied into a DkFont,
 * which the writer then serialises. The path lookup supplies a face file for that first step and
 * can be used on its own.
 */
#include "tools/datakit/dkfont.h"

#include "glib2/resources/gfont.h"
#include "platform/fontface.h"

#include <bit>
#include <filesystem>

namespace {

void put32(std::vector<uint8_t>& o, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        o.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> dkfont_WriteFnt0(const DkFont& f)
{
    std::vector<uint8_t> o;
    // 4512 is the 32-byte header plus 224 glyph records of 20 bytes; a page is 65536 pixels of 4
    // bytes.
    o.reserve(4512 + f.pages.size() * 262144);
    for (char c : {'F', 'N', 'T', '0'})
        o.push_back(uint8_t(c));
    put32(o, f.referenceSize);
    put32(o, uint32_t(f.pages.size()));
    put32(o, uint32_t(f.spacing));
    // Sixteen bytes are written so far; the rest of the 32-byte header is zero.
    o.resize(32, 0);
    for (const DkFontGlyph& g : f.glyphs) {
        put32(o, uint32_t(g.page));
        put32(o, std::bit_cast<uint32_t>(g.uLeft));
        put32(o, std::bit_cast<uint32_t>(g.vTop));
        put32(o, std::bit_cast<uint32_t>(g.uRight));
        put32(o, std::bit_cast<uint32_t>(g.vBottom));
    }
    for (const auto& page : f.pages)
        for (size_t i = 0; i < 65536; i++)
            put32(o, i < page.size() ? page[i] : 0u);
    return o;
}

int dkfont_FromFaceFile(const std::string& path, int32_t pointSize, uint32_t style, bool synthesise, DkFont* out,
                        std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (!out)
        return fail("no font record");
    // The rasteriser is given twice the point size as its height, so 12 points ask for 24. The em
    // size for opening the face comes from the same number.
    const int32_t height = 2 * pointSize;
    uint32_t synth = 0;
    if (synthesise)
        synth = ((style & GFONT_BOLD) ? PLATFONT_BOLD : 0u) | ((style & GFONT_ITALIC) ? PLATFONT_ITALIC : 0u);
    PlatFontFace* face = platfont_Open(path.c_str(), 0, ghw_FontEmPixels(height), synth);
    if (!face)
        return fail("cannot open the face " + path);
    GFontRaster raster;
    int32_t r = ghw_RasteriseFont(face, height, style, &raster);
    // Closed before the result is checked, so the face is released on failure too. Until that
    // check passes *out is untouched.
    platfont_Close(face);
    if (r != 0)
        return fail("glyphs of " + path + " at " + std::to_string(pointSize) + " points do not fit a page");
    out->spacing = raster.spacing;
    for (int i = 0; i < 224; i++) {
        const FontGlyph& g = raster.glyphs[i];
        out->glyphs[i] = DkFontGlyph{g.page, g.uLeft, g.vTop, g.uRight, g.vBottom};
    }
    out->pages = std::move(raster.pages);
    return 0;
}

std::string dkfont_DejaVuPath(const char* fileName, const char* family, uint32_t style)
{
    std::filesystem::path p = std::filesystem::path("/usr/share/fonts/truetype/dejavu") / fileName;
    std::error_code ec;
    if (std::filesystem::exists(p, ec))
        return p.string();
    std::string found;
    int32_t index = 0;
    uint32_t synth = 0;
    // A match at another index inside a font collection is refused, because dkfont_FromFaceFile
    // opens index 0 and would load a different face.
    if (platfont_Match(family, style, &found, &index, &synth) && index == 0)
        return found;
    return std::string();
}
