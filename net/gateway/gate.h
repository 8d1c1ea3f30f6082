#pragma once
// The online service's gateway client: one question by UDP per session, asked by a
// worker thread that resends until a reply or the time-out, and typed "VAR" values out
// of the reply text. Requests and replies travel CRC-framed and scrambled with the key
// the gateway shares.
#include <cstdint>

// The online-service gateway's server; "_devkest.txt" replaces them with the
// development server's address and port 7597.
extern char gate_ServerAddress[64]; // up to 63 characters
extern int32_t gate_ServerPort;

// The scrambler's constants belong to the service; these are settings, and the gateway
// must be given the same. The scrambling hides nothing from a reader who has them.
struct GateScrambler {
    char key[8];         // the shared key text: 7 upper-case letters
    uint32_t multiplier; // of the 16-bit generator
    uint32_t noKeyStart; // key hash without a key text
    uint32_t hashStart;  // added to every key hash
};
extern GateScrambler gate_Scrambler;
// Back to the defaults chosen for this build.
void gate_ResetScrambler();

// In place; nothing for missing data or a length below 1. A null key is "no key text".
void gate_Scramble(uint8_t* data, int32_t length, const char* key);
void gate_Unscramble(uint8_t* data, int32_t length, const char* key);
uint32_t gate_KeyHash(const char* key);

// ---- the UDP socket of a session
struct GateSocket;
enum : int32_t {
    UDP_OPT_END = 0,
    UDP_OPT_LOCAL_PORT = 1,  // default 1024
    UDP_OPT_SEND_BUFFER = 2, // default 65,536
    UDP_OPT_RECV_BUFFER = 3, // default 65,536
    UDP_OPT_BROADCAST = 4,   // default 1
    UDP_OPT_PORT_SEARCH = 5, // default 0
    UDP_OPT_SPARE = 6,       // stored, not used
};
struct UdpOption {
    int32_t id; // UDP_OPT_END ends the list
    int32_t value;
};
// Needs sockets started (wsock_Startup). None for a failure or an unknown option; the
// last-error text tells socket failures.
GateSocket* udp_Open(const UdpOption* options);
void udp_Close(GateSocket* s);
uint16_t udp_LocalPort(const GateSocket* s);
// Frames and sends one datagram: 0, or -1.
int32_t udp_SendTo(GateSocket* s, uint32_t address, uint32_t port, const uint8_t* data, int32_t length);
// One datagram's checked payload into out (capacity *length, then its size): 0; -2 when
// nothing waits; -1 for a socket error or a datagram that fails the framing check.
int32_t udp_RecvFrom(GateSocket* s, uint32_t* address, uint32_t* port, uint8_t* out, int32_t* length);

// ---- sessions
struct GateSession;
enum : int32_t { GATE_REPLY_SIZE = 65536, GATE_REQUEST_MAX = 511, GATE_PORT_TRIES = 16 };

// A new session (socket open, worker not started), or none for missing texts or a socket,
// mutex or memory failure (everything made is released). A local port below 4096 is 4096.
GateSession* gate_Open(const char* host, uint32_t port, const char* request, uint32_t resendMs, uint32_t timeoutMs,
                       uint32_t localPort);
// 0 once the worker runs (also when it already did); -1 for no session or no thread.
int32_t gate_Start(GateSession* s);
// Asks the worker to end and waits for it: 0; -1 for no session.
int32_t gate_Stop(GateSession* s);
// 1 while the worker runs, 0 when it ended (reply, stop, never started), -1 timed out or none.
int32_t gate_Poll(GateSession* s);
int32_t gate_IsRunning(GateSession* s);
int32_t gate_HasReply(GateSession* s);
// A copy of the reply with its zero byte (free with gate_FreeReply) and its length; none
// and 0 without a reply. Only after gate_Poll gave 0.
char* gate_GetReply(GateSession* s, int32_t* length);
void gate_FreeReply(char* copy);
// Stops the worker, closes the socket, unlinks and frees; the last close stops sockets.
void gate_Close(GateSession* s);
// Sessions open now.
int32_t gate_OpenCount();
// The local port of the session's socket (0 for none).
uint16_t gate_LocalPort(const GateSession* s);

// ---- reply values
enum : int32_t { GATE_VAR_TEXT = 0, GATE_VAR_NUMBER = 1, GATE_VAR_ADDRESS = 2 };
// The first "VAR <name> <value>" line decides: text into out (outSize, cut, terminated),
// a number into an int32_t (left as it was when it does not parse), an address into a
// uint32_t (0 when it does not parse). 0 when the line was found; -1 otherwise or for bad
// arguments.
int32_t gate_GetVar(const char* reply, const char* name, int32_t kind, void* out, int32_t outSize);
