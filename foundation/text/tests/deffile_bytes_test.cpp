// A scrambled definition file laid out byte by byte, read by the game's reader,
// and the datakit writer's bytes for the same text and seed.
#include "foundation/files/tests/fixture.h"
#include "foundation/text/crc.h"
#include "foundation/text/def.h"
#include "tools/datakit/deffile.h"

#include <string>

using filetest::writeBytes;

namespace {

// Four lines: tokens with a quoted pair and a blank before the comment, a
// "//" line, an empty line, and a last line without CR LF that keeps its CR.
const std::string kText = "ITEM 1,\"a b\" ;x\r\n// skip\r\n\r\nEND\r";
constexpr uint32_t kSeed = 0x12345678;

// kText XORed with the generator stream of kSeed (state = rotl(rotl(s, 11) + s,
// 4) ^ 1 before each byte), then reversed; worked out apart from the code.
const std::vector<uint8_t> kScrambled = {
    0x5F, 0x27, 0xE9, 0xC4, 0x3F, 0x4A, 0xBA, 0x85, 0x6F, 0x5D, 0x47, 0xCD, 0xA7, 0xD3, 0x36, 0x2D,
    0xF0, 0x25, 0xCE, 0x40, 0x9F, 0xDE, 0xB9, 0x0E, 0x2B, 0x90, 0xBD, 0x32, 0x60, 0x38, 0xB0, 0xD3,
};

std::vector<std::string> g_lines;

int32_t collect(DefTokens* t, int32_t line)
{
    std::string s = std::to_string(line) + ":";
    if (!t)
        s += "<end>";
    else
        for (uint32_t i = 0; i < t->count; ++i)
            s += (i ? "|" : "") + std::string(t->token[i]);
    g_lines.push_back(s);
    return 0;
}

const std::vector<std::string> kExpected = {"1:ITEM|1|a b|", "4:END\r", "5:<end>"};

class DeffileBytes : public filetest::InFolder {};

TEST_F(DeffileBytes, hand_scrambled_file_gives_the_lines_of_its_text)
{
    std::vector<uint8_t> file = {'J', 'U', 'N', 'K'}; // not part of the text
    file.insert(file.end(), kScrambled.begin(), kScrambled.end());
    writeBytes("hand.def", file);
    g_lines.clear();
    EXPECT_EQ(def_LoadFile("hand.def", collect, kSeed), 0);
    EXPECT_EQ(g_lines, kExpected);

    std::vector<uint8_t> buf = kScrambled;
    def_Unscramble(buf.data(), static_cast<uint32_t>(buf.size()), kSeed);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), kText);
}

TEST_F(DeffileBytes, plain_file_with_seed_zero_is_the_text_itself)
{
    writeBytes("plain.def", std::vector<uint8_t>(kText.begin(), kText.end()));
    g_lines.clear();
    EXPECT_EQ(def_LoadFile("plain.def", collect, 0), 0);
    EXPECT_EQ(g_lines, kExpected);
}

// The writer's 4 leading bytes are its own choice: the text's CRC-32/MPEG-2.
TEST_F(DeffileBytes, writer_gives_the_same_scrambled_bytes)
{
    std::vector<uint8_t> want = {0xAE, 0x89, 0xF4, 0x48};
    want.insert(want.end(), kScrambled.begin(), kScrambled.end());
    EXPECT_EQ(dkdef_Build(kText, kSeed), want);
    EXPECT_EQ(dkdef_Build(kText, 0), std::vector<uint8_t>(kText.begin(), kText.end()));
}

TEST(CrcBytes, check_value_and_empty_block)
{
    EXPECT_EQ(crc_Block("123456789", 9), 0x0376E6E7u);
    EXPECT_EQ(crc_Block("", 0), 0xFFFFFFFFu);
    EXPECT_EQ(crc_Block(kText.data(), static_cast<uint32_t>(kText.size())), 0x48F489AEu);
}

} // namespace
