#pragma once
// The 44-byte named shared-memory block with the helicopter's state for
// outside programs.
#include <cstdint>

// Creates, maps and zeroes the block and the local copy; a failure leaves it
// unmapped without a message.
void heliblock_Create();
// Zeroes the shared block and the local copy.
void heliblock_Clear();
// Unmaps the block and closes the mapping.
void heliblock_Close();
// Once per drawn frame: the force-feedback effects from the block, copied into the shared view.
void heliblock_UpdateForces(uint32_t updateNumber);
