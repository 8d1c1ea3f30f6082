/*
 * Writes a readable account of packets and events to a node's log. netlog_Packet adds the peer's
 * name and the time and calls netlog_Format, which writes a head line, decodes the body by packet
 * type and ends with an empty line. Its output passes line by line through Lines to a sink, here
 * the one that appends to the log file. netlog_Line and netlog_Stopped append to the same file
 * directly. The entry points that take the node's log name check netlog_On first, so a node
 * without a log costs little.
 */
#include "tools/faultcast/session/netlog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "tools/faultcast/session/guid.h"
#include "tools/faultcast/session/netconn.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/session/netnode.h"
#include "tools/faultcast/session/qjfile.h"
#include "tools/faultcast/session/qjpacket.h"

namespace {

const char kIndent[] = "        ";                                     // 8: a packet's lines
// 19 is the 8 of kIndent, 8 digits of offset and the 3 characters of " : ", which puts further
// fields exactly under the first.
const char kMore[] = "                   ";                            // 19: further fields, under the first
const char kHashes[] = "############################################"; // 44

// Lines built with printf formats.
class Lines {
public:
    Lines(NetLogSink sink, void* user)
        : sink_(sink)
        , user_(user)
    {}
    // The attribute counts the hidden this as argument 1, so the format is 2 and its values start
    // at 3.
    void put(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[512];
        va_list ap;
        va_start(ap, format);
        // A line longer than 511 characters is cut. The buffer lives only for this call, so a sink
        // that wants to keep the text has to copy it.
        std::vsnprintf(line, sizeof line, format, ap);
        va_end(ap);
        sink_(user_, line);
    }

private:
    NetLogSink sink_;
    void* user_;
};

// Shows the 32 bits as a signed number on every platform: 0xFFFFFFFF prints as -1. Without the
// step through int32_t a 64-bit long would print 4294967295.
long asLong(uint32_t v) { return static_cast<long>(static_cast<int32_t>(v)); }

// A peer's text as a log shows it: its control characters as "." so that it can never
// break a line or fake one.
std::string shown(std::string_view t)
{
    std::string out(t);
    for (char& ch : out)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            ch = '.';
    return out;
}

// Here user is the log file's name, which netlog_Packet passes along with this sink.
void fileSink(void* user, const char* line) { qjfile_AppendLine(static_cast<const char*>(user), line); }

void idLine(Lines& out, const uint8_t* id)
{
    char text[GUID_TEXT];
    guid_Format(id, text, sizeof text);
    out.put("%sqjid=[%s]", kMore, text);
}

void sessionInfoRequest(Lines& out, std::span<const uint8_t> p)
{
    QjSessionInfoRequest r;
    // A body that cannot be read adds no lines; the head lines from netlog_Format still stand. The
    // other body writers do the same.
    if (qjpacket_ReadSessionInfoRequest(p, &r) != 0)
        return;
    // The 4 is the offset of the body, right after the four header bytes.
    out.put("%s%8.8ld : qjnode_sessioninforequestincludeflags=$%8.8lx", kIndent, 4L,
            static_cast<unsigned long>(r.include));
    if (r.include & QJREQ_VERSION)
        out.put("%sqjversion=%ld", kMore, asLong(r.version));
    if (r.include & QJREQ_QJID)
        idLine(out, r.qjid);
}

void connectRequest(Lines& out, std::span<const uint8_t> p)
{
    QjConnectRequest r;
    if (qjpacket_ReadConnectRequest(p, &r) != 0)
        return;
    // Only fields whose bit is set are printed, so a field the packet lacks is not shown as a zero
    // or an empty text.
    const uint32_t inc = r.include;
    out.put("%s%8.8ld : qjnode_connectincludeflags=$%8.8lx", kIndent, 4L, static_cast<unsigned long>(inc));
    if (inc & QJCON_QJID)
        idLine(out, r.qjid);
    // The session password stays out of the log.
    if (inc & QJCON_CONNECTCOOKIE)
        out.put("%sconnect_cookie=%ld", kMore, asLong(r.connectCookie));
    if (inc & QJCON_SESSIONCOOKIE)
        out.put("%ssession_cookie=%ld", kMore, asLong(r.sessionCookie));
    if (inc & QJCON_GUESTNAME)
        out.put("%sguestname=\"%s\"", kMore, shown(r.guestName).c_str());
    if (inc & QJCON_VERSION)
        out.put("%sapp_network_protocol_version=%ld", kMore, asLong(r.protocolVersion));
    if (inc & QJCON_SKYLOOMID)
        out.put("%sskyloomid=%ld", kMore, asLong(r.skyloomId));
    // Login and connect data are logged by size alone, not by content.
    if (inc & QJCON_LOGIN)
        out.put("%slogin in data (%ld bytes)", kMore, static_cast<long>(r.login.size()));
    if (inc & QJCON_CONNECT)
        out.put("%sconnect data (%ld bytes)", kMore, static_cast<long>(r.connect.size()));
}

void sessionInfo(Lines& out, std::span<const uint8_t> p)
{
    QjSessionInfo s;
    if (qjpacket_ReadSessionInfo(p, &s) != 0)
        return;
    const uint32_t inc = s.include;
    out.put("%s%8.8ld : qjnode_sessionincludeflags=$%8.8lx", kIndent, 4L, static_cast<unsigned long>(inc));
    if (inc & QJINFO_QJID)
        idLine(out, s.qjid);
    if (inc & QJINFO_NAME)
        out.put("%ssessionname=\"%s\"", kMore, shown(s.name).c_str());
    if (inc & QJINFO_FLAGS) {
        // Each flag has a fixed place, with a dot when it is off: a session that needs an id and
        // is locked shows "N.L". The last 0 ends the string.
        const char letters[4] = {s.infoFlags & QJSESS_NEEDQJID ? 'N' : '.',
                                 s.infoFlags & QJSESS_NEEDPASSWORD ? 'P' : '.', s.infoFlags & QJSESS_LOCKED ? 'L' : '.',
                                 0};
        out.put("%ssessioninfoflags=\"%s\"", kMore, letters);
    }
    if (inc & QJINFO_USERSMAX)
        out.put("%snum_users_max=%ld", kMore, asLong(s.usersMax));
    if (inc & QJINFO_USERS)
        out.put("%snum_users=%ld", kMore, asLong(s.users));
    // Relies on the four user bits being adjacent, from QJINFO_USER1 upward: i = 2 tests the third
    // bit and prints user3.
    for (int i = 0; i < 4; ++i)
        if (inc & (QJINFO_USER1 << i))
            out.put("%suser%d=%ld", kMore, i + 1, asLong(s.user[i]));
    if (inc & QJINFO_CONNECTCOOKIE)
        out.put("%sconnect_cookie=%ld", kMore, asLong(s.connectCookie));
}

void connectReply(Lines& out, std::span<const uint8_t> p)
{
    QjConnectReply r;
    if (qjpacket_ReadConnectReply(p, &r) != 0)
        return;
    // Only a success shows the reply cookie, and only a failure shows a code.
    if (r.status == QJCONNECT_SUCCESS)
        out.put("%s%8.8ld : session_cookie=%ld, SUCCESS, reply_session_cookie=%ld", kIndent, 4L, asLong(r.cookie),
                asLong(r.replyCookie));
    else if (r.status == QJCONNECT_VALIDATING)
        out.put("%s%8.8ld : session_cookie=%ld, VALIDATING", kIndent, 4L, asLong(r.cookie));
    else {
        const char* name = qjpacket_RefusalName(r.code);
        // Declared outside the if because name may point into it until the line is written. A code
        // 99 without a name would print as "<99>".
        char unknown[24];
        if (!name) {
            std::snprintf(unknown, sizeof unknown, "<%ld>", static_cast<long>(r.code));
            name = unknown;
        }
        out.put("%s%8.8ld : session_cookie=%ld, FAILURE, qjnode_connecterror=%ld \"%s\"", kIndent, 4L, asLong(r.cookie),
                static_cast<long>(r.code), name);
    }
}

void hexDump(Lines& out, int32_t offset, std::span<const uint8_t> bytes)
{
    // One line for 16 bytes, none for an empty payload. 18 bytes at offset 40 give a line at 40
    // and one at 56, the second with 2 bytes and 14 blank places.
    for (size_t at = 0; at < bytes.size(); at += 16) {
        std::string hex, text;
        for (size_t i = at; i < at + 16; ++i) {
            if (i < bytes.size()) {
                char b[4];
                std::snprintf(b, sizeof b, "%2.2x ", bytes[i]);
                hex += b;
                // Only printable ASCII is shown as itself, so a payload cannot break the line.
                text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
            } else {
                hex += "   "; // a short last line keeps the characters in their column
            }
        }
        out.put("%s%8.8ld : %s    [%s]", kIndent, static_cast<long>(offset + static_cast<int32_t>(at)), hex.c_str(),
                text.c_str());
    }
}

void messages(Lines& out, const QjNode* node, std::span<const uint8_t> p)
{
    QjMessageWalk walk{p};
    QjMessage m;
    // Any result but 1 ends the walk, and the messages before that point are already logged.
    for (long n = 1; qjpacket_NextMessage(&walk, &m) == 1; ++n) {
        static const struct {
            uint8_t bit;
            const char* letters;
        } kFlags[] = {{QJMSG_AGE16, "WA "}, {QJMSG_AGE8, "BA "}, {QJMSG_TAGGED, "TG "},
                      {QJMSG_LEN16, "WS "}, {QJMSG_LEN8, "BS "}, {QJMSG_SYSTEM, "SY "}};
        std::string flags;
        // A flag that is off takes the same three characters, so the names line up. A tagged
        // message with an 8-bit length reads ".. .. TG .. BS .. ".
        for (const auto& f : kFlags)
            flags += m.flags & f.bit ? f.letters : ".. ";
        char name[64];
        netnode_MessageName(node, m.flags, m.type, name, sizeof name);
        char extra[64] = "";
        // Length of the tag text, after which the age is written. It stays 0 without a tag, so the
        // age then starts the text. The longest tag text, for 65535, is 16 characters and leaves
        // ample room.
        int used = 0;
        if (m.flags & QJMSG_TAGGED)
            used = std::snprintf(extra, sizeof extra, "  (MSGTAG=%ld)", static_cast<long>(m.tag));
        if (m.flags & (QJMSG_AGE8 | QJMSG_AGE16))
            std::snprintf(extra + used, sizeof extra - static_cast<size_t>(used), "  age=%ld",
                          static_cast<long>(m.age));
        out.put("%s%8.8ld : %3.3ld - %s\"%s\", %ld + %ld bytes%s", kIndent, static_cast<long>(m.offset), n,
                flags.c_str(), name, static_cast<long>(m.headerBytes), static_cast<long>(m.payload.size()), extra);
        // The dump's offsets start where the payload does, behind the message's own header.
        hexDump(out, m.offset + m.headerBytes, m.payload);
    }
}

} // namespace

// An empty log name counts as no log. Callers use this to skip the work of preparing text that
// would not be written.
int32_t netlog_On(const QjNode* node)
{
    return node && (node->flags & QJNODE_NETLOG) && node->logName && node->logName[0] ? 1 : 0;
}

void netlog_Format(const QjNode* node, int32_t sent, const char* peer, const char* stamp, std::span<const uint8_t> p,
                   NetLogSink sink, void* user)
{
    Lines out(sink, user);
    // The type is the fourth byte. A packet too short to have one counts as type 0 and so as the
    // guest's.
    const uint8_t type = p.size() >= 4 ? p[3] : 0;
    // The node's role follows from who sends this type.
    const bool fromGuest = type < 0x80;
    // Types below 0x80 are sent by guests, so a node that receives one is the host, and a node
    // that sends one is the guest.
    const char* role = sent ? (fromGuest ? "Guest" : "Host") : (fromGuest ? "Host" : "Guest");
    char bytes[32];
    if (p.size() == 1)
        std::snprintf(bytes, sizeof bytes, " 1 byte");
    else
        std::snprintf(bytes, sizeof bytes, " %ld bytes", static_cast<long>(p.size()));
    out.put("%s%s%s%s%s \"%s\".  [%s]", kIndent, role, sent ? " sent" : " received", bytes, sent ? " to" : " from",
            peer ? peer : "", stamp ? stamp : "");
    // A shorter packet has no full header to decode and gets only the head line and the closing
    // empty line.
    if (p.size() >= 4) {
        const char* name = qjpacket_TypeName(type);
        char unknown[16];
        // An unnamed type is shown by its number: 0x7F as "<$7f>". It still gets the header line,
        // while the switch below adds nothing for a type it does not list.
        if (!name) {
            std::snprintf(unknown, sizeof unknown, "<$%2.2lx>", static_cast<unsigned long>(type));
            name = unknown;
        }
        out.put("%s%8.8ld : FORMAT=%ld, VERSION=%ld, FLAGS=$%2.2lx, TYPE=<<<<%s>>>>", kIndent, 0L,
                static_cast<long>(p[0]), static_cast<long>(p[1]), static_cast<unsigned long>(p[2]), name);
        switch (type) {
        case QJPKT_GUESTSESSIONINFOREQUEST:
            sessionInfoRequest(out, p);
            break;
        case QJPKT_GUESTCONNECTREQUEST:
            connectRequest(out, p);
            break;
        case QJPKT_HOSTSESSIONINFO:
            sessionInfo(out, p);
            break;
        case QJPKT_HOSTCONNECT:
            connectReply(out, p);
            break;
        case QJPKT_GUESTDATA:
        case QJPKT_HOSTDATA: {
            // The two formats take the same arguments in the same order. Only the labels change
            // places, because d.sequence belongs to the sender and d.ack to the other side.
            QjDataPacket d;
            if (qjpacket_ReadData(p, &d) != 0)
                break;
            // In packet order: the guest's sequence first in its own packets, the host's in the host's.
            out.put(type == QJPKT_GUESTDATA ? "%s%8.8ld : session_cookie=%ld, c#=%ld, s#=%ld"
                                            : "%s%8.8ld : session_cookie=%ld, s#=%ld, c#=%ld",
                    kIndent, 4L, asLong(d.cookie), asLong(d.sequence), asLong(d.ack));
            messages(out, node, p);
            break;
        }
        case QJPKT_GUESTHEARTBEAT:
        case QJPKT_HOSTHEARTBEAT: {
            QjHeartbeat h;
            if (qjpacket_ReadHeartbeat(p, &h) != 0)
                break;
            // The guest's line has blanks around the equals sign and the host's has none, so a
            // search through a log has to allow for both.
            if (type == QJPKT_GUESTHEARTBEAT)
                out.put("%s%8.8ld : session_cookie=%ld, want_reply = %s", kIndent, 4L, asLong(h.cookie),
                        h.wantReply ? "TRUE" : "FALSE");
            else
                out.put("%s%8.8ld : session_cookie=%ld, want_reply=%s", kIndent, 4L, asLong(h.cookie),
                        h.wantReply ? "TRUE" : "FALSE");
            break;
        }
        case QJPKT_GUESTDISCONNECT:
        case QJPKT_HOSTDISCONNECT: {
            uint32_t cookie = 0;
            if (qjpacket_ReadDisconnect(p, &cookie) == 0)
                out.put("%s%8.8ld : session_cookie=%ld", kIndent, 4L, asLong(cookie));
            break;
        }
        default:
            break;
        }
    }
    // Ends every entry, including one whose body could not be read. The empty text goes through
    // "%s" because compilers warn about an empty format.
    out.put("%s", "");
}

void netlog_Packet(const QjNode* node, int32_t sent, uint32_t address, uint32_t port, const uint8_t* packet,
                   int32_t length)
{
    // The length is checked before the cast to size_t, which would turn -1 into a huge size.
    if (!netlog_On(node) || !packet || length < 0)
        return;
    char peer[64], stamp[64];
    netconn_Name(node, address, port, peer, sizeof peer);
    netlib_TimeStamp(stamp, sizeof stamp);
    // The log name serves as the sink's user pointer and is used only during this call.
    netlog_Format(node, sent, peer, stamp, {packet, static_cast<size_t>(length)}, fileSink, node->logName);
}

void netlog_Line(const QjNode* node, const char* format, ...)
{
    if (!netlog_On(node))
        return;
    char line[512];
    va_list ap;
    va_start(ap, format);
    // Cut at 511 characters, as in Lines::put.
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    qjfile_AppendLine(node->logName, line);
}

void netlog_Stopped(const QjNode* node)
{
    // Has to run while the node still has its log flag and name, since each netlog_Line below
    // checks them again.
    if (!netlog_On(node))
        return;
    char stamp[64];
    netlib_TimeStamp(stamp, sizeof stamp);
    netlog_Line(node, "%s", "");
    netlog_Line(node, "%s", kHashes);
    netlog_Line(node, "Net log stopped on %s", stamp);
    netlog_Line(node, "%s", kHashes);
    netlog_Line(node, "%s", "");
}
