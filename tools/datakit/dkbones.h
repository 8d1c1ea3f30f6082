#pragma once
// Writer of bones files (one skeletal clip each) and of the ".adm" animation
// maps that name them, for fixtures and the sample animations.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct DkBone {
    std::string name;
    uint8_t part = 0;    // the model part it drives
    int32_t parent = -1; // bone index; -1 = none
    std::array<float, 9> rest = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<uint16_t> durations;             // key durations in frames
    std::vector<std::array<float, 4>> rotations; // durations + 1 quaternions (x, y, z, w)
};
struct DkMotionKey {
    float sideways = 0;
    uint32_t events = 0;
    float forward = 0, height = 0, step = 0;
};
struct DkBonesClip {
    uint32_t frameRate = 30, frameCount = 30, flags = 1; // bit 0 loops, bit 1 positions
    uint32_t framesPerKey = 10, framesPerCue = 10;
    std::vector<DkBone> bones;
    std::vector<std::array<float, 3>> positions; // (frameCount + 1) x bones, frame by frame
    std::vector<DkMotionKey> keys;               // frameCount / framesPerKey + 1 of them
    uint32_t cues = 0;
};

// The file: header, bone records, position frames, tracks, key durations and
// rotations, motion keys, cue records; every offset from the start.
std::vector<uint8_t> dkbones_Build(const DkBonesClip& clip);
// A clip of the given bones turning about one axis (0 x, 1 y, 2 z) through
// angle degrees and back, with a motion key track of forward speed and height.
DkBonesClip dkbones_Swing(int bones, uint32_t frames, int axis, float degrees, float forward, float height, bool loop);
// ".adm" text: one CR LF line per entry, "anim_name file [file ...]".
std::string dkbones_AdmText(const std::vector<std::pair<std::string, std::vector<std::string>>>& lines);
