#pragma once
// Connections of a node, one per peer: on the node's connection list and on exactly one
// of its five state lists. Records come from the node's pool of preallocated records
// while it has free ones, else they are tagged blocks "_QJNODE_CONNECTION".
#include <cstdint>

#include "tools/faultcast/session/job.h"

struct QjNode;
struct QJMSG_LIST;

// State lists.
enum : int32_t {
    QJCONN_VALIDATING = 1, // host: the application decides later
    QJCONN_GUEST = 2,      // host: a connected guest
    QJCONN_CONNECTING = 3, // guest: asking a host
    QJCONN_CONNECTED = 4,  // guest: connected to a host
    QJCONN_ENDED = 5,      // both: over, destroyed by the node's next update
};
// Guest-side status.
enum : int32_t { QJCONN_STATUS_CONNECTING = 1, QJCONN_STATUS_CONNECTED = 2, QJCONN_STATUS_ENDED = -1 };
// Record flags.
enum : uint32_t {
    QJCONN_POOLED = 1,
    QJCONN_ALLOCATED = 2,
    QJCONN_INUSE = 4,
    QJCONN_FREE = 8,
    QJCONN_DYING = 16,
    QJCONN_REAP = 32, // ended before the node's update began: that update destroys it
};
// The error of a guest connection whose host fell silent or never answered; the
// refusal codes of the host are -1 to -10 (qjpacket.h), a goodbye is 0.
enum : int32_t { QJCONN_TIMEDOUT = -11 };

struct QjConnection {
    QjNode* node;
    QjConnection* prev; // the node's connection list (the pool's free list while free)
    QjConnection* next;
    QjConnection* statePrev;
    QjConnection* stateNext;
    int32_t stateList; // QJCONN_VALIDATING ... QJCONN_ENDED
    uint32_t recordFlags;
    int32_t poolIndex; // -1 for an allocated record
    uint32_t serial;
    uint32_t visit;   // the node's update pass that last handled it
    uint32_t address; // the peer
    uint32_t port;
    int32_t status;       // guest side
    int32_t error;        // of a failure: the refusal code, QJCONN_TIMEDOUT, or 0 for a goodbye
    uint32_t errorDetail; // the host's detail value
    uint32_t connectCookie;
    uint32_t attemptStarted; // the connect attempt: when it began (renewed while validating)
    uint32_t attemptSent;    // and when the request last went
    uint32_t ownCookie;      // carried by every packet the peer sends on this connection
    uint32_t peerCookie;     // carried by every packet sent to the peer
    char* guestName;
    uint32_t made, ended, lastHeard, lastHeartbeatSent, lastHeartbeatReceived;
    uint32_t highestReceived; // sequence of the peer's data packets
    uint32_t sequence;        // of the last data packet sent
    uint32_t lastDataSent;
    uint32_t progress; // host: packets that came with the host's cookie (the guest has its verdict)
    QJMSG_LIST* outgoing;
    uint8_t* loginData;
    int32_t loginLength;
    uint8_t* connectData;
    int32_t connectLength;
    int32_t pendingPings;
    uint32_t pingTime; // ms of the last ping answered
    QjJobList jobs;
    uint64_t bytesSent; // framing words included
    uint64_t bytesReceived;
    void* user; // the application's
};

// What a new connection starts with.
struct QjConnRequest {
    int32_t stateList = QJCONN_GUEST;
    uint32_t address = 0;
    uint32_t port = 0;
    const char* guestName = nullptr;
    const uint8_t* login = nullptr;
    int32_t loginLength = 0;
    const uint8_t* connect = nullptr;
    int32_t connectLength = 0;
};

// A connection on its state list, with the next connection serial, times now, empty
// counters and a new outgoing message list; texts and data copied into blocks of their
// own. None when memory runs out (the node is left as it was).
[[nodiscard]] QjConnection* netconn_Create(QjNode* node, const QjConnRequest* request);
// Closes it, unlinks it, calls the removed callback and frees what it holds; a pooled
// record goes back to the pool.
void netconn_Destroy(QjConnection* connection);
// Says goodbye as its state requires (validating: the refusal VALIDATIONABORTED three
// times; a guest of the host: three host disconnects; connected to a host: three guest
// disconnects, then the failed callback with error 0), drops its jobs and moves it to
// the ended list.
void netconn_Close(QjConnection* connection);
// The live (not ended) connection with that peer, or none.
QjConnection* netconn_Find(QjNode* node, uint32_t address, uint32_t port);
// Moves it to another state list, keeping the lists' counts and the host's number of
// guests.
void netconn_Move(QjConnection* connection, int32_t stateList);
// Queues a message for the next data packet: 0, or -1 when the connection is not
// connected (a guest of the host or connected to a host), the payload is longer than
// QJMSG_MAX_PAYLOAD or the list refuses it. Reliability 0 sends it once, untagged.
int32_t netconn_SendMessage(QjConnection* connection, uint8_t type, uint8_t flags, int32_t reliability,
                            const void* payload, int32_t length);
// Sends a ping request (the tick now) and counts it pending; 0 or -1. The node's ping
// callback gets the round trip when the answer comes.
int32_t netconn_Ping(QjConnection* connection);
// Starts a job that moves header and bulk to the other side; the job, or none.
QJJOB_ENTRY* netconn_StartJob(QjConnection* connection, uint8_t type, const void* header, int32_t headerLength,
                              const void* bulk, int32_t bulkLength);
// The host's decision on a validating connection: accepting makes it a guest, answers
// success and calls the established callback; refusing answers BADLOGINCREDENTIALS with
// the detail and ends it. 0, or -1 when it is not validating.
int32_t netconn_Accept(QjConnection* connection);
int32_t netconn_Refuse(QjConnection* connection, uint32_t detail);
// The peer's name for logs: "127.0.0.1:$1f90", or "<unknown>" without a socket.
void netconn_Name(const QjNode* node, uint32_t address, uint32_t port, char* out, int32_t size);
