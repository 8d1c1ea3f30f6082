// Persons: the animation switching rule, death and dead bodies, water, the
// seat operations, placing anew, knockback and mounting by mission id.
#include "audio/mixer/audiomgr.h"
#include "audio/mixer/audiomgr_sound.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/config.h"
#include "net/netgame.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/audio_start.h"
#include "testsupport/mission.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkbones.h"
#include "tools/datakit/lwf.h"
#include "tools/datakit/sound.h"
#include "world/anim/animmap.h"
#include "world/objects/obj_move.h"
#include "world/objects/person.h"
#include "world/player/player.h"

#include <cmath>

namespace {

struct SwitchCase {
    int32_t requested, chosen;
    bool org1;
    int32_t wantRequested, wantQueued;
};

TEST(PersonAnims, the_switching_rule_switches_at_once_or_queues)
{
    const SwitchCase cases[] = {
        {64, 1, false, 1, 0},                               // leaving a walk switches
        {68, 1, false, 68, 1},                              // 68 is a walk only for org1
        {68, 1, true, 1, 0},       {142, 64, false, 64, 0}, // leaving a jog
        {37, 134, false, 37, 134},                          // run to run queues
        {37, 20, false, 20, 0},                             // run to attack switches
        {1, 2, false, 1, 2},                                // idle to idle queues
        {1, 137, false, 137, 0},                            // 137 is not in the idle set it may go to
        {20, 14, false, 14, 0},                             // into a fall
        {14, 20, false, 20, 0},                             // out of a fall
        {20, 200, false, 200, 0},                           // a death
        {20, 150, false, 20, 150}, {20, 150, true, 150, 0}, {145, 20, true, 20, 0}, {20, 21, false, 20, 21},
    };
    for (const SwitchCase& c : cases) {
        dcb p{};
        p.moveState = c.requested;
        person_ChooseAnim(&p, c.chosen, c.org1);
        EXPECT_EQ(p.moveState, c.wantRequested) << c.requested << " -> " << c.chosen << " org1 " << c.org1;
        EXPECT_EQ(p.classNumber, c.wantQueued) << c.requested << " -> " << c.chosen << " org1 " << c.org1;
    }
}

TEST(PersonAnims, walk_to_walk_keeps_the_walk_queued)
{
    // Both ids are walks: no rule switches, so the choice waits for the clip to end.
    dcb p{};
    p.moveState = 64;
    person_ChooseAnim(&p, 133, false);
    EXPECT_EQ(p.moveState, 64);
    EXPECT_EQ(p.classNumber, 133);
}

class Persons : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        dir.write("items.def",
                  dkitems_Build(
                      {{"DUMMY", {"id 100000"}},
                       {"SOLDIER",
                        {"id 101000", "type person", "hp 10", "attrib: Aidata", "deathtime 2", "move_function org1"}},
                       {"CORPSE",
                        {"id 101001", "type person", "hp 10", "attrib: Aidata LeaveCorpse", "deathtime 2",
                         "move_function org1"}},
                       {"SEAT", {"id 102000", "type vehicle", "hp 10"}},
                       {"STEPPER",
                        {"id 101002", "type person", "hp 10", "attrib: Aidata", "deathtime 2", "move_function org1",
                         "SSLFootGND LSTEP", "SSRFootGND RSTEP", "SSFootWater WSTEP"}}},
                      0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        sky_WaterLevel = 0;
        obj_Frozen = 0;
    }
    void TearDown() override
    {
        sky_WaterLevel = 0;
        World::TearDown();
    }
    dcb* make(int32_t id, Fixed16 z = 0)
    {
        dcb t{};
        t.item = static_cast<uint32_t>(items_FindById(id));
        t.pos.pos = {0, 0, z};
        dcb* o = dcb_Alloc(&t);
        EXPECT_NE(o, nullptr);
        EXPECT_EQ(items_BindObject(o), 0);
        if (!o->aidata)
            bms_AllocAidata(o);
        return o;
    }
    // A person of the item with the map "walker": standing still, or walking by the clip.
    dcb* walker(int32_t id, const DkBonesClip& walk)
    {
        dir.write("failsafe.bad", dkbones_Build(dkbones_Swing(1, 30, 0, 0, 0, 0, true)));
        dir.write("stand.bad", dkbones_Build(dkbones_Swing(1, 30, 0, 0, 0, 0, true)));
        dir.write("walk.bad", dkbones_Build(walk));
        dir.write("walker.adm",
                  dkdef_Build(dkbones_AdmText({{"anim_reset", {"stand"}}, {"anim_walk_forward", {"walk"}}}), 0));
        animmap_Init();
        EXPECT_EQ(animmap_Load("walker", 0, nullptr), 0);
        dcb* p = make(id, 0);
        animmap_AttachDcb(p);
        return p;
    }
};

TEST_F(Persons, a_person_killed_in_water_lies_drowned_whatever_its_hit_picked)
{
    dcb* p = make(1000);
    p->flags |= PERSON_IN_WATER;
    p->deathAnim = 170; // picked by the hit
    p->lastAttacker = 9;
    p->hp = 0;
    person_UpdateOrg1(p);
    EXPECT_TRUE(p->flags & DCB_DEAD);
    EXPECT_EQ(p->moveState, ANIM_DEATH_DROWN);
    EXPECT_EQ(p->classNumber, 0);
    EXPECT_EQ(p->deathAnim, 0);
    EXPECT_EQ(p->lastAttacker, 9u); // a hit's pick keeps its attacker
    // "deathtime 2": 2 x 62 + 62 updates, one already counted by the first dead update.
    EXPECT_EQ(p->markerWait, 2 * 62 + 62 - 1);
}

TEST_F(Persons, death_leaves_the_seat_and_clears_the_seated_and_flying_flags)
{
    dcb* p = make(1000);
    dcb* seat = make(2000);
    ASSERT_EQ(person_TakeSeat(p, seat, 1), 1);
    p->aidata->flags |= PERSON_FLIES;
    p->hp = 0;
    person_UpdateOrg1(p);
    EXPECT_EQ(person_GetSeat(p), nullptr);
    EXPECT_EQ(p->aidata->flags & (PERSON_SEATED | PERSON_FLIES), 0u);
}

TEST_F(Persons, a_dead_body_counts_down_unless_its_item_leaves_a_corpse)
{
    dcb* body = make(1000);
    dcb* corpse = make(1001);
    body->hp = corpse->hp = 0;
    person_UpdateOrg1(body);
    person_UpdateOrg1(corpse);
    const int32_t b0 = body->markerWait, c0 = corpse->markerWait;
    for (int i = 0; i < 10; ++i) {
        person_UpdateOrg1(body);
        person_UpdateOrg1(corpse);
    }
    EXPECT_EQ(body->markerWait, b0 - 10);
    EXPECT_EQ(corpse->markerWait, c0);
    // A body blown apart counts down even so, from deathtime - 61, and has no lives left.
    dcb* torn = make(1001);
    torn->brokenParts = 1;
    torn->hp = 0;
    person_UpdateOrg1(torn);
    EXPECT_EQ(torn->markerWait, 2 * 62 + 62 - 61 - 1);
    EXPECT_EQ(person_Lives(torn), 0);
}

TEST_F(Persons, a_soldier_killed_keeps_no_countdown)
{
    dcb* p = make(1000);
    p->markerWait = 55;
    p->hp = -3;
    person_UpdateOrg0(p);
    EXPECT_TRUE(p->flags & DCB_DEAD);
    EXPECT_EQ(p->markerWait, 55);
}

TEST_F(Persons, a_person_in_water_floats_at_the_surface_wave)
{
    sky_WaterLevel = 5 * 65536;
    dcb* p = make(1000, 2 * 65536);
    p->pos.pos.x = 3 * 65536;
    p->pos.pos.y = 65536;
    // Find an update of the ground step (every fourth of the phase).
    for (int i = 0; i < 4 && !(p->flags & PERSON_IN_WATER); ++i) {
        obj_WorldUpdateCounter = static_cast<uint32_t>(i);
        person_UpdateOrg0(p);
    }
    ASSERT_TRUE(p->flags & PERSON_IN_WATER);
    const int32_t ph = ((p->pos.pos.x + p->pos.pos.y) >> 12) + 4 * static_cast<int32_t>(obj_WorldUpdateCounter);
    const int32_t wave = static_cast<int32_t>(1224.0 * std::sin(ph * 3.1 / 256.0));
    EXPECT_EQ(p->pos.pos.z, 5 * 65536 - 0x400 + wave);
    EXPECT_FALSE(p->flags & PERSON_FALLING);
}

TEST_F(Persons, seats_are_taken_once_and_left_only_from_the_seat_ridden)
{
    dcb* p = make(1000);
    dcb* a = make(2000);
    dcb* b = make(2000);
    EXPECT_EQ(person_TakeSeat(nullptr, a, 1), 0);
    EXPECT_EQ(person_TakeSeat(p, a, 2), 1);
    EXPECT_EQ(person_GetSeat(p), a);
    EXPECT_EQ(person_SeatIndex(p), 2);
    EXPECT_TRUE(p->aidata->flags & PERSON_SEATED);
    EXPECT_EQ(person_TakeSeat(p, b, 1), 0); // already riding
    EXPECT_EQ(person_LeaveSeat(p, b), 0);
    EXPECT_EQ(person_LeaveSeat(p, a), 1);
    EXPECT_EQ(person_GetSeat(p), nullptr);
    EXPECT_EQ(person_SeatIndex(p), 0);
    EXPECT_FALSE(p->aidata->flags & PERSON_SEATED);
    dcb bare{};
    EXPECT_EQ(person_TakeSeat(&bare, a, 1), 0); // no Aidata block
}

TEST_F(Persons, a_person_placed_anew_without_a_rise_animation_starts_in_idle_2)
{
    dcb* p = make(1000);
    p->pos.pos = {7 * 65536, 8 * 65536, 9 * 65536};
    p->pos.ang[0] = 0x40000000u;
    person_Appear(p);
    EXPECT_EQ(p->moveState, ANIM_IDLE_2);
    const uint32_t* home = person_Home(p);
    EXPECT_EQ(home[0], 7u * 65536);
    EXPECT_EQ(home[1], 8u * 65536);
    EXPECT_EQ(home[2], 9u * 65536);
    EXPECT_EQ(home[3], 0x40000000u);
}

// A soldier driven along a line by the test: it walks with its clip's motion
// along its body yaw, floats once it reaches the water, drowns when killed
// there and its body stays ("org0").
TEST_F(Persons, a_walking_soldier_enters_water_dies_and_leaves_a_body)
{
    dcb* p = walker(1000, dkbones_Swing(1, 30, 0, 20, 0.05f, 0, true));
    ASSERT_NE(p->anim, nullptr);
    ASSERT_TRUE(person_AnimDefined(p, 64));
    p->pos.ang[0] = p->prevPos.ang[0] = p->desiredHeading = 0x40000000u; // body faces +y, and turns nowhere
    p->moveState = 64;
    sky_WaterLevel = -0x80000; // the ground here is above the water
    Fixed16 y = p->pos.pos.y;
    for (uint32_t u = 0; u < 40; ++u) {
        obj_WorldUpdateCounter = u;
        person_UpdateOrg0(p);
        EXPECT_GE(p->pos.pos.y, y) << u;
        y = p->pos.pos.y;
    }
    EXPECT_GT(p->pos.pos.y, 40 * 0x400); // walked forward
    EXPECT_NEAR(p->pos.pos.x, 0, 64);    // along the body yaw only
    EXPECT_FALSE(p->flags & PERSON_IN_WATER);
    // The water rises over it: on the next ground step it floats.
    sky_WaterLevel = 0x80000;
    for (uint32_t u = 40; u < 44; ++u) {
        obj_WorldUpdateCounter = u;
        person_UpdateOrg0(p);
    }
    EXPECT_TRUE(p->flags & PERSON_IN_WATER);
    EXPECT_NEAR(p->pos.pos.z, 0x80000 - 0x400, 1224);
    // Killed in the water: it drowns, and the soldier's body stays.
    p->hp = 0;
    for (uint32_t u = 44; u < 300; ++u) {
        obj_WorldUpdateCounter = u;
        person_UpdateOrg0(p);
    }
    EXPECT_TRUE(p->flags & DCB_DEAD);
    EXPECT_EQ(p->moveState, ANIM_DEATH_DROWN);
    EXPECT_NE(p->item, 0u);
    animmap_DetachDcb(p);
    animmap_FreeAll();
}

// The walk clip's cues step with the left and then the right foot on the ground;
// in the water every step is the water step. Each sound starts on a mixer channel.
// A stand-alone AI person on a client: it decides nothing, so it walks as the test
// sets it walking.
TEST_F(Persons, a_walking_soldier_steps_with_its_foot_sounds_and_splashes_in_water)
{
    // Put back whatever the test changes, even when it stops early.
    struct Restore {
        int32_t local = player_State.localPlayer, sfx = config_Block.SFXLevel, owns = net_OwnsSimulation;
        uint32_t layers = sndtrig_SetLayerMask(6);
        ~Restore()
        {
            animmap_FreeAll();
            sound_UnloadMission();
            audio_Shutdown();
            player_State.localPlayer = local;
            config_Block.SFXLevel = sfx;
            sndtrig_SetLayerMask(layers);
            net_OwnsSimulation = owns;
        }
    } restore;
    net_OwnsSimulation = 0;
    test_StartQuietAudio();
    DkLwf lwf;
    for (uint32_t i = 0; i < 3; ++i)
        lwf.entries.push_back(
            DkLwfEntry{"t" + std::to_string(i), 0,
                       dksound_WriteAud1(dksound_Tone(22050, 20000, 300 + 200 * i, 9000), 1, AUDIO_RATE_22050, 0), ""});
    for (uint32_t i = 0; i < 3; ++i) {
        DkLwfSet set;
        set.name = i == 0 ? "LSTEP" : i == 1 ? "RSTEP" : "WSTEP";
        set.range = 2000;
        DkLwfLayer layer;
        layer.flags = 7;
        layer.members.push_back(DkLwfMember{i});
        set.layers.push_back(layer);
        lwf.sets.push_back(set);
    }
    const std::vector<uint8_t> bytes = dklwf_Write(lwf);
    dir.write("steps.lwf", bytes);
    sound_LoadMission("steps.lwf", nullptr);
    ASSERT_NE(sound_MissionTriggerFile(), nullptr);
    items_ResolveSounds();
    player_State.localPlayer = 1;
    config_Block.SFXLevel = 255;
    const GameVector here{0, 0, 0};
    sound_SetListener(&here, 0);
    sound_SetListener(&here, 0);

    DkBonesClip walk = dkbones_Swing(1, 30, 0, 20, 0.05f, 0, true);
    ASSERT_GE(walk.keys.size(), 3u);
    walk.keys[1].events = 0x1; // left foot down
    walk.keys[2].events = 0x2; // right foot down
    dcb* p = walker(1002, walk);
    ASSERT_NE(p->anim, nullptr);
    p->pos.ang[0] = p->prevPos.ang[0] = p->desiredHeading = 0x40000000u;
    p->moveState = 64;
    SndTrigFile* file = sound_MissionTriggerFile();
    const auto playing = [&](const char* entry) {
        const AudioSound* s = sndtrig_GetSample(entry, file);
        for (uint32_t ch = 10; ch < 24; ++ch)
            if (s && audio_IsPlaying((uint32_t(reinterpret_cast<uintptr_t>(s)) & ~63u) + ch))
                return true;
        return false;
    };
    sky_WaterLevel = -0x80000;
    bool left = false, right = false;
    for (uint32_t u = 0; u < 80 && !(left && right); ++u) {
        obj_WorldUpdateCounter = u;
        person_UpdateOrg1(p);
        if (playing("t1")) {
            EXPECT_TRUE(left) << "the right foot came first at update " << u;
        }
        left = left || playing("t0");
        right = right || playing("t1");
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_FALSE(playing("t2")) << "no splash on dry ground";
    audio_StopAll();
    sky_WaterLevel = 0x80000;
    bool splash = false;
    for (uint32_t u = 80; u < 200 && !splash; ++u) {
        obj_WorldUpdateCounter = u;
        person_UpdateOrg1(p);
        splash = playing("t2");
    }
    EXPECT_TRUE(p->flags & PERSON_IN_WATER);
    EXPECT_TRUE(splash);
    EXPECT_FALSE(playing("t0") || playing("t1")) << "in the water no ground step";
    animmap_DetachDcb(p);
}

struct PushCase {
    uint8_t kind;
    Fixed16 bx, by;
    Fixed16 vx, vy, vz;
};

TEST(Knockback, pushes_away_from_the_blast_point_by_kind)
{
    math_InitSinTable();
    const PushCase cases[] = {
        {0, -65536, 0, 0, 0, 0},       {2, -65536, 0, 9216, 0, 0}, // blast behind along x: pushed along +x
        {1, -65536, 0, 9216, 0, 5120}, {2, 0, 65536, 0, -9216, 0}, // blast at +y: pushed along -y
        {3, -65536, 0, 0, 0, 0},
    };
    for (const PushCase& c : cases) {
        dcb o{};
        obj_Knockback(&o, 3, c.kind, c.bx, c.by, 0);
        EXPECT_EQ(person_SecondaryAnim(&o), 3);
        EXPECT_NEAR(o.velocity.x, c.vx, 1) << int(c.kind);
        EXPECT_NEAR(o.velocity.y, c.vy, 1) << int(c.kind);
        EXPECT_EQ(o.velocity.z, c.vz) << int(c.kind);
    }
}

TEST(NoteHit, raises_the_cover_and_alert_timers_while_they_are_low)
{
    dcb p{};
    obj_NoteHit(&p, nullptr);
    EXPECT_EQ(person_CoverTimer(&p), 2);
    EXPECT_EQ(person_AlertTimer(&p), 10);
    obj_NoteHit(&p, nullptr);
    obj_NoteHit(&p, nullptr);
    EXPECT_EQ(person_CoverTimer(&p), 2);
    EXPECT_EQ(person_AlertTimer(&p), 30);
    obj_NoteHit(&p, nullptr);
    EXPECT_EQ(person_AlertTimer(&p), 30);
}

TEST_F(Persons, mounting_by_mission_id_takes_the_first_match_in_pool_1)
{
    dcb* p = make(1000);
    dcb* a = make(2000);
    dcb* b = make(2000);
    a->missionId = 40;
    b->missionId = 41;
    const int32_t ib = dcb_Index(b) - DCB_POOL_BASE[1];
    EXPECT_EQ(obj_SetMountById(p, 41), ib);
    EXPECT_EQ(person_GetSeat(p), b);
    EXPECT_EQ(obj_SetMountById(p, 99), dcb_Pools.count[1]);
    EXPECT_EQ(person_GetSeat(p), b); // nothing changes
    EXPECT_EQ(obj_SetMountById(p, 0), 0);
    EXPECT_EQ(person_GetSeat(p), nullptr);
}

} // namespace
