#pragma once
// The view camera as the game session drives it.
#include <cstdint>

struct dcb;

// Clears the camera, tracks the player object in the current view mode, zoom 1.0.
void camera_ResetToPlayer();
// Sets the tracked object (none: the camera tracks nothing).
void camera_SetTarget(dcb* object, int32_t viewMode);
dcb* camera_GetTarget();
// Once per update while an object is tracked: the follow smoothing.
void camera_Frame();

struct Placement;
// Where the view is taken from this frame: position and angles.
void camera_GetPlacement(Placement* out);

// Clears the object's motion and takes its current pose as the previous one (a placed
// object does not seem to have travelled there).
void camera_ResetDcbHistory(dcb* object);

// The camera words the view commands set for the camera update.
// STANDIN(world3): the camera update does not read these words yet
extern uint32_t camera_KeyWord; // bits of this update's camera keys (0x10, 0x40 cleared every input step)
extern uint32_t camera_Pitch;   // BinAngle, 0xD0000000 .. 0x40000000
extern int32_t camera_Distance; // 16.16, 0x8000 .. 0x2000000
