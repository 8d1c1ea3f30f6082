// Arbitrary packets into the session library's readers, its net log and a hosting node:
// every body that reads is written again and must read back the same; the input also
// goes, as the messages of a data packet, into the node's connection with a guest.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/net.h"
#include "testsupport/fuzz_seed.h"
#include "tools/faultcast/session/job.h"
#include "tools/faultcast/session/msglist.h"
#include "tools/faultcast/session/netconn.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/session/netlog.h"
#include "tools/faultcast/session/netnode.h"
#include "tools/faultcast/session/qjpacket.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Every packet handed to either node claims to come from this address and kGuestPort, so the host
// sees one and the same peer throughout.
constexpr uint32_t kLoopback = pnet_Address(127, 0, 0, 1);
constexpr uint32_t kGuestPort = 9; // nobody listens: the node's answers go nowhere

QjNode* s_host = nullptr;
QjNode* s_guest = nullptr; // searching, so that session information is taken in
// Sequence of the last data packet built for the guest. It runs on from input to input because the
// connection does, and goes back to 0 when the guest has to join again.
uint32_t s_sequence = 0;
size_t s_lines = 0;

// Reading each line up to its zero makes an unterminated line show up, which a callback that
// ignored its argument would not.
void countLine(void*, const char* line) { s_lines += std::strlen(line); }

// A trap ends the process at once, so the fuzzer keeps the current input as a crash, and unlike
// assert it does not depend on NDEBUG.
void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool same(std::string_view a, std::string_view b) { return a == b; }
bool same(std::span<const uint8_t> a, std::span<const uint8_t> b)
{
    // The sizes are compared first, and an empty span may hold a null pointer, which memcmp must
    // not be given even for a length of 0.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Offers the same bytes to every reader, whatever type the packet claims. Values are compared and
// not bytes, so a body may be written back in a different form as long as it reads back with equal
// fields.
void roundTrips(std::span<const uint8_t> p)
{
    uint8_t out[4096];
    if (QjSessionInfoRequest r, again; qjpacket_ReadSessionInfoRequest(p, &r) == 0) {
        // A body that was read must also be writable. n > 0 is tested first, so that a negative
        // result is never cast to a huge length for the second read; the blocks below follow the
        // same pattern.
        const int32_t n = qjpacket_WriteSessionInfoRequest(out, r);
        check(n > 0 && qjpacket_ReadSessionInfoRequest({out, static_cast<size_t>(n)}, &again) == 0);
        check(again.include == r.include && again.version == r.version && !std::memcmp(again.qjid, r.qjid, 16));
    }
    if (QjConnectRequest r, again; qjpacket_ReadConnectRequest(p, &r) == 0) {
        const int32_t n = qjpacket_WriteConnectRequest(out, r);
        check(n > 0 && qjpacket_ReadConnectRequest({out, static_cast<size_t>(n)}, &again) == 0);
        check(again.include == r.include && same(again.password, r.password) && same(again.guestName, r.guestName) &&
              again.connectCookie == r.connectCookie && again.sessionCookie == r.sessionCookie &&
              again.protocolVersion == r.protocolVersion && again.skyloomId == r.skyloomId &&
              same(again.login, r.login) && same(again.connect, r.connect));
        // The result is of no interest here: the search only has to get through two arbitrary
        // blocks without leaving them.
        std::span<const uint8_t> record;
        (void)qjpacket_FindRecord(r.login, "NM", &record);
        (void)qjpacket_FindRecord(r.connect, "XX", &record);
    }
    if (QjSessionInfo s, again; qjpacket_ReadSessionInfo(p, &s) == 0) {
        const int32_t n = qjpacket_WriteSessionInfo(out, s);
        check(n > 0 && qjpacket_ReadSessionInfo({out, static_cast<size_t>(n)}, &again) == 0);
        check(same(again.name, s.name) && again.infoFlags == s.infoFlags && again.users == s.users &&
              again.usersMax == s.usersMax && again.connectCookie == s.connectCookie &&
              !std::memcmp(again.user, s.user, sizeof s.user));
    }
    if (QjConnectReply r, again; qjpacket_ReadConnectReply(p, &r) == 0) {
        const int32_t n = qjpacket_WriteConnectReply(out, r);
        check(n > 0 && qjpacket_ReadConnectReply({out, static_cast<size_t>(n)}, &again) == 0);
        check(again.cookie == r.cookie && again.status == r.status && again.replyCookie == r.replyCookie &&
              again.code == r.code && again.detail == r.detail);
    }
    // These three readers have no round trip; they run for their own handling of short or odd
    // input.
    QjDataPacket d;
    QjHeartbeat h;
    uint32_t cookie = 0;
    (void)qjpacket_ReadData(p, &d);
    (void)qjpacket_ReadHeartbeat(p, &h);
    (void)qjpacket_ReadDisconnect(p, &cookie);
    // The messages as a data packet holds them, and job sub-packets in each payload.
    QjMessageWalk walk{p};
    QjMessage m;
    // Any result other than 1 ends the walk, so messages in front of a malformed one are still
    // checked.
    while (qjpacket_NextMessage(&walk, &m) == 1) {
        // Offsets count from the start of the packet: a message may not begin inside the packet
        // header, and its own header plus payload must end within the input.
        check(m.offset >= QJPKT_DATA_HEADER &&
              static_cast<size_t>(m.offset + m.headerBytes) + m.payload.size() <= p.size());
        if (QjJobData j, again; qjpacket_ReadJobData(m.payload, &j) == 0) {
            const int32_t n = qjpacket_WriteJobData(out, j);
            check(n > 0 && qjpacket_ReadJobData({out, static_cast<size_t>(n)}, &again) == 0);
            check(again.kind == j.kind && again.tag == j.tag && same(again.bytes, j.bytes));
        }
    }
}

// Builds the guest's request to join. include names the fields that are set, and the buffer starts
// with room to spare and is then cut to the length the writer returns.
Bytes connectRequest(uint32_t cookie)
{
    QjConnectRequest q;
    q.include = QJCON_CONNECTCOOKIE | QJCON_SESSIONCOOKIE | QJCON_GUESTNAME | QJCON_VERSION;
    q.connectCookie = cookie;
    q.sessionCookie = 77;
    q.guestName = "Hawk";
    Bytes b(256);
    b.resize(static_cast<size_t>(qjpacket_WriteConnectRequest(b, q)));
    return b;
}

// Puts a valid data header in front of the messages, which are appended unchecked so that
// arbitrary bytes get past the header to the code that reads messages.
Bytes dataPacket(uint8_t type, uint32_t cookie, uint32_t sequence, const Bytes& messages)
{
    Bytes b(QJPKT_DATA_HEADER);
    qjpacket_WriteData(b, type, {cookie, sequence, 0});
    b.insert(b.end(), messages.begin(), messages.end());
    return b;
}

} // namespace

// Runs once, before the first input. A failed set-up still returns 0: the nodes that were not made
// stay null, the code below tests for that, and the packet readers are fuzzed all the same.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (netlib_Init() != 0)
        return 0;
    QjNodeSetup s;
    s.address = kLoopback;
    s.usersMax = 2;
    s_host = netnode_Create(&s);
    if (!s_host || netnode_StartHosting(s_host) != 0)
        return 0;
    s_guest = netnode_Create(&s);
    if (s_guest)
        (void)netnode_StartSearching(s_guest, kLoopback, kGuestPort);
    // One guest is in from the start, so that data reaches a connection.
    const Bytes join = connectRequest(s_host->connectCookie);
    netnode_Dispatch(s_host, 0, kLoopback, kGuestPort, join.data(), static_cast<int32_t>(join.size()));

    QjSessionInfo info;
    info.include = QJINFO_ALL;
    info.name = "Range";
    Bytes infoPacket(256);
    infoPacket.resize(static_cast<size_t>(qjpacket_WriteSessionInfo(infoPacket, info)));
    const Bytes messages = {0x28, 5, 2, 9, 0, 'h', 'i', 0x0C, QJSYS_JOBDATA,     12, 0, 1, 0, 1, 0,
                            0,    0, 0, 8, 0, 0,   0,   0x0C, QJSYS_PINGREQUEST, 4,  1, 2, 3, 4};
    fuzz_SeedCorpus(*argc, *argv,
                    {join,
                     infoPacket,
                     dataPacket(QJPKT_GUESTDATA, 1, 1, messages),
                     {1, 2, 0, 4, 1, 0, 0, 0, 1},
                     {1, 2, 0, 0x82, 1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}});
    return 0;
}

// The plain readers and the log come first, as they need no node; then the guest and the host get
// the raw input, and last the host gets it wrapped as guest data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Longer inputs are skipped, which also keeps the casts of size to int32_t below in range.
    if (size > QJPKT_RECV_MAX)
        return 0;
    const std::span<const uint8_t> p(data, size);
    QjPacketHeader h;
    (void)qjpacket_ReadHeader(p, &h);
    roundTrips(p);
    // Address and time are fixed texts, so the log output depends on the input alone. The second
    // call differs only in its second argument.
    netlog_Format(nullptr, 0, "127.0.0.1:$0009", "Mon Jan  5 10:00:00 2026", p, countLine, nullptr);
    netlog_Format(nullptr, 1, "127.0.0.1:$0009", "Mon Jan  5 10:00:00 2026", p, countLine, nullptr);
    if (s_guest)
        netnode_Dispatch(s_guest, 0, kLoopback, kGuestPort, data, static_cast<int32_t>(size));
    if (!s_host)
        return 0;
    // The raw packet may change or end the guest's connection, so the connection is looked up only
    // afterwards.
    netnode_Dispatch(s_host, 0, kLoopback, kGuestPort, data, static_cast<int32_t>(size));
    // The same bytes as the messages of the guest's next data packet.
    if (QjConnection* c = netconn_Find(s_host, kLoopback, kGuestPort); c && c->stateList == QJCONN_GUEST) {
        // The cookie is the connection's own and the sequence the next one: the first packet after
        // a join carries 1, the second 2.
        const Bytes d = dataPacket(QJPKT_GUESTDATA, c->ownCookie, ++s_sequence, Bytes(data, data + size));
        netnode_Dispatch(s_host, 0, kLoopback, kGuestPort, d.data(), static_cast<int32_t>(d.size()));
        // Each input starts from the same connection: no jobs, nothing waiting to go.
        if ((c = netconn_Find(s_host, kLoopback, kGuestPort))) {
            // Jobs go first: removing an unfinished one sends a last sub-packet through the
            // connection, and the reset then clears whatever that left in the outgoing list.
            job_RemoveAll(&c->jobs);
            msglist_Reset(c->outgoing);
        }
    } else if (!netconn_Find(s_host, kLoopback, kGuestPort)) {
        // The input ended the guest (a goodbye with its cookie): it joins again.
        const Bytes join = connectRequest(s_host->connectCookie);
        // Without a new join, later inputs would find no connection and the wrapped data would not
        // be tried again.
        netnode_Dispatch(s_host, 0, kLoopback, kGuestPort, join.data(), static_cast<int32_t>(join.size()));
        s_sequence = 0;
    }
    return 0;
}
