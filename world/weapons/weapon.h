#pragma once
// The 25 weapon definitions from "weapon.def", read at every mission start.
#include <cstdint>

// Empties the table (record 0 becomes "null").
void weapon_ClearDefs();
// Reads the file; the result of the definition reader (0 read).
int32_t weapon_LoadDefs(const char* file);
// After the models: the model points of every weapon (the "scope" and action particle points).
void weapon_ResolveModelPoints();
// The whole-table check value the mission session and multiplayer exchange:
// fixed, whatever the table holds.
uint32_t weapon_TableCrc();

struct WeaponDef;
struct WeaponState;
struct dcb;

// The definition of weapon 1-24, or none.
const WeaponDef* weapon_GetDef(int32_t index);
// The check value of one weapon definition (the server's weapon check).
uint32_t weapon_DefCrc(int32_t number);
// Resets a weapon state for the definition (or none) and its owner.
void weapon_InitState(WeaponState* state, const WeaponDef* def, dcb* owner);
// Advances a weapon state by one step.
void weapon_StepState(WeaponState* state);
// Reloads the object's weapon of that state value.
void weapon_Reload(dcb* object, int32_t state);
