#pragma once
// What the HUD's own modules share.
#include <cstdint>

struct SoundSet;
// The lock warning's sound set of the mission, none when absent.
extern const SoundSet* hud_LockWarningSound;
// The frame stamp and the fade change times back to 0 (every mission start).
void hud_ResetFrameState();
