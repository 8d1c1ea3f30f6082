#pragma once
// Ammunition records from "ammo.def", read at every mission start.
#include <cstdint>

// Loads the file (at most 75 records).
void ammodef_Load(const char* file);
// Frees the records and their effect tables (mission end, shutdown).
void ammodef_Free();
