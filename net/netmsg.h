#pragma once
// The game protocol's message layer: each sender's outgoing queue, packets of framed
// messages, reliable delivery by acknowledgement and resending, duplicate suppression,
// dispatch by type, and the loopback pair of the hosting machine. Main thread only.
//
// Packet: u32 sequence, u32 acknowledgement (highest sequence received), then frames.
// Frame: u8 flags (0x20 reliable; 0x80 u8 length, 0x40 u16 length, neither: no payload),
// u8 type, the length, u16 reliable sequence when reliable, the payload (at most 2048).
#include <cstdint>

struct ClientSlot;

enum {
    NETMSG_QUEUE_ENTRIES = 256,
    NETMSG_MAX_PAYLOAD = 2048,
    NETMSG_WINDOW = 127,
    NETMSG_PACKET_HEADER = 8,
    NETMSG_PACKET_TARGET = 1024, // a packet is closed once it passes this
    NETMSG_PACKET_MAX = 4096,    // room that always holds one built packet
    NETMSG_RECV_BUFFER = 8192,
    NETMSG_LOOPBACK_SIZE = 8192,
    NETMSG_RELIABLE_WRAP = 32000, // after this the reliable sequence restarts at 1
    NETMSG_JOIN_HEADER = 28,
    NETMSG_JOIN_MAX_LOBBY = 2048,
};
// A packet whose sequence is this far or more ahead of the highest one received is dropped.
constexpr uint32_t NETMSG_SEQUENCE_JUMP = 0x10000;
// A packet more than this far ahead is read only when the next one continues from it
// (within this step again): one datagram alone cannot move the highest received far.
constexpr uint32_t NETMSG_SEQUENCE_STEP = 64;

enum : uint8_t { NETMSG_F_RELIABLE = 0x20, NETMSG_F_LEN16 = 0x40, NETMSG_F_LEN8 = 0x80 };
enum : int16_t { NETMSG_UNTIL_ACKED = -1 };

struct NetMeter {
    uint32_t bytesSent, bytesRecv, periodBytesSent, periodBytesRecv;
    uint32_t packetsSent, packetsRecv, periodPacketsSent, periodPacketsRecv;
};

struct NetRecvWindow {
    uint16_t write;
    uint16_t ring[NETMSG_WINDOW];
};

struct NetMsgEntry {
    int16_t prev, next;   // links of the list that holds it; -1 none
    uint32_t firstPacket; // packet that carried it first; 0 while not yet sent
    uint16_t relSeq;
    int16_t sendCount; // -1 until acknowledged, else packets still to carry it
    uint16_t length;
    uint8_t type;
    uint8_t inUse;
    uint32_t flags; // bit 0 reliable
    uint8_t payload[NETMSG_MAX_PAYLOAD];
};

struct NetMsgList {
    int16_t first, last;
    uint32_t count;
};

// One direction pair between two machines: what we send and what we know of the peer.
struct NetMsgQueue {
    NetMsgList freeList;
    NetMsgList sendList;  // in the order queued
    uint8_t blocked;      // a must-deliver message found no room: nothing queued or sent until reset
    uint8_t ackNow;       // a reliable message arrived: the next flush sends even an empty packet
    uint16_t relSeq;      // last reliable sequence given, 1..32000
    uint32_t packetSeq;   // sequence of the next packet sent; 1 after reset
    uint32_t highestRecv; // newest packet accepted from the peer; 0 after reset
    uint32_t farPacket;   // a packet far ahead, read only once the next one confirms it; 0 none
    NetRecvWindow window;
    NetMsgEntry entries[NETMSG_QUEUE_ENTRIES];
    NetMeter meter;
    uint32_t owner; // given at reset, never read here
};

// A handler reads its payload in place and must check the length itself.
using NetMsgHandler = void (*)(ClientSlot* slot, const uint8_t* payload, int32_t length);
struct MsgHandlerRow {
    uint32_t type;
    const void* context; // the same non-null value in every row; null ends the table
    NetMsgHandler handler;
    uint32_t zero;
};
struct NetHandlerIndex {
    const MsgHandlerRow** rows; // index = type; null where no row
    int32_t count;              // largest type + 1
};

extern int32_t netmsg_ShowBadPackets; // "/BADPACKETS"

// The join data block: 28 bytes from the pre-game code, u16 lobby length, lobby data.
extern uint8_t netmsg_JoinData[30 + NETMSG_JOIN_MAX_LOBBY];
extern int32_t netmsg_JoinDataSize;

// The hosting machine's loopback pair; each holds at most one packet (length 0 = empty).
struct NetLoopback {
    uint32_t length;
    uint8_t data[NETMSG_LOOPBACK_SIZE];
};
extern NetLoopback netmsg_ToServer; // client to server
extern NetLoopback netmsg_ToClient; // server to client
extern NetMeter netmsg_Traffic;     // packets through the wrappers below

// The web panel's cookie data that the game-start set-up read: which 1 the "SL*" data,
// 0 the "PUB*" data; cut to 2048 bytes, a null or empty one clears it.
void netmsg_SetLobbyData(int32_t which, const void* data, int32_t length);
// Stores the 28-byte record; with session flags bit 0x400 attaches the lobby data ("SL*" when
// bit 0 is set, else "PUB*") behind its u16 length. The size becomes 30 + that length.
void netmsg_ApplySessionInfo(const uint8_t* record, uint32_t sessionFlags);

// Everything cleared, all entries free, packet sequence 1, not blocked.
void netmsg_ResetQueue(NetMsgQueue* q, uint32_t owner);
// 0 queued (or dropped by a blocked queue); -1 refused: payload over 2048, bad arguments,
// or no entry to take (a send count of -1 then blocks the queue for good).
int32_t netmsg_Queue(NetMsgQueue* q, int32_t type, int32_t reliable, int32_t sendCount, const void* payload,
                     int32_t length);
// Writes one frame (the length field chosen from length; flags: 0x20 or 0) into buf;
// the bytes written, or -1 when it does not fit in room or length is over 2048.
[[nodiscard]] int32_t netmsg_EncodeHeader(uint8_t* buf, int32_t room, uint32_t flags, int32_t type, uint16_t relSeq,
                                          const void* payload, int32_t length);
// For each entry copied into a packet: first packet noted, send count stepped.
void netmsg_MarkSent(NetMsgQueue* q, int32_t entry);
// Frees every sent entry whose first packet is not above the acknowledgement (an entry
// rides every packet from its first until it is freed). An acknowledgement of a packet
// that never went out (0, or not below the queue's packet sequence) frees nothing.
void netmsg_ReleaseAcked(NetMsgQueue* q, uint32_t ack);
int32_t netmsg_SeenReliable(const NetRecvWindow* w, uint16_t seq);
void netmsg_RememberReliable(NetRecvWindow* w, uint16_t seq);

// Builds the queue's next packet into buf; its length, or 0 when nothing is to be sent
// (no message and acknowledge-now clear, or a blocked queue). Entries are marked sent.
// A packet closes after the message that passes 1024 bytes, or before a 128th reliable
// message (more than the peer's window could tell apart from their resends).
[[nodiscard]] int32_t netmsg_BuildPacket(NetMsgQueue* q, uint8_t* buf, int32_t room);
// After the transport took (sent != 0) or refused the built packet: the sequence steps only
// when sent; acknowledge-now is cleared.
void netmsg_PacketDone(NetMsgQueue* q, int32_t sent);
// Reads one received packet: ignored when under 8 bytes, dropped when its sequence is not
// above the highest received or jumps NETMSG_SEQUENCE_JUMP or more ahead, and held back
// (dropped, remembered) when it jumps more than NETMSG_SEQUENCE_STEP ahead until a next
// packet within a step of it confirms the jump; then acknowledged entries are freed and
// the messages dispatched. A frame that runs past the datagram or declares over 2048
// bytes ends the reading. The messages dispatched, or -1 when dropped.
int32_t netmsg_ReadPacket(NetMsgQueue* q, const NetHandlerIndex* index, ClientSlot* slot, const uint8_t* data,
                          int32_t length);

// Builds the index from a table ended by a null context (null table: frees it); rows with
// types above 255 can never arrive and are left out. 0, or -1 when no memory.
int32_t netmsg_BuildHandlerIndex(NetHandlerIndex* index, const MsgHandlerRow* table);
const MsgHandlerRow* netmsg_FindHandler(const NetHandlerIndex* index, uint32_t type);

// Client keep-alive: more than 30 s since a packet arrived and 15 s since the last
// keep-alive (or arrival) queues message 2 {u32 now, u8 1}; 1 when queued.
int32_t netmsg_KeepAlive(NetMsgQueue* q, uint32_t nowMs, uint32_t lastRecvMs, uint32_t* lastKeepAliveMs);

// Transport wrappers: the only place where the loopback and the driver meet.
// "Hosting" is net_OwnsSimulation; "multiplayer on" is net_MultiplayerGame.
int32_t netmsg_SendPacket(const uint8_t* data, int32_t length);
// 0 and the packet; -2 none waiting; -1 too large for size (nothing copied).
[[nodiscard]] int32_t netmsg_Receive(uint8_t* buf, int32_t size, int32_t* outLength, uint32_t* outSender,
                                     int32_t* outLocal);
[[nodiscard]] int32_t netmsg_ServerReceive(uint8_t* buf, int32_t size, int32_t* outLength, uint32_t* outSender,
                                           int32_t* outLocal);
int32_t netmsg_ServerSendPacket(uint32_t clientId, const uint8_t* data, int32_t length);
// Empties one side of the loopback pair.
void netmsg_ClearLoopback(NetLoopback* side);

void netmeter_AddSent(NetMeter* m, uint32_t bytes);
void netmeter_AddReceived(NetMeter* m, uint32_t bytes);
void netmeter_Snapshot(NetMeter* m);
void netmeter_Reset(NetMeter* m);

// "/BADPACKETS": the network DLL's unknown-packet counters on screen.
void netmsg_DrawUnknownPacketCounts();
