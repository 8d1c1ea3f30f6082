/*
 * Checks the object records and their fixed pools through the World fixture: tests build records
 * from item ids or by hand, then call the dcb_ functions on them and look at the result.
 * Allocation, counts and freeing come first, then Aidata blocks, hit points, model choice,
 * carrying, spawn points and the mission reset. The pools, the Aidata blocks and the net_ settings
 * are shared globals, so exact counts and slot numbers hold only from an empty world. Positions
 * are fixed point, 65536 to a unit.
 */
#include "ai/persons/aictl.h"
#include "testsupport/mission.h"

#include "foundation/math/fixmath.h"
#include "world/objects/obj_move.h"

#include <cstring>

using namespace worldtest;

namespace {

// Gives a distinct non-null address to compare and nothing more. No model stands behind it, so it
// may go only to code that passes the pointer on without reading through it; n runs from 0 to 3.
ModelRecord* fakeModel(int n)
{
    static uint64_t models[4];
    return reinterpret_cast<ModelRecord*>(&models[n]);
}

// Hashes every byte of the pool, unused records included, so a stray write shows even when the
// pool's count stays the same.
uint64_t poolSum(int32_t pool)
{
    const auto* p = reinterpret_cast<const uint8_t*>(dcb_Pools.pool[pool]);
    uint64_t sum = 0;
    for (size_t i = 0; i < sizeof(dcb) * DCB_POOL_SIZE[pool]; ++i)
        sum = sum * 31 + p[i];
    return sum;
}

TEST_F(World, pools_lie_one_after_the_other_from_their_index_bases)
{
    for (int32_t p = 0; p < DCB_POOLS; ++p) {
        EXPECT_EQ(dcb_Index(dcb_Pools.pool[p]), DCB_POOL_BASE[p]);
        EXPECT_EQ(dcb_PoolOf(dcb_Pools.pool[p] + DCB_POOL_SIZE[p] - 1), p);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(dcb_Pools.pool[p]) % 8, 0u);
    }
    // 3168 is the index base of pool 4, so the lookup must land on that pool's first record and
    // not run off the end of pool 3.
    EXPECT_EQ(dcb_FromIndex(3168), dcb_Pools.pool[4]);
    EXPECT_EQ(dcb_FromIndex(DCB_TOTAL), nullptr);
    dcb outside{};
    EXPECT_EQ(dcb_Index(&outside), -1);
}

TEST_F(World, items_go_to_the_pool_of_their_type)
{
    EXPECT_EQ(dcb_PoolOf(make(1000)), 0);
    EXPECT_EQ(dcb_PoolOf(make(2000)), 1);
    EXPECT_EQ(dcb_PoolOf(make(4130)), 1);
    EXPECT_EQ(dcb_PoolOf(make(3000)), 2);
    EXPECT_EQ(make(6013), nullptr);
    EXPECT_EQ(make(8000), nullptr);
    dcb none{};
    EXPECT_EQ(dcb_Alloc(&none), nullptr);
}

TEST_F(World, the_257th_person_gets_none_and_pool_1_is_untouched)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_NE(make(1001), nullptr) << i;
    // Pool 1 gets a record first, so that its bytes are not all zero and its count is not 0 when
    // the overflow is tried.
    make(2000);
    uint64_t before = poolSum(1);
    int32_t count1 = dcb_Pools.count[1];
    EXPECT_EQ(make(1001), nullptr);
    // A player needs a record of pool 0 too, so the full pool refuses it as well.
    EXPECT_EQ(dcb_SpawnPlayer(0, 0, 0, 1), nullptr);
    EXPECT_EQ(poolSum(1), before);
    EXPECT_EQ(dcb_Pools.count[1], count1);
    EXPECT_EQ(dcb_Pools.count[0], 256);
}

TEST_F(World, freeing_keeps_the_count_and_the_lowest_free_record_is_reused)
{
    dcb* a = make(2000);
    dcb* b = make(2000);
    make(2000);
    EXPECT_EQ(dcb_Pools.count[1], 3);
    dcb_Free(b);
    dcb_Free(a);
    // The count is a high-water mark, not the number of live records: it stays 3 with two slots
    // empty, so a walk up to it has to skip records whose item is 0.
    EXPECT_EQ(dcb_Pools.count[1], 3);
    EXPECT_EQ(a->item, 0u);
    EXPECT_EQ(a->playerSlot, -1);
    // b was freed before a, yet slot 0 comes back before slot 1: the order of freeing does not
    // matter.
    EXPECT_EQ(make(2000), a);
    EXPECT_EQ(make(2000), b);
    dcb_Free(nullptr);
}

TEST_F(World, allocation_marks_new_and_copies_the_template_aidata)
{
    dcb t = templ(1000, 5, 6, 7);
    Aidata source{};
    source.flags = 0x22;
    source.alert = 2;
    // The template's block names the template as owner; the copy must name the new record, while
    // flags and alert carry over.
    source.owner = &t;
    t.aidata = &source;
    dcb* o = dcb_Alloc(&t);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->isNew, 1);
    ASSERT_NE(o->aidata, nullptr);
    EXPECT_NE(o->aidata, &source);
    EXPECT_EQ(o->aidata->owner, o);
    EXPECT_EQ(o->aidata->flags, 0x22u);
    EXPECT_EQ(o->aidata->alert, 2);
    // Its own squad member, never the template's.
    ASSERT_NE(o->aidata->squadMember, nullptr);
    EXPECT_EQ(o->aidata->squadMember->owner, o);
    dcb_ClearNew(o);
    EXPECT_EQ(o->isNew, 0);
    dcb_Free(o);
    EXPECT_EQ(dcb_AidataInUse(), 0);
}

TEST_F(World, a_record_never_shares_the_aidata_block_of_its_template)
{
    dcb* owner = make(1000);
    dcb t = templ(2000);
    // The template borrows a block that belongs to another record. If the copy kept the pointer,
    // freeing the copy would release a block still in use by its owner.
    t.aidata = owner->aidata;
    dcb* copy = dcb_Alloc(&t);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->aidata, nullptr);
    dcb_Free(copy);
    EXPECT_EQ(owner->aidata->owner, owner);
}

TEST_F(World, full_aidata_pool_gives_none_and_clears_the_copied_record)
{
    dcb holders[AIDATA_POOL_SIZE];
    for (int i = 0; i < AIDATA_POOL_SIZE; ++i)
        ASSERT_NE(bms_AllocAidata(&holders[i]), nullptr);
    EXPECT_EQ(bms_AllocAidata(&holders[0]), nullptr);
    EXPECT_EQ(make(1000), nullptr);
    // The failed allocation leaves no half-made person behind: slot 0 is empty again and the count
    // is back at 0.
    EXPECT_EQ(dcb_Pools.pool[0][0].item, 0u);
    EXPECT_EQ(dcb_Pools.count[0], 0);
    EXPECT_NE(make(1001), nullptr); // no Aidata needed
}

// Difficulty -1 is easy. The item value is tripled and then held to 16 bits: 100 gives 300, 30000
// would give 90000 and stops at 32767, -20000 would give -60000 and stops at -32768.
struct HitPointCase {
    int16_t itemHp;
    int32_t multiplayer, difficulty;
    int16_t expected;
};

class StartHitPoints : public World, public ::testing::WithParamInterface<HitPointCase> {};

TEST_P(StartHitPoints, are_tripled_only_on_easy_single_player_and_saturate)
{
    dcb* o = make(2000);
    ASSERT_NE(o, nullptr);
    o->itemDef->hp = GetParam().itemHp;
    net_MultiplayerGame = GetParam().multiplayer;
    net_Difficulty = GetParam().difficulty;
    dcb_SetStartHitPoints(o);
    EXPECT_EQ(o->hp, GetParam().expected);
    // The base value ignores mode and difficulty, so even the easy case returns to the untripled
    // item value.
    dcb_SetBaseHitPoints(o);
    EXPECT_EQ(o->hp, GetParam().itemHp);
}

INSTANTIATE_TEST_SUITE_P(World, StartHitPoints,
                         ::testing::Values(HitPointCase{100, 0, -1, 300}, HitPointCase{100, 0, 0, 100},
                                           HitPointCase{100, 1, -1, 100}, HitPointCase{30000, 0, -1, 32767},
                                           HitPointCase{-20000, 0, -1, -32768}, HitPointCase{0, 0, -1, 0}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign is spelled out: {-20000, 0, -1} becomes
                             // hp_minus20000_single_difficulty_minus1.
                             auto n = [](int64_t v) { return (v < 0 ? "minus" : "") + std::to_string(v < 0 ? -v : v); };
                             const HitPointCase& c = info.param;
                             return "hp_" + n(c.itemHp) + (c.multiplayer ? "_multiplayer" : "_single") +
                                 "_difficulty_" + n(c.difficulty);
                         });

TEST_F(World, hit_points_without_an_item_are_0)
{
    dcb o{};
    // Starts away from 0, so the check proves that 0 is written and not just left alone.
    o.hp = 9;
    dcb_SetStartHitPoints(&o);
    EXPECT_EQ(o.hp, 0);
}

TEST_F(World, husk_flag_without_husk_model_draws_the_model)
{
    dcb o{};
    o.model = fakeModel(0);
    o.flags = DCB_HUSK;
    EXPECT_EQ(dcb_GetModel(&o), fakeModel(0));
    o.huskModel = fakeModel(1);
    EXPECT_EQ(dcb_GetModel(&o), fakeModel(1));
    o.flags = 0;
    EXPECT_EQ(dcb_GetModel(&o), fakeModel(0));
}

TEST_F(World, target_point_of_a_dead_object_uses_its_husk_model)
{
    math_InitSinTable();
    dcb* o = make(2000, 10, 20, 3);
    ASSERT_NE(o, nullptr);
    o->boundCentre = {0, 0, 65536};
    GameVector out{};
    // The result tells which source gave the point: 3 for this living object without a model, 2
    // once it is dead and has a husk model. The dead case adds the bounding centre to the
    // position, 3 + 1 = 4 units in z.
    EXPECT_EQ(dcb_GetTargetPoint(&out, o), 3);
    EXPECT_EQ(out.x, 10 * 65536);
    o->flags |= DCB_DEAD;
    o->huskModel = fakeModel(2);
    EXPECT_EQ(dcb_GetTargetPoint(&out, o), 2);
    EXPECT_EQ(out.z, 4 * 65536);
    EXPECT_EQ(dcb_GetBoundCentre(&out, o), 1);
    EXPECT_EQ(out.z, 4 * 65536);
    // Here the view point lies 0xC000, three quarters of a unit, above the position. An object
    // whose model has a LOOK point returns 1 instead.
    EXPECT_EQ(dcb_GetViewPos(&out, o), 2);
    EXPECT_EQ(out.z, 3 * 65536 + 0xC000);
}

TEST_F(World, dropping_on_a_building_keeps_the_on_building_flag)
{
    math_InitSinTable();
    dcb* person = make(1001, 100, 100, 10);
    dcb* thing = make(4130);
    ASSERT_TRUE(person && thing);
    person->pos.ang[0] = 0x40000000; // facing +y
    person->flags |= DCB_ONBUILDING;
    dcb_PickUpCarried(person, thing);
    EXPECT_EQ(person->carried, thing);
    EXPECT_EQ(thing->flags & 0x200102u, 0x200102u);
    dcb_DropCarried(person);
    EXPECT_EQ(person->carried, nullptr);
    EXPECT_TRUE(thing->flags & DCB_ONBUILDING);
    EXPECT_FALSE(thing->flags & DCB_INACTIVE);
    EXPECT_TRUE(thing->flags & DCB_MOVED);
    EXPECT_EQ(thing->classByte, 16);
    EXPECT_EQ(thing->update, obj_FallUpdate);
    EXPECT_EQ(thing->tick, nullptr);
    // The dropped object is turned a quarter beyond its carrier's heading, 0x40000000 +
    // 0x40000000. It starts half a unit ahead and a quarter unit up, moving slowly the same way.
    EXPECT_EQ(thing->pos.ang[0], 0x80000000u);
    EXPECT_NEAR(thing->pos.pos.y, 100 * 65536 + 32768, 2);
    EXPECT_EQ(thing->pos.pos.z, 10 * 65536 + 16384);
    EXPECT_NEAR(thing->velocity.y, 1024, 1);
    EXPECT_EQ(thing->velocity.z, 0);
    // The object still carries the flag from its first drop, so the second one shows that a stale
    // flag is cleared and not only a missing one set.
    person->flags &= ~DCB_ONBUILDING;
    dcb_PickUpCarried(person, thing);
    dcb_DropCarried(person);
    EXPECT_FALSE(thing->flags & DCB_ONBUILDING);
}

TEST_F(World, spawn_points_hold_66_entries_and_their_bounds)
{
    for (int i = 0; i < 70; ++i)
        ASSERT_NE(make(3001, i, 2 * i), nullptr);
    dcb_BuildSpawnPointList();
    EXPECT_TRUE(dcb_HasSpawnPoints());
    // The last four of the 70 are left out of the bounds as well: the highest kept entry is i =
    // 65, at x 65 and y 130.
    EXPECT_EQ(dcb_SpawnPointCount(), 66);
    EXPECT_NE(dcb_GetSpawnPoint(65), nullptr);
    EXPECT_EQ(dcb_GetSpawnPoint(66), nullptr);
    EXPECT_EQ(dcb_GetSpawnPoint(-1), nullptr);
    GameVector lo, hi;
    dcb_GetSpawnBounds(&lo, &hi);
    EXPECT_EQ(lo.x, 0);
    EXPECT_EQ(hi.x, 65 * 65536);
    EXPECT_EQ(hi.y, 130 * 65536);
    EXPECT_EQ(hi.z, 0);
}

TEST_F(World, resetting_a_person_drops_it_as_everyones_target)
{
    dcb* victim = make(1000);
    dcb* hunter = make(1000);
    // A 1001 person has no Aidata, so the search for records that target the victim must cope with
    // a null block.
    dcb* plain = make(1001);
    ASSERT_TRUE(victim && hunter && plain);
    hunter->aidata->target = victim;
    // Bit 0x40 is cleared together with the target; bit 0x1 must survive.
    hunter->aidata->flags = 0x41;
    victim->moveState = 7;
    victim->classNumber = victim->deathAnim = victim->personWord = 3;
    dcb_ResetPersonState(victim, 2);
    EXPECT_EQ(hunter->aidata->target, nullptr);
    EXPECT_EQ(hunter->aidata->flags, 0x1u);
    EXPECT_EQ(victim->moveState, 2);
    EXPECT_EQ(victim->classNumber + victim->deathAnim + victim->personWord, 0);
}

TEST_F(World, pending_pose_moves_only_when_it_differs)
{
    dcb* o = make(1000, 1, 1, 1);
    ASSERT_NE(o, nullptr);
    // With the same position and a pending heading still equal to the record's, nothing is
    // applied. A change of heading alone is then enough to move the object and raise its flags.
    o->aidata->pendingPos = o->pos.pos;
    EXPECT_EQ(dcb_ApplyPendingPose(o), 0);
    o->aidata->pendingHeading = 5;
    EXPECT_EQ(dcb_ApplyPendingPose(o), 1);
    EXPECT_EQ(o->pos.ang[0], 5u);
    EXPECT_EQ(o->flags & 0x200100u, 0x200100u);
    EXPECT_EQ(dcb_ApplyPendingPose(make(2000)), 0);
}

TEST_F(World, reset_clears_pools_and_names_no_mission)
{
    make(2000);
    make(1000);
    std::strcpy(bms_Header.name, "Something");
    world_Reset();
    EXPECT_STREQ(bms_Header.name, "No Name Loaded");
    for (int32_t c : dcb_Pools.count)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(dcb_Pools.pool[1][0].item, 0u);
    EXPECT_EQ(dcb_AidataInUse(), 0);
}

} // namespace
