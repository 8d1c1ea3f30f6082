// The screenshot encoders: PCX header and run-length lines of any width, TGA
// header and packets, against bytes worked out by hand.
#include "mission/session/game_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

TEST(GameShot, pcx_header_has_the_fixed_fields_and_the_even_line_length)
{
    struct Case {
        int32_t w, bpl;
    } cases[] = {{1024, 1024}, {801, 802}, {1366, 1366}, {1, 2}};
    for (const Case& c : cases) {
        std::vector<uint32_t> px(size_t(c.w) * 2, 0xFF102030);
        std::vector<uint8_t> b = game_EncodePcx(px.data(), c.w, 2);
        ASSERT_GE(b.size(), 128u);
        EXPECT_EQ(b[0], 10);
        EXPECT_EQ(b[1], 5);
        EXPECT_EQ(b[2], 1);
        EXPECT_EQ(b[3], 8);
        EXPECT_EQ(u16(b, 8), uint32_t(c.w - 1));
        EXPECT_EQ(u16(b, 10), 1u);
        EXPECT_EQ(u16(b, 12), 75u);
        EXPECT_EQ(b[16], 15); // the first grey
        EXPECT_EQ(b[16 + 45], 0);
        EXPECT_EQ(b[65], 3);
        EXPECT_EQ(u16(b, 66), uint32_t(c.bpl)) << c.w;
        EXPECT_EQ(u16(b, 68), 1u);
    }
}

TEST(GameShot, pcx_lines_are_runs_of_at_most_63_within_the_line)
{
    // 70 pixels of red 0xC8 (needs the run marker even alone), green 5, blue 5.
    std::vector<uint32_t> px(70, 0xFFC80505);
    std::vector<uint8_t> b = game_EncodePcx(px.data(), 70, 1);
    std::vector<uint8_t> body(b.begin() + 128, b.end());
    // Red: 63 + 7; green and blue run together as 70 + 70 = 140 fives: 63, 63, 14.
    const std::vector<uint8_t> want = {0xFF, 0xC8, 0xC7, 0xC8, 0xFF, 5, 0xFF, 5, 0xCE, 5};
    EXPECT_EQ(body, want);
    // A lone byte of 0xC0 or more is marked, one below it is not; red's last pixel and pad byte run on
    // into the all-zero green and blue planes (4 bytes each): ten zeros.
    std::vector<uint32_t> two = {0xFFC10000, 0xFF7F0000, 0xFF000000};
    b = game_EncodePcx(two.data(), 3, 1);
    body.assign(b.begin() + 128, b.end());
    const std::vector<uint8_t> want2 = {0xC1, 0xC1, 0x7F, 0xCA, 0};
    EXPECT_EQ(body, want2);
}

TEST(GameShot, tga_stores_rows_bottom_up_in_run_and_raw_packets)
{
    // Top row: A A; bottom row: B C. Bottom first: B C A A.
    const uint32_t A = 0xFF010203, B = 0xFF0A0B0C, C = 0xFF111213;
    std::vector<uint32_t> px = {A, A, B, C};
    std::vector<uint8_t> b = game_EncodeTga(px.data(), 2, 2);
    ASSERT_EQ(b.size(), 18u + 1 + 6 + 1 + 3);
    EXPECT_EQ(b[2], 10);
    EXPECT_EQ(u16(b, 12), 2u);
    EXPECT_EQ(u16(b, 14), 2u);
    EXPECT_EQ(b[16], 24);
    EXPECT_EQ(b[17], 0);
    const std::vector<uint8_t> body(b.begin() + 18, b.end());
    const std::vector<uint8_t> want = {1, 0x0C, 0x0B, 0x0A, 0x13, 0x12, 0x11, 0x81, 0x03, 0x02, 0x01};
    EXPECT_EQ(body, want);
    // 300 equal pixels: runs of 128, 128 and 44 across the rows.
    std::vector<uint32_t> flat(300, A);
    b = game_EncodeTga(flat.data(), 100, 3);
    ASSERT_EQ(b.size(), 18u + 3 * 4);
    EXPECT_EQ(b[18], 0xFF);
    EXPECT_EQ(b[22], 0xFF);
    EXPECT_EQ(b[26], 0x80 + 43);
}

} // namespace
