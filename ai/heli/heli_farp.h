#pragma once
// What the rearming point asks of the player's helicopter: its loadout,
// repair, engine and the pilot controls' input mode.
#include <cstdint>

struct dcb;

void heli_Repair(dcb* helicopter);
void heli_Rearm(dcb* helicopter);
void heli_LoadCannon(dcb* helicopter);
void heli_StartEngine(dcb* helicopter);
// Station kinds 1 Stinger, 3 Hydra, 5 Hellfire; stations 0..5 in the bays, 6..13 on the wings.
int32_t heli_SetStation(dcb* helicopter, int32_t kind, int32_t index);
int32_t heli_FindEmptyStation(dcb* helicopter);
int32_t heli_FindStationOfKind(dcb* helicopter, int32_t kind);
int32_t heli_ToggleWings(dcb* helicopter, int32_t keepKinds);
void heli_SaveStationKinds(dcb* helicopter, uint32_t kinds[14]);
int32_t heli_ApplyStationKinds(dcb* helicopter, const uint32_t kinds[14]);
// Variant 2 all Hydra, 3 all Hellfire, 4 all Stinger, else the mixed load; wings fitted.
void heli_SetDefaultLoadout(dcb* helicopter, int32_t variant);
// Preset 0 (A) or 1 (B).
void heli_ApplyPreset(dcb* helicopter, int32_t preset);
// The station byte (count << 4 | kind) of station 0..13; 0 outside.
uint32_t heli_StationByte(const dcb* helicopter, int32_t index);
void heli_EmptyStation(dcb* helicopter, int32_t index);
int32_t heli_WingsFitted(const dcb* helicopter);
// The pilot controls' input mode: 8 while the rearming menu is open.
uint8_t& heli_InputMode();
// The weapons the session allows: cannon, Hydra, Stinger, Hellfire, wings.
struct HeliAllowances {
    int32_t cannon, hydra, stinger, hellfire, wings;
};
HeliAllowances heli_SessionAllowances();
// A helicopter object of the "tlvk" class (the player's own).
bool heli_IsHelicopter(const dcb* object);
