#pragma once
// Character classes: attribute values by class.
#include <cstdint>

// Attribute 1..21 of a character class into value (attribute 14 holds the item
// id of the class's body); 0 when the class or attribute is not available.
int32_t charattr_GetValue(int32_t charClass, int32_t attribute, float* value);
// Non-zero when the character class has the attribute bit (8 = "Medic").
int32_t charattr_HasAttribute(int32_t charClass, int32_t attribute);
