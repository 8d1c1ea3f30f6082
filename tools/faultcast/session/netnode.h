#pragma once
// Session library nodes: one endpoint each, a UDP socket with the sessions it has heard
// of (as a guest) and the connections it holds (as host or guest), its parameters and
// callbacks, on the library's list of nodes.
//
// Threads: the application thread makes, updates and destroys nodes and owns every list.
// A worker thread attached with parameter 24 receives datagrams (netnode_Pump) under
// side 1 of the node's receive-queue lock, answers session-information requests and
// heartbeats at once, and queues the rest for the application's netnode_Update. Every
// operation below holds side 0 of that lock while it runs, so the two never meet inside
// a node; callbacks run inside them and may call them again (but not netnode_Destroy or
// parameter 24). The heartbeat callback of a host's heartbeat runs on the worker thread.
#include <cstdint>

#include "tools/faultcast/session/job.h"
#include "tools/faultcast/session/lock.h"
#include "tools/faultcast/session/qjlist.h"
#include "tools/faultcast/session/qjpacket.h"

struct QJSOCKET;
struct QJQUEUE;
struct VxThread;
struct QjConnection;
struct QjSession;
struct QjNode;

// Node flags.
enum : uint32_t {
    QJNODE_POOLORDER = 0x0001,      // keep the connection list in pool order
    QJNODE_HASQJID = 0x0002,        // the QJ id is set
    QJNODE_NEEDQJID = 0x0004,       // a guest's QJ id must match (with QJNODE_HASQJID)
    QJNODE_NEEDSKYLOOMID = 0x0008,  // a guest's skyloomid must match
    QJNODE_NEEDPASSWORD = 0x0010,   // a guest must give the host password (when there is one)
    QJNODE_LOCKED = 0x0020,         // the session takes no new guests
    QJNODE_FREEPOOLORDER = 0x0040,  // keep the pool's free list in pool order
    QJNODE_IGNOREREQUESTS = 0x0080, // answer no session-information or connect requests
    QJNODE_MESSAGEAGE = 0x0100,     // messages carry their age (ms since they were made)
    QJNODE_AUTOCONNECT = 0x0200,    // join every unlocked session found while searching
    QJNODE_FORGETSESSIONS = 0x0400, // forget the found sessions once connected
    QJNODE_IGNOREALL = 0x1000,      // drop every datagram received
    QJNODE_SENDNOTHING = 0x2000,    // send nothing
    QJNODE_NETLOG = 0x4000,         // write the net log
};

// Parameters of netnode_SetParam.
enum : int32_t {
    QJPARAM_QJID = 1,         // 16 bytes (none clears it)
    QJPARAM_MESSAGETABLE = 2, // the application's QjMsgRow table (none clears it)
    QJPARAM_SESSIONNAME = 3,  // text (none: empty)
    QJPARAM_HOSTPASSWORD = 4, // text
    QJPARAM_USER1 = 5,        // to 8: user1 to user4
    QJPARAM_LOCKED = 9,       // on/off
    QJPARAM_IGNOREREQUESTS = 10,
    QJPARAM_APPPOINTER = 11,
    QJPARAM_APPVALUE = 12,
    QJPARAM_APPFLAG1 = 13,
    QJPARAM_APPFLAG2 = 14,
    QJPARAM_NOTHING = 15,
    QJPARAM_MESSAGEAGE = 16,
    QJPARAM_GUESTPASSWORD = 17,
    QJPARAM_GUESTNAME = 18,
    QJPARAM_SKYLOOMID = 19, // the guest's own
    QJPARAM_IGNOREALL = 20,
    QJPARAM_SENDNOTHING = 21,
    QJPARAM_NETLOG = 22,
    QJPARAM_NETLOGNAME = 23,
    QJPARAM_THREAD = 24, // a VxThread to receive on (none detaches)
    QJPARAM_APPPOINTER2 = 25,
};

// A message handler: the connection, the payload and the age the sender gave (0 none).
using QjMsgHandler = void (*)(QjConnection* connection, const uint8_t* payload, int32_t length, int32_t age);
// A row of a message table; a table ends with a row whose name is none.
struct QjMsgRow {
    int32_t type; // 0 to 255
    const char* name;
    QjMsgHandler handler;
};

// What the host's validation callback is shown of a connect request.
struct QjValidateRequest {
    uint32_t address;
    uint32_t port;
    const QjConnectRequest* request; // texts and data point into the packet
};

struct QjNodeCallbacks {
    void (*destroyed)(QjNode* node) = nullptr;
    void (*sessionAdded)(QjNode* node, QjSession* session) = nullptr;
    void (*sessionRemoved)(QjNode* node, QjSession* session) = nullptr;
    // Negative refuses (BADLOGINCREDENTIALS with *detail), 0 accepts, positive decides
    // later (netconn_Accept or netconn_Refuse).
    int32_t (*validate)(QjNode* node, const QjValidateRequest* request, uint32_t* detail) = nullptr;
    // On the host with the guest's connect data once accepted; on the guest with none.
    void (*established)(QjConnection* connection, const uint8_t* connectData, int32_t length) = nullptr;
    void (*removed)(QjConnection* connection) = nullptr;
    // A guest connection ended: refused, timed out or said goodbye to (error and detail).
    void (*failed)(QjConnection* connection) = nullptr;
    void (*heartbeat)(QjConnection* connection) = nullptr;
    // An application message without a handler.
    void (*message)(QjConnection* connection, int32_t type, const uint8_t* payload, int32_t length,
                    int32_t age) = nullptr;
    void (*ping)(QjConnection* connection, uint32_t ms) = nullptr;
    void (*hostingStopped)(QjNode* node) = nullptr;
};

// The outgoing message lists of new connections. The duplicate ring is raised to the
// maximum entries: a tag can come again only while it waits at the sender, so the ring
// then remembers every tag that can be repeated.
struct QjListParams {
    int32_t pooledSize = 256;
    int32_t pooledCount = 16;
    int32_t maxEntries = 256;
    int32_t ringSize = 256;
};

// The intervals of netnode_Update, in ms.
struct QjNodeTimes {
    uint32_t search = 1000;          // a session-information request while searching
    uint32_t sessionTimeout = 5000;  // a found session not heard from again is forgotten
    uint32_t connectResend = 500;    // a connect request again while there is no verdict
    uint32_t connectTimeout = 10000; // a connect attempt without a verdict fails (QJCONN_TIMEDOUT)
    uint32_t heartbeat = 1000;       // a connected guest's heartbeat, asking for one back
    uint32_t silence = 10000;        // a connection not heard from ends
    uint32_t resend = 100;           // a data packet again while messages wait for their acknowledgement
    uint32_t jobIdle = 30000;        // a job without activity is abandoned
};

struct QjNodeSetup {
    uint32_t address = 0; // to bind (0: any)
    uint16_t port = 0;    // (0: a free one)
    uint32_t flags = 0;   // QJNODE_*
    uint32_t protocolVersion = 0;
    uint32_t requiredSkyloomId = 0; // with QJNODE_NEEDSKYLOOMID
    uint32_t usersMax = 0;          // guests at once; 0 = no limit
    int32_t poolCount = 0;          // connection records made in advance
    QjListParams lists;
    QjNodeTimes times;
    QjNodeCallbacks callbacks;
    QjJobContext jobs; // send is the node's own; the callbacks and bulk limit are the application's
};

struct QjNodeExtension;

struct QjNode {
    QjNode* prev;
    QjNode* next;
    QJSOCKET* socket;
    uint32_t protocolVersion;
    uint8_t qjid[16];
    uint32_t requiredSkyloomId;
    char* sessionName; // texts: none for empty
    char* hostPassword;
    uint32_t usersMax;
    uint32_t user[4];
    uint32_t connectCookie; // of the hosted session
    uint32_t users;         // guests connected or validating
    uint32_t flags;
    uint8_t hosting;
    uint8_t searching;
    uint8_t sessionsChanged;
    uint8_t connectionsChanged;
    char* guestPassword;
    char* guestName;
    uint32_t skyloomId;
    void* appPointer;
    uintptr_t appValue;
    uint8_t appFlags[2];
    void* appPointer2;
    QjNodeCallbacks callbacks;
    const QjMsgRow* const* systemTable; // indexed by type
    int32_t systemCount;
    const QjMsgRow** appTable;
    int32_t appCount;
    QjListParams lists;
    QjNodeTimes times;
    QjJobContext jobs;
    QjConnection* pool;
    int32_t poolCount;
    QjList<QjConnection> freeRecords;
    QjList<QjConnection> connections;
    QjList<QjConnection> states[5]; // lists 1 to 5
    QjList<QjSession> sessions;
    QjList<QjNodeExtension> extensions;
    uint64_t bytesSent; // framing words included
    uint64_t bytesReceived;
    uint32_t connectionsMade;
    uint32_t peakConnections;
    VxThread* thread;
    QJQUEUE* queue;
    uint8_t receivePaused;
    char* logName;
    uint32_t searchAddress; // where session-information requests go
    uint16_t searchPort;
    uint32_t lastSearch;
    int32_t appDepth;               // operations of the application thread under way
    uint8_t updating;               // inside netnode_Update
    uint32_t visit;                 // the update's pass over the connections
    QjConnection* dispatching;      // the connection whose data packet is being handled
    uint8_t packet[QJPKT_RECV_MAX]; // the receive buffers
    uint8_t datagram[QJPKT_RECV_MAX + 4];
};

// An extension record: login (kind 0) or connect (kind 1) data for connect requests.
struct QjNodeExtension {
    QjNodeExtension* prev;
    QjNodeExtension* next;
    int32_t kind;
    char tag[2];
    int32_t length;
    uint8_t* data; // behind the record
};
enum : int32_t { QJEXT_LOGIN = 0, QJEXT_CONNECT = 1 };

// A new node with its socket open (the library must be started), on the library's list,
// or none.
[[nodiscard]] QjNode* netnode_Create(const QjNodeSetup* setup);
// Detaches the worker thread, stops hosting, says goodbye to every host, destroys every
// connection, unlinks the node, calls the destroyed callback, ends the net log, frees
// what the node holds and closes its socket. Nothing from inside a callback.
void netnode_Destroy(QjNode* node);
// 0, or -1 for a bad node or number, a failed allocation, or parameter 24 from inside a
// callback. Texts are copied. Pointers go as the value.
int32_t netnode_SetParam(QjNode* node, int32_t number, uintptr_t value);
int32_t netnode_SetParamPtr(QjNode* node, int32_t number, const void* pointer);
// The worker's periodic task: receives every waiting datagram and dispatches it.
void netnode_Pump(QjNode* node);
// Routes one packet from a sender. On the worker thread (onWorker non-zero) the
// session-information requests and heartbeats are handled at once and the rest queued
// for netnode_Update (at most 1024 waiting; beyond that they are dropped).
void netnode_Dispatch(QjNode* node, int32_t onWorker, uint32_t address, uint32_t port, const uint8_t* packet,
                      int32_t length);
// The periodic update, on the application thread: takes in what was received (the
// worker's queue, or the socket itself without a worker), then sends session-information
// requests while searching and forgets silent sessions, resends connect requests and
// fails attempts without a verdict, sends a guest's heartbeats, ends silent connections,
// sends the data packets that are due, abandons idle jobs and destroys the connections
// that had ended before it began (one that ends meanwhile goes with the next update).
void netnode_Update(QjNode* node);
// Starts hosting: a new connect_cookie for the session; 0, or -1 without a socket.
int32_t netnode_StartHosting(QjNode* node);
// Ends every guest (connected or validating), calls the hosting-stopped callback when it
// was hosting, clears the hosting flag.
void netnode_StopHosting(QjNode* node);
// Starts searching: a session-information request to address:port now and at every
// search interval (0xFFFFFFFF: the local network's broadcast); 0, or -1 without a socket.
int32_t netnode_StartSearching(QjNode* node, uint32_t address, uint16_t port);
void netnode_StopSearching(QjNode* node);
// Removes every session record.
void netnode_ClearSessions(QjNode* node);
// The connection to the session's host: the existing one, or a new one in the connecting
// list with its connect request sent; stops searching first. None on failure.
QjConnection* netnode_ConnectToSession(QjNode* node, QjSession* session);
// Adds an extension record (tag of two characters, data of up to 65535 bytes) sent with
// every later connect request; 0 or -1.
int32_t netnode_AddExtension(QjNode* node, int32_t kind, const char* tag, const void* data, int32_t length);
void netnode_ClearExtensions(QjNode* node);
// Pauses and resumes the worker's receiving.
void netnode_PauseReceive(QjNode* node, int32_t on);
// The local port of the node's socket, 0 without one.
uint16_t netnode_Port(const QjNode* node);
// Sends one packet when sending is allowed (QJNODE_SENDNOTHING clear, a socket open):
// frames it, counts its bytes with the framing word (on the connection too, when given)
// and writes it to the net log. 0, or -1 when nothing was sent.
int32_t netnode_SendPacket(QjNode* node, QjConnection* connection, uint32_t address, uint32_t port,
                           const uint8_t* packet, int32_t length);
// A new session or connection cookie: random, never 0.
uint32_t netnode_MakeCookie();
// The name of a message for logs: its table row's, or "<S:n>" / "<A:n>".
void netnode_MessageName(const QjNode* node, uint8_t flags, uint8_t type, char* out, int32_t size);
// The table row of a message, or none.
const QjMsgRow* netnode_MessageRow(const QjNode* node, uint8_t flags, uint8_t type);

// The first node of the library's list and their number.
QjNode* netnode_First();
int32_t netnode_Count();

// Held by every operation of the application thread on a node: side 0 of the node's
// receive-queue lock, taken once however deep the calls go; nothing on the node's own
// worker thread.
class NetNodeGuard {
public:
    explicit NetNodeGuard(QjNode* node);
    ~NetNodeGuard();
    NetNodeGuard(const NetNodeGuard&) = delete;
    NetNodeGuard& operator=(const NetNodeGuard&) = delete;

private:
    QjNode* node_ = nullptr;
    TwoPartyLock* lock_ = nullptr;
};
