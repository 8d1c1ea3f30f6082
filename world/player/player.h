#pragma once
// The local player: its body (obj_Player) plus the program-wide player state that
// holds what is not in the body: weapons and carried rounds, the weapon being
// switched to, zoom and vision modes, hit-feedback flashes, the first-person
// weapon's pose, the marked object and its list, and the watched gun. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct ItemDef;
struct WeaponState;
struct WeaponSlots;

// Mission start, after the objects and the AI are set up: clears the state, finds the
// local player's body (the network player of pool 0 with the local network id) and
// loads its weapons. 1, or 0 when there is none (the player object is then none).
int32_t player_initPlayer();
// Host, mission start: loads the body item type of every client in use (single player: its
// class's body in the mission's camouflage; multiplayer: 5307 for a non-zero side flag, else 5304).
void player_EnableCharacterItems();
// Mission end when the mission is left for the next one: keeps the weapons and the
// current weapon for it.
void player_SaveState();
// Once per update: moves the displayed gauges toward their targets.
void player_SmoothMeter();

enum : int32_t { PLAYER_MARKED_MAX = 64 };

struct PlayerState {
    int32_t localPlayer;        // 0 on a dedicated server: no sound starts there (kept over a clear)
    WeaponState* pendingWeapon; // the weapon being switched to; none when no switch is under way
    int32_t viewRaiseOffset;    // 0 raised, -900 lowered
    int32_t zoom;               // 0 or 1: zoomed in
    int32_t cameraMode;         // the view camera's mode (0 first person), kept by the camera
    int32_t recoilKick[3];      // offsets of the first-person weapon model; back to 0 by 128 per update
    WeaponSlots* slots;         // the player's slot block: its client record's, else the local one
    int32_t carried[21];        // local carried rounds by ammunition class
    int32_t clips[10];          // local shared clip counters
    int32_t flash[4];           // flash A, flash B, screen flash, flash D: 0..255, drawn by the renderer and HUD
    int32_t musicValue;         // music value 2 of the body's building, else music value 3 of a zone
    int32_t selectedSlot;       // slot (category x 7 + rank) of the weapon last chosen; 21 at the start
    int32_t crouchRequest, proneRequest; // set by the stance notice of the server
    uint32_t cameraWord1;                // 0x20000 at the start
    int32_t secondVision;                // toggled by command 30
    int32_t nightVision;                 // 0 off, 1 on, 2 the third mode
    dcb* teamCursor;                     // the object player_CycleTeamObject chose last
    dcb* watched;                        // the gun or vehicle whose view the player uses
    BinAngle lookPitch;                  // the view pitch while watching an object
    Placement weaponPlace;               // first-person weapon placement, relative to the body's position
    GameMatrix weaponMatrix;             // and its matrix (translation relative to the body's position)
    int32_t markedCount;
    dcb* marked;                        // the object the HUD points at
    dcb* markedList[PLAYER_MARKED_MAX]; // filled by the client at game start
    int32_t sightStep;                  // 0..2, 1 at the start
    int32_t heliControlMode;            // 4 or 6
    dcb* lastObjective;                 // player_CycleTarget
    BinAngle lookOffset;                // commands 55 and 56, within 0x20000000 either way; turns the first-person view
};
enum : int32_t { PLAYER_FLASH_A = 0, PLAYER_FLASH_B = 1, PLAYER_FLASH_SCREEN = 2, PLAYER_FLASH_D = 3 };
extern PlayerState player_State;

// What the local body aims at, rebuilt every update by its behaviour: the view matrix
// and angles from the weapon pose, and the aim point (750 units ahead, cut at the water
// and the terrain in first person; angles 0).
extern GameMatrix player_ViewMatrix;
extern Placement player_ViewAngles;
extern Placement player_AimPoint;
// The navigation nodes the squads walk toward: the one the body stands in and the one before.
struct NavNode;
extern NavNode* player_NavNode;
extern NavNode* player_PrevNavNode;
// Set with the game-end code 8 by a next-mission zone: whether the named mission file exists.
extern int32_t player_NextMissionExists;

// The local slot block: the player's slots without a client record, and the copy kept
// between missions.
extern WeaponSlots player_LocalSlots;

// The template of a dropped weapon: its item's update function, the empty event function,
// the first class word -1.
void player_InitDroppedItem(dcb* templ);
// Makes an item type a dropped-weapon pickup: "Movecb" and "Powerup", type 6, no hit
// points or mana, armour -1, effect lifetime -1, the powerup update, player_InitDroppedItem.
void player_SetupPickupItemDef(ItemDef* item);
// The local player's living body takes the weapon that the pickup carries (its weapon-index
// word) into its slots, tells the host (message 25) and switches to it: 1, else 0 (another
// body, a dead one, a pickup still being dropped, no slots, or no weapon in the pickup).
int32_t player_PickUpWeapon(dcb* body, dcb* pickup);

// Weapon choice. A switch starts in the weapon state machine, which swaps the weapons.
void player_SwitchToWeapon(WeaponState* slot);
// Makes a weapon current at once: the slot's, else the first of its category, else (and
// for -1) the first of all. 1 when one became current (or there is no player object and
// one exists), 0 when the player has none.
int32_t player_SelectWeaponSlot(int32_t slot);
// Switches to a weapon of the slot's category: the slot's own when another category is
// in hand, else the next rank after the current one.
void player_SelectWeaponCategory(int32_t slot, int32_t unused);
// Switches to the next (d > 0) or previous (d < 0) weapon over all 84 slots.
void player_CycleWeapon(int32_t direction);
// Asks the host to drop the weapon being switched to, else the one in hand, as its pickup
// one unit ahead of the body (leaving a used object first): 1 when asked; 0 without a
// current weapon or for a "NotDropable" one.
int32_t player_DropWeapon(dcb* body, int32_t unused);
// The same, 0 while the client is held.
int32_t player_RequestDropWeapon(dcb* body, int32_t unused);
// Carried rounds := the start rounds of the weapons held.
void player_GiveStartRounds();
// Every weapon into the slots, then the start rounds.
void player_LoadAllWeapons();

// The fire pose of an object's weapon: the received aim of a remote shot, else the eye
// (position + eye offset) with the yaw, the pitch plus a quarter of the aim pitch
// offset, and the roll. Also the eye placement of the first-person view.
void obj_GetWeaponPose(dcb* object, WeaponState* weapon, Placement* out);

// Whether the object's weapon is drawn: 1 for none; another object than the
// player's body while it uses nothing and is alive; the player's body while
// its current weapon has a first-person model (a "NoClipsNoDraw" weapon only
// with rounds left).
int32_t player_WeaponVisible(const dcb* object);

// Once per update, from the client's step: the watched gun, flashes, recoil, the marked
// object, action ramps and the weapon states.
void player_Frame();

// The local player was hurt: the screen flash of hit feedback.
void player_HurtFlash();

// The marked object (ignored for a network player of another team; none allowed).
void player_SetMarkedObject(dcb* object);
// The next (d >= 0) or previous entry of the marked list that has an item.
void player_CycleTarget(int32_t direction);
// In the flag games (7: the own flag item, 5 and 6: the other team's "S&D" objects) the next or
// previous such entry of the marked list becomes the marked object; at least two entries.
void player_CycleFlagTarget(int32_t direction);
// The next record of pools 0 and 1 after the team-object cursor (wrapping, the cursor last) in use,
// of the player's team, with the attribute "fo" and not inactive becomes the cursor: its index
// in the two pools, or -1 and no cursor.
int32_t player_CycleTeamObject();
// Flag games (types 7 and 8), at least two listed objects: marks the nearest listed
// base of the player's team (team 1 4098, 2 4100, 3 4103, 4 4102, others any object)
// or the nearest flag (team 2 4091, team 1 4093, others any object), within 0x400000 units.
void player_MarkNearestTeamItem();
void player_MarkNearestFlagItem();
// A team-mate's waypoint (item 6089) at x, y on the terrain into pool 4, replacing the
// same sender's waypoint of that name (any case) at that spot; the message line tells
// of one from another body. The record, or none when pool 4 is full or the item is unknown.
dcb* player_WaypointReceived(Fixed16 x, Fixed16 y, const char* name, dcb* sender);
