#pragma once
// The attack helicopter as the mission start reaches it.
#include <cstdint>

// Reads the helicopter control file ("t4ctrl.cfg"), unscrambled with the key.
void heli_LoadConfig(uint32_t key);

struct Action;
struct WeaponState;
struct dcb;
// The helicopter's fire and flare actions (action functions); 0.
int32_t tlvk_fire(Action* action, WeaponState* state, dcb* object);
int32_t tlvk_fireflare(Action* action, WeaponState* state, dcb* object);
// The player helicopter's current target; none when it has none.
dcb* heli_TargetQuery();

// The command handler of the input-function row "pilot" (helicopter commands):
// non-zero when it took the command.
int32_t heli_PilotInput(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);

// The per-tick movement of an attack helicopter (the "tlvk" row's update and
// tick); the Hellfire guides only while its launcher runs it.
void heli_Move(dcb* object);

// Puts the player's helicopter into the state a cinematic needs (the epilog
// passes 240.0 units, Fixed16).
void heli_SetCinematicState(int32_t height);
