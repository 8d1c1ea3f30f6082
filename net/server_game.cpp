// The server's part of a mission's start and end, the end-of-game rules of each
// game type, and respawning at the spawn markers.
#include <cstdio>
#include <cstring>

#include "foundation/rules/mprules.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/cine/cine.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/gmsg.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/reclist.h"
#include "net/server.h"
#include "platform/crt.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/mount.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/camera.h"
#include "world/weapons/charattr.h"

// Per-mission results and counts. server_StartMissionCounters wipes all of it except gamesPlayed
// and wins, which carry over from mission to mission. The targets and flags entries are indexed by
// team number, and spawnMarkers by position in kMarkerIds.
ServerMission server_Mission = {};
// Owned array of server_SpawnCount entries, made and freed by server_BuildMarkerList and null when
// empty. Entries hold copies of the marker poses, so a marker that moves later is not followed
// until the list is rebuilt.
ServerSpawn* server_SpawnList = nullptr;
int32_t server_SpawnCount = 0;
// These two are names for elements of server_MissionCounters, so clearing that array clears them
// too.
int32_t& server_MissionPoints = server_MissionCounters[17];
int32_t& server_MissionPointCount = server_MissionCounters[16];
ServerSummary server_Summary = {};

namespace {

// The position of an id here is its index into server_Mission.spawnMarkers. A new id must also be
// added to markerPair and typeUsed, or its markers are counted but not used.
constexpr int32_t kMarkerIds[SERVER_SPAWN_TYPES] = {6001, 6002, 6003, 6004, 6090, 6091,
                                                    6094, 6095, 6096, 6097, 6098, 6099};
// The list for str_SplitList ends in two zero bytes, the written one and the literal's own.
constexpr char kDefaultWeapons[] = "WPN_CAR15\0";
constexpr int32_t kSpawnIndexMax = 2655;
constexpr Fixed16 kAirSpawnHeight = 99 * 65536;
constexpr uint32_t kAirSpawnFlag = 32;

int32_t s_spawnRotor = 0; // the rotating marker number

int32_t gameType() { return game_StartSettings.gameType; }
// Types 0, 4 and 9 are played without teams. Type 2 also counts as a team game here, which is why
// markerPair and typeUsed test for it first.
bool teamGame(int32_t t) { return t != 0 && t != 4 && t != 9; }
int32_t itemIdOf(const dcb* o) { return o && o->item && o->itemDef ? o->itemDef->id : 0; }

int32_t markerSlot(int32_t id)
{
    for (int32_t i = 0; i < SERVER_SPAWN_TYPES; ++i)
        if (kMarkerIds[i] == id)
            return i;
    return -1;
}

// The preferred and the alternate marker ids of the game type for the team.
void markerPair(int32_t type, int32_t team, int32_t* preferred, int32_t* alternate)
{
    if (type == 2) {
        *preferred = 6094, *alternate = 6001;
    } else if (!teamGame(type)) {
        *preferred = 6095, *alternate = 6002;
    } else {
        // The two tables run in team order, so team 3 gets 6098 with 6090 as its alternate. A team
        // outside 1 to 4 gets the markers of team 1.
        static constexpr int32_t kPref[4] = {6096, 6097, 6098, 6099}, kAlt[4] = {6003, 6004, 6090, 6091};
        const int32_t t = team >= 1 && team <= 4 ? team - 1 : 0;
        *preferred = kPref[t], *alternate = kAlt[t];
    }
}

// Must accept every id that markerPair can return for the game type, across all teams. An id
// missing here would be counted but would not be in the spawn list, and nthMarker would find
// nothing for it.
bool typeUsed(int32_t type, int32_t id)
{
    if (type == 2)
        return id == 6094 || id == 6001;
    if (!teamGame(type))
        return id == 6095 || id == 6002;
    return id == 6096 || id == 6003 || id == 6097 || id == 6004 || id == 6098 || id == 6090 || id == 6099 || id == 6091;
}

// Every record of the pools that is in use, in object-index order.
template <class F> void eachObject(F f)
{
    for (int32_t i = 0; i < DCB_TOTAL; ++i) {
        dcb* o = dcb_FromIndex(i);
        if (o && o->item && o->itemDef)
            f(o);
    }
}

// Reads the count taken by server_CountSpawnMarkers, not the spawn list. Both have to be taken
// from the same world for an index below this count to be found in the list.
int32_t markerCount(int32_t id)
{
    const int32_t i = markerSlot(id);
    return i < 0 ? 0 : server_Mission.spawnMarkers[i];
}

// The n-th spawn-list entry of that marker type (n below its count).
const ServerSpawn* nthMarker(int32_t id, int32_t n)
{
    // n goes down only on entries of the wanted type, because the decrement sits behind the type
    // test. With n = 1 the first match is passed over and the second is returned.
    for (int32_t i = 0; i < server_SpawnCount; ++i)
        if (server_SpawnList[i].type == id && n-- == 0)
            return &server_SpawnList[i];
    return nullptr;
}

// Sends reliably to one client. The body must already be in server_SendBuf, as it is when
// gmsg_Write stands in the length argument, and a length of 0 sends the bare message.
void sendTo(ClientSlot* s, int32_t type, int32_t length)
{
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(type, 1, -1, server_SendBuf, length);
}

// The previous pose is set as well, so the jump to the new place does not look like movement
// between two frames.
void takePose(dcb* p, const Placement& where)
{
    p->pos = where;
    p->prevPos = where;
}

// Empties the slots, loads the built-in default list and then the names in the slot's weaponCache.
// s->player has to be set beforehand because each load is made for that body.
void reloadWeapons(ClientSlot* s)
{
    wpnslots_Clear(&s->weapons, s->player);
    uint8_t defaults[WPNLIST_BYTES];
    str_SplitList(defaults, kDefaultWeapons);
    wpnslots_loadall(&s->weapons, s->player, defaults);
    errlog_Printf("server_Cache Player Weapons");
    server_RestoreCachedWeapons(s);
    errlog_Printf("server_Uncache Player Weapons");
}

void fillAmmo(ClientSlot* s)
{
    // A revived player goes on with the ammunition left. server_RespawnClient must therefore call
    // this before it clears the revived mark.
    if (s->checks.revived)
        return;
    wpnslots_SumByAmmoClass(&s->weapons, s->carried);
    wpnslots_FillAmmo(s->clips, &s->weapons, s->player);
}

} // namespace

// Prepares the slots and teams for the next mission. Connected clients keep their slot and
// identity but lose their body, score and streaming progress, and those that had loaded go back to
// waiting after message 33.
void server_ResetClients()
{
    server_BuildGameSummary(0);
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse) {
            // The index is the slot's identity and has to be carried across the wipe.
            const int32_t index = s.index;
            std::memset(&s, 0, sizeof s);
            s.index = index;
            netmsg_ResetQueue(&s.queue, index == 0 ? 5u : 1u);
            continue;
        }
        if (s.state >= SLOT_LOADED && s.state <= SLOT_GAME_OVER) {
            sendTo(&s, 33, 0);
            s.state = SLOT_WAITING;
        }
        s.player = nullptr;
        s.respawnWait = s.spawnProtect = s.medicWait = s.spareCountdown = 0;
        s.deadSeconds = s.inZone = s.underwater = 0;
        score_ClearRecord(&s.score);
        s.streamStep = s.streamPhase = s.streamCursor = 0;
        s.tileCursor = 0;
    }
    for (ServerTeam& t : server_Teams) {
        // A team with a name keeps it and loses only its score and members. One without a name is
        // reset whole.
        if (t.name[0]) {
            score_ClearRecord(&t.score);
            t.members = 0;
        } else {
            t = ServerTeam{};
        }
    }
}

// Frees the old list first, so it can be called at any time, and with collect 0 it does nothing
// more. Otherwise one pass counts the markers the game type uses and a second fills an array of
// exactly that size. With no markers the list stays null.
void server_BuildMarkerList(int32_t collect)
{
    delete[] server_SpawnList;
    server_SpawnList = nullptr;
    server_SpawnCount = 0;
    if (!collect)
        return;
    const int32_t type = gameType();
    int32_t n = 0;
    eachObject([&](dcb* o) { n += typeUsed(type, itemIdOf(o)); });
    if (n == 0)
        return;
    server_SpawnList = new ServerSpawn[n];
    eachObject([&](dcb* o) {
        const int32_t id = itemIdOf(o);
        if (typeUsed(type, id) && server_SpawnCount < n)
            server_SpawnList[server_SpawnCount++] = {o->pos, id};
    });
}

void server_RebuildMarkerList()
{
    server_BuildMarkerList(0);
    server_BuildMarkerList(1);
}

void server_CountSpawnMarkers()
{
    for (int32_t& c : server_Mission.spawnMarkers)
        c = 0;
    // Tallies each known marker id. Id 6088 is not in the table and so is not counted, but like
    // the others it gets the air-spawn flag when it stands 99 units or more above the terrain.
    eachObject([](dcb* o) {
        const int32_t id = itemIdOf(o);
        if (id < 6001 || id > 6099)
            return;
        const int32_t slot = markerSlot(id);
        if (slot >= 0)
            ++server_Mission.spawnMarkers[slot];
        if (slot >= 0 || id == 6088)
            if (o->pos.pos.z - polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y) >= kAirSpawnHeight)
                o->flags |= kAirSpawnFlag;
    });
}

void server_ResetCharAttrOptions()
{
    const GameStartSettings& g = game_StartSettings;
    const int32_t on[4] = {g.noCharAbilities, g.noWeaponRecoil, g.noCrossHairSpread, g.noScopeDrift};
    // Runs in step with the option array above: entry i is the attribute that option i switches
    // off. server_SendAttribOptions holds the same pairs, and the two must agree or clients would
    // play by other rules than the server.
    const int32_t attribute[4] = {0, 9, 10, 11};
    for (int32_t i = 0; i < 4; ++i) {
        if (!on[i])
            continue;
        for (int32_t c = 1; c <= 6; ++c)
            charattr_SetValue(c, attribute[i], 0.0f);
        charattr_SetAttribEnabled(attribute[i], 0);
    }
}

// Tells one client which attributes are off, with one reliable message for each option that is
// set. It sends nothing for options left at their default, so a client with no such message keeps
// all its attributes.
void server_SendAttribOptions(int32_t slotIndex)
{
    if (slotIndex < 0 || slotIndex >= SERVER_MAX_CLIENTS || !server_Slots[slotIndex].inUse)
        return;
    const GameStartSettings& g = game_StartSettings;
    const int32_t on[4] = {g.noCharAbilities, g.noWeaponRecoil, g.noCrossHairSpread, g.noScopeDrift};
    const uint8_t attribute[4] = {0, 9, 10, 11};
    for (int32_t i = 0; i < 4; ++i)
        if (on[i]) {
            SmAttribOff m{};
            m.attribute = attribute[i];
            sendTo(&server_Slots[slotIndex], SmAttribOff::kType, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
        }
}

void server_StartMissionCounters()
{
    // The two running totals are saved because the whole structure is replaced. All counting must
    // come after that, or the wipe would lose it.
    const int32_t gamesPlayed = server_Mission.gamesPlayed;
    int32_t wins[5];
    std::memcpy(wins, server_Mission.wins, sizeof wins);
    server_Mission = ServerMission{};
    server_Mission.gamesPlayed = gamesPlayed; // kept across missions
    std::memcpy(server_Mission.wins, wins, sizeof wins);
    server_MissionPoints = server_MissionPointCount = 0;
    for (int32_t& c : server_MissionCounters)
        c = 0;
    s_spawnRotor = 0;
    if (net_MultiplayerGame && net_OwnsSimulation) {
        // The setting is scaled by 62, and the twin holds 31 more. A setting of 10 gives 620 and
        // 651. The twin is the one the speed check waits for.
        server_StartDelay = game_StartSettings.startDelay * 62;
        server_StartDelayTwin = server_StartDelay + 31;
    }
    eachObject([](dcb* o) {
        const int32_t pool = dcb_PoolOf(o);
        const int32_t id = itemIdOf(o);
        if (pool == 1 && id == 4091)
            ++server_Mission.flags[1];
        if (pool == 1 && id == 4093)
            ++server_Mission.flags[2];
        // An object of pool 1 is a target by an attribute bit, and one of another pool must be a
        // building with its own mark. Each is counted for the team that owns it, so targets[2] is
        // what team 1 has to destroy.
        const bool target = pool == 1 ? (o->itemDef->attrib & 0x1000) != 0
                                      : o->itemDef->type == ITEM_BUILDING && (o->itemDef->kind[4] & 16);
        if (target && (o->team == 1 || o->team == 2))
            ++server_Mission.targets[o->team];
    });
    server_CountSpawnMarkers();
    server_ResetCharAttrOptions();
}

void server_CountTeams()
{
    // The enemies by kind and the neutral objects of the single-player statistics.
    for (int32_t i = 3; i <= 5; ++i)
        server_MissionCounters[i] = 0;
    eachObject([](dcb* o) {
        if (o->itemDef->attrib & ATTR_EVIL) {
            const int32_t type = o->itemDef->type;
            // Persons go to counter 3, vehicles to 4 and everything else marked as evil to 5. The
            // three are cleared first, so a second call does not count twice.
            const int32_t kind = type == ITEM_PERSON ? 3 : (type == ITEM_VEHICLE ? 4 : 5);
            ++server_MissionCounters[kind];
        }
    });
}

namespace {

// Single player: the body the mission's player start made, where the mission placed it.
dcb* missionStartBody()
{
    for (int32_t i = 0; dcb_Pools.pool[0] && i < dcb_Pools.count[0]; ++i) {
        dcb* o = &dcb_Pools.pool[0][i];
        // A body already taken by a client carries DCB_NETPLAYER and is passed over, so one start
        // is not handed out twice.
        if (o->item && o->itemDef && (o->itemDef->attrib & ATTR_PLAYERCONTROL) && !(o->flags & DCB_NETPLAYER))
            return o;
    }
    return nullptr;
}

} // namespace

// Gives every playing slot a body and ties the two together. The body must be in s.player before
// the weapons are loaded, and the ammunition is filled last because it depends on the weapons.
void server_SpawnClientPlayers()
{
    if (!net_OwnsSimulation)
        return;
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse || (!net_MultiplayerGame && s.index != 0))
            continue;
        // A dedicated server's host plays no one: a body for its slot would stand in every
        // client's world as a soldier nobody moves.
        if (s.local && net_MultiplayerGame && !server_HostPlays)
            continue;
        // In single player the host's slot takes the body of the mission's player start, so
        // that the slot holds it (its checks and the map check's activation reach it); only
        // a mission without one gets a body made at a spawn point.
        dcb* p = net_MultiplayerGame ? nullptr : missionStartBody();
        if (p) {
            s.player = p;
            p->flags |= DCB_NETPLAYER | DCB_INACTIVE;
            // The team comes from the mission's own body here, so the common code below writes the
            // same team back to it.
            s.team = p->team;
        } else {
            p = dcb_SpawnPlayer(s.index, static_cast<uint32_t>(s.spawn1), static_cast<uint32_t>(s.spawn2),
                                static_cast<int8_t>(s.charClass));
        }
        if (!p)
            continue;
        s.player = p;
        p->netId = s.netId;
        p->team = static_cast<uint8_t>(s.team);
        p->playerSlot = static_cast<int8_t>(s.index);
        str_CopyN(p->name, s.name, sizeof p->name);
        if (p->aidata)
            p->aidata->byte1 = p->aidata->byte2 = 0;
        // Runs down by one per call of server_RunChallenges once the start delay is over.
        p->spawnProtect = 620;
        reloadWeapons(&s);
        fillAmmo(&s);
    }
}

// Writes the held weapons as a packed list that wpnslots_loadall can read back. Each entry is a
// byte 1 followed by the name, cut to fit. Empty slots leave no gap, and the zeroed rest of the
// cache carries no marks.
void server_CacheWeaponNames(ClientSlot* s)
{
    if (!s)
        return;
    std::memset(s->weaponCache, 0, sizeof s->weaponCache);
    int32_t entry = 0;
    for (int32_t i = 0; i < WPNSLOTS_COUNT && entry < WPNLIST_ENTRIES; ++i)
        if (const char* name = wpnslots_WeaponName(&s->weapons, i)) {
            uint8_t* e = s->weaponCache + entry++ * WPNLIST_ENTRY;
            e[0] = 1;
            str_CopyN(reinterpret_cast<char*>(e + 1), name, WPNLIST_ENTRY - 1);
        }
}

void server_RestoreCachedWeapons(ClientSlot* s)
{
    if (s)
        wpnslots_loadall(&s->weapons, s->player, s->weaponCache);
}

void server_LoadTeamNames()
{
    for (int32_t i = 0; i < SERVER_TEAMS; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "TEAM%03i", i);
        const char* name = text_GetLocalized("Team Names", key);
        // A missing text gives an empty name, which server_ResetClients takes as a team without a
        // name.
        str_CopyN(server_Teams[i].name, name ? name : "", sizeof server_Teams[i].name);
    }
}

// With rank 0 this only empties the summary. Otherwise it sorts the players in the game by
// displayed score and copies the best into the rows. If the record list cannot be made, the
// summary stays empty.
void server_BuildGameSummary(int32_t rank)
{
    server_Summary.count = 0;
    std::memset(server_Summary.row, 0, sizeof server_Summary.row);
    if (!rank)
        return;
    if (!server_Records)
        server_Records = reclist_Create(SERVER_SUMMARY_ROWS);
    if (!server_Records)
        return;
    // server_PickSpawnMarker uses the same list, so whatever it left there has to go first.
    reclist_Clear(server_Records);
    const int32_t type = gameType();
    // The host of a dedicated server plays no one and gets no row. The slot index travels with the
    // score through the sort, so that the row can be filled from the slot afterwards.
    for (ClientSlot& s : server_Slots)
        if (s.inUse && s.state == SLOT_IN_GAME && s.player && (!s.local || server_HostPlays || !net_MultiplayerGame))
            reclist_Add(server_Records, score_GetDisplayed(&s.score, type), static_cast<uint32_t>(s.index), 0, 0);
    reclist_SortDescending(server_Records);
    for (int32_t i = 0; i < server_Records->count && server_Summary.count < SERVER_SUMMARY_ROWS; ++i) {
        const ClientSlot& s = server_Slots[server_Records->records[i].a];
        ServerSummaryRow& r = server_Summary.row[server_Summary.count++];
        r.object = static_cast<uint32_t>(dcb_Index(s.player));
        str_CopyN(r.name, s.name, sizeof r.name);
        str_CopyN(r.squad, s.squadName, sizeof r.squad);
        r.score = server_Records->records[i].key;
        r.counters[0] = static_cast<int32_t>(s.score.points);
        r.counters[1] = static_cast<int32_t>(s.score.hitValue);
        r.counters[2] = static_cast<int32_t>(s.score.enemyKills);
        r.counters[3] = static_cast<int32_t>(s.score.deaths);
        r.counters[4] = static_cast<int32_t>(s.score.flagsSaved);
        r.team = s.team;
    }
}

// Ends the game once; later calls return at the first test. The result is a team number from 1 to
// 4, or 0 when no team wins, while single player uses 1 for success and 2 for the player's death.
void server_EndGame(int32_t result)
{
    if (server_GameOver)
        return;
    server_EnablePackets(0);
    server_BuildGameSummary(1);
    if (net_MultiplayerGame)
        server_EndDelay = 1920;
    server_Mission.result = result;
    server_Summary.result = result;
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse)
            continue;
        if (s.state == SLOT_LOADED || s.state == SLOT_READY)
            s.state = SLOT_GAME_OVER;
        sendTo(&s, SmReport::kType, server_PutGameSummary(server_SendBuf, SERVER_SEND_BUFFER));
    }
    const int32_t type = gameType();
    // Only these three types keep a tally across missions. A draw raises gamesPlayed without
    // giving anyone a win.
    if (type == 1 || type == 3 || type == 7) {
        ++server_Mission.gamesPlayed;
        if (result >= 1 && result <= 4)
            ++server_Mission.wins[result];
    }
    server_GameOver = 1;
    if (net_MultiplayerGame && net_ConnectionType == 1)
        net_GameCycleNotify();
    if (!net_MultiplayerGame && result == 1)
        epilog_Start();
}

void server_CheckEndOfGame()
{
    if (server_GameOver)
        return;
    if (!net_MultiplayerGame) {
        if (obj_Player && (obj_Player->flags & DCB_DEAD))
            server_EndGame(2);
        return;
    }
    // The same setting serves as the kill limit and, in type 8, as the number of captures needed.
    // 0 means no limit.
    const int32_t maxKills = game_StartSettings.killLimit;
    const bool timeOver = game_RemainingTime == 0;
    auto teamScore = [](int32_t t) -> const ScoreRecord& { return server_Teams[t].score; };
    // The team among 1-4 with strictly the most of a counter, else 0.
    auto bestTeam = [&](uint32_t ScoreRecord::*field) {
        int32_t best = 0;
        uint32_t top = 0;
        bool tie = true;
        for (int32_t t = 1; t <= 4; ++t) {
            const uint32_t v = teamScore(t).*field;
            // Team 1 is taken whatever its value, which gives the others something to beat. With
            // 5, 9, 9 and 2 the third team ties the second and the answer is 0. If team 4 had 12
            // instead, it would clear the tie and win.
            if (t == 1 || v > top)
                best = t, top = v, tie = false;
            else if (v == top)
                tie = true;
        }
        return tie ? 0 : best;
    };
    auto playerReached = [&]() {
        for (const ClientSlot& s : server_Slots)
            if (s.inUse && static_cast<int32_t>(s.score.enemyKills) >= maxKills)
                return true;
        return false;
    };
    switch (gameType()) {
    case 0:
    case 9:
        // Type 9 does not end on time here, only on the limit. There is no winning team, so the
        // result is 0.
        if ((maxKills > 0 && playerReached()) || (gameType() == 0 && timeOver))
            server_EndGame(0);
        break;
    case 1:
        // Reaching the limit is judged by kills, but running out of time is judged by points. If
        // two teams reach the limit in the same call, the lower number wins.
        if (maxKills > 0)
            for (int32_t t = 0; t <= 4; ++t)
                if (static_cast<int32_t>(teamScore(t).enemyKills) >= maxKills) {
                    server_EndGame(t);
                    return;
                }
        if (timeOver)
            server_EndGame(bestTeam(&ScoreRecord::points));
        break;
    case 3:
        // Scoring comes before the limit check, so points earned in this call can end the game at
        // once.
        mprules_ScoreZoneOccupants();
        mprules_CheckTeamZoneLimit();
        break;
    case 4:
        mprules_ScoreZoneOccupants();
        mprules_CheckPlayerZoneLimit();
        break;
    case 5:
    case 6: {
        const int32_t own1 = server_Mission.targets[1], own2 = server_Mission.targets[2];
        // The test for more than 0 keeps a side without targets from losing at once, since 0
        // destroyed would already equal 0 targets. When time runs out, a side with nothing to
        // defend was the attacker and loses. If both have targets, it is a draw.
        if (own2 > 0 && static_cast<int32_t>(teamScore(1).targetsDestroyed) >= own2)
            server_EndGame(1);
        else if (own1 > 0 && static_cast<int32_t>(teamScore(2).targetsDestroyed) >= own1)
            server_EndGame(2);
        else if (timeOver)
            server_EndGame(own1 == 0 ? 2 : (own2 == 0 ? 1 : 0));
        break;
    }
    case 7: {
        const int32_t f1 = server_Mission.flags[1], f2 = server_Mission.flags[2];
        const int32_t c1 = static_cast<int32_t>(teamScore(1).flagsCaptured);
        const int32_t c2 = static_cast<int32_t>(teamScore(2).flagsCaptured);
        // A team wins by capturing as many flags as the other side started with. On time the side
        // without flags of its own loses, and if both have flags, the higher number of captures
        // decides.
        if (f2 > 0 && c1 >= f2)
            server_EndGame(1);
        else if (f1 > 0 && c2 >= f1)
            server_EndGame(2);
        else if (timeOver)
            server_EndGame(f1 == 0 ? 2 : (f2 == 0 ? 1 : (c1 > c2 ? 1 : (c2 > c1 ? 2 : 0))));
        break;
    }
    case 8:
        if (maxKills > 0)
            for (int32_t t = 1; t <= 4; ++t)
                if (static_cast<int32_t>(teamScore(t).flagsCaptured) >= maxKills) {
                    server_EndGame(t);
                    return;
                }
        if (timeOver)
            server_EndGame(bestTeam(&ScoreRecord::flagsCaptured));
        break;
    default:
        break; // cooperative games end through the mission's events
    }
}

// Puts the player at the marker whose nearest other player is farthest away. With nearest players
// 10 and 25 units off, the keys are 100 and 625, and the second marker is taken. With nobody else
// in the game the choice is random. On false the player has not been moved.
bool server_PickSpawnMarker(dcb* player, int32_t markerType)
{
    const int32_t n = markerCount(markerType);
    if (!player || n <= 0)
        return false;
    if (!server_Records)
        server_Records = reclist_Create(64);
    if (!server_Records)
        return false;
    reclist_Clear(server_Records);
    bool anyone = false;
    for (const ClientSlot& s : server_Slots)
        anyone |= s.inUse && s.player && s.player != player && (s.player->flags & DCB_NETPLAYER);
    for (int32_t i = 0; i < server_SpawnCount; ++i) {
        const ServerSpawn& m = server_SpawnList[i];
        if (m.type != markerType)
            continue;
        int32_t key = plat_Rand() >> 8;
        if (anyone) {
            // Starting at the largest 32-bit value means the minimum still fits when it is
            // narrowed to the record key, even on a map where the squared distances are larger.
            int64_t nearest = INT32_MAX;
            for (const ClientSlot& s : server_Slots) {
                if (!s.inUse || !s.player || s.player == player || !(s.player->flags & DCB_NETPLAYER))
                    continue;
                const int64_t dx = (s.player->pos.pos.x - m.pos.pos.x) >> 16;
                const int64_t dy = (s.player->pos.pos.y - m.pos.pos.y) >> 16;
                const int64_t dz = (s.player->pos.pos.z - m.pos.pos.z) >> 16;
                const int64_t d2 = dx * dx + dy * dy + dz * dz;
                if (d2 < nearest)
                    nearest = d2;
            }
            key = static_cast<int32_t>(nearest);
        }
        if (!reclist_Add(server_Records, key, static_cast<uint32_t>(i), 0, 0)) {
            // The shared list is too small for this map's markers: grow it once.
            RecList* bigger = reclist_Create(server_Records->capacity * 2 + server_SpawnCount);
            if (!bigger)
                break;
            // The records are copied before the old list is freed, and the marker that did not fit
            // is added again at the end.
            for (int32_t k = 0; k < server_Records->count; ++k) {
                const RecListEntry& e = server_Records->records[k];
                reclist_Add(bigger, e.key, e.a, e.b, e.c);
            }
            reclist_Free(server_Records);
            server_Records = bigger;
            reclist_Add(server_Records, key, static_cast<uint32_t>(i), 0, 0);
        }
    }
    if (server_Records->count == 0)
        return false;
    reclist_SortDescending(server_Records);
    takePose(player, server_SpawnList[server_Records->records[0].a].pos);
    return true;
}

// Tries the requested spawn object first, then the markers of the game type. If neither gives a
// place, the player stays where it is and none of its histories are reset.
void server_PlaceAtSpawn(ClientSlot* slot, int32_t index)
{
    if (!slot || !slot->player)
        return;
    dcb* p = slot->player;
    bool placed = false;
    if (index >= 1 && index <= kSpawnIndexMax) {
        dcb* o = dcb_FromIndex(index);
        // The index comes from a request, so the object has to be a spawn point of the player's
        // own team. Any other object falls through to the markers.
        if (o && o != p && o->item && o->itemDef && (o->itemDef->attrib & ATTR_SPAWNPOINT) && o->team == p->team) {
            takePose(p, o->pos);
            placed = true;
        }
    }
    if (!placed) {
        const int32_t type = gameType();
        int32_t preferred = 0, alternate = 0;
        markerPair(type, slot->team, &preferred, &alternate);
        // The alternate markers take over once the slot's team has a death on its score, or when
        // the map has no preferred ones. The preferred markers therefore serve the opening of a
        // game.
        const bool useAlt = (slot->team >= 0 && slot->team < SERVER_TEAMS && server_Teams[slot->team].score.deaths) ||
            markerCount(preferred) == 0;
        const int32_t id = useAlt ? alternate : preferred;
        const int32_t n = markerCount(id);
        if (net_MultiplayerGame && type != 2) {
            placed = server_PickSpawnMarker(p, id);
            if (placed)
                objclass_SnapToGround(p);
        } else if (n > 0) {
            // No markers of the type: neither a modulo of 0 nor the first of an empty list.
            const int32_t number = type == 2 ? (index < 0 ? -index : index) % n : s_spawnRotor++ % n;
            if (const ServerSpawn* m = nthMarker(id, number)) {
                takePose(p, m->pos);
                placed = true;
            }
        }
    }
    if (!placed)
        return;
    camera_ResetDcbHistory(p);
    obj_BuildingContacts(p);
    // The flight check would otherwise go on counting air time from before the jump, and compare
    // heights from two different places.
    slot->airTime[0] = slot->airTime[1] = 0;
    slot->checks.lastHeight = slot->checks.prevHeight = p->pos.pos.z;
}

// Brings a player back: weapons, hit points and place first, then the message to the others, then
// the marks of the last life are cleared. In single player it only sends message 59 and ends the
// mission with the restart code.
void server_RespawnClient(ClientSlot* slot, int32_t spawnIndex)
{
    if (!slot)
        return;
    sendTo(slot, 59, 0);
    if (!net_MultiplayerGame) {
        game_EndCode = 4; // the mission starts again in place
        return;
    }
    if (server_GameOver || !slot->player)
        return;
    dcb* p = slot->player;
    // Keeps the speed check from taking the jump to the spawn point for a very fast run.
    slot->checks.exempt |= 2;
    reloadWeapons(slot);
    // The cache is rewritten from what the slots really hold after the load, so names that gave no
    // weapon drop out before it is loaded again.
    server_CacheWeaponNames(slot);
    server_RestoreCachedWeapons(slot);
    fillAmmo(slot);
    p->mana = p->itemDef ? static_cast<int16_t>(p->itemDef->mana) : p->mana;
    dcb_SetStartHitPoints(p);
    server_PlaceAtSpawn(slot, spawnIndex);
    if (spawnIndex > 0)
        slot->spawnProtect = 30;
    p->flags &= ~(DCB_DEAD | DCB_HUSK | 64u);
    if (p->used) {
        // The mount has to be left while p->used still names it, so the pointer is cleared
        // afterwards.
        mount_Apply(p, p->used, 2);
        p->used = nullptr;
    }
    // What a flare or a hit changed on the body returns to its item type's values.
    if (const ItemDef* d = p->itemDef) {
        p->heatSig = static_cast<uint16_t>(d->heatSig);
        p->radarSig = static_cast<uint16_t>(d->radarSig);
    }
    if (server_HostPlays) {
        if (p->itemDef && p->itemDef->init)
            p->itemDef->init(p);
        if (slot->local)
            camera_ResetToPlayer();
    }
    p->spawnProtect = slot->checks.revived ? 310 : 620;
    // The message is written from the body, so its place, hit points and flags must be final by
    // now. The local client is left out because it shares this world.
    server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
    server_SendMsg(SmRespawn::kType, 1, -1, server_SendBuf, server_PutRespawn(server_SendBuf, SERVER_SEND_BUFFER, p));
    dcb_ResetPersonState(p, 0);
    const int32_t type = gameType();
    // The killer is stored as object index plus one, which leaves 0 free to mean none.
    const dcb* killer = dcb_FromIndex(slot->checks.killer - 1);
    if (type != 0 && type != 4 && type != 9 && killer && killer != p && (killer->flags & DCB_NETPLAYER))
        charattr_Attrib0Enabled();
    // Cleared last, because the ammunition fill and the length of the protection above both depend
    // on it.
    slot->checks.revived = 0;
    slot->medicWait = 0;
}
