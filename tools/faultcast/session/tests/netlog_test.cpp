/*
 * Checks the readable log of packets: most tests hand raw bytes to netlog_Format and compare the
 * lines it gives to collect. The last one sends lines through a node to a real file. Packets begin
 * with format, version, flags and type, and types with 0x80 set come from the host, so the type
 * and the direction together decide whether a line says Guest or Host, sent or received.
 */
#include "tools/faultcast/session/netlog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/tempdir.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/session/netnode.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

void collect(void* user, const char* line) { static_cast<Lines*>(user)->push_back(line); }

Lines format(int32_t sent, const Bytes& p)
{
    Lines out;
    // The node is null and the address and time are fixed texts, so the output depends on the
    // packet and direction alone. The last argument comes back to collect as its user pointer.
    netlog_Format(nullptr, sent, "10.0.0.2:$1f90", "Mon Jan  5 10:00:00 2026", p, collect, &out);
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes all differ, so a wrong order shows in the text: the first three groups are printed low
// byte first, as in 13121110 for 10 11 12 13.
const Bytes kId = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

TEST(NetLog, a_connect_request_shows_its_fields_but_never_the_password)
{
    // The include flags 0x01FF have nine bits set, one for each field that follows: id, password,
    // two cookies, name, version, a number and two data blocks with a two-byte length in front.
    // Together with the first 8 bytes they make 61.
    const Bytes p = concat({{1, 2, 0, 2, 0xFF, 0x01, 0, 0},
                            kId,
                            {'t', 'a', 'n', 'g', 'o', 0},
                            {0x21, 0x43, 0x65, 0x87},
                            {0x01, 0, 0, 0x80},
                            {'H', 'a', 'w', 'k', 0},
                            {7, 0, 0, 0},
                            {0x39, 0x30, 0, 0},
                            {4, 0, 'N', 'M', 0, 0},
                            {2, 0, 'X', 'X'}});
    const Lines lines = format(1, p);
    EXPECT_EQ(lines,
              (Lines{"        Guest sent 61 bytes to \"10.0.0.2:$1f90\".  [Mon Jan  5 10:00:00 2026]",
                     "        00000000 : FORMAT=1, VERSION=2, FLAGS=$00, TYPE=<<<<GUESTCONNECTREQUEST>>>>",
                     "        00000004 : qjnode_connectincludeflags=$000001ff",
                     "                   qjid=[13121110-1514-1716-1819-1A1B1C1D1E1F]",
                     "                   connect_cookie=-2023406815", "                   session_cookie=-2147483647",
                     "                   guestname=\"Hawk\"", "                   app_network_protocol_version=7",
                     "                   skyloomid=12345", "                   login in data (4 bytes)",
                     "                   connect data (2 bytes)", ""}));
    // The password sits between the id and the first cookie and must be stepped over without being
    // printed. This search also catches it inside a longer line.
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("tango"), std::string::npos) << l;
}

TEST(NetLog, session_information_shows_its_flags_as_letters)
{
    // 0x023E has six bits set and six fields follow, so a field whose bit is clear takes no bytes
    // and gives no line. Reading by fixed offsets would go wrong here.
    const Bytes p = concat({{1, 2, 0, 0x81, 0x3E, 0x02, 0, 0},
                            {'R', 'a', 'n', 'g', 'e', 0},
                            {0x0E, 0, 0, 0},
                            {8, 0, 0, 0},
                            {3, 0, 0, 0},
                            {1, 0, 0, 0},
                            {0x10, 0x32, 0x54, 0x76}});
    EXPECT_EQ(format(0, p),
              (Lines{"        Guest received 34 bytes from \"10.0.0.2:$1f90\".  [Mon Jan  5 10:00:00 2026]",
                     "        00000000 : FORMAT=1, VERSION=2, FLAGS=$00, TYPE=<<<<HOSTSESSIONINFO>>>>",
                     "        00000004 : qjnode_sessionincludeflags=$0000023e",
                     "                   sessionname=\"Range\"", "                   sessioninfoflags=\".PL\"",
                     "                   num_users_max=8", "                   num_users=3",
                     "                   user1=1", "                   connect_cookie=1985229328", ""}));
}

TEST(NetLog, a_peers_names_cannot_break_a_line)
{
    // With 0x10 alone set the name comes directly after the flags. Carriage return, line feed and
    // 0x7F each become a dot, so the name stays on one line and keeps its length.
    const Bytes request = {1, 2, 0, 2, 0x10, 0, 0, 0, 'H', '\r', '\n', 'X', 0x7F, 0};
    EXPECT_EQ(format(0, request)[3], "                   guestname=\"H..X.\"");
    const Bytes info = {1, 2, 0, 0x81, 0x02, 0, 0, 0, 'R', '\n', 0x1B, 0};
    EXPECT_EQ(format(0, info)[3], "                   sessionname=\"R..\"");
}

TEST(NetLog, verdicts_name_their_refusal)
{
    // After the cookie 0x11223344 comes the result byte, 0xFF for a failure, and then the error as
    // a signed number: FD FF FF FF is -3.
    const Lines known = format(1, {1, 2, 0, 0x82, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    ASSERT_EQ(known.size(), 4u);
    EXPECT_EQ(known[0], "        Host sent 17 bytes to \"10.0.0.2:$1f90\".  [Mon Jan  5 10:00:00 2026]");
    EXPECT_EQ(known[2], "        00000004 : session_cookie=287454020, FAILURE, qjnode_connecterror=-3 \"BADPASSWORD\"");
    // D6 FF FF FF is -42, which has no name and is shown as the number in angle brackets.
    const Lines unknown = format(1, {1, 2, 0, 0x82, 1, 0, 0, 0, 0xFF, 0xD6, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    EXPECT_EQ(unknown[2], "        00000004 : session_cookie=1, FAILURE, qjnode_connecterror=-42 \"<-42>\"");
    // A result byte of 1 stands alone, without an error or a second cookie, so this packet ends
    // after 9 bytes.
    EXPECT_EQ(format(1, {1, 2, 0, 0x82, 1, 0, 0, 0, 0x01})[2], "        00000004 : session_cookie=1, VALIDATING");
    EXPECT_EQ(format(1, {1, 2, 0, 0x82, 1, 0, 0, 0, 0x00, 2, 0, 0, 0})[2],
              "        00000004 : session_cookie=1, SUCCESS, reply_session_cookie=2");
}

TEST(NetLog, heartbeats_disconnects_and_requests)
{
    // The two heartbeat lines are compared exactly, including the spaces around the equals sign
    // that the guest's line has and the host's lacks.
    EXPECT_EQ(format(1, {1, 2, 0, 4, 9, 0, 0, 0, 1})[2], "        00000004 : session_cookie=9, want_reply = TRUE");
    EXPECT_EQ(format(1, {1, 2, 0, 0x84, 9, 0, 0, 0, 0})[2], "        00000004 : session_cookie=9, want_reply=FALSE");
    EXPECT_EQ(format(0, {1, 2, 0, 5, 9, 0, 0, 0})[2], "        00000004 : session_cookie=9");
    const Lines request = format(1, concat({{1, 2, 0, 1, 3, 0, 0, 0, 2, 0, 0, 0}, kId}));
    EXPECT_EQ(
        request,
        (Lines{"        Guest sent 28 bytes to \"10.0.0.2:$1f90\".  [Mon Jan  5 10:00:00 2026]",
               "        00000000 : FORMAT=1, VERSION=2, FLAGS=$00, TYPE=<<<<GUESTSESSIONINFOREQUEST>>>>",
               "        00000004 : qjnode_sessioninforequestincludeflags=$00000003", "                   qjversion=2",
               "                   qjid=[13121110-1514-1716-1819-1A1B1C1D1E1F]", ""}));
}

TEST(NetLog, a_message_of_20_bytes_gives_hex_lines_of_16_and_4_bytes)
{
    // A 16-byte head, then two messages packed without a gap. The first starts at 16 with 5 bytes
    // of its own head, ending in the two-byte tag, and 20 of payload, so the second starts at 41.
    // That one has a 4-byte head with an age in place of the tag, and its single payload byte is
    // at 45, which makes 46 in all.
    const Bytes p =
        concat({{1, 2, 0, 0x83, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
                {0x2C, 3, 20, 5, 0},
                {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 0x01},
                {0x48, 200, 1, 0, 9}});
    const Lines lines = format(1, p);
    EXPECT_EQ(lines,
              (Lines{"        Host sent 46 bytes to \"10.0.0.2:$1f90\".  [Mon Jan  5 10:00:00 2026]",
                     "        00000000 : FORMAT=1, VERSION=2, FLAGS=$00, TYPE=<<<<HOSTDATA>>>>",
                     "        00000004 : session_cookie=1, s#=2, c#=3",
                     "        00000016 : 001 - .. .. TG .. BS SY \"JOBDATA\", 5 + 20 bytes  (MSGTAG=5)",
                     "        00000021 : 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50     [ABCDEFGHIJKLMNOP]",
                     "        00000037 : 51 52 53 01                                         [QRS.]",
                     "        00000041 : 002 - .. BA .. .. BS .. \"<A:200>\", 4 + 1 bytes  age=0",
                     "        00000045 : 09                                                  [.]", ""}));
}

TEST(NetLog, one_byte_and_unknown_types)
{
    // One byte is too short to hold a type, so the head line and the closing empty line are all
    // that appears, and the head says "byte" in the singular.
    EXPECT_EQ(format(0, {7}),
              (Lines{"        Host received 1 byte from \"10.0.0.2:$1f90\".  [Mon Jan  5 10:00:00 2026]", ""}));
    const Lines odd = format(0, {1, 2, 0x7F, 0x42});
    EXPECT_EQ(odd[1], "        00000000 : FORMAT=1, VERSION=2, FLAGS=$7f, TYPE=<<<<<$42>>>>>");
}

std::string readAll(const std::string& name)
{
    // Binary mode keeps the carriage returns, which the expected text contains.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NetLog, lines_go_to_the_named_file_and_a_destroyed_node_closes_the_log)
{
    TempDir dir("qj-netlog");
    ASSERT_EQ(netlib_Init(), 0);
    QjNodeSetup setup;
    setup.address = 0x0100007F;
    QjNode* n = netnode_Create(&setup);
    ASSERT_NE(n, nullptr);
    netlog_Line(n, "not %s", "written"); // the log is off
    const std::string logName = (dir.path / "net.log").string();
    // A file name alone does not start the log; it takes QJPARAM_NETLOG as well, so the next line
    // must not reach the file.
    ASSERT_EQ(netnode_SetParamPtr(n, QJPARAM_NETLOGNAME, logName.c_str()), 0);
    netlog_Line(n, "still %s", "off");
    ASSERT_EQ(netnode_SetParam(n, QJPARAM_NETLOG, 1), 0);
    netlog_Line(n, "line %d", 1);
    // Destroying the node writes the closing banner, so the file is read after this.
    netnode_Destroy(n);
    netlib_Shutdown();
    const std::string text = readAll(logName);
    const std::string hashes(44, '#');
    // regex_match has to cover the whole text, so either of the two lines written while the log
    // was off would make it fail.
    EXPECT_TRUE(std::regex_match(
        text,
        std::regex("line 1\r\n\r\n" + hashes +
                   "\r\nNet log stopped on [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\r\n" +
                   hashes + "\r\n\r\n")))
        << text;
}

} // namespace
