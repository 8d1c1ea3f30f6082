#pragma once
// The video test of the front end.
#include <cstdint>

// 1 when the selected 3D device differs from the one the configuration names.
int32_t vidtest_DeviceChanged();
// Runs the video-test dialog; 0 when the player cancels it, else 1.
int32_t vidtest_Run();
