// Textures on the device: creation paths, the name list, reduction, mips,
// byte counts, and a textured quad read back from the screen.
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "testsupport/case_name.h"

#include "platform/jpeg.h"
#include "platform/png.h"
#include "render/image/tests/imgfixture.h"
#include "tools/datakit/dkdds.h"
#include "tools/datakit/dktga.h"

#include <fstream>

namespace {

using ghwtest::Library;

// Gives opaque pixels that differ by index: the product wraps at 32 bits and its upper 24 bits
// become the colour. Pixel 0 is 0xFF000000 and pixel 1 is 0xFF9E3779. The size does not enter the
// values, so a smaller pattern is the beginning of a larger one.
std::vector<uint32_t> pattern(int w, int h)
{
    std::vector<uint32_t> p(size_t(w) * h);
    for (int i = 0; i < w * h; i++)
        p[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    return p;
}

// Takes the size from the device texture, not from the GTexture fields, and halves it per level
// without going below 1: level 3 of 8x4 is read as 1x1. A failed read marks the test as failed but
// still returns the buffer.
std::vector<uint32_t> readLevel(GTexture* t, int level)
{
    int w = std::max(1, t->texture ? int(t->texture->width()) >> level : 1);
    int h = std::max(1, t->texture ? int(t->texture->height()) >> level : 1);
    std::vector<uint32_t> px(size_t(w) * h);
    EXPECT_EQ(ghw_ReadTexturePixels(t, px.data(), level), 0);
    return px;
}

// Runs on the GL backend, because these tests read texels and screen pixels back. Most of them
// follow one path: build pixels or a file in memory, create a texture under a name, then compare
// its fields, the memory counters and readLevel with the input.
class GhwTextures : public Library {
protected:
    void SetUp() override { start(GPU_BACKEND_GL); }
};

} // namespace

// The name decides before anything else: later calls with another size, other flags or even null
// pixels return t, and its size, flags and texels stay those of the first call. Names are case
// sensitive.
TEST_F(GhwTextures, a_name_made_twice_gives_the_first_texture_unchanged)
{
    std::vector<uint32_t> a = pattern(4, 4), b = pattern(8, 8);
    GTexture* t = Ghw.CreateTextureFromPixels("grass", a.data(), 4, 4, 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Ghw.CreateTextureFromPixels("grass", b.data(), 8, 8, 0, 0x40000), t);
    EXPECT_EQ(Ghw.CreateTextureFromMipLevels("grass", nullptr, nullptr, 2, 2, 0, 0), t);
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->flags, 0u);
    EXPECT_EQ(ghw_FindTexture("grass"), t);
    EXPECT_EQ(ghw_FindTexture("Grass"), nullptr);
    EXPECT_EQ(readLevel(t, 0), a);
}

TEST_F(GhwTextures, names_are_cut_at_63_characters_and_found_by_those)
{
    std::vector<uint32_t> a = pattern(4, 4);
    std::string longName(63, 'n');
    GTexture* t = Ghw.CreateTextureFromPixels((longName + "_first").c_str(), a.data(), 4, 4, 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->name), longName);
    // Both long names are the same after the cut, so this call finds the first texture.
    EXPECT_EQ(Ghw.CreateTextureFromPixels((longName + "_second").c_str(), a.data(), 4, 4, 0, 0), t);
    EXPECT_EQ(ghw_FindTexture(longName.c_str()), t);
    // 62 characters do not match the stored 63: the whole name is compared, not a part of it.
    EXPECT_EQ(ghw_FindTexture(longName.substr(1).c_str()), nullptr);
}

// The size and flags given to the creation call, one limit used for both arguments of
// ghw_SetTextureLimits, and the size the texture must end up with.
struct ReduceCase {
    int w, h;
    uint32_t limit, flags;
    int wantW, wantH;
};
class GhwReduce : public GhwTextures, public ::testing::WithParamInterface<ReduceCase> {};

TEST_P(GhwReduce, pixels_are_halved_by_flags_and_to_the_limit)
{
    const ReduceCase& c = GetParam();
    // The limits must be set before the creation, which is when the size is settled.
    ghw_SetTextureLimits(c.limit, c.limit);
    std::vector<uint32_t> px(size_t(c.w) * c.h, 0xFF336699u);
    GTexture* t = Ghw.CreateTextureFromPixels("big", px.data(), c.w, c.h, 0, c.flags);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, c.wantW);
    EXPECT_EQ(t->height, c.wantH);
    // Four bytes a pixel for the top level only: 256x256 counts 262144 bytes, and lower levels add
    // nothing.
    EXPECT_EQ(t->byteSize, uint32_t(c.wantW * c.wantH * 4));
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(int(t->texture->width()), c.wantW);
    EXPECT_EQ(Ghw.GetMemoryStats(1), t->byteSize);
}

// Halving by flags comes on top of the limit. 1024 with 0x10000 is halved to 512 and once more to
// meet 256. 64x32 with 0x30000 is halved twice to 16x8. 512x16 with limit 128 needs two halvings
// for its width, and the height follows to 4, so the proportions stay.
INSTANTIATE_TEST_SUITE_P(
    Sizes, GhwReduce,
    ::testing::Values(ReduceCase{1024, 1024, 256, 0x10000, 256, 256}, ReduceCase{64, 32, 256, 0x30000, 16, 8},
                      ReduceCase{64, 32, 256, 0x10000, 32, 16}, ReduceCase{512, 16, 128, 0, 128, 4}),
    [](const ::testing::TestParamInfo<ReduceCase>& i) {
        return test_CaseText(i.index, "%dx%d limit %u flags %x", i.param.w, i.param.h, i.param.limit, i.param.flags);
    });

struct MipCase {
    int w, h;
    uint32_t flags;
    int want;
};
// Needs no device: the count is computed from size and flags alone, so this suite does not use the
// Library fixture.
class GhwMipCount : public ::testing::TestWithParam<MipCase> {};

TEST_P(GhwMipCount, pixel_uploads_ask_for_the_halvings_of_the_shorter_side)
{
    const MipCase& c = GetParam();
    EXPECT_EQ(ghw_TextureMipCountForPixels(c.w, c.h, c.flags), c.want);
}

// Without flags the shorter side decides: 2 gives 0, 4 gives 1, 8 gives 2 and 64 gives 4, whatever
// the longer side is. 0x80000 gives 3 even for 2x2, and 0x40000 gives 1 even for 256x256.
INSTANTIATE_TEST_SUITE_P(Sizes, GhwMipCount,
                         ::testing::Values(MipCase{256, 64, 0, 4}, MipCase{8, 8, 0, 2}, MipCase{4, 4, 0, 1},
                                           MipCase{4, 8, 0, 1}, MipCase{2, 64, 0, 0}, MipCase{256, 256, 0x80000, 3},
                                           MipCase{256, 256, 0x40000, 1}, MipCase{2, 2, 0x80000, 3}),
                         [](const ::testing::TestParamInfo<MipCase>& i) {
                             return test_CaseText(i.index, "%dx%d flags %x", i.param.w, i.param.h, i.param.flags);
                         });

TEST_F(GhwTextures, lower_levels_are_box_filtered)
{
    std::vector<uint32_t> px = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF000000u, 0xFF0000FFu,
                                0xFF00FF00u, 0xFFFF0000u, 0xFF101010u, 0xFF101010u, 0xFF101010u, 0xFF101010u,
                                0xFF101010u, 0xFF101010u, 0xFF101010u, 0xFF101010u};
    GTexture* t = Ghw.CreateTextureFromPixels("mips", px.data(), 4, 4, 0, 0);
    ASSERT_NE(t->texture, nullptr);
    ASSERT_EQ(t->mipLevels, 1); // 4x4: one level asked
    // Every 2x2 block of this 8x8 picture holds its block value b (0, 16, .. 240)
    // plus 0, 1, 2 and 5 in red, plus 0, 0, 0 and 3 in green, and b in blue: the
    // block's level-1 texel is then b + 2 in red (8 over four), b in green (3
    // over four is cut away) and b in blue.
    std::vector<uint32_t> blocks(64), half(16);
    const uint32_t redAdd[4] = {0, 1, 2, 5}, greenAdd[4] = {0, 0, 0, 3};
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            // For x = 3, y = 2 the block is 1 * 4 + 1 = 5, so b is 80 and k is 1: red 81, green
            // 80, blue 80. The largest sum is 240 + 5, so no channel spills into the next.
            uint32_t b = 16u * uint32_t((y / 2) * 4 + x / 2), k = uint32_t((y % 2) * 2 + x % 2);
            blocks[size_t(y) * 8 + x] = 0xFF000000u | (b + redAdd[k]) << 16 | (b + greenAdd[k]) << 8 | b;
        }
    for (uint32_t i = 0; i < 16; i++)
        half[i] = 0xFF000000u | (16 * i + 2) << 16 | (16 * i) << 8 | 16 * i;
    GTexture* u = Ghw.CreateTextureFromPixels("mips8", blocks.data(), 8, 8, 0, 0);
    ASSERT_EQ(u->texture->levelCount(), 2u);
    EXPECT_EQ(readLevel(u, 1), half);
    uint32_t out[1];
    ghw_HalvePixels(px.data(), 2, 2, out); // the top-left 2x2 block of a 2-wide image
    // In each colour channel one of the four pixels holds 255, and 255 / 4 is cut to 63, or 0x3F.
    // Alpha is 255 in all four and stays 255.
    EXPECT_EQ(out[0], 0xFF3F3F3Fu);
}

TEST_F(GhwTextures, an_update_reloads_level_0_and_refilters_the_levels_below)
{
    // The new picture has one colour, so its filtered level must hold exactly that colour, alpha
    // included. Any texel of the old pattern left in level 1 would show.
    std::vector<uint32_t> first = pattern(8, 8), next(64, 0x80402010u);
    GTexture* t = Ghw.CreateTextureFromPixels("upd", first.data(), 8, 8, 0, 0);
    ASSERT_NE(t->texture, nullptr);
    ASSERT_EQ(Ghw.UpdateTexture(t, next.data()), 0);
    EXPECT_EQ(readLevel(t, 0), next);
    EXPECT_EQ(readLevel(t, 1), std::vector<uint32_t>(16, 0x80402010u));
    EXPECT_EQ(Ghw.GetMemoryStats(1), 256u); // bytes unchanged
}

// Counter 1 holds the bytes of the existing textures, counter 2 the bytes bound since the last
// Present. An 8x8 texture counts 256 and a 4x4 one 64.
TEST_F(GhwTextures, binding_counts_each_texture_once_a_frame_and_ignores_other_stages)
{
    std::vector<uint32_t> px = pattern(8, 8);
    GTexture* t = Ghw.CreateTextureFromPixels("a", px.data(), 8, 8, 0, 0);
    GTexture* u = Ghw.CreateTextureFromPixels("b", px.data(), 4, 4, 0, 0);
    EXPECT_EQ(Ghw.GetMemoryStats(1), 256u + 64u);
    t->Bind(4);
    t->Bind(-1);
    EXPECT_EQ(Ghw.GetMemoryStats(2), 0u);
    t->Bind(0);
    // The second stage for t adds nothing, so the sum stays 256 + 64.
    t->Bind(1);
    u->Bind(2);
    EXPECT_EQ(Ghw.GetMemoryStats(2), 256u + 64u);
    Ghw.Present();
    EXPECT_EQ(Ghw.GetMemoryStats(2), 0u);
    // After Present the same texture counts again.
    t->Bind(0);
    EXPECT_EQ(Ghw.GetMemoryStats(2), 256u);
    EXPECT_EQ(Ghw.ReleaseTexture(u), 0);
    // A handle that was already released is refused, and the byte count goes down only once.
    EXPECT_EQ(Ghw.ReleaseTexture(u), GHW_ERR_BADHANDLE);
    EXPECT_EQ(Ghw.GetMemoryStats(1), 256u);
    EXPECT_EQ(Ghw.UpdateTexture(nullptr, px.data()), GHW_ERR_BADHANDLE);
}

// Indices pick palette entries: the first texel has index 1. Red and blue change places on the
// way, so 0x80102030 reads back as 0x80302010, with green and the top byte unchanged.
TEST_F(GhwTextures, indexed_upload_swaps_the_palette_bytes_and_null_gives_a_grey_ramp)
{
    std::vector<uint32_t> pal(256, 0);
    pal[1] = 0x80102030u; // bytes 30 20 10 80: blue, green, red, alpha as stored
    std::vector<uint8_t> idx = {1, 0, 7, 1};
    GTexture* t = Ghw.CreateTextureFromMipLevels("pal", idx.data(), pal.data(), 2, 2, 0, 0);
    std::vector<uint32_t> got = readLevel(t, 0);
    EXPECT_EQ(got[0], 0x80302010u); // handed on as red, green, blue, flags
    GTexture* g = Ghw.CreateTextureFromMipLevels("grey", idx.data(), nullptr, 2, 2, 0, 0);
    // Texel 2 has index 7. In the ramp that value fills all four bytes, alpha too.
    EXPECT_EQ(readLevel(g, 0)[2], 0x07070707u);
}

// A format's name, which also serves as test name, texture name and file name, and the function
// that encodes 8x4 pixels into that format. The lambdas capture nothing, so they convert to a
// plain function pointer.
struct FileCase {
    const char* name;
    std::vector<uint8_t> (*make)(const std::vector<uint32_t>&);
};

class GhwTextureFiles : public GhwTextures, public ::testing::WithParamInterface<FileCase> {};

TEST_P(GhwTextureFiles, file_in_memory_and_on_disk_give_the_same_pixels)
{
    const FileCase& c = GetParam();
    std::vector<uint32_t> px(8 * 4);
    // Odd pixels are red and even ones blue, with green at 32 times i % 5: pixel 3 is 0xFFF86000.
    // Alpha is 0xFF throughout, because the 24-bit formats have no place for another value.
    for (int i = 0; i < 32; i++)
        px[i] = (i & 1 ? 0xFFF80000u : 0xFF0000F8u) | uint32_t(i % 5) << 13;
    std::vector<uint8_t> file = c.make(px);
    GTexture* m = Ghw.CreateTextureFromFileInMemory(c.name, file.data(), uint32_t(file.size()), 0, 0x40000);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->width, 8);
    EXPECT_EQ(m->height, 4);
    EXPECT_EQ(readLevel(m, 0), px);
    // The added ending makes a new texture name. Under the old name the library would hand back m
    // and the disk path would not be tested. All formats share the ending, so it tells the loader
    // nothing about the content.
    std::string path = std::string(c.name) + ".img";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    GTexture* f = Ghw.CreateTextureFromFile(path.c_str(), 0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readLevel(f, 0), px);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GhwTextureFiles,
    ::testing::Values(FileCase{"tga", [](const std::vector<uint32_t>& p) { return dktga_Build(8, 4, p); }},
                      FileCase{"png", [](const std::vector<uint32_t>& p) { return platpng_Encode(p.data(), 8, 4); }},
                      FileCase{"dds",
                               [](const std::vector<uint32_t>& p) { return dkdds_Build(8, 4, DKDDS_A8R8G8B8, p, 2); }},
                      FileCase{"pcx24", [](const std::vector<uint32_t>& p) { return imgtest::pcx24(8, 4, p); }},
                      FileCase{"bmp24", [](const std::vector<uint32_t>& p) { return imgtest::bmp24(8, 4, p); }}),
    [](const ::testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

// Lossy and block-compressed files: one solid colour (5:6:5-exact, alpha the format keeps).
struct SolidCase {
    const char* name;
    uint32_t colour;
    // Zero demands an exact match. It applies to alpha as well as to the colours.
    int tolerance; // per channel
    std::vector<uint8_t> (*make)(const std::vector<uint32_t>&);
};
class GhwTextureSolidFiles : public GhwTextures, public ::testing::WithParamInterface<SolidCase> {};

TEST_P(GhwTextureSolidFiles, decode_to_their_colour)
{
    const SolidCase& c = GetParam();
    std::vector<uint8_t> file = c.make(std::vector<uint32_t>(64, c.colour));
    GTexture* t = Ghw.CreateTextureFromFileInMemory(c.name, file.data(), uint32_t(file.size()), 0, 0x40000);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(t->height, 8);
    // Compares byte by byte, from blue in the low bits up to alpha. The assert ends the test at
    // the first texel that is off.
    for (uint32_t v : readLevel(t, 0))
        for (int sh = 0; sh < 32; sh += 8) {
            int got = int(v >> sh & 255), want = int(c.colour >> sh & 255);
            ASSERT_LE(std::abs(got - want), c.tolerance) << std::hex << v;
        }
}

// The colour survives 5:6:5 unchanged: 0x84 is 16 in five bits, widened to 128 + 4, and 0x82 is 32
// in six bits, widened to 128 + 2. Alpha 0x88 is 8 * 17, which the four bits of DXT3 hold exactly,
// while DXT5 stores its end values in eight bits. JPEG has no such exactness and gets a tolerance.
INSTANTIATE_TEST_SUITE_P(
    Formats, GhwTextureSolidFiles,
    ::testing::Values(SolidCase{"jpeg", 0xFF848284u, 6,
                                [](const std::vector<uint32_t>& p) { return platjpeg_Encode(p.data(), 8, 8, 95); }},
                      SolidCase{"dxt1", 0xFF848284u, 0,
                                [](const std::vector<uint32_t>& p) { return dkdds_Build(8, 8, DKDDS_DXT1, p); }},
                      SolidCase{"dxt3", 0x88848284u, 0,
                                [](const std::vector<uint32_t>& p) { return dkdds_Build(8, 8, DKDDS_DXT3, p); }},
                      SolidCase{"dxt5", 0x5A848284u, 0,
                                [](const std::vector<uint32_t>& p) { return dkdds_Build(8, 8, DKDDS_DXT5, p); }}),
    [](const ::testing::TestParamInfo<SolidCase>& i) { return std::string(i.param.name); });

TEST_F(GhwTextures, stored_dxt1_keeps_its_blocks_where_the_device_takes_them)
{
    std::vector<uint32_t> px(64);
    // Columns 0 to 3 are blue and 4 to 7 red, so each 4x4 block has a single colour and loses
    // nothing in DXT1. The readback is therefore exact whether or not the device keeps the blocks.
    for (int i = 0; i < 64; i++)
        px[i] = (i / 4) % 2 ? 0xFFFF0000u : 0xFF0000FFu;
    std::vector<uint8_t> file = dkdds_Build(8, 8, DKDDS_DXT1, px, 4);
    GTexture* t = Ghw.CreateTextureFromFileInMemory("dxt", file.data(), uint32_t(file.size()), 0, 0x80000000u);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->texture->levelCount(), 4u);
    // The format is checked only where the device supports it; the level count and texels must be
    // right either way.
    if (device->SupportsCompressedTextures()) {
        EXPECT_EQ(t->texture->format(), uint32_t(GPU_FMT_DXT1));
    }
    EXPECT_EQ(readLevel(t, 0), px);
    // a chain of 4 levels, halved twice: level 2 becomes level 0
    GTexture* h = Ghw.CreateTextureFromFileInMemory("dxt2", file.data(), uint32_t(file.size()), 0, 0x80020000u);
    EXPECT_EQ(h->width, 2);
    // The levels are 8, 4, 2 and 1 wide. Dropping the first two leaves 2x2 and 1x1.
    EXPECT_EQ(h->texture->levelCount(), 2u);
    // a chain too short to drop two levels keeps its own size
    std::vector<uint8_t> one = dkdds_Build(8, 8, DKDDS_DXT1, px, 1);
    GTexture* s = Ghw.CreateTextureFromFileInMemory("dxt3", one.data(), uint32_t(one.size()), 0, 0x80020000u);
    EXPECT_EQ(s->width, 8);
    // Counted as 8 * 8 * 4, although the DXT1 level takes only 32 bytes in the file.
    EXPECT_EQ(s->byteSize, 256u);
}

TEST_F(GhwTextures, damaged_file_in_memory_gives_null_and_a_log_line_but_from_disk_an_empty_texture)
{
    std::vector<uint8_t> file = dktga_Build(8, 4, pattern(8, 4));
    // Three bytes short, so the pixel data ends too early.
    file.resize(file.size() - 3);
    uint32_t before = Ghw.GetMemoryStats(1);
    EXPECT_EQ(Ghw.CreateTextureFromFileInMemory("bad", file.data(), uint32_t(file.size()), 0, 0), nullptr);
    // The failed texture must leave nothing behind, neither its name in the list nor bytes in the
    // counter.
    EXPECT_EQ(ghw_FindTexture("bad"), nullptr);
    EXPECT_EQ(Ghw.GetMemoryStats(1), before);
    EXPECT_NE(ghwtest::readLog().find("GTexture::InitFromMemory failed during D3DX call"), std::string::npos);
    GTexture* t = Ghw.CreateTextureFromFile("missing.tga", 0, 0);
    ASSERT_NE(t, nullptr);
    // Callers of the disk path cannot rely on a null result to notice a failure: they get a
    // GTexture without a device texture, whose size reads as 0.
    EXPECT_EQ(t->texture, nullptr);
    int32_t w = -1, h = -1;
    EXPECT_EQ(ghw_GetTextureSize(t, &w, &h), 0);
    EXPECT_EQ(w, 0);
    // The address of a local variable stands for a pointer the library never handed out.
    EXPECT_EQ(ghw_GetTextureSize(reinterpret_cast<GTexture*>(&w), &w, &h), GHW_ERR_BADHANDLE);
}

TEST_F(GhwTextures, a_textured_quad_reads_back_its_texels)
{
    // 2x2 texels, point sampled and clamped, over an 8x8 square at (4, 6)
    std::vector<uint32_t> px = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    GTexture* t = Ghw.CreateTextureFromPixels("quad", px.data(), 2, 2, 0, 0x3);
    GMaterial* m = Ghw.CreateMaterial(t, 0x430); // colour and alpha from the texture
    Ghw.SetClearColor(0xFF000000u);
    Ghw.Clear(nullptr, 3);
    ASSERT_EQ(Ghw.BeginScene(), 0);
    ASSERT_EQ(Ghw.SelectMaterial(m, 0x300000), 0);
    auto v = [](float x, float y, float u, float vv) {
        return GhwScreenVertex{x, y, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u, vv, 0, 0};
    };
    // Strip order: top left, top right, bottom left, bottom right, so that the two triangles share
    // the diagonal and fill the square.
    GhwScreenVertex q[4] = {v(4, 6, 0, 0), v(12, 6, 1, 0), v(4, 14, 0, 1), v(12, 14, 1, 1)};
    ASSERT_EQ(Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, q, 4), 0);
    Ghw.EndScene();
    std::vector<uint32_t> s = pixels();
    // Rows are kW pixels apart. The mask drops alpha, so only the colour is compared.
    auto at = [&](int x, int y) { return s[size_t(y) * kW + x] & 0xFFFFFFu; };
    EXPECT_EQ(at(5, 7), 0xFF0000u);  // top left
    EXPECT_EQ(at(10, 7), 0x00FF00u); // top right
    EXPECT_EQ(at(5, 12), 0x0000FFu); // bottom left
    EXPECT_EQ(at(11, 13), 0xFFFFFFu);
    EXPECT_EQ(at(3, 7), 0u);
    // The right edge at x = 12 is not drawn, so this pixel, like the one at x = 3, keeps the black
    // of the clear.
    EXPECT_EQ(at(12, 7), 0u);
}
