// No particle system yet, so nothing is ever spawned.
#include "terrain_fx/particles/part.h"

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/platform/standin.h"

uint8_t part_Disabled = 0;

EffectId Effect_LargeSplash, Effect_Type6Bubs, Effect_Boat01Steam, Effect_UpsFire, Effect_PDust_S,
    Effect_Boatexp_Shockm, Effect_Boatexp_Shocks, Effect_Boatexp_Bubs, Effect_Boatexp_Bub2s, Effect_Boatexp_Lastbubs,
    Effect_ManFire, Effect_ShipSmokeS, Effect_SmlSplash, Effect_sboatwake;

EffectId part_FindEffect(const char*) { return 0; } // STANDIN(particles1): no definitions loaded
EffectInstance* part_SpawnEffect(const SpawnRecord* record, int)
{
    standin_Note("part_SpawnEffect", record ? int32_t(record->flags) : 0);
    return nullptr;
} // STANDIN(particles1): nothing spawned; the call is noted with the record's flags
EffectInstance* part_SpawnEffectAt(dcb*, const void*, const GameVector*, EffectId)
{
    return nullptr;
} // STANDIN(particles1): nothing
EffectInstance* part_SpawnEffectNamed(dcb*, const void*, Fixed16, Fixed16, Fixed16, const char*)
{
    standin_Note("part_SpawnEffectNamed");
    return nullptr;
} // STANDIN(particles1): nothing spawned; the call is noted
void part_SpawnAtPoints(dcb*, ModelRecord*, const char*, const char*) {} // STANDIN(particles1): nothing
int part_SpawnAtPointsEx(dcb*, ModelRecord*, const char*, const char*, EffectInstance**, int)
{
    return 0;
} // STANDIN(particles1): nothing
void part_KillEffect(EffectInstance*) {}                                   // STANDIN(particles1): no instance exists
void part_StopEffect(EffectInstance*) {}                                   // STANDIN(particles1): nothing
void part_SetEffectParams(EffectInstance*, EffectEndProc, uint32_t) {}     // STANDIN(particles1): nothing
void part_SetEffectPos(EffectInstance*, const GameVector*, const void*) {} // STANDIN(particles1): nothing
void part_StopAttached(dcb*) {}                  // STANDIN(particles1): nothing is ever attached
void part_StopOwnedEffects(dcb*, const char*) {} // STANDIN(particles1): nothing
void part_UpdateAttached(dcb*) {}                // STANDIN(particles1): nothing

SoundSet* part_FindSoundCB(const char* name)
{
    SndTrigFile* file = sound_MissionTriggerFile();
    return file ? sndtrig_FindSet(name, file) : nullptr;
}
