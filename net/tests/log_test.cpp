/*
 * Checks that log_AppendLine creates a file, adds to it on later calls and reports failure, using
 * a temporary folder and the file's raw bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/log.h"
#include "testsupport/tempdir.h"

namespace {

TEST(LogAppendLine, appends_text_and_crlf_creating_the_file)
{
    const TempDir dir("netlog", false);
    const std::string file = (dir.path / "punt.log").string();
    EXPECT_EQ(log_AppendLine(file.c_str(), "first"), 0);
    EXPECT_EQ(log_AppendLine(file.c_str(), "second"), 0);
    const std::vector<uint8_t> got = dir.read("punt.log");
    EXPECT_EQ(std::string(got.begin(), got.end()), "first\r\nsecond\r\n");
    // The parent folder does not exist; the call returns -1 instead of creating it.
    EXPECT_EQ(log_AppendLine((dir.path / "missing" / "x.log").string().c_str(), "x"), -1);
}

} // namespace
