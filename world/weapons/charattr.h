#pragma once
// Character classes: attribute values by class.
#include <cstdint>

// Attribute 1..21 of a character class into value (attribute 14 holds the item
// id of the class's body); 0 when the class or attribute is not available.
int32_t charattr_GetValue(int32_t charClass, int32_t attribute, float* value);
// Non-zero when the character class has the attribute bit (8 = "Medic").
int32_t charattr_HasAttribute(int32_t charClass, int32_t attribute);

// The check value of a class record combined with a value (the server's character check).
uint32_t charattr_Checksum(int32_t charClass, uint32_t value);
// Sets attribute 1..21 of a class.
void charattr_SetValue(int32_t charClass, int32_t attribute, float value);
// Switches an attribute on or off for every class.
void charattr_SetAttribEnabled(int32_t attribute, int32_t on);
// Switches attribute 0 on again.
void charattr_Attrib0Enabled();
// The game options as 16 bits, and back.
uint16_t options_Pack();
void options_Unpack(uint16_t bits);
