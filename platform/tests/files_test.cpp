/*
 * Runs the file functions against a real temporary folder that holds Data/Sub/File.TXT and
 * Data/other.bin. Tests ask for names in the wrong case or with backslashes, then look at the disk
 * through std::filesystem to see which spelling was really used. The folder is built before each
 * test and dropped after it, so tests may overwrite and delete files freely.
 */
#include "platform/files.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace {

class HostFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<TempDir>("swa-plat-files", false);
        dir_ = folder_->path;
        std::filesystem::create_directories(dir_ / "Data" / "Sub");
        // The unnamed stream closes at the end of the statement, so the five bytes are written
        // before a test opens the file.
        std::ofstream(dir_ / "Data" / "Sub" / "File.TXT") << "hello";
        std::ofstream(dir_ / "Data" / "other.bin") << "x";
    }
    void TearDown() override { folder_.reset(); }
    // Leaves rel as it is, so its case and backslashes reach the function under test.
    std::string at(const std::string& rel) { return dir_.string() + "/" + rel; }
    std::unique_ptr<TempDir> folder_;
    std::filesystem::path dir_;
};

class NameSpelling : public HostFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(NameSpelling, opens_the_one_file)
{
    int h = plat_FileOpen(at(GetParam()).c_str(), PLAT_OF_READ);
    // 0, 1 and 2 are the standard streams' descriptors, so a newly opened file is expected at 3 or
    // above.
    ASSERT_GE(h, 3);
    char buf[8] = {};
    // Eight bytes are asked for and the file ends after five; the zeroed rest of buf terminates
    // the string.
    EXPECT_EQ(plat_FileRead(h, buf, 8), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(plat_FileSize(h), 5);
    EXPECT_EQ(plat_FileClose(h), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, NameSpelling,
                         ::testing::Values("Data/Sub/File.TXT", "data/sub/file.txt", "DATA\\SUB\\FILE.TXT",
                                           "data\\Sub/file.Txt", "Data//Sub\\\\File.TXT"));

TEST_F(HostFiles, missing_names_and_folders_fail)
{
    EXPECT_EQ(plat_FileOpen(at("data/sub/none.txt").c_str(), PLAT_OF_READ), -1);
    EXPECT_EQ(plat_FileOpen(at("nope/file.txt").c_str(), PLAT_OF_READ), -1);
    // A folder that exists must be refused too, though a plain POSIX open for reading would accept
    // it.
    EXPECT_EQ(plat_FileOpen(at("data/sub").c_str(), PLAT_OF_READ), -1);
    EXPECT_EQ(plat_FileOpen("", PLAT_OF_READ), -1);
    // Creating a file does not create the folders above it.
    EXPECT_EQ(plat_FileCreate(at("nope/new.txt").c_str()), -1);
}

TEST_F(HostFiles, create_reuses_an_existing_spelling)
{
    int h = plat_FileCreate(at("DATA/SUB/file.txt").c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat_FileWrite(h, "abc", 3), 3);
    EXPECT_EQ(plat_FileSeek(h, 0, PLAT_SEEK_CUR), 3);
    plat_FileClose(h);
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_ / "Data" / "Sub")) {
        ++count;
        EXPECT_EQ(e.path().filename(), "File.TXT");
    }
    EXPECT_EQ(count, 1);
    // Three bytes and not five: creating over the old "hello" emptied the file first.
    EXPECT_EQ(std::filesystem::file_size(dir_ / "Data" / "Sub" / "File.TXT"), 3u);
}

TEST_F(HostFiles, streams_delete_and_read_at)
{
    FILE* f = plat_FileOpenStream(at("data\\new.txt").c_str(), "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789", f);
    std::fclose(f);
    // "data" finds the stored "Data", while the new file, having no stored spelling yet, keeps the
    // name it was given.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Data" / "new.txt"));
    int h = plat_FileOpen(at("DATA/NEW.TXT").c_str(), PLAT_OF_READ);
    char buf[4] = {};
    // Length 3 at offset 6 gives bytes 6 to 8; at offset 9 one byte is left, so the count is 1.
    EXPECT_EQ(plat_FileReadAt(h, buf, 3, 6), 3);
    EXPECT_EQ(std::string(buf), "678");
    EXPECT_EQ(plat_FileReadAt(h, buf, 3, 9), 1);
    plat_FileClose(h);
    EXPECT_EQ(plat_FileDelete(at("data/NEW.txt").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Data" / "new.txt"));
    EXPECT_EQ(plat_FileDelete(at("data/NEW.txt").c_str()), -1);
    EXPECT_EQ(plat_FileOpenStream(at("data/none.txt").c_str(), "rb"), nullptr);
}

TEST_F(HostFiles, folder_search_matches_patterns_in_any_case)
{
    std::ofstream(dir_ / "Data" / "b.BIN") << "yy";
    PlatFindData fd;
    std::set<std::string> names;
    int s = plat_FindFirst(at("DATA\\*.bin").c_str(), &fd);
    ASSERT_GE(s, 0);
    do
        names.insert(fd.name);
    while (plat_FindNext(s, &fd));
    plat_FindClose(s);
    // Compared as a set because a folder's entries come in no fixed order.
    EXPECT_EQ(names, (std::set<std::string>{"other.bin", "b.BIN"}));

    s = plat_FindFirst(at("data/o?her.*").c_str(), &fd);
    ASSERT_GE(s, 0);
    EXPECT_STREQ(fd.name, "other.bin");
    EXPECT_EQ(fd.size, 1);
    EXPECT_EQ(fd.isFolder, 0u);
    // 0 means no further match; the search handle still has to be closed.
    EXPECT_EQ(plat_FindNext(s, &fd), 0);
    plat_FindClose(s);

    s = plat_FindFirst(at("data/s*").c_str(), &fd);
    ASSERT_GE(s, 0);
    EXPECT_EQ(fd.isFolder, 1u);
    plat_FindClose(s);
    EXPECT_EQ(plat_FindFirst(at("data/*.none").c_str(), &fd), -1);
}

TEST_F(HostFiles, resolve_gives_the_stored_spelling)
{
    char out[512];
    ASSERT_TRUE(plat_ResolvePath(at("data\\sub\\file.txt").c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out), (dir_ / "Data" / "Sub" / "File.TXT").string());
    // Four bytes cannot hold the path, and the call must fail instead of giving a cut one.
    EXPECT_FALSE(plat_ResolvePath(at("data\\sub\\file.txt").c_str(), out, 4));
}

} // namespace
