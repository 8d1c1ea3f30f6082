#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "net/gateway/wsock.h"
#include "platform/net.h"

namespace {

TEST(WsockErrors, table_has_52_names_and_an_end_row)
{
    EXPECT_EQ(wsock_Errors[0].code, 10004);
    EXPECT_STREQ(wsock_Errors[42].name, "WSAEREMOTE");
    EXPECT_EQ(wsock_Errors[42].code, 10071);
    EXPECT_STREQ(wsock_Errors[51].name, "WSANO_ADDRESS");
    EXPECT_EQ(wsock_Errors[52].code, 0);
}

struct ErrorCase {
    int32_t code;
    const char* text;
};

class WsockErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WsockErrorText, names_the_threads_last_error)
{
    const ErrorCase c = GetParam();
    pnet_SetLastError(c.code);
    EXPECT_EQ(wsock_ErrorText(), (int32_t)std::string(c.text).size());
    EXPECT_STREQ(wsock_LastErrorText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, WsockErrorText,
                         ::testing::Values(ErrorCase{10035, "WSAEWOULDBLOCK"}, ErrorCase{12345, "<12345>"},
                                           ErrorCase{11004, "WSANO_DATA"}, ErrorCase{10101, "WSAEDISCON"},
                                           ErrorCase{11001, "WSAHOST_NOT_FOUND"}),
                         [](const auto& info) { return "code_" + std::to_string(info.param.code); });

TEST(WsockFindError, missing_code_and_no_table_give_none)
{
    EXPECT_EQ(wsock_FindError(wsock_Errors, 12345), nullptr);
    EXPECT_EQ(wsock_FindError(nullptr, 10035), nullptr);
    EXPECT_EQ(wsock_FindError(wsock_Errors, 0), nullptr);
}

TEST(WsockStartup, starting_twice_is_fine)
{
    EXPECT_EQ(wsock_Startup(), 0);
    EXPECT_EQ(wsock_Startup(), 0);
    wsock_Cleanup();
    wsock_Cleanup();
    EXPECT_EQ(wsock_Startup(), 0);
    wsock_Cleanup();
}

TEST(WsockStartup, stopping_leaves_the_sockets_of_other_users_working)
{
    ASSERT_EQ(pnet_Startup(), 0); // another user of the socket layer
    EXPECT_EQ(wsock_Startup(), 0);
    wsock_Cleanup();
    const PlatSocket s = pnet_OpenUdp(pnet_Address(127, 0, 0, 1), 0);
    EXPECT_NE(s, PNET_NO_SOCKET);
    pnet_Close(s);
    pnet_Cleanup();
}

TEST(WsockErrorText, each_thread_keeps_its_own_text)
{
    pnet_SetLastError(10061);
    wsock_ErrorText();
    std::string other;
    std::thread t([&] {
        pnet_SetLastError(10035);
        wsock_ErrorText();
        other = wsock_LastErrorText();
    });
    t.join();
    EXPECT_EQ(other, "WSAEWOULDBLOCK");
    EXPECT_STREQ(wsock_LastErrorText(), "WSAECONNREFUSED");
}

// Real failures of the socket layer, on 127.0.0.1 only, and the names they get.
const uint32_t kLocal = pnet_Address(127, 0, 0, 1);

void recvOnAnEmptySocket()
{
    const PlatSocket s = pnet_OpenUdp(kLocal, 0);
    uint8_t b[4];
    EXPECT_EQ(pnet_RecvFrom(s, b, sizeof b, nullptr, nullptr), -1);
    const int32_t code = pnet_LastError();
    pnet_Close(s);
    pnet_SetLastError(code);
}

void bindATakenPort()
{
    const PlatSocket a = pnet_OpenUdp(kLocal, 0);
    const PlatSocket b = pnet_OpenUdp(kLocal, pnet_LocalPort(a));
    const int32_t code = pnet_LastError();
    pnet_Close(b);
    pnet_Close(a);
    pnet_SetLastError(code);
}

void bindAnAddressNotHere() { EXPECT_EQ(pnet_OpenUdp(pnet_Address(192, 0, 2, 1), 0), PNET_NO_SOCKET); }

void connectToAClosedPort()
{
    const PlatSocket t = pnet_OpenTcp();
    pnet_Listen(t, kLocal, 0, 1);
    const uint16_t port = pnet_LocalPort(t);
    pnet_Close(t);
    const PlatSocket c = pnet_OpenTcp();
    if (pnet_Connect(c, kLocal, port) == 1 && pnet_Wait(c, 1, 2000) == 1)
        pnet_ConnectResult(c);
    const int32_t code = pnet_LastError();
    pnet_Close(c);
    pnet_SetLastError(code);
}

void sendOnNoSocket() { pnet_SendTo(PNET_NO_SOCKET, "x", 1, kLocal, 9); }
void lookUpAnEmptyName()
{
    uint32_t a = 0;
    pnet_LookupHost("", &a);
}

void openAfterCleanup()
{
    pnet_Cleanup();
    EXPECT_EQ(pnet_OpenUdp(kLocal, 0), PNET_NO_SOCKET);
    const int32_t code = pnet_LastError();
    pnet_Startup();
    pnet_SetLastError(code);
}

struct FailureCase {
    const char* what;
    void (*provoke)();
    const char* name;
};

class SocketFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { pnet_Cleanup(); }
};

TEST_P(SocketFailure, is_named_as_the_error_table_says)
{
    ASSERT_EQ(pnet_Startup(), 0);
    pnet_SetLastError(0);
    GetParam().provoke();
    wsock_ErrorText();
    EXPECT_STREQ(wsock_LastErrorText(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketFailure,
    ::testing::Values(FailureCase{"recv_on_an_empty_socket", recvOnAnEmptySocket, "WSAEWOULDBLOCK"},
                      FailureCase{"bind_a_taken_port", bindATakenPort, "WSAEADDRINUSE"},
                      FailureCase{"bind_an_address_not_here", bindAnAddressNotHere, "WSAEADDRNOTAVAIL"},
                      FailureCase{"connect_to_a_closed_port", connectToAClosedPort, "WSAECONNREFUSED"},
                      FailureCase{"send_on_no_socket", sendOnNoSocket, "WSAEBADF"},
                      FailureCase{"look_up_an_empty_name", lookUpAnEmptyName, "WSAHOST_NOT_FOUND"},
                      FailureCase{"open_after_cleanup", openAfterCleanup, "WSANOTINITIALISED"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
