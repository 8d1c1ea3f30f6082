/*
 * Builds music banks in memory and synthesises the songs that can fill them. A song is rendered to
 * two 16-bit channels, which dksbf_AdpcmTrack encodes; dksbf_Pcm8Track instead cuts ready 8-bit
 * frames into padded blocks. dksbf_Write then joins finished tracks behind one header and table,
 * and takes the format number from the caller without checking it against the tracks.
 */
#include "tools/datakit/sbf.h"

#include "tools/datakit/sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t kAdpcmBlock = 1024;
constexpr uint32_t kAdpcmPerTrackBlock = 4;
constexpr double kRate = 44100.0;

// Lowest byte first whatever the host's byte order; set32 does the same over four bytes that must
// already exist.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// t is the time since the note began and len its length, both in seconds. The envelopes multiply
// rise and fall, so a note shorter than both together never reaches full level. Only the drum
// touches *noise.
double voiceSample(int32_t voice, double hz, double t, double len, uint32_t* noise)
{
    const double tau = 2 * std::numbers::pi;
    switch (voice) {
    case 0: { // a soft pad: slow swell, two partials
        double env = std::min(1.0, t / 0.25) * std::min(1.0, (len - t) / 0.3);
        return env * (0.7 * std::sin(tau * hz * t) + 0.3 * std::sin(tau * 2 * hz * t + 0.5));
    }
    case 1: { // a plucked string
        double env = std::exp(-4.0 * t) * std::min(1.0, (len - t) / 0.02);
        return env *
            (0.6 * std::sin(tau * hz * t) + 0.25 * std::sin(tau * 2 * hz * t) + 0.15 * std::sin(tau * 3 * hz * t));
    }
    case 2: { // bass: a rounded triangle
        double env = std::min(1.0, t / 0.01) * std::min(1.0, (len - t) / 0.05);
        double ph = std::fmod(hz * t, 1.0);
        return env * 0.9 * (ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph);
    }
    // A higher note fades more slowly: 440 Hz decays at 25.6 per second. The rate reaches 0 at
    // 3000 Hz, so drum notes must stay below that to fade.
    default: { // a drum: noise with a fast decay, the note its brightness
        *noise = *noise * 1664525u + 1013904223u;
        double n = double(int32_t(*noise)) / 2147483648.0;
        return std::exp(-(30.0 - hz / 100.0) * t) * n;
    }
    }
}

int16_t toSample(double v)
{
    // Clamped before the cast, because a value outside 16 bits would otherwise wrap to the
    // opposite sign.
    double s = std::round(v * 32767.0);
    return int16_t(s < -32768 ? -32768 : s > 32767 ? 32767 : s);
}

} // namespace

std::vector<uint8_t> dksbf_Write(uint32_t format, const std::vector<DkSbfTrack>& tracks)
{
    std::vector<uint8_t> b;
    for (char c : {'S', 'B', 'F', '0'})
        b.push_back(uint8_t(c));
    put32(b, 0);
    put32(b, format);
    put32(b, 0);
    put32(b, 24);
    put32(b, uint32_t(tracks.size()));
    size_t table = b.size();
    // The table is reserved before any data, so b.size() below is already the final offset of a
    // track. With two tracks the first one starts at 24 + 64 = 88. The first 16 bytes of a row
    // stay zero.
    b.resize(b.size() + 32 * tracks.size(), 0);
    for (size_t i = 0; i < tracks.size(); ++i) {
        const DkSbfTrack& t = tracks[i];
        size_t row = table + 32 * i;
        set32(b, row + 16, uint32_t(b.size()));
        set32(b, row + 20, t.dataLength == ~0u ? uint32_t(t.data.size()) : t.dataLength);
        set32(b, row + 24, t.blockSize);
        set32(b, row + 28, t.sampleCount);
        b.insert(b.end(), t.data.begin(), t.data.end());
    }
    return b;
}

DkSbfTrack dksbf_AdpcmTrack(const std::vector<int16_t>& left, const std::vector<int16_t>& right)
{
    DkSbfTrack t;
    t.blockSize = kAdpcmBlock * kAdpcmPerTrackBlock;
    // The shorter channel sets the length.
    t.sampleCount = uint32_t(std::min(left.size(), right.size()));
    t.data = dksound_EncodeStereoAdpcm(left, right, true);
    return t;
}

DkSbfTrack dksbf_Pcm8Track(const std::vector<uint8_t>& frames, uint32_t framesPerBlock, uint8_t shiftLeft,
                           uint8_t shiftRight)
{
    DkSbfTrack t;
    t.blockSize = 8 + 2 * framesPerBlock;
    size_t count = frames.size() / 2;
    t.sampleCount = uint32_t(count);
    // framesPerBlock must be above 0, or this loop would not advance.
    for (size_t at = 0; at < count; at += framesPerBlock) {
        size_t n = std::min<size_t>(framesPerBlock, count - at);
        put32(t.data, uint32_t(2 * n));
        for (uint8_t v : {shiftLeft, shiftRight, uint8_t(0), uint8_t(0)})
            t.data.push_back(v);
        t.data.insert(t.data.end(), frames.begin() + long(2 * at), frames.begin() + long(2 * (at + n)));
        // Pads the last block to full size with 0x80, the middle of unsigned 8-bit sound. Five
        // frames at four a block give a second block with byte count 2, one frame and 6 bytes of
        // padding.
        t.data.resize(t.data.size() + 2 * (framesPerBlock - n), 0x80);
    }
    return t;
}

DkSbfTrack dksbf_SilentTrack()
{
    DkSbfTrack t;
    t.blockSize = 65536;
    return t;
}

void dksbf_Render(const DkSong& song, std::vector<int16_t>* left, std::vector<int16_t>* right)
{
    double beatSeconds = 60.0 / song.bpm;
    size_t frames = size_t(song.beats * beatSeconds * kRate);
    std::vector<double> l(frames, 0.0), r(frames, 0.0);
    // A fixed seed makes a song render the same each time, and one state for all notes keeps drum
    // hits from being identical.
    uint32_t noise = 0x1234567u;
    for (const DkNote& n : song.notes) {
        double hz = 440.0 * std::pow(2.0, (n.note - 69) / 12.0);
        double len = n.length * beatSeconds;
        size_t start = size_t(n.beat * beatSeconds * kRate);
        size_t count = size_t(len * kRate);
        // Equal-power panning: the centre gives both sides 0.707, and -1 puts everything on the
        // left. Outside -1 to 1 a root would be of a negative number.
        double gl = n.volume * std::sqrt((1 - n.pan) / 2), gr = n.volume * std::sqrt((1 + n.pan) / 2);
        // Notes that run past the song's end are cut there.
        for (size_t i = 0; i < count && start + i < frames; ++i) {
            double v = voiceSample(n.voice, hz, double(i) / kRate, len, &noise);
            l[start + i] += gl * v;
            r[start + i] += gr * v;
        }
    }
    left->resize(frames);
    right->resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        (*left)[i] = toSample(std::tanh(l[i]) * 0.8); // a soft limit keeps chords from clipping
        (*right)[i] = toSample(std::tanh(r[i]) * 0.8);
    }
}
