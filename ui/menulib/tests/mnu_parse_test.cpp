// The MN2 reader over a table of scripts: the blocks each gives, and the
// messages (with their line numbers) of the errors it stops on.
#include "testsupport/case_name.h"
#include "ui/menulib/mnu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs MN2 scripts through mnu_ParseMN2 and compares three results: the return value, the blocks
// handed to the callback and the trace messages in order. The callback and the trace hook are
// plain functions, so they leave what they see in the globals here, which the fixture resets
// before each test. Most scripts sit in a table run by one parameterised test. Halting, the pair
// limit and the length limit have tests of their own.
std::vector<std::string> g_blocks;
std::vector<std::string> g_trace;
// With -1 no block matches, since the index compared is 0 or more once a block has been stored.
int32_t g_stopAfter = -1; // the callback answers 0 to this block (counted from 0)

void record(const char* text) { g_trace.push_back(text); }

// "TYPE|name|key=value;key=value"
int32_t collect(MnuBlock* b)
{
    std::string s = std::string(b->type) + "|" + b->name + "|";
    // The separator goes in front of each pair but the first, so a block without pairs ends at its
    // second bar, as in "RGB|b|".
    for (int32_t i = 0; i < b->count; ++i)
        s += std::string(i ? ";" : "") + b->pairs[i].key + "=" + b->pairs[i].value;
    // Stored before the answer is worked out, so the block that halts the parse is still recorded:
    // with g_stopAfter 1, the second block gives 2 - 1 == 1 and the answer 0.
    g_blocks.push_back(s);
    return int32_t(g_blocks.size()) - 1 == g_stopAfter ? 0 : 1;
}

struct ParseCase {
    const char* what;
    const char* script;
    // Independent of error: a text that ends inside a block gives a message and still returns 1.
    int32_t result;
    std::vector<std::string> blocks;
    const char* error; // the one message between start and end; null for none
};

const char* const kStart = "Starting MN2 Parse\n";
const char* const kEnd = "Ending MN2 Parse\n";

const ParseCase kCases[] = {
    {"space between key and value", "BUTTON b { X 10; }", 1, {"BUTTON|b|X=10"}, nullptr},
    {"equals right behind the key", "BUTTON b { X=10; }", 1, {"BUTTON|b|X=10"}, nullptr},
    {"equals behind the key then a space", "BUTTON b { X= 10; }", 1, {"BUTTON|b|X=10"}, nullptr},
    {"space before the equals sign", "BUTTON b { X =10; }", 0, {}, "Expected ';' got '=' at line 1\n"},
    {"spaces round the equals sign", "BUTTON b {\n X = 10;\n}", 0, {}, "Expected ';' got '=' at line 2\n"},
    {"line ends close pairs", "WND w {\n X 10\n Y 20\n}", 1, {"WND|w|X=10;Y=20"}, nullptr},
    {"a quoted value keeps what it holds", "TEXT t { STRING \"a b;c={}=\"; }", 1, {"TEXT|t|STRING=a b;c={}="}, nullptr},
    {"a line end inside quotes",
     "TEXT t {\n STRING \"ab\ncd\"; }",
     0,
     {},
     "Unexpected new line in quoted string at line 2\n"},
    {"a comment without a semicolon swallows the line end",
     "WND w {\n X 10 // ten\n Y=20;\n}",
     0,
     {},
     "Expected ';' got '=' at line 3\n"},
    {"a comment after the semicolon", "WND w {\n X 10; // ten\n Y=20;\n}", 1, {"WND|w|X=10;Y=20"}, nullptr},
    {"a comment inside quotes", "TEXT t {\n S \"a//b\n T 1; }", 1, {"TEXT|t|S=a"}, nullptr},
    {"comments between blocks",
     "// one\nRGB a { RED 1; } // two\n// three\nRGB b { }",
     1,
     {"RGB|a|RED=1", "RGB|b|"},
     nullptr},
    {"a block without a name", "SOUND { FILE x.lwf; }", 1, {"SOUND||FILE=x.lwf"}, nullptr},
    {"no space before the brace names the block", "VERSION{ VERSION 1; }", 1, {"VERSION|VERSION|VERSION=1"}, nullptr},
    {"a quoted name", "WND \"main window\" { }", 1, {"WND|main window|"}, nullptr},
    {"a name right before the brace", "WND main{ X 1; }", 1, {"WND|main|X=1"}, nullptr},
    {"a quote in the type word", "\"WND\" w { }", 0, {}, "Illegal quote at line 1\n"},
    {"a quote after the name", "WND w \"x\" { }", 0, {}, "Illegal quote at line 1\n"},
    {"a quote round a key", "WND w {\n\n \"X\" 1; }", 0, {}, "Illegal quote at line 3\n"},
    {"something else than a brace after the name", "WND w x { }", 0, {}, "Expected '{' got 'x' at line 1\n"},
    {"a semicolon after the type word", "WND ; { }", 0, {}, "Expected '{' got ';' at line 1\n"},
    {"a key that begins with neither letter nor digit", "WND w { _X 1; }", 0, {}, "Illegal character '_' at line 1\n"},
    {"a brace behind a value", "WND w { X 1 }", 0, {}, "Expected ';' got '}' at line 1\n"},
    {"a brace behind a key", "WND w { X }", 0, {}, "Expected ';' got '}' at line 1\n"},
    {"a key without a value", "WND w { X; Y\n Z 3; }", 1, {"WND|w|X=;Y=;Z=3"}, nullptr},
    {"words after the value are left out", "WND w { X 1 2 \"3 4\"; Y 5; }", 1, {"WND|w|X=1;Y=5"}, nullptr},
    {"digits may begin a key", "LIST l { 2D 7; }", 1, {"LIST|l|2D=7"}, nullptr},
    {"the text ends inside a block",
     "RGB a { RED 1; }\nRGB b {\n RED 2;",
     1,
     {"RGB|a|RED=1"},
     "Unexpected end of file at line 3\n"},
    {"the text ends after a name", "RGB a { }\nRGB b", 1, {"RGB|a|"}, "Unexpected end of file at line 2\n"},
    {"line ends of CR LF are counted once",
     "WND a {\r\n}\r\nWND b {\r\n X =1;\r\n}",
     0,
     {"WND|a|"},
     "Expected ';' got '=' at line 4\n"},
    {"a semicolon between blocks", "RGB a { }; RGB b { };", 1, {"RGB|a|", "RGB|b|"}, nullptr},
    {"a stray closing brace", "RGB a { } }", 0, {"RGB|a|"}, "Illegal character '}' at line 1\n"},
    {"an empty text", "", 1, {}, nullptr},
};

// Serves TEST_P and TEST_F alike; GetParam may be called only in the TEST_P body, as the others
// have no parameter.
class Mn2Parse : public ::testing::TestWithParam<ParseCase> {
protected:
    void SetUp() override
    {
        g_blocks.clear();
        g_trace.clear();
        g_stopAfter = -1;
        mnu_SetTrace(record);
    }
    // The hook outlives a test, so it is taken out here to keep later tests from adding to
    // g_trace.
    void TearDown() override { mnu_SetTrace(nullptr); }
    // Takes the text by value because the parser writes into its buffer; the scripts in the table
    // stay unchanged.
    int32_t parse(std::string text) { return mnu_ParseMN2(text.data(), uint32_t(text.size()), collect); }
};

TEST_P(Mn2Parse, gives_its_blocks_and_stops_on_its_error)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(parse(c.script), c.result);
    EXPECT_EQ(g_blocks, c.blocks);
    std::vector<std::string> trace = {kStart};
    if (c.error)
        trace.push_back(c.error);
    // The end message is expected only with a result of 1, after the error if there is one.
    if (c.result)
        trace.push_back(kEnd);
    EXPECT_EQ(g_trace, trace);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Mn2Parse, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return test_CaseName(info.index, info.param.what); });

TEST_F(Mn2Parse, a_callback_answering_0_halts_the_parse_at_the_closing_brace)
{
    g_stopAfter = 1;
    EXPECT_EQ(parse("RGB a { }\nRGB b {\n RED 1;\n}\nRGB c { }"), 0);
    EXPECT_EQ(g_blocks, (std::vector<std::string>{"RGB|a|", "RGB|b|RED=1"}));
    EXPECT_EQ(g_trace, (std::vector<std::string>{kStart, "Client halted parsing at line 4\n"}));
}

TEST_F(Mn2Parse, a_block_holds_256_pairs_and_the_next_one_stops_the_parse)
{
    std::string full = "LIST l {";
    for (int i = 0; i < 256; ++i)
        full += " K" + std::to_string(i) + " " + std::to_string(i) + ";";
    EXPECT_EQ(parse(full + " }"), 1);
    // Fatal on failure, because the next check indexes the first block.
    ASSERT_EQ(g_blocks.size(), 1u);
    EXPECT_NE(g_blocks[0].find("K255=255"), std::string::npos);

    g_blocks.clear();
    g_trace.clear();
    EXPECT_EQ(parse(full + "\n K256 256; }"), 0);
    // The 256 pairs already read are not handed over, since the block never reached its closing
    // brace.
    EXPECT_TRUE(g_blocks.empty());
    EXPECT_EQ(g_trace, (std::vector<std::string>{kStart, "Too many pairs in block at line 2\n"}));
}

TEST_F(Mn2Parse, words_end_in_place_and_bytes_past_the_length_are_not_read)
{
    // The length ends the text before the closing brace that follows it.
    std::string text = "RGB a { RED 7; }RGB b { }";
    // Calls the parser directly to keep the altered buffer. The 16 bytes are exactly "RGB a { RED
    // 7; }", so the second block must not appear.
    EXPECT_EQ(mnu_ParseMN2(text.data(), 16, collect), 1);
    EXPECT_EQ(g_blocks, (std::vector<std::string>{"RGB|a|RED=7"}));
    // Zeros replace the space after the type, name and key, and the semicolon after the value. The
    // escape needs all three octal digits, or the 7 would become part of it, and the explicit 16
    // keeps the string from ending at its first zero.
    EXPECT_EQ(text.substr(0, 16), std::string("RGB\0a\0{ RED\0007\0 }", 16));
}

} // namespace
