#pragma once
// The video test: the player picks the 3D display device in a dialog, the
// full-screen modes are tried on it, the working ones recorded in the
// configuration with a game resolution and detail levels, and the result
// reported in a message box. Main thread only.
#include <cstdint>

struct GhwCaps;

// Display-mode numbers of game_res and of the report.
const char* vidtest_ModeName(int32_t mode);

// 1 when the configured hw3d_name (31 characters, any case) or hw3d_guid (any
// case) differ from device hw3d_deviceno's name or identifier text.
int32_t vidtest_DeviceChanged();
// "%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X" of a 16-byte identifier
// (its first three fields little-endian), in one reused buffer.
const char* vidtest_FormatGuid(const uint8_t* guid16);
// The test; 1.
int32_t vidtest_Run();
// The report of device index into text (size bytes): its name, then the
// texts of section "Vidtest" that apply.
void vidtest_DescribeDevice(int32_t device, char* text, uint32_t size);
// The device the dialog recommends (first with the DirectX 8 flag and at least
// two textures, else the first with the flag, else the first with two
// textures), -1 for none; count devices of caps.
int32_t vidtest_Recommend(const GhwCaps* const* caps, int32_t count);
// game_res by capabilities: 4 without hardware transform and lighting, else 5
// when a shader kind is missing, else 6.
int32_t vidtest_GameRes(const GhwCaps* caps);

// Module state: the test ran since start-up, and the highest mode (3 to 7) that passed.
extern int32_t vidtest_Ran;
extern int32_t vidtest_HighestMode;
