/*
 * Builds trigger files in memory with dklwf_Write, saves and loads them, and checks what the
 * loader keeps and what the mixer then plays. In SndTrig, withEntries, layer and set describe a
 * file, load reads it into the shared record, and playOnce plays a set and tells which entry was
 * heard. Tests of loudness, pitch and bearing compare mixed output with a direct audio_PlaySound
 * call instead, and the damage tests change bytes between writing and saving. The layer mask and
 * the mixer keep their state between calls, so the code that changes them also puts them back.
 */
#include "audio/tests/audio_sets.h"

#include "audio/sound.h"
#include "foundation/memory/mem.h"
#include "testsupport/case_name.h"
#include "tools/datakit/sample.h"

#include <cstring>

namespace {

class SndTrig : public AudioSets {
protected:
    // Starts zeroed because the loader takes a record already marked as loaded for done and
    // doesn't read the file.
    SndTrigFile file{};
    // Unloads before the base fixture goes down. Some tests leave the record cleared or unload it
    // themselves, so sndtrig_Unload has to accept a record with nothing loaded.
    void TearDown() override
    {
        sndtrig_Unload(&file);
        AudioSets::TearDown();
    }

    // Entries "e0".."e{n-1}", each a tone of its own.
    static DkLwf withEntries(uint32_t n)
    {
        DkLwf f;
        for (uint32_t i = 0; i < n; ++i)
            f.entries.push_back(
                DkLwfEntry{"e" + std::to_string(i), uint8_t(10 + i), tone(2000 + 100 * i, 300 + 50 * i), ""});
        return f;
    }
    static DkLwfSet set(const char* name, std::vector<DkLwfLayer> layers, uint32_t range = 1000)
    {
        DkLwfSet s;
        s.name = name;
        s.range = range;
        s.layers = std::move(layers);
        return s;
    }
    static DkLwfLayer layer(uint32_t flags, std::vector<uint32_t> entries)
    {
        DkLwfLayer l;
        l.flags = flags;
        for (uint32_t e : entries)
            l.members.push_back(DkLwfMember{e});
        return l;
    }
    // Returns void because ASSERT_EQ can only be used in a function that does. A second load in
    // one test needs the record unloaded first.
    void load(const DkLwf& f, uint32_t memId = 0xFFFFFFFF)
    {
        save("t.lwf", dklwf_Write(f));
        ASSERT_EQ(sndtrig_Load("t.lwf", &file, memId), 1);
    }
    const AudioSound* sound(uint32_t entry) { return sndtrig_GetSample(file.entries[entry].name, &file); }
    // The entry whose sound the last play put on channel 23 (-1: none), the mixer then cleared.
    int32_t played()
    {
        // Only loaded entries have a sound to compare. The stop comes after the search, as it
        // would empty the channel, and it leaves the next play an empty mixer.
        int32_t found = -1;
        for (uint32_t i = 0; i < file.entryCount; ++i)
            if (file.entries[i].loaded && plays(23, file.entries[i].sound))
                found = int32_t(i);
        audio_StopAll();
        return found;
    }
    // The request is pitch 0x10000 (1.0), bearing 0, volume 255, then a distance in 16.16 fixed
    // point. The result is an entry index, not a member's place in the layer.
    int32_t playOnce(const char* name, Fixed16 distance = 0)
    {
        SoundRequest r{0x10000, 0, 255, distance};
        sndtrig_PlayByName(name, &r, &file);
        return played();
    }
};

TEST_F(SndTrig, EntriesAndSetsOfAFileOfSamplesInside)
{
    DkLwf f = withEntries(3);
    f.entries.push_back(DkLwfEntry{"nodata", 7, {}, ""});
    f.sets.push_back(set("Gun_Fire", {layer(6, {1})}));
    f.sets.push_back(set("other", {layer(6, {0, 2})}));
    load(f, 0x55);
    EXPECT_EQ(file.entryCount, 4u);
    EXPECT_EQ(file.setCount, 2u);
    EXPECT_EQ(sndtrig_GetEntryTag("E1", &file), 11);
    EXPECT_EQ(sndtrig_GetEntryTag("missing", &file), -1);
    // Samples inside: an entry without data counts as absent.
    EXPECT_EQ(sndtrig_FindEntry("nodata", &file), nullptr);
    EXPECT_EQ(sndtrig_GetEntryTag("nodata", &file), -1);
    SoundSet* s = sndtrig_FindSet("GUN_FIRE", &file);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "Gun_Fire");
    EXPECT_EQ(sndtrig_FindSet("gun", &file), nullptr);
    // Loaded on demand, into a block of the file's memory id.
    SoundEntry* e = sndtrig_FindEntry("e2", &file);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->loaded, 0);
    AudioSound* a = sndtrig_GetSample("e2", &file);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(e->loaded, 1);
    EXPECT_EQ(a->sampleCount, 2200u);
    EXPECT_EQ(mem_GetBlockId(a), 0x55u);
    EXPECT_EQ(sndtrig_GetSample("e2", &file), a);
}

TEST_F(SndTrig, AnLwf1FileNamesASoundFilePerEntry)
{
    save("one.aud", tone(1500, 440));
    DkLwf f;
    f.kind = "LWF1";
    f.entries = {{"first", 3, {}, "one.aud"}, {"second", 4, {}, "later.aud"}};
    f.sets.push_back(set("s", {layer(6, {1})}));
    load(f);
    ASSERT_NE(file.entries[0].fileName, nullptr);
    EXPECT_STREQ(file.entries[0].fileName, "one.aud");
    AudioSound* a = sndtrig_GetSample("FIRST", &file);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sampleCount, 1500u);
    // A missing file leaves the entry unloaded; the next request tries again.
    EXPECT_EQ(sndtrig_GetSample("second", &file), nullptr);
    EXPECT_EQ(file.entries[1].loaded, 0);
    save("later.aud", tone(900, 220));
    AudioSound* b = sndtrig_GetSample("second", &file);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->sampleCount, 900u);
}

TEST_F(SndTrig, APreloadLayerLoadsItsEntriesWithTheFile)
{
    DkLwf f = withEntries(3);
    // Bit 0x40 has the layer's entries loaded with the file. Entry 2 is in such a layer, entry 1
    // in a plain one and entry 0 in none, so only entry 2 is loaded afterwards.
    f.sets.push_back(set("pre", {layer(6 | 0x40, {2})}));
    f.sets.push_back(set("late", {layer(6, {1})}));
    load(f);
    EXPECT_EQ(file.entries[2].loaded, 1);
    EXPECT_EQ(file.entries[1].loaded, 0);
    EXPECT_EQ(file.entries[0].loaded, 0);
}

TEST_F(SndTrig, AMissingFileLeavesTheRecordCleared)
{
    EXPECT_EQ(sndtrig_LoadFile("absent.lwf", &file), 0);
    EXPECT_EQ(file.loaded, 0u);
    EXPECT_EQ(file.sets, nullptr);
    EXPECT_EQ(sndtrig_FindSet("x", &file), nullptr);
}

TEST_F(SndTrig, ALoadedRecordIsKeptOnASecondLoad)
{
    DkLwf f = withEntries(1);
    f.sets.push_back(set("a", {layer(6, {0})}));
    load(f);
    SoundSet* before = sndtrig_FindSet("a", &file);
    // "another.lwf" is never saved, so a result of 1 shows that the loaded record was accepted
    // without that file being read.
    EXPECT_EQ(sndtrig_LoadFile("another.lwf", &file), 1);
    EXPECT_EQ(sndtrig_FindSet("a", &file), before);
}

// A good file with one field broken: the loader refuses it and keeps nothing.
struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>& b, const DkLwfLayout& l);
};

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// An entry is 52 bytes with its data offset at 24 and size at 28, a set is 80 with its layer
// offset at 40, and a layer is 48 with its member offset at 16. The last case misses by one byte:
// a member takes 28 and is left 27. With a data size of 0xFFFFFFF0, offset + size wraps in 32 bits
// to offset - 16, so a check on a 32-bit sum would let it through.
const Damage kDamage[] = {
    {"HeaderSizeBelowItsFields", [](auto& b, auto&) { put32(b, 0, 16); }},
    {"HeaderSizePastTheFile", [](auto& b, auto&) { put32(b, 0, uint32_t(b.size()) + 1); }},
    {"EntryCountPastTheFile", [](auto& b, auto&) { put32(b, 8, 0x10000000); }},
    {"TriggerCountPastTheFile", [](auto& b, auto&) { put32(b, 12, 0x01000000); }},
    {"EntryDataPastTheFile", [](auto& b, auto& l) { put32(b, l.entries + 52 + 24, uint32_t(b.size()) - 10); }},
    {"EntryDataSizePastTheFile", [](auto& b, auto& l) { put32(b, l.entries + 28, 0xFFFFFFF0); }},
    {"SetHeaderPastTheFile", [](auto& b, auto&) { put32(b, 16, uint32_t(b.size()) - 4); }},
    {"SetHeaderSizeBelowItsFields", [](auto& b, auto& l) { put32(b, l.setHeader, 8); }},
    {"SetHeaderSizePastTheFile", [](auto& b, auto& l) { put32(b, l.setHeader, uint32_t(b.size())); }},
    {"SetCountPastTheFile", [](auto& b, auto& l) { put32(b, l.setHeader + 4, 0x02000000); }},
    {"SetRecordsPastTheFile", [](auto& b, auto& l) { put32(b, l.setHeader + 8, uint32_t(b.size()) - 40); }},
    {"LayerOffsetPastTheFile", [](auto& b, auto& l) { put32(b, l.sets + 40, uint32_t(b.size()) - 20); }},
    {"MemberOffsetPastTheFile", [](auto& b, auto& l) { put32(b, l.layers[0][0] + 16, uint32_t(b.size()) - 27); }},
};

class SndTrigDamage : public SndTrig, public ::testing::WithParamInterface<Damage> {};

// Counts blocks before the load and after it, so whatever was allocated before the bad field was
// met has to be freed. The file needs two entries, as one case breaks the second.
TEST_P(SndTrigDamage, IsRefusedAndLeavesNothing)
{
    DkLwf f = withEntries(2);
    f.triggers = 2;
    f.sets.push_back(set("a", {layer(6, {0, 1})}));
    DkLwfLayout l;
    std::vector<uint8_t> b = dklwf_Write(f, &l);
    uint32_t count0, used0, gaps0;
    mem_GetStats(&count0, &used0, &gaps0);
    GetParam().apply(b, l);
    save("bad.lwf", b);
    EXPECT_EQ(sndtrig_LoadFile("bad.lwf", &file), 0);
    EXPECT_EQ(file.loaded, 0u);
    EXPECT_EQ(file.entries, nullptr);
    EXPECT_EQ(file.sets, nullptr);
    uint32_t count, used, gaps;
    mem_GetStats(&count, &used, &gaps);
    EXPECT_EQ(count, count0);
}
INSTANTIATE_TEST_SUITE_P(Fields, SndTrigDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& i) { return test_CaseName(i.index, i.param.name); });

TEST_F(SndTrig, AnLwf1FileWhoseNameTableRunsPastTheFileIsRefused)
{
    DkLwf f;
    f.kind = "LWF1";
    f.entries = {{"a", 0, {}, "a.aud"}};
    DkLwfLayout l;
    std::vector<uint8_t> b = dklwf_Write(f, &l);
    b.resize(b.size() - 1);
    save("bad.lwf", b);
    EXPECT_EQ(sndtrig_LoadFile("bad.lwf", &file), 0);
}

TEST_F(SndTrig, TheHeaderFillsOnlyTheFilesOwnFields)
{
    DkLwf f = withEntries(1);
    f.sets.push_back(set("a", {layer(6, {0})}));
    f.headerSize = 320;
    f.minVolume = 0;
    DkLwfLayout l;
    std::vector<uint8_t> b = dklwf_Write(f, &l);
    // A name that fills its whole field, then bytes where the record keeps its run-time words.
    std::memset(b.data() + 60, 'n', 132);
    // The load must not take these bytes: memId has to come out as the 0x42 passed in, not
    // 0xEEEEEEEE. The name ends at 60 + 132 = 192, so the four bytes from 192 keep what the writer
    // put there.
    std::memset(b.data() + 196, 0xEE, 320 - 196);
    save("t.lwf", b);
    ASSERT_EQ(sndtrig_Load("t.lwf", &file, 0x42), 1);
    EXPECT_EQ(file.memId, 0x42u);
    EXPECT_EQ(std::strlen(file.name), 131u);
    // The samples still come from the file that was opened, whatever the header calls itself.
    AudioSound* a = sndtrig_GetSample("e0", &file);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mem_GetBlockId(a), 0x42u);
}

TEST_F(SndTrig, AShortHeaderIsFollowedByItsEntries)
{
    DkLwf f = withEntries(1);
    // A header of 40 bytes ends before the name at 60, so the record takes the name the file was
    // opened by. The minimum volume of 200 isn't read either and stays 0.
    f.headerSize = 40;
    f.minVolume = 200;
    f.sets.push_back(set("a", {layer(6, {0})}));
    load(f);
    EXPECT_EQ(file.minVolume, 0u);
    EXPECT_STREQ(file.name, "t.lwf");
}

TEST_F(SndTrig, NamesOfTheirFullLengthAreTerminated)
{
    DkLwf f = withEntries(1);
    f.sets.push_back(set("a", {layer(6, {0})}));
    DkLwfLayout l;
    std::vector<uint8_t> b = dklwf_Write(f, &l);
    // Fills all 24 bytes and so leaves no terminator in the file; the loader has to keep 23
    // letters and end the name itself. A set's name sits 4 bytes into its record.
    std::memset(b.data() + l.entries, 'E', 24);
    std::memset(b.data() + l.sets + 4, 'S', 24);
    save("t.lwf", b);
    ASSERT_EQ(sndtrig_LoadFile("t.lwf", &file), 1);
    EXPECT_EQ(std::strlen(file.entries[0].name), 23u);
    EXPECT_EQ(std::string(file.sets[0].name), std::string(23, 'S'));
}

TEST_F(SndTrig, LayersAndMembersPastEightAreCut)
{
    DkLwf f = withEntries(1);
    // Nine layers of ten members go over the limit of eight both ways. The file still loads: too
    // many is cut, not refused as damage.
    std::vector<DkLwfLayer> layers(9, layer(6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    f.sets.push_back(set("many", layers));
    load(f);
    const SoundSet* s = sndtrig_FindSet("many", &file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->layerCount, 8u);
    EXPECT_EQ(s->layers[7].memberCount, 8u);
}

TEST_F(SndTrig, ASequencePlaysItsMembersInTurn)
{
    DkLwf f = withEntries(3);
    f.sets.push_back(set("seq", {layer(6 | 0x10, {0, 1, 2})}));
    load(f);
    // The place in the sequence outlasts the stop between plays and goes back to the first member
    // after the last.
    for (int32_t expect : {0, 1, 2, 0})
        EXPECT_EQ(playOnce("seq"), expect);
}

TEST_F(SndTrig, ASequencePositionPastTheMembersStartsAtTheFirst)
{
    DkLwf f = withEntries(3);
    DkLwfLayer l = layer(6 | 0x10, {0, 1, 2});
    // 7 is past the three members, so it has to count as 0; the play after it goes on to 1.
    l.seqPos = 7;
    f.sets.push_back(set("seq", {l}));
    load(f);
    EXPECT_EQ(playOnce("seq"), 0);
    EXPECT_EQ(playOnce("seq"), 1);
}

TEST_F(SndTrig, ARotationRunsFromItsDrawnStartRoundToIt)
{
    DkLwf f = withEntries(4);
    f.sets.push_back(set("rot", {layer(6 | 0x80, {0, 1, 2, 3})}));
    load(f);
    // The first of a rotation is drawn; the rest follow from the position until it meets the start.
    int32_t start = playOnce("rot");
    ASSERT_GE(start, 0);
    // If the draw gives 2, the plays after it are 0 and 1; the position then stands at 2 and a new
    // start is drawn. A draw of 0 is followed by a full round of 0, 1, 2, 3, which is why the loop
    // tests at its end.
    int32_t pos = 0;
    do {
        EXPECT_EQ(playOnce("rot"), pos);
        pos = (pos + 1) % 4;
    } while (pos != start);
    int32_t next = playOnce("rot");
    ASSERT_GE(next, 0);
    // The second draw doesn't reset the position, which goes on from the old start. With a start
    // of 2 and a new draw of 1, the plays are 2, 3, 0.
    do {
        EXPECT_EQ(playOnce("rot"), pos);
        pos = (pos + 1) % 4;
    } while (pos != next);
}

TEST_F(SndTrig, ARandomLayerReachesEveryMember)
{
    DkLwf f = withEntries(3);
    f.sets.push_back(set("rnd", {layer(6, {0, 1, 2})}));
    load(f);
    bool seen[3] = {};
    // The member is drawn at random, so many plays are needed; with an even draw, missing one of
    // three in 200 is practically impossible.
    for (int i = 0; i < 200; ++i) {
        int32_t m = playOnce("rnd");
        ASSERT_GE(m, 0);
        seen[m] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

struct MaskCase {
    uint32_t mask, layerFlags, setFlags;
    bool heard;
};
// A layer needs a bit in common with the mask: 4 against mask 2 is silent, 6 is heard. Set flag 1
// adds a condition on bit 0x20: if only the mask or only the layer has it, the layer stays silent
// although both share bit 2. With set flags 0, mask 2 and layer 0x22 are heard.
const MaskCase kMasks[] = {
    {2, 4, 0, false},        {2, 6, 0, true},         {4, 4, 0, true},
    {6, 1, 0, false},        {2 | 0x20, 2, 1, false}, {2 | 0x20, 2 | 0x20, 1, true},
    {2, 2 | 0x20, 1, false}, {2, 2 | 0x20, 0, true},
};
class SndTrigMask : public SndTrig, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(SndTrigMask, TheLayerMaskDecidesWhichLayersPlay)
{
    const MaskCase& c = GetParam();
    DkLwf f = withEntries(1);
    DkLwfSet s = set("m", {layer(c.layerFlags, {0})});
    s.flags = c.setFlags;
    f.sets.push_back(s);
    load(f);
    sndtrig_SetLayerMask(c.mask);
    EXPECT_EQ(playOnce("m"), c.heard ? 0 : -1);
    // SetLayerMask returns the mask it replaces. The mask isn't part of the file record, so it is
    // put back to 6 for the tests that follow. The EXPECT above lets this line run even after a
    // failure.
    EXPECT_EQ(sndtrig_SetLayerMask(6), c.mask);
}
INSTANTIATE_TEST_SUITE_P(Masks, SndTrigMask, ::testing::ValuesIn(kMasks), [](const auto& i) {
    return test_CaseText(i.index, "mask%x_layer%x_set%x", i.param.mask, i.param.layerFlags, i.param.setFlags);
});

TEST_F(SndTrig, AMemberPastTheEntriesPlaysEntryZero)
{
    DkLwf f = withEntries(2);
    // Only entries 0 and 1 exist, so index 9 falls back to 0 instead of making the load or the
    // play fail.
    f.sets.push_back(set("far", {layer(6, {9})}));
    load(f);
    EXPECT_EQ(playOnce("far"), 0);
}

TEST_F(SndTrig, AFileWithoutEntriesPlaysNothing)
{
    DkLwf f;
    f.sets.push_back(set("none", {layer(6, {0})}));
    load(f);
    SoundRequest r{0x10000, 0, 255, 0};
    // With no entries there is no entry 0 to fall back on, so nothing may start.
    EXPECT_EQ(sndtrig_PlayByName("none", &r, &file), 0);
    std::vector<int16_t> out = mix(200);
    for (int16_t v : out)
        ASSERT_EQ(v, 0);
}

// The loudness a member plays at, heard against a start with the worked-out settings.
struct LoudCase {
    const char* name;
    uint16_t range, farRange;
    // The scale counts in 256ths, so 256 leaves the volume as it is. The distance is in whole
    // units and becomes 16.16 only in the request.
    uint32_t distance, volume, scale, maximum;
    uint32_t expectVolume, expectReverb;
};
// The figures fit a square law: half the range leaves a quarter, 255 / 4 = 63, and 60 of 100
// leaves 255 * 0.16 = 40. DoubleScale turns 128 into 256, and a quarter of that is 64. A range of
// 0 leaves out both falloff and scale, so 200 stays 200 with no reverb. At 20, inside a far range
// of 40, the square law alone would give 163, but the expected volume is 40.
const LoudCase kLoud[] = {
    {"HalfTheRange", 100, 0, 50, 255, 256, 255, 63, 254},
    {"NoRangeKeepsTheRequestsVolume", 0, 0, 10, 200, 128, 255, 200, 0},
    {"AtTheListenerCappedByTheMaximum", 100, 0, 0, 255, 256, 200, 200, 200},
    {"InsideTheFarRangeFadesIn", 100, 40, 20, 255, 256, 255, 40, 255},
    {"PastTheFarRange", 100, 40, 60, 255, 256, 255, 40, 203},
    {"DoubleScale", 300, 0, 150, 128, 512, 255, 64, 254},
};
class SndTrigLoud : public SndTrig, public ::testing::WithParamInterface<LoudCase> {};

TEST_P(SndTrigLoud, IsHeardAsWorkedOut)
{
    const LoudCase& c = GetParam();
    DkLwf f = withEntries(1);
    f.entries[0].image = tone(9000, 500);
    DkLwfLayer l = layer(6 | 1, {0});
    l.range = c.range;
    l.farRange = c.farRange;
    l.members[0].volumeScale = c.scale;
    l.members[0].maximum = c.maximum;
    f.sets.push_back(set("l", {l}));
    load(f);
    const AudioSound* s = sound(0);
    std::vector<int16_t> got = heard([&] {
        // A request pitch of 0 has to sound like 1.0, as the start it is compared with uses
        // 0x10000. Flag 1 in the layer makes it take the bearing of 40.
        SoundRequest r{0, 40, c.volume, Fixed16(c.distance << 16)};
        EXPECT_EQ(sndtrig_PlayByName("l", &r, &file), 1);
    });
    std::vector<int16_t> want = heard([&] { audio_PlaySound(s, 40, c.expectVolume, c.expectReverb, 0x10000); });
    EXPECT_EQ(got, want);
}
INSTANTIATE_TEST_SUITE_P(Cases, SndTrigLoud, ::testing::ValuesIn(kLoud),
                         [](const auto& i) { return test_CaseName(i.index, i.param.name); });

TEST_F(SndTrig, AtTheRangeNothingIsHeard)
{
    DkLwf f = withEntries(1);
    DkLwfLayer l = layer(6, {0});
    l.range = 100;
    f.sets.push_back(set("l", {l}));
    load(f);
    std::vector<int16_t> got = heard([&] {
        // The distance equals the range, and that already counts as out of hearing.
        SoundRequest r{0, 0, 255, 100 << 16};
        sndtrig_PlayByName("l", &r, &file);
    });
    for (int16_t v : got)
        ASSERT_EQ(v, 0);
}

TEST_F(SndTrig, PitchesOfTheSetTheMemberAndTheRequestMultiply)
{
    DkLwf f = withEntries(1);
    f.entries[0].image = tone(9000, 500);
    DkLwfSet s = set("p", {layer(6, {0})});
    s.pitchBase = 0x18000;
    s.layers[0].members[0].pitchBase = 0x8000;
    f.sets.push_back(s);
    load(f);
    const AudioSound* a = sound(0);
    std::vector<int16_t> got = heard([&] {
        // In 16.16, 0x18000 times 0x8000 is 0xC000, and the request's 0x20000 doubles it to
        // 0x18000.
        SoundRequest r{0x20000, 0, 255, 0};
        sndtrig_PlayByName("p", &r, &file);
    });
    // 1.5 x 0.5 x 2.0
    std::vector<int16_t> want = heard([&] { audio_PlaySound(a, 0, 255, 0, 0x18000); });
    EXPECT_EQ(got, want);
}

TEST_F(SndTrig, APositionalLayerTakesTheBearingAndEveryAudibleLayerPlays)
{
    DkLwf f = withEntries(2);
    f.sets.push_back(set("two", {layer(6 | 1, {0}), layer(6, {1})}));
    load(f);
    const AudioSound* a = sound(0);
    const AudioSound* b = sound(1);
    std::vector<int16_t> got = heard([&] {
        // Bearing 192 goes only to the layer with flag 1; the other is expected at 0. The result
        // counts the layers, here 2.
        SoundRequest r{0, 192, 255, 0};
        EXPECT_EQ(sndtrig_PlayByName("two", &r, &file), 2);
    });
    std::vector<int16_t> want = heard([&] {
        audio_PlaySound(a, 192, 255, 0, 0x10000);
        audio_PlaySound(b, 0, 255, 0, 0x10000);
    });
    EXPECT_EQ(got, want);
}

TEST_F(SndTrig, AMemberQuieterThanTheFilesMinimumIsNotStarted)
{
    DkLwf f = withEntries(1);
    f.minVolume = 100;
    DkLwfLayer l = layer(6, {0});
    l.range = 100;
    f.sets.push_back(set("q", {l}));
    load(f);
    SoundRequest far{0, 0, 255, 50 << 16}; // 63: below the minimum
    // The result is 1 although nothing starts: it counts the layer, not the sounds heard.
    EXPECT_EQ(sndtrig_PlayByName("q", &far, &file), 1);
    EXPECT_EQ(played(), -1);
    SoundRequest near{0, 0, 255, 0};
    sndtrig_PlayByName("q", &near, &file);
    EXPECT_EQ(played(), 0);
}

TEST_F(SndTrig, PlayingByNameNeedsSetsAndTheName)
{
    DkLwf f = withEntries(1);
    load(f);
    SoundRequest r{0, 0, 255, 0};
    EXPECT_EQ(sndtrig_PlayByName("x", &r, &file), 0);
    // Without this the second load would keep the first record, which has no sets.
    sndtrig_Unload(&file);
    DkLwf g = withEntries(1);
    g.sets.push_back(set("y", {layer(6, {0})}));
    load(g);
    EXPECT_EQ(sndtrig_PlayByName("x", &r, &file), 0);
    EXPECT_EQ(sndtrig_PlayByName("Y", &r, &file), 1);
}

TEST_F(SndTrig, UnloadingStopsItsSoundsAndFreesEveryBlock)
{
    uint32_t count0, used0, gaps0;
    mem_GetStats(&count0, &used0, &gaps0);
    DkLwf f = withEntries(2);
    f.triggers = 3;
    f.sets.push_back(set("a", {layer(6, {0}), layer(6, {1})}));
    load(f);
    SoundRequest r{0, 0, 255, 0};
    sndtrig_PlayByName("a", &r, &file);
    const AudioSound* a = file.entries[0].sound;
    // The two layers start two sounds, so entry 0 may be on either of the two channels.
    ASSERT_TRUE(plays(23, a) || plays(22, a));
    sndtrig_Unload(&file);
    EXPECT_EQ(file.loaded, 0u);
    EXPECT_EQ(sndtrig_FindSet("a", &file), nullptr);
    // Mixing after the unload checks that no channel goes on playing a sample whose block has been
    // freed.
    std::vector<int16_t> out = mix(300);
    for (int16_t v : out)
        ASSERT_EQ(v, 0);
    uint32_t count, used, gaps;
    mem_GetStats(&count, &used, &gaps);
    EXPECT_EQ(count, count0);
    EXPECT_EQ(used, used0);
}

struct AttenuateCase {
    int32_t distance, range;
    uint32_t volume, cap, expect;
};
// Loudness sits from bit 8 up and the send in the low 8 bits. At 5 of 10, 255 gives 63 and 254,
// the same as HalfTheRange. The cap limits both, as the last case shows with 64 and 64. With
// volume 1 at 9 of 10 the whole result is 0, send included. A range of 0 gives 0 here, whereas a
// layer with range 0 keeps the request's volume.
const AttenuateCase kAttenuate[] = {
    {0, 10, 200, 200, (199u << 8) | 200},
    {5, 10, 255, 255, (63u << 8) | 254},
    {9, 10, 1, 255, 0},
    {10, 10, 255, 255, 0},
    {3, 0, 255, 255, 0},
    {1, 100, 128, 64, (64u << 8) | 64},
};
class SndTrigAttenuate : public ::testing::TestWithParam<AttenuateCase> {};

TEST_P(SndTrigAttenuate, PacksLoudnessAndSend)
{
    const AttenuateCase& c = GetParam();
    EXPECT_EQ(sndtrig_Attenuate(c.distance, c.range, c.volume, c.cap), c.expect);
}
INSTANTIATE_TEST_SUITE_P(Cases, SndTrigAttenuate, ::testing::ValuesIn(kAttenuate), [](const auto& i) {
    return test_CaseText(i.index, "d%d_r%d_v%u_c%u", i.param.distance, i.param.range, i.param.volume, i.param.cap);
});

} // namespace

namespace {

class SampleTriggers : public AudioSets {
protected:
    // The override replaces the base SetUp, so it has to call it, and does so before saving the
    // sample audio.
    void SetUp() override
    {
        AudioSets::SetUp();
        saveSampleAudio();
    }
};

TEST_F(SampleTriggers, TheGamesFileHasEveryNamedSoundAndItsSamplesLoad)
{
    SndTrigFile f{};
    ASSERT_EQ(sndtrig_LoadFile("swademo.lwf", &f), 1);
    EXPECT_NE(std::memcmp(f.kind, "LWF1", 4), 0);
    for (const char* n : sound_NamedNames)
        EXPECT_NE(sndtrig_FindSet(n, &f), nullptr) << n;
    for (const char* n : {"LPLOCKONME", "MENU_START", "MENU_BUTTONDOWN", "MENU_HOVERIN", "MENU_HOVEROUT",
                          "MENU_NEWSCREEN", "HELI_LOOP"})
        EXPECT_NE(sndtrig_FindSet(n, &f), nullptr) << n;
    // Requests every sample, since loading the file alone leaves entries outside a preload layer
    // unloaded.
    for (uint32_t i = 0; i < f.entryCount; ++i)
        EXPECT_NE(sndtrig_GetSample(f.entries[i].name, &f), nullptr) << f.entries[i].name;
    sndtrig_Unload(&f);
}

TEST_F(SampleTriggers, TheMissionsFileNamesSoundFilesOfTheSet)
{
    SndTrigFile f{};
    ASSERT_EQ(sndtrig_LoadFile("cswanew.lwf", &f), 1);
    EXPECT_EQ(std::memcmp(f.kind, "LWF1", 4), 0);
    EXPECT_EQ(sndtrig_FindEntry("MS_CLICK", &f)->loaded, 1); // its layer preloads it
    // In this kind the sound comes from a file of its own, so a failure prints the file name, not
    // the entry's.
    for (uint32_t i = 0; i < f.entryCount; ++i)
        EXPECT_NE(sndtrig_GetSample(f.entries[i].name, &f), nullptr) << f.entries[i].fileName;
    sndtrig_Unload(&f);
}

} // namespace
