/*
 * Keeps what a helicopter carries: fourteen station bytes, the cannon rounds and the flares, all
 * in the record heli_State finds for the object. The low four bits of a station byte are the
 * weapon kind and the high four the rounds left, so a spent station remembers its kind and
 * heli_Rearm can refill it. heli_SetStation refuses stations 6 to 13 without HELI_WINGS, so
 * callers that load them raise that flag first. Loadouts come from presets, kept kinds, an ".ldo"
 * file or the defaults, and heli_ApplyAllowances can then strip them. heli_FindStation picks the
 * station that fires next.
 */
#include "ai/heli/heli.h"

#include "ai/heli/heli_state.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "world/objects/dcb.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kStationNames[HELI_STATIONS] = {"BAY_L1",  "BAY_R1",  "BAY_L2",  "BAY_R2",  "BAY_L3",
                                                  "BAY_R3",  "EFAM_R1", "EFAM_L2", "EFAM_R3", "EFAM_L4",
                                                  "EFAM_L1", "EFAM_R2", "EFAM_L3", "EFAM_R4"};
// 10 and 11 are the bays, 12 and 13 the outer stations; heli_FindStation subtracts 10 to index its
// four groups.
const int32_t kStationNode[HELI_STATIONS] = {10, 11, 10, 11, 10, 11, 12, 13, 12, 13, 12, 13, 12, 13};

// The full station byte of a kind that stations carry; 0 for any other.
uint8_t fullByte(int32_t kind)
{
    // The high digit is the rounds and the low digit the kind: 0x21 is two rounds of kind 1, 0x43
    // four of kind 3, 0x15 one of kind 5.
    switch (kind) {
    case 1:
        return 0x21;
    case 3:
        return 0x43;
    case 5:
        return 0x15;
    default:
        return 0;
    }
}

bool allowed(int32_t n) { return n >= 0 && n < 7 && game_StartSettings.allow[n] != 0; }
enum { ALLOW_CANNON, ALLOW_HYDRA, ALLOW_STINGER, ALLOW_HELLFIRE, ALLOW_WINGS, ALLOW_ARTILLERY, ALLOW_AUTOTARGET };

// The helicopter the ".ldo" reader fills.
dcb* g_reading = nullptr;

} // namespace

int32_t heli_FullCannonLoad() { return game_StartSettings.difficulty == -1 ? 999 : 500; }

// Returns 0 when loaded and 1 when refused, in which case the station keeps its old byte. Kind 6
// is the cannon and ignores the index.
int32_t heli_SetStation(dcb* o, int32_t kind, int32_t index)
{
    HeliState* h = heli_State(o);
    if (!h)
        return 1;
    if (kind == 6) {
        h->cannonRounds = static_cast<uint16_t>(heli_FullCannonLoad());
        return 0;
    }
    const uint8_t b = fullByte(kind);
    if (!b || index < 0 || index >= HELI_STATIONS)
        return 1;
    const uint32_t need = index < 6 ? HELI_BAYS_USABLE : HELI_WINGS;
    if (!(h->heliFlags & need))
        return 1;
    h->stations[index] = b;
    return 0;
}

void heli_ClearStations(dcb* o)
{
    if (HeliState* h = heli_State(o))
        std::memset(h->stations, 0, sizeof h->stations);
}

void heli_ClearStation(dcb* o, int32_t index)
{
    HeliState* h = heli_State(o);
    if (h && index >= 0 && index < HELI_STATIONS)
        h->stations[index] = 0;
}

// Only a zero byte is empty. A spent station such as 0x01 still holds its kind and is passed over.
int32_t heli_FindEmptyStation(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return -1;
    const int32_t n = (h->heliFlags & HELI_WINGS) ? HELI_STATIONS : 6;
    for (int32_t i = 0; i < n; ++i)
        if (h->stations[i] == 0)
            return i;
    return -1;
}

// Searches from the highest index down and compares the kind alone, so a station with no rounds
// left can be returned.
int32_t heli_FindStationOfKind(dcb* o, int32_t kind)
{
    HeliState* h = heli_State(o);
    if (!h)
        return -1;
    for (int32_t i = (h->heliFlags & HELI_WINGS) ? 13 : 5; i >= 0; --i)
        if ((h->stations[i] & 15) == kind)
            return i;
    return -1;
}

// Returns the new state, 1 with wings and 0 without.
int32_t heli_ToggleWings(dcb* o, int32_t keepKinds)
{
    HeliState* h = heli_State(o);
    if (!h)
        return 0;
    if (!(h->heliFlags & HELI_WINGS)) {
        h->heliFlags |= HELI_WINGS;
        return 1;
    }
    h->heliFlags &= ~HELI_WINGS;
    // Keeping the kinds drops only the rounds, 0x21 becoming 0x01, so that a later heli_Rearm can
    // put the wings back and refill them.
    for (int32_t i = 6; i < HELI_STATIONS; ++i)
        h->stations[i] = keepKinds ? static_cast<uint8_t>(h->stations[i] & 15) : 0;
    return 0;
}

void heli_Rearm(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    h->cannonRounds = static_cast<uint16_t>(heli_FullCannonLoad());
    h->flares = 200;
    // An empty station passes kind 0, which heli_SetStation refuses, so it stays empty.
    if (h->heliFlags & HELI_BAYS_USABLE)
        for (int32_t i = 0; i < 6; ++i)
            heli_SetStation(o, h->stations[i] & 15, i);
    // A kind remembered on any outer station brings the wings back. This has to come before the
    // refill below, which is refused without the flag.
    if (!(h->heliFlags & HELI_WINGS))
        for (int32_t i = 6; i < HELI_STATIONS; ++i)
            if (h->stations[i] & 15)
                h->heliFlags |= HELI_WINGS;
    if (h->heliFlags & HELI_WINGS)
        for (int32_t i = 6; i < HELI_STATIONS; ++i)
            heli_SetStation(o, h->stations[i] & 15, i);
}

void heli_SaveStationKinds(dcb* o, uint8_t* kinds)
{
    HeliState* h = heli_State(o);
    if (!h || !kinds)
        return;
    // Without wings the outer stations are saved as 0, even when they still remember a kind.
    for (int32_t i = 0; i < HELI_STATIONS; ++i)
        kinds[i] = (i >= 6 && !(h->heliFlags & HELI_WINGS)) ? 0 : static_cast<uint8_t>(h->stations[i] & 15);
    heli_Globals.keptLoadout = 1;
}

int32_t heli_ApplyStationKinds(dcb* o, const uint8_t* kinds)
{
    HeliState* h = heli_State(o);
    if (!h || !kinds)
        return 1;
    // The wings are decided afresh: the first outer station with a kind raises the flag again,
    // just before that station is loaded.
    h->heliFlags &= ~HELI_WINGS;
    for (int32_t i = 0; i < HELI_STATIONS; ++i) {
        const int32_t k = kinds[i] & 15;
        if (k) {
            if (i >= 6)
                h->heliFlags |= HELI_WINGS;
            heli_SetStation(o, k, i);
        } else {
            h->stations[i] = 0;
        }
    }
    return 1;
}

void heli_StartEngine(dcb* o)
{
    if (HeliState* h = heli_State(o))
        h->heliFlags |= HELI_ENGINE;
}

void heli_ApplyAllowances(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    if (!allowed(ALLOW_WINGS)) {
        h->heliFlags &= ~HELI_WINGS;
        for (int32_t i = 6; i < HELI_STATIONS; ++i)
            h->stations[i] = 0;
    }
    h->cannonRounds = allowed(ALLOW_CANNON) ? static_cast<uint16_t>(heli_FullCannonLoad()) : 0;
    // Works on the kind, so spent stations of an allowed kind stay, while any kind other than 1, 3
    // and 5 is cleared.
    for (uint8_t& s : h->stations) {
        const int32_t k = s & 15;
        const bool keep = (k == 1 && allowed(ALLOW_STINGER)) || (k == 3 && allowed(ALLOW_HYDRA)) ||
            (k == 5 && allowed(ALLOW_HELLFIRE));
        if (!keep)
            s = 0;
    }
}

void heli_FillEmptyStations(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    const bool wings = allowed(ALLOW_WINGS);
    for (int32_t i = 0; i < HELI_STATIONS; ++i) {
        if (i >= 6 && !wings) {
            h->stations[i] = 0;
            continue;
        }
        if (h->stations[i])
            continue;
        // The first allowed kind in this order fills every empty station; when none is allowed
        // they stay empty.
        if (allowed(ALLOW_STINGER))
            h->stations[i] = 0x21;
        else if (allowed(ALLOW_HYDRA))
            h->stations[i] = 0x43;
        else if (allowed(ALLOW_HELLFIRE))
            h->stations[i] = 0x15;
    }
}

void heli_SetDefaultLoadout(dcb* o, int32_t variant)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    h->cannonRounds = static_cast<uint16_t>(heli_FullCannonLoad());
    h->flares = 200;
    // Needed before the loop, or stations 6 to 13 would be refused.
    h->heliFlags |= HELI_WINGS;
    static const int32_t kMixed[HELI_STATIONS] = {3, 3, 3, 3, 3, 3, 5, 5, 1, 1, 5, 5, 1, 1};
    for (int32_t i = 0; i < HELI_STATIONS; ++i) {
        // Variants 2, 3 and 4 load a single kind everywhere, 3, 5 and 1 respectively; any other
        // value takes the mixed table.
        const int32_t k = variant == 2 ? 3 : variant == 3 ? 5 : variant == 4 ? 1 : kMixed[i];
        heli_SetStation(o, k, i);
    }
}

void heli_ApplyMultiplayerLoadout(dcb* o)
{
    if (!net_MultiplayerGame || !heli_IsPlayers(o))
        return;
    // With no kept loadout the present stations stand and only the empty ones are filled.
    if (!heli_Globals.keptLoadout) {
        heli_FillEmptyStations(o);
        return;
    }
    heli_ApplyStationKinds(o, heli_Globals.keptKinds);
    heli_Rearm(o);
    // The allowances come after heli_Rearm because that call refills the cannon even where it is
    // not allowed. A machine that does not own the simulation sends its loadout instead.
    if (net_OwnsSimulation)
        heli_ApplyAllowances(o);
    else
        heli_SendObjectData(o, 2);
}

void heli_ApplyPreset(dcb* o, int32_t preset)
{
    static const uint8_t kA[HELI_STATIONS] = {3, 3, 1, 1, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    static const uint8_t kB[HELI_STATIONS] = {3, 3, 1, 1, 5, 5, 3, 3, 1, 1, 3, 3, 5, 5};
    heli_ApplyStationKinds(o, preset ? kB : kA);
}

void heli_LoadCannon(dcb* o) { heli_SetStation(o, 6, 0); }

// The def_LoadFile callback for one line: 0 accepts it, blank lines included, and 1 reports an
// unknown key or weapon. It receives no object, so the helicopter comes from g_reading.
int32_t heli_LoadoutLine(DefTokens* t, int32_t)
{
    if (!t)
        return 0;
    if (t->count == 0 || !t->token[0] || !t->token[0][0])
        return 0;
    const char* key = t->token[0];
    const char* value = t->count > 1 ? t->token[1] : "";
    dcb* o = g_reading;
    if (str_EqualNoCase(key, "WPN_20MM")) {
        heli_SetStation(o, 6, 0);
        return 0;
    }
    for (int32_t i = 0; i < HELI_STATIONS; ++i) {
        if (!str_EqualNoCase(key, kStationNames[i]))
            continue;
        int32_t kind = 0;
        if (str_EqualNoCase(value, "WPN_HYDRA70"))
            kind = 3;
        else if (str_EqualNoCase(value, "WPN_STINGER"))
            kind = 1;
        else if (str_EqualNoCase(value, "WPN_HELLFIRE"))
            kind = 5;
        if (!kind)
            return 1;
        // A file has no wings entry of its own; naming an outer station with a known weapon is
        // what fits them.
        if (i >= 6)
            if (HeliState* h = heli_State(o))
                h->heliFlags |= HELI_WINGS;
        heli_SetStation(o, kind, i);
        return 0;
    }
    return 1;
}

void heli_LoadLoadout(dcb* o, const char* name)
{
    char file[300];
    // At most 280 characters of the name plus ".ldo" fit the 300-byte buffer, so the extension is
    // never cut off.
    std::snprintf(file, sizeof file, "%.280s.ldo", name ? name : "");
    g_reading = o;
    const int32_t r = def_LoadFile(file, heli_LoadoutLine, def_GetSeed());
    g_reading = nullptr;
    // Any nonzero result loads the mixed default over whatever the file had already set.
    if (r != 0)
        heli_SetDefaultLoadout(o, 0);
}

// Returns the station to fire from, or -1 when nothing of the kind has rounds. 14, 15 and 16 are
// not station bytes but stand for artillery, flares and cannon, and heli_GetLaunchPose and
// heli_LaunchFromStation read them the same way.
int32_t heli_FindStation(dcb* o, int32_t kind)
{
    HeliState* h = heli_State(o);
    if (!h)
        return -1;
    if (kind == 6)
        return h->cannonRounds > 0 ? 16 : -1;
    if (kind == 7)
        return heli_Globals.artillery > 0 ? 14 : -1;
    if (kind == 9)
        return h->flares > 0 ? 15 : -1;
    // Lets a request for kind 2 also match kind 1, and one for kind 4 also match kind 3. A request
    // for kind 1, 3 or 5 matches only itself.
    static const int32_t kAlias[6] = {0, 2, 2, 4, 4, 5};
    static const int32_t kA[6] = {0, 2, 2, 1, 1, 3}, kB[6] = {0, 4, 2, 4, 0, 4};
    struct Node {
        int32_t count = 0, weight = 0, station = -1;
    } node[4]; // nodes 10..13
    bool any = false;
    for (int32_t i = 0; i < HELI_STATIONS; ++i) {
        const uint8_t b = h->stations[i];
        const int32_t k = b & 15, n = b >> 4;
        // A byte of 15 or less has no rounds in its high half.
        if (b <= 15 || k < 1 || k > 5)
            continue;
        if (k != kind && kAlias[k] != kind)
            continue;
        any = true;
        Node& nd = node[kStationNode[i] - 10];
        nd.count += n;
        // The weight is a share per round plus a fixed part while any round is left: a full 0x43
        // gives 1 * 4 + 4 = 8, and after one shot 7.
        nd.weight += kA[k] * n + kB[k];
        // The bay groups end with their highest matching station, the outer groups keep their
        // lowest.
        const bool last = kStationNode[i] == 10 || kStationNode[i] == 11;
        if (last || nd.station < 0)
            nd.station = i;
    }
    if (!any)
        return -1;
    const int32_t A = node[0].weight + node[2].weight, B = node[3].weight + node[1].weight;
    // Bays are used only when no outer station matches. The heavier bay fires, which alternates
    // them: with 0x43 in stations 0 and 1 the weights tie at 8 and station 1 fires, then 8 against
    // 7 picks station 0.
    if (node[2].station < 0 && node[3].station < 0) {
        if (node[0].station < 0 && node[1].station < 0)
            return -1;
        if (node[0].station < 0)
            return node[1].station;
        if (node[1].station < 0)
            return node[0].station;
        if (A < B)
            return node[1].station;
        if (A > B)
            return node[0].station;
        return node[1].count >= node[0].count ? node[1].station : node[0].station;
    }
    if (node[2].station < 0)
        return node[3].station;
    if (node[3].station < 0)
        return node[2].station;
    return A <= B ? node[3].station : node[2].station;
}
