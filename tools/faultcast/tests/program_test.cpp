// The built program, run without a display in a working folder of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/tempdir.h"
#include "tools/faultcast/tests/fixture.h"

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

using fc::iniText;

// The HELO argument the tool should give: this machine's name.
std::string hostName()
{
    std::string name = fc::readFile("/proc/sys/kernel/hostname");
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

const char kFailText[] = "There was a problem sending the report.\nPlease send the file \"faultcast.txt\" located\n"
                         "in the game directory to help@example.com";

class Program : public ::testing::Test {
protected:
    // Report servers: the primary is the given port, the fallback a closed one.
    Env servers(int primaryPort) const
    {
        return {{"FAULTCAST_PRIMARY_SERVER", "127.0.0.1"},
                {"FAULTCAST_PRIMARY_PORT", std::to_string(primaryPort)},
                {"FAULTCAST_FALLBACK_SERVER", "127.0.0.1"},
                {"FAULTCAST_FALLBACK_PORT", std::to_string(fc::closedPort())},
                {"FAULTCAST_REPORT_ADDRESS", "reports@example.com"},
                {"FAULTCAST_AUTO_REPORT_ADDRESS", "auto@example.com"},
                {"FAULTCAST_SUPPORT_ADDRESS", "help@example.com"}};
    }
    TempDir dir{"fc-program"};
};

TEST_F(Program, the_automatic_report_is_mailed_once)
{
    fc::SmtpSink sink;
    fc::writeFile("ghw.txt", "adapter 0\n");
    fc::writeFile("sysdump.txt", "not in the automatic report");
    const fc::RunResult r = fc::runProgram({FAULTCAST_PROGRAM, "auto"}, servers(sink.port()));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.envelope(1), (std::vector<std::string>{hostName(), "<>", "auto@example.com"}));
    EXPECT_EQ(sink.mail(1),
              "From:  <>\r\nTo: auto@example.com\r\nSubject: TMR Demo Sys Config\r\n\r\n"
              "[VERSION]\r\n1.2.3\r\n\r\n[GHW.TXT]\r\nadapter 0\r\n");
    EXPECT_EQ(fc::readFile("Faultcast.ini"), iniText("", "", 0));
    EXPECT_FALSE(fs::exists("faultcast.txt"));
    // The next run finds FIRST 0: nothing is sent and the settings stay as they are.
    fc::writeFile("Faultcast.ini", "VERSION 1\r\nFIRST 0\r\n");
    const fc::RunResult again = fc::runProgram({FAULTCAST_PROGRAM, "auto"}, servers(sink.port()));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(fc::readFile("Faultcast.ini"), "VERSION 1\r\nFIRST 0\r\n");
}

TEST_F(Program, without_a_graphics_log_the_automatic_report_goes_to_the_file)
{
    fc::ScriptedServer server({"220 never reached\r\n"});
    const fc::RunResult r = fc::runProgram({FAULTCAST_PROGRAM, "x"}, servers(server.port()));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(fc::readFile("faultcast.txt"), "[VERSION]\n1.2.3\n\n[GHW.TXT]\n<FILE NOT FOUND>\n");
    EXPECT_EQ(r.err, std::string("Faultcast (1.2.3): ") + kFailText + "\n");
    EXPECT_EQ(fc::readFile("Faultcast.ini"), iniText("", "", 0));
}

TEST_F(Program, an_automatic_report_that_cannot_be_sent_goes_to_the_file)
{
    fc::ScriptedServer server({"554 no\r\n"});
    fc::writeFile("ghw.txt", "g");
    fc::writeFile("faultcast.txt", "an older report that is replaced");
    const fc::RunResult r = fc::runProgram({FAULTCAST_PROGRAM, "x"}, servers(server.port()));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(fc::readFile("faultcast.txt"), "[VERSION]\n1.2.3\n\n[GHW.TXT]\ng");
    EXPECT_EQ(r.err, std::string("Faultcast (1.2.3): ") + kFailText + "\n");
}

TEST_F(Program, without_an_automatic_address_nothing_is_done)
{
    fc::ScriptedServer server({"220 never reached\r\n"});
    fc::writeFile("ghw.txt", "g");
    Env env = servers(server.port());
    env.push_back({"FAULTCAST_AUTO_REPORT_ADDRESS", ""});
    const fc::RunResult r = fc::runProgram({FAULTCAST_PROGRAM, "x"}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(fs::exists("faultcast.txt"));
    EXPECT_EQ(fc::readFile("Faultcast.ini"), iniText("", "", 1)); // still armed
}

TEST_F(Program, with_no_display_and_no_terminal_the_report_is_written_to_the_file)
{
    fc::SmtpSink sink;
    fc::writeFile("Faultcast.ini", "VERSION 1\r\nFROM \"Ann Lee\"\r\nEMAIL ann@example.com\r\n");
    fc::writeFile("GHW.TXT", "g\n");
    const fc::RunResult r = fc::runProgram({FAULTCAST_PROGRAM}, servers(sink.port()));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(sink.count(), 0);
    EXPECT_EQ(fc::readFile("faultcast.txt"),
              "[NAME]\nAnn Lee\n\n[EMAIL ADDRESS]\nann@example.com\n\n[COMMENTS]\n\n\n"
              "[VERSION]\n1.2.3\n\n[GHW.TXT]\ng\n\n[SYSDUMP.TXT]\n<FILE NOT FOUND>\n");
    EXPECT_EQ(r.err,
              "faultcast: there is no display and no terminal to ask for the report's fields.\n"
              "The report was written to \"faultcast.txt\" in the game directory: please send it to "
              "help@example.com.\n");
}

// Types the input on a terminal of its own.
fc::RunResult onTerminal(const std::string& typed, const Env& env)
{
    fc::writeFile("typed.txt", typed);
    return fc::runProgram(
        {FAULTCAST_PYTHON, std::string(FAULTCAST_TEST_DIR) + "/on_tty.py", "typed.txt", FAULTCAST_PROGRAM}, env);
}

TEST_F(Program, on_a_terminal_the_fields_are_asked_for_and_the_report_is_mailed)
{
    fc::SmtpSink sink;
    fc::writeFile("ghw.txt", "g\n");
    fc::writeFile("sysdump.txt", "d\n");
    const fc::RunResult r = onTerminal("Bob\nbob@example.com\nfirst line\nsecond line\n\ny\n", servers(sink.port()));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    ASSERT_EQ(sink.count(), 1) << r.out;
    EXPECT_EQ(sink.mail(1),
              "From: Bob <bob@example.com>\r\nTo: reports@example.com\r\nSubject: TMR MPD Error Report\r\n"
              "\r\n[NAME]\r\nBob\r\n\r\n[EMAIL ADDRESS]\r\nbob@example.com\r\n\r\n"
              "[COMMENTS]\r\nfirst line\r\nsecond line\r\n\r\n[VERSION]\r\n1.2.3\r\n\r\n"
              "[GHW.TXT]\r\ng\r\n\r\n[SYSDUMP.TXT]\r\nd\r\n");
    EXPECT_NE(r.out.find("EMAIL has been sent!"), std::string::npos) << r.out;
    EXPECT_EQ(fc::readFile("Faultcast.ini"), iniText("Bob", "bob@example.com", 1));
}

TEST_F(Program, on_a_terminal_return_keeps_the_saved_fields_and_no_sends_nothing)
{
    fc::SmtpSink sink;
    fc::writeFile("Faultcast.ini", iniText("Ann", "ann@example.com", 1));
    const fc::RunResult r = onTerminal("\n\nsome words\n\nn\n", servers(sink.port()));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Name [Ann]: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Email [ann@example.com]: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Nothing was sent."), std::string::npos) << r.out;
    EXPECT_EQ(sink.count(), 0);
    EXPECT_FALSE(fs::exists("faultcast.txt"));
    EXPECT_EQ(fc::readFile("Faultcast.ini"), iniText("Ann", "ann@example.com", 1));
}

TEST_F(Program, with_no_report_address_the_report_goes_to_the_file_and_says_why)
{
    fc::ScriptedServer server({"220 never reached\r\n"});
    Env env = servers(server.port());
    env.push_back({"FAULTCAST_REPORT_ADDRESS", ""});
    const fc::RunResult r = onTerminal("Cy\n\n\ny\n", env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(fc::readFile("faultcast.txt"),
              "[NAME]\nCy\n\n[EMAIL ADDRESS]\n\n\n[COMMENTS]\n\n\n"
              "[VERSION]\n1.2.3\n\n[GHW.TXT]\n<FILE NOT FOUND>\n\n"
              "[SYSDUMP.TXT]\n<FILE NOT FOUND>\n");
    EXPECT_NE(r.out.find("No report address is set in this build, so the report was not sent."), std::string::npos)
        << r.out;
}

} // namespace
