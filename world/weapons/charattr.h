#pragma once
// Character classes 1..8 from the labelled section file "charattr.def"
// (sections "CHARACTER1".. "CHARACTER8"): numeric attributes, camouflage
// values (attribute 14 doubles as the item id of the class's body), five
// preferred weapons and abilities; and the attribute switches that the host of
// a multiplayer game turns off for everybody (14 of them travel as one word).
// Any class number selects one record: ((class - 1) AND 7). Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

enum : int32_t { CHARATTR_CLASSES = 8, CHARATTR_SWITCHES = 22, CHARATTR_RECORD_BYTES = 160 };

// Abilities ("ATTRIBUTES" names).
enum : uint32_t {
    CHARATTR_AUTOSCOPE = 0x1,
    CHARATTR_SPREADBONUS = 0x2,
    CHARATTR_KNIFEBONUS = 0x4,
    CHARATTR_MEDIC = 0x8,
    CHARATTR_AUTOLOB = 0x10,
    CHARATTR_WATERGIRL = 0x20,
};

struct CharAttr {
    int32_t valid;
    uint8_t classNumber;
    float strength, stealth, hpBonus, manaBonus, crawlSpeed, runSpeed, walkSpeed, swimSpeed;
    float recoilMute, reloadMute, xhairMute, xhairDxMute, scopeMute;
    uint32_t abilities;
    int32_t jungleCammo, desertCammo, arcticCammo;
    int32_t preferredWeapons[5];
};

// Reads "charattr.def": 1, or 0 (logged, every record invalid) when it cannot be loaded.
int32_t charattr_Load();
// The record of a class (for tests and the check value).
const CharAttr* charattr_Get(int32_t charClass);
// Attribute 1..21 into value: 1, or 0 for an invalid record, a switched-off attribute or another number.
int32_t charattr_GetValue(int32_t charClass, int32_t attribute, float* value);
// Attribute 0..13: 0 stores the abilities (as a whole number) and returns 0; 1..13 store
// the float and return 1; 0 for an invalid record, a switched-off attribute or another number.
int32_t charattr_SetValue(int32_t charClass, int32_t attribute, float value);
// 1 when abilities are on, the record valid and its abilities share a bit with bits.
int32_t charattr_HasAttribute(int32_t charClass, uint32_t bits);
int32_t charattr_RecoilMuteEnabled();
int32_t charattr_Attrib0Enabled();
// Switches an attribute (0..21) on or off for every class: the new switched-off flag.
int32_t charattr_SetAttribEnabled(int32_t attribute, int32_t enabled);
// The 14-bit switch word, and back.
uint16_t options_Pack();
void options_Unpack(uint16_t word);
// CRC-32 of the class's 160-byte record XOR value; 0 for an invalid record or
// one whose class number differs from charClass.
uint32_t charattr_Checksum(int32_t charClass, uint32_t value);
// The 160 bytes the check value is taken over (tests); 0 or 1 as charattr_Checksum's validity.
int32_t charattr_RecordBytes(int32_t charClass, uint8_t out[CHARATTR_RECORD_BYTES]);

// Automatic lob aiming, for a shot of a weapon with AutoLob: when the shooter's current
// weapon fires a grenade-type round ("m406he", "fgrenade", "tgrenade") and its class has
// "AutoLob", 1 with the pitch that lobs the round onto what the shooter looks at (or its
// own pitch when no trial came nearer); else 0 with the shooter's own pitch.
int32_t charattr_AutoLobAim(dcb* shooter, BinAngle* pitch);
// The aim's private round copies: one started from a pose with an ammunition's speed,
// flags, life, radius and mass; flown straight (no gravity) or lobbed until it touches
// a model, a person or the water (1 with the contact point), 0 when its flight ends first.
void charattr_SimInit(dcb* shooter, dcb* copy, const Placement* pose, int32_t ammo);
int32_t charattr_SimTrace(dcb* copy, GameVector* contact);
int32_t charattr_SimLob(dcb* copy, GameVector* contact);
