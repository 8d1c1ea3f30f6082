#pragma once
// The mixer started for a program without a window or a sound device: the
// output's clock driven by hand, the window inactive (no output made), stereo.
// The heaps and the file manager come first.
#include "audio/mixer/audiomgr.h"
#include "foundation/platform/sysblock.h"
#include "platform/sound.h"

inline void test_StartQuietAudio()
{
    plat_SoundSetManualClock(true);
    sys_Block.active.store(0);
    audio_OutputMode = 2;
    audio_Init();
}
