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
