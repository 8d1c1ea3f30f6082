/*
 * Tests the reader of label and key configuration files in its text form and its binary CBIN form,
 * and the number classifier str_IsNumber. Most tests write a small file into a temporary folder,
 * load it into a context, select a label and then ask for keys. The selected label carries a
 * cursor that moves forward with each search, so the order of the queries is part of what is
 * checked. The last groups compare both forms on the same model and load binary files with one
 * damaged field each.
 */
#include "foundation/text/cfgfile.h"
#include "foundation/text/str.h"
#include "testsupport/case_name.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/cfgsect.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds a fresh temporary folder and an empty context for each test. Tests that load other
// contexts free those themselves.
class CfgFileTest : public ::testing::Test {
protected:
    std::unique_ptr<TempDir> folder;
    fs::path dir;
    CfgFile ctx{};

    void SetUp() override
    {
        folder = std::make_unique<TempDir>("swa_cfgfile");
        dir = folder->path;
        // Loaded text takes a block in the second auxiliary heap, so the heaps are set up before
        // any file is loaded.
        ASSERT_EQ(mem_InitAux1(), 0);
        ASSERT_EQ(mem_InitAux2(), 0);
        file_Init();
    }
    void TearDown() override
    {
        // Runs even after a test that loaded nothing or has already freed the context. The global
        // context is freed as well, because it is shared between tests.
        cfgfile_Free(&ctx);
        cfgfile_FreeG();
        folder.reset();
    }
    // Binary mode keeps each CR and LF exactly as given, which the line-end tests depend on. The
    // stream is a temporary, so the file is closed before the call returns.
    static void put(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
    static void put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string text(const char* key, int pos = 1)
    {
        char buf[128];
        int32_t n;
        if (!cfgfile_GetValue(key, buf, sizeof buf, &n, 1, pos, &ctx))
            return "<none>";
        return buf;
    }
};

// Holds the awkward cases on purpose: a key before the first label, comments at the end of a line
// and on their own, tabs, a repeated key, a key with no value, and a lower-case "[" line that ends
// a label without starting one.
const char* SAMPLE = "; credits and characters\r\n"
                     "stray = 1\r\n"
                     "[CHARACTER1]\r\n"
                     "STRENGTH = 12, 3.5 , Rifle ; best\r\n"
                     "\tRUN_SPEED\t= 7\r\n"
                     "PREF_WEAP = WPN_M21\r\n"
                     "PREF_WEAP = WPN_KNIFE\r\n"
                     "empty =\r\n"
                     "; a comment = 5\r\n"
                     "[end of character]\r\n"
                     "LOST = 1\r\n"
                     "[ENV]\r\n"
                     "SCROLL_RATE = -2\r\n"
                     "CREDIT = Made, by, hand\r\n";

} // namespace

TEST_F(CfgFileTest, label_in_capitals_is_stored_lower_case_and_found_in_any_case)
{
    put("chars.def", SAMPLE);
    ASSERT_EQ(cfgfile_Load("chars.def", &ctx), 1);
    EXPECT_EQ(ctx.binary, 0);
    EXPECT_EQ(ctx.parsed, 1);
    // Only CHARACTER1 and ENV count; "[end of character]" is not a label.
    ASSERT_EQ(ctx.labelCount, 2);
    EXPECT_STREQ(ctx.labels[0].name, "character1");
    EXPECT_EQ(cfgfile_SelectLabel("CHARACTER1", &ctx), 1);
    EXPECT_EQ(cfgfile_SelectLabel("character1", &ctx), 1);
    EXPECT_EQ(cfgfile_SelectLabel("CHARACTER2", &ctx), 0);
    // A failed selection also drops the label selected before it.
    EXPECT_EQ(ctx.current, nullptr);
}

TEST_F(CfgFileTest, value_part_gives_an_integer_a_float_and_a_word)
{
    put("chars.def", SAMPLE);
    ASSERT_EQ(cfgfile_Load("chars.def", &ctx), 1);
    ASSERT_EQ(cfgfile_SelectLabel("character1", &ctx), 1);
    const CfgElement& e = ctx.current->elements[0];
    EXPECT_STREQ(e.key, "STRENGTH");
    ASSERT_EQ(e.valueCount, 3);
    EXPECT_EQ(e.values[0].type, CFG_INT);
    EXPECT_EQ(e.values[0].i, 12);
    EXPECT_EQ(e.values[1].type, CFG_FLOAT);
    EXPECT_FLOAT_EQ(e.values[1].f, 3.5f);
    EXPECT_EQ(e.values[2].type, CFG_TEXT);
    EXPECT_STREQ(e.values[2].text, "Rifle");
    // Each value knows its place in the list, counted from 1, and the label and key it belongs to.
    EXPECT_EQ(e.values[2].position, 3);
    EXPECT_STREQ(e.values[2].label, "character1");
    EXPECT_STREQ(e.values[2].element, "STRENGTH");
    EXPECT_STREQ(ctx.current->elements[1].key, "RUN_SPEED"); // tabs are blanks, trimmed
    // "empty =" has no values, "; a comment" is no element, "[end ..." ends the label
    EXPECT_EQ(ctx.current->elementCount, 4);
}

// The number before the position picks the output type: 1 writes an int32_t, 2 writes a float. The
// text is written in both cases.
TEST_F(CfgFileTest, values_come_as_text_and_numbers)
{
    put("chars.def", SAMPLE);
    ASSERT_EQ(cfgfile_Load("chars.def", &ctx), 1);
    ASSERT_EQ(cfgfile_SelectLabel("CHARACTER1", &ctx), 1);
    char buf[32];
    float f = -1;
    ASSERT_EQ(cfgfile_GetValue("strength", buf, sizeof buf, &f, 2, 2, &ctx), 1);
    EXPECT_STREQ(buf, "3.500000");
    EXPECT_FLOAT_EQ(f, 3.5f);
    int32_t n = -1;
    // cfgfile_GetNextValue reads another position of the element just found, without searching on.
    // That is why STRENGTH can be read again here and RUN_SPEED, asked for in the same way below,
    // gives 0.
    ASSERT_EQ(cfgfile_GetNextValue("STRENGTH", buf, sizeof buf, &n, 1, 2, &ctx), 1);
    EXPECT_EQ(n, 3); // the float truncated
    ASSERT_EQ(cfgfile_GetNextValue("STRENGTH", buf, sizeof buf, &n, 1, 3, &ctx), 1);
    EXPECT_STREQ(buf, "Rifle");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cfgfile_GetNextValue("RUN_SPEED", buf, sizeof buf, &n, 1, 1, &ctx), 0);
    // Room for three characters and the closing zero, so "WPN_M21" is cut to "WPN".
    char small[4];
    ASSERT_EQ(cfgfile_GetValue("PREF_WEAP", small, sizeof small, &n, 1, 1, &ctx), 1);
    EXPECT_STREQ(small, "WPN");
}

TEST_F(CfgFileTest, only_cr_lf_ends_a_line_and_a_label_needs_capitals)
{
    // The lone LF keeps "Y = 2" on the line of "X = 1", where it is not read.
    put("lines.def", std::string("[A_1]\r\nX = 1\nY = 2\r\nZ = 3\r\n[lower]\r\nW = 4\r\n"));
    ASSERT_EQ(cfgfile_Load("lines.def", &ctx), 1);
    EXPECT_EQ(ctx.labelCount, 1);
    ASSERT_EQ(cfgfile_SelectLabel("a_1", &ctx), 1);
    EXPECT_EQ(ctx.current->elementCount, 2);
    EXPECT_EQ(text("X"), "1");
    EXPECT_EQ(text("Z"), "3");
    // Selecting again puts the cursor back at the start, since the search for Z has moved it to
    // the end. Without this a missing Y would prove nothing.
    ASSERT_EQ(cfgfile_SelectLabel("A_1", &ctx), 1);
    EXPECT_EQ(text("Y"), "<none>");
    ASSERT_EQ(cfgfile_SelectLabel("A_1", &ctx), 1);
    EXPECT_EQ(text("W"), "<none>"); // "[lower]" ended the label's elements
}

TEST_F(CfgFileTest, numbers_beyond_the_ranges_convert_without_overflow)
{
    // The second value is a 1 with 400 zeros, far beyond the largest float, which is about 3.4e38.
    // The third has no decimal point and so is read as an integer.
    put("big.def", "[BIG]\r\nV = 4444444444444444.5, 1" + std::string(400, '0') + ".0, 99999999999\r\n");
    ASSERT_EQ(cfgfile_Load("big.def", &ctx), 1);
    ASSERT_EQ(cfgfile_SelectLabel("BIG", &ctx), 1);
    int32_t n = 0;
    // A null buffer of size 0 asks for the number alone.
    ASSERT_EQ(cfgfile_GetValue("V", nullptr, 0, &n, 1, 1, &ctx), 1);
    EXPECT_EQ(n, INT32_MIN); // the float does not fit: the x86 conversion's answer
    float f = 0;
    ASSERT_EQ(cfgfile_GetNextValue("V", nullptr, 0, &f, 2, 2, &ctx), 1);
    EXPECT_TRUE(std::isinf(f));
    ASSERT_EQ(cfgfile_GetNextValue("V", nullptr, 0, &n, 1, 3, &ctx), 1);
    EXPECT_EQ(n, INT32_MAX); // an integer too long is held to 32 bits
}

TEST_F(CfgFileTest, repeated_key_is_found_in_order_and_earlier_keys_need_a_new_selection)
{
    put("chars.def", SAMPLE);
    ASSERT_EQ(cfgfile_Load("chars.def", &ctx), 1);
    ASSERT_EQ(cfgfile_SelectLabel("CHARACTER1", &ctx), 1);
    // Each hit leaves the cursor behind the element it found: the first search gives WPN_M21, the
    // second goes on to WPN_KNIFE and the third runs off the end.
    EXPECT_EQ(text("PREF_WEAP"), "WPN_M21");
    EXPECT_EQ(text("PREF_WEAP"), "WPN_KNIFE");
    EXPECT_EQ(text("PREF_WEAP"), "<none>");
    ASSERT_EQ(cfgfile_SelectLabel("CHARACTER1", &ctx), 1);
    EXPECT_EQ(text("RUN_SPEED"), "7");
    EXPECT_EQ(text("STRENGTH"), "<none>"); // before the cursor
    ASSERT_EQ(cfgfile_SelectLabel("CHARACTER1", &ctx), 1);
    EXPECT_EQ(text("STRENGTH"), "12");
}

// A search that fails has still walked the whole label, so even its first key is not found
// afterwards until the label is selected again.
TEST_F(CfgFileTest, missing_key_leaves_the_cursor_at_the_label_end)
{
    put("chars.def", SAMPLE);
    ASSERT_EQ(cfgfile_Load("chars.def", &ctx), 1);
    ASSERT_EQ(cfgfile_SelectLabel("CHARACTER1", &ctx), 1);
    EXPECT_EQ(text("NOPE"), "<none>");
    EXPECT_EQ(text("STRENGTH"), "<none>");
    EXPECT_EQ(text("LOST"), "<none>"); // lines after a "[" that starts no label belong nowhere
}

TEST_F(CfgFileTest, position_out_of_range_gives_zero_and_moves_the_cursor)
{
    put("chars.def", SAMPLE);
    ASSERT_EQ(cfgfile_Load("chars.def", &ctx), 1);
    ASSERT_EQ(cfgfile_SelectLabel("CHARACTER1", &ctx), 1);
    // The buffer and the number start with other contents, so the test sees that a failed call
    // clears both.
    char buf[16] = "x";
    int32_t n = 9;
    EXPECT_EQ(cfgfile_GetValue("STRENGTH", buf, sizeof buf, &n, 1, 0, &ctx), 0);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(cfgfile_SelectLabel("CHARACTER1", &ctx), 1);
    // STRENGTH has three values, so 4 is one too many, as 0 above is one too few.
    EXPECT_EQ(cfgfile_GetValue("STRENGTH", buf, sizeof buf, &n, 1, 4, &ctx), 0);
    EXPECT_EQ(text("RUN_SPEED"), "7"); // the cursor went on behind STRENGTH
    EXPECT_EQ(cfgfile_GetValue("STRENGTH", buf, sizeof buf, &n, 1, 1, nullptr), 0);
}

// Uses the calls ending in G, which work on one global context instead of one passed in. The Label
// variants select the label themselves, in any case, and fail when it does not exist.
TEST_F(CfgFileTest, get_string_joins_the_values_and_gives_the_first_as_integer)
{
    put("credits.def", SAMPLE);
    ASSERT_EQ(cfgfile_LoadG("credits.def"), 1);
    char buf[64];
    int32_t n = 0;
    ASSERT_EQ(cfgfile_GetLabelStringG("env", "CREDIT", buf, sizeof buf, &n), 1);
    EXPECT_STREQ(buf, "Made, by, hand");
    // The first value is the word "Made", which counts as 0 when asked for as an integer.
    EXPECT_EQ(n, 0);
    ASSERT_EQ(cfgfile_GetLabelValueG("ENV", "SCROLL_RATE", buf, sizeof buf, &n, 1, 1), 1);
    EXPECT_EQ(n, -2);
    EXPECT_EQ(cfgfile_GetLabelValueG("NOLABEL", "SCROLL_RATE", buf, sizeof buf, &n, 1, 1), 0);
    ASSERT_EQ(cfgfile_SelectLabelG("CHARACTER1"), 1);
    ASSERT_EQ(cfgfile_GetValueG("STRENGTH", buf, sizeof buf, &n, 1, 1), 1);
    ASSERT_EQ(cfgfile_GetNextValueG("STRENGTH", buf, sizeof buf, &n, 1, 3), 1);
    EXPECT_STREQ(buf, "Rifle");
    ASSERT_EQ(cfgfile_GetString("STRENGTH", buf, 8, &n, cfgfile_Global()), 0); // cursor passed it
}

// A failed load must leave nothing to free, and freeing an empty context still answers 1; only a
// null context gives 0. TearDown relies on this when a test has already freed its context.
TEST_F(CfgFileTest, missing_file_and_free_leave_an_empty_context)
{
    EXPECT_EQ(cfgfile_Load("nothere.def", &ctx), 0);
    EXPECT_EQ(ctx.text, nullptr);
    EXPECT_EQ(cfgfile_Free(&ctx), 1);
    EXPECT_EQ(cfgfile_Free(nullptr), 0);
    put("chars.def", SAMPLE);
    uint32_t blocks1, blocks2;
    // The block count is taken before the load and after the free. Equal counts show that nothing
    // of the file stays in the heap. The statistics not needed are passed as null.
    mem_GetStatsHeap(mem_Aux2Heap(), &blocks1, nullptr, nullptr);
    ASSERT_EQ(cfgfile_Load("chars.def", &ctx), 1);
    EXPECT_STREQ(mem_GetBlockName(ctx.text), "chars.def");
    EXPECT_EQ(cfgfile_Free(&ctx), 1);
    mem_GetStatsHeap(mem_Aux2Heap(), &blocks2, nullptr, nullptr);
    EXPECT_EQ(blocks1, blocks2);
    EXPECT_EQ(ctx.parsed, 0);
}

// Writes one model in both forms and asks both the same questions. The model has a repeated key,
// an empty label and mixed value types, and the queries add a missing label.
TEST_F(CfgFileTest, cbin_form_answers_like_its_text_source)
{
    // 3.5 and -0.25 are exact in binary, so they survive the way through text and can be compared
    // with EXPECT_EQ.
    DkCfgModel model = {
        {"CHARACTER1",
         {{"STRENGTH", {dkcfg_Int(12), dkcfg_Float(3.5f), dkcfg_Text("Rifle")}},
          {"RUN_SPEED", {dkcfg_Float(-0.25f)}},
          {"PREF_WEAP", {dkcfg_Text("WPN_M21")}},
          {"PREF_WEAP", {dkcfg_Text("WPN_KNIFE"), dkcfg_Int(-7)}}}},
        {"EMPTY", {}},
        {"ENV", {{"SCROLL_RATE", {dkcfg_Int(3)}}, {"CREDIT", {dkcfg_Text("A"), dkcfg_Text("B")}}}},
    };
    put("a.def", dkcfg_TextFile(model));
    put("b.def", dkcfg_CbinFile(model, 0x13572468));
    CfgFile t{}, b{};
    ASSERT_EQ(cfgfile_Load("a.def", &t), 1);
    ASSERT_EQ(cfgfile_Load("b.def", &b), 1);
    EXPECT_EQ(b.binary, 1);
    const char* queries[][2] = {{"CHARACTER1", "STRENGTH"}, {"character1", "RUN_SPEED"}, {"CHARACTER1", "PREF_WEAP"},
                                {"ENV", "CREDIT"},          {"ENV", "SCROLL_RATE"},      {"EMPTY", "X"},
                                {"NONE", "STRENGTH"}};
    for (auto& q : queries) {
        // Positions 0 and 4 lie outside every element of the model, so failed answers are compared
        // as well as good ones.
        for (int pos = 0; pos <= 4; ++pos) {
            char bt[64], bb[64];
            // The two sides start with different numbers. They can match afterwards only if both
            // calls wrote their output, even when they failed.
            int32_t nt = 5, nb = 6;
            float ft = 1, fb = 2;
            EXPECT_EQ(cfgfile_GetLabelValue(q[0], q[1], bt, sizeof bt, &nt, 1, pos, &t),
                      cfgfile_GetLabelValue(q[0], q[1], bb, sizeof bb, &nb, 1, pos, &b));
            EXPECT_STREQ(bt, bb);
            EXPECT_EQ(nt, nb);
            EXPECT_EQ(cfgfile_GetLabelValue(q[0], q[1], bt, sizeof bt, &ft, 2, pos, &t),
                      cfgfile_GetLabelValue(q[0], q[1], bb, sizeof bb, &fb, 2, pos, &b));
            EXPECT_EQ(ft, fb);
        }
        cfgfile_SelectLabel(q[0], &t);
        cfgfile_SelectLabel(q[0], &b);
        // Three rounds walk past the repeated PREF_WEAP: two hits, then a miss.
        for (int rep = 0; rep < 3; ++rep) {
            char st[64], sb[64];
            int32_t nt = 1, nb = 2;
            EXPECT_EQ(cfgfile_GetString(q[1], st, sizeof st, &nt, &t), cfgfile_GetString(q[1], sb, sizeof sb, &nb, &b));
            EXPECT_STREQ(st, sb) << q[0] << " " << q[1];
            EXPECT_EQ(nt, nb);
        }
    }
    cfgfile_Free(&t);
    cfgfile_Free(&b);
}

namespace {

// Unscrambled bytes of a small CBIN file, for damaging one field at a time.
std::vector<uint8_t> plainCbin()
{
    DkCfgModel model = {{"L", {{"K", {dkcfg_Int(1), dkcfg_Text("t")}}}}};
    return dkcfg_CbinFile(model, 0); // key 0 rotates to 0: the bytes stay plain
}

// Writes v with the lowest byte first: 0x10000 becomes the bytes 00 00 01 00.
void set32(std::vector<uint8_t>& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

// One way to break the file. The sizes given below place the fields: the label is at 24 to 31, the
// element records at 32 to 47 and the values at 48 to 63. So offset 36 is in the first element
// record, 44 in the second, 52 in the first value and 56 in the second.
struct Damage {
    const char* what;
    size_t offset; // 0 = truncate instead
    // The new file length when the offset is 0, otherwise the number written there.
    uint32_t value;
};
// Takes the folder and context from the fixture above. That class is already a test, so only the
// parameter interface is added.
class CbinDamage : public CfgFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(CbinDamage, damaged_cbin_is_refused)
{
    std::vector<uint8_t> b = plainCbin();
    {
        // The undamaged file has to load first; otherwise a refusal below could come from the
        // fixture and not from the damage.
        CfgFile ok{};
        put("good.def", b);
        ASSERT_EQ(cfgfile_Load("good.def", &ok), 1);
        cfgfile_Free(&ok);
    }
    if (GetParam().offset == 0)
        b.resize(GetParam().value);
    else
        set32(b, GetParam().offset, GetParam().value);
    put("bad.def", b);
    EXPECT_EQ(cfgfile_Load("bad.def", &ctx), 0) << GetParam().what;
    // A refused file must not leave its text behind in the context.
    EXPECT_EQ(ctx.text, nullptr);
}

// Layout of the fixture: header 24, one label (8), two element records (16),
// two values (16), strings at 64.
INSTANTIATE_TEST_SUITE_P(
    Fields, CbinDamage,
    ::testing::Values(Damage{"short header", 0, 20}, Damage{"strings past the end", 4, 0x10000},
                      Damage{"strings size past the end", 8, 0x10000}, Damage{"string count too high", 12, 50},
                      Damage{"label count too high", 20, 0x20000000}, Damage{"label name out of range", 24, 9},
                      Damage{"element count too high", 28, 0x30000}, Damage{"value count too high", 36, 0x4000},
                      Damage{"open last element", 44, 1}, Damage{"text string out of range", 56, 77},
                      Damage{"unknown value type", 52, 3}, Damage{"file cut", 0, 60}),
    [](const ::testing::TestParamInfo<Damage>& i) { return test_CaseName(i.index, i.param.what); });

// The kind is 0 for text that is no number, 1 for an integer and 2 for a number with a decimal
// point.
struct NumberCase {
    const char* text;
    int32_t kind;
};
class StrIsNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StrIsNumber, classifies_text)
{
    EXPECT_EQ(str_IsNumber(GetParam().text), GetParam().kind)
        << '"' << (GetParam().text ? GetParam().text : "null") << '"';
}

// One sign and a blank in front are accepted, a blank behind or inside is not. A point needs a
// digit on at least one side, so ".5" and "5." are numbers and "." is not.
INSTANTIATE_TEST_SUITE_P(Texts, StrIsNumber,
                         ::testing::Values(NumberCase{nullptr, 0}, NumberCase{"", 0}, NumberCase{"12", 1},
                                           NumberCase{" -12", 1}, NumberCase{"+7", 1}, NumberCase{".5", 2},
                                           NumberCase{"5.", 2}, NumberCase{"-3.25", 2}, NumberCase{"1.2.3", 0},
                                           NumberCase{"12 ", 0}, NumberCase{"--1", 0}, NumberCase{"+-1", 0},
                                           NumberCase{"-", 0}, NumberCase{".", 0}, NumberCase{"abc", 0},
                                           NumberCase{"12a", 0}, NumberCase{". 5", 0}, NumberCase{"1-2", 0}),
                         [](const ::testing::TestParamInfo<NumberCase>& i) {
                             // GoogleTest needs a different name for each case, so the index is
                             // passed along with the text. The text is null in the first case.
                             return test_CaseName(i.index, i.param.text);
                         });
