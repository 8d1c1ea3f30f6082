#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/gateway/gate.h"
#include "net/gateway/tests/gate_peer.h"
#include "platform/net.h"

namespace {

using namespace gatetest;

class GateScramble : public ::testing::Test {
protected:
    void TearDown() override { gate_ResetScrambler(); }
};

TEST_F(GateScramble, the_key_hash_sums_squares_and_places_over_the_start_value)
{
    gate_Scrambler.hashStart = 100;
    gate_Scrambler.noKeyStart = 7;
    // 'A' 65, 'B' 66: 65*65 + 0 + 66*66 + 1, then length 2 and start 100.
    EXPECT_EQ(gate_KeyHash("AB"), 4225u + 4356u + 1u + 2u + 100u);
    EXPECT_EQ(gate_KeyHash(""), 100u);
    EXPECT_EQ(gate_KeyHash(nullptr), 7u);
    // Characters above 127 count as negative bytes: (-1)^2 = 1.
    EXPECT_EQ(gate_KeyHash("\xFF"), 1u + 0u + 1u + 100u);
}

TEST_F(GateScramble, scrambling_matches_the_text_and_unscrambling_undoes_it_for_both_parities)
{
    bool sawOdd = false, sawEven = false;
    for (uint32_t start : {0u, 1u, 2u, 3u, 5u, 8u}) {
        gate_Scrambler.hashStart = start;
        const RefScrambler ref = reference();
        (ref.x3Odd(gate_Scrambler.key) ? sawOdd : sawEven) = true;
        for (int32_t n = 1; n <= 300; n += (n < 40 ? 1 : 37)) {
            std::vector<uint8_t> plain(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                plain[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
            std::vector<uint8_t> b = plain;
            gate_Scramble(b.data(), n, gate_Scrambler.key);
            ASSERT_EQ(b, ref.scramble(plain, gate_Scrambler.key)) << "start " << start << " length " << n;
            gate_Unscramble(b.data(), n, gate_Scrambler.key);
            ASSERT_EQ(b, plain) << "start " << start << " length " << n;
        }
    }
    EXPECT_TRUE(sawOdd);
    EXPECT_TRUE(sawEven);
}

TEST_F(GateScramble, missing_data_or_length_leaves_bytes_alone)
{
    uint8_t b[3] = {1, 2, 3};
    gate_Scramble(b, 0, "KEY");
    gate_Unscramble(b, -4, "KEY");
    gate_Scramble(nullptr, 3, "KEY");
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 3);
}

// Polls until the session is no longer pending, for at most about five seconds.
int32_t pollToEnd(GateSession* s)
{
    for (int i = 0; i < 500; ++i) {
        const int32_t r = gate_Poll(s);
        if (r != 1)
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the session never ended";
    return 99;
}

TEST(GateSession, asks_the_peer_and_reads_typed_values_from_its_reply)
{
    GatewayPeer peer(
        "// the lobby\r\nVAR POSTIPADDRESS 10.1.2.3\r\nvar PostIpPort 7001\nVAR CUS \"sw cus\"\rVAR X 1 2\n");
    GateSession* s = gate_Open("127.0.0.1", peer.port, "tmrd:cus2", 2000, 5000, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gate_OpenCount(), 1);
    EXPECT_GE(gate_LocalPort(s), 4096);
    ASSERT_EQ(gate_Start(s), 0);
    ASSERT_EQ(pollToEnd(s), 0);
    EXPECT_EQ(gate_IsRunning(s), 0);
    EXPECT_EQ(gate_HasReply(s), 1);
    int32_t length = 0;
    char* reply = gate_GetReply(s, &length);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(length, static_cast<int32_t>(peer.reply.size()) + 1);
    EXPECT_EQ(std::string(reply), peer.reply);
    gate_Close(s);
    EXPECT_EQ(gate_OpenCount(), 0);

    uint32_t address = 0;
    int32_t port = 0;
    char text[32] = {};
    EXPECT_EQ(gate_GetVar(reply, "POSTIPADDRESS", GATE_VAR_ADDRESS, &address, 0), 0);
    EXPECT_EQ(address, pnet_Address(10, 1, 2, 3));
    EXPECT_EQ(gate_GetVar(reply, "postipport", GATE_VAR_NUMBER, &port, 0), 0);
    EXPECT_EQ(port, 7001);
    EXPECT_EQ(gate_GetVar(reply, "CUS", GATE_VAR_TEXT, text, sizeof text), 0);
    EXPECT_STREQ(text, "sw cus");
    gate_FreeReply(reply);

    std::lock_guard<std::mutex> lock(peer.m);
    ASSERT_EQ(peer.payloads.size(), 1u);
    std::vector<uint8_t> want = {'t', 'm', 'r', 'd', ':', 'c', 'u', 's', '2', 0};
    EXPECT_EQ(peer.payloads[0], reference().scramble(want, gate_Scrambler.key));
}

TEST(GateSession, a_long_request_travels_as_its_first_511_characters_and_a_zero)
{
    GatewayPeer peer("VAR A 1\n");
    const std::string request(600, 'q');
    GateSession* s = gate_Open("127.0.0.1", peer.port, request.c_str(), 2000, 5000, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(gate_Start(s), 0);
    ASSERT_EQ(pollToEnd(s), 0);
    gate_Close(s);
    std::vector<uint8_t> want(511, 'q');
    want.push_back(0);
    std::lock_guard<std::mutex> lock(peer.m);
    ASSERT_FALSE(peer.payloads.empty());
    EXPECT_EQ(peer.payloads[0], reference().scramble(want, gate_Scrambler.key));
}

TEST(GateSession, a_reply_with_a_wrong_checksum_is_dropped_and_the_request_resent_until_the_time_out)
{
    GatewayPeer peer("VAR A 1\n", true);
    GateSession* s = gate_Open("127.0.0.1", peer.port, "q", 40, 400, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(gate_Start(s), 0);
    EXPECT_EQ(pollToEnd(s), -1);
    EXPECT_EQ(gate_HasReply(s), 0);
    int32_t length = 5;
    EXPECT_EQ(gate_GetReply(s, &length), nullptr);
    EXPECT_EQ(length, 0);
    gate_Close(s);
    EXPECT_GE(peer.requests.load(), 3);
}

TEST(GateSession, a_resend_interval_longer_than_the_time_out_sends_once)
{
    GatewayPeer peer(""); // listens, never answers
    GateSession* s = gate_Open("127.0.0.1", peer.port, "q", 5000, 300, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(gate_Start(s), 0);
    EXPECT_EQ(pollToEnd(s), -1);
    gate_Close(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(peer.requests.load(), 1);
}

TEST(GateSession, a_reply_from_another_address_is_not_taken)
{
    // The gateway stays silent; a second machine (127.0.0.2) sends well-formed replies.
    GatewayPeer gateway("");
    GatewayPeer impostor("", false, pnet_Address(127, 0, 0, 2));
    GateSession* s = gate_Open("127.0.0.1", gateway.port, "q", 50, 400, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(gate_Start(s), 0);
    std::vector<uint8_t> text = {'V', 'A', 'R', ' ', 'A', ' ', '2', '\n'};
    std::vector<uint8_t> out = frame(reference().scramble(text, gate_Scrambler.key));
    for (int i = 0; i < 5; ++i)
        (void)pnet_SendTo(impostor.sock, out.data(), static_cast<int32_t>(out.size()), kLoopback, gate_LocalPort(s));
    EXPECT_EQ(pollToEnd(s), -1);
    EXPECT_EQ(gate_HasReply(s), 0);
    gate_Close(s);
}

TEST(GateSession, stopping_ends_the_worker_and_bad_calls_are_refused)
{
    GatewayPeer peer("");
    GateSession* s = gate_Open("127.0.0.1", peer.port, "q", 50, 60000, 5000);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gate_Poll(s), 0); // not started
    ASSERT_EQ(gate_Start(s), 0);
    EXPECT_EQ(gate_Start(s), 0);
    EXPECT_EQ(gate_Poll(s), 1);
    EXPECT_EQ(gate_Stop(s), 0);
    EXPECT_EQ(gate_IsRunning(s), 0);
    EXPECT_EQ(gate_Poll(s), 0); // stopped while waiting: no time-out shown
    gate_Close(s);

    EXPECT_EQ(gate_Open(nullptr, 1, "q", 1, 1, 0), nullptr);
    EXPECT_EQ(gate_Open("127.0.0.1", 1, nullptr, 1, 1, 0), nullptr);
    EXPECT_EQ(gate_OpenCount(), 0);
    EXPECT_EQ(gate_Start(nullptr), -1);
    EXPECT_EQ(gate_Stop(nullptr), -1);
    EXPECT_EQ(gate_Poll(nullptr), -1);
    EXPECT_EQ(gate_IsRunning(nullptr), 0);
    EXPECT_EQ(gate_HasReply(nullptr), 0);
    EXPECT_EQ(gate_GetReply(nullptr, nullptr), nullptr);
    gate_FreeReply(nullptr);
    gate_Close(nullptr);
}

TEST(GateSession, two_sessions_on_the_same_local_port_take_successive_ports)
{
    GatewayPeer peer("");
    GateSession* a = gate_Open("127.0.0.1", peer.port, "q", 50, 100, 23456);
    GateSession* b = gate_Open("127.0.0.1", peer.port, "q", 50, 100, 23456);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(gate_LocalPort(a), gate_LocalPort(b));
    EXPECT_EQ(gate_OpenCount(), 2);
    gate_Close(a);
    gate_Close(b);
    EXPECT_EQ(gate_OpenCount(), 0);
}

// ---- reply values

struct VarCase {
    const char* name;
    const char* reply;
    const char* var;
    int32_t kind;
    int32_t result;
    const char* text; // kind 0
    uint32_t number;  // kinds 1 and 2 (the out value starts at 77)
};

class GateVar : public ::testing::TestWithParam<VarCase> {};

TEST_P(GateVar, reads_the_first_matching_line)
{
    const VarCase c = GetParam();
    if (c.kind == GATE_VAR_TEXT) {
        char out[8] = "unset";
        EXPECT_EQ(gate_GetVar(c.reply, c.var, c.kind, out, sizeof out), c.result);
        EXPECT_STREQ(out, c.text);
    } else {
        uint32_t out = 77;
        EXPECT_EQ(gate_GetVar(c.reply, c.var, c.kind, &out, 0), c.result);
        EXPECT_EQ(out, c.number);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GateVar,
    ::testing::Values(VarCase{"no_var_line", "HELLO there friend\n// VAR A 1\n", "A", 1, -1, "", 77},
                      VarCase{"first_of_two_decides", "VAR A 5\nVAR A 6\n", "A", 1, 0, "", 5},
                      VarCase{"keyword_and_name_ignore_case", "Var a 9\n", "A", 1, 0, "", 9},
                      VarCase{"two_words_are_not_enough", "VAR A\nVAR A 3\n", "A", 1, 0, "", 3},
                      VarCase{"hex_number", "VAR N $1F\n", "N", 1, 0, "", 31},
                      VarCase{"word_leaves_the_number", "VAR N many\n", "N", 1, 0, "", 77},
                      VarCase{"fraction_leaves_the_number", "VAR N 3.5\n", "N", 1, 0, "", 77},
                      VarCase{"bad_address_stores_zero", "VAR IP 1.2.3\n", "IP", 2, 0, "", 0},
                      VarCase{"address_low_byte_first", "VAR IP 192.168.0.9\n", "IP", 2, 0, "",
                              pnet_Address(192, 168, 0, 9)},
                      VarCase{"text_is_cut_to_the_buffer", "VAR T abcdefghij\n", "T", 0, 0, "abcdefg", 0},
                      VarCase{"quoted_text_keeps_blanks", "VAR T \"a b\" tail\n", "T", 0, 0, "a b", 0},
                      VarCase{"missing_text_leaves_out", "VAR U x\n", "T", 0, -1, "unset", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GateVarArguments, bad_arguments_are_refused)
{
    char out[4];
    int32_t n = 0;
    EXPECT_EQ(gate_GetVar(nullptr, "A", 1, &n, 0), -1);
    EXPECT_EQ(gate_GetVar("VAR A 1", nullptr, 1, &n, 0), -1);
    EXPECT_EQ(gate_GetVar("VAR A 1", "A", 3, &n, 0), -1);
    EXPECT_EQ(gate_GetVar("VAR A 1", "A", -1, &n, 0), -1);
    EXPECT_EQ(gate_GetVar("VAR A 1", "A", 1, nullptr, 0), -1);
    EXPECT_EQ(gate_GetVar("VAR A 1", "A", 0, out, 0), -1);
}

} // namespace
