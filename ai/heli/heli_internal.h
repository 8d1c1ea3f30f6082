#pragma once
// What the helicopter's modules share among themselves.
#include <cstdint>

struct dcb;
struct SoundSet;

// A sound set of the mission's trigger file by name; none when it has none.
const SoundSet* heli_Sound(const char* name);
// Queues a cockpit voice for the player's helicopter (nothing for any other).
void heli_Voice(const dcb* helicopter, const char* name);
// Plays a sound set at the helicopter.
void heli_PlayAt(const dcb* helicopter, const char* name);
// The rotor, engine and cannon sound layers of one update.
void heli_SoundLayers(dcb* helicopter);
// Steps the player's current and flare weapon states.
void heli_StepWeapons(dcb* helicopter);
// Set while a helicopter nobody flies runs the flight model.
extern bool heli_FlyLocally;
// Empties the lock history, candidates and sight.
void heli_ResetTargeting();
