// Nodes of one process talking over UDP on 127.0.0.1.
#include "tools/faultcast/session/netnode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "net/gateway/dgram.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "testsupport/case_name.h"
#include "testsupport/tempdir.h"
#include "tools/faultcast/session/msglist.h"
#include "tools/faultcast/session/netconn.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/session/netsession.h"
#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/session/queue.h"
#include "tools/faultcast/session/thread.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kLoopback = pnet_Address(127, 0, 0, 1);

// What a node's callbacks were told; kept as the node's application pointer.
struct Events {
    std::vector<std::string> log;
    std::vector<std::string> received; // application messages: "type:payload"
    int validateCalls = 0;
    int32_t validateResult = 0;
    uint32_t validateDetail = 0;
    std::string loginName; // the "NM" record of the last request validated
    std::string connectData;
    QjConnection* connection = nullptr; // the last one established
    int32_t error = 1;                  // of the last failure
    uint32_t detail = 0;
    uint32_t pings = 0;
    std::vector<std::string> jobs;
    int32_t lastAge = -1;
};

Events* eventsOf(QjNode* n) { return static_cast<Events*>(n->appPointer); }
Events* eventsOf(QjConnection* c) { return eventsOf(c->node); }

QjNodeCallbacks recorder()
{
    QjNodeCallbacks cb;
    cb.destroyed = [](QjNode* n) { eventsOf(n)->log.push_back("destroyed"); };
    cb.sessionAdded = [](QjNode* n, QjSession* s) {
        eventsOf(n)->log.push_back(std::string("session+ ") + (s->name ? s->name : ""));
    };
    cb.sessionRemoved = [](QjNode* n, QjSession*) { eventsOf(n)->log.push_back("session-"); };
    cb.validate = [](QjNode* n, const QjValidateRequest* r, uint32_t* detail) {
        Events* e = eventsOf(n);
        e->validateCalls++;
        std::span<const uint8_t> name;
        if (qjpacket_FindRecord(r->request->login, "NM", &name) == 0)
            e->loginName.assign(name.begin(), name.end());
        *detail = e->validateDetail;
        return e->validateResult;
    };
    cb.established = [](QjConnection* c, const uint8_t* data, int32_t length) {
        Events* e = eventsOf(c);
        e->log.push_back("established");
        e->connection = c;
        e->connectData.assign(reinterpret_cast<const char*>(data), data ? static_cast<size_t>(length) : 0);
    };
    cb.removed = [](QjConnection* c) { eventsOf(c)->log.push_back("removed"); };
    cb.failed = [](QjConnection* c) {
        Events* e = eventsOf(c);
        e->log.push_back("failed " + std::to_string(c->error));
        e->error = c->error;
        e->detail = c->errorDetail;
    };
    cb.heartbeat = [](QjConnection* c) { eventsOf(c)->log.push_back("heartbeat"); };
    cb.message = [](QjConnection* c, int32_t type, const uint8_t* p, int32_t length, int32_t) {
        eventsOf(c)->received.push_back(std::to_string(type) + ":" +
                                        std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length)));
    };
    cb.ping = [](QjConnection* c, uint32_t) { eventsOf(c)->pings++; };
    cb.hostingStopped = [](QjNode* n) { eventsOf(n)->log.push_back("hosting stopped"); };
    return cb;
}

QjJobContext jobRecorder()
{
    QjJobContext j;
    j.completed = [](QjConnection* c, QJJOB_ENTRY* job) {
        std::string bulk(reinterpret_cast<char*>(job->bulk), static_cast<size_t>(job->bulkLength));
        eventsOf(c)->jobs.push_back(
            "completed " + std::string(reinterpret_cast<char*>(job->header), static_cast<size_t>(job->headerLength)) +
            " " + std::to_string(bulk.size()));
    };
    j.abandoned = [](QjConnection* c, QJJOB_ENTRY*) { eventsOf(c)->jobs.push_back("abandoned"); };
    return j;
}

const uint8_t kHostId[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t kOtherId[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

class Nodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        live = qjmem_Library()->blocks.count;
        // The nodes' intervals count in passes of runUntil, however loaded the machine.
        plat_HoldTickCount(100000);
        ASSERT_EQ(netlib_Init(), 0);
    }
    void TearDown() override
    {
        netlib_Shutdown();
        plat_ReleaseTickCount();
        EXPECT_EQ(qjmem_Library()->blocks.count, live);
    }
    static QjNodeSetup setup(uint32_t version = 7)
    {
        QjNodeSetup s;
        s.address = kLoopback;
        s.protocolVersion = version;
        s.callbacks = recorder();
        s.jobs = jobRecorder();
        s.times.resend = 20;
        return s;
    }
    QjNode* make(const QjNodeSetup& s, Events* e)
    {
        QjNode* n = netnode_Create(&s);
        EXPECT_NE(n, nullptr);
        if (n)
            netnode_SetParamPtr(n, QJPARAM_APPPOINTER, e);
        return n;
    }
    // A host of session "Range" for up to 4 guests; a guest named "Hawk" with a login name.
    QjNode* makeHost(QjNodeSetup s = setup())
    {
        s.usersMax = s.usersMax ? s.usersMax : 4;
        QjNode* h = make(s, &hostEvents);
        netnode_SetParamPtr(h, QJPARAM_SESSIONNAME, "Range");
        netnode_SetParam(h, QJPARAM_USER1, 41);
        EXPECT_EQ(netnode_StartHosting(h), 0);
        return h;
    }
    QjNode* makeGuest(Events* e, QjNodeSetup s = setup())
    {
        QjNode* g = make(s, e);
        netnode_SetParamPtr(g, QJPARAM_GUESTNAME, "Hawk");
        netnode_AddExtension(g, QJEXT_LOGIN, "NM", "hawk", 4);
        netnode_AddExtension(g, QJEXT_CONNECT, "CD", "squad", 5);
        return g;
    }
    // Runs every node's update until done says so, or for passes held milliseconds: the
    // clock moves 1 ms a pass, and each pass also waits a real millisecond for a worker.
    bool runUntil(const std::function<bool()>& done, std::initializer_list<QjNode*> nodes, int passes = 5000)
    {
        for (int i = 0; i < passes; ++i) {
            for (QjNode* n : nodes)
                netnode_Update(n);
            if (done())
                return true;
            plat_AdvanceTickCount(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void runFor(int passes, std::initializer_list<QjNode*> nodes)
    {
        runUntil([] { return false; }, nodes, passes);
    }
    // The guest searches the host, finds its session, is changed by prepare, and asks to join.
    QjConnection* join(QjNode* host, QjNode* guest, const std::function<void(QjNode*, QjSession*)>& prepare = nullptr)
    {
        EXPECT_EQ(netnode_StartSearching(guest, kLoopback, netnode_Port(host)), 0);
        EXPECT_TRUE(runUntil([&] { return guest->sessions.count == 1; }, {host, guest}));
        QjSession* s = guest->sessions.head;
        if (!s)
            return nullptr;
        if (prepare)
            prepare(guest, s);
        return netnode_ConnectToSession(guest, s);
    }
    QjConnection* joined(QjNode* host, QjNode* guest)
    {
        QjConnection* c = join(host, guest);
        EXPECT_TRUE(runUntil([&] { return c->stateList == QJCONN_CONNECTED && hostEvents.connection; }, {host, guest}));
        return c;
    }
    int32_t live = 0;
    Events hostEvents, guestEvents, otherEvents;
};

TEST_F(Nodes, a_guest_finds_the_host_and_joins)
{
    QjNode* host = makeHost();
    QjNode* guest = makeGuest(&guestEvents);
    ASSERT_TRUE(host && guest);
    QjConnection* c = join(host, guest);
    ASSERT_NE(c, nullptr);
    const QjSession* s = guest->sessions.head;
    EXPECT_STREQ(s->name, "Range");
    EXPECT_EQ(s->usersMax, 4u);
    EXPECT_EQ(s->users, 0u);
    EXPECT_EQ(s->user[0], 41u);
    EXPECT_EQ(s->connectCookie, host->connectCookie);
    EXPECT_EQ(s->port, netnode_Port(host));
    EXPECT_EQ(guestEvents.log, (std::vector<std::string>{"session+ Range"}));
    EXPECT_EQ(guest->searching, 0); // joining ends the search
    EXPECT_EQ(c->stateList, QJCONN_CONNECTING);
    EXPECT_EQ(c->status, QJCONN_STATUS_CONNECTING);
    ASSERT_TRUE(runUntil([&] { return c->stateList == QJCONN_CONNECTED; }, {host, guest}));
    EXPECT_EQ(c->status, QJCONN_STATUS_CONNECTED);
    EXPECT_EQ(guestEvents.log.back(), "established");
    ASSERT_NE(hostEvents.connection, nullptr);
    QjConnection* h = hostEvents.connection;
    EXPECT_EQ(h->stateList, QJCONN_GUEST);
    EXPECT_STREQ(h->guestName, "Hawk");
    EXPECT_EQ(hostEvents.connectData, std::string("CD\x05\x00squadXX\x00\x00", 13));
    EXPECT_EQ(hostEvents.loginName, "hawk");
    EXPECT_EQ(host->users, 1u);
    EXPECT_EQ(host->states[QJCONN_GUEST - 1].count, 1);
    EXPECT_EQ(guest->states[QJCONN_CONNECTED - 1].count, 1);
    // Each side carries the other's cookie.
    EXPECT_EQ(h->peerCookie, c->ownCookie);
    EXPECT_EQ(c->peerCookie, h->ownCookie);
    EXPECT_STREQ(qjmem_Tag(h), "_QJNODE_CONNECTION");
    EXPECT_STREQ(qjmem_Tag(h->guestName), "_QJNODE_CONNECTION guestname");
}

struct RefusalCase {
    const char* what;
    void (*host)(QjNodeSetup*);         // before the host is made
    void (*hostParams)(QjNode*);        // after
    void (*guest)(QjNode*, QjSession*); // after the session is found, before joining
    int32_t code;
    uint32_t detail;
};

void needId(QjNodeSetup* s) { s->flags |= QJNODE_NEEDQJID; }
void needPassword(QjNodeSetup* s) { s->flags |= QJNODE_NEEDPASSWORD; }
void needSkyloom(QjNodeSetup* s)
{
    s->flags |= QJNODE_NEEDSKYLOOMID;
    s->requiredSkyloomId = 77;
}
void needIdAndPassword(QjNodeSetup* s) { s->flags |= QJNODE_NEEDQJID | QJNODE_NEEDPASSWORD; }
void needAll(QjNodeSetup* s)
{
    needIdAndPassword(s);
    needSkyloom(s);
}
void nothing(QjNodeSetup*) {}
void hostId(QjNode* h)
{
    netnode_SetParamPtr(h, QJPARAM_QJID, kHostId);
    netnode_SetParamPtr(h, QJPARAM_HOSTPASSWORD, "tango");
}
void locked(QjNode* h)
{
    hostId(h);
    netnode_SetParam(h, QJPARAM_LOCKED, 1);
}
void refuseLogin(QjNode* h)
{
    hostId(h);
    static_cast<Events*>(h->appPointer)->validateResult = -1;
    static_cast<Events*>(h->appPointer)->validateDetail = 77;
}
void otherId(QjNode* g, QjSession*) { netnode_SetParamPtr(g, QJPARAM_QJID, kOtherId); }
void wrongPassword(QjNode* g, QjSession*) { netnode_SetParamPtr(g, QJPARAM_GUESTPASSWORD, "tangx"); }
void otherIdWrongPassword(QjNode* g, QjSession* s)
{
    otherId(g, s);
    wrongPassword(g, s);
}
void rightPassword(QjNode* g, QjSession*) { netnode_SetParamPtr(g, QJPARAM_GUESTPASSWORD, "tango"); }
void wrongVersion(QjNode* g, QjSession*) { g->protocolVersion = 8; }
void wrongPasswordAndVersion(QjNode* g, QjSession* s)
{
    wrongPassword(g, s);
    wrongVersion(g, s);
}
void rightAll(QjNode* g, QjSession* s)
{
    netnode_SetParamPtr(g, QJPARAM_QJID, kHostId);
    rightPassword(g, s);
    netnode_SetParam(g, QJPARAM_SKYLOOMID, 77);
}
void otherSkyloom(QjNode* g, QjSession* s)
{
    rightAll(g, s);
    netnode_SetParam(g, QJPARAM_SKYLOOMID, 78);
}
void otherSkyloomAndCookie(QjNode* g, QjSession* s)
{
    otherSkyloom(g, s);
    s->connectCookie++;
}
void wrongCookie(QjNode* g, QjSession* s)
{
    rightAll(g, s);
    s->connectCookie++;
}
void wrongCookieAndVersion(QjNode* g, QjSession* s)
{
    wrongCookie(g, s);
    wrongVersion(g, s);
}
void rightButOldVersion(QjNode* g, QjSession* s)
{
    rightAll(g, s);
    wrongVersion(g, s);
}

class NodeRefusals : public Nodes, public ::testing::WithParamInterface<RefusalCase> {};

// The guest keeps the host's code: its name says what the host refused.
TEST_P(NodeRefusals, the_first_failed_check_decides_the_code_and_no_connection_is_made)
{
    const RefusalCase& rc = GetParam();
    QjNodeSetup hs = setup();
    rc.host(&hs);
    QjNode* host = makeHost(hs);
    rc.hostParams(host);
    QjNode* guest = makeGuest(&guestEvents);
    QjConnection* c = join(host, guest, rc.guest);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(runUntil([&] { return guestEvents.error != 1; }, {host, guest}));
    EXPECT_EQ(guestEvents.error, rc.code);
    EXPECT_EQ(guestEvents.detail, rc.detail);
    EXPECT_EQ(c->stateList, QJCONN_ENDED);
    EXPECT_EQ(c->status, QJCONN_STATUS_ENDED);
    EXPECT_EQ(host->connections.count, 0);
    EXPECT_EQ(hostEvents.validateCalls, rc.code == QJERR_BADLOGINCREDENTIALS ? 1 : 0);
    // The ended connection goes with the guest's next update.
    ASSERT_TRUE(runUntil([&] { return guest->connections.count == 0; }, {guest}));
    EXPECT_EQ(guestEvents.log.back(), "removed");
}

INSTANTIATE_TEST_SUITE_P(
    Table, NodeRefusals,
    ::testing::Values(
        RefusalCase{"another id", needId, hostId, otherId, QJERR_BADQJID, 0},
        RefusalCase{"no id", needId, hostId, rightPassword, QJERR_BADQJID, 0},
        RefusalCase{"another id and password", needIdAndPassword, hostId, otherIdWrongPassword, QJERR_BADQJID, 0},
        RefusalCase{"wrong password", needPassword, hostId, wrongPassword, QJERR_BADPASSWORD, 0},
        RefusalCase{"no password", needPassword, hostId, otherId, QJERR_BADPASSWORD, 0},
        RefusalCase{"wrong password and version", needPassword, hostId, wrongPasswordAndVersion, QJERR_BADPASSWORD, 0},
        RefusalCase{"another skyloomid", needAll, hostId, otherSkyloom, QJERR_BADSKYLOOMID, 0},
        RefusalCase{"another skyloomid and cookie", needAll, hostId, otherSkyloomAndCookie, QJERR_BADSKYLOOMID, 0},
        RefusalCase{"wrong cookie", needAll, hostId, wrongCookie, QJERR_BADCOOKIE, 0},
        RefusalCase{"wrong cookie and version", needAll, hostId, wrongCookieAndVersion, QJERR_BADCOOKIE, 0},
        RefusalCase{"old version", needAll, hostId, rightButOldVersion, QJERR_BADVERSION, 0},
        RefusalCase{"locked", needAll, locked, rightAll, QJERR_SESSIONLOCKED, 0},
        RefusalCase{"login refused", nothing, refuseLogin, rightAll, QJERR_BADLOGINCREDENTIALS, 77}),
    [](const auto& info) { return test_CaseName(info.index, info.param.what); });

TEST_F(Nodes, a_full_session_refuses_before_the_validation_callback_is_asked)
{
    QjNodeSetup hs = setup();
    hs.usersMax = 1;
    QjNode* host = makeHost(hs);
    QjNode* first = makeGuest(&guestEvents);
    QjNode* second = makeGuest(&otherEvents);
    joined(host, first);
    EXPECT_EQ(hostEvents.validateCalls, 1);
    QjConnection* c = join(host, second);
    ASSERT_TRUE(runUntil([&] { return otherEvents.error != 1; }, {host, first, second}));
    EXPECT_EQ(otherEvents.error, QJERR_SESSIONFULL);
    EXPECT_EQ(c->stateList, QJCONN_ENDED);
    EXPECT_EQ(hostEvents.validateCalls, 1);
    EXPECT_EQ(host->connections.count, 1);
}

TEST_F(Nodes, a_guest_being_validated_hears_so_again_and_keeps_one_connection)
{
    QjNodeSetup hs = setup();
    QjNode* host = makeHost(hs);
    hostEvents.validateResult = 1; // decide later
    QjNodeSetup gs = setup();
    gs.times.connectResend = 10;
    gs.times.connectTimeout = 150;
    QjNode* guest = makeGuest(&guestEvents, gs);
    QjConnection* c = join(host, guest);
    ASSERT_TRUE(runUntil([&] { return host->states[QJCONN_VALIDATING - 1].count == 1; }, {host, guest}));
    // Well past the guest's time-out: the validating answers keep its attempt alive.
    runFor(400, {host, guest});
    EXPECT_EQ(c->stateList, QJCONN_CONNECTING);
    EXPECT_EQ(host->connections.count, 1);
    EXPECT_EQ(hostEvents.validateCalls, 1);
    EXPECT_EQ(host->users, 1u); // a guest being validated holds its place
    QjConnection* h = host->connections.head;
    EXPECT_EQ(netconn_Accept(h), 0);
    EXPECT_EQ(netconn_Accept(h), -1); // only once
    ASSERT_TRUE(runUntil([&] { return c->stateList == QJCONN_CONNECTED; }, {host, guest}));
    EXPECT_EQ(hostEvents.connection, h);
    EXPECT_EQ(hostEvents.connectData.size(), 13u);
}

TEST_F(Nodes, a_later_refusal_carries_bad_login_credentials_and_its_detail)
{
    QjNode* host = makeHost();
    hostEvents.validateResult = 1;
    QjNode* guest = makeGuest(&guestEvents);
    join(host, guest);
    ASSERT_TRUE(runUntil([&] { return host->states[QJCONN_VALIDATING - 1].count == 1; }, {host, guest}));
    EXPECT_EQ(netconn_Refuse(host->connections.head, 5), 0);
    ASSERT_TRUE(runUntil([&] { return guestEvents.error != 1 && host->connections.count == 0; }, {host, guest}));
    EXPECT_EQ(guestEvents.error, QJERR_BADLOGINCREDENTIALS);
    EXPECT_EQ(guestEvents.detail, 5u);
}

TEST_F(Nodes, stopping_hosting_aborts_a_pending_validation)
{
    QjNode* host = makeHost();
    hostEvents.validateResult = 1;
    QjNode* guest = makeGuest(&guestEvents);
    join(host, guest);
    ASSERT_TRUE(runUntil([&] { return host->states[QJCONN_VALIDATING - 1].count == 1; }, {host, guest}));
    netnode_StopHosting(host);
    EXPECT_EQ(hostEvents.log.back(), "hosting stopped");
    EXPECT_EQ(host->hosting, 0);
    ASSERT_TRUE(runUntil([&] { return guestEvents.error != 1; }, {host, guest}));
    EXPECT_EQ(guestEvents.error, QJERR_VALIDATIONABORTED);
}

// A packet as if from the peer of connection c.
void deliver(QjNode* n, QjConnection* c, const Bytes& p)
{
    netnode_Dispatch(n, 0, c->address, c->port, p.data(), static_cast<int32_t>(p.size()));
}
Bytes heartbeat(uint8_t type, uint32_t cookie, uint8_t want)
{
    Bytes b(9);
    EXPECT_EQ(qjpacket_WriteHeartbeat(b, type, {cookie, want}), 9);
    return b;
}

TEST_F(Nodes, a_heartbeat_with_another_cookie_is_ignored)
{
    QjNode* host = makeHost();
    QjNode* guest = makeGuest(&guestEvents);
    QjConnection* g = joined(host, guest);
    QjConnection* h = hostEvents.connection;
    h->lastHeard = 0;
    const uint64_t sent = host->bytesSent;
    deliver(host, h, heartbeat(QJPKT_GUESTHEARTBEAT, h->ownCookie + 1, 1));
    EXPECT_EQ(h->lastHeard, 0u);
    EXPECT_EQ(host->bytesSent, sent);
    deliver(host, h, heartbeat(QJPKT_GUESTHEARTBEAT, h->ownCookie, 1));
    EXPECT_NE(h->lastHeard, 0u);
    EXPECT_EQ(host->bytesSent, sent + 13); // a host heartbeat back, framing word counted
    g->lastHeartbeatReceived = 0;
    const size_t events = guestEvents.log.size();
    deliver(guest, g, heartbeat(QJPKT_HOSTHEARTBEAT, g->ownCookie ^ 0x100, 0));
    EXPECT_EQ(g->lastHeartbeatReceived, 0u);
    EXPECT_EQ(guestEvents.log.size(), events);
    deliver(guest, g, heartbeat(QJPKT_HOSTHEARTBEAT, g->ownCookie, 0));
    EXPECT_NE(g->lastHeartbeatReceived, 0u);
    EXPECT_EQ(guestEvents.log.back(), "heartbeat");
}

Bytes dataPacket(uint8_t type, uint32_t cookie, uint32_t seq, uint32_t ack, const Bytes& messages)
{
    Bytes b(16);
    qjpacket_WriteData(b, type, {cookie, seq, ack});
    b.insert(b.end(), messages.begin(), messages.end());
    return b;
}

TEST_F(Nodes, a_data_packet_with_the_last_sequence_is_dropped_with_its_acknowledgement)
{
    QjNode* host = makeHost();
    QjNode* guest = makeGuest(&guestEvents);
    QjConnection* g = joined(host, guest);
    ASSERT_EQ(netconn_SendMessage(g, 5, 0, 1, "m", 1), 0);
    QJMSG_ENTRY* e = g->outgoing->waiting.head;
    e->sequence = g->sequence = 3; // as if packet 3 carried it
    deliver(guest, g, dataPacket(QJPKT_HOSTDATA, g->ownCookie, 5, 0, {}));
    EXPECT_EQ(g->highestReceived, 5u);
    EXPECT_EQ(g->outgoing->waiting.count, 1);
    deliver(guest, g, dataPacket(QJPKT_HOSTDATA, g->ownCookie, 5, 3, {}));
    EXPECT_EQ(g->outgoing->waiting.count, 1); // the repeat is dropped whole
    deliver(guest, g, dataPacket(QJPKT_HOSTDATA, g->ownCookie, 4, 3, {}));
    EXPECT_EQ(g->outgoing->waiting.count, 1); // and so is an older one
    deliver(guest, g, dataPacket(QJPKT_HOSTDATA, g->ownCookie + 1, 6, 3, {}));
    EXPECT_EQ(g->outgoing->waiting.count, 1); // and one with another cookie
    deliver(guest, g, dataPacket(QJPKT_HOSTDATA, g->ownCookie, 6, 2, {}));
    EXPECT_EQ(g->outgoing->waiting.count, 1); // acknowledges less than its carrier
    deliver(guest, g, dataPacket(QJPKT_HOSTDATA, g->ownCookie, 7, 3, {}));
    EXPECT_EQ(g->outgoing->waiting.count, 0);
    EXPECT_EQ(g->highestReceived, 7u);
}

TEST_F(Nodes, a_tagged_message_received_twice_is_delivered_once)
{
    QjNode* host = makeHost();
    QjNode* guest = makeGuest(&guestEvents);
    QjConnection* g = joined(host, guest);
    // Message type 5 tagged 9 ("T"), and an untagged one ("U").
    const Bytes messages = {0x28, 5, 1, 9, 0, 'T', 0x08, 5, 1, 'U'};
    deliver(guest, g, dataPacket(QJPKT_HOSTDATA, g->ownCookie, 1, 0, messages));
    EXPECT_EQ(g->outgoing->ackFlag, 1);
    g->outgoing->ackFlag = 0;
    deliver(guest, g, dataPacket(QJPKT_HOSTDATA, g->ownCookie, 2, 0, messages));
    EXPECT_EQ(guestEvents.received, (std::vector<std::string>{"5:T", "5:U", "5:U"}));
    // The repeat still owes an acknowledgement: the first one may have been lost.
    EXPECT_EQ(g->outgoing->ackFlag, 1);
}

Bytes framed(const Bytes& p)
{
    Bytes out(p.size() + 4);
    int32_t size = static_cast<int32_t>(out.size());
    EXPECT_EQ(dgram_Encode(p.data(), static_cast<int32_t>(p.size()), out.data(), &size), 0);
    return out;
}

TEST_F(Nodes, hostile_datagrams_over_the_socket_are_dropped_and_the_session_goes_on)
{
    TempDir dir("qj-hostile");
    QjNode* host = makeHost();
    // Every packet that passes the header goes through the net log's reader too.
    const std::string logName = (dir.path / "host.log").string();
    netnode_SetParamPtr(host, QJPARAM_NETLOGNAME, logName.c_str());
    netnode_SetParam(host, QJPARAM_NETLOG, 1);
    QjNode* guest = makeGuest(&guestEvents);
    QjConnection* g = joined(host, guest);
    QjConnection* h = hostEvents.connection;
    const uint32_t c = h->ownCookie;
    const uint8_t c0 = static_cast<uint8_t>(c), c1 = static_cast<uint8_t>(c >> 8), c2 = static_cast<uint8_t>(c >> 16),
                  c3 = static_cast<uint8_t>(c >> 24);
    const std::vector<Bytes> unframed = {
        {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3}, // fails its check
        {0, 0, 0, 0},                      // a framing word and nothing else
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}, // a long form whose header runs past the datagram
        Bytes(3000, 0x5A),                 // more than a node takes in
    };
    const std::vector<Bytes> packets = {
        {1},
        {2, 2, 0, 1, 1, 0, 0, 0, 2, 0, 0, 0},
        {1, 3, 0, 1, 1, 0, 0, 0, 2, 0, 0, 0},
        {1, 2, 0, 0},
        {1, 2, 0, 0x86, 0, 0, 0, 0},
        {1, 2, 0, 0x40, 0, 0, 0, 0},
        {1, 2, 0, 1, 3, 0, 0, 0, 2, 0, 0, 0, 1, 2},                       // a request whose id runs short
        {1, 2, 0, 2, 0xFF, 0x01, 0, 0},                                   // a connect request of flags only
        {1, 2, 0, 2, 0x02, 0, 0, 0, 't', 'a', 'n', 'g', 'o'},             // a password without its end
        {1, 2, 0, 2, 0x80, 0, 0, 0, 0xFF, 0xFF, 'N', 'M'},                // login data longer than the packet
        {1, 2, 0, 3, c0, c1, c2, c3, 9, 0, 0, 0, 0, 0, 0, 0, 8, 1, 0xFF}, // data with the cookie from a stranger
        {1, 2, 0, 4, c0, c1, c2},                                         // a heartbeat that runs short
        {1, 2, 0, 5, c0, c1, c2, c3},                                     // a goodbye with the cookie from a stranger
        {1, 2, 0, 0x83, 0, 0, 0, 0, 1, 0, 0, 0},                          // a host's packet to a host
    };
    const PlatSocket raw = pnet_OpenUdp(kLoopback, 0);
    ASSERT_NE(raw, PNET_NO_SOCKET);
    for (const Bytes& d : unframed)
        pnet_SendTo(raw, d.data(), static_cast<int32_t>(d.size()), kLoopback, netnode_Port(host));
    for (const Bytes& p : packets) {
        const Bytes d = framed(p);
        pnet_SendTo(raw, d.data(), static_cast<int32_t>(d.size()), kLoopback, netnode_Port(host));
    }
    // Only what passes its check counts as received: all of the framed ones, none of the rest.
    uint64_t expected = host->bytesReceived;
    for (const Bytes& p : packets)
        expected += p.size() + 4;
    ASSERT_TRUE(runUntil([&] { return host->bytesReceived >= expected; }, {host}));
    runFor(20, {host, guest});
    pnet_Close(raw);
    // The guest's connection is still the only one, and nothing reached the application.
    EXPECT_EQ(host->connections.count, 1);
    EXPECT_EQ(hostEvents.connection, h);
    EXPECT_EQ(h->stateList, QJCONN_GUEST);
    EXPECT_TRUE(hostEvents.received.empty());

    // Now from inside the connection, as its guest, with its cookie.
    const std::vector<Bytes> inside = {
        {0x08, 1, 200, 'x'},                                                       // a payload past the end
        {0x10, 1, 0xFF, 0xFF, 'x'},                                                // a u16 length past the end
        {0x20, 1},                                                                 // a tag that runs short
        {0x0C, QJSYS_JOBDATA, 12, 0, 1, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, // a job of 4 GB
        {0x0C, QJSYS_JOBDATA, 3, 9, 1, 0},                                         // a job sub-packet of no kind
        {0x0C, QJSYS_JOBDATA, 5, 2, 7, 0, 'a', 'b'},                               // bulk for no job
        {0x0C, QJSYS_PINGREPLY, 2, 1, 2},                                          // a short ping reply
        {0x0C, QJSYS_PINGREPLY, 4, 1, 2, 3, 4},                                    // a reply to no ping
        {0x04, 200},                                                               // a system message of no type
    };
    // In the guest's own run of sequence numbers, which it then goes on from.
    for (const Bytes& m : inside)
        deliver(host, h, dataPacket(QJPKT_GUESTDATA, c, ++g->sequence, 0, m));
    EXPECT_EQ(h->stateList, QJCONN_GUEST);
    EXPECT_EQ(h->jobs.count, 0);
    EXPECT_TRUE(hostEvents.received.empty());
    EXPECT_TRUE(hostEvents.jobs.empty());
    // And the session goes on.
    ASSERT_EQ(netconn_SendMessage(g, 1, 0, 1, "ok", 2), 0);
    ASSERT_TRUE(runUntil([&] { return hostEvents.received.size() == 1; }, {host, guest}));
    EXPECT_EQ(hostEvents.received[0], "1:ok");
    netnode_Destroy(host);
}

TEST_F(Nodes, a_flood_while_the_application_is_busy_waits_in_a_bounded_queue)
{
    QjNode* host = makeHost();
    VxThread* worker = thread_Create(1000); // attached, never run: nothing drains
    ASSERT_EQ(netnode_SetParamPtr(host, QJPARAM_THREAD, worker), 0);
    const Bytes bye = {1, 2, 0, QJPKT_GUESTDISCONNECT, 1, 2, 3, 4};
    for (int i = 0; i < 1500; ++i)
        netnode_Dispatch(host, 1, kLoopback, static_cast<uint32_t>(1000 + i), bye.data(),
                         static_cast<int32_t>(bye.size()));
    EXPECT_EQ(host->queue->entries.count, 1024);
    netnode_Update(host);
    EXPECT_EQ(host->queue->entries.count, 0);
}

// Handlers of the application's table.
void countHandler(QjConnection* c, const uint8_t* p, int32_t length, int32_t age)
{
    eventsOf(c)->received.push_back("count:" +
                                    std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length)));
    eventsOf(c)->lastAge = age;
}
const QjMsgRow kTable[] = {{1, "COUNT", countHandler}, {0, nullptr, nullptr}};

TEST_F(Nodes, messages_ping_and_a_job_cross_while_the_host_receives_on_a_worker)
{
    QjNode* host = makeHost();
    QjNode* guest = makeGuest(&guestEvents);
    VxThread* worker = thread_Create(1);
    ASSERT_EQ(netnode_SetParamPtr(host, QJPARAM_THREAD, worker), 0);
    ASSERT_EQ(thread_Run(worker, 1), 0);
    netnode_SetParamPtr(host, QJPARAM_MESSAGETABLE, kTable);
    netnode_SetParamPtr(guest, QJPARAM_MESSAGETABLE, kTable);
    QjConnection* g = joined(host, guest);
    QjConnection* h = hostEvents.connection;
    std::vector<std::string> fromGuest, fromHost;
    for (int i = 1; i <= 30; ++i) {
        const std::string a = "g" + std::to_string(i), b = "h" + std::to_string(i);
        ASSERT_EQ(netconn_SendMessage(g, 1, 0, 1, a.data(), static_cast<int32_t>(a.size())), 0);
        ASSERT_EQ(netconn_SendMessage(h, 1, 0, 1, b.data(), static_cast<int32_t>(b.size())), 0);
        fromGuest.push_back("count:" + a);
        fromHost.push_back("count:" + b);
    }
    EXPECT_EQ(netconn_SendMessage(g, 2, 0, 1, "x", 1), 0); // no handler: the node's callback
    EXPECT_EQ(netconn_Ping(g), 0);
    std::string bulk(1500, 0);
    for (size_t i = 0; i < bulk.size(); ++i)
        bulk[i] = static_cast<char>('A' + i % 23);
    ASSERT_NE(netconn_StartJob(g, 4, "report", 6, bulk.data(), 1500), nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return hostEvents.received.size() == 31 && guestEvents.received.size() == 30 && guestEvents.pings == 1 &&
                !guestEvents.jobs.empty() && !hostEvents.jobs.empty() && g->outgoing->waiting.count == 0 &&
                h->outgoing->waiting.count == 0;
        },
        {host, guest}));
    fromGuest.push_back("2:x");
    EXPECT_EQ(hostEvents.received, fromGuest);
    EXPECT_EQ(guestEvents.received, fromHost);
    EXPECT_EQ(g->pendingPings, 0);
    EXPECT_EQ(hostEvents.jobs, (std::vector<std::string>{"completed report 1500"}));
    EXPECT_EQ(guestEvents.jobs, (std::vector<std::string>{"completed report 1500"}));
    // Goodbye: the host hears it and lets the guest go.
    netconn_Close(g);
    EXPECT_EQ(guestEvents.error, 0);
    ASSERT_TRUE(runUntil([&] { return host->connections.count == 0 && guest->connections.count == 0; }, {host, guest}));
    EXPECT_EQ(hostEvents.log.back(), "removed");
    EXPECT_EQ(host->users, 0u);
}

TEST_F(Nodes, a_host_that_says_goodbye_ends_the_guest_with_error_0)
{
    QjNode* host = makeHost();
    QjNode* guest = makeGuest(&guestEvents);
    QjConnection* g = joined(host, guest);
    netconn_Destroy(hostEvents.connection);
    ASSERT_TRUE(runUntil([&] { return guestEvents.error != 1; }, {host, guest}));
    EXPECT_EQ(guestEvents.error, 0);
    EXPECT_EQ(g->stateList, QJCONN_ENDED);
}

TEST_F(Nodes, a_connect_attempt_nobody_answers_times_out)
{
    QjNodeSetup silent = setup();
    silent.flags = QJNODE_IGNOREALL;
    QjNode* deaf = make(silent, &otherEvents);
    QjNodeSetup gs = setup();
    gs.times.connectResend = 10;
    gs.times.connectTimeout = 60;
    QjNode* guest = makeGuest(&guestEvents, gs);
    guest->searching = 1;
    QjSessionInfo info;
    info.name = "Nobody";
    QjSession* s = netsession_Update(guest, kLoopback, netnode_Port(deaf), &info);
    ASSERT_NE(s, nullptr);
    QjConnection* c = netnode_ConnectToSession(guest, s);
    EXPECT_EQ(netnode_ConnectToSession(guest, s), c); // the one attempt
    ASSERT_TRUE(runUntil([&] { return guestEvents.error != 1; }, {deaf, guest}));
    EXPECT_EQ(guestEvents.error, QJCONN_TIMEDOUT);
    EXPECT_GT(c->bytesSent, 4u * (4 + 30)); // the request went again meanwhile
}

TEST_F(Nodes, silent_peers_end_their_connections_on_both_sides)
{
    QjNodeSetup hs = setup();
    hs.times.silence = 80;
    QjNode* host = makeHost(hs);
    QjNodeSetup gs = setup();
    gs.times.silence = 80;
    gs.times.heartbeat = 10;
    QjNode* guest = makeGuest(&guestEvents, gs);
    QjConnection* g = joined(host, guest);
    // Heartbeats keep it alive well past the silence time-out.
    runFor(250, {host, guest});
    EXPECT_EQ(g->stateList, QJCONN_CONNECTED);
    EXPECT_EQ(host->connections.count, 1);
    netnode_SetParam(guest, QJPARAM_IGNOREALL, 1);
    netnode_SetParam(guest, QJPARAM_SENDNOTHING, 1);
    ASSERT_TRUE(runUntil([&] { return guestEvents.error != 1 && host->connections.count == 0; }, {host, guest}));
    EXPECT_EQ(guestEvents.error, QJCONN_TIMEDOUT);
    EXPECT_EQ(hostEvents.log.back(), "removed");
}

TEST_F(Nodes, session_information_answers_only_the_library_version_and_a_matching_id)
{
    QjNode* host = makeHost();
    netnode_SetParamPtr(host, QJPARAM_QJID, kHostId);
    auto asks = [&](const QjSessionInfoRequest& q) {
        Bytes b(QJPKT_MAX);
        b.resize(static_cast<size_t>(qjpacket_WriteSessionInfoRequest(b, q)));
        const uint64_t before = host->bytesSent;
        netnode_Dispatch(host, 0, kLoopback, 9, b.data(), static_cast<int32_t>(b.size()));
        return host->bytesSent > before;
    };
    QjSessionInfoRequest q;
    EXPECT_FALSE(asks(q)); // no version: 0
    q.include = QJREQ_VERSION;
    q.version = 3;
    EXPECT_FALSE(asks(q));
    q.version = QJ_LIBRARY_VERSION;
    EXPECT_TRUE(asks(q));
    q.include |= QJREQ_QJID;
    std::memcpy(q.qjid, kOtherId, 16);
    EXPECT_FALSE(asks(q));
    std::memcpy(q.qjid, kHostId, 16);
    EXPECT_TRUE(asks(q));
    netnode_SetParam(host, QJPARAM_IGNOREREQUESTS, 1);
    EXPECT_FALSE(asks(q));
    netnode_SetParam(host, QJPARAM_IGNOREREQUESTS, 0);
    netnode_StopHosting(host);
    EXPECT_FALSE(asks(q)); // a guest's packet to a node that hosts nothing
}

TEST_F(Nodes, an_automatic_search_joins_unlocked_sessions_only)
{
    QjNode* host = makeHost();
    QjNodeSetup gs = setup();
    gs.flags = QJNODE_AUTOCONNECT | QJNODE_FORGETSESSIONS;
    gs.times.search = 20;
    QjNode* guest = makeGuest(&guestEvents, gs);
    netnode_SetParam(host, QJPARAM_LOCKED, 1);
    ASSERT_EQ(netnode_StartSearching(guest, kLoopback, netnode_Port(host)), 0);
    ASSERT_TRUE(runUntil([&] { return guest->sessions.count == 1; }, {host, guest}));
    EXPECT_EQ(guest->connections.count, 0);
    EXPECT_EQ(guest->sessions.head->infoFlags & QJSESS_LOCKED, QJSESS_LOCKED);
    netnode_SetParam(host, QJPARAM_LOCKED, 0);
    // The record changes with the next answer; a changed record is not a new session.
    ASSERT_TRUE(runUntil([&] { return !(guest->sessions.head->infoFlags & QJSESS_LOCKED); }, {host, guest}));
    EXPECT_EQ(guest->connections.count, 0);
    // A new session (another id) is joined at once and forgotten once connected.
    netnode_SetParamPtr(host, QJPARAM_QJID, kHostId);
    ASSERT_TRUE(runUntil([&] { return guest->states[QJCONN_CONNECTED - 1].count == 1; }, {host, guest}));
    EXPECT_EQ(guest->sessions.count, 0);
    EXPECT_EQ(guestEvents.log,
              (std::vector<std::string>{"session+ Range", "session-", "session+ Range", "session-", "established"}));
}

TEST_F(Nodes, a_searching_guest_forgets_sessions_it_no_longer_hears)
{
    QjNode* host = makeHost();
    QjNodeSetup gs = setup();
    gs.times.search = 10;
    gs.times.sessionTimeout = 60;
    QjNode* guest = makeGuest(&guestEvents, gs);
    ASSERT_EQ(netnode_StartSearching(guest, kLoopback, netnode_Port(host)), 0);
    ASSERT_TRUE(runUntil([&] { return guest->sessions.count == 1; }, {host, guest}));
    netnode_StopHosting(host);
    ASSERT_TRUE(runUntil([&] { return guest->sessions.count == 0; }, {host, guest}));
    EXPECT_EQ(guestEvents.log.back(), "session-");
}

TEST_F(Nodes, pooled_records_keep_their_orders)
{
    QjNodeSetup s = setup();
    s.poolCount = 3;
    s.flags = QJNODE_POOLORDER | QJNODE_FREEPOOLORDER;
    QjNode* n = make(s, &hostEvents);
    QjConnRequest r;
    QjConnection* c[4];
    for (int i = 0; i < 4; ++i) {
        r.port = static_cast<uint32_t>(100 + i);
        c[i] = netconn_Create(n, &r);
        ASSERT_NE(c[i], nullptr);
    }
    EXPECT_EQ(c[0]->poolIndex, 0);
    EXPECT_EQ(c[2]->poolIndex, 2);
    EXPECT_EQ(c[3]->poolIndex, -1);
    EXPECT_EQ(c[3]->recordFlags, QJCONN_ALLOCATED | QJCONN_INUSE);
    EXPECT_EQ(c[0]->recordFlags, QJCONN_POOLED | QJCONN_INUSE);
    netconn_Destroy(c[1]);
    netconn_Destroy(c[0]);
    ASSERT_EQ(n->freeRecords.count, 2);
    EXPECT_EQ(n->freeRecords.head->poolIndex, 0); // in pool order, not in the order they came back
    EXPECT_EQ(n->freeRecords.head->recordFlags, QJCONN_POOLED | QJCONN_FREE);
    r.port = 200;
    QjConnection* again = netconn_Create(n, &r);
    EXPECT_EQ(again->poolIndex, 0);
    EXPECT_EQ(n->connections.head, again); // before pool record 2 and the allocated one
    EXPECT_EQ(again->next, c[2]);
    EXPECT_EQ(n->peakConnections, 4u);
    EXPECT_EQ(n->connectionsMade, 5u);
    EXPECT_EQ(n->states[QJCONN_GUEST - 1].count, 3);
    EXPECT_EQ(n->users, 3u);
    EXPECT_EQ(netconn_Find(n, 0, 200), again);
    EXPECT_EQ(netconn_Find(n, 0, 101), nullptr);
}

TEST_F(Nodes, parameters_are_checked_and_kept)
{
    QjNode* n = make(setup(), &hostEvents);
    EXPECT_EQ(netnode_SetParam(n, 0, 1), -1);
    EXPECT_EQ(netnode_SetParam(n, 26, 1), -1);
    EXPECT_EQ(netnode_SetParam(nullptr, 3, 0), -1);
    EXPECT_EQ(netnode_SetParam(n, QJPARAM_NOTHING, 1), 0);
    EXPECT_EQ(netnode_SetParamPtr(n, QJPARAM_QJID, kHostId), 0);
    EXPECT_TRUE(n->flags & QJNODE_HASQJID);
    EXPECT_EQ(netnode_SetParamPtr(n, QJPARAM_QJID, nullptr), 0);
    EXPECT_FALSE(n->flags & QJNODE_HASQJID);
    const QjMsgRow bad[] = {{256, "TOO HIGH", nullptr}, {0, nullptr, nullptr}};
    EXPECT_EQ(netnode_SetParamPtr(n, QJPARAM_MESSAGETABLE, bad), -1);
    EXPECT_EQ(netnode_SetParamPtr(n, QJPARAM_MESSAGETABLE, kTable), 0);
    EXPECT_EQ(n->appCount, 2);
    EXPECT_EQ(netnode_MessageRow(n, 0, 1), &kTable[0]);
    char name[16];
    netnode_MessageName(n, 0, 1, name, sizeof name);
    EXPECT_STREQ(name, "COUNT");
    netnode_MessageName(n, 0, 9, name, sizeof name);
    EXPECT_STREQ(name, "<A:9>");
    netnode_MessageName(n, QJMSG_SYSTEM, 2, name, sizeof name);
    EXPECT_STREQ(name, "PINGREPLY");
    netnode_MessageName(n, QJMSG_SYSTEM, 1, name, 5);
    EXPECT_STREQ(name, "PING");
    netnode_MessageName(n, QJMSG_SYSTEM, 4, name, sizeof name);
    EXPECT_STREQ(name, "<S:4>");
    char text[] = "Range";
    EXPECT_EQ(netnode_SetParamPtr(n, QJPARAM_SESSIONNAME, text), 0);
    text[0] = 'X';
    EXPECT_STREQ(n->sessionName, "Range");
    for (auto [number, bit] :
         {std::pair{QJPARAM_LOCKED, QJNODE_LOCKED}, std::pair{QJPARAM_MESSAGEAGE, QJNODE_MESSAGEAGE},
          std::pair{QJPARAM_NETLOG, QJNODE_NETLOG}, std::pair{QJPARAM_SENDNOTHING, QJNODE_SENDNOTHING}}) {
        EXPECT_EQ(netnode_SetParam(n, number, 1), 0);
        EXPECT_TRUE(n->flags & bit) << number;
        EXPECT_EQ(netnode_SetParam(n, number, 0), 0);
        EXPECT_FALSE(n->flags & bit) << number;
    }
    netconn_Name(n, pnet_Address(127, 0, 0, 1), 8080, name, sizeof name);
    EXPECT_STREQ(name, "127.0.0.1:$1f90");
    netconn_Name(nullptr, 1, 2, name, sizeof name);
    EXPECT_STREQ(name, "<unknown>");
}

TEST_F(Nodes, the_library_shutdown_destroys_nodes_and_says_goodbye)
{
    QjNode* host = makeHost();
    QjNode* guest = makeGuest(&guestEvents);
    joined(host, guest);
    EXPECT_EQ(netnode_Count(), 2);
    const uint64_t sent = guest->bytesSent;
    netnode_Destroy(guest);
    EXPECT_EQ(
        guestEvents.log,
        (std::vector<std::string>{"session+ Range", "established", "failed 0", "removed", "session-", "destroyed"}));
    // The host hears the goodbye (three guest disconnects were sent).
    ASSERT_TRUE(runUntil([&] { return host->connections.count == 0; }, {host}));
    (void)sent;
    netlib_Shutdown();
    EXPECT_EQ(netnode_Count(), 0);
    EXPECT_EQ(hostEvents.log.back(), "destroyed");
    ASSERT_EQ(netlib_Init(), 0); // for the fixture's own shutdown
}

TEST_F(Nodes, the_net_log_records_the_packets_and_messages_of_a_join)
{
    TempDir dir("qj-nodelog");
    QjNode* host = makeHost();
    const std::string logName = (dir.path / "host.log").string();
    netnode_SetParamPtr(host, QJPARAM_NETLOGNAME, logName.c_str());
    netnode_SetParam(host, QJPARAM_NETLOG, 1);
    netnode_SetParamPtr(host, QJPARAM_MESSAGETABLE, kTable);
    QjNode* guest = makeGuest(&guestEvents);
    netnode_SetParam(guest, QJPARAM_MESSAGEAGE, 1);
    netnode_SetParamPtr(guest, QJPARAM_GUESTPASSWORD, "secret");
    QjConnection* g = joined(host, guest);
    netconn_SendMessage(g, 1, 0, 1, "hi", 2);
    netconn_SendMessage(hostEvents.connection, 1, 0, 1, "yo", 2);
    ASSERT_TRUE(runUntil(
        [&] {
            return hostEvents.received.size() == 1 && guestEvents.received.size() == 1 &&
                hostEvents.connection->outgoing->waiting.count == 0;
        },
        {host, guest}));
    netnode_Destroy(host);
    std::ifstream in(logName, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    for (const char* part :
         {"Host received 12 bytes from \"127.0.0.1:$", "TYPE=<<<<GUESTSESSIONINFOREQUEST>>>>", "Host sent ",
          "TYPE=<<<<HOSTSESSIONINFO>>>>", "sessionname=\"Range\"", "TYPE=<<<<GUESTCONNECTREQUEST>>>>",
          "guestname=\"Hawk\"", "SUCCESS, reply_session_cookie=", "Host generating message \"COUNT\" of size 2 bytes.",
          "Server processing message \"COUNT\" of size 2 bytes.", "  (MSGTAG=1)  age=",
          "Host tossing outgoing message \"COUNT\" with MSGTAG=1 because it has been received by the other computer.",
          "Net log stopped on "})
        EXPECT_NE(log.find(part), std::string::npos) << part;
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("\n\n"), std::string::npos); // every line ends CR LF
}

} // namespace
