#pragma once
// Powerup definitions from "powerup.def" and the powerup objects bound to them.
#include <cstdint>

// Loads the definitions: 0, or non-zero when the file cannot be loaded.
int32_t powerup_LoadDefs(const char* file);
// Frees the definitions.
void powerup_FreeDefs();
// Binds every powerup object to its definition by name (objects without one are freed).
void powerup_BindObjects();
struct dcb;
// Runs the powerup's pickup action for the toucher (the contact tests call it).
void powerup_Touch(dcb* toucher, dcb* powerup);

struct Action;
struct WeaponState;
// The pickup and respawn actions of a powerup (action functions); 0.
int32_t powerup_pickup(Action* action, WeaponState* state, dcb* object);
int32_t powerup_respawn(Action* action, WeaponState* state, dcb* object);
// The update of a powerup object (pickup item types of the weapons).
void powerup_Think(dcb* object);
