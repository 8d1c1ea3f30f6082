// The session link over real loopback sockets: two endpoints in one process, the clock
// held so that resends, pings and drops happen only when a test moves it.
#include "platform/wirelink.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/net.h"

namespace {

const uint32_t kLo = pnet_Address(127, 0, 0, 1);
const uint8_t kApp[16] = {0xA1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Differs from kApp in the first byte alone, so a link that skipped that byte would take the two
// applications for one.
const uint8_t kOtherApp[16] = {0xB2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

using Link = std::unique_ptr<WlinkLink, void (*)(WlinkLink*)>;

// One event as drain read it. The bytes are a copy, because drain reuses a single buffer for each
// event.
struct Got {
    WlinkEvent kind;
    uint32_t sender, player;
    std::string bytes;
};

// Owns one host link and a growing list of clients, all driven by hand from the test's own thread.
// Nothing is received unless a helper or the test polls, and no link time passes unless the test
// moves the held clock. The usual order is hostGame, addClient, then joinAndCreate, which itself
// runs search, join and the creation.
class WirelinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pnet_Startup(), 0);
        // Held before the first link opens, so that no link starts on the running clock.
        plat_HoldTickCount(100000);
        host = wlink_Open(0, kLo, 0);
        ASSERT_TRUE(host);
        // A game port of the host's own choosing: the host moves to it when hosting.
        probe = pnet_OpenUdp(kLo, 0);
        ASSERT_NE(probe, PNET_NO_SOCKET);
        // Binding to port 0 makes the system pick a free port. The probe is closed again so that
        // the host can bind that number later, and hostGame checks that it did.
        gamePort = pnet_LocalPort(probe);
        pnet_Close(probe);
        host = wlink_Open(0, kLo, gamePort);
        ASSERT_TRUE(host);
    }
    void TearDown() override
    {
        // The links go before pnet_Cleanup. Left to the fixture's destructor they would close only
        // after TearDown, with the network already shut down.
        host.reset();
        clients.clear();
        plat_ReleaseTickCount();
        pnet_Cleanup();
    }
    // Zero means search at the loopback address. The returned pointer stays good when the vector
    // grows, since only the owning Link moves; it dies when that Link is reset or cleared.
    WlinkLink* addClient(uint32_t search = 0)
    {
        clients.push_back(wlink_Open(0, search ? search : kLo, gamePort));
        return clients.back().get();
    }
    // The host's own player takes one of the maxPlayers places, so 4 leaves room for three
    // clients. A failed ASSERT here leaves only this helper, not the test that called it.
    void hostGame(const char* password, uint32_t maxPlayers = 4)
    {
        WlinkHostParams p{};
        p.appId = kApp;
        p.name = "Sandbar";
        p.password = password;
        p.maxPlayers = maxPlayers;
        p.flags = 256;
        p.user[0] = 1;
        p.user[3] = 44;
        ASSERT_EQ(wlink_Host(host.get(), p), WLINK_OK);
        ASSERT_EQ(wlink_LocalPort(host.get()), gamePort);
        hostId = wlink_CreateHostPlayer(host.get(), "Host", "hd", 2);
        ASSERT_NE(hostId, 0u);
    }
    // The host is polled first, then the clients in the order they were added. What a client sends
    // in one round is read by the host in the next, so an exchange of several steps needs several
    // rounds.
    void pump(int rounds = 4)
    {
        for (int i = 0; i < rounds; ++i) {
            wlink_Poll(host.get());
            for (auto& c : clients)
                wlink_Poll(c.get());
        }
    }
    // Gives the sessions reported during four rounds of asking and host polling. Repeats are not
    // filtered out here, so a result of size 1 also shows that the link reported the session once.
    std::vector<WlinkSessionInfo> search(WlinkLink* c)
    {
        std::vector<WlinkSessionInfo> found;
        // The lambda captures nothing so that it can be passed as a plain function pointer; the
        // vector travels through ctx instead.
        auto add = [](const WlinkSessionInfo& s, void* ctx) {
            static_cast<std::vector<WlinkSessionInfo>*>(ctx)->push_back(s);
        };
        for (int i = 0; i < 4; ++i) {
            wlink_Enumerate(c, kApp, add, &found);
            wlink_Poll(host.get());
        }
        return found;
    }
    // Runs the join as a caller would, polling the host between calls.
    int32_t join(WlinkLink* c, const uint8_t* sessionId, const char* password)
    {
        // The same call starts the join and carries it on, so it is repeated with the same
        // arguments while it answers WLINK_CONNECTING. After 20 rounds that code is returned as it
        // is, and the caller's comparison fails instead of the test hanging.
        int32_t r = wlink_Join(c, sessionId, kApp, password);
        for (int i = 0; i < 20 && r == WLINK_CONNECTING; ++i) {
            wlink_Poll(host.get());
            r = wlink_Join(c, sessionId, kApp, password);
        }
        return r;
    }
    std::vector<Got> drain(WlinkLink* l)
    {
        std::vector<Got> out;
        WlinkEvent kind;
        uint32_t sender, player;
        uint8_t buf[WLINK_PAYLOAD_MAX];
        // Goes in as the room in buf and comes back as the length of the event, so it must be set
        // again before the next call. Otherwise a 2-byte event would leave room for only 2 bytes.
        uint32_t size = sizeof buf;
        while (wlink_Next(l, &kind, &sender, &player, buf, &size)) {
            out.push_back({kind, sender, player, std::string(reinterpret_cast<char*>(buf), size)});
            size = sizeof buf;
        }
        return out;
    }
    // Joins, creates the player (the host polled while the client waits for its answer).
    uint32_t joinAndCreate(WlinkLink* c, const char* password, const char* name, const std::string& data)
    {
        // The client must not have searched before: a link reports a session it already knows no
        // second time, and found would be empty.
        const auto found = search(c);
        EXPECT_EQ(found.size(), 1u);
        if (found.empty() || join(c, found[0].sessionId, password) != WLINK_OK)
            return 0;
        // The creation waits for the host's answer; the host answers on its next poll,
        // so the first wait gives up and the second finds the answer.
        uint32_t id = wlink_CreatePlayer(c, name, data.data(), static_cast<uint32_t>(data.size()), 0);
        // Each retry moves the held clock on by WLINK_RESEND_MS, at most three times. Tests that
        // count time must therefore measure from after this helper. An id of 0 means that the join
        // or the creation failed.
        for (int i = 0; i < 3 && !id; ++i) {
            pump(1);
            plat_AdvanceTickCount(WLINK_RESEND_MS);
            pump(2);
            id = wlink_CreatePlayer(c, name, data.data(), static_cast<uint32_t>(data.size()), 0);
        }
        return id;
    }

    // The deleter is a function pointer, so a Link has no default constructor and needs both
    // values. While the pointer is null the deleter is not called.
    Link host{nullptr, nullptr};
    std::vector<Link> clients;
    PlatSocket probe = PNET_NO_SOCKET;
    uint16_t gamePort = 0;
    uint32_t hostId = 0;
    // Two clients in the host's game without a password: their links and player ids.
    struct Two {
        WlinkLink *a, *b;
        uint32_t ida, idb;
    };
    // A is added first and so is clients[0], which the drop test relies on. The last drain takes
    // away the joined events of both players, so that a test sees only what it causes itself. As
    // the function returns a value it cannot use ASSERT, and callers check HasFailure instead.
    Two twoPlayers()
    {
        hostGame(nullptr);
        Two t{addClient(), addClient(), 0, 0};
        t.ida = joinAndCreate(t.a, nullptr, "A", "");
        t.idb = joinAndCreate(t.b, nullptr, "B", "");
        EXPECT_NE(t.ida, 0u);
        EXPECT_NE(t.idb, 0u);
        drain(host.get());
        return t;
    }
};

TEST_F(WirelinkTest, search_finds_the_session_once_with_its_settings_and_no_password)
{
    hostGame("swordfish");
    WlinkLink* c = addClient();
    const auto found = search(c);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].name, "Sandbar");
    // The host passed 256 and the search reports 264: the link adds the 8 itself in this game,
    // which has a password.
    EXPECT_EQ(found[0].flags, 256u | 8u);
    EXPECT_EQ(found[0].maxPlayers, 4u);
    // The one player is the host's own, created in hostGame.
    EXPECT_EQ(found[0].curPlayers, 1u);
    EXPECT_EQ(found[0].user[0], 1u);
    EXPECT_EQ(found[0].user[3], 44u);
    EXPECT_EQ(std::memcmp(found[0].appId, kApp, 16), 0);
    // Asked again, the same session is not reported a second time.
    plat_AdvanceTickCount(WLINK_PING_MS);
    EXPECT_TRUE(search(c).empty());
}

TEST_F(WirelinkTest, search_ignores_sessions_of_another_application)
{
    // Hosts by hand because hostGame always uses kApp, which is also what search asks for.
    WlinkHostParams p{};
    p.appId = kOtherApp;
    p.name = "Elsewhere";
    p.maxPlayers = 4;
    ASSERT_EQ(wlink_Host(host.get(), p), WLINK_OK);
    WlinkLink* c = addClient();
    EXPECT_TRUE(search(c).empty());
}

TEST_F(WirelinkTest, search_by_subnet_broadcast_reaches_the_host)
{
    hostGame(nullptr);
    WlinkLink* c = addClient(pnet_Address(127, 255, 255, 255));
    EXPECT_EQ(search(c).size(), 1u);
}

// One pairing of the host's password with the one a client gives, and the code that the join must
// end with. Null stands for no password on either side.
struct PasswordCase {
    const char* hostPassword;
    const char* given;
    int32_t result;
};
// Takes the parameter through WithParamInterface because WirelinkTest is already a Test;
// TestWithParam would bring in a second Test base.
class WirelinkPassword : public WirelinkTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(WirelinkPassword, join_is_admitted_only_with_the_right_password)
{
    const PasswordCase& pc = GetParam();
    hostGame(pc.hostPassword);
    WlinkLink* c = addClient();
    const auto found = search(c);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(join(c, found[0].sessionId, pc.given), pc.result);
    // The host's player id is known to the client only once it is admitted; a refused client keeps
    // 0.
    if (pc.result == WLINK_OK)
        EXPECT_EQ(wlink_ServerId(c), hostId);
    else
        EXPECT_EQ(wlink_ServerId(c), 0u);
}

// "swordfis" is the right password less its last letter, so a comparison that stops at the shorter
// length would let it in. An empty host password counts as none, and then whatever the client
// gives is accepted.
INSTANTIATE_TEST_SUITE_P(Cases, WirelinkPassword,
                         ::testing::Values(PasswordCase{"swordfish", "swordfish", WLINK_OK},
                                           PasswordCase{"swordfish", "swordfis", WLINK_BAD_PASSWORD},
                                           PasswordCase{"swordfish", nullptr, WLINK_BAD_PASSWORD},
                                           PasswordCase{nullptr, nullptr, WLINK_OK},
                                           PasswordCase{"", "anything", WLINK_OK}));

// A join started again from the same port (after a refusal) is answered for the new
// request, not held to a stale request of the old join that arrived late.
TEST_F(WirelinkTest, a_join_started_again_from_the_same_port_is_challenged_for_its_new_token)
{
    hostGame("pw");
    WlinkLink* c = addClient();
    const auto found = search(c);
    ASSERT_EQ(found.size(), 1u);
    // A bare socket stands in for the client, so the test picks the tokens itself and every
    // request comes from the same port.
    const PlatSocket raw = pnet_OpenUdp(kLo, 0);
    ASSERT_NE(raw, PNET_NO_SOCKET);
    const auto joinReq = [&](uint32_t token) {
        std::vector<uint8_t> d = {0x4D, 0x42, 0x58, 0x31, 3, 1, 0, 0};
        d.insert(d.end(), found[0].sessionId, found[0].sessionId + 16);
        d.insert(d.end(), kApp, kApp + 16);
        // The token goes lowest byte first: 0x2222 is sent as 22 22 00 00. With the 8-byte head
        // and two 16-byte ids before it, the request is 44 bytes long.
        for (int i = 0; i < 4; ++i)
            d.push_back(static_cast<uint8_t>(token >> (8 * i)));
        pnet_SendTo(raw, d.data(), static_cast<int32_t>(d.size()), kLo, gamePort);
        pump();
        uint8_t buf[512];
        uint32_t address = 0;
        uint16_t port = 0;
        WlinkPacket pk{};
        // Reads until a challenge turns up and passes over anything else. The tries are limited,
        // so a missing challenge gives 0, which none of the tokens used here equals.
        for (int i = 0; i < 50; ++i) {
            const int32_t n = pnet_RecvFrom(raw, buf, sizeof buf, &address, &port);
            if (n > 0 && wlink_Decode(buf, static_cast<uint32_t>(n), &pk) == WlinkKind::challenge)
                return pk.token;
            pnet_Wait(raw, 0, 10);
        }
        return 0u;
    };
    EXPECT_EQ(joinReq(0x1111), 0x1111u); // the old join, or its late resend
    EXPECT_EQ(joinReq(0x2222), 0x2222u); // the new one is challenged for itself
    EXPECT_EQ(joinReq(0x2222), 0x2222u); // and its own resend is answered alike
    pnet_Close(raw);
}

TEST_F(WirelinkTest, the_password_never_crosses_the_wire)
{
    // A listener plays the host: it challenges the join and reads the answer.
    const PlatSocket spy = pnet_OpenUdp(kLo, 0);
    ASSERT_NE(spy, PNET_NO_SOCKET);
    // The client is given the spy's port as its game port, so its join request arrives there and
    // not at the fixture's host.
    clients.push_back(wlink_Open(0, kLo, pnet_LocalPort(spy)));
    WlinkLink* c = clients.back().get();
    // Any id will do, because the spy answers without looking at it.
    const uint8_t anyId[16] = {3};
    EXPECT_EQ(wlink_Join(c, anyId, kApp, "swordfish"), WLINK_CONNECTING);
    uint8_t buf[2048];
    uint32_t a;
    uint16_t port;
    int32_t n = pnet_RecvFrom(spy, buf, sizeof buf, &a, &port);
    ASSERT_EQ(n, 8 + 16 + 16 + 4);
    std::vector<uint8_t> challenge = {0x4D, 0x42, 0x58, 0x31, 4, 1, 0, 0};
    // The token sits at offset 40, after the 8-byte head and two 16-byte ids. The challenge
    // carries it back so that it belongs to this join.
    challenge.insert(challenge.end(), buf + 40, buf + 44); // the join's token
    // Sixteen known challenge bytes: 0, 7, 14 and so on up to 105.
    for (int i = 0; i < 16; ++i)
        challenge.push_back(static_cast<uint8_t>(i * 7));
    pnet_SendTo(spy, challenge.data(), static_cast<int32_t>(challenge.size()), kLo, port);
    // This second call reads the challenge and sends the answer. The join is still open, since the
    // spy neither accepts nor refuses it.
    EXPECT_EQ(wlink_Join(c, anyId, kApp, "swordfish"), WLINK_CONNECTING);
    n = pnet_RecvFrom(spy, buf, sizeof buf, &a, &port);
    ASSERT_EQ(n, 8 + 4 + 16 + 32);
    EXPECT_EQ(buf[4], 5); // the answer to the challenge
    // The string is built with its length, so the search runs past zero bytes to the end of the
    // datagram.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n).find("swordfish"), std::string::npos);
    wlink_CancelJoin(c);
    pnet_Close(spy);
}

TEST_F(WirelinkTest, a_full_session_refuses_the_next_player)
{
    hostGame(nullptr, 2); // the host and one more
    WlinkLink* first = addClient();
    ASSERT_NE(joinAndCreate(first, nullptr, "one", "d1"), 0u);
    WlinkLink* second = addClient();
    const auto found = search(second);
    ASSERT_EQ(found.size(), 1u);
    // A full session is still found by a search, with its true player count; it is the join that
    // is refused.
    EXPECT_EQ(found[0].curPlayers, 2u);
    EXPECT_EQ(join(second, found[0].sessionId, nullptr), WLINK_FULL);
}

TEST_F(WirelinkTest, join_without_an_answer_gives_up)
{
    WlinkLink* c = addClient(); // nobody hosts on the game port
    const uint8_t id[16] = {7};
    EXPECT_EQ(wlink_Join(c, id, kApp, nullptr), WLINK_CONNECTING);
    // Pins the limit to the millisecond: at WLINK_JOIN_MS - 1 after the first call the join is
    // still open, and at WLINK_JOIN_MS it fails.
    plat_AdvanceTickCount(WLINK_JOIN_MS - 1);
    EXPECT_EQ(wlink_Join(c, id, kApp, nullptr), WLINK_CONNECTING);
    plat_AdvanceTickCount(1);
    EXPECT_EQ(wlink_Join(c, id, kApp, nullptr), WLINK_FAIL);
}

TEST_F(WirelinkTest, created_player_joins_the_host_with_its_data_and_data_crosses_both_ways)
{
    hostGame("pw");
    WlinkLink* c = addClient();
    // The length is given because the third byte is zero and would end a plain C string after two
    // bytes. All 8 must arrive: four numbers and four letters.
    const std::string joinData("\x01\x02\x00\x03team", 8);
    const uint32_t id = joinAndCreate(c, "pw", "Rook", joinData);
    ASSERT_NE(id, 0u);
    auto events = drain(host.get());
    // Only the client's player is reported; the host's own creation makes no event. Sender 0 marks
    // an event of the link itself and not of a player.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WlinkEvent::joined);
    EXPECT_EQ(events[0].sender, 0u);
    EXPECT_EQ(events[0].player, id);
    EXPECT_EQ(events[0].bytes, joinData);
    char name[32];
    const void* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(wlink_PlayerInfo(host.get(), id, name, sizeof name, &data, &size), WLINK_OK);
    EXPECT_STREQ(name, "Rook");
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), joinData);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_EQ(wlink_PlayerAddress(host.get(), id, &address, &port), WLINK_OK);
    EXPECT_EQ(address, kLo);
    EXPECT_EQ(port, wlink_LocalPort(c));

    // A client that sends to 0 reaches the host, where the event carries the client's own player
    // id as its sender.
    EXPECT_EQ(wlink_Send(c, 0, "up", 2, false), WLINK_OK);
    EXPECT_EQ(wlink_Send(host.get(), id, "down", 4, false), WLINK_OK);
    // An unknown player is refused at the call, and the client's single event further down shows
    // that nothing went out to it.
    EXPECT_EQ(wlink_Send(host.get(), id + 99, "x", 1, false), WLINK_NO_PLAYER);
    pump();
    events = drain(host.get());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WlinkEvent::data);
    EXPECT_EQ(events[0].sender, id);
    EXPECT_EQ(events[0].bytes, "up");
    events = drain(c);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, hostId);
    EXPECT_EQ(events[0].bytes, "down");
}

TEST_F(WirelinkTest, guaranteed_datagram_is_resent_until_acknowledged_and_delivered_once)
{
    hostGame(nullptr);
    WlinkLink* c = addClient();
    const uint32_t id = joinAndCreate(c, nullptr, "Rook", "");
    ASSERT_NE(id, 0u);
    drain(host.get());
    // The client does not read until the host has sent three times.
    EXPECT_EQ(wlink_Send(host.get(), id, "notice", 6, true), WLINK_OK);
    // Only the host is polled. A pump here would let the client acknowledge the first copy, and
    // there would be no resends to test. One send and two resends leave three copies for a single
    // event.
    for (int i = 0; i < 2; ++i) {
        plat_AdvanceTickCount(WLINK_RESEND_MS);
        wlink_Poll(host.get());
    }
    pump();
    const auto events = drain(c);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bytes, "notice");
    // Acknowledged: no more resends reach the client.
    plat_AdvanceTickCount(WLINK_RESEND_MS);
    // A whole resend interval has passed, so a host that had missed the acknowledgement would send
    // again now.
    pump();
    EXPECT_TRUE(drain(c).empty());
}

TEST_F(WirelinkTest, datagrams_from_strangers_are_not_delivered_and_cannot_pose_as_system_events)
{
    hostGame(nullptr);
    WlinkLink* c = addClient();
    const uint32_t id = joinAndCreate(c, nullptr, "Rook", "");
    ASSERT_NE(id, 0u);
    drain(host.get());
    const PlatSocket stranger = pnet_OpenUdp(kLo, 0);
    ASSERT_NE(stranger, PNET_NO_SOCKET);
    // A well-formed game datagram, a leave, and the bytes of a system message.
    const uint8_t data[] = {0x4D, 0x42, 0x58, 0x31, 10, 1, 0, 0, 0, 0, 0, 0, 0x51, 0x10, 0, 0, 1, 1, 0, 0};
    const uint8_t leave[] = {0x4D, 0x42, 0x58, 0x31, 13, 1, 0, 0};
    // The same 8 bytes that end the data datagram above, here without head or sequence number.
    const uint8_t sys[] = {0x51, 0x10, 0, 0, 1, 1, 0, 0};
    for (uint16_t port : {gamePort, wlink_LocalPort(c)}) {
        pnet_SendTo(stranger, data, sizeof data, kLo, port);
        pnet_SendTo(stranger, leave, sizeof leave, kLo, port);
        pnet_SendTo(stranger, sys, sizeof sys, kLo, port);
    }
    pump();
    EXPECT_TRUE(drain(host.get()).empty());
    EXPECT_TRUE(drain(c).empty());
    // Empty drains alone could also mean that nothing arrived; the counts show that the datagrams
    // came in and were turned away.
    EXPECT_GE(wlink_UnknownCount(host.get()), 2u);
    EXPECT_GE(wlink_UnknownCount(c), 3u);
    // The client is still in the game.
    EXPECT_EQ(wlink_Send(host.get(), id, "still", 5, false), WLINK_OK);
    pump();
    // The stranger's leave named no player and came from another port, so it must not have ended
    // this client's session.
    EXPECT_EQ(drain(c).size(), 1u);
    pnet_Close(stranger);
}

TEST_F(WirelinkTest, a_leaving_client_is_reported_left_and_a_closing_host_gone)
{
    // The names are copies of plain pointers; the clients vector still owns both links.
    const auto [a, b, ida, idb] = twoPlayers();
    ASSERT_FALSE(HasFailure());
    wlink_CloseSession(a);
    pump();
    auto events = drain(host.get());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WlinkEvent::left);
    EXPECT_EQ(events[0].player, ida);
    // The id stops being valid as soon as the player has left.
    EXPECT_EQ(wlink_Send(host.get(), ida, "x", 1, false), WLINK_NO_PLAYER);

    wlink_CloseSession(host.get());
    pump();
    events = drain(b);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WlinkEvent::hostGone);
    EXPECT_EQ(events[0].sender, 0u);
}

TEST_F(WirelinkTest, a_dropped_player_hears_the_host_gone_and_its_datagrams_are_no_longer_delivered)
{
    const auto [a, b, ida, idb] = twoPlayers();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(wlink_DropPlayer(a, idb), WLINK_FAIL); // only the host drops
    EXPECT_EQ(wlink_DropPlayer(host.get(), idb + 99), WLINK_NO_PLAYER);
    ASSERT_EQ(wlink_DropPlayer(host.get(), ida), WLINK_OK);
    pump();
    auto events = drain(a);
    // To the dropped player the end looks the same as a host that closed, although the host plays
    // on with B.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WlinkEvent::hostGone);
    EXPECT_TRUE(drain(host.get()).empty()); // no left event: the host asked for it
    EXPECT_EQ(wlink_Send(host.get(), ida, "x", 1, false), WLINK_NO_PLAYER);
    // What the dropped side still sends from its socket is not delivered; B plays on.
    const uint32_t before = wlink_UnknownCount(host.get());
    // The port must be read before the link is destroyed, and the link destroyed before its port
    // can be bound again. From the reset on, a points to nothing and must not be used.
    const uint16_t portA = wlink_LocalPort(a);
    clients[0].reset();
    const PlatSocket old = pnet_OpenUdp(kLo, portA);
    ASSERT_NE(old, PNET_NO_SOCKET);
    const uint8_t data[] = {0x4D, 0x42, 0x58, 0x31, 10, 1, 0, 0, 0, 0, 0, 0, 0x51, 0x10, 0, 0, 1, 1, 0, 0};
    pnet_SendTo(old, data, sizeof data, kLo, gamePort);
    // B's datagram shows that the host still delivers: one event from B and none from the old
    // socket.
    EXPECT_EQ(wlink_Send(b, 0, "up", 2, false), WLINK_OK);
    pump();
    events = drain(host.get());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, idb);
    EXPECT_GT(wlink_UnknownCount(host.get()), before);
    pnet_Close(old);
}

TEST_F(WirelinkTest, a_silent_peer_is_dropped_and_a_silent_host_is_gone)
{
    hostGame(nullptr);
    WlinkLink* c = addClient();
    const uint32_t id = joinAndCreate(c, nullptr, "Rook", "");
    ASSERT_NE(id, 0u);
    drain(host.get());
    // Pings keep both sides: ten seconds of polls at one-second steps drop no one.
    for (int i = 0; i < 12; ++i) {
        plat_AdvanceTickCount(WLINK_PING_MS);
        pump(2);
    }
    EXPECT_TRUE(drain(host.get()).empty());
    EXPECT_TRUE(drain(c).empty());
    // The client stops polling: the host drops it after the time-out, and only then.
    plat_AdvanceTickCount(WLINK_TIMEOUT_MS - 1);
    wlink_Poll(host.get());
    EXPECT_TRUE(drain(host.get()).empty());
    // The time-out is reached at exactly WLINK_TIMEOUT_MS of silence, counted from the client's
    // last polls in the loop above.
    plat_AdvanceTickCount(1);
    wlink_Poll(host.get());
    auto events = drain(host.get());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WlinkEvent::left);
    EXPECT_EQ(events[0].player, id);
    // The host goes without a word: the client reads its last pings, then hears nothing.
    host.reset();
    // This poll restarts the client's own wait, as it hears the waiting pings now. Only c is
    // polled from here on, because pump would poll the host as well.
    wlink_Poll(c);
    plat_AdvanceTickCount(WLINK_TIMEOUT_MS - 1);
    wlink_Poll(c);
    EXPECT_TRUE(drain(c).empty());
    plat_AdvanceTickCount(1);
    wlink_Poll(c);
    events = drain(c);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WlinkEvent::hostGone);
}

TEST_F(WirelinkTest, raw_datagrams_go_out_as_they_are)
{
    const PlatSocket sink = pnet_OpenUdp(kLo, 0);
    ASSERT_NE(sink, PNET_NO_SOCKET);
    // The link is not hosting here, yet it can send. The 12 bytes arrive without a head and come
    // from the link's own port.
    EXPECT_EQ(wlink_SendRaw(host.get(), "lobby report", 12, kLo, pnet_LocalPort(sink)), WLINK_OK);
    char buf[64];
    uint32_t a;
    uint16_t p;
    ASSERT_EQ(pnet_RecvFrom(sink, buf, sizeof buf, &a, &p), 12);
    EXPECT_EQ(std::string(buf, 12), "lobby report");
    EXPECT_EQ(p, wlink_LocalPort(host.get()));
    pnet_Close(sink);
}

// ---- the reader
std::vector<uint8_t> head(uint8_t kind) { return {0x4D, 0x42, 0x58, 0x31, kind, 1, 0, 0}; }

// One datagram and the kind it must be read as; what names the case when it fails.
struct DecodeCase {
    const char* what;
    std::vector<uint8_t> bytes;
    WlinkKind kind;
};

class WirelinkDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WirelinkDecode, reads_only_whole_datagrams_of_ours)
{
    WlinkPacket pk;
    const DecodeCase& c = GetParam();
    EXPECT_EQ(wlink_Decode(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &pk), c.kind) << c.what;
}

// Takes a by value so that it can be extended and returned without touching the caller's vector.
std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A create holds a name length, the name, a two-byte data length with the low byte first, then the
// data. So {1, 'x', 1, 0, 9} is whole, while {1, 'x', 2, 0, 9} promises two bytes and has one. A
// ping must end with its head, so one extra byte makes it none.
INSTANTIATE_TEST_SUITE_P(
    Cases, WirelinkDecode,
    ::testing::Values(DecodeCase{"ping", head(12), WlinkKind::ping},
                      DecodeCase{"too short", {0x4D, 0x42, 0x58}, WlinkKind::none},
                      DecodeCase{"other magic", {0x4D, 0x42, 0x58, 0x32, 12, 1, 0, 0}, WlinkKind::none},
                      DecodeCase{"other version", {0x4D, 0x42, 0x58, 0x31, 12, 2, 0, 0}, WlinkKind::none},
                      DecodeCase{"unknown kind", head(99), WlinkKind::none},
                      DecodeCase{"ping with a tail", cat(head(12), {0}), WlinkKind::none},
                      DecodeCase{"data", cat(head(10), {0, 0, 0, 0, 'a'}), WlinkKind::data},
                      DecodeCase{"data without its sequence", cat(head(10), {0, 0}), WlinkKind::none},
                      DecodeCase{"create", cat(head(8), {1, 'x', 1, 0, 9}), WlinkKind::create},
                      DecodeCase{"create, data cut", cat(head(8), {1, 'x', 2, 0, 9}), WlinkKind::none},
                      DecodeCase{"create, name past the end", cat(head(8), {5, 'x'}), WlinkKind::none},
                      DecodeCase{"create, name too long", cat(head(8), std::vector<uint8_t>(200, 200)),
                                 WlinkKind::none},
                      DecodeCase{"accept with player 0", cat(head(6), std::vector<uint8_t>(12, 0)), WlinkKind::none},
                      DecodeCase{"refuse", cat(head(7), {1, 0, 0, 0, 15, 0, 0, 0}), WlinkKind::refuse}));

TEST(WirelinkDecodeBounds, a_created_players_data_lies_inside_the_datagram)
{
    std::vector<uint8_t> d = cat(head(8), {2, 'a', 'b', 3, 0, 7, 8, 9});
    WlinkPacket pk;
    ASSERT_EQ(wlink_Decode(d.data(), static_cast<uint32_t>(d.size()), &pk), WlinkKind::create);
    EXPECT_STREQ(pk.name, "ab");
    ASSERT_EQ(pk.size, 3u);
    // 13 is the 8-byte head, 1 for the name length, 2 for the name and 2 for the data length. The
    // packet points into the datagram and copies nothing, so d must outlive any use of pk.bytes.
    EXPECT_EQ(pk.bytes, d.data() + 13);
    EXPECT_EQ(wlink_Decode(nullptr, 8, &pk), WlinkKind::none);
}

} // namespace
