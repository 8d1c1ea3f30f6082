#pragma once
// The packets of the session library. Every datagram is one packet inside the CRC-32
// framing: a 4-byte header (FORMAT 1, VERSION 2, FLAGS, TYPE) and a body per type.
// Guests send types 1-5, hosts 0x81-0x85. Data packets carry a run of messages, each
// with a small header of its own. Numbers are little-endian, texts zero-terminated.
// Every reader checks each field against the bytes that are there and gives -1 for a
// packet that runs short; every writer is bounded by its buffer and gives -1 when the
// packet does not fit.
#include <cstdint>
#include <span>
#include <string_view>

enum : uint8_t { QJPKT_FORMAT = 1, QJPKT_VERSION = 2 };
constexpr uint32_t QJ_LIBRARY_VERSION = 2;

// Packet types.
enum : uint8_t {
    QJPKT_GUESTSESSIONINFOREQUEST = 1,
    QJPKT_GUESTCONNECTREQUEST = 2,
    QJPKT_GUESTDATA = 3,
    QJPKT_GUESTHEARTBEAT = 4,
    QJPKT_GUESTDISCONNECT = 5,
    QJPKT_HOSTSESSIONINFO = 0x81,
    QJPKT_HOSTCONNECT = 0x82,
    QJPKT_HOSTDATA = 0x83,
    QJPKT_HOSTHEARTBEAT = 0x84,
    QJPKT_HOSTDISCONNECT = 0x85,
};

enum : int32_t {
    QJPKT_HEADER = 4,       // the packet header
    QJPKT_DATA_HEADER = 16, // header, cookie and both sequence numbers of a data packet
    QJPKT_MAX = 1400,       // the largest packet the library sends: one datagram on any link
    QJPKT_RECV_MAX = 2048,  // the largest datagram a node takes in
    QJMSG_HEADER_MAX = 7,   // flags, type, u16 length, u16 tag, u16 age
    QJMSG_MAX_PAYLOAD = QJPKT_MAX - QJPKT_DATA_HEADER - QJMSG_HEADER_MAX, // fits one data packet alone
};

// Include flags of a session-information request.
enum : uint32_t { QJREQ_VERSION = 0x1, QJREQ_QJID = 0x2 };
// Include flags of a connect request.
enum : uint32_t {
    QJCON_QJID = 0x001,
    QJCON_PASSWORD = 0x002,
    QJCON_CONNECTCOOKIE = 0x004,
    QJCON_SESSIONCOOKIE = 0x008,
    QJCON_GUESTNAME = 0x010,
    QJCON_VERSION = 0x020,
    QJCON_SKYLOOMID = 0x040,
    QJCON_LOGIN = 0x080,
    QJCON_CONNECT = 0x100,
};
// Include flags of the session information (user n is QJINFO_USER1 << (n - 1)).
enum : uint32_t {
    QJINFO_QJID = 0x001,
    QJINFO_NAME = 0x002,
    QJINFO_FLAGS = 0x004,
    QJINFO_USERSMAX = 0x008,
    QJINFO_USERS = 0x010,
    QJINFO_USER1 = 0x020,
    QJINFO_CONNECTCOOKIE = 0x200,
    QJINFO_ALL = 0x3FF,
};
// Session information flags.
enum : uint32_t { QJSESS_NEEDQJID = 0x1, QJSESS_NEEDPASSWORD = 0x2, QJSESS_LOCKED = 0x4, QJSESS_NEEDSKYLOOMID = 0x8 };

// Status of the host's verdict.
enum : uint8_t { QJCONNECT_SUCCESS = 0, QJCONNECT_VALIDATING = 1, QJCONNECT_FAILURE = 0xFF };
// Refusal codes of a failed verdict (the same on both sides).
enum : int32_t {
    QJERR_UNKNOWN = -1,
    QJERR_BADQJID = -2,
    QJERR_BADPASSWORD = -3,
    QJERR_BADCOOKIE = -4,
    QJERR_BADVERSION = -5,
    QJERR_BADSKYLOOMID = -6,
    QJERR_BADLOGINCREDENTIALS = -7,
    QJERR_SESSIONFULL = -8,
    QJERR_SESSIONLOCKED = -9,
    QJERR_VALIDATIONABORTED = -10,
};
// The code's name ("BADPASSWORD"), or none for a code outside the table.
const char* qjpacket_RefusalName(int32_t code);
// The type's name ("HOSTCONNECT"), or none.
const char* qjpacket_TypeName(uint8_t type);

// Message flags. 0x01 and 0x02 are the sender's own: the library marks an unreliable
// message with 0x01 (sent once, never tagged).
enum : uint8_t {
    QJMSG_UNRELIABLE = 0x01,
    QJMSG_OWN = 0x02,
    QJMSG_SYSTEM = 0x04,
    QJMSG_LEN8 = 0x08,
    QJMSG_LEN16 = 0x10,
    QJMSG_TAGGED = 0x20,
    QJMSG_AGE8 = 0x40,
    QJMSG_AGE16 = 0x80,
};
// The library's own messages.
enum : uint8_t { QJSYS_PINGREQUEST = 1, QJSYS_PINGREPLY = 2, QJSYS_JOBDATA = 3 };

// Job sub-packet kinds and the largest piece of bulk data in one.
enum : uint8_t { QJJOB_NEW = 0, QJJOB_END = 1, QJJOB_BULK = 2, QJJOB_ACK = 3, QJJOB_SERVEREND = 4 };
enum : int32_t { QJJOB_PIECE = 512 };

struct QjPacketHeader {
    uint8_t format = QJPKT_FORMAT;
    uint8_t version = QJPKT_VERSION;
    uint8_t flags = 0;
    uint8_t type = 0;
};

// Bodies. Texts and byte runs read from a packet point into it (texts end at their zero,
// which the reader found inside the packet); fields absent by the include flags are 0.
struct QjSessionInfoRequest {
    uint32_t include = 0;
    uint32_t version = 0;
    uint8_t qjid[16] = {};
};
struct QjConnectRequest {
    uint32_t include = 0;
    uint8_t qjid[16] = {};
    std::string_view password;
    uint32_t connectCookie = 0;
    uint32_t sessionCookie = 0; // the guest's
    std::string_view guestName;
    uint32_t protocolVersion = 0;
    uint32_t skyloomId = 0;
    std::span<const uint8_t> login;
    std::span<const uint8_t> connect;
};
struct QjSessionInfo {
    uint32_t include = 0;
    uint8_t qjid[16] = {};
    std::string_view name;
    uint32_t infoFlags = 0;
    uint32_t usersMax = 0;
    uint32_t users = 0;
    uint32_t user[4] = {};
    uint32_t connectCookie = 0;
};
struct QjConnectReply {
    uint32_t cookie = 0; // the guest's
    uint8_t status = QJCONNECT_SUCCESS;
    uint32_t replyCookie = 0; // success: the host's cookie for the connection
    int32_t code = 0;         // failure: the refusal code and its detail
    uint32_t detail = 0;
};
struct QjDataPacket {
    uint32_t cookie = 0;   // the receiver's
    uint32_t sequence = 0; // this packet's
    uint32_t ack = 0;      // the highest sequence received from the other side
};
struct QjHeartbeat {
    uint32_t cookie = 0;
    uint8_t wantReply = 0;
};

// 0 and the header for a packet of at least 4 bytes with FORMAT 1, VERSION 2 and a TYPE
// from 1 to 0x85 (FLAGS is not examined; types without a name have no handler); else -1.
[[nodiscard]] int32_t qjpacket_ReadHeader(std::span<const uint8_t> packet, QjPacketHeader* out);
// Bodies from whole packets (header included); 0, or -1 when a field runs past the end.
[[nodiscard]] int32_t qjpacket_ReadSessionInfoRequest(std::span<const uint8_t> packet, QjSessionInfoRequest* out);
[[nodiscard]] int32_t qjpacket_ReadConnectRequest(std::span<const uint8_t> packet, QjConnectRequest* out);
[[nodiscard]] int32_t qjpacket_ReadSessionInfo(std::span<const uint8_t> packet, QjSessionInfo* out);
// Also -1 for a status other than success, validating and failure.
[[nodiscard]] int32_t qjpacket_ReadConnectReply(std::span<const uint8_t> packet, QjConnectReply* out);
[[nodiscard]] int32_t qjpacket_ReadData(std::span<const uint8_t> packet, QjDataPacket* out);
[[nodiscard]] int32_t qjpacket_ReadHeartbeat(std::span<const uint8_t> packet, QjHeartbeat* out);
[[nodiscard]] int32_t qjpacket_ReadDisconnect(std::span<const uint8_t> packet, uint32_t* cookie);

// Whole packets (FLAGS 0); the packet's length, or -1 when it does not fit. Texts are
// written up to their first zero; the data and heartbeat writers take the type (guest
// or host), the connect request and session information follow their include flags.
int32_t qjpacket_WriteSessionInfoRequest(std::span<uint8_t> out, const QjSessionInfoRequest& r);
int32_t qjpacket_WriteConnectRequest(std::span<uint8_t> out, const QjConnectRequest& r);
int32_t qjpacket_WriteSessionInfo(std::span<uint8_t> out, const QjSessionInfo& s);
// 9 bytes for validating, 13 for success, 17 for failure.
int32_t qjpacket_WriteConnectReply(std::span<uint8_t> out, const QjConnectReply& r);
// The 16 bytes in front of a data packet's messages.
int32_t qjpacket_WriteData(std::span<uint8_t> out, uint8_t type, const QjDataPacket& d);
int32_t qjpacket_WriteHeartbeat(std::span<uint8_t> out, uint8_t type, const QjHeartbeat& h);
int32_t qjpacket_WriteDisconnect(std::span<uint8_t> out, uint8_t type, uint32_t cookie);

// One message of a data packet.
struct QjMessage {
    int32_t offset = 0;      // of its first byte in the packet
    int32_t headerBytes = 0; // flags to age
    uint8_t flags = 0;
    uint8_t type = 0;
    uint16_t tag = 0; // 0 when untagged
    int32_t age = 0;  // 0 when absent
    std::span<const uint8_t> payload;
};
// A walk over the messages of a data packet, from offset 16.
struct QjMessageWalk {
    std::span<const uint8_t> packet;
    int32_t position = QJPKT_DATA_HEADER;
};
// 1 and the next message; 0 at the end of the packet; -1 when a message runs past the
// end, which ends the walk (the rest of the packet is dropped).
int32_t qjpacket_NextMessage(QjMessageWalk* walk, QjMessage* out);
// Writes one message: the sender's bits and the system flag are kept from flags, the
// rest follow from the values: a u8 length up to 255 payload bytes, a u16 length above,
// none for no payload; the tag when not 0; the age when not negative (u8 below 256, u16
// above, capped at 65535). Bytes written, or -1 when it does not fit.
int32_t qjpacket_WriteMessage(std::span<uint8_t> out, uint8_t flags, uint8_t type, uint16_t tag, int32_t age,
                              std::span<const uint8_t> payload);

// Login and connect data: records of two tag characters, a u16 length and that many
// bytes, ended by the record "XX" of length 0.
// 0 and the first record with the tag (out: its bytes); -1 when there is none or the
// records run past the data before their end.
int32_t qjpacket_FindRecord(std::span<const uint8_t> data, std::string_view tag, std::span<const uint8_t>* out);
// Writes one record (the end record is tag "XX" with no bytes); bytes written, or -1.
int32_t qjpacket_WriteRecord(std::span<uint8_t> out, std::string_view tag, std::span<const uint8_t> bytes);

// A job sub-packet (the payload of a JOBDATA message).
struct QjJobData {
    uint8_t kind = QJJOB_NEW;
    uint16_t tag = 0;
    uint8_t jobType = 0;            // kind 0
    uint32_t headerLength = 0;      // kind 0
    uint32_t bulkLength = 0;        // kind 0
    int8_t status = 0;              // kinds 1 and 4
    std::span<const uint8_t> bytes; // kind 0: the header; kind 2: the piece of bulk data
};
// 0, or -1 for an unknown kind, a sub-packet that runs short, or a header length beyond
// the bytes that follow.
[[nodiscard]] int32_t qjpacket_ReadJobData(std::span<const uint8_t> payload, QjJobData* out);
// Bytes written, or -1.
int32_t qjpacket_WriteJobData(std::span<uint8_t> out, const QjJobData& j);
