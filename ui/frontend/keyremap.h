#pragma once
// The control remapping screen.
#include <cstdint>

// Rows initkeyremap .. Map_listDOWN.
void keyremap_Least();
