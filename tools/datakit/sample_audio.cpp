#include "tools/datakit/sample.h"

#include "audio/mixer/audiomgr_sound.h"
#include "tools/datakit/reverbdef.h"
#include "tools/datakit/sound.h"

#include <string>

void sample_Audio(SampleSet& set)
{
    // A sound of each image format, synthesised.
    set.push_back({"tone440.wav", dksound_WriteWave(dksound_Tone(22050, 11025, 440.0, 12000), 1, 22050, 16)});
    set.push_back({"beep.wav", dksound_WriteWave(dksound_Tone(11025, 2205, 880.0, 20000), 1, 11025, 8)});
    set.push_back({"noise.aud", dksound_WriteAud1(dksound_Noise(8820, 7, 9000), 1, AUDIO_RATE_22050, 0)});
    set.push_back(
        {"click.smp",
         dksound_WriteSamp(dksound_ToUnsigned8(dksound_Tone(22050, 441, 2000.0, 24000)), AUDIO_RATE_22050, 0)});
    set.push_back({"voice.wav", dksound_WriteWaveAdpcm(dksound_Tone(22050, 22050, 220.0, 10000), 22050)});
    // Read with the raw loose-file calls, so it lies beside the archive.
    std::string def = dkreverb_Write(dkreverb_SamplePresets());
    SampleFile f{"reverb.def", std::vector<uint8_t>(def.begin(), def.end())};
    f.loose = true;
    set.push_back(f);
}
