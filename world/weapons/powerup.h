#pragma once
// Powerups: objects lying in the world whose item type has "Powerup". What they
// give, and what happens when they are taken and come back, is read from
// "powerup.def" at each mission start ("powerup" NAME ... "end" blocks with
// "action pickup" / "action respawn" blocks inside). Main thread only.
#include <cstdint>

#include "world/weapons/weapon.h"

struct Action;
struct DefTokens;
struct dcb;

enum : int32_t { POWERUP_MAX_DEFS = 64, POWERUP_NAME = 32 };

struct PowerUpDef {
    char name[POWERUP_NAME]; // the first 16 characters of the block's name
    Action* pickupAction;
    Action* respawnAction;
    int32_t respawnTime;               // seconds; 0 = never (the object is removed when taken)
    int32_t hp;                        // -1 = restore to the start value
    int32_t mana;                      // -1 = fill
    int32_t weapon;                    // weapon index; -1 "all" (gives none); 0 none
    int32_t ammo[WEAPON_AMMO_CLASSES]; // rounds per class; -1 = fill
};

// A bound powerup object: its countdown (-1 present), actions, definition,
// model points and effect.
struct PowerUpObject {
    int32_t countdown;
    Action* pickup;
    Action* respawn;
    const PowerUpDef* def;
    uint8_t effectPoint;     // 1-based "EFFECT" point, 0 = none
    uint8_t itemEffectPoint; // 1-based point of the item's effect
    uint16_t itemEffect;     // EffectId, 0 = none
};

// Loads the definitions: 0, or the reader's result when the counting pass fails.
int32_t powerup_LoadDefs(const char* file);
// Frees the table; count and used count become 0.
void powerup_FreeDefs();
// The records filled and the table's capacity; the record of an index (none outside).
int32_t powerup_DefCount();
int32_t powerup_TableSize();
const PowerUpDef* powerup_GetDef(int32_t index);
// The reader's steps (a counting pass, then the parsing pass); 0.
int32_t powerup_CountLine(DefTokens* tokens, int32_t line);
int32_t powerup_ParseLine(DefTokens* tokens, int32_t line);
void powerup_AddDef(PowerUpDef* staging);
// Binds every powerup object of pool 1 to its definition by name (objects without one are freed).
void powerup_BindObjects();
// The bound state of a powerup object; none when the object is not bound.
PowerUpObject* powerup_Object(dcb* object);
// Runs the powerup's pickup action for the toucher (the contact tests call it).
void powerup_Touch(dcb* toucher, dcb* powerup);
// The action functions "powerup_pickup" and "powerup_respawn" (action, weapon
// state, object): the object is the toucher, resp. the powerup; the powerup
// they act on is the one being touched or thinking. 0.
int32_t powerup_pickup(Action* action, WeaponState* state, dcb* object);
int32_t powerup_respawn(Action* action, WeaponState* state, dcb* object);
// The update of a powerup object where the simulation is owned: the respawn countdown.
void powerup_Think(dcb* object);
