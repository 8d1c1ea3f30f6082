#pragma once
// Writer of "reverb.def": a title line, then five data lines a preset (input
// gains; tap A delay in ms; tap B gains; tap B delay; tap A gains), CR LF.
#include <cstdint>
#include <string>
#include <vector>

struct DkReverbPreset {
    const char* name; // written as a ">" remark line ahead of the preset
    int32_t input[2]; // signed bytes
    int32_t delayAms;
    int32_t gainB[2];
    int32_t delayBms;
    int32_t gainA[2];
};

// The file's text; withEnd adds the closing "<" line.
std::string dkreverb_Write(const std::vector<DkReverbPreset>& presets, bool withEnd = true);
// A few presets of our own (rooms, halls, a canyon).
std::vector<DkReverbPreset> dkreverb_SamplePresets();
