#pragma once
// Persons on mounted objects (vehicle seats, controls, emplaced guns).
#include <cstdint>

struct dcb;

// Mode 1 or 2 dismounts the person from the object.
void mount_Apply(dcb* person, dcb* object, int32_t mode);
