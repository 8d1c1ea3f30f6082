#pragma once
// The helicopter feedback block: what the pilot of the player's helicopter
// would feel, driving the force-feedback effects and copied once per update
// into a 44-byte named shared-memory block for outside programs. Main thread only.
#include <cstdint>

struct HeliFeedbackBlock {
    uint32_t reserved;
    int32_t roll, pitch, yaw;
    int32_t impactStrength;
    uint32_t impactDirection;
    int32_t rotorFraction;
    uint32_t rotorLoad;
    uint8_t impactPulse, jettisonPulse, flarePulse, launchPulse1, launchPulse2;
    uint8_t cannon, bayMoving, bayStopPulse, gearMoving, gearStopPulse;
    uint8_t reserved2[2];
};
constexpr uint32_t HELIBLOCK_BYTES = 44;
// The block's name among the shared-memory objects.
constexpr const char* HELIBLOCK_NAME = "Stonewatch Demo";

// The local block the helicopter writes.
extern HeliFeedbackBlock heliblock_Local;

// Creates, maps and zeroes the block and the local copy; a failure leaves it
// unmapped without a message.
void heliblock_Create();
// As heliblock_Create under another name (tests use their own).
void heliblock_CreateNamed(const char* name);
// Zeroes the shared block and the local copy, and stops the force effects.
void heliblock_Clear();
// Unmaps the block and removes its name.
void heliblock_Close();
// Once per game update: the force-feedback effects from the block, then the
// block copied into the shared view and the pulses decayed.
void heliblock_UpdateForces(uint32_t updateNumber);
// The block's 44 bytes, little-endian, as the shared view holds them.
void heliblock_Pack(const HeliFeedbackBlock& block, uint8_t* out);
