// A whole session across two processes over UDP on 127.0.0.1: this process hosts, a
// second run of this test program holds two guests, and a relay between them drops
// every fifth datagram each way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/net.h"
#include "tools/faultcast/session/job.h"
#include "tools/faultcast/session/msglist.h"
#include "tools/faultcast/session/netconn.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/session/netnode.h"
#include "tools/faultcast/session/netsession.h"
#include "tools/faultcast/tests/fixture.h"

namespace {

constexpr uint32_t kLoopback = pnet_Address(127, 0, 0, 1);
constexpr int kMessages = 40;
constexpr int kBulk = 3000;
const char* const kPortVariable = "QJ_TEST_SESSION_PORT";

// The job's bulk data, made apart from the library on both sides.
std::string bulkData()
{
    std::string b(kBulk, 0);
    for (int i = 0; i < kBulk; ++i)
        b[static_cast<size_t>(i)] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return b;
}

// What one node's callbacks saw; the node's application pointer.
struct Seen {
    std::vector<std::string> messages;
    std::vector<std::string> log;
    std::vector<std::string> jobs; // "completed <header> <bulk matches>"
    QjConnection* connection = nullptr;
    int32_t error = 1;
    uint32_t pings = 0;
};
Seen* seenOf(QjNode* n) { return static_cast<Seen*>(n->appPointer); }

QjNodeSetup setupWith()
{
    QjNodeSetup s;
    s.address = kLoopback;
    s.protocolVersion = 3;
    s.times.search = 50;
    s.times.resend = 20;
    // Silence is never the test's subject: a slow machine must not end a connection.
    s.times.silence = 600000;
    s.times.connectTimeout = 600000;
    s.times.jobIdle = 600000;
    s.callbacks.established = [](QjConnection* c, const uint8_t*, int32_t) {
        seenOf(c->node)->connection = c;
        seenOf(c->node)->log.push_back(std::string("established ") + (c->guestName ? c->guestName : ""));
    };
    s.callbacks.removed = [](QjConnection* c) { seenOf(c->node)->log.push_back("removed"); };
    s.callbacks.failed = [](QjConnection* c) {
        seenOf(c->node)->error = c->error;
        seenOf(c->node)->log.push_back("failed " + std::to_string(c->error));
    };
    s.callbacks.message = [](QjConnection* c, int32_t type, const uint8_t* p, int32_t length, int32_t) {
        seenOf(c->node)->messages.push_back(std::to_string(type) + ":" +
                                            std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length)));
    };
    s.callbacks.ping = [](QjConnection* c, uint32_t) { seenOf(c->node)->pings++; };
    s.jobs.completed = [](QjConnection* c, QJJOB_ENTRY* j) {
        const std::string header(reinterpret_cast<char*>(j->header), static_cast<size_t>(j->headerLength));
        const std::string bulk(reinterpret_cast<char*>(j->bulk), static_cast<size_t>(j->bulkLength));
        seenOf(c->node)->jobs.push_back("completed " + header + (bulk == bulkData() ? " whole" : " damaged"));
    };
    s.jobs.abandoned = [](QjConnection* c, QJJOB_ENTRY*) { seenOf(c->node)->jobs.push_back("abandoned"); };
    return s;
}

QjNode* makeNode(Seen* seen)
{
    const QjNodeSetup s = setupWith();
    QjNode* n = netnode_Create(&s);
    if (n)
        netnode_SetParamPtr(n, QJPARAM_APPPOINTER, seen);
    return n;
}

// Passes of every node's update on a held clock that moves 1 ms a pass, until done.
bool runUntil(const std::function<bool()>& done, const std::function<void()>& pass, int passes = 60000)
{
    for (int i = 0; i < passes; ++i) {
        pass();
        if (done())
            return true;
        plat_AdvanceTickCount(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Stands in front of the host: each guest gets a socket of its own toward the host, so
// the host sees one peer per guest; every fifth datagram of a guest, in each direction,
// is lost.
class LossyRelay {
public:
    LossyRelay(uint32_t host, uint16_t hostPort)
        : host_(host)
        , hostPort_(hostPort)
    {
        started_ = pnet_Startup() == 0;
        front_ = pnet_OpenUdp(kLoopback, 0);
    }
    ~LossyRelay()
    {
        for (const Peer& p : peers_)
            pnet_Close(p.back);
        pnet_Close(front_);
        if (started_)
            pnet_Cleanup();
    }
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    uint16_t port() const { return pnet_LocalPort(front_); }
    void pump()
    {
        uint8_t buf[4096];
        uint32_t address = 0;
        uint16_t port = 0;
        for (int32_t got; (got = pnet_RecvFrom(front_, buf, sizeof buf, &address, &port)) >= 0;) {
            Peer* p = peer(address, port);
            if (p && ++p->up % 5 != 0)
                pnet_SendTo(p->back, buf, got, host_, hostPort_);
            else
                dropped++;
        }
        for (Peer& p : peers_)
            for (int32_t got; (got = pnet_RecvFrom(p.back, buf, sizeof buf, &address, &port)) >= 0;) {
                if (++p.down % 5 != 0)
                    pnet_SendTo(front_, buf, got, p.address, p.port);
                else
                    dropped++;
            }
    }
    int dropped = 0;

private:
    struct Peer {
        uint32_t address;
        uint16_t port;
        PlatSocket back;
        int up = 0, down = 0;
    };
    Peer* peer(uint32_t address, uint16_t port)
    {
        for (Peer& p : peers_)
            if (p.address == address && p.port == port)
                return &p;
        const PlatSocket back = pnet_OpenUdp(kLoopback, 0);
        if (back == PNET_NO_SOCKET)
            return nullptr;
        peers_.push_back({address, port, back});
        return &peers_.back();
    }
    uint32_t host_;
    uint16_t hostPort_;
    bool started_ = false;
    PlatSocket front_ = PNET_NO_SOCKET;
    std::vector<Peer> peers_;
};

std::vector<std::string> numbered(const char* prefix)
{
    std::vector<std::string> out;
    for (int i = 1; i <= kMessages; ++i)
        out.push_back(std::string("1:") + prefix + std::to_string(i));
    return out;
}

void sendNumbered(QjConnection* c, const char* prefix)
{
    for (int i = 1; i <= kMessages; ++i) {
        const std::string m = prefix + std::to_string(i);
        EXPECT_EQ(netconn_SendMessage(c, 1, 0, 1, m.data(), static_cast<int32_t>(m.size())), 0);
    }
}

class SessionProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_HoldTickCount(50000);
        ASSERT_EQ(netlib_Init(), 0);
    }
    void TearDown() override
    {
        netlib_Shutdown();
        plat_ReleaseTickCount();
    }
};

TEST_F(SessionProcess, two_guests_of_another_process_join_or_are_refused_then_talk_ping_run_a_job_and_leave)
{
    Seen seen;
    QjNode* host = makeNode(&seen);
    ASSERT_NE(host, nullptr);
    netnode_SetParamPtr(host, QJPARAM_SESSIONNAME, "Range");
    netnode_SetParamPtr(host, QJPARAM_HOSTPASSWORD, "tango");
    host->flags |= QJNODE_NEEDPASSWORD;
    ASSERT_EQ(netnode_StartHosting(host), 0);
    LossyRelay relay(kLoopback, netnode_Port(host));
    ASSERT_NE(relay.port(), 0);

    std::atomic<bool> childDone{false};
    fc::RunResult child;
    std::thread runner([&] {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        child = fc::runProgram(
            {self, "--gtest_also_run_disabled_tests", "--gtest_filter=SessionProcess.DISABLED_guests_of_the_session"},
            {{kPortVariable, std::to_string(relay.port())}});
        childDone = true;
    });
    bool sent = false;
    int afterChild = 0;
    runUntil(
        [&] {
            // The host may still be taking in the goodbye when the guests' process ends.
            const bool over = seen.messages.size() == kMessages && !seen.jobs.empty() && host->connections.count == 0;
            return childDone && (over || ++afterChild > 2000);
        },
        [&] {
            relay.pump();
            netnode_Update(host);
            // Once the guest is in, the host has its own run of messages for it.
            if (seen.connection && !sent) {
                sendNumbered(seen.connection, "h");
                sent = true;
            }
        });
    runner.join();
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test."), std::string::npos) << child.out;
    // One guest came in (the refused one never had a connection); it is gone after its goodbye.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"established Hawk", "removed"}));
    EXPECT_EQ(seen.messages, numbered("g"));
    EXPECT_EQ(seen.jobs, (std::vector<std::string>{"completed report whole"}));
    EXPECT_EQ(host->users, 0u);
    EXPECT_GE(relay.dropped, 4); // the loss was real
    netnode_Destroy(host);
}

// The guests' side, run only by the test above in a process of its own.
TEST_F(SessionProcess, DISABLED_guests_of_the_session)
{
    const char* port = std::getenv(kPortVariable);
    ASSERT_NE(port, nullptr);
    Seen hawk, crow;
    QjNode* a = makeNode(&hawk);
    QjNode* b = makeNode(&crow);
    ASSERT_TRUE(a && b);
    netnode_SetParamPtr(a, QJPARAM_GUESTNAME, "Hawk");
    netnode_SetParamPtr(a, QJPARAM_GUESTPASSWORD, "tango");
    netnode_SetParamPtr(b, QJPARAM_GUESTNAME, "Crow");
    netnode_SetParamPtr(b, QJPARAM_GUESTPASSWORD, "tangx");
    const auto pass = [&] {
        netnode_Update(a);
        netnode_Update(b);
    };
    const uint16_t relay = static_cast<uint16_t>(std::atoi(port));
    // Find: each guest hears of the one session.
    ASSERT_EQ(netnode_StartSearching(a, kLoopback, relay), 0);
    ASSERT_EQ(netnode_StartSearching(b, kLoopback, relay), 0);
    ASSERT_TRUE(runUntil([&] { return a->sessions.count == 1 && b->sessions.count == 1; }, pass));
    EXPECT_STREQ(a->sessions.head->name, "Range");
    EXPECT_EQ(a->sessions.head->infoFlags & QJSESS_NEEDPASSWORD, QJSESS_NEEDPASSWORD);
    // Join: the wrong password is refused, the right one gets in.
    QjConnection* in = netnode_ConnectToSession(a, a->sessions.head);
    QjConnection* out = netnode_ConnectToSession(b, b->sessions.head);
    ASSERT_TRUE(in && out);
    ASSERT_TRUE(runUntil([&] { return hawk.connection && crow.error != 1; }, pass));
    EXPECT_EQ(crow.error, QJERR_BADPASSWORD);
    EXPECT_EQ(out->stateList, QJCONN_ENDED);
    EXPECT_EQ(in->stateList, QJCONN_CONNECTED);
    // Talk, ping and a job, all through the losses.
    sendNumbered(in, "g");
    ASSERT_EQ(netconn_Ping(in), 0);
    const std::string bulk = bulkData();
    ASSERT_NE(netconn_StartJob(in, 9, "report", 6, bulk.data(), kBulk), nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return hawk.messages.size() == kMessages && hawk.pings == 1 && !hawk.jobs.empty() &&
                in->outgoing->waiting.count == 0;
        },
        pass));
    EXPECT_EQ(hawk.messages, numbered("h"));
    EXPECT_EQ(hawk.jobs, (std::vector<std::string>{"completed report whole"}));
    EXPECT_EQ(in->pendingPings, 0);
    // Goodbye: three disconnects go, so one lost datagram cannot keep the host waiting.
    netconn_Close(in);
    EXPECT_EQ(hawk.error, 0);
    EXPECT_EQ(hawk.log, (std::vector<std::string>{"established Hawk", "failed 0"}));
    EXPECT_EQ(crow.log, (std::vector<std::string>{"failed -3", "removed"}));
    // Before what the callbacks write into goes.
    netnode_Destroy(a);
    netnode_Destroy(b);
}

} // namespace
