// Against a real SMTP server (aiosmtpd) that the test starts on a free local port.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/tempdir.h"
#include "tools/faultcast/mail.h"
#include "tools/faultcast/report.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/tests/fixture.h"
#include "tools/faultcast/ui.h"

namespace {

using Lines = std::vector<std::string>;

class Smtp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(netlib_Init(), 0);
        ASSERT_GT(sink.port(), 0);
        std::snprintf(HeloDomain, sizeof HeloDomain, "reporter.example");
        std::snprintf(Name, sizeof Name, "Ann Lee");
        std::snprintf(Email, sizeof Email, "ann@example.com");
        std::snprintf(Comments, sizeof Comments, "It stopped\nin the menu.");
        Timeout = 10000;
        ReportEndpoints& e = report_Endpoints;
        std::snprintf(e.primaryServer, sizeof e.primaryServer, "127.0.0.1");
        e.primaryPort = sink.port();
        std::snprintf(e.fallbackServer, sizeof e.fallbackServer, "127.0.0.1");
        e.fallbackPort = fc::closedPort();
        std::snprintf(e.reportAddress, sizeof e.reportAddress, "reports@example.com");
        std::snprintf(e.autoReportAddress, sizeof e.autoReportAddress, "auto@example.com");
        std::snprintf(e.supportAddress, sizeof e.supportAddress, "help@example.com");
    }
    void TearDown() override { netlib_Shutdown(); }

    int32_t sendReport(int32_t automatic)
    {
        MailJob job;
        report_FillJob(&job, automatic, status);
        return report_SendWithFallback(&job);
    }

    TempDir dir{"fc-smtp"};
    fc::SmtpSink sink;
    char status[MAIL_STATUS_SIZE];
};

TEST_F(Smtp, the_report_arrives_byte_for_byte)
{
    fc::writeFile("ghw.txt", "adapter 0\r\n.\r\n.hidden\r\nend");
    fc::writeFile("SYSDUMP.TXT", "fault at 0x0040\n");
    report_ComposeInteractive();
    ASSERT_EQ(sendReport(0), 0) << status;
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.envelope(1), (Lines{"reporter.example", "<>", "reports@example.com"}));
    EXPECT_EQ(sink.mail(1),
              "From: Ann Lee <ann@example.com>\r\n"
              "To: reports@example.com\r\n"
              "Subject: TMR MPD Error Report\r\n"
              "\r\n"
              "[NAME]\r\nAnn Lee\r\n\r\n"
              "[EMAIL ADDRESS]\r\nann@example.com\r\n\r\n"
              "[COMMENTS]\r\nIt stopped\r\nin the menu.\r\n\r\n"
              "[VERSION]\r\n1.2.3\r\n\r\n"
              "[GHW.TXT]\r\nadapter 0\r\n.\r\n.hidden\r\nend\r\n"
              "[SYSDUMP.TXT]\r\nfault at 0x0040\r\n");
}

TEST_F(Smtp, the_automatic_report_has_its_own_subject_and_address)
{
    Name[0] = Email[0] = 0;
    fc::writeFile("ghw.txt", "g\n");
    report_ComposeAutomatic();
    ASSERT_EQ(sendReport(1), 0) << status;
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.envelope(1), (Lines{"reporter.example", "<>", "auto@example.com"}));
    EXPECT_EQ(sink.mail(1),
              "From:  <>\r\nTo: auto@example.com\r\nSubject: TMR Demo Sys Config\r\n\r\n"
              "[VERSION]\r\n1.2.3\r\n\r\n[GHW.TXT]\r\ng\r\n");
}

TEST_F(Smtp, a_failing_primary_server_hands_over_to_the_fallback)
{
    fc::ScriptedServer primary({"421 closing down\r\n"});
    report_Endpoints.primaryPort = primary.port();
    report_Endpoints.fallbackPort = sink.port();
    fc::writeFile("ghw.txt", "g\n");
    report_ComposeAutomatic();
    ASSERT_EQ(sendReport(1), 0) << status;
    EXPECT_EQ(primary.connections(), 1);
    EXPECT_EQ(primary.received(), "");
    EXPECT_EQ(sink.count(), 1);
}

TEST_F(Smtp, a_working_primary_server_leaves_the_fallback_alone)
{
    fc::ScriptedServer fallback({"220 fallback\r\n"});
    report_Endpoints.fallbackPort = fallback.port();
    report_ComposeAutomatic();
    ASSERT_EQ(sendReport(1), 0) << status;
    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(fallback.connections(), 0);
}

TEST_F(Smtp, when_both_servers_fail_the_last_reason_stays)
{
    fc::ScriptedServer primary({"554 primary says no\r\n"});
    fc::ScriptedServer fallback({"554 fallback says no\r\n"});
    report_Endpoints.primaryPort = primary.port();
    report_Endpoints.fallbackPort = fallback.port();
    report_ComposeAutomatic();
    EXPECT_EQ(sendReport(1), -1);
    EXPECT_STREQ(status, "Code \"554 fallback says no\" was returned from server.");
    EXPECT_EQ(primary.connections(), 1);
    EXPECT_EQ(fallback.connections(), 1);
}

// Mailing-list lines: index 0 one recipient, 1 empty (skipped), 2 two recipients.
const char kList[] = "first@example.com\r\n\r\nsecond@example.com; third@example.com\r\n";
const std::regex kStamp("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [ 1-3][0-9] [0-9:]{8} [0-9]{4}");

std::string stampless(const std::string& log) { return std::regex_replace(log, kStamp, "STAMP"); }

TEST_F(Smtp, a_list_sends_one_message_a_line_and_logs_each)
{
    fc::writeFile("list.txt", kList);
    fc::writeFile("results.log", "an old run\r\n");
    fc::writeFile("body.txt", "to all\n");
    // The status dialog, when there is a display for it, starts the counters from 0.
    const int32_t sent = ui_HasDisplay() ? 0 : mail_SentCount();
    const int32_t total = ui_HasDisplay() ? 0 : mail_TotalCount();
    MailJob job{};
    job.timeout = 10000;
    job.smtp_server = "127.0.0.1";
    job.port = sink.port();
    job.helo_domain = "lister";
    job.listFile = "list.txt";
    job.resultLog = "results.log";
    job.from = "news";
    job.subject = "Hello";
    job.bodyFile = "body.txt";
    job.status = status;
    ASSERT_EQ(mail_SendJob(&job), 0) << status;
    ASSERT_EQ(sink.count(), 2);
    EXPECT_EQ(sink.envelope(1), (Lines{"lister", "<>", "first@example.com"}));
    EXPECT_EQ(sink.mail(1), "From: news\r\nTo: first@example.com\r\nSubject: Hello\r\n\r\nto all\r\n");
    EXPECT_EQ(sink.envelope(2), (Lines{"lister", "<>", "second@example.com", "third@example.com"}));
    EXPECT_EQ(sink.mail(2), "From: news\r\nTo: second@example.com\r\nSubject: Hello\r\n\r\nto all\r\n");
    EXPECT_EQ(stampless(fc::readFile("results.log")),
              "000000 : STAMP : Sent first@example.com\r\n"
              "000002 : STAMP : Sent second@example.com; third@example.com\r\n");
    EXPECT_EQ(mail_SentCount(), sent + 2);
    EXPECT_EQ(mail_TotalCount(), total + 2);
}

TEST_F(Smtp, a_list_run_starts_at_its_start_line)
{
    fc::writeFile("list.txt", kList);
    MailJob job{};
    job.smtp_server = "127.0.0.1";
    job.port = sink.port();
    job.listFile = "list.txt";
    job.helo_domain = "lister";
    job.listStart = 2;
    job.resultLog = "results.log";
    job.bodyText = "b";
    job.status = status;
    ASSERT_EQ(mail_SendJob(&job), 0) << status;
    EXPECT_EQ(job.failures, 0) << status;
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.envelope(1)[2], "second@example.com");
    EXPECT_EQ(stampless(fc::readFile("results.log")),
              "000002 : STAMP : Sent second@example.com; third@example.com\r\n");
    job.listStart = 5; // past the end: nothing to do
    EXPECT_EQ(mail_SendJob(&job), 0);
    EXPECT_EQ(sink.count(), 1);
}

TEST_F(Smtp, a_real_server_refuses_a_bare_helo)
{
    MailJob job{};
    job.smtp_server = "127.0.0.1";
    job.port = sink.port();
    job.mailtostring = "a@example.com";
    job.bail = 1;
    job.status = status;
    EXPECT_EQ(mail_SendJob(&job), -1);
    EXPECT_STREQ(status, "Code \"501 Syntax: HELO hostname\" was returned from server.");
    EXPECT_EQ(sink.count(), 0);
}

TEST_F(Smtp, a_failed_list_message_is_logged_and_bail_decides_the_rest)
{
    fc::writeFile("list.txt", "first@example.com\r\nsecond@example.com\r\n");
    MailJob job{};
    job.timeout = 10000;
    job.smtp_server = "127.0.0.1";
    job.listFile = "list.txt";
    job.resultLog = "results.log";
    job.bodyText = "b";
    job.status = status;
    fc::ScriptedServer refusing({"554 not today\r\n"});
    job.port = refusing.port();
    EXPECT_EQ(mail_SendJob(&job), 0); // without bail a list run succeeds
    EXPECT_EQ(job.failures, 2);
    EXPECT_EQ(stampless(fc::readFile("results.log")),
              "000000 : STAMP : Failed on first@example.com (Code \"554 not today\" was returned from server.)\r\n"
              "000001 : STAMP : Failed on second@example.com (Code \"554 not today\" was returned from server.)\r\n");
    job.bail = 1;
    EXPECT_EQ(mail_SendJob(&job), -1);
    EXPECT_EQ(job.failures, 1);
    EXPECT_EQ(refusing.connections(), 3);
    job.status = nullptr;
    EXPECT_EQ(mail_SendJob(&job), -1);
    EXPECT_EQ(stampless(fc::readFile("results.log")), "000000 : STAMP : Failed on first@example.com\r\n");
}

} // namespace
