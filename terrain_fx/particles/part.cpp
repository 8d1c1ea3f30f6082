// Least particle services: no particle system yet, so nothing is ever spawned.
#include "terrain_fx/particles/part.h"

uint8_t part_Disabled = 0;

EffectId Effect_LargeSplash, Effect_Type6Bubs, Effect_Boat01Steam, Effect_UpsFire, Effect_PDust_S,
    Effect_Boatexp_Shockm, Effect_Boatexp_Shocks, Effect_Boatexp_Bubs, Effect_Boatexp_Bub2s, Effect_Boatexp_Lastbubs,
    Effect_ManFire, Effect_ShipSmokeS, Effect_SmlSplash, Effect_sboatwake;

EffectId part_FindEffect(const char*) { return 0; }                           // least: no definitions loaded
EffectInstance* part_SpawnEffect(const SpawnRecord*, int) { return nullptr; } // least
EffectInstance* part_SpawnEffectAt(dcb*, const void*, const GameVector*, EffectId) { return nullptr; } // least
EffectInstance* part_SpawnEffectNamed(dcb*, const void*, Fixed16, Fixed16, Fixed16, const char*)
{
    return nullptr;
} // least
void part_SpawnAtPoints(dcb*, ModelRecord*, const char*, const char*) {}                                    // least
int part_SpawnAtPointsEx(dcb*, ModelRecord*, const char*, const char*, EffectInstance**, int) { return 0; } // least
void part_KillEffect(EffectInstance*) {}                                   // least: no instance exists
void part_StopEffect(EffectInstance*) {}                                   // least
void part_SetEffectParams(EffectInstance*, EffectEndProc, uint32_t) {}     // least
void part_SetEffectPos(EffectInstance*, const GameVector*, const void*) {} // least
void part_StopAttached(dcb*) {}                                            // least: nothing is ever attached
void part_StopOwnedEffects(dcb*, const char*) {}                           // least
void part_UpdateAttached(dcb*) {}                                          // least
