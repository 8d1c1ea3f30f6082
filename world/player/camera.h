#pragma once
// The view camera: from where the world is drawn. It follows one tracked object in
// one of four modes: first person from the object's eye, a chase view behind it that
// backs off walls, a stationary view that only turns, and a fixed fly-by view that
// jumps ahead when the object gets too far. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

enum : int32_t { CAMERA_FIRST = 0, CAMERA_CHASE = 1, CAMERA_STATIONARY = 2, CAMERA_FLYBY = 3 };

struct ViewCamera {
    int32_t mode;
    dcb* tracked;      // none = no camera
    Placement place;   // the result
    Placement fixed;   // mode 3's position (angles 0)
    BinAngle orbitYaw; // added to the tracked heading in the chase view
};
extern ViewCamera camera_View;

struct CameraFollow {
    int32_t lastMove[3]; // the player's movement of the last update x 256
    GameVector followed; // the smoothed point the outside views look at
    int32_t shake[3];    // pitch, roll, heading (first person)
    int32_t sway[3];     // read by the first-person weapon placement
};
extern CameraFollow camera_Follow;

// Clears the camera, tracks the player object in the configured view mode, chase
// distance 1.0, orbit yaw 0.
void camera_ResetToPlayer();
// Clears the record; 0.
int32_t camera_Clear();
// Tracks the object in the mode (nothing for none). A new object restarts the orbit
// (pitch 0x4000000), the chase distance (3.0) and the followed point.
void camera_SetTarget(dcb* object, int32_t mode);
dcb* camera_GetTarget();
// Once per update while an object is tracked: weapon sway, orbit keys, followed point.
void camera_Frame();
// Once per drawn frame, before the world: places the camera.
void camera_Update();
// Where the view is taken from this frame (the last camera_Update).
void camera_GetPlacement(Placement* out);

// Clears the object's motion and takes its current pose as the previous one (a placed
// object does not seem to have travelled there).
void camera_ResetDcbHistory(dcb* object);

// The camera words the view commands set: this update's camera keys (0x10 left and
// 0x40 right cleared every input step), the orbit pitch (BinAngle, 0xD0000000 ..
// 0x40000000) and the chase distance (16.16, 0x8000 .. 0x2000000).
extern uint32_t camera_KeyWord;
extern uint32_t camera_Pitch;
extern int32_t camera_Distance;
