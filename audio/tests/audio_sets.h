#pragma once
// Shared set-up of the sound-set, music and sound-event tests: the mixer
// started on the reverb presets of the sample set (so that reverb sends are
// heard), files written into the test's folder, and the mixer's output of a
// start compared with the output of a start made with literal settings.
#include "audio/mixer/tests/audio_fixture.h"

#include "audio/sndtrig.h"
#include "tools/datakit/lwf.h"
#include "tools/datakit/reverbdef.h"
#include "tools/datakit/sample.h"
#include "tools/datakit/sound.h"

#include <functional>

class AudioSets : public AudioTest {
protected:
    static constexpr uint32_t kPreset = 2;

    void SetUp() override
    {
        AudioTest::SetUp();
        writeFile("reverb.def", dkreverb_Write(dkreverb_SamplePresets()));
        start(2);
        audio_SetReverb(kPreset);
        sndtrig_SetLayerMask(6);
    }

    void save(const std::string& name, const std::vector<uint8_t>& b)
    {
        writeFile(name, std::string(b.begin(), b.end()));
    }

    // A 16-bit sound of n samples at 22050 Hz; each hz gives a sound of its own.
    static std::vector<uint8_t> tone(uint32_t n, double hz)
    {
        return dksound_WriteAud1(dksound_Tone(22050, n, hz, 12000), 1, AUDIO_RATE_22050, 0);
    }

    // The mixer's output after a fresh start with what `play` starts.
    std::vector<int16_t> heard(const std::function<void()>& play, uint32_t frames = 6000)
    {
        audio_Init();
        audio_SetReverb(kPreset);
        play();
        return mix(frames);
    }

    // The sample set's sound files, written loose into the test's folder.
    void saveSampleAudio()
    {
        SampleSet set;
        sample_Audio(set);
        for (const SampleFile& f : set)
            save(f.name, f.bytes);
    }

    // Whether the channel plays that sound.
    static bool plays(uint32_t channel, const AudioSound* s)
    {
        return s && audio_IsPlaying((uint32_t(reinterpret_cast<uintptr_t>(s)) & ~63u) + channel) != 0;
    }
};
