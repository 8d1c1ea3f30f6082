#pragma once
// Rounds in flight: every bullet, pellet, shell, grenade, rocket and flare is
// a dcb in the round pool of 512 records apart from the object pools, with
// one occupancy byte a slot. Each update every live round moves one step with
// drag and gravity, is tested against the water level, the terrain, the
// buildings, the items and the persons, and its nearest hit is handled:
// effects, damage (only where this machine owns the simulation), passing
// through soft surfaces, kill zones queued as impacts. Main thread only.
#include "foundation/types.h"
#include "world/objects/dcb.h"

#include <cstdint>

struct WeaponDef;
struct RoundRay;

enum : int32_t { ROUND_SLOTS = 512 };

// The last hit delivered to an object (one instance), filled from the round
// whose hit is being handled; the event functions read it.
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

// Fields of the dcb that a round gives a meaning of its own.
// A copy of the ammunition's flags (0x4000: detonate now).
inline uint32_t& round_Flags(dcb* r) { return r->classFlags; }
// Bit 0 set at creation, cleared at every update.
inline uint32_t& round_FreshMark(dcb* r) { return r->words3[0]; }
// Widens the person test.
inline int32_t& round_BulletRadius(dcb* r) { return r->moveState; }
// Updates; the remaining life is the think delay.
inline int32_t& round_MaxAge(dcb* r) { return r->deathAnim; }
// Fixed16.
inline uint32_t& round_BulletMass(dcb* r) { return r->words5[0]; }
enum : uint32_t { ROUND_DETONATE = 0x4000 };

// The first of the 512 records (drawing, saves, the network code).
dcb* round_GetSlots();
// 1 while the slot holds a live round; 0 for a free slot or one outside 0..511.
int32_t round_IsLive(int32_t slot);

// Makes a round of the ammunition from the origin (position, yaw, pitch) for the
// shooter (none allowed). def: the weapon's definition (its spread for player
// shooters), none (the ammunition's own spread) or ROUND_NO_SPREAD; scoped:
// the shooter looks through a scope. The slot of the (last) round made; -1
// when none was made (an unknown ammunition index, instant kill-zone
// ammunition, no pellet), so that slot 0 is a round like any other.
int32_t round_Fire(const Placement* origin, dcb* shooter, int32_t ammo, const WeaponDef* def, int32_t scoped);
inline const WeaponDef* const ROUND_NO_SPREAD = reinterpret_cast<const WeaponDef*>(intptr_t(-1));
// A fragment round: no fragment ammunition is configured, so none is made (-1).
int32_t round_FireFragment(const Placement* origin, dcb* shooter, int32_t speed);

// Mission start: frees every slot and clears the pool, the occupancy bytes,
// the last hit, the decoy ring and the impact queue. 0.
int32_t round_ResetAll();
// The per-update pass over the live rounds, then the decoy ring's ageing.
void round_UpdateAll();
// One update of one live round.
void round_Update(dcb* round);
// Frees a live round: its trail effect, decoy entry and light go; the record
// keeps its network id until the slot is used again.
void round_Free(dcb* round);

// The first slot (in slot order, live or not) whose network id equals the id; none when none.
dcb* round_FindById(uint32_t id);

LastHit* round_GetLastHit();
// Zeroes the block and fills position, angles, velocity, the three words after
// it, the round and the shooter from the round.
void round_FillLastHit(const dcb* round, LastHit* block);

// The steps of a round's update, each on its own.
void round_Penetrate(Fixed16 energy, dcb* round);
// 1 when the round stops at the object, 0 when it goes on (soft surfaces).
int32_t round_DamageObject(dcb* round, dcb* object, const RoundRay* segment);
void round_ApplyDrag(dcb* round);
void round_NearMiss(const RoundRay* segment, dcb* round);
void round_HitTerrain(dcb* round, Fixed16 x, Fixed16 y, Fixed16 z);
// kind 1 a building (pool 2), 2 an item or vehicle (pool 1) at the segment's object index.
void round_HitObject(dcb* round, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind, RoundRay* segment, int32_t* out,
                     const GameVector* direction);
void round_HitPerson(dcb* round, Fixed16 x, Fixed16 y, Fixed16 z, RoundRay* segment, RoundRay* work, int32_t* out);
void round_HitWater(dcb* round, Fixed16 x, Fixed16 y, Fixed16 z, const GameVector* direction);

// Tracer rounds' pose callback: sets "TRACER_SCALE" and "TRACER_WIDTH"; the width.
int32_t trcr_PoseCallback(dcb* round);

// The forced round id: the network code sets the id received for a round before
// it fires it and 0xFFFF (a fresh local id) afterwards; the weapon code resets it too.
extern uint16_t& round_IdentityWord;
