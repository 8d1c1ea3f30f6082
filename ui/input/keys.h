#pragma once
// The key-command table and its default bindings.

// Moves every key-command row to the row equal to its command id (start-up, once).
void keys_IndexCommandTable();
// Reads "def_keys.bin" into the default binding list (start-up, after indexing).
void keys_LoadDefaults();
// Copies the current pilot's bindings into the key-command table (a game starts).
void keys_ApplyBindings();
