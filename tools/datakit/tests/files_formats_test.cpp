// Each writer of the file formats read back by the game's own reader.
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/image/pcx.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "foundation/text/text.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/pcx.h"
#include "tools/datakit/pff.h"
#include "tools/datakit/sample.h"
#include "tools/datakit/strtab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace {

// Gives each test a folder of its own, the heaps and a started file manager.
class Written : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<TempDir>("swa-datakit");
        mem_Init();
        mem_InitAux1();
        mem_InitAux2();
        file_Init();
    }
    void TearDown() override
    {
        // pff_OpenArchives hands the test no handle to close, so whatever it opened is closed
        // here, and before the folder that holds the archives goes.
        pff_CloseArchives();
        file_Init();
        folder_.reset();
    }
    // Held by pointer so that TearDown can end the folder's life at a chosen point, after the
    // archives are closed.
    std::unique_ptr<TempDir> folder_;
};

// The parameter says whether the archive gets scrambled entries.
class WrittenArchive : public Written, public ::testing::WithParamInterface<bool> {};

TEST_P(WrittenArchive, reads_back_every_entry_through_the_file_manager)
{
    std::vector<DkPffFile> files;
    // The fixed seed gives the same 40 files on every run. Sizes run from 0 to 2999, so the checks
    // below must cope with an empty file.
    std::mt19937 rng(7);
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> data(rng() % 3000);
        for (auto& b : data)
            b = static_cast<uint8_t>(rng());
        // With the parameter true the even files are scrambled and the odd ones plain, so one
        // archive holds both kinds; with false all are plain.
        files.push_back({"file" + std::to_string(i) + ".dat", data, GetParam() && i % 2 == 0});
    }
    ASSERT_EQ(dkpff_Write("demores.pff", files, DkPffOptions{}), 0);
    ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, "."), 0);
    for (const DkPffFile& f : files) {
        void* block = file_LoadFileEx(f.name.c_str());
        ASSERT_NE(block, nullptr) << f.name;
        // The size belongs to the latest load, so it is asked for before the next one. The ASSERT
        // also keeps the memcmp below from running over a block of another size.
        ASSERT_EQ(file_GetLastSize(), f.bytes.size());
        // An empty vector's data() may be null, which memcmp must not be given, so emptiness is
        // tested first.
        EXPECT_TRUE(f.bytes.empty() || std::memcmp(block, f.bytes.data(), f.bytes.size()) == 0) << f.name;
        mem_FreeMem(block);
    }
}

INSTANTIATE_TEST_SUITE_P(Scrambling, WrittenArchive, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "scrambled" : "plain"; });

TEST_F(Written, archive_writer_refuses_names_that_do_not_fit)
{
    std::string error;
    EXPECT_TRUE(dkpff_Build({{std::string(20, 'x'), {}}}, DkPffOptions{}, &error).empty());
    EXPECT_FALSE(error.empty());
    DkPffOptions small;
    // The limit for records of 20 bytes is tried from both sides: "abcd" is refused, while "abc"
    // fits and gives an archive even though its content is empty.
    small.recordSize = 20;
    EXPECT_TRUE(dkpff_Build({{"abcd", {}}}, small).empty());
    EXPECT_FALSE(dkpff_Build({{"abc", {}}}, small).empty());
}

TEST_F(Written, string_table_compiles_from_source_and_loads)
{
    // The doubled backslashes leave \n and \t as two characters each in the source, so it is the
    // table compiler that turns them into a line feed and a tab.
    std::string source = "# comment\r\n[General]\r\nHELLO = Hello, world\r\nQUOTED = \"  padded  \"\r\n"
                         "\r\n[Lines]\r\nTWO = first\\nsecond\r\nTAB=a\\tb\r\n";
    std::string error;
    std::vector<uint8_t> table = dkstr_Compile(source, &error);
    ASSERT_FALSE(table.empty()) << error;
    // The unnamed stream is closed at the end of the statement, so the table is complete on disk
    // before the reader opens it.
    std::ofstream("strings.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    TextTable* t = text_LoadTable("strings.bin", TEXT_ID_MENUS);
    ASSERT_NE(t, nullptr);
    // The lookups use another case than the source on purpose: group and key names match without
    // regard to case.
    EXPECT_STREQ(text_GetString(t, "general", "hello"), "Hello, world");
    EXPECT_STREQ(text_GetString(t, "GENERAL", "quoted"), "  padded  ");
    EXPECT_STREQ(text_GetString(t, "lines", "two"), "first\nsecond");
    EXPECT_STREQ(text_GetString(t, "lines", "tab"), "a\tb");
    EXPECT_EQ(text_GetCount(t), 4u);
    mem_FreeMem(t);
}

// what becomes part of the test's name, so it must be unique and hold just letters, digits and
// underscores.
struct BadSource {
    const char* what;
    const char* source;
    const char* error;
};

class StringSource : public ::testing::TestWithParam<BadSource> {};

TEST_P(StringSource, bad_source_names_its_line)
{
    std::string error;
    EXPECT_TRUE(dkstr_Compile(GetParam().source, &error).empty());
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, StringSource,
    ::testing::Values(BadSource{"key_before_group", "KEY = before group", "line 1: key before the first [group]"},
                      BadSource{"no_equals_sign", "[G]\nno equals sign", "line 2: expected KEY = text"},
                      BadSource{"empty_key", "[G]\n = text", "line 2: empty key"},
                      BadSource{"bad_escape", "[G]\nK = bad \\q", "line 2: bad escape"},
                      BadSource{"unclosed_group", "\n[G", "line 2: bad group line"}),
    [](const auto& i) { return std::string(i.param.what); });

// The parameter is the scrambling seed; 0 stands for a plain text file.
class WrittenDefFile : public Written, public ::testing::WithParamInterface<uint32_t> {};

// The loader's callback gets no pointer of the test's own, so the lines are gathered in this
// global. Clear it before each load, or lines of an earlier one stay in the list.
std::vector<std::string> g_lines;

int32_t collect(DefTokens* t, int32_t line)
{
    if (t)
        g_lines.push_back(std::to_string(line) + ":" + t->token[0] + "=" + t->token[1]);
    return 0;
}

TEST_P(WrittenDefFile, reads_back_line_by_line)
{
    std::string text = dkdef_CrLf("name alpha\n// skipped\nsize 12\n");
    EXPECT_EQ(text, "name alpha\r\n// skipped\r\nsize 12\r\n");
    EXPECT_EQ(dkdef_Lines({"name alpha", "// skipped", "size 12"}), text);
    std::vector<uint8_t> file = dkdef_Build(text, GetParam());
    // A seed other than 0 makes the file four bytes longer than its text.
    EXPECT_EQ(file.size(), text.size() + (GetParam() ? 4 : 0));
    std::ofstream("items.def", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    g_lines.clear();
    EXPECT_EQ(def_LoadFile("items.def", collect, GetParam()), 0);
    // The comment line yields no tokens but is still counted, hence 3 and not 2 for size.
    EXPECT_EQ(g_lines, (std::vector<std::string>{"1:name=alpha", "3:size=12"}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, WrittenDefFile, ::testing::Values(0u, DEF_PROGRAM_SEED),
                         [](const ::testing::TestParamInfo<uint32_t>& i) { return i.param ? "scrambled" : "plain"; });

TEST_F(Written, pictures_read_back_with_their_pixels)
{
    // 256 colours of three bytes. The first is 255, 254, 253, so a reader or writer that swapped
    // the channels would fail the palette check.
    std::vector<uint8_t> pal(768);
    for (size_t i = 0; i < pal.size(); ++i)
        pal[i] = static_cast<uint8_t>(255 - i % 256);
    std::vector<uint8_t> px(64 * 32);
    // Each value lasts 7 pixels, which does not divide the row of 64: row 0 is nine runs of 7 and
    // a single pixel. The first and last rows differ, so a picture stored upside down would be
    // noticed.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint8_t>((i / 7) % 256); // runs and single values, some >= 0xC0
    std::vector<DkPffFile> files = {{"sky.pcx", dkpcx_Build(64, 32, px, pal)},
                                    {"sky.bmp", dkbmp_Build(64, 32, 8, px, pal, 256)}};
    ASSERT_EQ(dkpff_Write("demores.pff", files, DkPffOptions{}), 0);
    ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, "."), 0);
    for (const char* name : {"sky.pcx", "sky.bmp"}) {
        auto* pixels = static_cast<uint8_t*>(pcx_LoadImage(name));
        ASSERT_NE(pixels, nullptr) << name;
        const PcxImageInfo* info = pcx_GetImageInfo();
        EXPECT_EQ(info->width, 64u);
        EXPECT_EQ(info->height, 32u);
        EXPECT_EQ(std::memcmp(pixels, px.data(), px.size()), 0) << name;
        EXPECT_EQ(std::memcmp(info->palette, pal.data(), 768), 0) << name;
        mem_FreeMem(pixels);
    }
}

TEST(PcxRows, long_runs_split_at_63_and_high_values_are_escaped)
{
    // 70 is 63 + 7, which gives the counts 0xC0 + 63 = 0xFF and 0xC0 + 7 = 0xC7. 0xC3 has both top
    // bits set and would be read as a count, so it is written as a run of one behind 0xC1.
    std::vector<uint8_t> row(70, 0x11);
    row.push_back(0xC3);
    EXPECT_EQ(dkpcx_EncodeRow(row.data(), static_cast<uint32_t>(row.size())),
              (std::vector<uint8_t>{0xFF, 0x11, 0xC7, 0x11, 0xC1, 0xC3}));
}

// Writes the text byte for byte, so LF stays LF, and makes the folders on the way. A bare file
// name has no parent, and there is then no folder to make.
void writeText(const char* path, const std::string& text)
{
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST_F(Written, pack_verb_names_entries_by_file_name_and_scrambles_on_request)
{
    writeText("src/a.txt", "alpha");
    writeText("src/deep/B.def", "bravo bytes");
    std::string error;
    ASSERT_EQ(dkpff_Pack("out.pff", {{"src/a.txt", false}, {"src/deep/B.def", true}}, &error), 0) << error;
    PffArchive* a = pff_Open("out.pff");
    ASSERT_NE(a, nullptr);
    // A successful pff_FileSize leaves the found entry in a->current, which the flags check below
    // relies on.
    ASSERT_EQ(pff_FileSize("b.def", a), 11);
    EXPECT_EQ(a->current->flags & PFF_FLAG_SCRAMBLED, PFF_FLAG_SCRAMBLED);
    // The zeros behind the 11 bytes read end the string for the comparison.
    char buf[16] = {};
    EXPECT_EQ(pff_RawLoader("B.DEF", buf, a), 11);
    EXPECT_STREQ(buf, "bravo bytes");
    ASSERT_EQ(pff_FileSize("a.txt", a), 5);
    EXPECT_EQ(a->current->flags, 0u);
    pff_Close(a);

    EXPECT_EQ(dkpff_Pack("bad.pff", {{"src/missing.txt", false}}, &error), -1);
    EXPECT_EQ(error, "cannot read src/missing.txt");
    // A missing source must not leave an archive behind.
    EXPECT_FALSE(std::filesystem::exists("bad.pff"));
}

TEST_F(Written, strtab_and_def_verbs_write_files_the_readers_take)
{
    writeText("texts.txt", "[Misc]\nYES = Yes!\n");
    std::string error;
    ASSERT_EQ(dkstr_CompileFile("texts.txt", "texts.bin", &error), 0) << error;
    TextTable* t = text_LoadTable("texts.bin", TEXT_ID_MENUS);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(text_GetString(t, "misc", "yes"), "Yes!");
    mem_FreeMem(t);
    writeText("broken.txt", "YES = no group\n");
    EXPECT_EQ(dkstr_CompileFile("broken.txt", "broken.bin", &error), -1);
    // A source error carries the source file's path in front of the parser's message.
    EXPECT_EQ(error, "broken.txt: line 1: key before the first [group]");

    // LF source lines become CR LF lines, which is all the reader splits at.
    writeText("weapon.txt", "name rifle\nrate 4\n");
    for (uint32_t seed : {0u, DEF_PROGRAM_SEED}) {
        ASSERT_EQ(dkdef_WriteFile("weapon.txt", "weapon.def", seed, &error), 0) << error;
        g_lines.clear();
        EXPECT_EQ(def_LoadFile("weapon.def", collect, seed), 0);
        EXPECT_EQ(g_lines, (std::vector<std::string>{"1:name=rifle", "2:rate=4"})) << seed;
    }
    EXPECT_EQ(dkdef_WriteFile("none.txt", "none.def", 0, &error), -1);
}

TEST_F(Written, sample_build_fails_when_a_start_up_source_is_missing)
{
    // The sources are taken from data/sample of the working folder when it has them.
    writeText("data/sample/strings/gameerr.txt", "[Errors]\nE1 = one\n");
    EXPECT_EQ(sample_Build("run"), -1);
}

TEST_F(Written, sample_set_gets_past_the_start_up_reads)
{
    ASSERT_EQ(sample_Build("run"), 0);
    // The names below are relative, so the checks run from inside the built folder.
    std::filesystem::current_path("run");
    std::ifstream early("earlyerr.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(early, l);)
        lines.push_back(l);
    // Ends the test before lines[3] could be read past the end.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[3].find("DEMORES.PFF"), std::string::npos);
    ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, "\\swaSETUP"), 0);
    for (const char* name : {"gameerr.bin", "gametext.bin", "keyhelp.bin"}) {
        TextTable* t = text_LoadTable(name, TEXT_ID_STARTUP);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_GT(text_GetCount(t), 0u) << name;
        mem_FreeMem(t);
    }
    TextTable* t = text_LoadTable("gametext.bin", TEXT_ID_STARTUP);
    EXPECT_STREQ(text_GetString(t, "team names", "TEAM000"), "Blue Team");
    mem_FreeMem(t);
    // Steps back out of "run" before TearDown takes the temporary folder away.
    std::filesystem::current_path(folder_->path);
}

} // namespace
