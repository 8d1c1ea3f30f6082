#pragma once
// The pilot profile screens and the pilot statistics.
#include <cstdint>

// Rows initChangePlayer .. changecharacter.
void pilots_Least();
// Binds the statistics texts of the profile screen.
void pilots_BindStatFields();
