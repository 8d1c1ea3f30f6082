#pragma once
// Player input turned into queued commands, run once per game update. Main
// thread only, inside the game update.
#include <cstdint>

struct ItemDef;

// A queued command: id in bits 0-30 with the reverse mark in bit 31; the update
// number at which it is due; three argument words.
struct PlayerCommand {
    uint32_t id;
    uint32_t stamp;
    int32_t a, b, c;
};
constexpr uint32_t CMD_QUEUE_SIZE = 32;
constexpr uint32_t CMD_REVERSE = 0x80000000u;
// The mark the epilog screen's commands carry in c so that they run at mission end.
constexpr int32_t CMD_EPILOG_MARK = 0x12345678;

struct CmdQueue {
    uint32_t count;
    PlayerCommand slot[CMD_QUEUE_SIZE]; // slot 0 the oldest
};
// The player queue and the internal queue (read by tests and the demo recorder).
extern CmdQueue cmd_PlayerQueue;
extern CmdQueue cmd_InternalQueue;

// The command handler of an input function: non-zero when it took the command.
using InputCommandProc = int32_t (*)(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
// Stores the handlers of the named input-function row in the item type: "pilot",
// then "null" and "troop" (any case); an unknown name takes "pilot".
void input_LookupFunction(const char* name, ItemDef* item);
// The command handler stored in an item type (none when unbound).
InputCommandProc input_CommandHandler(const ItemDef* item);

// Mission input start: mouse route, axis bits, cursor clip, message lists, queues, input lists,
// the quit prompt's answer keys.
void input_Start();
// The per-update input step: keys, mouse, controller, held keys, internal queue, then every due command.
void input_Frame(uint32_t now);
// Empties the key ring and key-down table and both queues.
void input_Reset();

// Non-zero while the local player is out of the game (its loops are dropped).
int32_t input_PlayerOut();

// Non-zero while the row's key is down, one of its mouse buttons is held or its controller button is down.
int32_t input_IsCommandActive(int32_t row);
// Queues into the player queue; stamp 0 = the current update. The new count, or 32 when full (dropped).
uint32_t cmd_Queue(uint32_t id, uint32_t stamp, int32_t a, int32_t b, int32_t c);
// Queues into the internal queue unless it holds 32.
void cmd_QueueInternal(int32_t command, uint32_t updateNumber, int32_t a, int32_t b, int32_t c);
// The mouse-event route for one row: 1 when it queued.
int32_t input_QueueKeyCommand(uint32_t event, int32_t row, uint32_t stamp, int32_t a, int32_t b, int32_t c,
                              int32_t polled);
// The player's mouse handler (registered by input_Start).
void input_MouseRoute(uint32_t event, uint32_t buttons);
// The update number the input step runs for.
uint32_t input_Now();
// The quit prompt's answer keys (virtual-key codes): yes, no, respawn.
extern uint8_t input_QuitKeys[3];
// Set to 8 by the rearming-point and wingman menus while they take keys.
extern uint8_t input_Context;

// Runs one command (Part of the command table); id without the reverse mark.
void cmd_Execute(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
// The command line's completion: queues the named command with up to three numbers.
void input_RunCommandLine(const char* text);
// The mouse sensitivity (1..511) the mouse poll scales by.
extern int32_t input_MouseSensitivity;
// The map zoom the map commands step (16.16, 0.25 .. 4.0), the friendly-tag mode
// (0, 1, 2), the scores-file switch, and the respawn requests sent so far.
extern int32_t input_MapZoom;
extern int32_t input_FriendlyTags;
extern int32_t input_SaveScores;
uint32_t input_RespawnRequests();
