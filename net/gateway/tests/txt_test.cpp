#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/gateway/txt.h"

namespace {

std::vector<std::string> readAll(const char* text, int32_t size)
{
    std::vector<std::string> lines;
    std::vector<char> buf((size_t)size);
    const char* p = text;
    for (int guard = 0; guard < 100; ++guard) {
        const int32_t n = txt_ReadLine(p, &p, buf.data(), size);
        if (n < 0)
            break;
        EXPECT_EQ((size_t)n, std::string(buf.data()).size());
        lines.emplace_back(buf.data());
    }
    return lines;
}

TEST(TxtReadLine, lines_end_at_cr_lf_crlf_or_the_end)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(readAll("a\r\nb", 64), (V{"a", "b"}));
    EXPECT_EQ(readAll("a", 64), (V{"a"}));
    EXPECT_EQ(readAll("a\n\nb\rc\r\n", 64), (V{"a", "", "b", "c"}));
    EXPECT_EQ(readAll("", 64), V{});
}

TEST(TxtReadLine, long_line_continues_in_the_next_call)
{
    const std::string line(1500, 'x');
    const auto lines = readAll(line.c_str(), 1024);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1023u);
    EXPECT_EQ(lines[1].size(), 477u);
}

TEST(TxtReadLine, bad_arguments_and_the_end_give_minus_one)
{
    char buf[4];
    const char* next = nullptr;
    const char* text = "";
    EXPECT_EQ(txt_ReadLine(nullptr, &next, buf, 4), -1);
    EXPECT_EQ(txt_ReadLine("a", &next, nullptr, 4), -1);
    EXPECT_EQ(txt_ReadLine("a", &next, buf, 0), -1);
    EXPECT_EQ(txt_ReadLine(text, &next, buf, 4), -1);
    EXPECT_EQ(next, text);
    EXPECT_EQ(txt_ReadLine("abc", nullptr, buf, 1), 0); // room for the terminator only
}

TEST(TxtSplitWords, quotes_group_and_are_dropped)
{
    const char* line = " word second \"a value\"";
    char words[64];
    char* table[8];
    ASSERT_EQ(txt_SplitWords(line, words, table, 8), 3);
    EXPECT_STREQ(table[0], "word");
    EXPECT_STREQ(table[1], "second");
    EXPECT_STREQ(table[2], "a value");
}

TEST(TxtSplitWords, empty_quotes_make_an_empty_word_and_extra_words_are_dropped)
{
    char words[64];
    char* table[2];
    ASSERT_EQ(txt_SplitWords("\"\" b c d", words, table, 2), 2);
    EXPECT_STREQ(table[0], "");
    EXPECT_STREQ(table[1], "b");
    EXPECT_EQ(txt_SplitWords("\t \r\n", words, table, 2), 0);
    EXPECT_EQ(txt_SplitWords(nullptr, words, table, 2), 0);
    EXPECT_EQ(txt_SplitWords("a", words, table, 0), 0);
}

TEST(TxtSplitWords, word_buffer_of_line_length_plus_one_is_enough)
{
    const std::string line = "a b\"\"c \"\" \"d e\"f";
    std::vector<char> words(line.size() + 1, '#');
    char* table[16];
    const int32_t n = txt_SplitWords(line.c_str(), words.data(), table, 16);
    ASSERT_EQ(n, 4);
    EXPECT_STREQ(table[1], "bc");
    EXPECT_STREQ(table[2], "");
    EXPECT_STREQ(table[3], "d ef");
}

TEST(TxtEqualNoCase, folds_case_and_needs_the_same_end)
{
    EXPECT_EQ(txt_EqualNoCase("Hello", "hELLO"), 1);
    EXPECT_EQ(txt_EqualNoCase("Hello", "Hell"), 0);
    EXPECT_EQ(txt_EqualNoCase("", ""), 1);
    EXPECT_EQ(txt_EqualNoCase(nullptr, ""), 0);
}

TEST(TxtCopyN, copies_at_most_size_minus_one)
{
    char buf[4] = {'x', 'x', 'x', 'x'};
    txt_CopyN(buf, "abcdef", 4);
    EXPECT_STREQ(buf, "abc");
    txt_CopyN(buf, nullptr, 4);
    EXPECT_STREQ(buf, "");
    buf[0] = 'q';
    txt_CopyN(buf, "z", 0);
    EXPECT_EQ(buf[0], 'q');
    txt_CopyN(nullptr, "z", 4);
}

struct NumberCase {
    const char* text;
    int32_t ok;
    int32_t value;
    int32_t used;
};

class TxtParseNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TxtParseNumber, reads_the_first_form_that_matches)
{
    const NumberCase c = GetParam();
    int32_t v = -99, used = -99;
    ASSERT_EQ(txt_ParseNumber(c.text, &v, &used), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TxtParseNumber,
    ::testing::Values(NumberCase{"$FF", 1, 255, 3}, NumberCase{"0xff", 1, 255, 4}, NumberCase{"0FFh", 1, 255, 4},
                      NumberCase{"255", 1, 255, 3}, NumberCase{"FF", 0, 0, 0}, NumberCase{"1.5", 0, 0, 0},
                      NumberCase{"-5", 0, 0, 0}, NumberCase{"12h", 1, 18, 3}, NumberCase{"017", 1, 15, 3},
                      NumberCase{"101b", 1, 5, 4}, NumberCase{"010", 1, 8, 3}, NumberCase{"10", 1, 10, 2},
                      NumberCase{"0", 1, 0, 1}, NumberCase{"0b", 1, 0, 2}, NumberCase{"0o", 1, 0, 2},
                      NumberCase{"17o", 1, 15, 3}, NumberCase{"%101", 1, 5, 4}, NumberCase{"%12", 0, 0, 0},
                      NumberCase{"31d", 1, 31, 3}, NumberCase{"31x", 0, 0, 0}, NumberCase{"'A'", 1, 65, 3},
                      NumberCase{"'\xff'", 1, -1, 3}, NumberCase{"0x1Fh", 1, 31, 5}, NumberCase{"$1G", 0, 0, 0},
                      NumberCase{"0.5", 0, 0, 0}, NumberCase{"192.168.0.1", 0, 0, 0}, NumberCase{"0x", 0, 0, 0},
                      NumberCase{"4294967297", 1, 1, 10}, NumberCase{"7 apples", 1, 7, 1}, NumberCase{"", 0, 0, 0}));

TEST(TxtParseNumber, digit_runs_over_255_are_no_number)
{
    const std::string ok(255, '1');
    const std::string tooLong(256, '1');
    int32_t v = 0;
    EXPECT_EQ(txt_ParseNumber(ok.c_str(), &v, nullptr), 1);
    EXPECT_EQ(txt_ParseNumber(tooLong.c_str(), &v, nullptr), 0);
}

TEST(TxtParseDigits, reads_digits_and_gives_the_position_after)
{
    uint32_t v = 0;
    const char* text = "123abc";
    const char* next = nullptr;
    ASSERT_EQ(txt_ParseDigits(text, &v, &next), 1);
    EXPECT_EQ(v, 123u);
    EXPECT_EQ(next, text + 3);
    EXPECT_EQ(txt_ParseDigits("abc", &v, &next), 0);
}

struct AddressCase {
    const char* text;
    int32_t ok;
    uint32_t address;
    int32_t used;
};

class TxtParseIPv4 : public ::testing::TestWithParam<AddressCase> {};

TEST_P(TxtParseIPv4, reads_four_dotted_numbers_first_in_the_lowest_byte)
{
    const AddressCase c = GetParam();
    uint32_t a = 0;
    const char* next = nullptr;
    ASSERT_EQ(txt_ParseIPv4(c.text, &a, &next), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(a, c.address);
        EXPECT_EQ(next - c.text, c.used);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TxtParseIPv4,
                         ::testing::Values(AddressCase{"127.0.0.1", 1, 0x0100007Fu, 9},
                                           AddressCase{"300.1.2.3", 1, 0x0302012Cu, 9},
                                           AddressCase{"1.2.3.4:80", 1, 0x04030201u, 7}, AddressCase{"1.2.3", 0, 0, 0},
                                           AddressCase{"1..2.3", 0, 0, 0}, AddressCase{"a.b.c.d", 0, 0, 0}));

} // namespace
