// Named textures: keys, the file order of each loader, and the pixels each makes.
#include "render/gsys/gsys_texture.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "tools/datakit/dkdds.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/pcx.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Names are relative, so the files land in the working directory. The stream goes out of scope on
// return, which flushes and closes it before a loader opens the same name.
void writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // Binary mode matters on Windows, where text mode would write a 0x0A byte inside pixel data as
    // two bytes.
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Pixels are 0xAARRGGBB, the layout pixelsOf gives back, so a test can compare what it wrote with
// what it reads.
void writeTga(const std::string& name, int w, int h, const std::vector<uint32_t>& px)
{
    writeFile(name, dktga_Build(uint32_t(w), uint32_t(h), px));
}

// An indexed PCX whose palette entry i is grey (r, g, b) = (i, i, i).
void writeGreyPcx(const std::string& name, int w, int h, const std::vector<uint8_t>& idx)
{
    // 256 entries of three bytes each.
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; i++)
        pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = uint8_t(i);
    writeFile(name, dkpcx_Build(uint32_t(w), uint32_t(h), idx, pal));
}

// The buffer is sized from the texture itself, so a test must check the pointer before calling
// this. EXPECT is used because ASSERT cannot compile in a function that returns a value; after a
// failed read the test goes on with whatever the buffer holds, zeros at first.
std::vector<uint32_t> pixelsOf(GTexture* t)
{
    std::vector<uint32_t> px(size_t(t->width) * t->height);
    EXPECT_EQ(ghw_ReadTexturePixels(t, px.data(), 0), 0);
    return px;
}

// Starts the library on the GL backend, then the memory and file layers that the loaders read
// through. A failed ASSERT in SetUp keeps the test body from running.
class NamedTextures : public ghwtest::Library {
protected:
    void SetUp() override
    {
        start(GPU_BACKEND_GL);
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
    }
    void TearDown() override
    {
        // The file order is a setting outside the fixture, and one test turns it on. Without this
        // reset the later tests would read loose files before the DDS.
        file_SetLooseFirst(0);
        Library::TearDown();
    }
};

// The key is the name, a colon and the variant plus one: variant 0 gives "rock.tga:1" and variant
// 1 gives "rock.tga:2".
TEST_F(NamedTextures, each_variant_is_a_texture_of_its_own_key)
{
    writeTga("rock.tga", 2, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0});
    GTexture* a = gsys_LoadTexture("rock.tga", 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ghw_FindTexture("rock.tga:1"), a);
    EXPECT_EQ(a->flags & GSYS_TEX_ALPHA, GSYS_TEX_ALPHA); // a TGA carries alpha
    GTexture* b = gsys_LoadTexture("rock.tga", 1, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(ghw_FindTexture("rock.tga:2"), b);
    // A registered key is the answer whatever the flags.
    EXPECT_EQ(gsys_LoadTexture("rock.tga", 0, 0x40000), a);
    // Every byte of colour differs between the four pixels, so swapped channels or flipped rows
    // would show.
    EXPECT_EQ(pixelsOf(a), (std::vector<uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}));
}

TEST_F(NamedTextures, the_dds_beside_a_name_wins_unless_loose_files_come_first)
{
    // The TGA is blue and the DDS green, so one pixel tells which file was read.
    writeTga("rock.tga", 1, 1, {0xFF0000FF});
    writeFile("rock.dds", dkdds_Build(1, 1, DKDDS_A8R8G8B8, {0xFF00FF00}));
    GTexture* t = gsys_LoadTexture("rock.tga", 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pixelsOf(t)[0], 0xFF00FF00u);
    EXPECT_EQ(t->flags & 0x80100000u, 0x80100000u);
    file_SetLooseFirst(1);
    // Variant 1 is needed here: the key of variant 0 is already registered and would return the
    // green texture without looking at the files again.
    GTexture* u = gsys_LoadTexture("rock.tga", 1, 0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(pixelsOf(u)[0], 0xFF0000FFu);
}

TEST_F(NamedTextures, a_dds_that_cannot_be_made_gives_nothing_without_falling_back)
{
    writeTga("bad.tga", 1, 1, {0xFF0000FF});
    // Seven bytes: the signature is right, but the rest is far too short for a DDS header. The TGA
    // beside it is valid, so a null result proves that the loader did not turn to it.
    writeFile("bad.dds", {'D', 'D', 'S', ' ', 1, 2, 3});
    EXPECT_EQ(gsys_LoadTexture("bad.tga", 0, 0), nullptr);
}

TEST_F(NamedTextures, names_neither_tga_nor_pcx_give_nothing)
{
    // This file exists, so its null result comes from the extension. The calls after it cover an
    // absent file, an empty name and a null name.
    writeFile("thing.bmp", {1, 2, 3});
    EXPECT_EQ(gsys_LoadTexture("thing.bmp", 0, 0), nullptr);
    EXPECT_EQ(gsys_LoadTexture("missing.tga", 0, 0), nullptr);
    EXPECT_EQ(gsys_LoadTexture("", 0, 0), nullptr);
    EXPECT_EQ(gsys_LoadTexture(nullptr, 0, 0), nullptr);
}

TEST_F(NamedTextures, terrain_textures_double_their_colours)
{
    // Alpha 0x80 stays as it is. Red 0x40 becomes 0x80, green 0x7F becomes 0xFE, and blue 0x80
    // would become 0x100 and is held at 0xFF.
    writeTga("ground.tga", 1, 1, {0x80407F80});
    GTexture* t = gsys_LoadTextureNoDDS("ground.tga", 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pixelsOf(t)[0], 0x8080FEFFu);
}

TEST_F(NamedTextures, alpha_pcx_only_for_names_written_in_capitals)
{
    // Both files hold the same grey 0x60. The stems differ as well as the case, because a file
    // system that ignores case would otherwise keep a single file.
    writeGreyPcx("smoke.pcx", 1, 1, {0x60});
    writeGreyPcx("SMOKE2.PCX", 1, 1, {0x60});
    GTexture* lower = gsys_LoadTextureAlphaPCX("smoke.pcx", 0, 0);
    GTexture* upper = gsys_LoadTextureAlphaPCX("SMOKE2.PCX", 0, 0);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(pixelsOf(lower)[0], 0xFF606060u);
    // In capitals the grey moves into the alpha and the colour turns white; in small letters it
    // stays an opaque grey.
    EXPECT_EQ(pixelsOf(upper)[0], 0x60FFFFFFu);
}

TEST_F(NamedTextures, alpha_textures_from_brightness_and_inverted)
{
    // The second pixel is blue alone at 0x40 and gives alpha 0x40; an average of the three
    // channels would give 0x15.
    writeTga("glow.tga", 2, 1, {0xFFFFFFFF, 0xFF000040});
    GTexture* t = gsys_LoadAlphaTexture("glow.tga", 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ghw_FindTexture("glow.tga:CA:1"), t);
    EXPECT_EQ(pixelsOf(t), (std::vector<uint32_t>{0xFFFFFFFF, 0x40FFFFFF}));
    // Variant 1 keeps this load off the key registered above. Inverting gives 255 - 255 = 0 and
    // 255 - 64 = 191, which is 0xBF.
    GTexture* inv = gsys_LoadAlphaTexture("glow.tga", 1, GSYS_TEX_INVERTALPHA);
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(pixelsOf(inv), (std::vector<uint32_t>{0x00FFFFFF, 0xBFFFFFFF}));
}

TEST_F(NamedTextures, alpha_map_takes_the_grey_of_its_palette)
{
    // Colour image: a 2 x 2 PCX; map: palette greys 0..255 (grey[i] = 3i x 85 >> 8).
    std::vector<uint8_t> pal(768);
    // Red rises, green falls and blue stays at 7, so an exchange of channels changes the result.
    for (int i = 0; i < 256; i++) {
        pal[i * 3] = uint8_t(i);
        pal[i * 3 + 1] = uint8_t(255 - i);
        pal[i * 3 + 2] = 7;
    }
    writeFile("body.pcx", dkpcx_Build(2, 2, {1, 2, 3, 4}, pal));
    writeGreyPcx("body_a.pcx", 2, 2, {0, 100, 200, 255});
    GTexture* t = gsys_LoadTextureAlphaMap("body.pcx", "body_a.pcx", 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ghw_FindTexture("body.pcx/body_a.pcx:1"), t);
    std::vector<uint32_t> px = pixelsOf(t);
    // The products are cut, not rounded: the alphas are 0, 99, 199 and 254. White in the map
    // therefore does not reach 255.
    const uint32_t alpha[4] = {0, (300 * 85) >> 8, (600 * 85) >> 8, (765 * 85) >> 8};
    for (int k = 0; k < 4; k++) {
        // Pixel k has palette index k + 1, so red is k + 1 and green is 255 - (k + 1) = 254 - k.
        uint32_t colour = (uint32_t(k + 1) << 16) | (uint32_t(254 - k) << 8) | 7;
        EXPECT_EQ(px[k], (alpha[k] << 24) | colour) << k;
    }
}

TEST_F(NamedTextures, a_smaller_alpha_map_is_stretched_over_the_image)
{
    // With a black palette the pixels hold nothing but the alpha.
    std::vector<uint8_t> pal(768, 0);
    writeFile("wall.pcx", dkpcx_Build(4, 2, std::vector<uint8_t>(8, 0), pal));
    writeGreyPcx("wall_a.pcx", 2, 1, {30, 255});
    GTexture* t = gsys_LoadTextureAlphaMap("wall.pcx", "wall_a.pcx", 0, 0);
    ASSERT_NE(t, nullptr);
    std::vector<uint32_t> px = pixelsOf(t);
    // Grey 30 gives 90 x 85 >> 8 = 29, and 255 gives 254. Each map pixel covers a 2 x 2 block of
    // the image, with no blended values between the two.
    uint32_t a = (90 * 85) >> 8, b = (765 * 85) >> 8;
    EXPECT_EQ(px, (std::vector<uint32_t>{a << 24, a << 24, b << 24, b << 24, a << 24, a << 24, b << 24, b << 24}));
}

TEST_F(NamedTextures, a_tga_keeps_its_own_alpha_and_a_missing_map_leaves_the_image)
{
    // Alpha 0x33 has to survive although a map is named; the test writes no file of that name.
    writeTga("leaf.tga", 1, 1, {0x33445566});
    GTexture* t = gsys_LoadTextureAlphaMap("leaf.tga", "nothing.pcx", 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pixelsOf(t)[0], 0x33445566u);
    // Every palette byte is 9, and without a map the pixel comes out opaque.
    std::vector<uint8_t> pal(768, 9);
    writeFile("rock.pcx", dkpcx_Build(1, 1, {0}, pal));
    GTexture* u = gsys_LoadTextureAlphaMap("rock.pcx", nullptr, 0, 0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(pixelsOf(u)[0], 0xFF090909u);
}

TEST_F(NamedTextures, alpha_shown_as_grey)
{
    // The first pixel is red to show that colour is dropped: alpha 0x80 becomes the grey 0x808080,
    // itself opaque.
    writeTga("flag.tga", 2, 1, {0x80FF0000, 0x20000000});
    GTexture* t = gsys_LoadTextureAlphaColor("flag.tga", "", 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ghw_FindTexture("flag.tga/:AC:1"), t);
    EXPECT_EQ(pixelsOf(t), (std::vector<uint32_t>{0xFF808080, 0xFF202020}));
    // Any other name: the map alone, at its own size; no map gives nothing.
    writeFile("flag.pcx", {0});
    // The flag.pcx written above is one byte, too short to decode, so a result shows that the
    // image itself is not needed. Grey 51 gives 153 x 85 >> 8 = 50 in all three channels.
    writeGreyPcx("flag_a.pcx", 1, 1, {51});
    GTexture* u = gsys_LoadTextureAlphaColor("flag.pcx", "flag_a.pcx", 0, 0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(pixelsOf(u)[0], 0xFF000000u | 0x010101u * ((153 * 85) >> 8));
    EXPECT_EQ(gsys_LoadTextureAlphaColor("flag.pcx", "none.pcx", 1, 0), nullptr);
    EXPECT_EQ(gsys_LoadTextureAlphaColor("absent.tga", "", 0, 0), nullptr);
}

TEST_F(NamedTextures, a_flat_height_map_is_a_normal_map_straight_up)
{
    // Equal heights leave the normal at (0, 0, 1): x and y become trunc(127.5) = 0x7F and z
    // becomes 0xFF. The source alpha 0x7F is carried over.
    writeTga("flat.tga", 4, 4, std::vector<uint32_t>(16, 0x7F404040));
    GTexture* t = gsys_LoadBumpTexture("flat.tga", 0, 0, 1.0f / 64.0f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ghw_FindTexture("flat.tga:B:1"), t);
    EXPECT_EQ(t->flags & 0x1100000u, 0x1100000u);
    for (uint32_t p : pixelsOf(t))
        EXPECT_EQ(p, 0x7F7F7FFFu);
}

TEST_F(NamedTextures, a_slope_turns_the_normals)
{
    // Heights rise by 16 a column: n = ((h(x-1) - h(x+1)) s, 0, 2) with s = 1/16 gives (-2, 0, 2) inside.
    std::vector<uint32_t> px(16);
    // The height sits in the lowest byte alone, giving 0, 16, 32 and 48 across each row.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            px[y * 4 + x] = 0xFF000000u | uint32_t(16 * x);
    std::vector<uint32_t> out(16);
    gsys_MakeNormalMap(px.data(), 4, 4, 1.0f / 16.0f, out.data());
    // Inside (x = 1, 2): (-1, 0, 1) / sqrt 2 -> R = trunc((1 - 0.7071) x 127.5) = 37, G = 127, B = 217.
    EXPECT_EQ(out[1], 0xFF257FD9u);
    // Index 6 is column 2 of row 1. It must equal column 1 of row 0, since the heights do not
    // change from row to row.
    EXPECT_EQ(out[6], 0xFF257FD9u);
    // The left edge wraps: h(-1) = 48, h(1) = 16: (2, 0, 2) -> R = 217.
    EXPECT_EQ(out[0], 0xFFD97FD9u);
}

TEST_F(NamedTextures, bump_alpha_takes_a_finished_normal_map_as_it_is)
{
    // The .mdt file holds TGA data. Its pixel must come back unchanged, alpha included, and
    // neither tank.tga nor the alpha map, which the test does not write, may affect it.
    writeTga("tank.tga", 1, 1, {0xFF112233});
    writeTga("tank.mdt", 1, 1, {0x12345678});
    GTexture* t = gsys_LoadBumpAlphaTexture("tank.tga", "tank_a.pcx", 0, 0, 1.0f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ghw_FindTexture("tank.tga:BA:1"), t);
    EXPECT_EQ(pixelsOf(t)[0], 0x12345678u);
    EXPECT_EQ(t->flags & 0x1100000u, 0x1100000u);
}

TEST_F(NamedTextures, bump_alpha_heights_from_the_stored_alpha)
{
    // Alpha 0x80 everywhere is a flat height: straight up; the low byte 0x22 becomes the alpha.
    writeTga("hull.tga", 2, 2, std::vector<uint32_t>(4, 0x80AABB22));
    GTexture* t = gsys_LoadBumpAlphaTexture("hull.tga", "", 0, 0, 1.0f);
    ASSERT_NE(t, nullptr);
    for (uint32_t p : pixelsOf(t))
        EXPECT_EQ(p, 0x227F7FFFu);
    // Another name takes its heights from the alpha map, opaque.
    writeGreyPcx("hull_a.pcx", 2, 2, {9, 9, 9, 9});
    // No hull.pcx is written, so the map alone is enough. With neither file there, as in the last
    // call, the result is null.
    GTexture* u = gsys_LoadBumpAlphaTexture("hull.pcx", "hull_a.pcx", 0, 0, 1.0f);
    ASSERT_NE(u, nullptr);
    for (uint32_t p : pixelsOf(u))
        EXPECT_EQ(p, 0xFF7F7FFFu);
    EXPECT_EQ(gsys_LoadBumpAlphaTexture("hull2.pcx", "no_map.pcx", 0, 0, 1.0f), nullptr);
}

TEST_F(NamedTextures, keys_longer_than_a_texture_name_are_refused)
{
    // The name is 60 + 4 = 64 characters and its key 66. The file is written all the same, so that
    // the refusal can only come from the length.
    std::string name(60, 'a');
    name += ".tga"; // "<64 characters>:1" would be cut by the library and never found again
    writeTga(name, 1, 1, {0xFF000000});
    EXPECT_EQ(gsys_LoadTexture(name.c_str(), 0, 0), nullptr);
    std::string fits(57, 'b');
    fits += ".tga"; // 61 + ":1" = 63
    writeTga(fits, 1, 1, {0xFF000000});
    EXPECT_NE(gsys_LoadTexture(fits.c_str(), 0, 0), nullptr);
}

} // namespace
