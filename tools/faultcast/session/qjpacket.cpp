#include "tools/faultcast/session/qjpacket.h"

#include <cstring>

namespace {

// A cursor over received bytes: every read checks what is left; a failed read leaves
// the cursor failed, so a run of reads is checked once at the end.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, int32_t position)
        : bytes_(bytes)
        , pos_(position)
    {
        if (pos_ < 0 || static_cast<size_t>(pos_) > bytes_.size())
            ok_ = false;
    }
    bool ok() const { return ok_; }
    int32_t position() const { return pos_; }
    int32_t left() const { return ok_ ? static_cast<int32_t>(bytes_.size()) - pos_ : 0; }

    uint8_t u8()
    {
        if (!take(1))
            return 0;
        return bytes_[static_cast<size_t>(pos_ - 1)];
    }
    uint16_t u16()
    {
        if (!take(2))
            return 0;
        const uint8_t* p = &bytes_[static_cast<size_t>(pos_ - 2)];
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t u32()
    {
        if (!take(4))
            return 0;
        const uint8_t* p = &bytes_[static_cast<size_t>(pos_ - 4)];
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
            (static_cast<uint32_t>(p[3]) << 24);
    }
    std::span<const uint8_t> bytes(int64_t n)
    {
        if (n < 0 || n > left()) {
            ok_ = false;
            return {};
        }
        const auto s = bytes_.subspan(static_cast<size_t>(pos_), static_cast<size_t>(n));
        pos_ += static_cast<int32_t>(n);
        return s;
    }
    void copy(uint8_t* out, int32_t n)
    {
        const auto s = bytes(n);
        if (ok_)
            std::memcpy(out, s.data(), s.size());
    }
    // A text up to its zero, which must lie inside the bytes.
    std::string_view text()
    {
        if (!ok_)
            return {};
        const size_t from = static_cast<size_t>(pos_);
        for (size_t i = from; i < bytes_.size(); ++i)
            if (bytes_[i] == 0) {
                pos_ = static_cast<int32_t>(i + 1);
                return {reinterpret_cast<const char*>(bytes_.data() + from), i - from};
            }
        ok_ = false;
        return {};
    }

private:
    bool take(int32_t n)
    {
        if (n > left()) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }
    std::span<const uint8_t> bytes_;
    int32_t pos_;
    bool ok_ = true;
};

// A cursor over an output buffer: a write that does not fit fails the writer.
class Writer {
public:
    explicit Writer(std::span<uint8_t> out)
        : out_(out)
    {}
    bool ok() const { return ok_; }
    int32_t result() const { return ok_ ? pos_ : -1; }

    void u8(uint32_t v)
    {
        if (uint8_t* p = take(1))
            p[0] = static_cast<uint8_t>(v);
    }
    void u16(uint32_t v)
    {
        if (uint8_t* p = take(2)) {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
        }
    }
    void u32(uint32_t v)
    {
        if (uint8_t* p = take(4))
            for (int i = 0; i < 4; ++i)
                p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void bytes(const void* data, size_t n)
    {
        if (n > static_cast<size_t>(INT32_MAX))
            ok_ = false;
        else if (uint8_t* p = take(static_cast<int32_t>(n)); p && n)
            std::memcpy(p, data, n);
    }
    void text(std::string_view t)
    {
        t = t.substr(0, t.find('\0'));
        bytes(t.data(), t.size());
        u8(0);
    }
    void header(uint8_t type)
    {
        u8(QJPKT_FORMAT);
        u8(QJPKT_VERSION);
        u8(0);
        u8(type);
    }

private:
    uint8_t* take(int32_t n)
    {
        if (!ok_ || n > static_cast<int32_t>(out_.size()) - pos_) {
            ok_ = false;
            return nullptr;
        }
        uint8_t* p = out_.data() + pos_;
        pos_ += n;
        return p;
    }
    std::span<uint8_t> out_;
    int32_t pos_ = 0;
    bool ok_ = true;
};

int32_t done(const Reader& r) { return r.ok() ? 0 : -1; }

struct RefusalName {
    int32_t code;
    const char* name;
};
const RefusalName kRefusals[] = {
    {QJERR_UNKNOWN, "UNKNOWN"},
    {QJERR_BADQJID, "BADQJID"},
    {QJERR_BADPASSWORD, "BADPASSWORD"},
    {QJERR_BADCOOKIE, "BADCOOKIE"},
    {QJERR_BADVERSION, "BADVERSION"},
    {QJERR_BADSKYLOOMID, "BADSKYLOOMID"},
    {QJERR_BADLOGINCREDENTIALS, "BADLOGINCREDENTIALS"},
    {QJERR_SESSIONFULL, "SESSIONFULL"},
    {QJERR_SESSIONLOCKED, "SESSIONLOCKED"},
    {QJERR_VALIDATIONABORTED, "VALIDATIONABORTED"},
};

} // namespace

const char* qjpacket_RefusalName(int32_t code)
{
    for (const RefusalName& r : kRefusals)
        if (r.code == code)
            return r.name;
    return nullptr;
}

const char* qjpacket_TypeName(uint8_t type)
{
    switch (type) {
    case QJPKT_GUESTSESSIONINFOREQUEST:
        return "GUESTSESSIONINFOREQUEST";
    case QJPKT_GUESTCONNECTREQUEST:
        return "GUESTCONNECTREQUEST";
    case QJPKT_GUESTDATA:
        return "GUESTDATA";
    case QJPKT_GUESTHEARTBEAT:
        return "GUESTHEARTBEAT";
    case QJPKT_GUESTDISCONNECT:
        return "GUESTDISCONNECT";
    case QJPKT_HOSTSESSIONINFO:
        return "HOSTSESSIONINFO";
    case QJPKT_HOSTCONNECT:
        return "HOSTCONNECT";
    case QJPKT_HOSTDATA:
        return "HOSTDATA";
    case QJPKT_HOSTHEARTBEAT:
        return "HOSTHEARTBEAT";
    case QJPKT_HOSTDISCONNECT:
        return "HOSTDISCONNECT";
    default:
        return nullptr;
    }
}

int32_t qjpacket_ReadHeader(std::span<const uint8_t> packet, QjPacketHeader* out)
{
    if (packet.size() < QJPKT_HEADER || packet[0] != QJPKT_FORMAT || packet[1] != QJPKT_VERSION || packet[3] == 0 ||
        packet[3] > QJPKT_HOSTDISCONNECT)
        return -1;
    out->format = packet[0];
    out->version = packet[1];
    out->flags = packet[2];
    out->type = packet[3];
    return 0;
}

int32_t qjpacket_ReadSessionInfoRequest(std::span<const uint8_t> packet, QjSessionInfoRequest* out)
{
    *out = {};
    Reader r(packet, QJPKT_HEADER);
    out->include = r.u32();
    if (out->include & QJREQ_VERSION)
        out->version = r.u32();
    if (out->include & QJREQ_QJID)
        r.copy(out->qjid, 16);
    return done(r);
}

int32_t qjpacket_ReadConnectRequest(std::span<const uint8_t> packet, QjConnectRequest* out)
{
    *out = {};
    Reader r(packet, QJPKT_HEADER);
    const uint32_t inc = out->include = r.u32();
    if (inc & QJCON_QJID)
        r.copy(out->qjid, 16);
    if (inc & QJCON_PASSWORD)
        out->password = r.text();
    if (inc & QJCON_CONNECTCOOKIE)
        out->connectCookie = r.u32();
    if (inc & QJCON_SESSIONCOOKIE)
        out->sessionCookie = r.u32();
    if (inc & QJCON_GUESTNAME)
        out->guestName = r.text();
    if (inc & QJCON_VERSION)
        out->protocolVersion = r.u32();
    if (inc & QJCON_SKYLOOMID)
        out->skyloomId = r.u32();
    if (inc & QJCON_LOGIN)
        out->login = r.bytes(r.u16());
    if (inc & QJCON_CONNECT)
        out->connect = r.bytes(r.u16());
    if (!r.ok())
        *out = {};
    return done(r);
}

int32_t qjpacket_ReadSessionInfo(std::span<const uint8_t> packet, QjSessionInfo* out)
{
    *out = {};
    Reader r(packet, QJPKT_HEADER);
    const uint32_t inc = out->include = r.u32();
    if (inc & QJINFO_QJID)
        r.copy(out->qjid, 16);
    if (inc & QJINFO_NAME)
        out->name = r.text();
    if (inc & QJINFO_FLAGS)
        out->infoFlags = r.u32();
    if (inc & QJINFO_USERSMAX)
        out->usersMax = r.u32();
    if (inc & QJINFO_USERS)
        out->users = r.u32();
    for (int i = 0; i < 4; ++i)
        if (inc & (QJINFO_USER1 << i))
            out->user[i] = r.u32();
    if (inc & QJINFO_CONNECTCOOKIE)
        out->connectCookie = r.u32();
    if (!r.ok())
        *out = {};
    return done(r);
}

int32_t qjpacket_ReadConnectReply(std::span<const uint8_t> packet, QjConnectReply* out)
{
    *out = {};
    Reader r(packet, QJPKT_HEADER);
    out->cookie = r.u32();
    out->status = r.u8();
    if (out->status == QJCONNECT_SUCCESS)
        out->replyCookie = r.u32();
    else if (out->status == QJCONNECT_FAILURE) {
        out->code = static_cast<int32_t>(r.u32());
        out->detail = r.u32();
    } else if (out->status != QJCONNECT_VALIDATING)
        return -1;
    return done(r);
}

int32_t qjpacket_ReadData(std::span<const uint8_t> packet, QjDataPacket* out)
{
    Reader r(packet, QJPKT_HEADER);
    out->cookie = r.u32();
    out->sequence = r.u32();
    out->ack = r.u32();
    return done(r);
}

int32_t qjpacket_ReadHeartbeat(std::span<const uint8_t> packet, QjHeartbeat* out)
{
    Reader r(packet, QJPKT_HEADER);
    out->cookie = r.u32();
    out->wantReply = r.u8();
    return done(r);
}

int32_t qjpacket_ReadDisconnect(std::span<const uint8_t> packet, uint32_t* cookie)
{
    Reader r(packet, QJPKT_HEADER);
    *cookie = r.u32();
    return done(r);
}

int32_t qjpacket_WriteSessionInfoRequest(std::span<uint8_t> out, const QjSessionInfoRequest& q)
{
    Writer w(out);
    w.header(QJPKT_GUESTSESSIONINFOREQUEST);
    w.u32(q.include);
    if (q.include & QJREQ_VERSION)
        w.u32(q.version);
    if (q.include & QJREQ_QJID)
        w.bytes(q.qjid, 16);
    return w.result();
}

int32_t qjpacket_WriteConnectRequest(std::span<uint8_t> out, const QjConnectRequest& q)
{
    Writer w(out);
    w.header(QJPKT_GUESTCONNECTREQUEST);
    const uint32_t inc = q.include;
    w.u32(inc);
    if (inc & QJCON_QJID)
        w.bytes(q.qjid, 16);
    if (inc & QJCON_PASSWORD)
        w.text(q.password);
    if (inc & QJCON_CONNECTCOOKIE)
        w.u32(q.connectCookie);
    if (inc & QJCON_SESSIONCOOKIE)
        w.u32(q.sessionCookie);
    if (inc & QJCON_GUESTNAME)
        w.text(q.guestName);
    if (inc & QJCON_VERSION)
        w.u32(q.protocolVersion);
    if (inc & QJCON_SKYLOOMID)
        w.u32(q.skyloomId);
    for (const auto& [bit, run] : {std::pair{QJCON_LOGIN, q.login}, std::pair{QJCON_CONNECT, q.connect}})
        if (inc & bit) {
            if (run.size() > 0xFFFF)
                return -1;
            w.u16(static_cast<uint32_t>(run.size()));
            w.bytes(run.data(), run.size());
        }
    return w.result();
}

int32_t qjpacket_WriteSessionInfo(std::span<uint8_t> out, const QjSessionInfo& s)
{
    Writer w(out);
    w.header(QJPKT_HOSTSESSIONINFO);
    const uint32_t inc = s.include;
    w.u32(inc);
    if (inc & QJINFO_QJID)
        w.bytes(s.qjid, 16);
    if (inc & QJINFO_NAME)
        w.text(s.name);
    if (inc & QJINFO_FLAGS)
        w.u32(s.infoFlags);
    if (inc & QJINFO_USERSMAX)
        w.u32(s.usersMax);
    if (inc & QJINFO_USERS)
        w.u32(s.users);
    for (int i = 0; i < 4; ++i)
        if (inc & (QJINFO_USER1 << i))
            w.u32(s.user[i]);
    if (inc & QJINFO_CONNECTCOOKIE)
        w.u32(s.connectCookie);
    return w.result();
}

int32_t qjpacket_WriteConnectReply(std::span<uint8_t> out, const QjConnectReply& r)
{
    Writer w(out);
    w.header(QJPKT_HOSTCONNECT);
    w.u32(r.cookie);
    w.u8(r.status);
    if (r.status == QJCONNECT_SUCCESS)
        w.u32(r.replyCookie);
    else if (r.status == QJCONNECT_FAILURE) {
        w.u32(static_cast<uint32_t>(r.code));
        w.u32(r.detail);
    }
    return w.result();
}

int32_t qjpacket_WriteData(std::span<uint8_t> out, uint8_t type, const QjDataPacket& d)
{
    Writer w(out);
    w.header(type);
    w.u32(d.cookie);
    w.u32(d.sequence);
    w.u32(d.ack);
    return w.result();
}

int32_t qjpacket_WriteHeartbeat(std::span<uint8_t> out, uint8_t type, const QjHeartbeat& h)
{
    Writer w(out);
    w.header(type);
    w.u32(h.cookie);
    w.u8(h.wantReply);
    return w.result();
}

int32_t qjpacket_WriteDisconnect(std::span<uint8_t> out, uint8_t type, uint32_t cookie)
{
    Writer w(out);
    w.header(type);
    w.u32(cookie);
    return w.result();
}

int32_t qjpacket_NextMessage(QjMessageWalk* walk, QjMessage* out)
{
    if (walk->position < 0 || static_cast<size_t>(walk->position) >= walk->packet.size())
        return 0;
    Reader r(walk->packet, walk->position);
    QjMessage m;
    m.offset = walk->position;
    m.flags = r.u8();
    m.type = r.u8();
    // With both length (or both age) bits set the 8-bit field wins.
    int32_t length = 0;
    if (m.flags & QJMSG_LEN8)
        length = r.u8();
    else if (m.flags & QJMSG_LEN16)
        length = r.u16();
    if (m.flags & QJMSG_TAGGED)
        m.tag = r.u16();
    if (m.flags & QJMSG_AGE8)
        m.age = r.u8();
    else if (m.flags & QJMSG_AGE16)
        m.age = r.u16();
    m.headerBytes = r.position() - m.offset;
    m.payload = r.bytes(length);
    if (!r.ok()) {
        walk->position = static_cast<int32_t>(walk->packet.size());
        return -1;
    }
    walk->position = r.position();
    *out = m;
    return 1;
}

int32_t qjpacket_WriteMessage(std::span<uint8_t> out, uint8_t flags, uint8_t type, uint16_t tag, int32_t age,
                              std::span<const uint8_t> payload)
{
    if (payload.size() > 0xFFFF)
        return -1;
    uint8_t f = flags & (QJMSG_UNRELIABLE | QJMSG_OWN | QJMSG_SYSTEM);
    if (!payload.empty())
        f |= payload.size() <= 0xFF ? QJMSG_LEN8 : QJMSG_LEN16;
    if (tag)
        f |= QJMSG_TAGGED;
    if (age >= 0) {
        if (age > 0xFFFF)
            age = 0xFFFF;
        f |= age <= 0xFF ? QJMSG_AGE8 : QJMSG_AGE16;
    }
    Writer w(out);
    w.u8(f);
    w.u8(type);
    if (f & QJMSG_LEN8)
        w.u8(static_cast<uint32_t>(payload.size()));
    else if (f & QJMSG_LEN16)
        w.u16(static_cast<uint32_t>(payload.size()));
    if (f & QJMSG_TAGGED)
        w.u16(tag);
    if (f & QJMSG_AGE8)
        w.u8(static_cast<uint32_t>(age));
    else if (f & QJMSG_AGE16)
        w.u16(static_cast<uint32_t>(age));
    w.bytes(payload.data(), payload.size());
    return w.result();
}

int32_t qjpacket_FindRecord(std::span<const uint8_t> data, std::string_view tag, std::span<const uint8_t>* out)
{
    if (tag.size() != 2)
        return -1;
    Reader r(data, 0);
    while (r.left() > 0) {
        const uint8_t a = r.u8(), b = r.u8();
        const auto bytes = r.bytes(r.u16());
        if (!r.ok())
            return -1;
        if (a == static_cast<uint8_t>(tag[0]) && b == static_cast<uint8_t>(tag[1])) {
            *out = bytes;
            return 0;
        }
        if (a == 'X' && b == 'X' && bytes.empty())
            return -1;
    }
    return -1;
}

int32_t qjpacket_WriteRecord(std::span<uint8_t> out, std::string_view tag, std::span<const uint8_t> bytes)
{
    if (tag.size() != 2 || bytes.size() > 0xFFFF)
        return -1;
    Writer w(out);
    w.bytes(tag.data(), 2);
    w.u16(static_cast<uint32_t>(bytes.size()));
    w.bytes(bytes.data(), bytes.size());
    return w.result();
}

int32_t qjpacket_ReadJobData(std::span<const uint8_t> payload, QjJobData* out)
{
    *out = {};
    Reader r(payload, 0);
    out->kind = r.u8();
    out->tag = r.u16();
    switch (out->kind) {
    case QJJOB_NEW:
        out->jobType = r.u8();
        out->headerLength = r.u32();
        out->bulkLength = r.u32();
        out->bytes = r.bytes(out->headerLength);
        break;
    case QJJOB_END:
    case QJJOB_SERVEREND:
        out->status = static_cast<int8_t>(r.u8());
        break;
    case QJJOB_BULK:
        out->bytes = r.bytes(r.left());
        break;
    case QJJOB_ACK:
        break;
    default:
        return -1;
    }
    if (!r.ok())
        *out = {};
    return done(r);
}

int32_t qjpacket_WriteJobData(std::span<uint8_t> out, const QjJobData& j)
{
    Writer w(out);
    w.u8(j.kind);
    w.u16(j.tag);
    switch (j.kind) {
    case QJJOB_NEW:
        w.u8(j.jobType);
        w.u32(static_cast<uint32_t>(j.bytes.size()));
        w.u32(j.bulkLength);
        w.bytes(j.bytes.data(), j.bytes.size());
        break;
    case QJJOB_END:
    case QJJOB_SERVEREND:
        w.u8(static_cast<uint8_t>(j.status));
        break;
    case QJJOB_BULK:
        w.bytes(j.bytes.data(), j.bytes.size());
        break;
    case QJJOB_ACK:
        break;
    default:
        return -1;
    }
    return w.result();
}
