/*
 * Pins down the datagram frame from both sides: exact encoded bytes, round trips, and input that
 * must be refused. payloadOf supplies patterned data and encode frames it into a buffer of exactly
 * the right size, for the tests to compare, decode or damage. Several lengths sit around 32, where
 * the CRC moves from the leading word into the payload's low bits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/crc.h"
#include "net/gateway/dgram.h"

namespace {

// Values alternate odd and even (11, 48, 85), so the bits saved from the first 32 bytes are
// 0x55555555 and the leading word is not mistaken for a long form's 0.
std::vector<uint8_t> payloadOf(int n)
{
    std::vector<uint8_t> p((size_t)n);
    for (int i = 0; i < n; ++i)
        p[(size_t)i] = (uint8_t)(i * 37 + 11);
    return p;
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& p)
{
    std::vector<uint8_t> out(p.size() + 4);
    int32_t size = (int32_t)out.size();
    EXPECT_EQ(dgram_Encode(p.data(), (int32_t)p.size(), out.data(), &size), 0);
    EXPECT_EQ(size, (int32_t)p.size() + 4);
    return out;
}

uint32_t word(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

TEST(DgramEncode, payload_of_31_travels_unchanged_behind_its_crc)
{
    const auto p = payloadOf(31);
    const auto d = encode(p);
    EXPECT_EQ(word(d.data()), crc_Block(p.data(), 31));
    EXPECT_EQ(std::memcmp(d.data() + 4, p.data(), 31), 0);
}

TEST(DgramEncode, payload_of_32_carries_the_crc_in_its_low_bits)
{
    const auto p = payloadOf(32);
    const auto d = encode(p);
    const uint32_t crc = crc_Block(p.data(), 32);
    uint32_t low = 0;
    // The upper seven bits must stay while bit 0 of byte i holds CRC bit i; low gathers the
    // replaced bits, which must turn up in the leading word.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(d[4 + i] & 0xFE, p[i] & 0xFE);
        EXPECT_EQ((uint32_t)(d[4 + i] & 1), (crc >> i) & 1);
        low |= (uint32_t)(p[i] & 1) << i;
    }
    EXPECT_EQ(word(d.data()), low);
}

struct FramedCase {
    const char* what;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> framed;
};

class DgramBytes : public ::testing::TestWithParam<FramedCase> {};

TEST_P(DgramBytes, encoding_gives_these_exact_bytes)
{
    const FramedCase& c = GetParam();
    EXPECT_EQ(encode(c.payload), c.framed);
}

// 0x40 to 0x5F, with low bits alternating 0 and 1. In the expected frame 0x40 becomes 0x41 because
// CRC bit 0 is 1, and 0x47 becomes 0x46 because bit 7 is 0.
std::vector<uint8_t> letters32()
{
    std::vector<uint8_t> p(32);
    for (int i = 0; i < 32; ++i)
        p[(size_t)i] = (uint8_t)(0x40 + i);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DgramBytes,
    ::testing::Values(
        // W = CRC-32/MPEG-2 of "123456789", 0x0376E6E7.
        FramedCase{"check_text",
                   {'1', '2', '3', '4', '5', '6', '7', '8', '9'},
                   {0xE7, 0xE6, 0x76, 0x03, '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        // CRC 0xCCA8773F woven into bit 0 of the bytes; W keeps their own bits 0, 0xAAAAAAAA.
        FramedCase{"woven_32", letters32(), {0xAA, 0xAA, 0xAA, 0xAA, 0x41, 0x41, 0x43, 0x43, 0x45, 0x45, 0x46, 0x46,
                                             0x49, 0x49, 0x4B, 0x4A, 0x4D, 0x4D, 0x4F, 0x4E, 0x50, 0x50, 0x52, 0x53,
                                             0x54, 0x55, 0x56, 0x57, 0x58, 0x58, 0x5B, 0x5B, 0x5C, 0x5C, 0x5F, 0x5F}}),
    [](const auto& info) { return std::string(info.param.what); });

class DgramRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(DgramRoundTrip, decoding_gives_back_the_payload)
{
    const auto p = payloadOf(GetParam());
    auto d = encode(p);
    std::vector<uint8_t> out(p.size());
    int32_t size = (int32_t)out.size();
    ASSERT_EQ(dgram_Decode(d.data(), (int32_t)d.size(), out.data(), &size), 0);
    EXPECT_EQ(size, (int32_t)p.size());
    EXPECT_EQ(out, p);
}

// 1 is the shortest payload allowed; 31, 32 and 33 straddle the change of form.
INSTANTIATE_TEST_SUITE_P(Lengths, DgramRoundTrip, ::testing::Values(1, 31, 32, 33, 200, 1400));

class DgramBitFlip : public ::testing::TestWithParam<int> {};

TEST_P(DgramBitFlip, any_single_flipped_bit_fails)
{
    const auto p = payloadOf(GetParam());
    const auto clean = encode(p);
    // Four bytes more than the payload needs, so a refusal does not come from lack of room.
    std::vector<uint8_t> out(clean.size());
    for (size_t bit = 0; bit < clean.size() * 8; ++bit) {
        // A fresh copy per bit, since decoding changes the datagram in place.
        auto d = clean;
        d[bit / 8] ^= (uint8_t)(1u << (bit % 8));
        int32_t size = (int32_t)out.size();
        ASSERT_EQ(dgram_Decode(d.data(), (int32_t)d.size(), out.data(), &size), -1) << "bit " << bit;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, DgramBitFlip, ::testing::Values(5, 31, 32, 64));

TEST(DgramDecode, four_bytes_without_payload_fail)
{
    // The first word is not 0, so this is a short form with payload length 0, refused whatever the
    // word says.
    uint8_t d[4] = {1, 2, 3, 4};
    uint8_t out[8];
    int32_t size = 8;
    EXPECT_EQ(dgram_Decode(d, 4, out, &size), -1);
}

TEST(DgramDecode, payload_larger_than_the_out_buffer_fails)
{
    const auto p = payloadOf(40);
    auto d = encode(p);
    std::vector<uint8_t> out(39);
    int32_t size = 39;
    EXPECT_EQ(dgram_Decode(d.data(), (int32_t)d.size(), out.data(), &size), -1);
}

TEST(DgramDecode, long_form_header_is_skipped)
{
    const auto p = payloadOf(40);
    const auto shortForm = encode(p);
    // 0, W, header bytes up to H = 12, payload.
    std::vector<uint8_t> d(12 + p.size(), 0);
    // The CRC covers the payload alone, so the word and the woven payload can move to offsets 4
    // and 12 unchanged.
    std::memcpy(d.data() + 4, shortForm.data(), 4);
    d[9] = 12;
    std::memcpy(d.data() + 12, shortForm.data() + 4, p.size());
    std::vector<uint8_t> out(p.size());
    int32_t size = (int32_t)out.size();
    ASSERT_EQ(dgram_Decode(d.data(), (int32_t)d.size(), out.data(), &size), 0);
    EXPECT_EQ(out, p);
}

TEST(DgramDecode, long_form_header_past_the_datagram_fails)
{
    uint8_t d[12] = {0, 0, 0, 0, 1, 2, 3, 4, 0, 200, 0, 0};
    uint8_t out[64];
    int32_t size = 64;
    EXPECT_EQ(dgram_Decode(d, sizeof d, out, &size), -1);
    // Too short to hold byte 9, where the header length would be.
    uint8_t tiny[6] = {0, 0, 0, 0, 1, 2};
    EXPECT_EQ(dgram_Decode(tiny, sizeof tiny, out, &size), -1);
}

TEST(DgramDecode, short_form_with_zero_saved_bits_behind_a_zero_word_is_taken)
{
    // A payload whose saved low bits are all 0 gives W = 0, which reads as a long form first.
    std::vector<uint8_t> p(40);
    // Even values throughout, so all 32 saved bits are 0.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = (uint8_t)(i * 2 + 40);
    // Byte 9 of the datagram is p[5] with CRC bit 5 in its low bit, so the header length reads as
    // 10 or 11. The 34 or 33 bytes left are enough for a woven reading, which must be undone
    // before the second one.
    p[5] = 10; // read as a long form's header length, which fits the datagram
    auto d = encode(p);
    ASSERT_EQ(word(d.data()), 0u);
    std::vector<uint8_t> out(p.size());
    int32_t size = (int32_t)out.size();
    ASSERT_EQ(dgram_Decode(d.data(), (int32_t)d.size(), out.data(), &size), 0);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(out, p);
}

TEST(DgramEncode, refuses_empty_payloads_and_a_short_buffer)
{
    const auto p = payloadOf(10);
    std::vector<uint8_t> out(14);
    int32_t size = 13; // the payload length + 3
    EXPECT_EQ(dgram_Encode(p.data(), 10, out.data(), &size), -1);
    // Refused calls leave size alone, so 14 still stands for the last call, which fits exactly.
    size = 14;
    EXPECT_EQ(dgram_Encode(p.data(), 0, out.data(), &size), -1);
    EXPECT_EQ(dgram_Encode(p.data(), 10, out.data(), &size), 0);
}

} // namespace
