// Bones files and animation maps.
#include "tools/datakit/dkbones.h"

#include "tools/datakit/dkbytes.h"

#include <cmath>

// Works in two passes that must agree: the first adds up section sizes to fix the offsets, the
// second writes the bytes in the same order. A field added or resized in one pass needs the same
// change in the other, or the stored offsets point at the wrong data.
std::vector<uint8_t> dkbones_Build(const DkBonesClip& c)
{
    const uint32_t n = uint32_t(c.bones.size());
    // The header written below comes to 80 bytes and each bone record to 100, which is where these
    // two strides come from.
    const uint32_t boneOff = 80;
    const uint32_t posBytes = (c.flags & 2) ? uint32_t(c.positions.size()) * 12 : 0;
    const uint32_t trackOff = boneOff + n * 100 + posBytes;
    uint32_t at = trackOff + n * 12;
    std::vector<uint32_t> durOff(n), rotOff(n);
    for (uint32_t i = 0; i < n; i++) {
        durOff[i] = at;
        at += uint32_t(c.bones[i].durations.size()) * 2;
        // Rotations start on a 4-byte boundary, so three durations (6 bytes) reserve 8. The
        // padding loop in the write pass fills the same gap.
        at = (at + 3) & ~3u;
        rotOff[i] = at;
        at += uint32_t(c.bones[i].rotations.size()) * 16;
    }
    const uint32_t keyOff = at;
    at += uint32_t(c.keys.size()) * 20;
    const uint32_t cueOff = at;
    DkOut o;
    o.text("BONES", 8);
    o.u32(c.frameRate);
    o.u32(c.frameCount);
    o.u32(c.flags);
    o.u32(n);
    o.u32(boneOff);
    o.u32(trackOff);
    o.u32(cueOff);
    o.u32(c.cues);
    o.zeros(16);
    o.u32(c.framesPerKey);
    o.u32(0);
    o.u32(keyOff);
    o.u32(c.framesPerCue);
    o.u32(0);
    o.u32(0);
    for (uint32_t i = 0; i < n; i++) {
        const DkBone& b = c.bones[i];
        o.text(b.name, 32);
        o.u32(uint32_t(b.part) << 24);
        o.u32(0);
        o.u32(0);
        // A parent is stored as the file offset of its record, so bone 1 gives 180. Records start
        // at 80, which leaves 0 free to mean no parent.
        o.u32(b.parent >= 0 ? boneOff + uint32_t(b.parent) * 100 : 0);
        o.zeros(16);
        for (float f : b.rest)
            o.f32(f);
    }
    if (c.flags & 2)
        for (const auto& p : c.positions)
            for (float f : p)
                o.f32(f);
    for (uint32_t i = 0; i < n; i++) {
        o.u16(uint32_t(c.bones[i].durations.size()));
        o.u16(0);
        o.u32(durOff[i]);
        o.u32(rotOff[i]);
    }
    for (uint32_t i = 0; i < n; i++) {
        for (uint16_t d : c.bones[i].durations)
            o.u16(d);
        while (o.size() % 4)
            o.u8(0);
        for (const auto& q : c.bones[i].rotations)
            for (float f : q)
                o.f32(f);
    }
    for (const DkMotionKey& k : c.keys) {
        o.f32(k.sideways);
        o.u32(k.events);
        o.f32(k.forward);
        o.f32(k.height);
        o.f32(k.step);
    }
    for (uint32_t i = 0; i < c.cues; i++) {
        o.u32(i);
        o.u32(0);
    }
    return o.b;
}

// Builds a chain in which each bone hangs on the one before it and shares the same swing. frames
// must be at least 1, because framesPerKey is taken from it and then used as a divisor.
DkBonesClip dkbones_Swing(int bones, uint32_t frames, int axis, float degrees, float forward, float height, bool loop)
{
    DkBonesClip c;
    c.frameCount = frames;
    c.flags = loop ? 1 : 0;
    c.framesPerKey = frames >= 10 ? 10 : frames;
    c.framesPerCue = c.framesPerKey;
    for (int i = 0; i < bones; i++) {
        DkBone b;
        b.name = "bone" + std::to_string(i);
        b.part = uint8_t(i);
        b.parent = i - 1;
        uint16_t half = uint16_t(frames / 2), rest = uint16_t(frames - frames / 2);
        b.durations = {half, rest};
        // A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives 0.785
        // radians, and sine and cosine of 0.707.
        float h = float(degrees * 3.14159265358979 / 360.0);
        std::array<float, 4> zero{0, 0, 0, 1}, turned{0, 0, 0, std::cos(h)};
        turned[size_t(axis)] = std::sin(h);
        b.rotations = {zero, turned, zero};
        c.bones.push_back(b);
    }
    // The inclusive bound gives one key more than the whole intervals: 30 frames at 10 per key
    // make four. The first key alone carries event bit 1.
    for (uint32_t k = 0; k <= frames / c.framesPerKey; k++)
        c.keys.push_back({0, k == 0 ? 1u : 0u, forward, height, 0.5f});
    return c;
}

std::string dkbones_AdmText(const std::vector<std::pair<std::string, std::vector<std::string>>>& lines)
{
    std::string s = "; animation map\r\n";
    for (const auto& [name, files] : lines) {
        s += name;
        for (const auto& f : files)
            s += " " + f;
        s += "\r\n";
    }
    return s;
}
