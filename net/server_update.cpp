// The per-client update: the join streams (mission settings, then the world), and
// for a client in game its status, the peers that matter most to it, the rounds
// others fired ordered by relevance and the moving objects near it, all within the
// per-update budgets.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/math/fixmath.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "net/gmsg.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/reclist.h"
#include "net/server.h"
#include "platform/clock.h"
#include "terrain_fx/terrain/misc.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/rounds/round.h"

// Chooses what one client is sent in one update and packs each message into the shared
// server_SendBuf. server_SendUpdates takes its path from the slot's state: worldStream,
// objectStream, or the in-game parts. Both streams keep their place in the slot, advance one step
// or batch per call and end by setting SLOT_WAITING. The in-game parts gather candidates in
// server_Records, sort them and send from the top. server_RecordRound fills server_Rounds and
// server_ComputeBudgets derives limits from that count, so both must run before the updates that
// depend on them.
ServerRound server_Rounds[SERVER_MAX_ROUNDS];
// Set by server_ComputeBudgets. While it is still zero, the peer and round loops send nothing.
ServerBudgets server_Budgets = {};
// Round numbers that earn kRoundPriorityBonus in roundRelevance.
int32_t server_PriorityRoundTypes[3] = {};
// Filled by server_StoreWordTable and sent by worldStream in steps 10 to 15, one entry per step.
ServerWord server_WordTable[SERVER_WORDS] = {};

namespace {

// Has to stay above 96, the highest value peerScore returns, so that the peer whose turn it is
// sorts first.
constexpr int32_t kTopPriority = 0x7FFFFFF;
// Of these 8 looks, kFairRun go to the rotation in movers, which leaves 3 for the records with the
// smallest keys.
constexpr int32_t kMoversLooked = 8;
constexpr int32_t kFairRun = 5;
// Half the relevance range: a priority round passing 600 units away scores 424 + 512 = 936 and
// beats an ordinary one at 100 units, which scores 924.
constexpr uint32_t kRoundPriorityBonus = 512;

// The stream waits while more than one message is still queued for the client.
bool queueDrained(const ClientSlot* s) { return s->queue.sendList.count <= 1; }

// Sends what already lies in server_SendBuf. Callers pack the buffer while the length argument is
// evaluated, so it is filled before this body runs, and a message must be sent before the next one
// is packed.
void sendTo(ClientSlot* s, int32_t type, int32_t reliable, int32_t length)
{
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(type, reliable, reliable ? -1 : 0, server_SendBuf, length);
}
template <class M> void sendTo(ClientSlot* s, const M& m, int32_t reliable = 1)
{
    sendTo(s, M::kType, reliable, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
}

// Hands out the one shared record list, emptied. A list that is large enough is reused, otherwise
// it is replaced, so no caller may keep records across another call. False means that no list
// could be made, and the callers then skip their part of the update.
bool recordsReady(int32_t capacity)
{
    if (server_Records && server_Records->capacity >= capacity) {
        reclist_Clear(server_Records);
        return true;
    }
    reclist_Free(server_Records);
    server_Records = reclist_Create(capacity);
    return server_Records != nullptr;
}

// server_ComputeBudgets counts players by the same test without the viewer, which is why a budget
// allows for n - 1 peers. Keep the two in step.
bool eligiblePeer(const ClientSlot& s, const ClientSlot* viewer)
{
    return &s != viewer && s.inUse && s.state == SLOT_IN_GAME && s.player && !(s.player->flags & DCB_INACTIVE);
}

// Positions are 16.16 fixed point, so the shift leaves whole units and drops the fraction.
int32_t wholeDistance(const dcb* a, const dcb* b) { return math_ApproxDistance(&a->pos.pos, &b->pos.pos) >> 16; }

// The peer's worth to the viewer: near, ahead, in sight and of the other team count more.
int32_t peerScore(const dcb* viewer, const dcb* peer)
{
    // Steps of distance times steps of direction. A peer 100 units away and straight ahead gets 3
    // * 8 = 24, or 36 when it is on the other team. Beyond 1000 units the score is 0, but the peer
    // stays in the list and can still fill a free place.
    const int32_t d = wholeDistance(viewer, peer);
    if (d > 1000)
        return 0;
    // Closer than one unit the direction means little, so the peer gets a fixed score above the 72
    // that the formula below can reach (6 * 8 * 3 / 2).
    if (d < 1)
        return 96;
    const int32_t distance = d < 16 ? 6 : d < 50 ? 4 : d < 150 ? 3 : d < 400 ? 2 : 1;
    // Widened first, because the difference of two 32-bit coordinates may not fit in 32 bits.
    const int64_t dx = static_cast<int64_t>(peer->pos.pos.x) - viewer->pos.pos.x;
    const int64_t dy = static_cast<int64_t>(peer->pos.pos.y) - viewer->pos.pos.y;
    Fixed22 hs = 0, hc = 0;
    math_SinCos(viewer->pos.ang[0], &hs, &hc);
    // The angle between the heading and the peer, in 1/256 turns folded to 0-128.
    const double cross =
        static_cast<double>(hc) * static_cast<double>(dy) - static_cast<double>(hs) * static_cast<double>(dx);
    const double dot =
        static_cast<double>(hc) * static_cast<double>(dx) + static_cast<double>(hs) * static_cast<double>(dy);
    const auto rel = static_cast<int32_t>(std::fabs(std::atan2(cross, dot)) * 128.0 / 3.14159265358979323846);
    // The limits 4, 32 and 64 are about 5.6, 45 and 90 degrees to either side of the heading.
    const int32_t direction = rel < 4 ? 8 : rel < 32 ? 4 : rel < 64 ? 2 : 1;
    int32_t score = distance * direction;
    // Both ends are raised by 3 units, so the sight line is tested above the ground positions and
    // not along them.
    const Fixed16 up = 3 * 65536;
    GameVector from = viewer->pos.pos, to = peer->pos.pos;
    from.z += up;
    to.z += up;
    if (!polytrn_Intersect(&from, &to, nullptr))
        score >>= 2;
    if (peer->team != viewer->team)
        score = score * 3 / 2;
    return score;
}

void statusAndPeers(ClientSlot* viewer)
{
    sendTo(viewer, SmStatus::kType, 0, server_PutStatus(server_SendBuf, SERVER_SEND_BUFFER, viewer));
    for (ClientSlot& s : server_Slots)
        s.peerPriority = 0;
    // The rotation gives every peer its turn at the top, one per update; with no other
    // eligible peer it stops after one round.
    int32_t r = viewer->peerRotation;
    // The search starts after the slot that had the last turn and wraps from 16 to 0. The bound on
    // tries ends it when nobody is eligible.
    for (int32_t tries = 0; tries < SERVER_MAX_CLIENTS; ++tries) {
        r = r + 1 > 16 ? 0 : r + 1;
        if (eligiblePeer(server_Slots[r], viewer)) {
            server_Slots[r].peerPriority = kTopPriority;
            break;
        }
    }
    // Stored before the record list is requested, so the rotation moves on even if the list cannot
    // be made.
    viewer->peerRotation = static_cast<uint8_t>(r);
    if (!recordsReady(SERVER_MAX_CLIENTS))
        return;
    for (ClientSlot& s : server_Slots) {
        if (!eligiblePeer(s, viewer))
            continue;
        // The peer chosen by the rotation keeps its top priority; scoring it here would lose its
        // turn. peerPriority lives in the peers' slots and was reset above, so it holds for this
        // viewer only.
        if (s.peerPriority != kTopPriority)
            s.peerPriority = viewer->player ? peerScore(viewer->player, s.player) : 0;
        reclist_Add(server_Records, s.peerPriority, static_cast<uint32_t>(s.index), 0, 0);
    }
    reclist_SortDescending(server_Records);
    // Both bounds are needed, since the budget can exceed the number of peers listed. Field a of a
    // record carries the slot index stored when it was added.
    for (int32_t i = 0; i < server_Records->count && i < server_Budgets.peersPerClient; ++i) {
        dcb* p = server_Slots[server_Records->records[i].a].player;
        // Packing can yield nothing, and such a peer still uses up one place of the budget.
        const int32_t n = server_PackObjectData(server_SendBuf, SERVER_SEND_BUFFER, p, 0);
        if (n > 0)
            sendTo(viewer, SmObjectData::kType, 0, n);
    }
}

bool priorityType(uint32_t number)
{
    for (int32_t t : server_PriorityRoundTypes)
        if (static_cast<uint32_t>(t) == number)
            return true;
    return false;
}

// Relevance of a round to the viewer: how near its line of flight passes.
int32_t roundRelevance(const ServerRound& r, const dcb* viewer)
{
    // Rounds with neither of the two low fire flags rank last. They are still listed and go out
    // when the budget has room.
    if (!(r.fireFlags & 3))
        return 0;
    Fixed22 hs = 0, hc = 0, ps = 0, pc = 0;
    math_SinCos(r.heading, &hs, &hc);
    math_SinCos(r.pitch, &ps, &pc);
    // Unit direction in 10.22.
    const int64_t ux = static_cast<int64_t>(hc) * pc >> 22, uy = static_cast<int64_t>(hs) * pc >> 22, uz = ps;
    // The origin is stored unsigned, and the cast back to int32_t restores negative coordinates
    // before the subtraction.
    const int64_t vx = static_cast<int64_t>(viewer->pos.pos.x) - static_cast<int32_t>(r.x);
    const int64_t vy = static_cast<int64_t>(viewer->pos.pos.y) - static_cast<int32_t>(r.y);
    const int64_t vz = static_cast<int64_t>(viewer->pos.pos.z) - static_cast<int32_t>(r.z);
    // An offset in 16.16 times a direction in 10.22, shifted by 22, is again 16.16: the distance
    // along the flight line to the point nearest the viewer.
    int64_t along = (vx * ux + vy * uy + vz * uz) >> 22;
    if (along < 0)
        along = 0; // behind the muzzle: the distance is to the muzzle itself
    const int64_t cx = vx - (along * ux >> 22), cy = vy - (along * uy >> 22), cz = vz - (along * uz >> 22);
    // Turns 16.16 into whole units without sign and caps the result, so that it fits the 32-bit
    // arguments of math_ApproxLength.
    auto whole = [](int64_t v) {
        const int64_t a = (v < 0 ? -v : v) >> 16;
        return static_cast<int32_t>(a > 0x7FFFFF ? 0x7FFFFF : a);
    };
    const int32_t d = math_ApproxLength(whole(cx), whole(cy), whole(cz));
    if (d >= 1024)
        return 0;
    // A line passing 100 units from the viewer gives 924. The bonus is added only inside 1024
    // units, so a priority round farther away than that still scores 0.
    return 1024 - d + (priorityType(r.number) ? static_cast<int32_t>(kRoundPriorityBonus) : 0);
}

// Neither the rounds nor their count are changed here, so the next client's relay ranks the same
// set. The shooter's own rounds are left out.
void roundRelay(ClientSlot* viewer)
{
    if (server_RoundsRecorded <= 0 || !recordsReady(SERVER_MAX_ROUNDS))
        return;
    const uint32_t own = viewer->player ? static_cast<uint32_t>(dcb_Index(viewer->player)) : 0xFFFFFFFFu;
    for (int32_t i = 0; i < server_RoundsRecorded; ++i) {
        const ServerRound& r = server_Rounds[i];
        if (r.shooter == own)
            continue;
        reclist_Add(server_Records, viewer->player ? roundRelevance(r, viewer->player) : 0, static_cast<uint32_t>(i), 0,
                    0);
    }
    reclist_SortDescending(server_Records);
    for (int32_t i = 0; i < server_Records->count && i < server_Budgets.roundsPerClient; ++i)
        sendTo(viewer, SmRound::kType, 0,
               server_PutRound(server_SendBuf, SERVER_SEND_BUFFER, &server_Rounds[server_Records->records[i].a]));
}

void movers(ClientSlot* viewer)
{
    dcb* v = viewer->player;
    // The list is sized for both pools in full, so all candidates fit whatever their number.
    if (!v || !recordsReady(DCB_POOL_SIZE[0] + DCB_POOL_SIZE[1]))
        return;
    for (int32_t pool = 0; pool <= 1; ++pool) {
        if (!dcb_Pools.pool[pool])
            continue;
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i) {
            dcb* o = &dcb_Pools.pool[pool][i];
            if (!o->item || !o->itemDef || !(o->flags & DCB_MOVED))
                continue;
            if (pool == 0 && (o->flags & DCB_NETPLAYER))
                continue;
            // The object the viewer is using gets key 0 and so sorts with the nearest.
            const int32_t key = pool == 1 && v->used == o ? 0 : wholeDistance(v, o);
            reclist_Add(server_Records, key, static_cast<uint32_t>(dcb_Index(o)), static_cast<uint32_t>(pool), 0);
        }
    }
    const int32_t n = server_Records->count;
    if (n == 0)
        return;
    int32_t& cursor = viewer->checks.moverCursor;
    // The cursor was kept from an earlier update, when the list may have been longer.
    if (cursor < 0 || cursor >= n)
        cursor = 0;
    // Runs before the sort, while the records are still in pool order, so that successive updates
    // walk through all the movers. With 12 records and the cursor at 10 it favours 10, 11, 0, 1
    // and 2, and the next update starts at 3. Without it distant movers could wait forever behind
    // near ones.
    for (int32_t k = 0; k < kFairRun; ++k)
        server_Records->records[(cursor + k) % n].key = 0;
    cursor = (cursor + kFairRun) % n;
    reclist_SortAscending(server_Records);
    for (int32_t i = 0; i < n && i < kMoversLooked; ++i) {
        dcb* o = dcb_FromIndex(static_cast<int32_t>(server_Records->records[i].a));
        // An object skipped here has still used one of the kMoversLooked places.
        if (!o || !o->itemDef || !o->itemDef->netState)
            continue;
        const int32_t len = server_PackObjectData(server_SendBuf, SERVER_SEND_BUFFER, o, 0);
        if (len > 0)
            sendTo(viewer, SmObjectData::kType, 0, len);
    }
}

void worldStream(ClientSlot* s)
{
    // Nothing has advanced yet at this point, so the same step is tried again on the next update.
    if (!queueDrained(s))
        return;
    // Steps below 8 do not belong to this stream, and a slot reset to 0 starts here at 8.
    if (s->streamStep < 8)
        s->streamStep = 8;
    const int32_t step = s->streamStep;
    if (step == 8) {
        SmNames m{};
        const int32_t t = net_ConnectionType;
        if (t == 2 || t == 3 || t == 5 || t == 6)
            str_CopyN(m.game, game_StartSettings.gameName, sizeof m.game);
        str_CopyN(m.second, game_StartSettings.missionName, sizeof m.second);
        sendTo(s, m);
    } else if (step == 9) {
        sendTo(s, SmSettings::kType, 1, server_PutSettings(server_SendBuf, SERVER_SEND_BUFFER));
    } else if (step >= 10 && step <= 15) {
        const ServerWord& w = server_WordTable[step - 10];
        // A client of a lower kind gets no message, but the step still counts, so the stream goes
        // on to the next word.
        if (w.minKind <= s->clientKind) {
            SmWord m{};
            m.code = w.code;
            m.length = w.length > 8 ? 8 : w.length;
            std::memcpy(m.chars, w.chars, sizeof m.chars);
            sendTo(s, m);
        }
    } else {
        SmAttribOptions a{};
        a.word = game_StartSettings.optionWord;
        sendTo(s, a);
        SmMissionHeader h{};
        bms_PackHeader(&bms_Header, h.bytes);
        sendTo(s, h);
        // Message 12 has no payload and closes the world stream. The slot then waits, and
        // server_SendUpdates sends it nothing until other code changes its state.
        sendTo(s, 12, 1, 0);
        s->state = SLOT_WAITING;
        s->streamStep = 0;
        return;
    }
    ++s->streamStep;
}

void objectStream(ClientSlot* s)
{
    if (!queueDrained(s))
        return;
    switch (s->streamPhase) {
    case 0:
        s->streamPhase = 1;
        s->streamCursor = 0;
        [[fallthrough]];
    case 1:
        // The cursor is not moved here, so the phase ends only if server_PutBuildings advances
        // s->streamCursor. One message goes out even when the pool is empty, because the test
        // comes after the send.
        sendTo(s, SmBuildings::kType, 1, server_PutBuildings(server_SendBuf, SERVER_SEND_BUFFER, s));
        if (s->streamCursor >= dcb_Pools.count[2])
            s->streamPhase = 2, s->streamCursor = 0;
        break;
    case 2:
    case 3: {
        // Phase 2 sends pool 1, up to 8 objects per update, and phase 3 sends pool 0, up to 6.
        const int32_t pool = s->streamPhase == 2 ? 1 : 0;
        const int32_t limit = pool == 1 ? 8 : 6;
        int32_t sent = 0, i = s->streamCursor;
        // The limit counts messages and not records, so empty records cost nothing. The cursor
        // keeps the first record not yet looked at, and the next update resumes there without
        // repeats.
        for (; i < DCB_POOL_SIZE[pool] && sent < limit; ++i) {
            const dcb* o = dcb_Pools.pool[pool] ? &dcb_Pools.pool[pool][i] : nullptr;
            if (!o || !o->item || !o->itemDef || (pool == 0 && !o->aiBlock && !o->aidata))
                continue;
            if (pool == 1)
                sendTo(s, SmItem::kType, 1, server_PutCreateItem(server_SendBuf, SERVER_SEND_BUFFER, o));
            else
                sendTo(s, SmPerson::kType, 1, server_PutCreatePerson(server_SendBuf, SERVER_SEND_BUFFER, o));
            ++sent;
        }
        s->streamCursor = static_cast<int16_t>(i);
        if (i >= DCB_POOL_SIZE[pool])
            s->streamPhase = static_cast<int16_t>(s->streamPhase + 1), s->streamCursor = 0;
        break;
    }
    case 4:
        sendTo(s, SmMarkers::kType, 1, server_PutMarkers(server_SendBuf, SERVER_SEND_BUFFER, s));
        if (s->streamCursor >= dcb_Pools.count[3])
            s->streamPhase = 5, s->streamCursor = 0;
        break;
    case 5: {
        SmTileChunk m{};
        uint32_t length = 0;
        const int32_t done = misc_WriteTileDataChunk(m.data, &s->tileCursor, GMSG_TILE_CHUNK, &length);
        if (length > 0 && length <= GMSG_TILE_CHUNK) {
            m.length = static_cast<uint16_t>(length);
            sendTo(s, m);
        }
        // A length of zero also ends the phase, so a map without tile changes cannot hold up the
        // join.
        if (done || length == 0)
            s->streamPhase = 6;
        break;
    }
    default: {
        SmStart m{};
        m.value = plat_GetTickCount();
        sendTo(s, m);
        s->state = SLOT_WAITING;
        // Cleared so that a later join on this slot begins again with the first phase.
        s->streamPhase = s->streamCursor = 0;
        s->tileCursor = 0;
        break;
    }
    }
}

} // namespace

// Splits budget b among n players and r rounds, counting 41 per peer and 22 per round. If all
// fits, all is sent. With n = 17, r = 10 and b = 600 it does not (876), so 4 rounds are reserved
// and (600 - 88) / 41 gives 12 peers.
ServerBudgets server_BudgetsFor(int32_t n, int32_t r, int32_t b)
{
    ServerBudgets out{n, r, 0, 0};
    if (22 * r + 41 * n - 41 <= b) {
        out.peersPerClient = n - 1;
        out.roundsPerClient = r;
    } else if (r <= 4) {
        out.roundsPerClient = r;
        out.peersPerClient = (b - 22 * r) / 41;
    } else {
        const int32_t k = (b - 88) / 41;
        if (k <= n - 1) {
            out.roundsPerClient = 4;
            out.peersPerClient = k;
        } else {
            // Peers are covered and the rest goes to rounds: with n = 5, r = 20 and b = 400 that
            // is (400 - 205) / 22 = 8 rounds. The peers drop to 4 below.
            out.peersPerClient = n;
            out.roundsPerClient = (b - 41 * n) / 22;
        }
        if (out.roundsPerClient > r)
            out.roundsPerClient = r;
    }
    // This minimum holds even when it exceeds the budget. The cap at n - 1 has to follow it, so
    // that a game of three ends with 2 peers and not 4.
    if (out.peersPerClient < 4)
        out.peersPerClient = 4;
    if (out.peersPerClient > n - 1)
        out.peersPerClient = n - 1;
    if (n > 1 && out.peersPerClient < 2)
        out.peersPerClient = 2;
    if (out.roundsPerClient > 16)
        out.roundsPerClient = 16;
    return out;
}

// Reads server_RoundsRecorded, so it belongs after the frame's rounds are recorded and before the
// updates are sent.
void server_ComputeBudgets()
{
    int32_t n = 0;
    for (const ClientSlot& s : server_Slots)
        n += s.inUse && s.state == SLOT_IN_GAME && s.player && !(s.player->flags & DCB_INACTIVE);
    server_Budgets = server_BudgetsFor(n, server_RoundsRecorded, server_ScoreBudget);
}

// Fires the round in the server's world and keeps a copy for roundRelay. Returns 0 for no request
// or a full table, and then nothing is fired either.
int32_t server_RecordRound(const ServerRoundRequest* q, dcb* shooter, uint32_t fireFlags, int32_t weapon, int32_t ammo,
                           uint32_t extra)
{
    if (!q)
        return 0;
    if (server_RoundsRecorded >= SERVER_MAX_ROUNDS) {
        errlog_Write("Too many rounds");
        return 0;
    }
    const int32_t number = fireFlags & 2 ? ammo : weapon;
    Placement from{};
    from.pos = q->origin;
    from.ang[0] = q->heading;
    from.ang[1] = q->pitch;
    // Fired before the record is filled, because the relay needs the net id given to the new
    // round. If firing fails, the round is still recorded, under the serial of the request.
    const int32_t made = round_Fire(&from, shooter, number, nullptr, static_cast<int32_t>(extra));
    ServerRound& r = server_Rounds[server_RoundsRecorded++];
    r = ServerRound{};
    const int32_t index = dcb_Index(shooter);
    // All bits set marks a shooter without an index.
    r.shooter = index < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(index);
    r.x = static_cast<uint32_t>(q->origin.x);
    r.y = static_cast<uint32_t>(q->origin.y);
    r.z = static_cast<uint32_t>(q->origin.z);
    r.heading = q->heading;
    r.pitch = q->pitch;
    r.number = static_cast<uint32_t>(number);
    r.serial = q->serial;
    // The relay names the round by the net id it took in the world (the forced id when set).
    r.roundId = static_cast<uint16_t>(made < 0 ? q->serial : round_GetSlots()[made].netId);
    r.fireFlags = static_cast<uint8_t>(fireFlags);
    r.extra = static_cast<uint8_t>(extra);
    r.random = q->random;
    return 1;
}

void server_SendUpdates(ClientSlot* s)
{
    if (!s || !server_PacketsOn || s->state == SLOT_GAME_OVER)
        return;
    if (s->state == SLOT_LOADED) {
        worldStream(s);
        return;
    }
    if (s->state == SLOT_READY) {
        objectStream(s);
        return;
    }
    // The host's own client gets no in-game updates by this path.
    if (s->state != SLOT_IN_GAME || s->local)
        return;
    statusAndPeers(s);
    roundRelay(s);
    if (net_MultiplayerGame)
        movers(s);
    // Every 32 frames per client, spread over the slots.
    if (((server_FrameCount + static_cast<uint32_t>(s->index)) & 31) == 0)
        server_SendMapMarkers(s);
}

void server_StoreWordTable()
{
    // Stored scrambled; the server hands them on as they are and never reads them.
    static constexpr struct {
        int8_t minKind;
        uint8_t code;
        const char* word;
    } kWords[SERVER_WORDS] = {{0, 1, "KICK"}, {0, 2, "BAN"},  {0, 3, "SERVER"},
                              {0, 4, "STAT"}, {3, 5, "PUNT"}, {3, 6, "NEXT"}};
    for (int32_t i = 0; i < SERVER_WORDS; ++i) {
        ServerWord& w = server_WordTable[i];
        w = ServerWord{};
        w.minKind = kWords[i].minKind;
        w.code = kWords[i].code;
        const size_t len = std::strlen(kWords[i].word);
        w.length = static_cast<uint8_t>(len > 8 ? 8 : len);
        for (uint8_t k = 0; k < w.length; ++k)
            w.chars[k] = static_cast<uint8_t>(kWords[i].word[k] ^ (k & 1 ? SERVER_WORD_KEY2 : SERVER_WORD_KEY));
    }
}
