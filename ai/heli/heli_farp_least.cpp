// STANDIN(heli): the least of the helicopter's loadout that the rearming point
// needs, on one program-wide loadout of the player's helicopter, until the
// helicopter's own stations and flight state land.
#include "ai/heli/heli_farp.h"

#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/objclass.h"

#include <cstring>
#include <strings.h>

namespace {

// One byte a station: count in the upper four bits, kind in the lower four, so 0x73 is seven of
// kind 3.
uint8_t s_station[14];
bool s_wings = true;
int32_t s_inputMode;

// Indexed by kind; 0 marks a kind without a load here.
constexpr uint8_t kFull[6] = {0, 0x41, 0, 0x73, 0, 0x45}; // four Stingers, seven Hydras, four Hellfires a station

// Stations 6 to 13 hang on the wings and count just while these are fitted.
bool usable(int32_t i) { return i >= 0 && i < 14 && (i < 6 || s_wings); }

} // namespace

void heli_Repair(dcb* h)
{
    if (h)
        dcb_SetStartHitPoints(h);
}
void heli_Rearm(dcb*)
{
    // A kind left on an outer station brings the wings back. This must come before the refill,
    // because usable() refuses those stations without wings.
    if (!s_wings)
        for (int32_t i = 6; i < 14; ++i)
            if (s_station[i] & 15)
                s_wings = true;
    // The kind is below 6 before it indexes kFull. 0x23 becomes 0x73, while kinds without a load
    // keep their byte.
    for (int32_t i = 0; i < 14; ++i)
        if (usable(i) && (s_station[i] & 15) < 6)
            s_station[i] = kFull[s_station[i] & 15] ? kFull[s_station[i] & 15] : s_station[i];
}
void heli_LoadCannon(dcb*) {}
void heli_StartEngine(dcb*) {}
// Returns 0 when accepted and 1 when refused. Kind 6 is accepted but stores nothing.
int32_t heli_SetStation(dcb*, int32_t kind, int32_t index)
{
    if (kind == 6)
        return 0;
    if ((kind != 1 && kind != 3 && kind != 5) || !usable(index))
        return 1;
    s_station[index] = kFull[kind];
    return 0;
}
int32_t heli_FindEmptyStation(dcb*)
{
    // Empty means a count of zero, so a station holding just a kind, such as 0x03, is found too.
    for (int32_t i = 0; i < (s_wings ? 14 : 6); ++i)
        if ((s_station[i] >> 4) == 0)
            return i;
    return -1;
}
int32_t heli_FindStationOfKind(dcb*, int32_t kind)
{
    // Searches from the last station down, the reverse of heli_FindEmptyStation, so the stations
    // filled last are given up first.
    for (int32_t i = s_wings ? 13 : 5; i >= 0; --i)
        if ((s_station[i] & 15) == kind && (s_station[i] >> 4))
            return i;
    return -1;
}
int32_t heli_ToggleWings(dcb*, int32_t keepKinds)
{
    if (!s_wings) {
        s_wings = true;
        return 1;
    }
    s_wings = false;
    // With keepKinds 0x45 becomes 0x05: no rounds, but heli_Rearm can still refill the station and
    // refit the wings.
    for (int32_t i = 6; i < 14; ++i)
        s_station[i] = keepKinds ? static_cast<uint8_t>(s_station[i] & 15) : 0;
    return 0;
}
void heli_SaveStationKinds(dcb*, uint32_t kinds[14])
{
    for (int32_t i = 0; i < 14; ++i)
        kinds[i] = (i >= 6 && !s_wings) ? 0 : (s_station[i] & 15u);
}
int32_t heli_ApplyStationKinds(dcb* h, const uint32_t kinds[14])
{
    // The wings follow from the kinds: the first outer station with a kind fits them, and that
    // must happen before heli_SetStation, which refuses outer stations otherwise.
    s_wings = false;
    for (int32_t i = 0; i < 14; ++i) {
        if (kinds[i] & 15) {
            if (i >= 6)
                s_wings = true;
            heli_SetStation(h, static_cast<int32_t>(kinds[i] & 15), i);
        } else {
            s_station[i] = 0;
        }
    }
    return 1;
}
void heli_ApplyPreset(dcb* h, int32_t preset)
{
    // The presets differ in stations 8 and 9: kind 1 in the first, kind 5 in the second.
    static const uint32_t a[14] = {3, 3, 3, 3, 3, 3, 5, 5, 1, 1, 5, 5, 1, 1};
    static const uint32_t b[14] = {3, 3, 3, 3, 3, 3, 5, 5, 5, 5, 5, 5, 1, 1};
    heli_ApplyStationKinds(h, preset ? b : a);
}
void heli_SetDefaultLoadout(dcb* h, int32_t variant)
{
    static const uint32_t mixed[14] = {3, 3, 3, 3, 3, 3, 5, 5, 1, 1, 5, 5, 1, 1};
    uint32_t kinds[14];
    // Variants 2, 3 and 4 fill the whole helicopter with kind 3, 5 or 1; other values give the
    // mixed load.
    for (int32_t i = 0; i < 14; ++i)
        kinds[i] = variant == 2 ? 3 : variant == 3 ? 5 : variant == 4 ? 1 : mixed[i];
    std::memset(s_station, 0, sizeof s_station);
    heli_ApplyStationKinds(h, kinds);
    s_wings = true;
    s_inputMode = 0;
}
uint32_t heli_StationByte(const dcb*, int32_t index) { return index >= 0 && index < 14 ? s_station[index] : 0; }
void heli_EmptyStation(dcb*, int32_t index)
{
    if (index >= 0 && index < 14)
        s_station[index] = 0;
}
int32_t heli_WingsFitted(const dcb*) { return s_wings ? 1 : 0; }
int32_t& heli_InputMode() { return s_inputMode; }
HeliAllowances heli_SessionAllowances() { return {1, 1, 1, 1, 1}; }
bool heli_IsHelicopter(const dcb* o)
{
    // Compares four characters without regard to case, so a longer tag that begins with them
    // matches as well.
    return o && o->itemDef && strncasecmp(o->itemDef->classTag, "tlvk", 4) == 0;
}
