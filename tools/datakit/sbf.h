#pragma once
// Writer of music banks ("SBF0"), their tracks in either format, and a small
// synthesiser that makes the sample set's music (stereo, 44100 Hz).
#include <cstdint>
#include <vector>

struct DkSbfTrack {
    uint32_t blockSize = 0;   // 65536 or more: a track without audio
    uint32_t sampleCount = 0; // per channel
    std::vector<uint8_t> data;
    uint32_t dataLength = ~0u; // as written; ~0: the data's size
};

// The bank: header, track table, then each track's data.
std::vector<uint8_t> dksbf_Write(uint32_t format, const std::vector<DkSbfTrack>& tracks);
// A stereo IMA ADPCM track: 4096-byte blocks of four 1024-byte stream blocks.
DkSbfTrack dksbf_AdpcmTrack(const std::vector<int16_t>& left, const std::vector<int16_t>& right);
// An 8-bit track of unsigned stereo frames (left byte first), framesPerBlock a
// block, each block {byte count, left and right gain shift, 2 bytes, frames}.
DkSbfTrack dksbf_Pcm8Track(const std::vector<uint8_t>& frames, uint32_t framesPerBlock, uint8_t shiftLeft,
                           uint8_t shiftRight);
// A track that plays nothing.
DkSbfTrack dksbf_SilentTrack();

// One note of a song: when (beats), how long (beats), MIDI note, voice, loudness 0..1, pan -1..1.
struct DkNote {
    double beat, length;
    int32_t note;
    int32_t voice; // 0 pad, 1 pluck, 2 bass, 3 drum (noise, the note sets its brightness)
    double volume, pan;
};
struct DkSong {
    double bpm = 100;
    double beats = 8; // the song's length
    std::vector<DkNote> notes;
};
// The song rendered at 44100 Hz into left and right.
void dksbf_Render(const DkSong& song, std::vector<int16_t>* left, std::vector<int16_t>* right);
