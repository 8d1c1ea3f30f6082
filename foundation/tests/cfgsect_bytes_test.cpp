// Labelled section files made by hand, text and "CBIN", read by the game's
// reader, and the datakit writers' bytes for the same model.
#include "foundation/text/cfgfile.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/cfgsect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Appends v lowest byte first, whatever the byte order of the host: 0x9E3779B9 goes out as B9 79
// 37 9E.
void le32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Gives the float's bit pattern, not its rounded value, because a value record stores the raw
// word. 3.5f becomes 0x40600000.
uint32_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A "CBIN" file from its tables, field by field: label records, element
// records, value records (pairs of words), then the strings; bytes 20 to the
// end of the strings scrambled with the key register (rotl 7, XOR low byte).
std::vector<uint8_t> cbin(const std::vector<std::pair<uint32_t, uint32_t>>& labels,
                          const std::vector<std::pair<uint32_t, uint32_t>>& elements,
                          const std::vector<std::pair<uint32_t, uint32_t>>& values,
                          const std::vector<std::string>& strings, uint32_t key)
{
    std::vector<uint8_t> b = {'C', 'B', 'I', 'N'};
    // The header takes 24 bytes, four of magic and five words, and each record is a pair of words,
    // 8 bytes. The hand-made file has 3 + 5 + 5 records, so its strings begin at 24 + 104 = 128.
    const uint32_t strOff = 24 + 8 * static_cast<uint32_t>(labels.size() + elements.size() + values.size());
    uint32_t strSize = 0;
    for (const std::string& s : strings)
        strSize += static_cast<uint32_t>(s.size()) + 1;
    le32(b, strOff);
    le32(b, strSize);
    le32(b, static_cast<uint32_t>(strings.size()));
    // The key goes in at bytes 16 to 19, just before the scrambled part, so a reader can pick it
    // up in plain form. The label count after it is the first word to be scrambled.
    le32(b, key);
    le32(b, static_cast<uint32_t>(labels.size()));
    for (const auto* table : {&labels, &elements, &values})
        for (const auto& [a, c] : *table) {
            le32(b, a);
            le32(b, c);
        }
    // Copies size + 1 bytes so the terminating zero goes in too, matching the + 1 counted into
    // strSize.
    for (const std::string& s : strings)
        b.insert(b.end(), s.c_str(), s.c_str() + s.size() + 1);
    // The key turns before its first use, so the byte at 20 is not XORed with the key's own low
    // byte. With 0x9E3779B9 the first mask is 0xCF, and a label count of 3 is stored there as
    // 0xCC.
    for (size_t i = 20; i < b.size(); ++i) {
        key = key << 7 | key >> 25;
        b[i] ^= static_cast<uint8_t>(key & 0xFF);
    }
    return b;
}

constexpr uint32_t kKey = 0x9E3779B9;

// [ENV] SCROLL_RATE = 12, 3.5, word; CENTER_X = -4. [EMPTY] has no elements.
// [CHARACTER1] STRENGTH = 7. Strings numbered in an order of their own.
std::vector<uint8_t> handCbin()
{
    // Names are string numbers counted from 1, so label {3, 2} is "ENV" with two elements and
    // element {2, 3} is "SCROLL_RATE" with three values. A {0, 0} record stands after CENTER_X and
    // another after STRENGTH. A value's second word is its kind: 1 an integer, 2 float bits, 4 a
    // string number, so {1, 4} is "word".
    return cbin({{3, 2}, {5, 0}, {7, 1}}, {{2, 3}, {4, 1}, {0, 0}, {6, 1}, {0, 0}},
                {{12, 1}, {floatBits(3.5f), 2}, {1, 4}, {static_cast<uint32_t>(-4), 1}, {7, 1}},
                {"word", "SCROLL_RATE", "ENV", "CENTER_X", "EMPTY", "STRENGTH", "CHARACTER1"}, kKey);
}

// The same model as text: the value part as the edge case gives it, tabs,
// comments and a lower-case "[" line that ends a label without starting one.
const std::string kHandText = "; header comment\r\n"
                              "[ENV]\r\n"
                              "SCROLL_RATE = 12,3.5 ,word;c\r\n"
                              "\tCENTER_X\t=\t-4\r\n"
                              "[EMPTY]\r\n"
                              "; nothing\r\n"
                              "[other]\r\n"
                              "IGNORED = 1\r\n"
                              "[CHARACTER1]\r\n"
                              "STRENGTH = 7";

struct Query {
    const char* label;
    const char* key;
    // Counted from 1. For SCROLL_RATE with its three values, both 0 and 4 are out of range.
    int32_t position;
    int32_t numberType;
    int32_t result;
    const char* text;
    int32_t number; // numberType 2: the float times 10
};

// Label and key match in any letter case. A float asked for as an integer is cut, 3.5 to 3, while
// its text stays "3.500000"; a word read as a number gives 0. IGNORED must be found neither under
// OTHER nor under the label that follows it.
const Query kQueries[] = {
    {"env", "scroll_rate", 1, 1, 1, "12", 12},      {"ENV", "SCROLL_RATE", 2, 2, 1, "3.500000", 35},
    {"Env", "Scroll_Rate", 2, 1, 1, "3.500000", 3}, {"ENV", "SCROLL_RATE", 3, 1, 1, "word", 0},
    {"ENV", "SCROLL_RATE", 4, 1, 0, "", 0},         {"ENV", "SCROLL_RATE", 0, 1, 0, "", 0},
    {"ENV", "CENTER_X", 1, 1, 1, "-4", -4},         {"EMPTY", "CENTER_X", 1, 1, 0, "", 0},
    {"OTHER", "IGNORED", 1, 1, 0, "", 0},           {"CHARACTER1", "strength", 1, 1, 1, "7", 7},
    {"CHARACTER1", "IGNORED", 1, 1, 0, "", 0},
};

class CfgsectBytes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<TempDir>("swa-cfgsect");
        ASSERT_EQ(mem_InitAux1(), 0);
        ASSERT_EQ(mem_InitAux2(), 0);
        file_Init();
        const std::vector<uint8_t> bytes =
            GetParam() ? handCbin() : std::vector<uint8_t>(kHandText.begin(), kHandText.end());
        folder_->write("hand.def", bytes);
        ASSERT_EQ(cfgfile_Load("hand.def", &ctx_), 1);
    }
    void TearDown() override
    {
        cfgfile_Free(&ctx_);
        folder_.reset();
    }
    // Zeroed at construction, because TearDown passes it to cfgfile_Free even when an assertion in
    // SetUp stops before the load.
    CfgFile ctx_{};
    std::unique_ptr<TempDir> folder_;
};

TEST_P(CfgsectBytes, hand_made_file_answers_every_query_as_the_layout_says)
{
    EXPECT_EQ(ctx_.binary, GetParam() ? 1 : 0);
    // Both forms must give three labels: the text form's lower-case "[other]" line adds none.
    ASSERT_EQ(ctx_.labelCount, 3);
    EXPECT_STREQ(ctx_.labels[0].name, "env");
    EXPECT_EQ(ctx_.labels[0].elementCount, 2);
    EXPECT_EQ(ctx_.labels[1].elementCount, 0);
    for (const Query& q : kQueries) {
        // The buffer and both numbers start with values no query expects, so a failed query must
        // itself set the text to "" and the number to 0.
        char buf[32] = "x";
        int32_t i = 99;
        float f = 99.0f;
        void* out = q.numberType == 2 ? static_cast<void*>(&f) : static_cast<void*>(&i);
        EXPECT_EQ(cfgfile_GetLabelValue(q.label, q.key, buf, sizeof buf, out, q.numberType, q.position, &ctx_),
                  q.result)
            << q.label << "/" << q.key << " " << q.position;
        EXPECT_STREQ(buf, q.text) << q.key << " " << q.position;
        // Comparing tenths keeps the expected value an integer in the table: 3.5 gives 35.
        if (q.numberType == 2)
            EXPECT_EQ(static_cast<int32_t>(f * 10.0f), q.number) << q.key;
        else
            EXPECT_EQ(i, q.number) << q.key << " " << q.position;
    }
    char buf[64];
    int32_t first = 0;
    // The two calls below take no label name, so they depend on this selection.
    ASSERT_EQ(cfgfile_SelectLabel("ENV", &ctx_), 1);
    EXPECT_EQ(cfgfile_GetString("SCROLL_RATE", buf, sizeof buf, &first, &ctx_), 1);
    EXPECT_STREQ(buf, "12, 3.500000, word");
    EXPECT_EQ(first, 12);
    // Asks for position 3 of the same key, which is a word; only the text is checked here.
    EXPECT_EQ(cfgfile_GetNextValue("scroll_rate", buf, sizeof buf, &first, 1, 3, &ctx_), 1);
    EXPECT_STREQ(buf, "word");
}

INSTANTIATE_TEST_SUITE_P(Forms, CfgsectBytes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "cbin" : "text"; });

DkCfgModel model()
{
    return {
        {"ENV",
         {{"SCROLL_RATE", {dkcfg_Int(12), dkcfg_Float(3.5f), dkcfg_Text("word")}}, {"CENTER_X", {dkcfg_Int(-4)}}}},
        {"EMPTY", {}},
        {"CHARACTER1", {{"STRENGTH", {dkcfg_Int(7)}}}},
    };
}

// The writer numbers label names, then keys, then texts, in model order.
TEST(CfgsectWriter, cbin_writer_gives_the_hand_made_layout)
{
    // Labels take string numbers 1 to 3, keys 4 to 6 and the text 7. The two records starting with
    // 7 therefore differ in meaning: {7, 4} points to "word", {7, 1} is the integer 7.
    const std::vector<uint8_t> want =
        cbin({{1, 2}, {2, 0}, {3, 1}}, {{4, 3}, {5, 1}, {0, 0}, {6, 1}, {0, 0}},
             {{12, 1}, {floatBits(3.5f), 2}, {7, 4}, {static_cast<uint32_t>(-4), 1}, {7, 1}},
             {"ENV", "EMPTY", "CHARACTER1", "SCROLL_RATE", "CENTER_X", "STRENGTH", "word"}, kKey);
    EXPECT_EQ(dkcfg_CbinFile(model(), kKey), want);
}

TEST(CfgsectWriter, text_writer_gives_cr_lf_label_and_element_lines)
{
    // A blank line closes each label, even the empty one, and the float is written as 3.5, not in
    // the reader's six-decimal form.
    const std::string want = "[ENV]\r\nSCROLL_RATE = 12, 3.5, word\r\nCENTER_X = -4\r\n\r\n"
                             "[EMPTY]\r\n\r\n"
                             "[CHARACTER1]\r\nSTRENGTH = 7\r\n\r\n";
    const std::vector<uint8_t> got = dkcfg_TextFile(model());
    EXPECT_EQ(std::string(got.begin(), got.end()), want);
}

} // namespace
