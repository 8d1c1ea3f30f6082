#include "tools/faultcast/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "testsupport/tempdir.h"
#include "tools/faultcast/tests/fixture.h"

namespace {

namespace fs = std::filesystem;

class ReportBody : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(Name, sizeof Name, "Ann");
        std::snprintf(Email, sizeof Email, "ann@example.com");
        std::snprintf(Comments, sizeof Comments, "It stopped.\nTwice.");
    }
    TempDir dir{"fc-body"};
};

const char kHeader[] = "[NAME]\nAnn\n\n[EMAIL ADDRESS]\nann@example.com\n\n[COMMENTS]\nIt stopped.\nTwice.\n\n"
                       "[VERSION]\n1.2.3\n\n[GHW.TXT]\n";

TEST_F(ReportBody, the_interactive_body_holds_the_fields_and_both_files)
{
    fc::writeFile("ghw.txt", "adapter 0\nmode 640x480\n");
    fc::writeFile("sysdump.txt", "crash at 0x1234\n");
    EXPECT_EQ(report_ComposeInteractive(), 0);
    EXPECT_EQ(std::string(Body), std::string(kHeader) + "adapter 0\nmode 640x480\n\n[SYSDUMP.TXT]\ncrash at 0x1234\n");
}

TEST_F(ReportBody, the_files_are_found_in_any_case)
{
    fc::writeFile("GHW.TXT", "g");
    fc::writeFile("SYSDUMP.TXT", "s");
    EXPECT_EQ(report_ComposeInteractive(), 0);
    EXPECT_EQ(std::string(Body), std::string(kHeader) + "g\n[SYSDUMP.TXT]\ns");
}

TEST_F(ReportBody, a_missing_file_leaves_its_marker)
{
    fc::writeFile("ghw.txt", "g\n");
    EXPECT_EQ(report_ComposeInteractive(), -1);
    EXPECT_EQ(std::string(Body), std::string(kHeader) + "g\n\n[SYSDUMP.TXT]\n<FILE NOT FOUND>\n");
}

TEST_F(ReportBody, a_folder_of_the_files_name_counts_as_no_file)
{
    fs::create_directory("ghw.txt");
    fc::writeFile("sysdump.txt", "s\n");
    EXPECT_EQ(report_ComposeInteractive(), -1);
    EXPECT_EQ(std::string(Body), std::string(kHeader) + "<FILE NOT FOUND>\n\n[SYSDUMP.TXT]\ns\n");
}

TEST_F(ReportBody, a_long_graphics_log_is_cut_and_the_dump_has_no_room_left)
{
    std::string log;
    for (int i = 0; log.size() < 40000; ++i)
        log += "line " + std::to_string(i) + "\n";
    fc::writeFile("ghw.txt", log);
    fc::writeFile("sysdump.txt", "dump");
    report_ComposeInteractive();
    const std::string header = kHeader;
    EXPECT_EQ(std::string(Body), header + log.substr(0, 32768 - header.size()) + "\n[SYSDUMP.TXT]\n");
    std::remove("sysdump.txt");
    report_ComposeInteractive();
    EXPECT_EQ(std::string(Body), header + log.substr(0, 32768 - header.size()) + "\n[SYSDUMP.TXT]\n<FILE NOT FOUND>\n");
}

TEST_F(ReportBody, a_second_body_is_built_afresh)
{
    fc::writeFile("ghw.txt", std::string(30000, 'g'));
    fc::writeFile("sysdump.txt", "s");
    report_ComposeInteractive();
    std::remove("ghw.txt");
    std::snprintf(Comments, sizeof Comments, "It stopped.\nTwice.");
    report_ComposeInteractive();
    EXPECT_EQ(std::string(Body), std::string(kHeader) + "<FILE NOT FOUND>\n\n[SYSDUMP.TXT]\ns");
}

TEST_F(ReportBody, the_automatic_body_holds_the_revision_and_the_graphics_log)
{
    fc::writeFile("ghw.txt", "g\n");
    fc::writeFile("sysdump.txt", "not sent");
    EXPECT_EQ(report_ComposeAutomatic(), 0);
    EXPECT_EQ(std::string(Body), "[VERSION]\n1.2.3\n\n[GHW.TXT]\ng\n");
    std::remove("ghw.txt");
    EXPECT_EQ(report_ComposeAutomatic(), -1);
    EXPECT_EQ(std::string(Body), "[VERSION]\n1.2.3\n\n[GHW.TXT]\n<FILE NOT FOUND>\n");
}

} // namespace
