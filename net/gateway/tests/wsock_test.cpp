#include <gtest/gtest.h>

#include <string>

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
                                           ErrorCase{11001, "WSAHOST_NOT_FOUND"}));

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
}

} // namespace

#include <thread>

namespace {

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

} // namespace
