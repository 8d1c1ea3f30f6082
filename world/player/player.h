#pragma once
// The local player as the mission start, update and end use it.
#include <cstdint>

// Mission start, after the objects and the AI are set up: finds the local
// player's body and makes it the player object. 1, or 0 when there is none
// (the player object is then none).
int32_t player_initPlayer();
// Host, mission start: enables the body item types of the players' classes.
void player_EnableCharacterItems();
// Keeps the player's weapons and current weapon for the linked mission.
void player_SaveState();
// Once per update: moves the displayed gauges toward their targets.
void player_SmoothMeter();

// Whether this machine has a player at all (the player's object is obj_Player).
struct WeaponState;
struct WeaponSlots;
struct PlayerState {
    int32_t localPlayer; // 0 on a dedicated server: no sound starts there
    // STANDIN(player): the weapon words the weapon states read and write, kept here until the player lands
    WeaponState* pendingWeapon; // the weapon being switched to; none when no switch is under way
    int32_t viewRaiseOffset;    // 0 raised, -900 lowered
    int32_t zoom;               // non-zero while zoomed in
    int32_t cameraMode;         // 0 first person
    int32_t recoilKick[3];      // pitch word and two side words
    WeaponSlots* slots;         // the local player's slot block, none until the player is set up
    int32_t carried[21];        // local carried rounds by ammunition class
    int32_t clips[10];          // local shared clip counters
    int32_t flash[4];           // flash A, flash B, screen flash, flash D: 0..255, drawn by the renderer and HUD
};
enum : int32_t { PLAYER_FLASH_A = 0, PLAYER_FLASH_B = 1, PLAYER_FLASH_SCREEN = 2, PLAYER_FLASH_D = 3 };
// STANDIN(player): only the word the sound layer reads
extern PlayerState player_State;

struct dcb;
struct ItemDef;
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

struct Placement;
// STANDIN(player): the fire pose of the object's weapon is the object's own placement until the aiming code lands
void obj_GetWeaponPose(dcb* object, WeaponState* weapon, Placement* out);

// Whether the object's weapon is drawn: 1 for none; another object than the
// player's body while it uses nothing and is alive; the player's body while
// its current weapon has a first-person model (a "NoClipsNoDraw" weapon only
// with rounds left).
int32_t player_WeaponVisible(const dcb* object);

// Once per update, from the client's step: the local player's own state.
void player_Frame();

// The local player was hurt: the screen flash of hit feedback.
void player_HurtFlash();
