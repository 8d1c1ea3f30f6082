// The FNT0 font reader, then measuring every character of the font it made.
#include "glib2/resources/gfont.h"
#include "testsupport/fontfixture.h"
#include "testsupport/fuzz_seed.h"

#include <cstddef>
#include <cstdint>

// Seeds the corpus with two written fonts, one without pages and one with a single page. Each
// input is parsed first, and only one that parses goes on to the font object for loading and
// measuring.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    DkFont noPages = fontfixture::blocks(1600);
    noPages.pages.clear();
    for (DkFontGlyph& g : noPages.glyphs)
        g.page = 0;
    DkFont onePage = fontfixture::blocks();
    onePage.pages.resize(1);
    // One page remains, so every glyph must use page 0; a higher number would name a page the font
    // lacks.
    for (DkFontGlyph& g : onePage.glyphs)
        g.page = 0;
    fuzz_SeedCorpus(*argc, *argv, {dkfont_WriteFnt0(noPages), dkfont_WriteFnt0(onePage)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GFontFile file;
    if (ghw_ParseFnt0(data, size, &file, nullptr) != 0)
        return 0;
    GFont* font = ghw_CreateFont();
    if (!font)
        return 0;
    if (font->InitFromMemory(data, size) == 0) {
        char text[256];
        for (int i = 0; i < 255; i++)
            text[i] = char(i + 1);
        // Byte 0 ends the string, so only the loop below measures it.
        text[255] = 0;
        GFontSize s;
        font->MeasureString(text, &s);
        for (int c = 0; c < 256; c++)
            font->GetGlyphSize(uint8_t(c), &s);
    }
    font->ReleasePages();
    ghw_DestroyFont(font);
    return 0;
}
