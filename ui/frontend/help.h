#pragma once
// Key names and the in-game help pages.
#include <cstdint>

// Rebuilds the help pages from the current bindings.
void help_Init();
