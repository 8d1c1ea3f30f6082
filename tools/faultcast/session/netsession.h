#pragma once
// Sessions a searching guest has heard of, one per host, on the node's session list.
#include <cstdint>

#include "tools/faultcast/session/qjpacket.h"

struct QjNode;

// A tagged block "_QJNODE_SESSION".
struct QjSession {
    QjNode* node;
    QjSession* prev;
    QjSession* next;
    uint32_t serial;  // from the library's session counter
    uint32_t address; // the host
    uint32_t port;
    uint8_t qjid[16];
    char* name; // its own block "_QJNODE_SESSION session_name"; none for an empty name
    uint32_t infoFlags;
    uint32_t usersMax;
    uint32_t users;
    uint32_t user[4];
    uint32_t connectCookie;
    uint32_t firstHeard;
    uint32_t lastHeard;
};

// The record of that host updated from its session information (the same QJ id: name
// and numbers copied, sessions-changed raised when any differ), or made anew (an old
// record of another id is removed first; the session-added callback runs, and with
// QJNODE_AUTOCONNECT an unlocked session is joined at once). None when memory runs out.
QjSession* netsession_Update(QjNode* node, uint32_t address, uint32_t port, const QjSessionInfo* info);
// Unlinks it, calls the session-removed callback and frees it.
void netsession_Remove(QjSession* session);
// The session of that host, or none.
QjSession* netsession_Find(QjNode* node, uint32_t address, uint32_t port);
