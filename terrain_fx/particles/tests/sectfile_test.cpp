// The section-file reader: what odd and broken text reads as.
#include <gtest/gtest.h>

#include <string>

#include "terrain_fx/particles/sectfile.h"

namespace {

SectionList readText(const std::string& text)
{
    SectStream s{text};
    return sectfile_Read(s);
}

// Entries as "name=[v1|v2]" joined by ";", in key order.
std::string dump(const Section& sec)
{
    std::string out;
    for (const auto& [key, e] : sec.entries) {
        // The name is held twice, as the map key and inside the entry, and the two have to agree
        // for each entry dumped.
        EXPECT_EQ(key, e.name);
        if (!out.empty())
            out += ";";
        out += e.name + "=[";
        // An entry without values and one holding a single empty text both print as name=[], so a
        // row expecting that does not tell the two apart.
        for (size_t i = 0; i < e.values.size(); ++i)
            out += (i ? "|" : "") + e.values[i].text;
        out += "]";
    }
    return out;
}

// The body is the text between the braces of a single section; entries is what dump gives for it,
// so the expected names stand in key order and not in file order.
struct BodyCase {
    const char* body;
    const char* entries;
};

class SectBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(SectBody, reads_to_the_expected_entries)
{
    std::string text = std::string("[s]\n{") + GetParam().body + "}";
    SectionList list = readText(text);
    ASSERT_EQ(list.size(), 1u);
    // The body is streamed into the failure message because the parameter index alone would not
    // show which text broke.
    EXPECT_EQ(dump(*list[0]), GetParam().entries) << GetParam().body;
}

// Rows that surprise: an empty body still yields one entry with an empty key; a repeated key keeps
// its last value; a missing semicolon swallows the next assignment, so "a = 1\nb = 2;" leaves just
// a. The first value keeps its quotes while a later one loses them. A semicolon ends an entry even
// inside quotes, which turns "a;b" into a value and a stray key.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectBody,
    ::testing::Values(BodyCase{"", "=[]"}, BodyCase{"  ;, . ", "=[]"}, BodyCase{"x = 1; x = 2;", "x=[2]"},
                      BodyCase{"x;", "x=[]"}, BodyCase{"x = ;", "x=[]"}, BodyCase{"x = 1, 2,\n3;", "x=[1|2]"},
                      BodyCase{"a = 1\nb = 2;", "a=[1]"}, BodyCase{"v = .5;", "v=[5]"}, BodyCase{"v = _k;", "v=[k]"},
                      BodyCase{"v = 1, , 2;", "v=[1|2]"}, BodyCase{"v = \"a b\", \"c d\";", "v=[\"a b\"|c d]"},
                      BodyCase{"v = \"q\";", "v=[\"q\"]"}, BodyCase{"v = \"\";", "v=[]"},
                      BodyCase{"key  = 7;", "key=[7]"}, BodyCase{"// note\nx = 1;", "note\nx=[1]"},
                      BodyCase{"v = \"a;b\";", "b\"=[];v=[\"a\"]"}, BodyCase{"v = a\r;", "v=[a\r]"},
                      BodyCase{"id = smoke; pdefs = a, b, c;", "id=[smoke];pdefs=[a|b|c]"}));

TEST(SectFile, empty_or_bracketless_text_gives_no_sections)
{
    EXPECT_TRUE(readText("").empty());
    EXPECT_TRUE(readText("just words { a = 1; }").empty());
}

TEST(SectFile, sections_keep_file_order_and_repeated_names)
{
    // Words outside brackets and braces are skipped. A leading space in a name is trimmed but a
    // leading tab stays, so the third name is a tab followed by a.
    SectionList list = readText("junk [a]{x=1;} between [ b ]{y=2;} [\ta ] { z = 3; } tail");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->name, "a");
    EXPECT_EQ(dump(*list[0]), "x=[1]");
    EXPECT_EQ(list[1]->name, "b");
    EXPECT_EQ(list[2]->name, "\ta");
    EXPECT_EQ(dump(*list[2]), "z=[3]");
}

TEST(SectFile, an_unclosed_name_takes_the_rest_of_the_file)
{
    SectionList list = readText("[abc { x = 1; }");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "abc { x = 1; }");
    EXPECT_TRUE(list[0]->entries.empty());
}

TEST(SectFile, overlong_names_and_keys_are_cut_and_the_rest_read_on)
{
    std::string longName(1030, 'n');
    SectionList list = readText("[" + longName + "]{x=1;}");
    // The count is left open because the characters past the cut are read on as ordinary text; the
    // first name alone is fixed, at 1023 of 1030 characters.
    ASSERT_GE(list.size(), 1u);
    EXPECT_EQ(list[0]->name.size(), 1023u);

    std::string longKey(600, 'k');
    list = readText("[s]{" + longKey + " = 5;}");
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0]->entries.size(), 1u);
    const SectionEntry& e = list[0]->entries.begin()->second;
    EXPECT_EQ(e.name, std::string(511, 'k'));
    // The dropped character is the 512th k; the rest of the key becomes values.
    ASSERT_FALSE(e.values.empty());
    // Of 600 characters 511 form the key and one is lost, leaving 88. The reader is already
    // collecting values by then, so the equals sign is plain text.
    EXPECT_EQ(e.values[0].text, std::string(88, 'k') + " = 5");
}

TEST(SectFile, numbers_scan_as_integer_and_float)
{
    SectionList list = readText("[s]{v = -1.5e2; w = 12abc; t = word;}");
    ASSERT_EQ(list.size(), 1u);
    const SectionEntry* v = list[0]->FindEntry("v");
    ASSERT_TRUE(v && v->values.size() == 1);
    EXPECT_EQ(v->values[0].text, "-1.5e2");
    // The integer scan stops at the point and gives -1, while the float scan takes the exponent
    // too and gives -150.
    EXPECT_EQ(v->values[0].integer, -1);
    EXPECT_FLOAT_EQ(v->values[0].real, -150.0f);
    const SectionEntry* w = list[0]->FindEntry("w");
    EXPECT_EQ(w->values[0].integer, 12);
    EXPECT_FLOAT_EQ(w->values[0].real, 12.0f);
    EXPECT_EQ(list[0]->FindEntry("t")->values[0].integer, 0);
}

TEST(SectFile, queries_read_values_and_leave_outputs_for_missing_keys)
{
    SectionList list = readText("[s]{c = 255, 128, 0; f = 1, 2, 3; i = 42; s = hello; e; big = 300, 1, 511;}");
    const Section& s = *list[0];
    uint32_t color = 0;
    EXPECT_EQ(s.GetColor("c", &color), 1);
    EXPECT_EQ(color, 0x00FF8000u);
    EXPECT_EQ(s.GetColor("big", &color), 1);
    // Only the third value is cut to a byte: 511 & 255 is 255, while 300 spills past the red byte.
    EXPECT_EQ(color, (300u << 16) + (1u << 8) + 255u); // the first two are not masked
    float f3[3] = {};
    EXPECT_EQ(s.GetFloat3("f", f3), 1);
    EXPECT_FLOAT_EQ(f3[0], 1.0f);
    EXPECT_FLOAT_EQ(f3[1], 2.0f);
    EXPECT_FLOAT_EQ(f3[2], 3.0f);
    int32_t i = 0;
    EXPECT_EQ(s.GetInt("i", &i), 1);
    EXPECT_EQ(i, 42);
    // A value other than the default shows that a failed query leaves the output alone.
    i = 9;
    EXPECT_EQ(s.GetInt("I", &i), 0); // keys are case-sensitive
    EXPECT_EQ(i, 9);
    float f = 7.0f;
    EXPECT_EQ(s.GetFloat("missing", &f), 0);
    EXPECT_FLOAT_EQ(f, 7.0f);
    // A key that is present without values counts as found and overwrites the output, unlike a
    // missing key.
    EXPECT_EQ(s.GetFloat("e", &f), 1); // no values read as 0
    EXPECT_FLOAT_EQ(f, 0.0f);

    // Filled without a terminator, so the string comparison passes only if GetString writes one:
    // three characters and the zero fill the four bytes.
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(s.GetString("s", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "hel"); // cut to the buffer
    char empty[8] = "old";
    EXPECT_EQ(s.GetString("e", empty, sizeof empty), 1);
    EXPECT_STREQ(empty, "");
}

TEST(SectFile, trim_keeps_a_leading_tab_and_drops_trailing_tabs)
{
    // Spaces go from both ends, tabs from the tail alone, and a carriage return stays.
    EXPECT_EQ(sectfile_Trim("  \tab \t "), "\tab");
    EXPECT_EQ(sectfile_Trim(""), "");
    EXPECT_EQ(sectfile_Trim("a\r"), "a\r");
}

} // namespace
