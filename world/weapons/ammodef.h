#pragma once
// Ammunition records from "ammo.def", read at every mission start.
#include <cstdint>

// Loads the file (at most 75 records).
void ammodef_Load(const char* file);
// Frees the records and their effect tables (mission end, shutdown).
void ammodef_Free();
// Records loaded (0 while no table is loaded).
int32_t ammodef_Count();
// The check value of record index: the CRC-32 of its 160 bytes with its two run-time
// words zeroed; 0 for an index outside the table.
uint32_t ammodef_CheckValue(int32_t index);
// The index of the record of that name (case-insensitive); 0 when none.
int32_t ammodef_FindByName(const char* name);
