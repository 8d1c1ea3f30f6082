/*
 * Checks how game sound calls turn into mixer channels: bearing, volume, delay, voice spacing,
 * loops, Doppler pitch and dialog hooks. The fixture writes small trigger files of distinct tones,
 * loads them as a mission and resets the shared globals for update number, volume levels and
 * player before each test. Many tests render two buffers, one from the sound call and one from a
 * direct audio call with the expected pan, volume, send and pitch, and require them to be equal.
 * The others look for a sample on the one-shot or loop channels. A loop is first asked for and
 * then takes effect at the next sound_UpdateLoops, so the order of those calls matters throughout.
 */
#include "audio/tests/audio_sets.h"

#include "audio/sound.h"
#include "foundation/text/config.h"
#include "mission/dialog/dlgmgr.h"
#include "mission/session/game.h"
#include "testsupport/case_name.h"
#include "tools/datakit/dlg.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"

#include <cstring>
#include <memory>

namespace {

// One world unit in 16.16 fixed point. Positions are written as multiples of it, while the ranges
// in the trigger files are plain whole units.
constexpr Fixed16 U = 65536;

class SoundEvents : public AudioSets {
protected:
    dcb player{};
    dcb thing{}; // an object of the world, alive
    void SetUp() override
    {
        AudioSets::SetUp();
        sound_UnloadMission();
        sound_InitLoopVolume();
        sound_UpdateLoops(0);
        config_Block.SFXLevel = 255;
        config_Block.DialogueLevel = 255;
        // A nonzero item marks an object as in use; AFreedObjectsLoopsEnd sets it to 0 to end the
        // loops of the object.
        player.item = 1;
        thing.item = 1;
        obj_Player = &player;
        player_State.localPlayer = 1;
        // Must come before listen(): while the update number is 0, sound_SetListener does not take
        // the position, as TheListenerWaitsForTheFirstUpdate checks.
        game_StartSettings.updateNumber = 1;
        game_StartSettings.missionFile[0] = 0;
        listen(GameVector{0, 0, 0}, 0);
        dlgmgr_Free();
        msg_ClearAll();
    }
    void TearDown() override
    {
        sound_UnloadMission();
        // The pointer leads into this fixture, which is destroyed after the test, so it must not
        // outlive it.
        obj_Player = nullptr;
        player_State.localPlayer = 1;
        game_StartSettings.updateNumber = 0;
        AudioSets::TearDown();
    }
    // The listener standing still there.
    void listen(GameVector at, BinAngle heading)
    {
        // Movement is taken from one listener position to the next. The second call with the same
        // point makes it zero, so loops started afterwards get no Doppler shift from the listener.
        sound_SetListener(&at, heading);
        sound_SetListener(&at, heading);
    }

    // Builds a set of one layer with one member. setRange limits how far away a one-shot still
    // starts; layerRange sets how a loop fades with distance, and 0 there gives one-shots no
    // reverb send.
    static DkLwfSet oneLayer(const char* name, uint32_t entry, uint32_t setRange, uint16_t layerRange,
                             uint32_t flags = 7)
    {
        DkLwfSet s;
        s.name = name;
        s.range = setRange;
        DkLwfLayer l;
        l.flags = flags;
        l.range = layerRange;
        l.members.push_back(DkLwfMember{entry});
        s.layers.push_back(l);
        return s;
    }
    // The main file: one tone per entry; sets that carry or do not, a 2D set, loops.
    void loadMission(bool withSecond = false)
    {
        DkLwf f;
        // Every entry gets different tone values, so a rendered buffer also tells which entry was
        // played. Entry 3, for example, is named "t3" and made with 6600 and 520.
        for (uint32_t i = 0; i < 4; ++i)
            f.entries.push_back(DkLwfEntry{"t" + std::to_string(i), 0, tone(6000 + 200 * i, 250 + 90 * i), ""});
        f.sets.push_back(oneLayer("PU_STATMESSAGE", 0, 0, 0, 6));
        f.sets.push_back(oneLayer("SHOT", 1, 2000, 0));
        f.sets.push_back(oneLayer("NEAR", 1, 50, 0));
        f.sets.push_back(oneLayer("OTHER", 3, 2000, 0));
        f.sets.push_back(oneLayer("LOOP", 2, 2000, 100));
        // Layer 0 plays entry 2 and layer 1 plays entry 3, so a test can look for each layer by
        // its own sample.
        DkLwfSet two = oneLayer("TWO", 2, 2000, 100);
        two.layers.push_back(two.layers[0]);
        two.layers[1].members[0].entry = 3;
        f.sets.push_back(two);
        DkLwfSet far = oneLayer("FARLOOP", 3, 2000, 100);
        far.layers[0].farRange = 20;
        f.sets.push_back(far);
        save("main.lwf", dklwf_Write(f));
        if (withSecond) {
            DkLwf g;
            g.entries.push_back(DkLwfEntry{"s0", 0, tone(3000, 700), ""});
            g.sets.push_back(oneLayer("SECOND", 0, 100, 0));
            save("second.lwf", dklwf_Write(g));
        }
        // Both names are passed in every case. When second.lwf does not exist, the load still
        // succeeds and sound_SecondTriggerFile() stays null.
        sound_LoadMission("main.lwf", "second.lwf");
        ASSERT_NE(sound_MissionTriggerFile(), nullptr);
    }
    // Looks in the main trigger file alone, so SECOND is not reached this way. Call it after
    // loadMission, since the file pointer is null before.
    const SoundSet* set(const char* name) { return sndtrig_FindSet(name, sound_MissionTriggerFile()); }
    const AudioSound* sample(uint32_t entry)
    {
        return sndtrig_GetSample(("t" + std::to_string(entry)).c_str(), sound_MissionTriggerFile());
    }
    // Whether any channel of 10..23 plays the sound.
    static bool heardOneShot(const AudioSound* s)
    {
        for (uint32_t ch = 10; ch < 24; ++ch)
            if (plays(ch, s))
                return true;
        return false;
    }
    // The looping channel (4..9) that plays the sound, -1 when none.
    static int32_t loopChannel(const AudioSound* s)
    {
        // Searches upwards and returns the lowest matching channel, so a lone loop is expected on
        // 4.
        for (uint32_t ch = 4; ch < 10; ++ch)
            if (plays(ch, s))
                return int32_t(ch);
        return -1;
    }
};

// Positions are 16.16 and a heading of 0x40000000 is a quarter turn. The expected bearing divides
// the full turn into 256 steps.
struct BearingCase {
    BinAngle heading;
    Fixed16 x, y;
    uint32_t expect;
};
// The bearing is the angle in 1/256 turns less the heading, less one, wrapped to 0..255. Straight
// ahead gives 0 - 1 = 255 and a quarter turn 64 - 1 = 63. With heading 0x20000000 (32 steps) and
// the direction (100, -100) at 224 steps, 224 - 32 - 1 = 191.
const BearingCase kBearings[] = {
    {0, 100 * U, 0, 255},
    {0, 0, 100 * U, 63},
    {0, 0, -100 * U, 191},
    {0, -100 * U, 0, 127},
    {0x40000000, 0, 100 * U, 255},
    {0, 100 * U, 100 * U, 31},
    {0x20000000, 100 * U, -100 * U, 191},
    // Within 1.0 on both horizontal axes: straight ahead, the bearing of the heading.
    {0, U / 2, -U / 2, 255},
    {0x40000000, -U + 1, U - 1, 255},
};
class SoundBearing : public SoundEvents, public ::testing::WithParamInterface<BearingCase> {};

TEST_P(SoundBearing, IsTheDirectionTurnedIntoTheListenersFrame)
{
    const BearingCase& c = GetParam();
    listen(GameVector{0, 0, 0}, c.heading);
    // The height of 5 units must have no influence; the expected values follow from x and y alone.
    GameVector p{c.x, c.y, 5 * U};
    EXPECT_EQ(sound_Bearing(&p), c.expect);
}
INSTANTIATE_TEST_SUITE_P(Cases, SoundBearing, ::testing::ValuesIn(kBearings), [](const auto& i) {
    return test_CaseText(i.index, "h%x_x%d_y%d", i.param.heading, i.param.x, i.param.y);
});

TEST_F(SoundEvents, APositionalSoundPlaysAtItsBearingAndEffectsVolume)
{
    loadMission();
    config_Block.SFXLevel = 200;
    // The listener stands away from the origin so that the test fails if the bearing is taken from
    // the absolute position. The source is 100 units along +y from it, a quarter turn, hence 63.
    listen(GameVector{10 * U, 10 * U, 0}, 0);
    GameVector p{10 * U, 110 * U, 0};
    const AudioSound* s = sample(1);
    std::vector<int16_t> got = heard([&] { sound_PlayPos(set("SHOT"), &p); });
    // 200 x 255 / 256 = 199; 63 from the left; no layer range, so no reverb.
    std::vector<int16_t> want = heard([&] { audio_PlaySound(s, 63, 199, 0, 0x10000); });
    EXPECT_EQ(got, want);
}

TEST_F(SoundEvents, ASoundBeyondItsSetsRangeIsNotPlayed)
{
    loadMission();
    GameVector inside{50 * U, 0, 0}, beyond{51 * U, 0, 0};
    // The sound out of range goes first. After the other one, the sample would already be on a
    // channel and its absence could not be checked. The limit is inclusive: exactly 50 units still
    // plays.
    sound_PlayPos(set("NEAR"), &beyond);
    EXPECT_FALSE(heardOneShot(sample(1)));
    sound_PlayPos(set("NEAR"), &inside);
    EXPECT_TRUE(heardOneShot(sample(1)));
}

TEST_F(SoundEvents, A2DSoundAndARelativeSound)
{
    loadMission();
    config_Block.SFXLevel = 180;
    const AudioSound* s = sample(0);
    // Unlike a positional sound, this path has no 255 / 256 step, so the level of 180 arrives as
    // 180 and not as 179.
    std::vector<int16_t> got = heard([&] { sound_Play2D(set("PU_STATMESSAGE")); });
    std::vector<int16_t> want = heard([&] { audio_PlaySound(s, 0, 180, 0, 0x10000); });
    EXPECT_EQ(got, want);
    const AudioSound* shot = sample(1);
    // The bearing of 200 is passed through unchanged, and the distance of 30 units does not lower
    // the volume.
    got = heard([&] { sound_PlayRelative(set("SHOT"), 200, 30 * U); });
    want = heard([&] { audio_PlaySound(shot, 200, 180, 0, 0x10000); });
    EXPECT_EQ(got, want);
}

TEST_F(SoundEvents, WithoutALocalPlayerOnlyRelativeSoundsStart)
{
    loadMission();
    player_State.localPlayer = 0;
    GameVector p{40 * U, 0, 0};
    sound_Play2D(set("SHOT"));
    sound_PlayPos(set("SHOT"), &p);
    sound_PlayPosVoice(set("SHOT"), &p);
    sound_PlayFrom(set("SHOT"), &p, nullptr);
    sound_PlayAt(set("SHOT"), &p, nullptr);
    sound_QueueVoice(&player, set("SHOT"));
    sound_StartLoop(&thing, set("LOOP"), &p, 0, 10, 0x10000, 0xFFFF, nullptr);
    sound_UpdateLoops(1);
    // Long enough to bring out any sound that was put in the delay table: 40 units of travel would
    // take (40 x 62 / 330) / 4 = 1 update.
    for (int i = 0; i < 200; ++i)
        sound_UpdateDelayed();
    EXPECT_FALSE(heardOneShot(sample(1)));
    EXPECT_EQ(loopChannel(sample(2)), -1);
    // Also serves as the control: the same set can be heard, so the silence before came from the
    // missing player and not from the data.
    sound_PlayRelative(set("SHOT"), 0, 0);
    EXPECT_TRUE(heardOneShot(sample(1)));
}

TEST_F(SoundEvents, NearSoundsPlayAtOnceAndFarOnesAfterTheirTravel)
{
    loadMission();
    const AudioSound* s = sample(1);
    // By the travel formula 29 units would wait (29 x 62 / 330) / 4 = 1 update, yet the sound must
    // start at once, so short distances skip the delay table.
    GameVector near{29 * U, 0, 0}, far{1000 * U, 0, 0};
    sound_PlayAt(set("SHOT"), &near, nullptr);
    EXPECT_TRUE(heardOneShot(s));
    // Clears the channels, or the near sound would still be found when the far one is checked for.
    audio_StopAll();
    sound_PlayAt(set("SHOT"), &far, nullptr);
    // 1000 units at 330 a second: (1000 x 62 / 330) / 4 = 46 updates.
    for (int i = 0; i < 45; ++i)
        sound_UpdateDelayed();
    EXPECT_FALSE(heardOneShot(s));
    sound_UpdateDelayed();
    EXPECT_TRUE(heardOneShot(s));
}

TEST_F(SoundEvents, WithoutASoundSpeedNothingWaits)
{
    loadMission();
    // Speed is the divisor of the travel time, so 0 has to be its own case. The 1000 units that
    // otherwise take 46 updates then cause no delay.
    sound_SetSpeed(0);
    GameVector far{1000 * U, 0, 0};
    sound_PlayAt(set("SHOT"), &far, nullptr);
    EXPECT_TRUE(heardOneShot(sample(1)));
}

TEST_F(SoundEvents, ADelayedSoundKeepsTheGroupsOfItsSource)
{
    loadMission();
    player.contact[0] = 0x00500001;
    dcb source{};
    source.contact[0] = 0x00500002;
    GameVector far{100 * U, 0, 0};
    const AudioSound* s = sample(1);
    std::vector<int16_t> got = heard([&] {
        sound_PlayAt(set("SHOT"), &far, &source);
        // The groups must have been copied when the sound was delayed. Read only now, the source
        // would count as having none, which gives 127 and then 255 x 127 / 256 = 126 instead of
        // 190.
        std::memset(source.contact, 0, sizeof source.contact); // the source has moved on
        // Travel over 100 units takes (100 x 62 / 330) / 4 = 4 updates.
        for (int i = 0; i < 4; ++i)
            sound_UpdateDelayed();
    });
    // Related groups: 255 x 3 / 4 = 191, then 255 x 191 / 256 = 190.
    std::vector<int16_t> want = heard([&] { audio_PlaySound(s, 255, 190, 0, 0x10000); });
    EXPECT_EQ(got, want);
}

TEST_F(SoundEvents, AFullDelayTableDropsTheNextSound)
{
    loadMission();
    GameVector far{1000 * U, 0, 0};
    // Fills the table with SHOT and offers OTHER as the one too many. The different sample lets
    // the check below tell a dropped sound from a queued one. All have the same distance and so
    // fall due together.
    for (uint32_t i = 0; i < SOUND_DELAYED + 1; ++i)
        sound_PlayAt(i < SOUND_DELAYED ? set("SHOT") : set("OTHER"), &far, nullptr);
    for (int i = 0; i < 46; ++i)
        sound_UpdateDelayed();
    EXPECT_TRUE(heardOneShot(sample(1)));
    EXPECT_FALSE(heardOneShot(sample(3)));
}

// The contact words of the player and of the source are compared, and the result scales the volume
// of the sound.
struct TagCase {
    const char* name;
    uint32_t player[4], source[4];
    bool noSource;
    uint32_t judgement; // sound_TagVolume
    uint32_t volume;    // sound_PlayFromVolume (255)
};
// An equal word gives 255, an equal upper half alone 191 (0x0050 in both), and anything else 127.
// Two sides without groups count as equal, while groups on one side only count as unrelated. The
// best match decides: in SameGroupInAnotherWord the first words differ, but the second ones are
// equal.
const TagCase kTags[] = {
    {"Related", {0x00500001}, {0x00500002}, false, 191, 191},
    {"Unrelated", {0x00500001}, {0x00600002}, false, 127, 127},
    {"SameGroupInAnotherWord", {0x00500001, 0x00700003}, {0x00100001, 0x00700003}, false, 255, 255},
    {"NeitherHasGroups", {}, {}, false, 255, 255},
    {"OnlyTheSource", {}, {0x00500002}, false, 127, 127},
    {"OnlyThePlayer", {0x00500001}, {}, false, 127, 127},
    {"NoSourceAndAPlayerOfAGroup", {0x00500001}, {}, true, 127, 127},
    {"NoSourceAndAPlayerWithout", {}, {}, true, 255, 255},
};
class SoundTags : public SoundEvents, public ::testing::WithParamInterface<TagCase> {};

TEST_P(SoundTags, DecideTheLoudness)
{
    const TagCase& c = GetParam();
    loadMission();
    std::memcpy(player.contact, c.player, sizeof player.contact);
    dcb source{};
    std::memcpy(source.contact, c.source, sizeof source.contact);
    const dcb* from = c.noSource ? nullptr : &source;
    // Without a source the judgement column is not checked; that case is seen only through the
    // volume of the sound played below.
    if (from) {
        EXPECT_EQ(sound_TagVolume(from), c.judgement);
    }
    GameVector p{20 * U, 0, 0};
    const AudioSound* s = sample(1);
    std::vector<int16_t> got = heard([&] { sound_PlayFromVolume(set("SHOT"), &p, from, 255); });
    // The asked volume of 255 is scaled by the expected one: 191 gives 190, 127 gives 126 and 255
    // gives 254.
    std::vector<int16_t> want = heard([&] { audio_PlaySound(s, 255, 255 * c.volume / 256, 0, 0x10000); });
    EXPECT_EQ(got, want);
}
INSTANTIATE_TEST_SUITE_P(Cases, SoundTags, ::testing::ValuesIn(kTags),
                         [](const auto& i) { return test_CaseName(i.index, i.param.name); });

// Two waits apply. A new line plays directly only when nothing is queued and more than 186 updates
// have passed since the last one; a queued line needs more than 124.
TEST_F(SoundEvents, TheVoiceQueueSpacesItsLines)
{
    loadMission();
    const SoundSet* line = set("SHOT");
    const AudioSound* s = sample(1);
    // A null line adds nothing and just lets the queue run, so the same helper both asks for lines
    // and passes time.
    auto at = [&](uint32_t update, const SoundSet* v) {
        game_StartSettings.updateNumber = update;
        sound_QueueVoice(&player, v);
    };
    at(200, line); // more than 186 since the start and nothing queued: now
    EXPECT_TRUE(heardOneShot(s));
    audio_StopAll();
    at(300, line); // 100 later: queued
    EXPECT_FALSE(heardOneShot(s));
    for (uint32_t u = 301; u <= 324; ++u)
        at(u, nullptr);
    EXPECT_FALSE(heardOneShot(s));
    at(325, nullptr); // the first update more than 124 after the last line
    EXPECT_TRUE(heardOneShot(s));
}

TEST_F(SoundEvents, TheVoiceQueueHoldsEightAndClears)
{
    loadMission();
    game_StartSettings.updateNumber = 500;
    sound_QueueVoice(&player, set("PU_STATMESSAGE")); // plays: the last line
    // All at the same update as the line just played, so none may start and the eight places fill
    // up.
    for (int i = 0; i < 8; ++i)
        sound_QueueVoice(&player, set("PU_STATMESSAGE"));
    sound_QueueVoice(&player, set("SHOT")); // a ninth: dropped
    dcb other{};
    sound_QueueVoice(&other, set("SHOT")); // not the player's object
    uint32_t u = 500;
    // Each step of 125 is just over the 124 wait and releases one line. Eight rounds empty the
    // queue; the ninth would bring out SHOT if either of the two refused requests had been kept.
    for (int played = 0; played < 9; ++played) {
        u += 125;
        game_StartSettings.updateNumber = u;
        sound_QueueVoice(&player, nullptr);
    }
    EXPECT_FALSE(heardOneShot(sample(1)));
    sound_QueueVoice(&player, SOUND_VOICE_CLEAR);
    game_StartSettings.updateNumber = 100; // the last line is forgotten: 100 since 0 is not enough
    sound_QueueVoice(&player, set("SHOT"));
    EXPECT_FALSE(heardOneShot(sample(1)));
    // 225 updates since 0 is past the 124 wait. That the line now plays shows that it was queued
    // at update 100 and not discarded.
    game_StartSettings.updateNumber = 225;
    sound_QueueVoice(&player, nullptr);
    EXPECT_TRUE(heardOneShot(sample(1)));
}

TEST_F(SoundEvents, TheListenerWaitsForTheFirstUpdate)
{
    GameVector a{5 * U, 6 * U, 7 * U};
    game_StartSettings.updateNumber = 0;
    sound_SetListener(&a, 0);
    EXPECT_NE(sound_GetListener()->x, a.x);
    game_StartSettings.updateNumber = 1;
    sound_SetListener(&a, 0);
    EXPECT_EQ(sound_GetListener()->x, a.x);
    EXPECT_EQ(sound_GetListener()->z, a.z);
}

// Velocities are movement per update. The speed is that of sound, and the expected value is a
// pitch where 0x10000 means unshifted.
struct DopplerCase {
    const char* name;
    GameVector lv, sv;
    Fixed16 speed;
    uint32_t expect;
};
const DopplerCase kDoppler[] = {
    {"ListenerApproachesOneUnit", {U, 0, 0}, {0, 0, 0}, SOUND_SPEED, 77848},
    {"ApproachingByHalfTheTravelDoubles", {3 * U, 0, 0}, {0, 0, 0}, SOUND_SPEED, 0x20000},
    {"RecedingByHalfTheTravelHalves", {-3 * U, 0, 0}, {0, 0, 0}, SOUND_SPEED, 0x8000},
    {"SidewaysAlsoRecedes", {0, U, 0}, {0, 0, 0}, SOUND_SPEED, 61303},
    {"SourceApproaches", {0, 0, 0}, {-U / 2, 0, 0}, SOUND_SPEED, 71692},
    {"SourceRecedes", {0, 0, 0}, {U / 2, 0, 0}, SOUND_SPEED, 59379},
    {"BothStill", {0, 0, 0}, {0, 0, 0}, SOUND_SPEED, 0x10000},
    {"EqualMovement", {U, 0, 0}, {U, 0, 0}, SOUND_SPEED, 0x10000},
    {"NoSoundSpeed", {U, 0, 0}, {0, 0, 0}, 0, 0x10000},
};
class SoundDoppler : public SoundEvents, public ::testing::WithParamInterface<DopplerCase> {};

TEST_P(SoundDoppler, ShiftsThePitch)
{
    const DopplerCase& c = GetParam();
    sound_SetSpeed(c.speed);
    // The source lies along +x, so a positive x velocity of the listener closes the distance,
    // while the same velocity of the source widens it.
    GameVector l{0, 0, 0}, s{10 * U, 0, 0};
    EXPECT_EQ(sound_Doppler(0x10000, &l, &c.lv, &s, &c.sv), c.expect);
}
INSTANTIATE_TEST_SUITE_P(Cases, SoundDoppler, ::testing::ValuesIn(kDoppler),
                         [](const auto& i) { return test_CaseName(i.index, i.param.name); });

// A loop of the set at the position for one object, asked for once.
void ask(dcb* o, const SoundSet* s, GameVector p, uint32_t key = 0, uint16_t volume = 0xFFFF)
{
    // The 10 is the hold time, after which a loop that is not asked for again ends. 0x10000 is the
    // unshifted pitch, and a volume of 0 withdraws the loop.
    sound_StartLoop(o, s, &p, key, 10, 0x10000, volume, nullptr);
}

TEST_F(SoundEvents, ALoopIsHeardAtItsAttenuatedLoudness)
{
    loadMission();
    const AudioSound* s = sample(2);
    // The loudness falls with the square of the remaining range. At 50 of 100 units it is 255 x
    // 0.5 x 0.5 = 63, which the two volume steps turn into 62 and then 61. The send ends just one
    // lower, 252.
    std::vector<int16_t> got = heard([&] {
        ask(&thing, set("LOOP"), GameVector{50 * U, 0, 0});
        sound_UpdateLoops(1);
    });
    // Half its range: 63 and a send of 253, by the loop scale 255 / 256 and the effects volume 255 / 256.
    std::vector<int16_t> want = heard([&] { audio_PlayLooped(s, 255, 61, 252, 0x10000, 4); });
    EXPECT_EQ(got, want);
}

TEST_F(SoundEvents, AFarRangeLoopFadesInTowardItAndOutBeyondIt)
{
    loadMission();
    const AudioSound* s = sample(3);
    for (Fixed16 d : {10 * U, 60 * U}) {
        std::vector<int16_t> got = heard([&] {
            ask(&thing, set("FARLOOP"), GameVector{d, 0, 0});
            sound_UpdateLoops(1);
        });
        // 10 is half of the far range 20; 60 is half of the 80 between it and the range.
        std::vector<int16_t> want = heard([&] { audio_PlayLooped(s, 255, 61, 252, 0x10000, 4); });
        EXPECT_EQ(got, want) << d;
        // Drops the loop of the first distance. Both passes use the same object and update number,
        // so the second has to start fresh.
        sound_StopAll();
    }
}

TEST_F(SoundEvents, AMovingListenerHearsALoopsDopplerPitch)
{
    loadMission();
    const AudioSound* s = sample(2);
    GameVector at{0, 0, 0}, step{U, 0, 0}, jump{2 * U, 0, 0};
    std::vector<int16_t> got = heard([&] {
        // A single call on purpose: the move from the origin, where SetUp put the listener, to 1
        // unit is the movement that shifts the pitch.
        sound_SetListener(&step, 0);
        ask(&thing, set("LOOP"), GameVector{11 * U, 0, 0});
        sound_UpdateLoops(1);
    });
    // 10 units away after a step of one toward it: 206 and 254 by 255 / 256 twice; the pitch rises by (s + 1) / s.
    std::vector<int16_t> want = heard([&] { audio_PlayLooped(s, 255, 204, 253, 77848, 4); });
    EXPECT_EQ(got, want);
    std::vector<int16_t> same = heard([&] {
        listen(at, 0);
        // A move of 2 units in one update is taken as a jump and gives no movement, while the step
        // of 1 above counted. The loop is again 10 units away, so only the pitch can differ.
        sound_SetListener(&jump, 0); // a jump: no movement
        ask(&thing, set("LOOP"), GameVector{12 * U, 0, 0});
        sound_UpdateLoops(2);
    });
    std::vector<int16_t> still = heard([&] {
        listen(jump, 0);
        ask(&thing, set("LOOP"), GameVector{12 * U, 0, 0});
        sound_UpdateLoops(3);
    });
    EXPECT_EQ(same, still);
    // Guards the comparison above: if the shift were never applied, the two unmoving buffers would
    // still be equal.
    EXPECT_NE(got, still);
}

TEST_F(SoundEvents, ALoopAskedForOnceLastsItsHoldTime)
{
    loadMission();
    const AudioSound* s = sample(2);
    ask(&thing, set("LOOP"), GameVector{20 * U, 0, 0});
    // The loop starts at update 1 and is held for 10 more, so 11 is the last update on which it
    // plays.
    for (uint32_t u = 1; u <= 11; ++u) {
        sound_UpdateLoops(u);
        EXPECT_EQ(loopChannel(s), 4) << u;
    }
    sound_UpdateLoops(12);
    EXPECT_EQ(loopChannel(s), -1);
}

TEST_F(SoundEvents, TheSixLoudestLoopsPlayAndAFreedChannelGoesToTheNext)
{
    loadMission();
    dcb things[7] = {};
    const SoundSet* loop = set("LOOP");
    const AudioSound* s = sample(2);
    // Asks again for every loop except the skipped one and then runs the update. Object i is at 10
    // + 10 x i units, so loudness falls with the index and object 6 is the one left out at first.
    auto update = [&](uint32_t u, int skip) {
        for (int i = 0; i < 7; ++i)
            if (i != skip) {
                things[i].item = 1;
                ask(&things[i], loop, GameVector{(10 + 10 * i) * U, 0, 0});
            }
        sound_UpdateLoops(u);
    };
    update(1, -1);
    // All six channels hold the set's sound; the farthest (quietest) is not heard.
    for (uint32_t ch = 4; ch < 10; ++ch)
        EXPECT_TRUE(plays(ch, s)) << ch;
    // One of the six stops: its volume 0 request frees it, and the seventh takes the channel.
    ask(&things[2], loop, GameVector{30 * U, 0, 0}, 0, 0);
    // Object 2 is skipped so that its request with volume 0 stands.
    update(2, 2);
    for (uint32_t ch = 4; ch < 10; ++ch)
        EXPECT_TRUE(plays(ch, s)) << ch;
    std::vector<int16_t> got = mix(2000);
    // Heard against the six that should play: distances 10, 20, 40, 50, 60 and 70.
    std::vector<int16_t> want = heard(
        [&] {
            // Ends the old loops and runs one update without requests before the six expected ones
            // are asked for anew.
            sound_StopAll();
            sound_UpdateLoops(3);
            for (int i : {0, 1, 3, 4, 5, 6})
                ask(&things[i], loop, GameVector{(10 + 10 * i) * U, 0, 0});
            sound_UpdateLoops(4);
        },
        2000);
    EXPECT_EQ(got, want);
}

TEST_F(SoundEvents, EveryLayerIsALoopOfItsOwnAndForgettingTheObjectEndsBoth)
{
    loadMission();
    // One request for a set of two layers must occupy two channels, one for each sample.
    ask(&thing, set("TWO"), GameVector{20 * U, 0, 0});
    sound_UpdateLoops(1);
    EXPECT_GE(loopChannel(sample(2)), 4);
    EXPECT_GE(loopChannel(sample(3)), 4);
    sound_ForgetObject(&thing);
    sound_UpdateLoops(2);
    EXPECT_EQ(loopChannel(sample(2)), -1);
    EXPECT_EQ(loopChannel(sample(3)), -1);
}

TEST_F(SoundEvents, LoopsOfAnotherKeyOrLayerOrObjectAreTold)
{
    loadMission();
    dcb a{}, b{};
    a.item = b.item = 1;
    // Key 16 of layer 0 and key 0 of layer 1 are different loops.
    ask(&a, set("TWO"), GameVector{20 * U, 0, 0}, 16);
    ask(&a, set("TWO"), GameVector{20 * U, 0, 0}, 0);
    ask(&b, set("LOOP"), GameVector{30 * U, 0, 0}, 16);
    sound_UpdateLoops(1);
    uint32_t busy = 0;
    for (uint32_t ch = 4; ch < 10; ++ch)
        busy += (plays(ch, sample(2)) || plays(ch, sample(3))) ? 1 : 0;
    // Two keys times two layers make 4 loops for the first object, plus 1 for the second. Five fit
    // into the six channels, so a lower count means that loops were merged.
    EXPECT_EQ(busy, 5u);
}

TEST_F(SoundEvents, AFreedObjectsLoopsEnd)
{
    loadMission();
    ask(&thing, set("LOOP"), GameVector{20 * U, 0, 0});
    sound_UpdateLoops(1);
    EXPECT_EQ(loopChannel(sample(2)), 4);
    // Nobody calls sound_ForgetObject here; the update itself has to notice the freed object, well
    // before the hold time of 10 runs out.
    thing.item = 0;
    sound_UpdateLoops(2);
    EXPECT_EQ(loopChannel(sample(2)), -1);
}

TEST_F(SoundEvents, AStoppedChannelIsTakenAgain)
{
    loadMission();
    ask(&thing, set("LOOP"), GameVector{20 * U, 0, 0});
    sound_UpdateLoops(1);
    // Stops the channels without the loop code being told, so the next update must find channel 4
    // silent and start the sample there again.
    audio_StopAll(); // e.g. the pause command
    ask(&thing, set("LOOP"), GameVector{20 * U, 0, 0});
    sound_UpdateLoops(2);
    EXPECT_EQ(loopChannel(sample(2)), 4);
}

TEST_F(SoundEvents, AMovingObjectKeepsItsItemsLoop)
{
    loadMission();
    auto def = std::make_unique<ItemDef>();
    def->loopSet[0] = set("LOOP");
    thing.itemDef = def.get();
    // The loop takes its place from the object itself; 20 units is well inside the layer range of
    // 100.
    thing.pos.pos = GameVector{20 * U, 0, 0};
    thing.classNumber = 3 * U; // its current speed
    sound_UpdateObjectLoop(&thing, 0, 0x10000);
    sound_UpdateLoops(1);
    EXPECT_EQ(loopChannel(sample(2)), 4);
    // At speed 0 the next call must withdraw the loop at once instead of leaving it to run out.
    thing.classNumber = 0;
    sound_UpdateObjectLoop(&thing, 0, 0x10000);
    sound_UpdateLoops(2);
    EXPECT_EQ(loopChannel(sample(2)), -1);
}

TEST_F(SoundEvents, TheMissionLoadsItsFilesNamedSoundsAndDialogs)
{
    // Has to be set before loadMission, because the dialog file is found through the mission's
    // name: m1.bms leads to m1.dbf.
    std::strcpy(game_StartSettings.missionFile, "m1.bms");
    DkDlgFile dialogs;
    dialogs.dialogs.push_back(DkDialog{"dlg001", {DkDlgLine{}}});
    save("m1.dbf", dkdlg_Write(dialogs));
    loadMission(true);
    EXPECT_NE(sound_SecondTriggerFile(), nullptr);
    int32_t stat = sound_NamedIndex("pu_statmessage");
    ASSERT_GE(stat, 0);
    // The name was looked up in lower case, so the search in the table ignores case.
    EXPECT_EQ(sound_Named[stat], set("PU_STATMESSAGE"));
    // THUNDER has a row in the table but no set in this trigger file, and its entry therefore
    // stays null.
    EXPECT_EQ(sound_Named[sound_NamedIndex("THUNDER")], nullptr);
    // A name in two rows is found at its first; the table ends with "PROMOTION".
    EXPECT_EQ(sound_NamedIndex("WING_ROGER"), 63);
    EXPECT_STREQ(sound_NamedNames[68], "WING_ROGER");
    EXPECT_STREQ(sound_NamedNames[SOUND_NAMED - 1], "PROMOTION");
    EXPECT_EQ(dlgmgr_Count(), 1u);
    EXPECT_EQ(dlgmgr_TickRate(), 62);
    EXPECT_EQ(dlgmgr_VolumeCallback(), sound_DialogVolume);
    EXPECT_EQ(dlgmgr_TextCallback(), sound_DialogText);

    // Gives the unload a playing sound to stop; the mix at the end must contain nothing but zeros.
    sound_Play2D(set("PU_STATMESSAGE"));
    sound_UnloadMission();
    EXPECT_EQ(sound_MissionTriggerFile(), nullptr);
    EXPECT_EQ(sound_SecondTriggerFile(), nullptr);
    EXPECT_EQ(sound_Named[stat], nullptr);
    EXPECT_EQ(dlgmgr_Count(), 0u);
    EXPECT_EQ(dlgmgr_VolumeCallback(), nullptr);
    for (int16_t v : mix(300))
        ASSERT_EQ(v, 0);
}

TEST_F(SoundEvents, AMissionWithoutItsSecondFileOrDialogs)
{
    // No m2.dbf is written, so there are no dialogs to load and the dialog callbacks are not
    // installed.
    std::strcpy(game_StartSettings.missionFile, "m2.bms");
    loadMission(false);
    EXPECT_EQ(sound_SecondTriggerFile(), nullptr);
    EXPECT_EQ(dlgmgr_Count(), 0u);
    EXPECT_EQ(dlgmgr_VolumeCallback(), nullptr);
}

struct DialogCase {
    int32_t speech;
    uint32_t lineVolume;
    int32_t result;
    uint32_t volume;
};
// Speech level 0 refuses the line and leaves its volume alone. Otherwise the result is level x
// line volume / 256, as in 200 x 128 / 256 = 100. A line volume of 0 counts as full: 200 x 255 /
// 256 = 199.
const DialogCase kDialog[] = {{0, 200, 0, 200}, {200, 0, 1, 199}, {200, 128, 1, 100}, {255, 255, 1, 254}};
class SoundDialog : public SoundEvents, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(SoundDialog, LinesTakeTheSpeechVolume)
{
    const DialogCase& c = GetParam();
    config_Block.DialogueLevel = c.speech;
    DlgLineInfo line{};
    line.volume = c.lineVolume;
    // Arbitrary marks, so that the checks below can tell that an accepted line has its pan and
    // pitch overwritten.
    line.pan = 77;
    line.pitch = 5;
    EXPECT_EQ(sound_DialogVolume(&line), c.result);
    EXPECT_EQ(line.volume, c.volume);
    if (c.result) {
        EXPECT_EQ(line.pitch, 0x10000u);
        EXPECT_EQ(line.pan, 0u);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, SoundDialog, ::testing::ValuesIn(kDialog), [](const auto& i) {
    return test_CaseText(i.index, "speech%d_line%u", i.param.speech, i.param.lineVolume);
});

TEST_F(SoundEvents, SubtitlesBecomeChatLinesAndDialogsStartByNumber)
{
    // Empty and null texts must add no line to the chat history.
    sound_DialogText("");
    sound_DialogText(nullptr);
    const MsgList* chat = msg_GetList(MsgListKind::ChatHistory);
    EXPECT_EQ(chat->count, 0u);
    sound_DialogText("Hold the bridge.");
    ASSERT_EQ(chat->count, 1u);
    EXPECT_STREQ(chat->line[0].text, "Hold the bridge.");
    EXPECT_EQ(chat->line[0].colour, 0xFFFFFFFFu);
    DkDlgFile dialogs;
    dialogs.dialogs.push_back(DkDialog{"dlg007", {DkDlgLine{}}});
    const std::vector<uint8_t> b = dkdlg_Write(dialogs);
    ASSERT_EQ(dlgmgr_LoadBytes(b.data(), uint32_t(b.size()), nullptr), 1);
    // Number 0 stands for no dialog and starts nothing, while 7 is matched to the name "dlg007".
    sound_StartDialog(0);
    EXPECT_EQ(dlgmgr_PlayingCount(), 0u);
    sound_StartDialog(7);
    EXPECT_EQ(dlgmgr_IsPlaying(7), 1);
    dlgmgr_Free();
}

struct InterpolateCase {
    int32_t x, x0, x1, y0, y1, expect;
};
// Outside x0..x1 the nearer end value is used. Inside, the share is cut to a whole number before
// it is added: (11 - 10) x 2 / 3 = 0, so the result stays -1. With x0 equal to x1 nothing is
// written and the -99 remains.
const InterpolateCase kInterpolate[] = {
    {5, 10, 20, 100, 200, 100},  {25, 10, 20, 100, 200, 200}, {15, 10, 20, 100, 200, 150},
    {13, 10, 20, 200, 100, 170}, {11, 10, 13, -1, 1, -1},     {10, 10, 10, 7, 8, -99},
};
// Plain arithmetic without mission or mixer state, so it does not use the SoundEvents fixture.
class SoundInterpolate : public ::testing::TestWithParam<InterpolateCase> {};

TEST_P(SoundInterpolate, GivesTheValueBetween)
{
    const InterpolateCase& c = GetParam();
    int32_t r = -99;
    sound_Interpolate(&r, c.x, c.x0, c.x1, c.y0, c.y1);
    EXPECT_EQ(r, c.expect);
}
INSTANTIATE_TEST_SUITE_P(Cases, SoundInterpolate, ::testing::ValuesIn(kInterpolate), [](const auto& i) {
    return test_CaseText(i.index, "x%d_%d_%d", i.param.x, i.param.x0, i.param.x1);
});

TEST_F(SoundEvents, ASetsRangeInWorldUnits)
{
    loadMission();
    // The file holds whole units and the function returns 16.16, so 50 becomes 50 * U. A null set
    // has range 0.
    EXPECT_EQ(sound_GetRange(set("NEAR")), 50 * U);
    EXPECT_EQ(sound_GetRange(nullptr), 0);
}

} // namespace
