#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/netstr.h"

namespace {

TEST(LogAppendLine, appends_text_and_crlf_creating_the_file)
{
    namespace fs = std::filesystem;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path dir = fs::temp_directory_path() / ("netstr_test_" + std::to_string(stamp));
    fs::create_directories(dir);
    const std::string file = (dir / "punt.log").string();
    EXPECT_EQ(log_AppendLine(file.c_str(), "first"), 0);
    EXPECT_EQ(log_AppendLine(file.c_str(), "second"), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "first\r\nsecond\r\n");
    EXPECT_EQ(log_AppendLine((dir / "missing" / "x.log").string().c_str(), "x"), -1);
    fs::remove_all(dir);
}

TEST(StrHelpers, copy_split_and_compare)
{
    char buf[6];
    str_CopyN(buf, "multiplayer", sizeof buf);
    EXPECT_STREQ(buf, "multi");
    char words[32];
    char* table[4];
    ASSERT_EQ(str_SplitWords("kick \"Big Al\"", words, table, 4), 2);
    EXPECT_STREQ(table[1], "Big Al");
    EXPECT_EQ(str_EqualNoCase("KICK", "kick"), 1);
}

} // namespace
