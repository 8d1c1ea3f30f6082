#include "tools/faultcast/mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/tempdir.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/tests/fixture.h"

namespace {

using Script = std::vector<std::string>;

// Replies that take one message to one recipient.
Script accepting(int recipients = 1)
{
    Script s = {"220 scripted ready\r\n", "250 hello\r\n", "250 sender ok\r\n"};
    for (int i = 0; i < recipients; ++i)
        s.push_back("250 recipient ok\r\n");
    s.push_back("354 go ahead\r\n");
    s.push_back("250 queued\r\n");
    s.push_back("221 bye\r\n");
    return s;
}

const std::string kDialogue = "HELO tester\r\nMAIL FROM:<>\r\nRCPT TO:<a@example.com>\r\nDATA\r\n"
                              "From: F\r\nTo: a@example.com\r\nSubject: S\r\n\r\nhi\r\n.\r\nQUIT\r\n";

class Mail : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(netlib_Init(), 0);
        status[0] = 0;
    }
    void TearDown() override { netlib_Shutdown(); }

    // One message to a@example.com through the server on port.
    MailJob job(int port, uint32_t timeout = 5000)
    {
        MailJob j{};
        j.timeout = timeout;
        j.smtp_server = "127.0.0.1";
        j.port = port;
        j.helo_domain = "tester";
        j.mailtostring = "a@example.com";
        j.to = "a@example.com";
        j.from = "F";
        j.subject = "S";
        j.bail = 1;
        j.bodyText = "hi\n";
        j.status = status;
        return j;
    }

    char status[MAIL_STATUS_SIZE];
};

TEST_F(Mail, a_message_goes_as_the_dialogue_says)
{
    fc::ScriptedServer server(accepting());
    MailJob j = job(server.port());
    EXPECT_EQ(mail_SendJob(&j), 0);
    EXPECT_STREQ(status, "No error has occurred.");
    EXPECT_EQ(server.received(), kDialogue);
    EXPECT_EQ(j.failures, 0);
}

struct FailCase {
    const char* name;
    Script script;
    uint32_t timeout;
    std::string status;
    std::string received; // everything the server got
};

class MailFailure : public Mail, public ::testing::WithParamInterface<FailCase> {};

TEST_P(MailFailure, ends_the_message_with_its_reason)
{
    const FailCase& c = GetParam();
    fc::ScriptedServer server(c.script);
    MailJob j = job(server.port(), c.timeout);
    EXPECT_EQ(mail_SendJob(&j), -1);
    EXPECT_EQ(std::string(status), c.status);
    EXPECT_EQ(j.failures, 1);
    EXPECT_EQ(server.received(), c.received);
}

const std::string kHelo = "HELO tester\r\n";
const std::string kToData = "HELO tester\r\nMAIL FROM:<>\r\nRCPT TO:<a@example.com>\r\nDATA\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MailFailure,
    ::testing::Values(FailCase{"greeting_refused",
                               {"554 no service here\r\n"},
                               5000,
                               "Code \"554 no service here\" was returned from server.",
                               ""},
                      FailCase{"helo_refused",
                               {"220 x\r\n", "501 Syntax: HELO hostname\r\n"},
                               5000,
                               "Code \"501 Syntax: HELO hostname\" was returned from server.",
                               kHelo},
                      FailCase{"sender_refused",
                               {"220 x\r\n", "250 x\r\n", "451 try later\r\n"},
                               5000,
                               "Code \"451 try later\" was returned from server.",
                               kHelo + "MAIL FROM:<>\r\n"},
                      FailCase{"recipient_refused",
                               {"220 x\r\n", "250 x\r\n", "250 x\r\n", "550 no such user\r\n"},
                               5000,
                               "Code \"550 no such user\" was returned from server.",
                               kHelo + "MAIL FROM:<>\r\nRCPT TO:<a@example.com>\r\n"},
                      FailCase{"data_refused",
                               {"220 x\r\n", "250 x\r\n", "250 x\r\n", "250 x\r\n", "554 no data\r\n"},
                               5000,
                               "Code \"554 no data\" was returned from server.",
                               kToData},
                      FailCase{"message_refused",
                               {"220 x\r\n", "250 x\r\n", "250 x\r\n", "250 x\r\n", "354 x\r\n", "552 too big\r\n"},
                               5000,
                               "Code \"552 too big\" was returned from server.",
                               kToData + "From: F\r\nTo: a@example.com\r\nSubject: S\r\n\r\nhi\r\n.\r\n"},
                      FailCase{"lost_after_greeting", {"220 x\r\n", "<close>"}, 5000, "Connection lost!", kHelo},
                      FailCase{"silent_after_greeting",
                               {"220 x\r\n", "<silent>"},
                               300,
                               "Timeout on retrieving data from host.  Closed connection.",
                               kHelo},
                      // The greeting's last line comes later than its first: it is still the greeting.
                      FailCase{"continuation_in_a_later_piece",
                               {"220-first\r\n<pause>220 last\r\n", "501 no\r\n"},
                               5000,
                               "Code \"501 no\" was returned from server.",
                               kHelo},
                      FailCase{"overlong_reply",
                               {std::string(65535, 'x')},
                               5000,
                               "Unable to allocate 65535 bytes for buffer.  Closing connection!",
                               ""},
                      FailCase{"reply_one_short_of_the_limit",
                               {std::string(65534, 'x'), "<silent>"},
                               300,
                               "Timeout on retrieving data from host.  Closed connection.",
                               ""}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

struct PassCase {
    const char* name;
    Script script;
    uint32_t timeout;
};

class MailPass : public Mail, public ::testing::WithParamInterface<PassCase> {};

TEST_P(MailPass, reads_each_reply_whole_and_sends_the_message_once)
{
    const PassCase& c = GetParam();
    fc::ScriptedServer server(c.script);
    MailJob j = job(server.port(), c.timeout);
    EXPECT_EQ(mail_SendJob(&j), 0) << status;
    EXPECT_STREQ(status, "No error has occurred.");
    EXPECT_EQ(server.received(), kDialogue);
    EXPECT_EQ(server.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailPass,
    ::testing::Values(
        PassCase{"cr_and_lf_in_two_pieces",
                 {"220 ready\r<pause>\n", "250 x\r\n", "250 x\r\n", "250 x\r\n", "354 x\r\n", "250 x\r\n", "221 x\r\n"},
                 5000},
        PassCase{"replies_of_several_lines",
                 {"220-a\r\n220-b\r\n220 c\r\n", "250-hello\r\n250 HELP\r\n", "250 x\r\n", "250 x\r\n",
                  "354-go\r\n<pause>354 on\r\n", "250 x\r\n", "221 x\r\n"},
                 5000},
        PassCase{"no_limit_waits",
                 {"2<pause>20 slow\r\n", "250 x\r\n", "250 x\r\n", "250 x\r\n", "354 x\r\n", "250 x\r\n", "221 x\r\n"},
                 0},
        // The server took the message: a failed QUIT must not make the caller send it again.
        PassCase{"quit_refused",
                 {"220 x\r\n", "250 x\r\n", "250 x\r\n", "250 x\r\n", "354 x\r\n", "250 x\r\n", "500 what\r\n"},
                 5000},
        PassCase{"closed_after_taking_it",
                 {"220 x\r\n", "250 x\r\n", "250 x\r\n", "250 x\r\n", "354 x\r\n", "250 x\r\n", "<close>"},
                 5000}),
    [](const ::testing::TestParamInfo<PassCase>& i) { return std::string(i.param.name); });

TEST_F(Mail, every_header_goes_out_and_body_lines_are_cut_and_made_transparent)
{
    fc::ScriptedServer server(accepting(2));
    MailJob j = job(server.port());
    j.mailtostring = ";;  a@x  ;b@y;";
    j.to = "T";
    j.from = "Eve\r\nBcc: x@y"; // a line end in a value stays on its header line
    j.reply_to = "R";
    j.receipt_to = "RR";
    j.cc = "C";
    j.subject = "S";
    j.importance = 1;
    const std::string longLine(1200, 'L');
    const std::string body = ".\n.x\nplain\r\n" + longLine + "\rlast";
    j.bodyText = body.c_str();
    ASSERT_EQ(mail_SendJob(&j), 0) << status;
    EXPECT_EQ(server.received(),
              "HELO tester\r\nMAIL FROM:<>\r\nRCPT TO:<a@x>\r\nRCPT TO:<b@y>\r\nDATA\r\n"
              "From: Eve  Bcc: x@y\r\nTo: T\r\nReply-To: R\r\nReturn-Receipt-To: RR\r\nCc: C\r\n"
              "Subject: S\r\nImportance: high\r\n\r\n"
              "..\r\n..x\r\nplain\r\n" +
                  std::string(511, 'L') + "\r\n" + std::string(511, 'L') + "\r\n" + std::string(178, 'L') +
                  "\r\nlast\r\n.\r\nQUIT\r\n");
}

TEST_F(Mail, unset_fields_send_a_bare_helo_and_an_empty_to)
{
    fc::ScriptedServer server(accepting());
    MailJob j = job(server.port());
    j.helo_domain = "";
    j.to = nullptr;
    j.from = "";
    j.subject = nullptr;
    j.bodyText = nullptr;
    ASSERT_EQ(mail_SendJob(&j), 0) << status;
    EXPECT_EQ(server.received(),
              "HELO\r\nMAIL FROM:<>\r\nRCPT TO:<a@example.com>\r\nDATA\r\nTo: \r\n\r\n.\r\nQUIT\r\n");
}

TEST_F(Mail, a_list_message_names_its_first_recipient_in_to)
{
    fc::ScriptedServer server(accepting(2));
    MailJob j = job(server.port());
    j.to = "ignored";
    ASSERT_EQ(mail_SendMessage(&j, "one@x; two@y", 1, "b"), 0) << status;
    EXPECT_NE(server.received().find("RCPT TO:<one@x>\r\nRCPT TO:<two@y>\r\nDATA\r\nFrom: F\r\nTo: one@x\r\n"),
              std::string::npos)
        << server.received();
}

TEST_F(Mail, a_list_of_no_address_goes_to_data_and_is_refused_there)
{
    fc::ScriptedServer server({"220 x\r\n", "250 x\r\n", "250 x\r\n", "503 need RCPT command\r\n"});
    MailJob j = job(server.port());
    j.mailtostring = " ; ;";
    EXPECT_EQ(mail_SendJob(&j), -1);
    EXPECT_STREQ(status, "Code \"503 need RCPT command\" was returned from server.");
    EXPECT_EQ(server.received(), "HELO tester\r\nMAIL FROM:<>\r\nDATA\r\n");
}

TEST_F(Mail, a_closed_port_refuses_the_connection)
{
    MailJob j = job(fc::closedPort());
    EXPECT_EQ(mail_SendJob(&j), -1);
    EXPECT_STREQ(status, "connect() returned \"WSAECONNREFUSED\".");
}

TEST_F(Mail, a_server_name_that_is_not_found_fails_its_lookup)
{
    MailJob j = job(25);
    j.smtp_server = "no-such-host.invalid";
    EXPECT_EQ(mail_SendJob(&j), -1);
    EXPECT_STREQ(status, "Failed DNS lookup of mail server \"no-such-host.invalid\"");
}

struct JobCase {
    const char* name;
    const char* server;
    const char* recipients;
    const char* listFile;
    const char* bodyFile;
    std::string status;
};

class MailJobRefused : public Mail, public ::testing::WithParamInterface<JobCase> {};

TEST_P(MailJobRefused, without_what_it_needs)
{
    const JobCase& c = GetParam();
    TempDir dir("fc-mailjob");
    MailJob j = job(fc::closedPort());
    j.smtp_server = c.server;
    j.mailtostring = c.recipients;
    j.listFile = c.listFile;
    j.bodyFile = c.bodyFile;
    EXPECT_EQ(mail_SendJob(&j), -1);
    EXPECT_EQ(std::string(status), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailJobRefused,
    ::testing::Values(
        JobCase{"no_server", nullptr, "a@x", nullptr, nullptr, "Error!  <smtp_server> param is NULL!"},
        JobCase{"empty_server", "", "a@x", nullptr, nullptr, "Error!  <smtp_server> param is NULL!"},
        JobCase{"no_recipients", "127.0.0.1", nullptr, nullptr, nullptr, "Error!  <mailtostring> param is NULL!"},
        JobCase{"empty_recipients", "127.0.0.1", "", nullptr, nullptr, "Error!  <mailtostring> param is NULL!"},
        JobCase{"missing_body_file", "127.0.0.1", "a@x", nullptr, "nobody.txt",
                "Error!  Cannot load \"nobody.txt\" to send."},
        JobCase{"missing_list", "127.0.0.1", nullptr, "nolist.txt", nullptr,
                "Error!  Cannot load mailing list file \"nolist.txt\"."}),
    [](const ::testing::TestParamInfo<JobCase>& i) { return std::string(i.param.name); });

TEST_F(Mail, no_job_is_refused)
{
    EXPECT_EQ(mail_SendJob(nullptr), -1);
    EXPECT_EQ(mail_SendMessage(nullptr, "a@x", 0, "b"), -1);
}

struct AddressCase {
    const char* name;
    std::string list;
    std::vector<std::string> addresses;
};

class MailNextAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(MailNextAddress, takes_each_address_without_blanks_or_control_characters)
{
    const AddressCase& c = GetParam();
    std::vector<std::string> got;
    char out[512];
    const char* pos = c.list.c_str();
    while (mail_NextAddress(pos, &pos, out, sizeof out))
        got.push_back(out);
    EXPECT_EQ(got, c.addresses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailNextAddress,
    ::testing::Values(AddressCase{"two_empty_then_one", ";;  a@x  ;", {"a@x"}},
                      AddressCase{"several", "a@x;b@y;c@z", {"a@x", "b@y", "c@z"}},
                      AddressCase{"control_characters_dropped",
                                  "a\t@x\r\n;\x7F"
                                  "b@y\xE9",
                                  {"a@x", "b@y"}},
                      AddressCase{"blanks_inside_stay", " a b ;", {"a b"}}, AddressCase{"nothing", "", {}},
                      AddressCase{"only_blanks", "   ;  ; ", {}},
                      AddressCase{"longest_that_fits", std::string(511, 'a') + ";b", {std::string(511, 'a'), "b"}},
                      AddressCase{"too_long_ends_the_list", "a@x;" + std::string(512, 'a') + ";b", {"a@x"}}),
    [](const ::testing::TestParamInfo<AddressCase>& i) { return std::string(i.param.name); });

} // namespace
