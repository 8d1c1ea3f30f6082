#pragma once
// What the HUD's own modules share.
#include <cstdint>

struct SoundSet;
// The lock warning's sound set of the mission, none when absent.
extern const SoundSet* hud_LockWarningSound;
// The frame stamp and the fade change times back to 0 (every mission start).
void hud_ResetFrameState();
// The frame counter's triangle wave 0..32 that pulsing colours follow.
int32_t hud_FramePulse();
// Each colour channel c becomes c + (255 - c) * b / 32; alpha stays.
uint32_t hud_Brighten(uint32_t colour, int32_t b);
// The cockpit displays' material: no texture, a display target or picture set on stage 0.
class GMaterial;
extern GMaterial* hud_DisplayMaterial;
