// Sound images of any bytes: the loader refuses or converts them, and a
// converted sound then plays through the mixer without reading past its data.
#include "audio/mixer/audiomgr.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/audio_start.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/sound.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<int16_t> tone = dksound_Tone(22050, 300, 440.0, 12000);
    DkWaveOptions list;
    list.listFirst = true;
    fuzz_SeedCorpus(*argc, *argv,
                    {dksound_WriteAud1(tone, 1, AUDIO_RATE_22050, 0), dksound_WriteAud1(tone, 0, AUDIO_RATE_44100, 1),
                     dksound_WriteSamp(dksound_ToUnsigned8(tone), AUDIO_RATE_22050, 0),
                     dksound_WriteWave(tone, 1, 22050, 16), dksound_WriteWave(tone, 2, 11025, 8, list),
                     dksound_WriteWaveAdpcm(dksound_Tone(22050, 1100, 300.0, 9000), 22050)});
    mem_Init();
    file_Init();
    test_StartQuietAudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // An exact-size copy, so that any read past the end is caught.
    uint8_t* img = new uint8_t[size ? size : 1];
    if (size)
        std::memcpy(img, data, size);
    AudioSound* s = nullptr;
    if (audiomgr_ConvertSound(img, uint32_t(size), "fuzz.wav", &s) == AUDIO_LOAD_OK && s) {
        uint32_t pitch = size > 20 ? uint32_t(data[size - 1]) << 12 : 0x10000;
        AudioHandle h = audio_PlayOnChannel(10, s, size > 3 ? data[3] : 0, 255, 255, pitch);
        // The game may change the pitch before the first pass.
        audio_SetChannel(h, 0, 255, 255, size > 21 ? uint32_t(data[size - 2]) << 8 : 0x10000);
        std::vector<uint8_t> out(4 * 300);
        audiomgr_Mix(out.data(), uint32_t(out.size()));
        audio_StopAll();
        if (reinterpret_cast<uint8_t*>(s) != img)
            mem_FreeMem(s);
    }
    delete[] img;
    return 0;
}
