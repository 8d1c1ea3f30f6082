// Animation maps: names, loading, variants, blends, queues and motion.
#include "world/anim/animmap.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkbones.h"
#include "world/objects/dcb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the animation maps from the outside, using small clips and map texts written to a
// temporary folder. The name tests need no setup. The Maps fixture supplies the failsafe clip and
// an initialised module for the loading tests, and Play adds one loaded map with an attached
// object. The playing tests then write the requested id to moveState or a queued one to
// classNumber, run updates through step, and compare the state, the motion and the event bits.
struct NameCase {
    const char* name;
    AnimId id;
};
class NameToId : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameToId, gives_the_id_of_the_table)
{
    EXPECT_EQ(animmap_NameToId(GetParam().name), GetParam().id) << GetParam().name;
}

// The list pairs names that share an id, such as anim_idle and anim_wpn_idle, with the edges of
// numbered runs: anim_damage_2 is known and anim_damage_3 is not. A name without its prefix, a
// bare prefix and an empty name all give -1.
INSTANTIATE_TEST_SUITE_P(
    Names, NameToId,
    ::testing::Values(NameCase{"ANIM_RESET", 0}, NameCase{"anim_idle", 1}, NameCase{"anim_wpn_idle", 1},
                      NameCase{"anim_wpn_switchrank", 8}, NameCase{"anim_idle_10", 10}, NameCase{"anim_idle_prone", 12},
                      NameCase{"anim_damage_2", 47}, NameCase{"anim_damage_3", -1}, NameCase{"anim_attack_14", 32},
                      NameCase{"anim_attack_15", -1}, NameCase{"anim_run_forwardleft", 44},
                      NameCase{"anim_walk_forward", 64}, NameCase{"anim_walk_crouch_back", 76},
                      NameCase{"anim_walk_prone_forwardleft", 87}, NameCase{"anim_out_of_ground", 128},
                      NameCase{"anim_emplaced", 157}, NameCase{"anim_death_bullet_hip_forward", 168},
                      NameCase{"anim_death_bullet_leftfoot_left", 227}, NameCase{"anim_death_grenade_left", 231},
                      NameCase{"anim_crawl_die", 235}, NameCase{"anim_climb_left", 36}, NameCase{"idle", -1},
                      NameCase{"", -1}, NameCase{"anim_", -1}));

// Lookup by name and display are separate tables: id 11 has a name but no display entry. Display
// names drop the anim_ prefix, and -1 must give the placeholder rather than index the table.
TEST(IdToName, uses_the_display_table)
{
    EXPECT_STREQ(animmap_IdToName(64), "walk_forward");
    EXPECT_STREQ(animmap_IdToName(45), "?unlisted?");
    EXPECT_STREQ(animmap_IdToName(0), "reset");
    EXPECT_STREQ(animmap_IdToName(68), "walk_back");
    EXPECT_STREQ(animmap_IdToName(235), "crawl_die");
    EXPECT_STREQ(animmap_IdToName(227), "death_bullet_leftfoot_left");
    EXPECT_STREQ(animmap_IdToName(11), "?unlisted?"); // idle_crouch is not shown
    EXPECT_STREQ(animmap_IdToName(-1), "?unlisted?");
}

class Maps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        // Has to exist before animmap_Init, which loads the failsafe bones.
        clip("failsafe.bad", dkbones_Swing(1, 30, 0, 0, 0, 0, true));
        animmap_Init();
        ASSERT_NE(animmap_Failsafe(), nullptr);
    }
    void TearDown() override
    {
        animmap_FreeAll();
        EXPECT_EQ(animmap_FirstMap(), nullptr);
    }
    void clip(const std::string& name, const DkBonesClip& c) { dir.write(name, dkbones_Build(c)); }
    void map(const std::string& name, const std::string& text, uint32_t seed = 0)
    {
        dir.write(name, dkdef_Build(text, seed));
    }
    TempDir dir{"anim"};
};

TEST_F(Maps, a_map_loads_once_and_is_found_by_name_afterwards)
{
    clip("stand.bad", dkbones_Swing(2, 30, 0, 10, 0, 1, true));
    // The unknown animation name is skipped without failing the load, which is why two clips are
    // counted below. The extension .xyz is replaced by .bad, so the third line finds the same
    // bones file as the first.
    map("guy.adm",
        dkbones_AdmText({{"anim_reset", {"stand"}}, {"anim_bogus", {"stand"}}, {"anim_idle", {"stand.xyz"}}}));
    AnimState* s = nullptr;
    EXPECT_EQ(animmap_Load("guy.3di", 0, &s), 0);
    ASSERT_NE(s, nullptr);
    AnimMap* m = animmap_FirstMap();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "guy.adm");
    EXPECT_EQ(m->clipCount, 2u);
    ASSERT_NE(m->slots[0], nullptr);
    EXPECT_STREQ(m->slots[0]->name, "stand.bad");
    // Both clips share one loaded file; empty slots play animation 0.
    EXPECT_EQ(m->slots[1]->bones, m->slots[0]->bones);
    EXPECT_EQ(m->slots[200], m->slots[0]);
    EXPECT_EQ(s->current, 0);
    EXPECT_EQ(s->channel.a.bones, m->slots[0]->bones);
    AnimState* again = nullptr;
    // Neither case nor the missing extension matters: GUY leads to the known guy.adm, and the load
    // returns its existing state instead of adding a map.
    EXPECT_EQ(animmap_Load("GUY", 0, &again), 1);
    EXPECT_EQ(again, s);
    EXPECT_EQ(animmap_MapCount(), 1);
}

TEST_F(Maps, a_scrambled_map_reads_with_its_key)
{
    clip("stand.bad", dkbones_Swing(1, 30, 0, 10, 0, 1, true));
    map("keyed.adm", dkbones_AdmText({{"anim_reset", {"stand"}}}), 0x2B7E1516u);
    // The key has to equal the seed the file was built with.
    EXPECT_EQ(animmap_Load("keyed", 0x2B7E1516u, nullptr), 0);
    ASSERT_NE(animmap_FirstMap(), nullptr);
    EXPECT_STREQ(animmap_FirstMap()->slots[0]->name, "stand.bad");
}

TEST_F(Maps, a_missing_map_holds_the_failsafe_clip_and_says_so)
{
    AnimState* s = nullptr;
    // Although the result is -1, a map and a state exist afterwards, so the caller can play the
    // failsafe clip.
    EXPECT_EQ(animmap_Load("nobody", 0, &s), -1);
    AnimMap* m = animmap_FirstMap();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->slots[0]->name, "failsafe.bad");
    EXPECT_EQ(m->slots[0]->bones, animmap_Failsafe());
    EXPECT_EQ(s->channel.a.bones, animmap_Failsafe());
}

TEST_F(Maps, a_missing_bones_file_takes_the_failsafe_bones)
{
    map("lost.adm", dkbones_AdmText({{"anim_reset", {"gone.bad"}}}));
    // Still 0: the result tells about reading the map, not about the bones files it names.
    EXPECT_EQ(animmap_Load("lost", 0, nullptr), 0);
    EXPECT_STREQ(animmap_FirstMap()->slots[0]->name, "failsafe.bad");
    EXPECT_EQ(animmap_FirstMap()->slots[0]->bones, animmap_Failsafe());
}

TEST_F(Maps, an_object_attaches_only_to_a_map_with_animation_0)
{
    dcb o{};
    animmap_AttachDcb(&o); // nothing loaded yet
    EXPECT_EQ(o.anim, nullptr);
    clip("walk.bad", dkbones_Swing(1, 30, 0, 10, 0, 1, true));
    // Only a walking animation is listed, so slot 0 stays empty and there is nothing to start the
    // object on.
    map("noreset.adm", dkbones_AdmText({{"anim_walk_forward", {"walk"}}}));
    animmap_Load("noreset", 0, nullptr);
    animmap_AttachDcb(&o);
    EXPECT_EQ(o.anim, nullptr);
}

// Plays one map with a resting clip, two walking variants and a one-shot. The slash in the idle
// line starts a comment, so shoot is not a third variant.
class Play : public Maps {
protected:
    void SetUp() override
    {
        Maps::SetUp();
        // A looping rest clip of 64 updates, two walking variants, a one-shot.
        DkBonesClip rest = dkbones_Swing(2, 31, 0, 5, 0, 1.0f, true);
        DkBonesClip walkA = dkbones_Swing(2, 31, 0, 30, 0.25f, 1.5f, true);
        DkBonesClip walkB = dkbones_Swing(3, 31, 1, 30, 0.5f, 1.5f, true);
        DkBonesClip shoot = dkbones_Swing(2, 6, 2, 30, 0, 1.0f, false);
        // Only this key of walka carries an event, which lets a test tell when it was sampled.
        walkA.keys[1].events = 0x40;
        clip("rest.bad", rest);
        clip("walka.bad", walkA);
        clip("walkb.bad", walkB);
        clip("shoot.bad", shoot);
        map("man.adm",
            dkbones_AdmText({{"anim_reset", {"rest"}},
                             {"anim_idle", {"walka", "walkb", "/", "shoot"}},
                             {"anim_attack", {"shoot"}}}));
        ASSERT_EQ(animmap_Load("man", 0, &s), 0);
        animmap_AttachDcb(&o);
        // The first object to attach takes over the state that the load created; later objects get
        // new ones.
        ASSERT_EQ(o.anim, s);
    }
    void TearDown() override
    {
        // Frees s, so the object is detached while its map still exists.
        animmap_DetachDcb(&o);
        Maps::TearDown();
    }
    AnimMotion step()
    {
        AnimMotion m{};
        animmap_UpdateDcb(&m, s, &o);
        return m;
    }
    dcb o{};
    AnimState* s = nullptr;
};

TEST_F(Play, the_first_update_after_attaching_has_no_vertical_change)
{
    // The rest clip's height of 1.0 becomes 65536. With no earlier height to compare, the vertical
    // change is 0 instead of a jump of the whole body height.
    AnimMotion m = step();
    EXPECT_EQ(m.vertical, 0);
    EXPECT_EQ(m.height, 65536);
    EXPECT_EQ(m.step, 8192 + 32768);
    EXPECT_EQ(m.forward, 0);
}

TEST_F(Play, a_new_requested_id_blends_over_eight_updates_and_moves_the_body)
{
    // Records the resting height of 65536, so the next update has something to measure its
    // vertical change against.
    step();
    o.moveState = 1;
    AnimMotion m = step();
    EXPECT_EQ(s->current, 1);
    // The newest variant plays first: "walkb" was added last.
    EXPECT_STREQ(s->clip->name, "walkb.bad");
    EXPECT_NE(s->channel.b.bones, nullptr);
    // Mixed an eighth of the way: forward 0.5 x 32768 x 1/8, height 1 + 0.5/8.
    EXPECT_EQ(m.forward, 2048);
    EXPECT_EQ(m.height, 65536 + 4096);
    EXPECT_EQ(m.vertical, 4096);
    // Together with the update above this makes eight, after which channel b is empty and a plays
    // the new clip alone.
    for (int i = 0; i < 7; i++)
        step();
    EXPECT_EQ(s->channel.b.bones, nullptr);
    EXPECT_EQ(s->channel.a.bones, s->bones);
    m = step();
    // Unmixed values of walkb: 0.5 x 32768 = 16384 forward and 1.5 x 65536 = 98304 in height.
    EXPECT_EQ(m.forward, 16384);
    EXPECT_EQ(m.height, 98304);
}

TEST_F(Play, two_variants_take_turns_at_each_wrap)
{
    o.moveState = 1;
    step();
    const char* first = s->clip->name;
    std::vector<std::string> seen{first};
    // A 31-frame clip at 30 frames a second runs 64 updates.
    for (int i = 0; i < 200; i++) {
        // 200 updates cover three runs of 64, enough for the ring of two to come round to walkb
        // again.
        step();
        if (seen.back() != s->clip->name)
            seen.push_back(s->clip->name);
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "walkb.bad");
    EXPECT_EQ(seen[1], "walka.bad");
    EXPECT_EQ(seen[2], "walkb.bad");
}

TEST_F(Play, a_queued_id_waits_for_the_clip_to_finish_and_stops_its_looping)
{
    o.moveState = 19; // the one-shot
    // Nine updates finish the blend of eight while the shot, 6 of 31 frames or about 13 updates
    // long, is still running.
    for (int i = 0; i < 9; i++)
        step();
    EXPECT_EQ(s->current, 19);
    o.classNumber = 0; // nothing queued: the clip finishes and holds
    for (int i = 0; i < 20; i++)
        step();
    EXPECT_TRUE(s->channel.a.flags & BONE_FINISHED);
    EXPECT_EQ(animmap_LastEvent, 0u);
    // Taking a queued id needs two updates: the first moves classNumber into moveState and clears
    // the queue, the second sees the new request and switches.
    o.classNumber = 1;
    step();
    EXPECT_EQ(o.moveState, 1);
    EXPECT_EQ(o.classNumber, 0);
    step();
    EXPECT_EQ(s->current, 1);

    // A looping clip stops looping as soon as something is queued.
    for (int i = 0; i < 10; i++)
        step();
    // Queuing removes the loop flag in the same update, so the clip ends at its next end instead
    // of wrapping. The counter in the loop below keeps a failure from hanging the test.
    o.classNumber = 19;
    step();
    EXPECT_EQ(s->channel.a.flags & 0xFFFF, 0u);
    int n = 0;
    while (o.moveState != 19 && n++ < 200)
        step();
    EXPECT_LE(n, 66); // within one run of the 64-update clip
}

TEST_F(Play, event_bits_come_from_the_key_sampled)
{
    animmap_SetAnim(s, 1);
    EXPECT_EQ(s->channel.b.bones, nullptr); // at once, no blend
    // The request has to agree with the animation set directly, otherwise the next update would
    // switch back to animation 0.
    o.moveState = 1;
    // Find "walka" (key 1 carries 0x40) and play into its second key.
    if (std::string(s->clip->name) != "walka.bad")
        animmap_SetAnim(s, 1);
    ASSERT_STREQ(s->clip->name, "walka.bad");
    uint32_t events = 0;
    // 25 updates cover about 12 of the 31 frames. The bits are gathered because each update
    // overwrites animmap_LastEvent.
    for (int i = 0; i < 25; i++) {
        step();
        events |= animmap_LastEvent;
    }
    EXPECT_TRUE(events & 0x40);
}

TEST_F(Play, objects_of_one_map_get_their_own_states_and_detach_cleanly)
{
    dcb other{};
    // The loaded state already belongs to o, so this object needs one of its own; both point to
    // the same slots and therefore share the variants.
    animmap_AttachDcb(&other);
    ASSERT_NE(other.anim, nullptr);
    EXPECT_NE(other.anim, s);
    EXPECT_EQ(other.anim->slots, s->slots);
    animmap_DetachDcb(&other);
    EXPECT_EQ(other.anim, nullptr);
    animmap_DetachDcb(&other); // a second time does nothing
}

TEST_F(Play, a_later_init_restarts_every_state_on_animation_0)
{
    o.moveState = 1;
    // Long enough to complete the blend, so channel a is playing a walking clip before the
    // restart.
    for (int i = 0; i < 20; i++)
        step();
    animmap_Init();
    // The state itself survives the second init: s is still valid and only its clip and time are
    // reset.
    EXPECT_EQ(s->channel.a.bones, s->slots[0]->bones);
    EXPECT_FLOAT_EQ(s->channel.a.time, 0.0f);
}

} // namespace
