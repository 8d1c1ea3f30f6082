#pragma once
// Reverb presets and "reverb.def". One global reverb, fed by the mixer's
// delayed reverb bus, added to front left and right. Without the file every
// preset keeps built-in values with input gains 0 (silent).
#include <cstdint>

constexpr uint32_t REVERB_PRESETS = 20;
constexpr uint32_t REVERB_FRAMES = 4096; // the reverb buffer, frames of (left, right)

struct ReverbPreset {
    int16_t gainA[2]; // tap A gains left, right
    int16_t gainB[2]; // tap B gains left, right
    int32_t offsetB;  // minus tap B's delay in frames
    int32_t offsetA;  // minus tap A's delay in frames
    int16_t input[4]; // input gains left, right (2 and 3 unused)
};

// Every preset back to the built-in values.
void reverb_ResetPresets();
// The preset record (index taken mod 20).
const ReverbPreset* reverb_GetPreset(uint32_t index);

// Parses the text of a "reverb.def" (len bytes; a NUL also ends it) into the
// presets from index 0. 0 when fine; else -1 with the error line (the fatal
// message of the file's reader) in msg.
int32_t reverb_ParseText(const char* text, uint32_t len, char* msg, uint32_t msgSize);

// Reads the file's text into a main-heap block named "Reverb", NUL-terminated;
// null when the loose file does not exist or no memory is left. *len gets the
// text's length. The caller frees it with mem_FreeMem.
char* audio_LoadReverb(const char* name, uint32_t* len);
// Mixer start-up: resets the presets and reads "reverb.def" when present; a
// broken file is fatal (program-error box with the REVERB: message).
void audiomgr_LoadReverb();

// The running reverb. Clear: the 4096-frame buffer to zero.
void reverb_Clear();
// One frame n: input is the delayed reverb bus; out gets the left and right
// values to add to front left and right.
void reverb_Frame(const ReverbPreset* p, int32_t input, uint32_t n, int32_t out[2]);
