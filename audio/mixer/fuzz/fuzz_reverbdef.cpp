// "reverb.def" texts of any bytes: the reader fills presets or reports an error line.
#include "audio/mixer/reverb.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/reverbdef.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string a = dkreverb_Write(dkreverb_SamplePresets());
    // The reader never takes the first line as data, so the t stands as a title; one preset with a
    // hexadecimal, a negative and a comma follows, closed by the < mark.
    std::string b = "t\r\n7FH,-1\r\n100\r\n0 0\r\n2\r\n64 64\r\n<\r\n";
    fuzz_SeedCorpus(*argc, *argv, {std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end())});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char* text = new char[size ? size : 1];
    if (size)
        std::memcpy(text, data, size);
    char msg[128];
    reverb_ResetPresets();
    reverb_ParseText(text, uint32_t(size), msg, sizeof msg);
    int32_t out[2];
    reverb_Clear();
    // Runs after a refused text too, with whatever was stored before the error; 64 frames go round
    // the 20 presets more than three times.
    for (uint32_t n = 0; n < 64; ++n)
        reverb_Frame(reverb_GetPreset(n), 20000, n, out);
    delete[] text;
    return 0;
}
