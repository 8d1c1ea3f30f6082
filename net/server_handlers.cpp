// The server's table of client message handlers: 40 rows, types 2 to 42 but 18.
// Each handler reads its payload through the catalogue (a malformed one is dropped)
// and checks the sender's slot before it acts.
#include <cstdio>
#include <cstring>

#include "foundation/math/fixmath.h"
#include "foundation/platform/null.h"
#include "foundation/platform/standin.h"
#include "foundation/text/crc.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/gmsg.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "net/server_check.h"
#include "platform/clock.h"
#include "render/world/worldgfx.h"
#include "ui/input/msg.h"
#include "world/classes/classfn.h"
#include "world/classes/mount.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/player.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/charattr.h"
#include "world/weapons/weapon.h"

// Turns client messages into changes of the sender's slot or of the world, plus the answers and
// relays they call for. Handlers are reached through server_HandlerTable with the sender's slot,
// the payload and its length. server_SetFilter picks the receivers of the next server_SendMsg, and
// the bytes go through one shared server_SendBuf, so one message must be filled and sent before
// another is begun. onJoinRequest lets a slot out of SLOT_JOINED, onLoaded and onReady move it on,
// and onMapCheck puts it in the game. The settings below steer those steps.
int32_t server_SquadPasswordOn = 0;
int32_t server_SquadSeed = 0;
int32_t server_GameClosed = 0;
int32_t server_NoLoadouts = 0;
// Written together by onMapPoint: the point in 16.16 units and a countdown that restarts at 64
// with each accepted point.
int32_t server_MapPointX = 0, server_MapPointY = 0, server_MapPointCountdown = 0;

namespace {

// Every row of the handler table points at this one constant, so it must keep an address that
// outlives the table.
const int kContext = 1;
constexpr uint32_t kRefusalColour = 0x00FF0000;
constexpr int32_t kThrownA = 4133, kThrownB = 4126;
constexpr uint32_t kLoadallFlag = 0x1000000;
// Both limits are inclusive and are tested before an index from a client is used to look up an
// object.
constexpr int32_t kSpawnIndexMax = 2655;
constexpr int32_t kFullRecordMax = 1456;

// gmsg_Read reports success as 0; this turns it round so that callers can write !read(...) and
// return.
template <class M> bool read(const uint8_t* p, int32_t n, M* m) { return gmsg_Read(p, n, m) == 0; }

// The receivers are those of the latest server_SetFilter, so the filter has to be set first.
// gmsg_Write fills the shared buffer while the arguments are evaluated, and its result is passed
// on as the length.
template <class M> void send(const M& m, int32_t reliable, int32_t count)
{
    server_SendMsg(M::kType, reliable, count, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
}
// Replaces the current filter with this one slot. A reliable message goes out with count -1, an
// unreliable one with count 0.
template <class M> void sendTo(ClientSlot* s, const M& m, int32_t reliable = 1)
{
    server_SetFilter(SEND_TARGET, s);
    send(m, reliable, reliable ? -1 : 0);
}

// A failed lookup (negative) becomes 0. Without this, -1 would turn into 65535 in the 16-bit index
// fields that most callers fill.
int32_t objIndex(const dcb* o)
{
    const int32_t i = dcb_Index(o);
    return i < 0 ? 0 : i;
}
// 0 stands for an empty object or one without a definition, so callers can compare ids without
// testing the pointer first.
int32_t itemIdOf(const dcb* o) { return o && o->item && o->itemDef ? o->itemDef->id : 0; }
bool alive(const dcb* o) { return o && o->item && !(o->flags & DCB_DEAD); }
bool host() { return net_OwnsSimulation != 0; }
// Slot numbers out of a payload go through here: one out of range gives null instead of an address
// outside server_Slots. The slot found may still be unused, which callers test where it matters.
ClientSlot* slotAt(int32_t i) { return i >= 0 && i < SERVER_MAX_CLIENTS ? &server_Slots[i] : nullptr; }

// Velocity of a thrown or dropped object: the heading's direction, the horizontal part
// scaled by the pitch's cosine (products cut by 9 and 22 bits).
void throwVelocity(dcb* o, BinAngle heading, BinAngle pitch)
{
    Fixed22 hs = 0, hc = 0, ps = 0, pc = 0;
    math_SinCos(heading, &hs, &hc);
    math_SinCos(pitch, &ps, &pc);
    // 64 bits are needed, as the products below reach 2^35. With both cosines at 1.0 (1 << 22),
    // horiz is 8192 and x becomes 8192 * 2^22 >> 22 = 8192, an eighth of 1.0 in 16.16.
    const int64_t horiz = static_cast<int64_t>(pc) >> 9;
    o->velocity.x = static_cast<Fixed16>((horiz * hc) >> 22);
    o->velocity.y = static_cast<Fixed16>((horiz * hs) >> 22);
    o->velocity.z = static_cast<Fixed16>(static_cast<int64_t>(ps) >> 9);
}

// Sends the object's record to the clients in the game. The object must already come from
// dcb_Alloc and be filled in, since the record is written from it here.
void announce(dcb* o)
{
    server_SetFilter(SEND_IN_GAME);
    server_SendMsg(SmAnnouncedItem::kType, 1, -1, server_SendBuf,
                   server_PutClientObject(server_SendBuf, SERVER_SEND_BUFFER, o));
}

// The index is taken and the message sent while the object still exists; dcb_Free comes last, and
// the caller must not use the pointer afterwards.
void removeEverywhere(dcb* o)
{
    SmRemove m{};
    m.index = static_cast<uint16_t>(objIndex(o));
    server_SetFilter(SEND_IN_GAME);
    send(m, 1, -1);
    dcb_Free(o);
}

// ---- 2 to 9: keeping alive, shots, checks and the join

void onPing(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmPing m{};
    if (!read(p, n, &m) || m.flag != 1)
        return;
    // The answer is unreliable: a lost one is not worth repeating, since its tick would be out of
    // date by then.
    SmPong r{};
    r.tick = plat_GetTickCount();
    sendTo(s, r, 0);
}

// Copies the client's shot into a request and leaves the judging of it to server_ClientFiredRound.
// A negative shooter index means no shooter and becomes null. Angles move up 16 bits, so 0x4000
// becomes 0x40000000, a quarter of the 32-bit circle.
void onFiredRound(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmFiredRound m{};
    if (!read(p, n, &m))
        return;
    ServerRoundRequest r{};
    r.shooter = m.shooter < 0 ? nullptr : dcb_FromIndex(m.shooter);
    r.fireFlags = m.fireFlags;
    r.number = m.weapon;
    r.origin = {static_cast<Fixed16>(m.x), static_cast<Fixed16>(m.y), static_cast<Fixed16>(m.z)};
    r.heading = m.heading << 16;
    r.pitch = m.pitch << 16;
    r.serial = m.roundId;
    r.weaponSlotWord = m.weaponSelection;
    r.scope = m.scope;
    r.target = m.target;
    r.random = m.random;
    r.fromClient = 1;
    // The shooter's random state fires the same round everywhere; it runs in a stream of
    // its own so that a client cannot move the server's.
    const uint32_t saved = math_RandomState;
    math_RandomState = m.random;
    server_ClientFiredRound(s, &r);
    math_RandomState = saved;
}

// Compares how far the client's clock has advanced with how far the server's has, over a short
// span and over one reaching back to the first answer. The first answer of a span only stores its
// tick; the next one is judged. Zero means "not set" in all these fields.
void onClockAnswer(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmClockAnswer m{};
    if (!read(p, n, &m))
        return;
    ClientChecks& c = s->checks;
    // Cleared for any readable answer, even one whose sequence number is then found to be stale.
    c.timestampOutstanding = 0;
    if (!c.clockSent || m.value != c.clockSequence)
        return;
    if (!c.clockFirst)
        c.clockFirst = m.tick;
    if (!c.clockPrev) {
        c.clockPrev = m.tick;
        return;
    }
    c.clockCur = m.tick;
    const uint32_t now = plat_GetTickCount();
    // Widening to signed 64 bits before subtracting makes a client tick lower than the stored one
    // give a negative span, not a huge unsigned one.
    const int64_t shortClient = static_cast<int64_t>(c.clockCur) - c.clockPrev;
    const int64_t longClient = static_cast<int64_t>(c.clockCur) - c.clockFirst;
    // The server's span is stretched by 3 per cent to allow for drift and delay: 10000 ticks here
    // allow 10300 on the client, and 10301 is too many.
    const auto shortServer = static_cast<int64_t>(static_cast<float>(now - c.clockSent) * 1.03f);
    const auto longServer = static_cast<int64_t>(static_cast<float>(now - c.firstClockRequest) * 1.03f);
    c.clockAnswered = now;
    if (shortClient <= shortServer && longClient <= longServer) {
        // A passed check ends the short span. clockSent at 0 makes further answers ignored until
        // it is set again, while clockFirst is kept so that the long span goes on growing and can
        // show a small, steady gain.
        c.clockPrev = c.clockCur = c.clockSent = c.clockAnswered = 0;
        return;
    }
    // If both spans are too long, the short one is reported, and its figures go into the line and
    // into the punt.
    const bool shortSpan = shortClient > shortServer;
    char line[160];
    std::snprintf(line, sizeof line, "Speedhack??? %s Quantum.  Player:%s ServerTime:%d ClientTime:%d",
                  shortSpan ? "Small" : "Big", s->name, static_cast<int32_t>(shortSpan ? shortServer : longServer),
                  static_cast<int32_t>(shortSpan ? shortClient : longClient));
    if (server_PuntFileOn)
        server_PuntRecord(s, shortSpan ? "SHSQ" : "SHBQ", line);
    errlog_Write(line);
    server_PuntPlayer(s->index, 25, static_cast<uint32_t>(shortSpan ? shortClient : longClient),
                      static_cast<uint32_t>(shortSpan ? shortServer : longServer));
    server_KickClient(s->index);
}

// Shows the refusal on the server's own message display; the client gets its verdict separately.
// Only the two version verdicts add the number in brackets, and a verdict missing from the table
// prints nothing.
void refusalLine(const ClientSlot* s, int32_t verdict, uint32_t version)
{
    static constexpr struct {
        int32_t verdict;
        const char* key;
        const char* text;
    } kTexts[] = {
        {-2, "STRSRV26", "was denied entry because client has an older version."},
        {-5, "STRSRV29", "was denied entry because client has a newer version."},
        {-6, "STRSRV30", "was denied entry because client is incompatible with server."},
        {-7, "STRSRV31", "was denied entry because client provided incorrect squad password."},
        {-8, "STRSRV32", "was denied entry because client has been banned from this server."},
        {-9, "STRSRV33", "was denied entry because game is closed."},
    };
    for (const auto& t : kTexts) {
        if (t.verdict != verdict)
            continue;
        const char* text = text_GetLocalizedOr("Server", t.key, t.text);
        char line[256];
        if (verdict == -2 || verdict == -5)
            std::snprintf(line, sizeof line, "%s %s (%i)", s->name, text, static_cast<int32_t>(version));
        else
            std::snprintf(line, sizeof line, "%s %s", s->name, text);
        msg_AddLine(line, kRefusalColour);
    }
}

// Answers a join with a verdict: 1 lets the client in, a negative number is the reason for
// refusal. The tests run in order and a later failure replaces an earlier one, so their order
// decides which reason is given. A refused slot stays in SLOT_JOINED and may therefore ask again.
void onJoinRequest(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmJoinRequest m{};
    if (s->state != SLOT_JOINED || !read(p, n, &m))
        return;
    int32_t verdict = 1;
    if (m.word[2] != 1)
        verdict = -2;
    if (m.word[1] < 1)
        verdict = -2;
    else if (m.word[1] > 1)
        verdict = -5;
    else if (!s->teamFlag)
        verdict = -7; // the join found the player no team
    else if (server_GameClosed)
        verdict = -9;
    if (m.word[4] != 6)
        verdict = -2;
    // Runs whatever the verdict is so far. A client with word[1] at 2 has -5 by now, but a wrong
    // password as well turns that into -7.
    if (server_SquadPasswordOn) {
        // Eight digits and the closing zero, the exact size server_SquadPassword writes.
        char want[9];
        server_SquadPassword(s->name, server_SquadSeed, want);
        if (std::strcmp(want, s->joinText) != 0)
            verdict = -7;
    }
    if (s->index < 0 || s->index >= SERVER_MAX_CLIENTS || !s->inUse)
        verdict = -7;
    const int32_t type = net_ConnectionType;
    // The ban list needs a network address, so it is consulted only for these connection types,
    // and only for a client that has passed everything above.
    if ((type == 1 || type == 2 || type == 4) && verdict == 1) {
        uint32_t address = 0;
        uint16_t port = 0;
        net_GetPlayerIPAddressAndPort(s->netId, &address, &port);
        if (server_IsBanned(address, s->name))
            verdict = -8;
    }
    // Tested last so that it outranks every other reason, a ban included.
    if (m.word[0] != 1)
        verdict = -6;
    if (verdict == 1)
        s->state = SLOT_WAITING;
    int32_t used = 0;
    for (const ClientSlot& o : server_Slots)
        used += o.inUse;
    // The verdict goes out for refusals too, along with the difficulty, the slot's number and the
    // count of slots in use.
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(
        SmVerdict::kType, 1, -1, server_SendBuf,
        server_PutVerdict(server_SendBuf, SERVER_SEND_BUFFER, verdict, game_StartSettings.difficulty, s->index, used));
    if (verdict < 1)
        refusalLine(s, verdict, m.word[1]);
}

// A refused client (state 1) is kept out of every later step.
void onLoaded(ClientSlot* s, const uint8_t*, int32_t)
{
    if (s->state != SLOT_JOINED)
        s->state = SLOT_LOADED;
}
void onReady(ClientSlot* s, const uint8_t*, int32_t)
{
    if (s->state == SLOT_JOINED)
        return;
    server_SetClientState(s, SLOT_READY);
    s->reserved = 0;
}

// The last step of joining: puts the client in the game, hands it options, weapons and its entry
// message, then compares its map checksums with the server's. A slot already in the game is turned
// away, so a repeated message cannot place the player or refill the weapons again.
void onMapCheck(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmMapCheck m{};
    if (s->state == SLOT_IN_GAME || s->state == SLOT_JOINED || !read(p, n, &m))
        return;
    server_SetClientState(s, SLOT_IN_GAME);
    // No wait is left over, so onStartOver will accept a respawn as soon as this player dies,
    // unless the wait is set again by then.
    s->respawnWait = 0;
    if (net_MultiplayerGame)
        server_PlaceAtSpawn(s, 0);
    if (s->player)
        s->player->flags &= ~DCB_INACTIVE;
    server_SendAttribOptions(s->index);
    SmOptions o{};
    o.bits = options_Pack();
    sendTo(s, o, 0);
    str_CopyN(s->mission, m.mission, sizeof s->mission);
    str_CopyN(s->orderTag, "None", sizeof s->orderTag);
    if (net_MultiplayerGame && s->player) {
        server_SetFilter(SEND_TARGET, s);
        server_SendMsg(SmStatus::kType, 0, 0, server_SendBuf, server_PutStatus(server_SendBuf, SERVER_SEND_BUFFER, s));
    }
    if (!server_NoLoadouts) {
        wpnslots_Clear(&s->weapons, s->player);
        wpnslots_loadall(&s->weapons, s->player, s->weaponCache);
        // A revived client gets its weapons back but keeps the ammunition counts already in its
        // slot; only a fresh one has them summed and its clips filled.
        if (!s->checks.revived) {
            wpnslots_SumByAmmoClass(&s->weapons, s->carried);
            wpnslots_FillAmmo(s->clips, &s->weapons, s->player);
        }
    }
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(SmEntry::kType, 1, -1, server_SendBuf, server_PutEnterGame(server_SendBuf, SERVER_SEND_BUFFER, s));
    uint32_t first = 0, second = 0;
    worldgfx_GetMapCRCs(&first, &second);
    // When both checksums differ, the first decides the code, the reason (9 rather than 10) and
    // the pair of values reported.
    const bool badFirst = m.crc1 != first, badSecond = m.crc2 != second;
    if (badFirst || badSecond) {
        if (server_PuntFileOn)
            server_PuntRecord(s, badFirst ? "HMCRC" : "CMCRC", "");
        server_PuntPlayer(s->index, badFirst ? 9 : 10, badFirst ? m.crc1 : m.crc2, badFirst ? first : second);
        server_KickClient(s->index);
    }
}

// ---- 11 to 17: chat, respawn, records, thrown items, fire missions, map points

void onChat(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmChat m{};
    if ((s->state != SLOT_IN_GAME && s->index != 0) || !read(p, n, &m))
        return;
    SmChat out{};
    str_CopyN(out.text, m.text, sizeof out.text);
    int32_t reliable = 0, count = 0;
    gmsg_QueueArgs(GmsgQueue::repeat310, net_UpdateInterval, &reliable, &count);
    const int32_t team = s->player ? s->player->team : s->team;
    // Clients know a single team kind: 2, 4 and 5 all go out as 2. They differ in the receivers,
    // as 2 goes to the sender's team, 4 to team 2 and 5 to team 1, whatever team the sender is on.
    const bool teamKind = m.kind == 2 || m.kind == 4 || m.kind == 5;
    out.kind = teamKind ? 2 : m.kind;
    if (m.kind == 2)
        server_SetFilter(SEND_IN_GAME | SEND_TEAM | SEND_UNFILTERED, nullptr, team, s->index, 1);
    else if (m.kind == 4 || m.kind == 5)
        server_SetFilter(SEND_IN_GAME | SEND_TEAM, nullptr, m.kind == 4 ? 2 : 1);
    else
        server_SetFilter(SEND_IN_GAME | SEND_UNFILTERED, nullptr, 0, s->index, 1);
    send(out, reliable, count);
    if (!net_LocalPlayerExists) {
        // The dedicated server's console shows every line.
        server_SetFilter(SEND_LOCAL);
        send(out, reliable, count);
    }
}

// Respawns the sender. A dead player must have used up its waiting time; a living one may restart
// only outside multiplayer. A spawn above 0 names an object that must be a spawn point of the
// player's team, and an unfit choice drops the request instead of falling back to another place.
void onStartOver(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmStartOver m{};
    if (!read(p, n, &m))
        return;
    dcb* player = s->player;
    if (!player) {
        errlog_Printf("server_ProcessClientStartOver(): Restart, dcb == NULL, ID: %i!", static_cast<int32_t>(s->netId));
        return;
    }
    if (m.spawn > 0) {
        const dcb* o = m.spawn <= kSpawnIndexMax ? dcb_FromIndex(m.spawn) : nullptr;
        if (s->spawnChoiceBlock || !o || !o->item || !o->itemDef || !(o->itemDef->attrib & ATTR_SPAWNPOINT) ||
            o->team != player->team)
            return;
    }
    // In multiplayer a living player's request falls through both halves and does nothing.
    const bool dead = (player->flags & DCB_DEAD) != 0;
    if ((!dead && !net_MultiplayerGame) || (dead && s->respawnWait <= 0))
        server_RespawnClient(s, m.spawn);
}

void onFullRecordAsk(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmFullRecordAsk m{};
    if (!read(p, n, &m) || m.index > kFullRecordMax)
        return;
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(SmFullRecord::kType, 1, -1, server_SendBuf,
                   server_PutObjectCreated(server_SendBuf, SERVER_SEND_BUFFER, m.index));
}

// Types 14 to 17 come only from the host's own player.
bool fromHostOnly(const ClientSlot* s) { return s->local && s->player; }

// Sets off every thrown item of the two kinds that belongs to the sender, across pools 1 and 2.
// Inactive and dead ones are passed over, so an item already gone off is not triggered twice.
void onDetonate(ClientSlot* s, const uint8_t*, int32_t)
{
    if (!fromHostOnly(s))
        return;
    for (int32_t pool = 1; pool <= 2; ++pool)
        for (int32_t i = 0; i < DCB_POOL_SIZE[pool] && dcb_Pools.pool[pool]; ++i) {
            dcb* o = &dcb_Pools.pool[pool][i];
            const int32_t id = itemIdOf(o);
            if ((id == kThrownA || id == kThrownB) && o->user == s->player && !(o->flags & (DCB_INACTIVE | DCB_DEAD))) {
                // The hit points go to 0 before the event runs, so the event finds the object
                // already without any.
                o->hp = 0;
                if (o->event)
                    o->event(o, 1, 0);
            }
        }
}

// Builds the object in a local template, then has dcb_Alloc make the real one. The client supplies
// x, y and angles; the height stays that of the player's position, copied first.
void onThrownItem(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmThrownItem m{};
    if (!fromHostOnly(s) || !read(p, n, &m) || (m.itemId != kThrownA && m.itemId != kThrownB))
        return;
    const int32_t item = items_FindById(m.itemId);
    ItemDef* def = item > 0 ? items_Get(item) : nullptr;
    if (!def)
        return;
    dcb t{};
    t.item = static_cast<uint32_t>(item);
    t.itemDef = def;
    t.playerSlot = -1;
    t.pos = s->player->pos;
    t.pos.pos.x = static_cast<Fixed16>(m.x);
    t.pos.pos.y = static_cast<Fixed16>(m.y);
    // The byte fills the top of the 32-bit circle: 64 becomes 0x40000000, a quarter turn. Going
    // through uint8_t keeps a negative byte from being shifted as a signed number.
    t.pos.ang[0] = static_cast<BinAngle>(static_cast<uint32_t>(static_cast<uint8_t>(m.heading)) << 24);
    t.team = s->player->team;
    t.user = s->player;
    t.update = obj_FallUpdate;
    throwVelocity(&t, t.pos.ang[0], static_cast<BinAngle>(static_cast<uint32_t>(static_cast<uint8_t>(m.pitch)) << 24));
    if (m.flags & 1)
        t.flags |= DCB_ONBUILDING;
    // Bit 2 cuts the horizontal speed to an eighth, 8192 to 1024, and leaves the vertical part
    // alone.
    if (m.flags & 2) {
        t.velocity.x /= 8;
        t.velocity.y /= 8;
    }
    t.thinkDelay = 128;
    t.hp = def->hp;
    t.mana = def->mana;
    dcb* o = dcb_Alloc(&t);
    if (!o)
        return;
    obj_BuildingContacts(o);
    obj_BuildNearList(o);
    announce(o);
}

void onFireMission(ClientSlot* s, const uint8_t*, int32_t)
{
    if (!fromHostOnly(s))
        return;
    SmFireVerdict v{};
    v.granted = static_cast<uint8_t>(server_FireMissionRequest(s));
    sendTo(s, v);
}

// Needs a local sender but, unlike the three handlers above, no player. The shift is done unsigned
// so that negative coordinates work too: 100 becomes 6553600, which is 100 in 16.16.
void onMapPoint(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmMapPoint m{};
    if (!s->local || !read(p, n, &m))
        return;
    server_MapPointX = static_cast<int32_t>(static_cast<uint32_t>(m.x) << 16);
    server_MapPointY = static_cast<int32_t>(static_cast<uint32_t>(m.y) << 16);
    server_MapPointCountdown = 64;
}

// ---- 19 to 26: choices, filters, tags, weapons, relays, drops, pick-ups, doors

void onChoice(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmChoice m{};
    if (!read(p, n, &m) || !alive(s->player) || s->choiceSent)
        return;
    SmChoiceSound out{};
    out.index = static_cast<int16_t>(objIndex(s->player));
    std::snprintf(out.sound, sizeof out.sound, "%u", static_cast<unsigned>(m.choice));
    server_SetFilter(SEND_IN_GAME);
    send(out, 0, 0);
    s->choiceSent = 2;
}

void onReceiveFilter(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmReceiveFilter m{};
    if (!read(p, n, &m))
        return;
    ClientSlot* target = slotAt(m.slot);
    if (!target || !target->inUse)
        return;
    if (target->local) {
        server_SetFilter(SEND_TARGET, s);
        server_SendMsg(SmCanned::kType, 1, -1, server_SendBuf,
                       server_PutCanned(server_SendBuf, SERVER_SEND_BUFFER, 31, 0, 0, 0, 0));
        return;
    }
    // The same request switches the filter on and off. With a filter of 0, kind 1 sets it to 1 and
    // answers 27; sent again it returns to 0 and answers 28. Other kinds answer 29 and 30.
    s->filter[target->index] ^= m.kind;
    const bool set = (s->filter[target->index] & m.kind) != 0;
    const int32_t code = m.kind == 1 ? (set ? 27 : 28) : (set ? 29 : 30);
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(SmCanned::kType, 1, -1, server_SendBuf,
                   server_PutCanned(server_SendBuf, SERVER_SEND_BUFFER, code, objIndex(target->player), 0, 0, 0));
}

// Keeps the tag in the slot and passes it on to the sender's team. The person is taken from the
// slot, not from the payload, so a client can tag only itself.
void onTeamTag(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmTeamTag m{};
    if (!s->player || !read(p, n, &m))
        return;
    str_CopyN(s->orderTag, m.tag, sizeof s->orderTag);
    SmTeamTag out{};
    out.person = static_cast<uint16_t>(objIndex(s->player));
    str_CopyN(out.tag, m.tag, sizeof out.tag);
    server_SetFilter(SEND_IN_GAME | SEND_TEAM, nullptr, s->team);
    send(out, 1, -1);
}

void onLoadall(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmLoadall m{};
    if (!s->player || !read(p, n, &m))
        return;
    // Weapons may be reloaded while the player carries the flag, or while the start delay is still
    // running; at other times the request is dropped.
    if (!(s->player->flags & kLoadallFlag) && server_StartDelay <= 0)
        return;
    wpnslots_Clear(&s->weapons, s->player);
    wpnslots_loadall(&s->weapons, s->player, s->weaponCache);
    errlog_Write("server_SetPlayerWeapons: loadall");
}

void onMarkRelay(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmMarkRelay m{};
    if (!s->player || !read(p, n, &m))
        return;
    // The relay is written before the receivers are chosen, so nothing between here and
    // server_SendMsg may touch server_SendBuf.
    const int32_t length =
        server_PutRelay(server_SendBuf, SERVER_SEND_BUFFER, m.name, m.x, m.y, m.z, objIndex(s->player));
    // 65535 addresses the whole team. Any other value is a slot number, which adds that slot as
    // the target to the same team filter.
    if (m.target == 65535) {
        server_SetFilter(SEND_IN_GAME | SEND_TEAM | SEND_UNFILTERED, nullptr, s->team, s->index, 2);
    } else {
        ClientSlot* t = slotAt(m.target);
        if (!t || !t->inUse)
            return;
        server_SetFilter(SEND_TARGET | SEND_IN_GAME | SEND_TEAM | SEND_UNFILTERED, t, s->team, s->index, 2);
    }
    server_SendMsg(SmMarkRelay::kType, 1, -1, server_SendBuf, length);
}

// Creates the item a player lets fall. A remote client dropping its own must really carry the
// weapon it names. The closing part, which allocates, announces and answers, is only for a sender
// who owns the drop and is dead.
void onDroppedItem(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmDroppedItem m{};
    if (!host() || game_StartSettings.noDropWeapons || !read(p, n, &m))
        return;
    dcb* owner = dcb_FromIndex(static_cast<int32_t>(m.owner));
    const bool isOwner = owner && owner == s->player;
    if (isOwner && !s->local) {
        const WeaponDef* def = weapon_GetDef(m.weaponId);
        if (!def)
            return;
        bool carried = false;
        for (const WeaponState& w : s->weapons.slot)
            carried |= w.def == def;
        if (!carried)
            return;
        if (owner->weapon)
            weapon_InitState(owner->weapon, def, owner);
    }
    const int32_t item = items_FindById(m.itemId);
    ItemDef* idef = item > 0 ? items_Get(item) : nullptr;
    if (!idef)
        return;
    dcb t{};
    t.item = static_cast<uint32_t>(item);
    t.itemDef = idef;
    t.playerSlot = -1;
    t.pos.pos = {static_cast<Fixed16>(m.x), static_cast<Fixed16>(m.y), static_cast<Fixed16>(m.z)};
    t.pos.ang[0] = static_cast<BinAngle>(static_cast<uint32_t>(m.heading) << 24);
    t.pos.ang[1] = static_cast<BinAngle>(static_cast<uint32_t>(m.pitch) << 24);
    throwVelocity(&t, t.pos.ang[0], t.pos.ang[1]);
    // A negative count is raised to 0 before the cast, as -1 would become 4294967295 rounds. The
    // six counts fill classArea[1] to [6]; entry 0 stays zero.
    for (int32_t i = 0; i < 6; ++i)
        t.classArea[1 + i] = static_cast<uint32_t>(m.ammo[i] < 0 ? 0 : m.ammo[i]);
    t.words5[0] = m.weaponId; // where a dropped weapon keeps its number
    t.removeCountdown = m.lifetime;
    t.flags = m.flags & 1 ? static_cast<uint32_t>(DCB_ONBUILDING) : 0u;
    t.thinkDelay = 7936;
    t.team = 0;
    t.user = owner;
    player_InitDroppedItem(&t);
    if (!isOwner || !(owner->flags & DCB_DEAD))
        return;
    // Done before the new drop is allocated; afterwards the loop would match that one as well and
    // remove it. The class byte 16, set just below, is what marks these drops.
    for (int32_t i = 0; i < DCB_POOL_SIZE[1] && dcb_Pools.pool[1]; ++i) {
        dcb* o = &dcb_Pools.pool[1][i];
        if (o->item && o->user == owner && o->words5[0] != 0 && o->classByte == 16)
            o->removeCountdown = 1; // the older drop goes at once
    }
    t.classByte = 16;
    dcb* o = dcb_Alloc(&t);
    if (!o)
        return;
    announce(o);
    // A category of -1 means the client wants no answer about the weapon it held.
    if (m.category != -1) {
        SmDropAnswer a{};
        a.category = static_cast<uint32_t>(m.category);
        a.object = m.weaponObject; // the client's own mark of the weapon it held
        sendTo(s, a);
    }
}

// Takes an object out of the world for the sender. Outside multiplayer, or for the host's own
// player, it is simply removed. For a remote client it must hold a weapon number and fit into the
// slots first; if either fails, it stays where it is for others.
void onPickUp(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmPickUp m{};
    if (!host() || !read(p, n, &m))
        return;
    // The range is tested on the unsigned index, so a huge value fails here and cannot turn
    // negative in the cast.
    dcb* o = m.index < static_cast<uint32_t>(DCB_TOTAL) ? dcb_FromIndex(static_cast<int32_t>(m.index)) : nullptr;
    if (!o || !o->item)
        return;
    if (!net_MultiplayerGame || s->local) {
        removeEverywhere(o);
        return;
    }
    if (!s->player || o->words5[0] == 0 || !wpnslots_AddWeapon(&s->weapons, s->player, o))
        return;
    removeEverywhere(o);
}

void onDoor(ClientSlot*, const uint8_t* p, int32_t n)
{
    CmDoor m{};
    if (!read(p, n, &m))
        return;
    dcb* b = dcb_FromIndex(m.building);
    if (!b || !b->item || !b->itemDef || m.door < 1 || m.door > item_DoorCount(b->itemDef))
        return;
    // Doors count from 1 and the building stores the place of its first one: with 10 in
    // classArea[0], door 3 is entry 12. The sum is checked against the table as well, since a
    // valid door number alone does not bound it.
    const uint32_t entry = b->classArea[0] + m.door - 1u;
    if (entry >= static_cast<uint32_t>(DOOR_TABLE_SIZE))
        return;
    DoorRecord& d = items_Doors[entry];
    const bool shut = d.state == 0 || d.state == 3;
    if (!((shut && m.state == 1) || (!shut && m.door == 3)))
        return;
    d.state = m.state;
    SmDoorState out{};
    out.building = m.building;
    out.state = static_cast<int16_t>(d.state);
    out.door = m.door;
    server_SetFilter(SEND_IN_GAME);
    send(out, 1, -1);
}

// ---- 28 to 41: checks, stances, rosters, weapon states and the late-join walks

void onCharCheck(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmCharCheck m{};
    if (!read(p, n, &m))
        return;
    const uint32_t want = charattr_Checksum(s->charClass, s->attribChallenge);
    s->checks.attribOutstanding = 0;
    if (m.value != want && server_PuntFileOn)
        server_PuntRecord(s, "CHARATTR", "");
}

// The person comes from the sender's slot, so a client can change the stance of its own player
// only.
void onStance(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmStance m{};
    if (!host() || !s->player || !read(p, n, &m))
        return;
    SmStance out{};
    out.person = static_cast<uint16_t>(objIndex(s->player));
    out.command = m.command;
    server_SetFilter(SEND_IN_GAME);
    send(out, 1, -1);
}

void onRespawnSeen(ClientSlot* s, const uint8_t*, int32_t) { s->respawnPending = 0; }

void onWeaponCheck(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmWeaponCheck m{};
    if (!read(p, n, &m))
        return;
    // The challenge is folded in with XOR, so the right answer depends on the value this slot was
    // given and not on the weapon data alone.
    const uint32_t want = server_WeaponCheckValue(m.index) ^ s->checks.weaponChallenge;
    if (m.value == want)
        return;
    if (server_PuntFileOn)
        server_PuntRecord(s, "GCRC", "");
    server_PuntPlayer(s->index, 21, m.value, want);
    server_KickClient(s->index);
}

void onAmmoCheck(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmAmmoCheck m{};
    // The index is checked against the table's count before the expected value is worked out. As
    // with onCharCheck, a wrong answer is recorded and has no other effect.
    if (!read(p, n, &m) || m.index >= ammodef_Count())
        return;
    if (m.value != (server_AmmoCheckValue(m.index) ^ s->checks.ammoChallenge) && server_PuntFileOn)
        server_PuntRecord(s, "ACRC", "");
}

// Any slot in range may be asked for, in use or not; the mask is handed on to
// server_PutPlayerInfo.
void onRosterAsk(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmRosterAsk m{};
    if (!read(p, n, &m))
        return;
    const ClientSlot* row = slotAt(m.slot);
    if (!row)
        return;
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(SmRosterRow::kType, 1, -1, server_SendBuf,
                   server_PutPlayerInfo(server_SendBuf, SERVER_SEND_BUFFER, row, m.mask));
}

void onTeamListAsk(ClientSlot* s, const uint8_t*, int32_t)
{
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(SmRowList::kType, 1, -1, server_SendBuf,
                   server_PutTeamList(server_SendBuf, SERVER_SEND_BUFFER, s->team));
}

void onServerText(ClientSlot*, const uint8_t* p, int32_t n)
{
    CmServerText m{};
    if (!read(p, n, &m))
        return;
    char words[GMSG_LINE];
    char* table[32];
    str_SplitWords(m.text, words, table, 32);
}

void onWeaponState(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmWeaponState m{};
    if (!read(p, n, &m))
        return;
    dcb* o = dcb_FromIndex(m.index);
    if (!o || !o->item)
        return;
    SmWeaponState out{};
    out.index = m.index;
    out.state = m.state;
    server_SetFilter(SEND_IN_GAME);
    send(out, 1, -1);
    // The state is relayed in either case; the reload is left out only when the sender is the
    // local client playing obj_Player.
    if (!(s->local && s->player == obj_Player))
        weapon_Reload(o, m.state);
}

void onRemovedAsk(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmRemovedAsk m{};
    if (s->state != SLOT_IN_GAME || !read(p, n, &m))
        return;
    // The client names its position in the list and gets the part written from there. When nothing
    // is written there is no answer at all.
    const int32_t length = server_PutObjectList(server_SendBuf, SERVER_SEND_BUFFER, m.second, m.count, m.position);
    if (length <= 0)
        return;
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(SmRemovedList::kType, 1, -1, server_SendBuf, length);
}

// Hands out the list of team changes one entry at a time, by index. The team is read from the
// object now, so an object that changed sides twice is reported with its latest team. An index
// past the end gets no answer.
void onTeamChangeAsk(ClientSlot* s, const uint8_t* p, int32_t n)
{
    CmTeamChangeAsk m{};
    if (!read(p, n, &m) || m.index >= server_TeamChanged.count)
        return;
    dcb* o = dcb_FromIndex(static_cast<int32_t>(server_TeamChanged.data[m.index]));
    if (!o)
        return;
    SmTeamChangeEntry out{};
    out.index = m.index;
    out.object = static_cast<uint16_t>(objIndex(o));
    out.team = o->team;
    sendTo(s, out);
}

// Read and dropped on purpose.
constexpr NetMsgHandler kEmpty = null_Proc<ClientSlot*, const uint8_t*, int32_t>;

} // namespace

// Derives eight digits from a name and a seed, the same ones each time, so onJoinRequest can work
// out what to expect without storing passwords. Null counts as an empty name.
void server_SquadPassword(const char* name, int32_t seed, char out[9])
{
    // Reading through signed char fixes the sign of characters above 127, which differs between
    // platforms for plain char and would change the digits.
    const auto* c = reinterpret_cast<const signed char*>(name ? name : "");
    const size_t len = std::strlen(name ? name : "");
    uint32_t v = len ? static_cast<uint32_t>(static_cast<int32_t>(c[0])) : 0;
    // Adds the products of neighbouring characters. For "AB" and seed 0: 65 + 65 * 66 = 4355, plus
    // the length 2 makes 4357.
    for (size_t i = 1; i < len; ++i)
        v += static_cast<uint32_t>(static_cast<int32_t>(c[i - 1]) * static_cast<int32_t>(c[i]));
    v += static_cast<uint32_t>(len) + static_cast<uint32_t>(seed);
    auto rotl = [](uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    for (int i = 0; i < 8; ++i) {
        const uint32_t before = v;
        // Continuing with 4357: rotated by 5 it is 139424, plus 4357 is 143781, rotated by 11 is
        // 294463488, and the XOR gives 294463533, so the first digit is 3.
        v = rotl(rotl(v, 5) + before, 11) ^ 0x2Du;
        const int32_t digit = static_cast<int32_t>(v) % 10;
        // v is read as signed, so from 2^31 upwards the remainder is negative; dropping its sign
        // keeps the character between '0' and '9'.
        out[i] = static_cast<char>('0' + (digit < 0 ? -digit : digit));
    }
    out[8] = 0;
}

// The common way to throw a client out: a record if the punt file is on, then the punt with its
// reason and two values, then the kick. A null slot is ignored.
void server_PuntAndKick(ClientSlot* slot, const char* code, int32_t reason, uint32_t first, uint32_t second)
{
    if (!slot)
        return;
    if (server_PuntFileOn)
        server_PuntRecord(slot, code, "");
    server_PuntPlayer(slot->index, reason, first, second);
    server_KickClient(slot->index);
}

// Rows are matched by their type number and not by position, as the order is not numeric. Types 4,
// 27 and 30 are accepted and do nothing, and a row of zeros and nulls closes the table, so new
// rows go above it.
const MsgHandlerRow server_HandlerTable[] = {
    {2, &kContext, onPing, 0},
    {3, &kContext, onFiredRound, 0},
    {4, &kContext, kEmpty, 0},
    {5, &kContext, onClockAnswer, 0},
    {6, &kContext, onJoinRequest, 0},
    {7, &kContext, onLoaded, 0},
    {8, &kContext, onReady, 0},
    {9, &kContext, onMapCheck, 0},
    {10, &kContext, objdata_UnpackFromClient, 0},
    {11, &kContext, onChat, 0},
    {31, &kContext, onRespawnSeen, 0},
    {12, &kContext, onStartOver, 0},
    {13, &kContext, onFullRecordAsk, 0},
    {14, &kContext, onDetonate, 0},
    {16, &kContext, onFireMission, 0},
    {15, &kContext, onThrownItem, 0},
    {24, &kContext, onDroppedItem, 0},
    {29, &kContext, onStance, 0},
    {28, &kContext, onCharCheck, 0},
    {27, &kContext, kEmpty, 0},
    {25, &kContext, onPickUp, 0},
    {17, &kContext, onMapPoint, 0},
    {19, &kContext, onChoice, 0},
    {20, &kContext, onReceiveFilter, 0},
    {32, &kContext, onWeaponCheck, 0},
    {33, &kContext, onAmmoCheck, 0},
    {21, &kContext, onTeamTag, 0},
    {23, &kContext, onMarkRelay, 0},
    {22, &kContext, onLoadall, 0},
    {26, &kContext, onDoor, 0},
    {30, &kContext, kEmpty, 0},
    {34, &kContext, onRosterAsk, 0},
    {35, &kContext, onTeamListAsk, 0},
    {36, &kContext, onServerText, 0},
    {37, &kContext, onWeaponState, 0},
    {38, &kContext, mount_OnAttachRequest, 0},
    {39, &kContext, mount_OnReleaseRequest, 0},
    {40, &kContext, onRemovedAsk, 0},
    {41, &kContext, onTeamChangeAsk, 0},
    {42, &kContext, mount_OnLinkRequest, 0},
    {0, nullptr, nullptr, 0},
};
