#pragma once
// The server's record of offenders: the punt ring and the last punt, the punt
// counters, the ban list, and the kick that ends a punted client's game. The
// checks that raise punts are in server_check_play.cpp; the declarations the
// frame and the handlers call are in net/server.h. Main thread only.
#include <cstdint>

struct ClientSlot;

enum {
    PUNT_RING = 256,
    PUNT_NAME = 32,
    PUNT_TEXT = 16,
    PUNT_REASONS = 26,
    BAN_MAX = 512,
    BAN_NAME = 16,
    // Frames a kicked client keeps its slot while message 42 waits for its acknowledgement.
    KICK_GRACE_FRAMES = 126,
};

struct PuntEntry {
    uint8_t reason;
    uint32_t time; // seconds since 1970
    char name[PUNT_NAME];
    uint32_t address; // first byte = first number of the dotted form
    uint32_t first;   // the player's check value
    uint32_t second;  // the server's check value or a time
    char text[PUNT_TEXT];
    char mission[PUNT_NAME];
};

struct BanEntry {
    uint32_t address;
    char name[BAN_NAME];
};
struct BanList {
    BanEntry entry[BAN_MAX];
    int32_t count;
    int32_t dirty;
};
extern BanList server_Bans;

// The text "punt.log" prints for a reason 0-25; "NULL" for any other.
const char* server_PuntReasonText(int32_t reason);
// Ring record n (0 = newest), none past the records held.
const PuntEntry* server_PuntAt(int32_t n);
// The last punt of any reason (reason 0 before the first).
const PuntEntry* server_LastPunt();
// Height-map (reason 9) and character-map (reason 10) punts so far.
int32_t server_PuntCount(int32_t reason);
// The host's counter line "1:%i 2:%i ... 8:%i" on the message line.
void server_PrintCounters();

// Host with a TCP/IP connection: the slot's address and name banned, message 42 sent.
void server_BanClient(int32_t slotIndex);
// One line of "banned.txt" (the plain-file reader's callback); always 0.
struct DefTokens;
int32_t server_LoadBanLine(DefTokens* tokens, int32_t line);
// Adds an entry; a full list drops its oldest.
void server_AddBan(uint32_t address, const char* name);

// The check values of the weapon check (messages 44 and 32; index 255 = the whole weapon
// table) and of the ammunition check (45 and 33), before the challenge is mixed in. A client
// answers with them over its own tables and the server compares them over its own.
uint32_t server_WeaponCheckValue(int32_t index);
uint32_t server_AmmoCheckValue(int32_t index);

// Every frame: a kicked client leaves once message 42 is acknowledged, or after the grace.
void server_DropKicked();
// Message 64 to the slot's client (the clock check); the first request's time is kept.
void server_SendClockRequest(ClientSlot* slot);
