#pragma once
// Sound images and the sound loader. Every sound the mixer plays is an
// AudioSound: a 16-byte "AUD1" header followed by mono samples and four guard
// samples (copies of the first four) that the four-tap read uses at the end.
// "SAMP" images and plain RIFF/WAVE files are converted in place; 4-bit IMA
// ADPCM WAVE files are decoded into a new block. Main thread only.
#include <cstdint>

constexpr uint32_t AUDIO_SOUND_HEADER = 16;
constexpr uint32_t AUDIO_GUARD_SAMPLES = 4;
constexpr uint32_t AUDIO_RATE_44100 = 0x20000000; // rate step of 44100 Hz (3.29)
constexpr uint32_t AUDIO_RATE_22050 = 0x10000000;
// Longest sound: its start position, -(count x 512) minus the largest increment
// (AUDIO_MAX_INCREMENT), must fit in 32 bits.
constexpr uint32_t AUDIO_MAX_SAMPLES = 0x3F0000;
constexpr uint32_t AUDIO_MAX_INCREMENT = 1u << 24; // 32768 samples a frame
constexpr uint32_t AUDIO_ADPCM_BLOCK_BYTES = 512;  // mono blocks of a WAVE file
constexpr uint32_t AUDIO_ADPCM_BLOCK_SAMPLES = 1017;

// The header at the front of a sound's bytes; the samples follow at offset 16.
// The loader writes it field by field, so a sound's bytes are also its file.
struct AudioSound {
    char magic[4]; // "AUD1"
    uint32_t sampleCount;
    uint32_t rateStep;  // 3.29 ratio to 44100 Hz
    uint8_t gainShift;  // arithmetic right shift of the channel gains
    uint8_t reserved13; // 0
    uint8_t reserved14; // kept as found
    uint8_t width;      // 0 = signed 8-bit, 1 = signed 16-bit
};
static_assert(sizeof(AudioSound) == AUDIO_SOUND_HEADER);

// Samples of a sound (right behind the header).
inline const uint8_t* audio_SoundData(const AudioSound* s)
{
    return reinterpret_cast<const uint8_t*>(s) + AUDIO_SOUND_HEADER;
}
// Bytes a sound of count samples of this width occupies, guard samples included.
inline uint64_t audio_SoundBytes(uint32_t count, uint32_t width)
{
    return AUDIO_SOUND_HEADER + (uint64_t(count) + AUDIO_GUARD_SAMPLES) * (width ? 2u : 1u);
}
// 1 when p starts with "AUD1" (what the mixer accepts as a sound).
int32_t audio_IsSound(const void* p);

// Rate step of a sample rate: (r x 2^29 + 22050) / 44100.
uint32_t audio_RateStep(uint32_t rate);

// Why an image was refused (audiomgr_ConvertSound).
enum AudioLoadResult : int32_t {
    AUDIO_LOAD_OK = 0,
    AUDIO_LOAD_UNKNOWN = 1,   // not AUD1, SAMP or RIFF/WAVE, or a layout the loader refuses
    AUDIO_LOAD_TRUNCATED = 2, // a header, chunk or sample run past the image's end
    AUDIO_LOAD_NO_MEMORY = 3, // no block for a decoded ADPCM sound
};

// Converts the image of `size` bytes (at an address aligned to 4). Result code;
// *out the sound: the image itself, converted in place, or a new main-heap
// block named after `name` (ADPCM, and "SAMP" with no room behind it for the
// guard samples), the image then left for the caller. Every count, offset and
// length is checked against `size`; a refused image is left unchanged.
int32_t audiomgr_ConvertSound(void* image, uint32_t size, const char* name, AudioSound** out);

// The loader as the game calls it: the sound, or null (no memory for a new
// block; the image is then freed). A refused image is fatal: "AUDIOMGR:
// Unknown Sound File .LWF" in the program-error box, and the program exits.
// An image copied into a new block is freed, so it must be a main-heap block;
// an image of other memory goes through audiomgr_ConvertSound.
AudioSound* audiomgr_LoadSound(void* image, uint32_t size, const char* name);
AudioSound* audio_LoadSoundImage(void* image, uint32_t size, const char* name);
// Loads the file (main-heap block "AudioWav", aligned to 16) and converts it;
// null when the file is missing (nothing allocated) or the conversion gave
// none. The caller frees the sound with mem_FreeMem.
AudioSound* audio_LoadSoundFile(const char* name);

// IMA ADPCM, shared with the music stream. State of one channel.
struct AdpcmState {
    int32_t predictor; // -32768..32767
    int32_t index;     // 0..88
};
// One nibble in, one sample out.
int16_t audio_AdpcmStep(AdpcmState* st, uint32_t nibble);
// Quantiser step size at step index 0..88 (what an encoder compares against).
int32_t audio_AdpcmStepSize(int32_t index);
