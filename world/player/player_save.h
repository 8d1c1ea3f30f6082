#pragma once
// The player's block of a mission save (2108 bytes): the player state written field by
// field at fixed offsets. Object references are not stored as references: the marked
// object (pool 3) and the last cycled objective (pool 4) go in as mission ids (0 none);
// every other reference is written 0 and keeps the running game's value on reading.
//
// Offsets: 0 body (kept), 4 pending weapon (kept), 8 slot block (kept), 12 helicopter
// word, 16 view raise offset, 20 carried rounds 21 x i32, 104 clip counters 10 x i32,
// 144 weapon list (825 bytes, 0), 972 music value, 976 own-base count, 980 own bases
// 32 x ref (kept), 1108 selected slot, 1112 zoom, 1116 crouch request, 1120 prone
// request, 1124 look words (0), 1196 camera word 1, 1200 camera mode, 1228 second
// vision, 1232 team-object cursor (kept), 1236 watched object (kept), 1240 look pitch,
// 1244 flash A (kept), 1248 flash B, 1252 screen flash, 1256 flash D, 1260 helicopter
// words (0), 1324 weapon placement (x, y, z, three angles), 1348 weapon matrix (three
// rows of three rotation words and the translation), 1396 recoil kick 3 x i32, 1408 night
// vision, 1412 marked count (kept), 1416 marked object id, 1420 marked list (kept),
// 1928 sight scale step, 1932 helicopter control mode, 1936 last objective id; the rest 0.
#include <cstdint>

enum : uint32_t {
    PLAYER_BLOCK_SIZE = 2108,
    PLAYER_BLOCK_MARKED_AT = 1416,
    PLAYER_BLOCK_OBJECTIVE_AT = 1936,
};

// Writes the running player state into out (PLAYER_BLOCK_SIZE bytes).
void player_WriteBlock(uint8_t* out);
// Applies a block over the running player state; the kept words stay, the two mission
// ids are looked up in pools 3 and 4 (not found: none). 0, with nothing changed, when
// size is not PLAYER_BLOCK_SIZE; else 1.
int32_t player_ReadBlock(const uint8_t* in, uint32_t size);
