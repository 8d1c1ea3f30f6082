// Bones files: reading with every offset checked, play rates, poses and blends.
#include "world/anim/bones.h"

#include "foundation/files/bytes.h"
#include "foundation/memory/mem.h"
#include "tools/datakit/dkbones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Each test gets fresh memory and bone pools. The files that parse() returns belong to the
// fixture: TearDown frees them while the memory system is still up and then drops the pools, so a
// test must not free them itself.
class Bones : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        bone_InitPools(64, 62, nullptr);
    }
    void TearDown() override
    {
        for (BonesFile* f : files)
            mem_FreeMem(f);
        bone_FreePools();
    }
    // The check here is EXPECT because gtest's ASSERT macros need a function that returns void. A
    // failed parse therefore returns null to the caller, which has to assert on it before using
    // the file.
    BonesFile* parse(const std::vector<uint8_t>& b)
    {
        const char* why = nullptr;
        BonesFile* f = bonefile_Parse(b, &why);
        EXPECT_NE(f, nullptr) << why;
        if (f)
            files.push_back(f);
        return f;
    }
    std::vector<BonesFile*> files;
};

// Overwrites four bytes in little-endian order without checking the size, so at + 3 must lie
// inside b. Writing 64u << 24 at 212 clears bytes 212 to 214 and puts 64 into byte 215, which is
// how a one-byte field is reached.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST_F(Bones, a_file_reads_back_into_its_records)
{
    DkBonesClip c = dkbones_Swing(3, 30, 2, 90, 0.5f, 1.25f, true);
    c.bones[1].name = "spine";
    c.bones[2].part = 7;
    c.cues = 3;
    BonesFile* f = parse(dkbones_Build(c));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->frameRate, 30u);
    EXPECT_EQ(f->frameCount, 30u);
    EXPECT_EQ(f->boneCount, 3u);
    EXPECT_EQ(f->keyCount, 4u); // frames / 10 + 1
    EXPECT_EQ(f->cueCount, 3u);
    // The name was given in lower case and is expected back in upper case.
    EXPECT_STREQ(f->bones[1].name, "SPINE");
    EXPECT_EQ(f->bones[2].part, 7);
    EXPECT_EQ(f->bones[1].parent, 0);
    EXPECT_EQ(f->bones[2].parent, 1);
    EXPECT_EQ(f->tracks[0].keyCount, 2u);
    EXPECT_EQ(f->tracks[0].durations[1], 15);
    // A quaternion holds half the turn, so a swing of 90 degrees gives w = cos(45 degrees).
    EXPECT_FLOAT_EQ(f->tracks[0].keys[1].w, std::cos(float(M_PI) / 4));
    EXPECT_FLOAT_EQ(f->keys[0].forward, 0.5f);
    EXPECT_FLOAT_EQ(f->keys[2].height, 1.25f);
    EXPECT_EQ(f->keys[0].events, 1u);
    EXPECT_EQ(f->positions, nullptr);
}

TEST_F(Bones, the_first_bone_has_no_parent_even_when_the_file_names_one)
{
    DkBonesClip c = dkbones_Swing(2, 10, 0, 10, 0, 0, false);
    c.bones[0].parent = 1;
    BonesFile* f = parse(dkbones_Build(c));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->bones[0].parent, -1);
}

// One way to spoil a good file. The field at picks between two kinds of damage, and value is
// either the new word or the new length in bytes.
struct BadCase {
    const char* what;
    size_t at; // header or record word to overwrite; SIZE_MAX: cut the file to value bytes
    uint32_t value;
};

class BadBones : public Bones, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadBones, is_refused_with_a_reason)
{
    // The clip has two bones, with records at 80 and 180. A parent offset of 80 + 50 thus points
    // into the middle of record 0, and 80 + 500 is a record boundary beyond both bones.
    DkBonesClip c = dkbones_Swing(2, 20, 1, 30, 0, 0, true);
    c.cues = 2;
    std::vector<uint8_t> b = dkbones_Build(c);
    const BadCase& k = GetParam();
    if (k.at == SIZE_MAX)
        b.resize(k.value);
    else
        put32(b, k.at, k.value);
    // Starts as null, so a reason found afterwards must come from this call.
    const char* why = nullptr;
    BonesFile* f = bonefile_Parse(b, &why);
    EXPECT_EQ(f, nullptr) << k.what;
    EXPECT_NE(why, nullptr) << k.what;
    // A file that parses against expectation is not in the fixture's list, so it is freed here.
    if (f)
        mem_FreeMem(f);
}

// Header words: 8 rate, 12 frames, 20 bones, 24 bone records, 28 tracks, 32 cues,
// 36 cue count, 56 frames per key, 64 keys, 68 frames per cue; bone record 1
// starts at 180: its part index is the byte at 215, its parent offset at 224.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBones,
    ::testing::Values(BadCase{"empty", SIZE_MAX, 0}, BadCase{"short header", SIZE_MAX, 79},
                      BadCase{"frame rate 0", 8, 0}, BadCase{"frame count 0", 12, 0},
                      BadCase{"frames per key 0", 56, 0}, BadCase{"frames per cue 0", 68, 0},
                      BadCase{"no bones", 20, 0}, BadCase{"65 bones", 20, 65},
                      BadCase{"huge bone count", 20, 0xFFFFFFFF}, BadCase{"bone records past the end", 24, 0xFFFFFF00},
                      BadCase{"tracks past the end", 28, 100000}, BadCase{"cues past the end", 36, 1000000},
                      BadCase{"keys past the end", 64, 0x7FFFFFFF}, BadCase{"frame count past the keys", 12, 4000},
                      BadCase{"part index 64", 212, 64u << 24}, BadCase{"parent inside a record", 224, 80 + 50},
                      BadCase{"parent past the bones", 224, 80 + 500}, BadCase{"cut in the motion keys", SIZE_MAX, 400},
                      BadCase{"positions past the end", 16, 3}));

TEST_F(Bones, a_rotation_track_past_the_end_is_refused)
{
    DkBonesClip c = dkbones_Swing(1, 10, 0, 10, 0, 0, true);
    std::vector<uint8_t> b = dkbones_Build(c);
    uint32_t track = bytes_GetU32(b.data() + 28);
    put32(b, track + 8, uint32_t(b.size()) - 8); // the keys would run past the end
    EXPECT_EQ(bonefile_Parse(b, nullptr), nullptr);
    // Puts the first damaged word back from a fresh build of the same clip, so the next refusal
    // can come from the word at track + 4 alone.
    put32(b, track + 8, bytes_GetU32(dkbones_Build(c).data() + track + 8));
    // An offset this close to 2^32 wraps when a length is added in 32 bits: 0xFFFFFFF0 + 16 gives
    // 0, which would pass a plain comparison with the file size.
    put32(b, track + 4, 0xFFFFFFF0);
    EXPECT_EQ(bonefile_Parse(b, nullptr), nullptr);
}

TEST_F(Bones, a_clip_of_30_frames_at_30_a_second_plays_a_62nd_of_itself_each_update)
{
    DkBonesClip c = dkbones_Swing(1, 30, 0, 10, 0, 0, false);
    BonesFile* f = parse(dkbones_Build(c));
    BoneChannel ch;
    bone_ClearChannel(&ch, nullptr);
    bone_StartChannel(&ch, &ch.a, f, BONE_FLAGS_FROM_FILE, 0.0f);
    // 30 frames at 30 a second last one second, and the pools were set up with 62, so one update
    // moves the time by 1/62.
    EXPECT_FLOAT_EQ(ch.a.speed, 1.0f / 62.0f);
    // The updates until the time reaches 1.0, counted in the same float steps.
    float t = 0;
    int expected = 0;
    while (t < 1.0f) {
        t += ch.a.speed;
        expected++;
    }
    EXPECT_GE(expected, 62);
    int n = 0;
    // The limit of 100 turns a clip that never finishes into a failed count instead of an endless
    // loop.
    while (!(ch.a.flags & BONE_FINISHED) && n < 100) {
        bone_Advance(&ch);
        n++;
    }
    EXPECT_EQ(n, expected);
    // A finished clip holds its time just below 1.0.
    EXPECT_FLOAT_EQ(ch.a.time, 0.99999f);
}

TEST_F(Bones, time_half_of_ten_frames_keyed_four_and_six_is_segment_one_at_a_sixth)
{
    DkBonesClip c;
    c.frameCount = 10;
    c.framesPerKey = 10;
    c.keys.resize(2);
    DkBone b;
    b.name = "root";
    // The durations split the ten frames into 0 to 4 and 4 to 10, with one more rotation than
    // durations. Time 0.5 is frame 5, one frame into the second segment, hence (5 - 4) / 6.
    b.durations = {4, 6};
    const float s = std::sin(float(M_PI) / 4), co = std::cos(float(M_PI) / 4);
    b.rotations = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, s, co}}; // still, then a quarter turn about z
    c.bones.push_back(b);
    BonesFile* f = parse(dkbones_Build(c));
    bone_EvalClip(f, 0.5f);
    // A sixth of the quarter turn: 15 degrees about z.
    Quaternion q{0, 0, std::sin(float(M_PI) / 24), std::cos(float(M_PI) / 24)};
    float m[9];
    math_QuatToMatrix3F(&q, m);
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(bone_ScratchRotation(0)[k], m[k], 1e-5f) << k;
}

TEST_F(Bones, without_the_position_flag_the_pose_has_no_translation)
{
    DkBonesClip c = dkbones_Swing(2, 10, 1, 40, 0, 0, true);
    BonesFile* f = parse(dkbones_Build(c));
    BoneChannel ch;
    bone_ClearChannel(&ch, nullptr);
    bone_StartChannel(&ch, &ch.a, f, BONE_FLAGS_FROM_FILE, 0.3f);
    float out[64][16];
    // Fills the matrices with huge floats, so an element that bone_GetPose leaves unwritten cannot
    // pass for 0 or 1.
    std::memset(out, 0x7f, sizeof out);
    ASSERT_EQ(bone_GetPose(&ch, out), 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(out[i][12], 0.0f);
        EXPECT_EQ(out[i][13], 0.0f);
        EXPECT_EQ(out[i][14], 0.0f);
        EXPECT_EQ(out[i][15], 1.0f);
    }
}

TEST_F(Bones, positions_are_interpolated_between_frames)
{
    DkBonesClip c = dkbones_Swing(1, 2, 0, 0, 0, 0, true);
    c.flags |= 2;
    // Two frames take three positions, one for each end of a frame. Frame 0.5 lies halfway between
    // the first two, giving x = 1 and z = 3.
    c.positions = {{0, 0, 0}, {2, 4, 6}, {4, 8, 12}};
    BonesFile* f = parse(dkbones_Build(c));
    bone_EvalClip(f, 0.25f); // frame 0.5
    EXPECT_FLOAT_EQ(bone_ScratchPosition(0)[0], 1.0f);
    EXPECT_FLOAT_EQ(bone_ScratchPosition(0)[2], 3.0f);
}

TEST_F(Bones, a_blend_from_20_bones_into_24_evaluates_20)
{
    BonesFile* a = parse(dkbones_Build(dkbones_Swing(20, 10, 0, 30, 0, 0, true)));
    BonesFile* b = parse(dkbones_Build(dkbones_Swing(24, 10, 0, 60, 0, 0, true)));
    // Fills the scratch pose from the 24-bone clip first, so that bone 21 holds a known rotation
    // before the blend runs.
    bone_EvalClip(b, 0.5f);
    float before[9];
    std::memcpy(before, bone_ScratchRotation(21), sizeof before);
    BoneChannel ch;
    bone_ClearChannel(&ch, nullptr);
    bone_StartChannel(&ch, &ch.a, a, BONE_FLAGS_FROM_FILE, 0.1f);
    bone_StartBlend(&ch, b, 8, BONE_FLAGS_FROM_FILE);
    EXPECT_EQ(ch.blendLeft, 8);
    EXPECT_FLOAT_EQ(ch.blendStep, 0.125f);
    bone_EvalBlend(&ch, &ch.b, 0.5f);
    // Bone 21 lies beyond the shorter clip and must keep its bytes, while bone 19, the last one
    // both clips have, must show a new rotation.
    EXPECT_EQ(std::memcmp(before, bone_ScratchRotation(21), sizeof before), 0);
    EXPECT_NE(std::memcmp(before, bone_ScratchRotation(19), sizeof before), 0);
    // After eight updates channel b has become channel a.
    for (int i = 0; i < 8; i++)
        bone_Advance(&ch);
    EXPECT_EQ(ch.a.bones, b);
    EXPECT_EQ(ch.b.bones, nullptr);
}

} // namespace
