/*
 * Tests the definition file tokenizer and readers, the CRC routine and the error log. Reader tests
 * write a file into the fixture's folder, load it with the callback record, and compare the
 * strings it gathered in g_seen. Because that list and g_stopAt are globals, the reader fixtures
 * reset them before each test. The parameterised reader tests run the same expectations on plain
 * and scrambled files.
 */
#include "foundation/files/tests/fixture.h"
#include "foundation/text/crc.h"
#include "foundation/text/def.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/pff.h"

#include <cstring>
#include <regex>
#include <string>
#include <vector>

using filetest::readText;
using filetest::writeBytes;
using filetest::writeText;

namespace {

// Copies the first count tokens into strings, so whole lists can be compared by value and a wrong
// count shows up as a wrong list.
std::vector<std::string> tokensOf(const char* line)
{
    DefTokens t;
    def_Tokenize(&t, line);
    return std::vector<std::string>(t.token, t.token + t.count);
}

// One tokenizer example. The text in what becomes part of the test's name, so it must be unique
// and use letters, digits and underscores.
struct TokenCase {
    const char* what;
    const char* line;
    std::vector<std::string> tokens;
};

class Tokenizer : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokenizer, splits_line_into_tokens) { EXPECT_EQ(tokensOf(GetParam().line), GetParam().tokens); }

// These lists fix when an empty token appears. "42;" ends the list at 42, while "42 ;" adds an
// empty one, because the blank has already ended the token before the comment is met. Several
// trailing blanks still add just one, and a line of blanks alone adds none.
INSTANTIATE_TEST_SUITE_P(
    Lines, Tokenizer,
    ::testing::Values(
        TokenCase{"word_quoted_comma_number_comment", "word  \"two words\", 42; comment", {"word", "two words", "42"}},
        TokenCase{"blank_before_comment_adds_empty_token",
                  "word  \"two words\", 42 ; comment",
                  {"word", "two words", "42", ""}},
        TokenCase{"two_words", "a b", {"a", "b"}},
        TokenCase{"trailing_blanks_add_empty_token", "a b  ", {"a", "b", ""}},
        TokenCase{
            "leading_blanks_and_separator_runs", "  \t lead,,,  tabs\tand,commas", {"lead", "tabs", "and", "commas"}},
        TokenCase{"quoted_empty_text_gives_no_token", "x \"\" y", {"x", "y"}},
        TokenCase{"semicolon_inside_quotes_starts_comment", "\"a;b\" c", {"a"}},
        TokenCase{"separators_inside_quotes_are_kept", "\"in, quotes\ttab\" x", {"in, quotes\ttab", "x"}},
        TokenCase{"closing_quote_at_end_adds_empty_token", "name \"Big Gun\"", {"name", "Big Gun", ""}},
        TokenCase{"comment_only", "; only a comment", {}}, TokenCase{"empty_line", "", {}},
        TokenCase{"blanks_only", "   \t ", {}}),
    [](const auto& i) { return std::string(i.param.what); });

TEST(TokenizerLimits, keeps_thirty_tokens_and_a_thousand_characters)
{
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += std::to_string(i) + " ";
    // Forty numbers go in, counted from 0, so the thirtieth and last one kept is "29".
    auto t = tokensOf(many.c_str());
    ASSERT_EQ(t.size(), DEF_MAX_TOKENS);
    EXPECT_EQ(t.back(), "29");

    std::string longLine(1500, 'x');
    // The blank lies beyond the cut and must have no effect. Without the cut there would be two
    // tokens, of 1200 and 299 characters.
    longLine[1200] = ' ';
    t = tokensOf(longLine.c_str());
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].size(), DEF_LINE_MAX);
}

// Entries past count must still be readable as empty texts, so a callback can look at token[1] on
// a one-word line without testing count.
TEST(TokenizerLimits, short_and_null_lines_give_empty_first_tokens)
{
    DefTokens t;
    def_Tokenize(&t, nullptr);
    EXPECT_EQ(t.count, 0u);
    EXPECT_STREQ(t.token[0], "");
    def_Tokenize(&t, "one");
    EXPECT_EQ(t.count, 1u);
    EXPECT_STREQ(t.token[1], "");
    EXPECT_STREQ(t.token[2], "");
}

// What the reader handed to the callback, in order; a null line is "<end>".
std::vector<std::string> g_seen;
// Line at which record asks the reader to stop. Lines are numbered from 1, so 0 never stops it.
int32_t g_stopAt = 0;

// Turns each call into one string, such as "1:first|1". An empty last token shows as a trailing
// bar. The 7 is an arbitrary non-zero answer that the tests can recognise when the loader returns
// it.
int32_t record(DefTokens* t, int32_t line)
{
    std::string s = std::to_string(line) + ":";
    if (!t)
        s += "<end>";
    else
        for (uint32_t i = 0; i < t->count; ++i)
            s += (i ? "|" : "") + std::string(t->token[i]);
    g_seen.push_back(s);
    return line == g_stopAt ? 7 : 0;
}

// The parameter is the scramble seed; 0 stands for a plain file.
class DefReader : public filetest::InFolder, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        filetest::InFolder::SetUp();
        g_seen.clear();
        g_stopAt = 0;
    }
    // Builds and reads with the same seed, so what the callback sees must not depend on the seed.
    int32_t load(const std::string& text)
    {
        writeBytes("test.def", dkdef_Build(text, GetParam()));
        return def_LoadFile("test.def", record, GetParam());
    }
};

TEST_P(DefReader, passes_lines_skips_comments_and_ends_with_null_tokens)
{
    EXPECT_EQ(load("first 1\r\n// comment\r\n\r\n; note\r\n/x y\r\nlast \"a b\"\r\n"), 0);
    // The closing quote ends the line's last token, so an empty one follows.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"1:first|1", "6:last|a b|", "7:<end>"}));
}

TEST_P(DefReader, only_cr_lf_ends_a_line)
{
    // A lone LF or CR is neither a line end nor a separator here, so it stays inside the token.
    // The last line counts even without a CR LF.
    EXPECT_EQ(load("a\nb\rc\r\nd"), 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"1:a\nb\rc", "2:d", "3:<end>"}));
}

TEST_P(DefReader, lf_file_is_one_line)
{
    EXPECT_EQ(load("one\ntwo\nthree\n"), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1], "2:<end>");
}

TEST_P(DefReader, non_zero_result_stops_without_the_final_call)
{
    g_stopAt = 2;
    EXPECT_EQ(load("a\r\nb\r\nc\r\n"), 7);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"1:a", "2:b"}));
}

TEST_P(DefReader, empty_file_gets_only_the_final_call)
{
    EXPECT_EQ(load(""), 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"1:<end>"}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, DefReader, ::testing::Values(0u, DEF_PROGRAM_SEED, 0xFFFFFFFFu),
                         [](const ::testing::TestParamInfo<uint32_t>& i) {
                             return i.param == 0 ? std::string("plain") : "seed_" + std::to_string(i.param);
                         });

class DefFile : public filetest::InFolder {
protected:
    void SetUp() override
    {
        filetest::InFolder::SetUp();
        g_seen.clear();
        g_stopAt = 0;
    }
};

// Result 1 comes without a single callback, not even the end call, which tells a missing file from
// an empty one.
TEST_F(DefFile, missing_file_gives_one)
{
    EXPECT_EQ(def_LoadFile("missing.def", record, 0), 1);
    EXPECT_EQ(def_ReadPlainFile("missing.cfg", record), 1);
    EXPECT_TRUE(g_seen.empty());
}

// The first four bytes of a scrambled file are not text, so "abcd" leaves nothing to read. That
// counts as an empty file, with result 0.
TEST_F(DefFile, scrambled_file_of_four_bytes_or_fewer_has_no_text)
{
    writeText("short.def", "abcd");
    EXPECT_EQ(def_LoadFile("short.def", record, DEF_PROGRAM_SEED), 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"1:<end>"}));
}

// A wrong seed is not reported: the load still returns 0 and the callback receives garbled text.
TEST_F(DefFile, file_scrambled_with_another_seed_is_not_the_text)
{
    writeBytes("test.def", dkdef_Build("name value\r\n", 1234));
    EXPECT_EQ(def_LoadFile("test.def", record, 4321), 0);
    EXPECT_NE(g_seen.front(), "1:name|value");
}

TEST_F(DefFile, unscramble_reverses_then_xors_generator_stream)
{
    uint8_t b[2] = {0x10, 0x20};
    def_Unscramble(b, 2, 1);
    // state 1 -> rotl(rotl(1,11)+1,4)^1 = 0x8011; then 0x8011 -> rotl(rotl(0x8011,11)+0x8011,4)^1.
    uint32_t s1 = 0x8011u;
    // Unsigned arithmetic, so the sum wraps at 32 bits as the generator needs. Here s2 is
    // 0x40108111, and the bytes come out as 0x31 and 0x01.
    uint32_t r = (s1 << 11 | s1 >> 21) + s1;
    uint32_t s2 = (r << 4 | r >> 28) ^ 1u;
    EXPECT_EQ(b[0], static_cast<uint8_t>(0x20 ^ (s1 & 0xFF)));
    EXPECT_EQ(b[1], static_cast<uint8_t>(0x10 ^ (s2 & 0xFF)));
    // A null buffer with a non-zero length must be ignored; the check is that the call returns.
    def_Unscramble(nullptr, 5, 1);
}

TEST_F(DefFile, plain_reader_cuts_line_ends_and_long_lines)
{
    writeText("swa.cfg", "alpha 1\nbeta 2\r\n" + std::string(700, 'z') + "\n;c\n");
    EXPECT_EQ(def_ReadPlainFile("SWA.CFG", record), 0);
    ASSERT_EQ(g_seen.size(), 5u);
    EXPECT_EQ(g_seen[0], "1:alpha|1");
    EXPECT_EQ(g_seen[1], "2:beta|2");
    EXPECT_EQ(g_seen[2], "3:" + std::string(699, 'z'));
    EXPECT_EQ(g_seen[3], "4:z");
    EXPECT_EQ(g_seen[4], "6:<end>");
}

TEST_F(DefFile, def_files_are_read_from_archives_too)
{
    writeBytes("demores.pff",
               dkpff_Build({{"items.def", filetest::bytesOf("x\r\n"), true},
                            {"ammo.def", std::vector<uint8_t>(dkdef_Build("y 2\r\n", DEF_PROGRAM_SEED)), false}}));
    ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, "."), 0);
    EXPECT_EQ(def_LoadFile("ITEMS.DEF", record, 0), 0);
    EXPECT_EQ(def_LoadFile("ammo.def", record, DEF_PROGRAM_SEED), 0);
    // Numbering starts again at 1 for each file, and each gets its own end call.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"1:x", "2:<end>", "1:y|2", "2:<end>"}));
}

TEST(Crc, check_value_and_continuation)
{
    EXPECT_EQ(crc_Block("123456789", 9), 0x0376E6E7u);
    EXPECT_EQ(crc_Block("", 0), 0xFFFFFFFFu);
    // The CRC of a first part can be passed on as the start for the next, giving the same value as
    // one pass over "123456789".
    EXPECT_EQ(crc_Continue(crc_Block("1234", 4), "56789", 5), 0x0376E6E7u);
}

class ErrorLog : public filetest::InFolder {};

TEST_F(ErrorLog, off_creates_no_file)
{
    errlog_Write("nothing");
    EXPECT_FALSE(std::filesystem::exists("_errlog.txt"));
}

TEST_F(ErrorLog, on_appends_text_with_date_and_time)
{
    writeText("_errlog.txt", "earlier line\n");
    writeText("errorlog.txt", "stale");
    // Switching the log on removes errorlog.txt at once, before anything is written, but keeps the
    // earlier text of _errlog.txt.
    errlog_Enable(1);
    EXPECT_FALSE(std::filesystem::exists("errorlog.txt"));
    errlog_Write("server_ProcessPacket(): Unable to find player ID: 3!");
    errlog_Printf("Total Memory Used: %ldMb", 12L);
    std::string log = readText("_errlog.txt");
    // Date and time vary, so just their shape is checked. regex_match must cover the whole file,
    // so any extra or missing line fails.
    std::regex line(
        R"(earlier line\n)"
        R"(server_ProcessPacket\(\): Unable to find player ID: 3! - \d{1,2}/\d{1,2}/\d{4}, \d{1,2}:\d\d:\d\d\n)"
        R"(Total Memory Used: 12Mb - \d{1,2}/\d{1,2}/\d{4}, \d{1,2}:\d\d:\d\d\n)");
    EXPECT_TRUE(std::regex_match(log, line)) << log;
}

TEST_F(ErrorLog, warnings_go_to_the_error_stream_and_to_the_log_while_it_is_on)
{
    testing::internal::CaptureStderr();
    errlog_Warn("items_Load(): %s not found", "items.def");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "items_Load(): items.def not found\n");
    EXPECT_FALSE(std::filesystem::exists("_errlog.txt"));
    errlog_Enable(1);
    testing::internal::CaptureStderr();
    errlog_Warn("second %i", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "second 2\n");
    errlog_Enable(0);
    // rfind with position 0 tests whether the log starts with this text; the date follows it.
    EXPECT_EQ(readText("_errlog.txt").rfind("second 2 - ", 0), 0u) << readText("_errlog.txt");
}

// At namespace scope so that the hook, a lambda without captures, can reach it.
int g_closeRuns = 0;

TEST_F(ErrorLog, close_runs_the_registered_hook_only_while_the_log_is_on)
{
    g_closeRuns = 0;
    errlog_SetCloseHook([] { ++g_closeRuns; });
    errlog_Close();
    EXPECT_EQ(g_closeRuns, 0);
    errlog_Enable(1);
    errlog_Close();
    EXPECT_EQ(g_closeRuns, 1);
    // Null removes the hook, so the next close must leave the count at 1.
    errlog_SetCloseHook(nullptr);
    errlog_Close();
    EXPECT_EQ(g_closeRuns, 1);
    errlog_Enable(0);
}

} // namespace
