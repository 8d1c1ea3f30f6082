/*
 * Keeps a node's session list in step with what hosts report. An update looks the record up by
 * address and port, refreshes it when the id agrees and replaces it when it does not. Changes
 * raise the node's sessionsChanged flag. The callbacks may remove sessions, so a new record is
 * looked for on the list again before it is used further.
 */
#include "tools/faultcast/session/netsession.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/clock.h"
#include "tools/faultcast/session/guid.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/session/netnode.h"
#include "tools/faultcast/session/qjmem.h"

namespace {

const char kNameTag[] = "_QJNODE_SESSION session_name";

// Compares addresses only and never reads s, which a callback may already have freed.
bool onList(const QjNode* n, const QjSession* s)
{
    for (const QjSession* t = n->sessions.head; t; t = t->next)
        if (t == s)
            return true;
    return false;
}

// The eight numbers of the session information.
bool copyNumbers(QjSession* s, const QjSessionInfo* info)
{
    const uint32_t now[8] = {info->infoFlags, info->usersMax, info->users,   info->user[0],
                             info->user[1],   info->user[2],  info->user[3], info->connectCookie};
    uint32_t* was[8] = {&s->infoFlags, &s->usersMax, &s->users,   &s->user[0],
                        &s->user[1],   &s->user[2],  &s->user[3], &s->connectCookie};
    bool changed = false;
    for (int i = 0; i < 8; ++i) {
        // No early exit at the first difference: the remaining numbers must still be copied.
        changed |= *was[i] != now[i];
        *was[i] = now[i];
    }
    return changed;
}

} // namespace

QjSession* netsession_Find(QjNode* n, uint32_t address, uint32_t port)
{
    if (!n)
        return nullptr;
    for (QjSession* s = n->sessions.head; s; s = s->next)
        if (s->address == address && s->port == port)
            return s;
    return nullptr;
}

QjSession* netsession_Update(QjNode* n, uint32_t address, uint32_t port, const QjSessionInfo* info)
{
    // Sessions are known by their host's address: without a socket nothing is kept.
    if (!n || !info || !n->socket)
        return nullptr;
    NetNodeGuard guard(n);
    // Cut at the first zero byte; without one, find gives npos and the whole name is taken.
    const std::string name(info->name.substr(0, info->name.find('\0')));
    const uint32_t now = plat_GetTickCount();
    QjSession* s = netsession_Find(n, address, port);
    if (s && guid_Equal(s->qjid, info->qjid)) {
        bool changed = copyNumbers(s, info);
        if (name != (s->name ? s->name : "")) {
            if (qjmem_SetText(&s->name, kNameTag, name.empty() ? nullptr : name.c_str()) != 0)
                return nullptr;
            changed = true;
        }
        s->lastHeard = now;
        if (changed)
            n->sessionsChanged = 1;
        return s;
    }
    // The same host with another id: the old record goes first, so address and port stay unique on
    // the list.
    if (s)
        netsession_Remove(s);
    void* mem = qjmem_Alloc(static_cast<int32_t>(sizeof(QjSession)), QJMEM_ZERO, "_QJNODE_SESSION");
    if (!mem)
        return nullptr;
    s = new (mem) QjSession{};
    // The record is not linked yet, so freeing it is all the undoing needed.
    if (!name.empty() && qjmem_SetText(&s->name, kNameTag, name.c_str()) != 0) {
        qjmem_Free(s);
        return nullptr;
    }
    s->node = n;
    s->serial = netlib_NextSessionSerial();
    s->address = address;
    s->port = port;
    std::memcpy(s->qjid, info->qjid, 16);
    copyNumbers(s, info);
    s->firstHeard = s->lastHeard = now;
    // Filled in and linked before the callback, which may already look the session up or remove
    // it.
    qjlist_Append(&n->sessions, s);
    n->sessionsChanged = 1;
    if (n->callbacks.sessionAdded)
        n->callbacks.sessionAdded(n, s);
    // The list test must stand before the read of infoFlags, as the record may be gone after the
    // callback.
    if (n->searching && (n->flags & QJNODE_AUTOCONNECT) && onList(n, s) && !(s->infoFlags & QJSESS_LOCKED))
        netnode_ConnectToSession(n, s);
    // Asked once more after the join, so that a removed record is not handed out.
    return onList(n, s) ? s : nullptr;
}

void netsession_Remove(QjSession* s)
{
    if (!s)
        return;
    QjNode* n = s->node;
    NetNodeGuard guard(n);
    // Unlinked before the callback, so a search made there no longer finds it, while the record
    // and its name can still be read.
    qjlist_Unlink(&n->sessions, s);
    n->sessionsChanged = 1;
    if (n->callbacks.sessionRemoved)
        n->callbacks.sessionRemoved(n, s);
    qjmem_SetText(&s->name, nullptr, nullptr);
    qjmem_Free(s);
}
