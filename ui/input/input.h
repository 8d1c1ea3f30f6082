#pragma once
// The input code's services that the item binding and the sound layer call.
#include <cstdint>

struct ItemDef;

// Stores the three handlers of the named input-function row in the item type
// (the helicopter's table first, then the persons'; unknown: the helicopter's first row).
void input_LookupFunction(const char* name, ItemDef* item);
// Non-zero while the local player is out of the game (its loops are dropped).
int32_t input_PlayerOut();
