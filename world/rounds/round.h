#pragma once
// Rounds in flight: the round pool of 512 records apart from the object pools,
// and the record of the last hit that the event functions read.
#include <cstdint>

#include "foundation/types.h"

struct dcb;

// The last hit delivered to an object (one instance).
struct LastHit {
    GameVector pos;
    BinAngle ang[3];
    GameVector velocity;
    uint32_t spin[3];
    int32_t damage; // hit points; 0 for terrain hits
    uint32_t zero13;
    int32_t hitPart; // bone or node index
    uint32_t zero15;
    dcb* round;
    dcb* shooter;
    dcb* hit; // none for terrain hits
};

// The per-update pass over the rounds in flight.
void round_UpdateAll();
LastHit* round_GetLastHit();

// Mission start: clears the round slots, their occupancy, the last hit, the decoy ring and the impact queue.
int32_t round_ResetAll();

// The first of the 512 round slots whose network id equals the id, in use or not;
// none when there is none.
dcb* round_FindById(uint32_t id);

struct WeaponDef;
// Creates a round from the placement for the shooter: ammunition or weapon number, the
// weapon's definition or none, the scope flag. Its slot index, -1 when none was made.
int32_t round_Fire(const Placement* placement, dcb* shooter, int32_t number, const WeaponDef* def, int32_t scope);

// STANDIN(rounds): the round-identity word: 0xFFFF makes the next round fired take a fresh identity
extern uint16_t round_IdentityWord;
