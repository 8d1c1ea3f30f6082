// A sound-trigger file made byte by byte, read field by field.
#include "audio/tests/audio_sets.h"

#include <cstring>

namespace {

// Writes the low n bytes of v, lowest first, whatever the byte order of the host. n may be at most
// 8, as a shift of 64 or more is undefined.
void le(std::vector<uint8_t>& b, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Writes exactly n bytes: a short string is padded with zeros, a longer one is cut, and one that
// fills the field, such as "LWFX" in 4, gets no terminator.
void text(std::vector<uint8_t>& b, const char* s, size_t n)
{
    size_t len = std::strlen(s);
    for (size_t i = 0; i < n; ++i)
        b.push_back(i < len ? uint8_t(s[i]) : 0);
}

// 0: header (24) | 24: entry (52) | 76: trigger (12) | 88: set header (12) |
// 100: set (80) | 180: layer (48) | 228: member (28) | 256: "SAMP" image (20)
std::vector<uint8_t> handMade()
{
    std::vector<uint8_t> b;
    le(b, 24, 4);
    text(b, "LWFX", 4);
    le(b, 1, 4);  // entries
    le(b, 1, 4);  // triggers
    le(b, 88, 4); // set header
    le(b, 0, 4);  // file names (not this kind)
    text(b, "hand", 24);
    le(b, 256, 4); // data offset
    le(b, 20, 4);  // data size
    // Of these four bytes the test expects only the second, 9, to reach the record, as the tag.
    // The bytes around it must not show: preload and loaded both have to read 0.
    b.insert(b.end(), {0xAA, 9, 0xBB, 0xCC});
    le(b, 0xDDDDDDDD, 4); // run-time words as the file leaves them
    le(b, 0xDDDDDDDD, 4);
    le(b, 0xDDDDDDDD, 4);
    le(b, 0xDDDDDDDD, 4);
    for (uint8_t v = 1; v <= 12; ++v)
        b.push_back(v);
    le(b, 12, 4);
    le(b, 1, 4);
    le(b, 100, 4);
    le(b, 0, 4);
    text(b, "HandSet", 24);
    le(b, 0x10000, 4); // pitch base
    le(b, 0x2000, 4);  // pitch range
    le(b, 1, 4);       // layers
    le(b, 180, 4);
    for (int i = 0; i < 7; ++i)
        le(b, 0, 4);
    le(b, 640, 4);   // range
    le(b, 1, 4);     // flags
    le(b, 1, 2);     // members
    le(b, 0, 2);     // sequence position
    le(b, 50, 2);    // range
    le(b, 5, 2);     // far range
    // 0x117 includes bit 0x100, which the loader has to clear, so the test reads back 0x17.
    le(b, 0x117, 4); // flags, the run-time bit among them
    le(b, 3, 2);     // rotation start (run time)
    le(b, 0, 2);
    le(b, 228, 4);
    for (int i = 0; i < 7; ++i)
        le(b, 0, 4);
    le(b, 0, 4);       // entry index
    le(b, 0x12000, 4); // pitch base
    le(b, 0x100, 4);   // pitch range
    le(b, 300, 4);     // volume scale
    le(b, 200, 4);     // maximum
    le(b, 0, 8);
    text(b, "SAMP", 4);
    le(b, 4, 4);
    le(b, 0x10000000, 4);
    le(b, 0, 4);
    // Unsigned samples centred on 128: taking 128 from each gives -128, -64, 0 and 127, the signed
    // bytes the test expects.
    b.insert(b.end(), {0, 64, 128, 255});
    return b;
}

using SndTrigBytes = AudioSets;

TEST_F(SndTrigBytes, AHandMadeFileReadsFieldByField)
{
    std::vector<uint8_t> b = handMade();
    // The offsets written into the file are absolute, so one field too many or too few would shift
    // whatever follows it. 256 bytes of records and 20 of image make 276.
    ASSERT_EQ(b.size(), 276u);
    save("hand.lwf", b);
    SndTrigFile f{};
    ASSERT_EQ(sndtrig_Load("hand.lwf", &f, 5), 1);
    EXPECT_EQ(f.headerSize, 24u);
    EXPECT_EQ(std::memcmp(f.kind, "LWFX", 4), 0);
    EXPECT_EQ(f.entryCount, 1u);
    EXPECT_EQ(f.triggerCount, 1u);
    ASSERT_NE(f.triggers, nullptr);
    EXPECT_EQ(f.triggers[0], 1);
    EXPECT_EQ(f.triggers[11], 12);
    const SoundEntry& e = f.entries[0];
    EXPECT_STREQ(e.name, "hand");
    EXPECT_EQ(e.dataOffset, 256u);
    EXPECT_EQ(e.dataSize, 20u);
    EXPECT_EQ(e.tag, 9);
    EXPECT_EQ(e.preload, 0);
    EXPECT_EQ(e.loaded, 0);
    EXPECT_EQ(e.sound, nullptr);
    EXPECT_EQ(f.setCount, 1u);
    const SoundSet& s = f.sets[0];
    EXPECT_STREQ(s.name, "HandSet");
    EXPECT_EQ(s.pitchBase, 0x10000u);
    EXPECT_EQ(s.pitchRange, 0x2000u);
    EXPECT_EQ(s.range, 640u);
    EXPECT_EQ(s.flags, 1u);
    ASSERT_EQ(s.layerCount, 1u);
    const SoundLayer& l = s.layers[0];
    EXPECT_EQ(l.memberCount, 1);
    EXPECT_EQ(l.range, 50);
    EXPECT_EQ(l.farRange, 5);
    EXPECT_EQ(l.flags, 0x17u);
    EXPECT_EQ(l.rotationStart, 0);
    const LayerMember& m = l.members[0];
    EXPECT_EQ(m.entry, &f.entries[0]);
    EXPECT_EQ(m.pitchBase, 0x12000u);
    EXPECT_EQ(m.pitchRange, 0x100u);
    EXPECT_EQ(m.volumeScale, 300u);
    EXPECT_EQ(m.maximum, 200u);
    // The name is stored as "hand", so this lookup also needs case to be ignored.
    AudioSound* a = sndtrig_GetSample("HAND", &f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sampleCount, 4u);
    const int8_t want[4] = {-128, -64, 0, 127};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(int8_t(audio_SoundData(a)[i]), want[i]);
    sndtrig_Unload(&f);
}

TEST_F(SndTrigBytes, AMemberMaximumAboveAByteIsCapped)
{
    std::vector<uint8_t> b = handMade();
    // The member starts at 228, and 16 bytes of index, two pitches and volume scale come before
    // its maximum. 0x2C + 0x01 * 256 = 300; the upper two bytes are already zero.
    b[228 + 16] = 0x2C; // 300
    b[228 + 17] = 0x01;
    save("hand.lwf", b);
    SndTrigFile f{};
    ASSERT_EQ(sndtrig_LoadFile("hand.lwf", &f), 1);
    EXPECT_EQ(f.sets[0].layers[0].members[0].maximum, 255u);
    sndtrig_Unload(&f);
}

} // namespace
