#pragma once
// The client's roster of players: one row per client slot (name, clan, team, object),
// with the rows in use and the free rows each kept as a list in row order.
#include <cstdint>

struct dcb;
struct PlayerRoster;

struct RosterRow {
    PlayerRoster* roster;
    RosterRow *prev, *next;
    int32_t index; // the client slot
    uint8_t inUse;
    uint8_t team;
    int8_t person;
    uint8_t countdown; // seconds
    char* name;        // as wide as the roster says
    char* clan;
    dcb* object;
};
struct RosterList {
    RosterRow *first, *last;
    int32_t count;
};
struct PlayerRoster {
    int32_t rows, nameWidth, clanWidth;
    RosterList used, free;
    RosterRow* row; // rows entries, then the texts
};

// Each count at least 1; all rows free. None when no memory.
PlayerRoster* roster_Create(int32_t rows, int32_t nameWidth, int32_t clanWidth);
void roster_Free(PlayerRoster* roster);
// The row, marked in use (a free one gets empty texts, no object, countdown 0); none outside.
RosterRow* roster_Acquire(PlayerRoster* roster, int32_t index);
void roster_Release(RosterRow* row);
// The row when it is in use, else none.
RosterRow* roster_Get(PlayerRoster* roster, int32_t index);
RosterRow* roster_FindObject(PlayerRoster* roster, const dcb* object);
// Copied and cut to the widths; null empties it.
void roster_SetName(RosterRow* row, const char* name);
void roster_SetClan(RosterRow* row, const char* clan);
// Every row in use with an object loses a second of its countdown (0 stays 0).
void roster_CountDown(PlayerRoster* roster);
