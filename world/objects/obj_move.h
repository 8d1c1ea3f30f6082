#pragma once
// Movement, ground and collision: the fall step of loose objects, the body
// collision of persons against their near lists, building contacts, ground
// height and slope, and the lines of sight and fire. Models are tested through
// their collision pieces (node space, a point is inside when n.p + d < 0 for
// every plane) and mesh polygons; every node of a model takes the object's
// world matrix. Module state (contact bits, collected room values) lives for
// one test; the tests are not re-entrant. Main thread only.
#include "world/objects/dcb.h"

#include <cstdint>

constexpr uint32_t OBJ_FALLING = 0x2000, OBJ_CLIMBING = 0x400000, OBJ_KIND6 = 0x1000000;

// Contact bits of obj_SpheresHitModel, by collision piece type.
constexpr uint32_t CONTACT_CLIMB = 0x1;   // type 4
constexpr uint32_t CONTACT_KIND6 = 0x4;   // type 6
constexpr uint32_t CONTACT_KIND7 = 0x8;   // type 7
constexpr uint32_t CONTACT_ROOM = 0x10;   // type 8
constexpr uint32_t CONTACT_DOOR = 0x20;   // type 9
constexpr uint32_t CONTACT_LIGHT = 0x40;  // type 18
constexpr uint32_t CONTACT_MEDIUM = 0x80; // type 17
constexpr uint32_t CONTACT_HEAVY = 0x100; // type 16
constexpr uint32_t CONTACT_TEAM = 0x200;  // type 10

constexpr int32_t OBJ_ROOM_VALUES = 16;

// The player's contact-bits word (bit 0x2: inside a building), rebuilt by each
// building-contact test of the player.
extern uint32_t obj_PlayerContactBits;

// A building's room values (16 words, one per room piece of its model, in node
// and piece order; opaque to this module) and its door-touch bits (bit n: the
// door node first door + n was touched by the last test).
inline uint32_t* obj_RoomValues(dcb* building) { return &building->classArea[5]; }
inline uint32_t& obj_DoorTouchBits(dcb* building) { return building->classArea[1]; }
// Loose objects: bounce counter and bounce marker.
inline int8_t& obj_BounceCounter(dcb* object) { return object->classByte; }
inline uint32_t& obj_BounceMarker(dcb* object) { return object->spin[3]; }

// Update function of a falling or thrown object: moves it one update by its
// velocity, bouncing off models while its bounce counter lasts, and lands it
// on the terrain.
void obj_FallUpdate(dcb* object);
// Turns the object's velocity off the hit object's first polygon (or reverses
// it horizontally once when that object has no mesh).
void obj_BounceOffModel(dcb* object, const struct RaySegment* hit, dcb* other);
// The person's body against its near list and other persons: its height above
// the ground (Fixed16), 0 when it climbs. feet and head relative to the position.
Fixed16 obj_Collide(dcb* person, Fixed16 feet, Fixed16 head);
// Spheres against the collision pieces of the object's shown model: 1 when a
// solid piece was touched (push: the summed world push-out, bits: the contact bits).
int32_t obj_SpheresHitModel(const GameVector* centres, const Fixed16* radii, int32_t count, dcb* object,
                            GameVector* push, uint32_t* bits);
// Spheres against a building's room pieces: 1 when a centre is inside one.
int32_t obj_SpheresInRooms(const GameVector* centres, const Fixed16* radii, int32_t count, dcb* building);
// The rooms of the buildings of pool 2 that hold the point (up to 4 values).
void obj_BuildingContactAt(const GameVector* point, uint32_t values[4], int32_t* count);
// Re-tests the object's contacts with the buildings: its four contact values and on-building flag.
void obj_BuildingContacts(dcb* object);
// Points against the floor pieces (type 1): 1 when one was touched, push summed in world space.
int32_t obj_PointsHitModel(const GameVector* centres, const Fixed16* radii, int32_t count, dcb* object,
                           GameVector* push);
// A column of centres (top first) against the floor pieces: 1 when one was
// touched, surface = the floor point under the column.
int32_t obj_PointsOnFloor(const GameVector* centres, Fixed16 radius, int32_t count, dcb* object, GameVector* surface);
// Ground height under the object offset by (dx, dy): the terrain, then the
// floors of its near objects ("Landable" ones only unless all); sets the
// standing-on object (parent).
Fixed16 obj_GroundHeight(dcb* object, Fixed16 dx, Fixed16 dy, Fixed16 top, Fixed16 step, int32_t all);
// Mean ground height under the object's length and width, with pitch and roll.
Fixed16 obj_GroundSlope(dcb* object, int32_t* pitch, int32_t* roll, int32_t all);

// Line codes: 0 too far, 1 clear, 2 clear with an end at or below the water
// level, 3 terrain in the way (sight only), negative: minus the distance at
// which an object is in the way.
int32_t obj_LineOfSight(dcb* viewer, const GameVector* from, dcb* target, const GameVector* to);
int32_t obj_LineOfFire(dcb* shooter, const GameVector* from, dcb* target, const GameVector* to);

// A hit's push: stores the secondary animation; kind 1 also lifts (vz +=
// 5120), kinds 1 and 2 push 0.14 units per update away from the blast point.
void obj_Knockback(dcb* object, uint8_t secondaryAnim, uint8_t kind, Fixed16 x, Fixed16 y, Fixed16 z);
struct AmmoDef;
// A person was shot at: its cover and alert timers rise (to at least 2 and 25);
// the player hit by a flash kill zone (physics 3) gets the screen flash and the world flash.
void obj_NoteHit(dcb* person, const AmmoDef* ammo);
// Gives back the person's node reservations and forgets its route (nodes, cover,
// jump, last position); the person stops climbing.
void obj_ClearPersonRoute(dcb* person);
// The first pool-1 object of the mission id becomes the person's seat object:
// its index, the pool's count when none (nothing changes); id 0 clears the seat, 0.
int32_t obj_SetMountById(dcb* person, uint32_t id);

// Puts the object on the ground below it.
void objclass_SnapToGround(dcb* object);

// 1 when the corridor a quarter of the person's radius to each side of the
// line from -> to is free of the person's near objects (left, right and centre
// lines); 0 when from and to share x and y.
int32_t obj_PathClearForWidth(dcb* person, const GameVector* from, const GameVector* to);
