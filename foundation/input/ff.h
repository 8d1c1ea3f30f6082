#pragma once
// Force feedback on the selected controller: five effects made at start-up
// (1 constant force, 2 constant force, 3 square wave, 4 sine wave, 5 square
// wave) and driven by the helicopter feedback block. Magnitudes 0 .. 10000,
// durations in microseconds (0xFFFFFFFF = infinite). Every operation does
// nothing without a selected force-feedback device or when its effect could
// not be made. Main thread only.
#include <cstdint>

struct PlatCtlDevice;
struct PlatFfEffect;

struct FfDevice {
    FfDevice* next;
    FfDevice* prev;
    uint8_t guid[16];        // the controller's instance GUID
    PlatCtlDevice* device;   // the controller's own (the controller code releases it)
    PlatFfEffect* effect[5]; // effects 1 to 5
    uint32_t created[4];     // effect 1; effects 2 and 3; effect 4; effect 5
    uint32_t actuators;      // axes with a force actuator (counted, not read)
};

// The program's force-feedback-available flag: start-up clears it when ff_Init fails.
extern int32_t ff_Available;

// 0 when force feedback is ready, -1 otherwise (no controller service, no
// selected controller, or one without force feedback).
int32_t ff_Init();
void ff_Shutdown();
FfDevice* ff_CreateDevice(const uint8_t guid[16]);
void ff_DestroyDevice(FfDevice* device);
void ff_SelectDevice(FfDevice* device);
// Effect 1: a push in direction (x, y), each clamped to -10000 .. 10000; an
// unchanged direction is not sent again.
void ff_SetConstantForce(int32_t x, int32_t y);
void ff_StopConstantForce();
// Effect 2 (for half the duration) and, with rumble, effect 3 fading out over it.
void ff_SetDirectionalForce(int32_t x, int32_t y, uint32_t duration, int32_t rumble);
void ff_StopDirectionalForce();
// Effect 4, the running vibration; an unchanged magnitude is not sent again.
void ff_SetPeriodicMagnitude(int32_t magnitude);
void ff_StopPeriodic();
// Effect 5, a pulse fading out over its duration.
void ff_SetPulse(int32_t magnitude, uint32_t duration);
void ff_StopPulse();
// Constant, directional, periodic, pulse, in that order.
void ff_StopAll();
// The window went inactive (1: the device is released) or active again (0:
// taken back, effects 1 and 4 started again).
void ff_PauseEffects(int32_t inactive);
// The actuator count's callback: counts the axis, goes on.
bool ff_CountActuator(uint32_t axis, void* counter);

// The status block: word 0 = 1 with a selected device, words 1 to 4 its created flags.
const uint32_t* ff_Status();
