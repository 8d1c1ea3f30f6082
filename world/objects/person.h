#pragma once
// Persons: what others ask of their bodies.
#include <cstdint>

struct dcb;

// A death animation id for the object in the mode (5 drowned).
int32_t dcb_PickDeathAnim(dcb* object, int32_t a, int32_t b, int32_t mode);
