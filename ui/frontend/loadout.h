#pragma once
// The weapon loadout screen of the overlay menu ("swaovrly.mnu"): a primary,
// a secondary and an accessory weapon, the counts of up to four grenade kinds
// and the pictures of the chosen weapons; accepting gives the player's
// character exactly that loadout. Main thread only.
#include <cstdint>

struct MnuButton;
struct MnuImage;

constexpr int32_t LOADOUT_LIST = 24, LOADOUT_GRENADES = 4;

struct LoadoutList {
    int32_t def[LOADOUT_LIST]; // weapon-definition numbers
    int32_t count, current;
};
struct LoadoutState {
    LoadoutList lists[3]; // primary, secondary, accessory
    int32_t grenade[LOADOUT_GRENADES], grenadeCount[LOADOUT_GRENADES];
    int32_t grenades; // kinds offered
    char grenadeName[LOADOUT_GRENADES][32], grenadeText[LOADOUT_GRENADES][8];
    char shown[3][32]; // display names of the current primary, secondary, accessory
};
extern LoadoutState loadout_State;

// The family number of a weapon definition (0 none). STANDIN(weapons): the
// weapon records carry no family number yet, so every weapon is of none.
int32_t loadout_WeaponFamily(int32_t def);

// The in-game menu's set-up (wd_Init): binds the texts, sorts the offered
// weapon definitions 1..24 by loadout class, counts from the carried rounds.
void loadout_Setup();
// The 25-entry weapon list (WPNLIST_BYTES) of the chosen loadout: each chosen
// weapon and its family, the grenades with a count, "WPN_KNIFE"; names that
// do not fit are left out, the knife keeps its place. The count of names.
int32_t loadout_BuildList(uint8_t* list, int32_t (*family)(int32_t def));
// Gives the player the loadout (slots, round totals, grenade counts).
void loadout_Give();
// Frees the weapons' pictures.
void loadout_FreePictures();

// The rows of the action table.
int32_t wd_cancel(MnuButton* b, int32_t arg);        // 1 cancels, 2 accepts
int32_t wd_grenade(MnuButton* b, int32_t arg);       // the argument is the grenade kind 1..4
int32_t wd_weapon_change(MnuButton* b, int32_t arg); // the argument is the list 1..3
void render_wep(int32_t owner, int32_t inside, uint32_t buttons, MnuImage* image, const int32_t* rect, uint32_t flags);
