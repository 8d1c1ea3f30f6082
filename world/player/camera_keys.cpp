/*
 * Holds the camera words shared by view commands and camera.
 */
#include "world/player/camera.h"

uint32_t camera_KeyWord = 0;
uint32_t camera_Pitch = 0;
int32_t camera_Distance = 0x40000;
