// The server's checks of what its clients do: reported shots, movement, conduct,
// the weapon and ammunition challenges, the attribute and clock challenges.
#include <cstdint>

#include "foundation/math/fixmath.h"
#include "foundation/text/errlog.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/server.h"
#include "net/server_check.h"
#include "platform/clock.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/mount.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/charattr.h"
#include "world/weapons/weapon.h"

namespace {

// This counts calls of server_RunChallenges, not seconds. The countdown holds at this value until
// the client passes kChallengeStart, so the first challenge goes out on the 1240th call after that
// point.
constexpr int32_t kChallengePeriod = 1240;
constexpr int32_t kChallengeStart = 1860;
constexpr int32_t kOutstandingLimit = 8;
constexpr int32_t kMoveCheckStart = 240;
// Horizontal speed in 16.16 units per tick of the time counter, so 0xC000 is 0.75. Moving 45 units
// in 60 ticks gives 45 * 65536 / 60 = 49152, which equals the limit and passes. Moving 46 units
// gives 50244 and counts as a violation.
constexpr int32_t kSpeedLimit = 0xC000;
constexpr int32_t kSpeedViolations = 13;
constexpr Fixed16 kShotReach = 0xF0000; // 15 units
constexpr int64_t kAloft = 2 * 65536;
constexpr int32_t kFlagCarryLimit = 600;
constexpr uint32_t kParaglide = 0x20;

bool owns() { return net_OwnsSimulation != 0; }
bool alive(const dcb* p) { return p && !(p->flags & DCB_DEAD); }
// Returns 0 when there is no object, or when the record has no item or item type, so callers can
// pass p->carried without testing it first.
int32_t itemIdOf(const dcb* o) { return o && o->item && o->itemDef ? o->itemDef->id : 0; }
bool isFlag(int32_t id) { return id == 4091 || id == 4093 || id == 4095; }
uint32_t framesAlive() { return client_TimeCounters[1]; }

// The approximate length of a difference; each part held below 2048 units so that the
// sum cannot wrap (anything that far is out of every limit here).
int32_t approxLength(int64_t dx, int64_t dy, int64_t dz)
{
    auto part = [](int64_t v) {
        const int64_t a = v < 0 ? -v : v;
        return static_cast<int32_t>(a > 0x7FFFFFF ? 0x7FFFFFF : a);
    };
    return math_ApproxLength(part(dx), part(dy), part(dz));
}

// The message is written into the shared server_SendBuf as an argument of the send call, so a
// message already built there and not yet sent would be overwritten. The filter has to be set
// first because the send takes its receivers from it.
template <class M> void sendTo(ClientSlot* s, const M& m, int32_t reliable)
{
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(M::kType, reliable, reliable ? -1 : 0, server_SendBuf,
                   gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
}

void puntKick(ClientSlot* s, const char* code, int32_t reason, uint32_t first, uint32_t second)
{
    server_PuntAndKick(s, code, reason, first, second);
}

// A round made with the id forced, for the relay; 1 when recorded.
int32_t record(const ServerRoundRequest* r, uint32_t flags, int32_t number, uint16_t id)
{
    // The forced id is a global that the round code reads during the call. It is put back straight
    // afterwards, otherwise the next round made on this machine would take this client's id too.
    net_ForcedRoundId = id;
    const int32_t done = server_RecordRound(r, r->shooter, flags, number, number, static_cast<uint32_t>(r->scope));
    net_ForcedRoundId = NET_NO_FORCED_ROUND;
    return done;
}

// Runs a reported weapon shot through its tests and records it when they all pass. Each refusal
// returns 0 before a round is made, and the shooter's weapon, score and protection are touched
// only after the last test. The auto-lob pitch is the exception: it is written into the request
// earlier.
int32_t fireWeapon(ClientSlot* slot, ServerRoundRequest* r, const WeaponDef* def)
{
    dcb* p = slot ? slot->player : nullptr;
    if (!p) {
        errlog_Printf("NULL dcb in AddRound, server state %i", slot ? slot->state : -1);
        return 0;
    }
    // The request names its own shooter, so it has to be the body this slot holds. Otherwise one
    // client could fire in another player's name.
    if (p != r->shooter) {
        errlog_Printf("player %s bad addround owner NPdcb: %i, addrounddcb: %i", slot->name, dcb_Index(p),
                      dcb_Index(r->shooter));
        return 0;
    }
    if ((p->flags & DCB_DEAD) && net_MultiplayerGame && owns())
        return 0;
    if ((def->flags & WPN_EMPLACED) && !p->used) {
        errlog_Printf("server_ClientFiredRound: Player:%s fired an emplaced wpn but isn't attached to one!!!",
                      slot->name);
        return 0;
    }
    // The reported pitch is replaced only when charattr_AutoLobAim returns 1. With any other
    // result the client's own pitch stands.
    if (BinAngle lobbed = 0; (def->flags & WPN_AUTOLOB) && charattr_AutoLobAim(p, &lobbed) == 1)
        r->pitch = lobbed;
    // An emplaced weapon takes its state from the mount the player is using. If the mount gives
    // none, or for a carried weapon, the state comes from the slot's own table at category *
    // WEAPON_RANKS + rank. The range test guards that table against an index outside it.
    WeaponState* state = p->used && (def->flags & WPN_EMPLACED) ? ewep_GetWeaponSlot(p->used) : nullptr;
    const int32_t index = def->category * WEAPON_RANKS + def->rank;
    if (!state && index >= 0 && index < WPNSLOTS_COUNT)
        state = &slot->weapons.slot[index];
    // This test needs a loaded definition as well as a state, because a slot in the table can be
    // empty. The log line below therefore tests state and state->def again before it asks for the
    // rounds left.
    if (!state || !state->def || slot->deadSeconds >= 5 || !weapon_CheckFire(state, p)) {
        errlog_Printf("server_ClientFiredRound: Player:%s Dead?:%s Type:%d Ammo left:%d Death Clock:%d", slot->name,
                      (p->flags & DCB_DEAD) ? "yes" : "no", r->number,
                      state && state->def ? weapon_LoadedRounds(state, p) : 0, slot->deadSeconds);
        return 0;
    }
    // Here the round is not made by the server's own fire actions but from the reported
    // origin, so the origin is held to the shooter on both roads.
    if (!(def->flags & WPN_NORANGECHECK) && (p->flags & DCB_NETPLAYER)) {
        const int32_t dist = approxLength(static_cast<int64_t>(r->origin.x) - p->pos.pos.x,
                                          static_cast<int64_t>(r->origin.y) - p->pos.pos.y,
                                          static_cast<int64_t>(r->origin.z) - p->pos.pos.z);
        if (dist > kShotReach) {
            errlog_Printf("RoundFired: Rejected - Too far, Player:%s", slot->name);
            errlog_Printf("          : Dist:%8.8x DcbIdx: %d", static_cast<uint32_t>(dist), dcb_Index(p));
            return 0;
        }
    }
    // With bit 0 set, the round is recorded without the shot being scored and without ending spawn
    // protection. Both happen further down, for requests that have the bit clear.
    if (r->fireFlags & 1) {
        p->weapon = state;
        if (state->delay > 0)
            errlog_Printf("Debug: fire rate cheating? - %s Cat: %i Rnk: %i", slot->name, def->category, def->rank);
        return record(r, r->fireFlags, r->number, static_cast<uint16_t>(r->serial));
    }
    score_Award(game_StartSettings.gameType, p, SCORE_SHOT_FIRED, nullptr, 0);
    // Firing ends the shooter's spawn protection, so a player cannot shoot from behind it. Weapon
    // mode 9 is exempt.
    if (r->weaponMode != 9 && net_MultiplayerGame)
        p->spawnProtect = 0;
    return record(r, r->fireFlags, r->number, static_cast<uint16_t>(r->serial));
}

} // namespace

// Entry point for a reported shot. Bit 1 of fireFlags decides what r->number means: an ammunition
// index when set, a weapon number when clear. Weapon shots go on to fireWeapon with its tests,
// while ammunition rounds are recorded directly under an id built from the slot. Returns 0 for a
// null request or an unknown number.
int32_t server_ClientFiredRound(ClientSlot* slot, ServerRoundRequest* r)
{
    if (!r)
        return 0;
    // The host's own shots (its player's and its AI's) come from this machine's world,
    // which is the one checked against: they are fired and recorded as they come.
    if (!r->fromClient || (slot && slot->local))
        return server_RecordRound(r, r->shooter, r->fireFlags, r->number, r->number, static_cast<uint32_t>(r->scope));
    const bool ammo = (r->fireFlags & 2) != 0;
    const WeaponDef* def = ammo ? nullptr : weapon_GetDef(r->number);
    if (!ammo && !def) {
        errlog_Printf("Tried to fire NULL wpn, %i", r->number);
        return 0;
    }
    // Ammunition has no definition pointer to test at this point, so the number itself is held to
    // the table at both ends.
    if (ammo && (r->number < 0 || r->number >= ammodef_Count()))
        return 0;
    // The slot's weapon is made current before the shot is tested. An empty table entry leaves the
    // current weapon as it was.
    if (owns() && slot && r->weaponSlotWord && slot->player && slot->player == r->shooter && !ammo) {
        const int32_t index = def->category * WEAPON_RANKS + def->rank;
        if (index >= 0 && index < WPNSLOTS_COUNT && slot->weapons.slot[index].def)
            slot->player->weapon = &slot->weapons.slot[index];
    }
    // A shot by anyone but this machine's player is stamped with the server's own frame count,
    // replacing the time that came with the request.
    if (r->shooter != obj_Player)
        r->timeWord = server_FrameCount;
    if (!ammo)
        return fireWeapon(slot, r, def);
    // Each slot owns a block of 512 ids and the serial wraps inside it. Slot 3 with serial 1030
    // gives 3 * 512 + 6 = 1542. Without a slot the id falls in the block starting at 0x2200, which
    // is 17 * 512.
    const uint16_t id = slot ? static_cast<uint16_t>(slot->index * 512 + (r->serial & 511))
                             : static_cast<uint16_t>((r->serial & 511) | 0x2200);
    return record(r, r->fireFlags, r->number, id);
}

// Compares the player's position with the one stored by the previous check, then stores the new
// one. The early return covers slots without a living player in a running multiplayer game, and
// leaves the stored position and time alone.
void server_ValidateMove(int32_t slotIndex)
{
    if (slotIndex < 0 || slotIndex >= SERVER_MAX_CLIENTS)
        return;
    ClientSlot& s = server_Slots[slotIndex];
    dcb* p = s.player;
    if (!s.inUse || s.state != SLOT_IN_GAME || !alive(p) || !net_MultiplayerGame || server_GameOver ||
        framesAlive() < static_cast<uint32_t>(kMoveCheckStart))
        return;
    ClientChecks& c = s.checks;
    // 1. Prolonged flight. The air-time counter counts checks that find the player more
    // than two units above the ground, standing on nothing and riding nothing.
    const bool paraglide = (p->flags & kParaglide) != 0;
    // The largest drop between the two stored heights that still counts as staying up, about 1.96
    // units, or half that under a paraglide. A player who falls faster is not punted, however long
    // the fall lasts.
    const Fixed16 fall = paraglide ? 64225 : 128450;
    const bool aloft = !p->used && !(p->flags & DCB_ONBUILDING) &&
        static_cast<int64_t>(p->pos.pos.z) - polytrn_GetHeight(p->pos.pos.x, p->pos.pos.y) > kAloft;
    if (!aloft)
        s.airTime[0] = 0;
    else if (s.airTime[0] < INT16_MAX)
        ++s.airTime[0];
    if (s.airTime[0] >= (paraglide ? 620 : 186) && c.prevHeight - c.lastHeight <= fall) {
        if (server_PuntFileOn)
            server_PuntRecord(&s, paraglide ? "PARA" : "FALL", "");
        server_PuntPlayer(s.index, paraglide ? 23 : 22, static_cast<uint32_t>(c.lastHeight),
                          static_cast<uint32_t>(c.prevHeight));
        p->hp = 0;
        s.airTime[0] = 0;
        return;
    }
    // 2. Speed.
    const uint32_t moving = (person_StateWord(p) >> 19) & 3;
    // A player whose position may jump for a legitimate reason is not measured: during the start
    // delay, while exempt after a respawn, or under spawn protection. A skipped check leaves the
    // violation count as it stands, and the position is still stored below.
    if (moving && server_StartDelayTwin == 0 && c.exempt == 0 && p->spawnProtect == 0) {
        const int64_t distance = approxLength(static_cast<int64_t>(p->pos.pos.x) - c.lastPos[0],
                                              static_cast<int64_t>(p->pos.pos.y) - c.lastPos[1], 0) >>
            16;
        int64_t time = static_cast<int64_t>(framesAlive()) - c.lastCheckTime;
        // Two checks on the same tick would otherwise divide by zero.
        if (time < 1)
            time = 1;
        const int64_t speed = distance * 65536 / time;
        if (speed > kSpeedLimit) {
            // The count goes up before it is compared, so the fourteenth violation is the one that
            // punts. One measured speed within the limit sets it back to zero, which forgives
            // short bursts caused by uneven updates.
            if (++c.speedViolations > kSpeedViolations) {
                if (server_PuntFileOn)
                    server_PuntRecord(&s, "FAST", "");
                p->hp = 0;
                server_PuntPlayer(s.index, 19, static_cast<uint32_t>(speed), static_cast<uint32_t>(time));
                c.speedViolations = 0;
            }
        } else {
            c.speedViolations = 0;
        }
    }
    // 3.
    c.lastPos[0] = p->pos.pos.x;
    c.lastPos[1] = p->pos.pos.y;
    c.lastPos[2] = p->pos.pos.z;
    for (int32_t i = 0; i < 3; ++i)
        c.lastPos[3 + i] = static_cast<int32_t>(p->pos.ang[i]);
    c.lastCheckTime = static_cast<int32_t>(framesAlive());
    // An exemption of exactly 2, which a respawn sets, survives this check. Other values last for
    // one check.
    if (c.exempt != 2)
        c.exempt = 0;
}

// Each slot gets at most one action per call, with friendly kills tested before suicides. The
// fourth friendly kill or the tenth suicide kicks the client. In game types 7, 8 and 9, a player
// who holds a flag for 600 calls in a row loses the flag and dies, but is not kicked.
void server_CheckConduct()
{
    if (!net_MultiplayerGame)
        return;
    const int32_t type = game_StartSettings.gameType;
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse || s.local || s.state != SLOT_IN_GAME || s.checks.kicked)
            continue;
        if (s.score.friendlyKills > 3) {
            puntKick(&s, "#FK>3", 6, s.score.friendlyKills, 3);
        } else if (s.score.suicides > 9) {
            puntKick(&s, "#S>9", 6, s.score.suicides, 9);
        } else if ((type == 7 || type == 8 || type == 9) && s.player) {
            dcb* p = s.player;
            if (isFlag(itemIdOf(p->carried)))
                ++s.flagCarrySeconds;
            else
                s.flagCarrySeconds = 0;
            if (s.flagCarrySeconds >= kFlagCarryLimit) {
                dcb_DropCarried(p);
                dcb_ApplyPendingPose(p);
                p->hp = -1;
                s.flagCarrySeconds = 0;
            }
        }
    }
}

void server_SendChecks()
{
    static int32_t s_weaponKind = 1;
    // The kind flips before it is used, so the first call sends the ammunition challenge, the
    // second the weapon challenge, and so on in turn. All slots get the same kind in one call.
    s_weaponKind ^= 1;
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse || s.state != SLOT_IN_GAME || !alive(s.player))
            continue;
        if (s_weaponKind) {
            // Zero means no challenge has been drawn yet. Once drawn, the value is kept and sent
            // again on later rounds, so an answer that arrives late still matches it.
            if (!s.checks.weaponChallenge)
                s.checks.weaponChallenge = static_cast<uint16_t>(math_Random2());
            SmWeaponChallenge m{};
            m.index = 255;
            m.challenge = s.checks.weaponChallenge;
            sendTo(&s, m, 0);
        } else {
            SmAmmoChallenge m{};
            const WeaponState* w = s.player->weapon;
            m.index = static_cast<uint8_t>(w && w->def ? w->def->roundType : 0);
            m.challenge = 0;
            s.checks.ammoChallenge = 0;
            s.checks.weaponCheckPending = 0;
            sendTo(&s, m, 0);
        }
    }
}

// Starts a clock request, or repeats the one that is open. While clockSent is non-zero, the same
// sequence number goes out again and the first sending time stands, so a repeat does not shorten
// the measured interval.
void server_SendClockRequest(ClientSlot* s)
{
    if (!owns() || !s)
        return;
    ClientChecks& c = s->checks;
    const uint32_t now = plat_GetTickCount();
    // Zero stands for "not set" in these time fields, so a tick count that happens to be 0 is
    // stored as 1.
    if (!c.firstClockRequest)
        c.firstClockRequest = now ? now : 1;
    if (!c.clockSent) {
        ++c.clockSequence;
        c.clockSent = now ? now : 1;
    }
    SmClockRequest m{};
    m.value = c.clockSequence;
    sendTo(s, m, 1);
}

void server_RunChallenges()
{
    server_DropKicked();
    const bool running = !server_GameOver && server_StartDelay == 0;
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse || s.checks.kicked)
            continue;
        ClientChecks& c = s.checks;
        // A client that is not in the game has its countdown, its unanswered counts and its clock
        // history reset. It therefore starts afresh after each map change instead of being blamed
        // for challenges it could not answer.
        if (s.state != SLOT_IN_GAME) {
            c.challengeCountdown = kChallengePeriod;
            c.attribOutstanding = c.timestampOutstanding = 0;
            c.clockFirst = c.clockPrev = c.clockCur = c.clockSent = c.clockAnswered = 0;
            c.firstClockRequest = 0;
            continue;
        }
        // Spawn protection runs down here by one per call, and holds still during the start delay
        // and after the end of the game. In single player it is set to 0.
        if (running && s.player)
            s.player->spawnProtect = net_MultiplayerGame && s.player->spawnProtect > 0 ? s.player->spawnProtect - 1 : 0;
        // The host's own client is not challenged: it shares the server's tables and clock.
        if (s.local || s.inGameFrames < kChallengeStart)
            continue;
        // Both counts rise together below, so a client that answers nothing reaches the limit on
        // both at once and is punted under reason 16, because this test comes first. The kick
        // comes on the call after the eighth unanswered challenge was sent.
        if (c.attribOutstanding >= kOutstandingLimit) {
            puntKick(&s, "ATT1", 16, static_cast<uint32_t>(c.attribOutstanding), 0);
            continue;
        }
        if (c.timestampOutstanding >= kOutstandingLimit) {
            puntKick(&s, "ATT2", 24, static_cast<uint32_t>(c.timestampOutstanding), 0);
            continue;
        }
        if (--c.challengeCountdown > 0)
            continue;
        c.challengeCountdown = kChallengePeriod;
        ++c.attribOutstanding;
        if (owns()) {
            SmCharChallenge ch{};
            ch.value = s.attribChallenge;
            sendTo(&s, ch, 1);
            SmOptions o{};
            o.bits = options_Pack();
            sendTo(&s, o, 0);
        }
        ++c.timestampOutstanding;
        server_SendClockRequest(&s);
    }
}
