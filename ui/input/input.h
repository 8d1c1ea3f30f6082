#pragma once
// The input code's services that the item binding and the game session call.

// The input code's services that the item binding and the sound layer call.
#include <cstdint>

struct ItemDef;

// Stores the three handlers of the named input-function row in the item type
// (the helicopter's table first, then the persons'; unknown: the helicopter's first row).
void input_LookupFunction(const char* name, ItemDef* item);

// Mission input start: cursor clip 640 x 480, allowed-command mask, message lists, texts of section "Misc".
void input_Start();
// Runs the queued player commands (end codes 1 and 2, the pause flags) and reads the mouse motion words.
void input_Frame(uint32_t updateNumber);
// Clears the key state and both command queues.
void input_Reset();

// Non-zero while the local player is out of the game (its loops are dropped).
int32_t input_PlayerOut();

// Non-zero while the player command (by id) is held this frame.
int32_t input_IsCommandActive(int32_t command);
// Queues a command of the game's own for the frame (command, update number, three argument words).
void cmd_QueueInternal(int32_t command, uint32_t updateNumber, int32_t a, int32_t b, int32_t c);
