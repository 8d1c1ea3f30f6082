/*
 * Drives the per-update pass, the near-list builder, the touch handler and the sample mission
 * through small worlds built in memory, and checks what each did. The pass tests hang counting
 * callbacks on records, step the pass a known number of times and compare the counts, so they pin
 * how often a pool is visited. The near-list tests compare the shared array with a slow second
 * version of the rule written here. The touch tests look at what a person carries afterwards. The
 * fixtures build on one another, and the player object must exist before the pass does any work.
 */
#include "testsupport/mission.h"

#include "foundation/math/fixmath.h"
#include "foundation/platform/null.h"
#include "tools/datakit/bms_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

using namespace worldtest;

namespace {

// Keyed by the record's address, so a record that is freed and handed out again would carry on the
// old count. Reading a missing key inserts a zero, which is why a test may ask for an object that
// was never called.
std::map<const dcb*, int> g_updates, g_ticks, g_thinks;

void countUpdate(dcb* o) { ++g_updates[o]; }
void countTick(dcb* o) { ++g_ticks[o]; }
// Leaves thinkDelay alone, so whatever a test reads there afterwards is the pass's own counting.
// Calls with an event other than 0 are let through uncounted.
void countThink(dcb* o, int32_t event, int32_t)
{
    if (event == 0)
        ++g_thinks[o];
}
// Sets a new delay from inside the call. The pass still takes its step off that value in the same
// update, so 100 reads as 99 afterwards.
void thinkLater(dcb* o, int32_t event, int32_t)
{
    if (event == 0) {
        ++g_thinks[o];
        o->thinkDelay = 100;
    }
}

// The player is made first and so takes record 0 of pool 0, which the random worlds below rely on.
// Its update is null so that the pass has nothing to run for it unless a test hangs something on
// it.
struct Pass : World {
    void SetUp() override
    {
        World::SetUp();
        g_updates.clear();
        g_ticks.clear();
        g_thinks.clear();
        player = make(1001);
        obj_Player = player;
        player->update = nullptr;
    }
    // The update number carries on from one call to the next within a test. Pools 2 and 3 are
    // visited in slices chosen by that number, so restarting it at 0 would visit the same slice
    // again.
    void updates(int n)
    {
        for (int i = 0; i < n; ++i)
            obj_UpdateAll(number++);
    }
    dcb* player = nullptr;
    uint32_t number = 0;
};

TEST_F(Pass, a_pool_1_object_whose_countdown_ends_is_neither_updated_nor_thought_for)
{
    for (int32_t host : {1, 0}) {
        net_OwnsSimulation = host;
        dcb* o = make(2000);
        o->update = countUpdate;
        o->event = countThink;
        o->thinkDelay = 0;
        // With 2 the first update counts down to 1 and still updates and thinks; the second
        // reaches 0 and does neither. The order matters: the countdown is taken before the object
        // gets its turn.
        o->removeCountdown = 2;
        updates(1);
        EXPECT_EQ(g_updates[o], 1);
        EXPECT_EQ(o->removeCountdown, 1u);
        updates(1);
        EXPECT_EQ(g_updates[o], 1) << host;
        EXPECT_EQ(g_thinks[o], 1) << host;
        EXPECT_EQ(o->removeCountdown, 0u);
        if (!host) {
            EXPECT_NE(o->item, 0u); // a client waits for the host's removal
        }
        // On a client the countdown now stands at 0, which means no removal is pending, so the
        // object is updated again and its count reaches 2. On the host the count stays at 1.
        updates(1);
        EXPECT_EQ(g_updates[o], host ? 1 : 2) << "the host's removal frees it";
        dcb_Free(o);
        // The next round's object may get the same record, and its counts must start from zero.
        g_updates.clear();
        g_thinks.clear();
    }
}

TEST_F(Pass, pool_1_thinks_when_the_delay_runs_out_and_counts_it_down)
{
    dcb* o = make(2000);
    o->event = thinkLater;
    // Three updates take the delay 3, 2, 1 to 0 without a think; the fourth finds 0, thinks, gets
    // 100 and counts it down to 99.
    o->thinkDelay = 3;
    updates(4);
    EXPECT_EQ(g_thinks[o], 1);
    EXPECT_EQ(o->thinkDelay, 99);
}

TEST_F(Pass, pool_2_is_visited_one_eighth_per_update)
{
    std::vector<dcb*> objs;
    for (int i = 0; i < 16; ++i) {
        dcb* o = make(3000);
        o->update = countUpdate;
        o->event = countThink;
        o->thinkDelay = 1000;
        objs.push_back(o);
    }
    updates(8);
    for (dcb* o : objs) {
        EXPECT_EQ(g_updates[o], 1);
        // One visit in eight updates takes off all eight at once, 1000 - 8 = 992, so delays stay
        // in units of updates although the visits are rarer.
        EXPECT_EQ(o->thinkDelay, 992);
    }
}

TEST_F(Pass, pool_2_without_event_function_thinks_again_after_62_updates)
{
    dcb* o = make(3000);
    o->event = nullptr;
    o->thinkDelay = 0;
    updates(1);
    EXPECT_EQ(o->thinkDelay, 62);
    // Eight visits at 8 each: 62 - 64 = -2. The delay may pass below zero because it is only
    // looked at on a visit; the next visit, within the following 8 updates, starts it at 62 again.
    updates(64);
    EXPECT_EQ(o->thinkDelay, -2);
    updates(8);
    EXPECT_EQ(o->thinkDelay, 62);
}

TEST_F(Pass, pool_3_is_visited_one_sixtyfourth_per_update)
{
    // Filled by hand at index 5, a slot other than the first, so the slice has to find it by its
    // position. The pool's count must then be 6, one past the index, for the pass to reach it.
    dcb* m = &dcb_Pools.pool[3][5];
    m->item = static_cast<uint32_t>(index(6013));
    m->itemDef = items_Get(static_cast<int32_t>(m->item));
    m->update = countUpdate;
    m->event = countThink;
    m->thinkDelay = 64;
    dcb_Pools.count[3] = 6;
    updates(64);
    EXPECT_EQ(g_updates[m], 1);
    // The single visit takes off 64, the number of updates between visits. The think comes on the
    // visit after that, when the delay is already 0.
    EXPECT_EQ(m->thinkDelay, 0);
    updates(64);
    EXPECT_EQ(g_thinks[m], 1);
}

TEST_F(Pass, while_paused_only_the_near_lists_are_rebuilt)
{
    dcb* o = make(2000);
    o->update = countUpdate;
    obj_Paused = 1;
    uint32_t counter = obj_WorldUpdateCounter;
    for (int i = 0; i < 33; ++i) {
        updates(1);
        // i is 31 on the 32nd update, when the counter reads 32; the 33rd rebuilds the lists and
        // sets it back to 0.
        if (i == 31) {
            EXPECT_EQ(obj_NearRebuildCounter(), 32u);
        }
    }
    EXPECT_EQ(obj_NearRebuildCounter(), 0u);
    EXPECT_EQ(g_updates[o], 0);
    EXPECT_EQ(obj_WorldUpdateCounter, counter);
    obj_TickAll();
    EXPECT_EQ(g_ticks.size(), 0u);
}

TEST_F(Pass, nothing_runs_without_a_player_object)
{
    dcb* o = make(2000);
    o->update = countUpdate;
    obj_Player = nullptr;
    updates(3);
    EXPECT_EQ(g_updates[o], 0);
}

TEST_F(Pass, while_frozen_only_persons_without_tick_are_updated)
{
    dcb* o = make(2000);
    o->update = countUpdate;
    dcb* walker = make(1001);
    walker->update = countUpdate;
    obj_Frozen = 1;
    uint32_t counter = obj_WorldUpdateCounter;
    updates(5);
    // Freezing stops the vehicle and the world counter but not the person, who is updated on all
    // five passes.
    EXPECT_EQ(g_updates[o], 0);
    EXPECT_EQ(g_updates[walker], 5);
    EXPECT_EQ(obj_WorldUpdateCounter, counter);
    obj_Frozen = 0;
    updates(1);
    EXPECT_EQ(obj_WorldUpdateCounter, counter + 1);
}

TEST_F(Pass, a_person_with_a_tick_is_only_ticked)
{
    dcb* both = make(1001);
    both->update = countUpdate;
    both->tick = countTick;
    dcb* empty = make(1001);
    empty->update = &null_Proc<dcb*>;
    updates(2);
    for (int i = 0; i < 8; ++i)
        obj_TickAll();
    EXPECT_EQ(g_updates[both], 0);
    EXPECT_EQ(g_ticks[both], 8);
    EXPECT_EQ(g_updates[empty], 0);
}

TEST_F(Pass, a_dedicated_server_does_not_tick_its_placeholder_player)
{
    player->tick = countTick;
    obj_TickAll();
    // With no local player the object in obj_Player only fills the place, so the second call must
    // leave the count at 1.
    net_LocalPlayerExists = 0;
    obj_TickAll();
    EXPECT_EQ(g_ticks[player], 1);
}

// The neighbour's radius is 1 unit, so the last distance that counts is 1 + margin for a building
// and 1 + margin + 5 for an item. A vehicle (2000) reaches 11 and 16, a person (1001) 3 for
// buildings, an object (4130) 8 for items. The cases come in pairs on either side of that edge;
// buildings and decorations get no list at all.
struct NearCase {
    int32_t id;
    int32_t dx;    // offset of the neighbour, whole units
    bool building; // the neighbour is a building (else an item)
    int32_t expected;
};

class NearLists : public Pass, public ::testing::WithParamInterface<NearCase> {};

TEST_P(NearLists, reach_as_far_as_the_type_margin)
{
    dcb* neighbour = make(GetParam().building ? 3000 : 4130, 100 + GetParam().dx, 100, 0);
    neighbour->radius = 65536;
    dcb* o = make(GetParam().id, 100, 100, 0);
    ASSERT_NE(o, nullptr);
    obj_BuildNearList(o);
    EXPECT_EQ(o->nearCount, GetParam().expected);
    if (o->nearCount) {
        EXPECT_EQ(o->nearList[0], neighbour);
    }
}

INSTANTIATE_TEST_SUITE_P(Pass, NearLists,
                         ::testing::Values(NearCase{2000, 11, true, 1}, NearCase{2000, 12, true, 0},
                                           NearCase{2000, 16, false, 1}, NearCase{2000, 17, false, 0},
                                           NearCase{1001, 3, true, 1}, NearCase{1001, 4, true, 0},
                                           NearCase{4130, 8, false, 1}, NearCase{4130, 9, false, 0},
                                           NearCase{3000, 1, false, 0}, NearCase{3001, 1, true, 0}),
                         [](const auto& info) {
                             const NearCase& c = info.param;
                             // gtest allows only letters, digits and underscores in a parameter
                             // name, and the names must differ within the suite.
                             return "item_" + std::to_string(c.id) + (c.building ? "_building_" : "_item_") +
                                 std::to_string(c.dx) + "_units_away";
                         });

TEST_F(Pass, the_shared_near_array_ends_at_3000_entries)
{
    for (int i = 0; i < 1100; ++i)
        make(4130, 0, 0, 0);
    obj_RebuildNearLists();
    EXPECT_EQ(obj_NearFill(), OBJ_NEAR_ENTRIES);
    // The player sees all 1100 items. The first item sees 1099, as it leaves itself out, and the
    // second gets the 801 entries that remain of 3000; the later ones get none.
    EXPECT_EQ(player->nearCount, 1100);
    EXPECT_EQ(dcb_Pools.pool[1][0].nearCount, 1099);
    EXPECT_EQ(dcb_Pools.pool[1][1].nearCount, 3000 - 1100 - 1099);
    EXPECT_EQ(dcb_Pools.pool[1][2].nearCount, 0);
}

// The near lists by the plain rule, written apart: for every used, active
// record of pool 0 and then of pool 1 whose type has a margin (vehicle 10 units,
// person and object 2), the buildings and decorations of pool 2 within their
// radius + the margin on every axis and by the square root (cut toward zero),
// then the items and vehicles of pool 1 within their radius + the margin + 5
// units on every axis and by the approximate length, each pool in record order,
// never the object itself, until the shared array's 3000 entries are taken.
struct PlainNear {
    // A visited record has an entry here even when its list is empty; a missing entry means the
    // record was not rebuilt.
    std::map<const dcb*, std::vector<const dcb*>> lists;
    int32_t fill = 0;
};

bool plainAppend(PlainNear& r, const dcb* o, const dcb* n)
{
    if (r.fill >= 3000)
        return false;
    r.lists[o].push_back(n);
    ++r.fill;
    return true;
}

void plainList(PlainNear& r, const dcb* o)
{
    // Creates the entry before any early return, so that an empty list is still compared.
    r.lists[o];
    const ItemDef* d = o->itemDef;
    const int64_t margin = !d                              ? -1
        : d->type == ITEM_VEHICLE                          ? 10 * 65536
        : d->type == ITEM_PERSON || d->type == ITEM_OBJECT ? 2 * 65536
                                                           : -1;
    if (margin < 0)
        return;
    // Pool 2 goes first because the lists are compared in order, and because the order decides
    // which neighbours are lost when the array fills up.
    for (int32_t pool : {2, 1}) {
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i) {
            const dcb* c = &dcb_Pools.pool[pool][i];
            if (!c->item || (c->flags & DCB_INACTIVE) || c == o)
                continue;
            // 64 bits, since two positions at opposite ends of the coordinates differ by more than
            // an int32_t holds.
            const int64_t lim = c->radius + margin + (pool == 1 ? 5 * 65536 : 0);
            const int64_t dx = std::llabs(int64_t(c->pos.pos.x) - o->pos.pos.x);
            const int64_t dy = std::llabs(int64_t(c->pos.pos.y) - o->pos.pos.y);
            const int64_t dz = std::llabs(int64_t(c->pos.pos.z) - o->pos.pos.z);
            // Besides being part of the rule, this keeps the differences small enough for the
            // int32_t casts below: in these worlds the limit is at most 80 + 10 + 5 = 95 units.
            if (dx > lim || dy > lim || dz > lim)
                continue;
            // The cast drops the fraction, so a building whose true distance is less than one
            // fixed-point step over the limit still counts.
            const int64_t dist = pool == 2
                ? int64_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy) + double(dz) * double(dz)))
                : math_ApproxLength(int32_t(dx), int32_t(dy), int32_t(dz));
            if (dist > lim)
                continue;
            if (!plainAppend(r, o, c))
                return;
        }
    }
}

PlainNear plainRebuild()
{
    PlainNear r;
    // Pool 0 before pool 1: earlier records use up the shared entries, so another order would give
    // different lists once the array is full.
    for (int32_t pool : {0, 1})
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i) {
            const dcb* o = &dcb_Pools.pool[pool][i];
            if (o->item && !(o->flags & DCB_INACTIVE))
                plainList(r, o);
        }
    return r;
}

std::vector<const dcb*> listOf(const dcb* o)
{
    return std::vector<const dcb*>(o->nearList, o->nearList + o->nearCount);
}

// A full world of random records: positions within side units of the origin
// (whole units), radii up to 6 units and every wideEvery-th one of 33 to 80,
// every inactiveEvery-th record inactive and every freeEvery-th one free.
struct RandomWorld {
    const char* name;
    uint32_t seed;
    int32_t side;
    int32_t originX, originY; // whole units
    // Zero switches the rule off. The counting is by record index + 1, so with 5 the records 4, 9,
    // 14 and so on are hit.
    int32_t wideEvery, inactiveEvery, freeEvery;
};

class NearListsOfAFullWorld : public Pass, public ::testing::WithParamInterface<RandomWorld> {
protected:
    uint32_t state = 1;
    // Gives 0 to n - 1 from the upper 24 bits of the state: with n = 48 the largest is 16777215 x
    // 48 >> 24 = 47. Being written out here, it yields the same world for the same seed on every
    // platform.
    uint32_t next(uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return uint32_t((uint64_t(state >> 8) * n) >> 24);
    }
    void fill(int32_t pool, std::initializer_list<int32_t> ids)
    {
        const RandomWorld& w = GetParam();
        std::vector<int32_t> kinds(ids);
        dcb* p = dcb_Pools.pool[pool];
        const int32_t size = DCB_POOL_SIZE[pool];
        for (int32_t i = pool == 0 ? 1 : 0; i < size; ++i) { // the player keeps record 0
            dcb& o = p[i];
            // Clears the record before the free test, so a skipped one has item 0 and no flags
            // left over.
            o = dcb{};
            const int32_t k = int32_t(i + 1);
            if (w.freeEvery && k % w.freeEvery == 0)
                continue;
            const int32_t id = kinds[next(uint32_t(kinds.size()))];
            o.item = uint32_t(index(id));
            o.itemDef = items_Get(index(id));
            // Positions lie on steps of 1/256 unit. The sum is made in 64 bits and clamped, so an
            // origin near the end of the range cannot wrap round to the other side.
            const int64_t x = int64_t(w.originX) * 65536 + int64_t(next(uint32_t(w.side) << 8)) * 256;
            const int64_t y = int64_t(w.originY) * 65536 + int64_t(next(uint32_t(w.side) << 8)) * 256;
            o.pos.pos = {int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                         int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)),
                         int32_t(next(16 << 8)) * 256 - 8 * 65536};
            o.radius = int32_t(next(6 << 8)) * 256;
            if (w.wideEvery && k % w.wideEvery == 0)
                o.radius = (33 + int32_t(next(48))) * 65536;
            if (w.inactiveEvery && k % w.inactiveEvery == 0)
                o.flags |= DCB_INACTIVE;
        }
        // The count covers the whole pool, free records included, so the code under test has to
        // skip those by their item.
        dcb_Pools.count[pool] = size;
    }
    void SetUp() override
    {
        Pass::SetUp();
        state = GetParam().seed;
        player->pos.pos = {GetParam().originX * 65536, GetParam().originY * 65536, 0};
        fill(0, {1001, 1000});
        // An id listed twice is drawn twice as often: two in five are 2000, two in five 4130 and
        // one in five 8000.
        fill(1, {2000, 2000, 4130, 4130, 8000});
        fill(2, {3000, 3001});
    }
};

TEST_P(NearListsOfAFullWorld, are_the_lists_of_the_plain_rule)
{
    obj_RebuildNearLists();
    const PlainNear want = plainRebuild();
    EXPECT_EQ(obj_NearFill(), want.fill);
    for (int32_t pool : {0, 1})
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i) {
            const dcb* o = &dcb_Pools.pool[pool][i];
            auto it = want.lists.find(o);
            if (it == want.lists.end())
                continue; // free or inactive: not rebuilt
            ASSERT_EQ(listOf(o), it->second) << "pool " << pool << " record " << i;
        }
}

TEST_P(NearListsOfAFullWorld, one_list_built_alone_is_the_plain_rules_too)
{
    // Building one list directly does not ask whether the record itself is active: where every 7th
    // is inactive, record 300 of pool 1 (301 = 43 x 7) is listed all the same. Where every 5th is
    // free, record 1199 has no item definition and gets an empty list.
    for (dcb* o : {&dcb_Pools.pool[0][7], &dcb_Pools.pool[1][300], &dcb_Pools.pool[1][1199], player}) {
        // Empties the shared array, so the fill afterwards is the length of this one list.
        obj_ResetNearLists();
        obj_BuildNearList(o);
        PlainNear want;
        plainList(want, o);
        EXPECT_EQ(listOf(o), want.lists[o]);
        EXPECT_EQ(obj_NearFill(), want.fill);
    }
}

// The fields after the seed are side, origin x and y, then the wide, inactive and free intervals.
// The two worlds at the ends of the coordinates matter for overflow: near 32767 units, a position
// plus a reach of several units no longer fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Worlds, NearListsOfAFullWorld,
    ::testing::Values(RandomWorld{"spread_over_1024_units", 1, 1024, 0, 0, 0, 0, 0},
                      RandomWorld{"dense_enough_to_fill_the_array", 2, 150, 0, 0, 0, 11, 13},
                      RandomWorld{"with_wide_records", 3, 400, -200, -200, 17, 0, 0},
                      RandomWorld{"at_the_top_of_the_coordinates", 4, 300, 32767 - 300, 32767 - 300, 29, 7, 0},
                      RandomWorld{"at_the_bottom_of_the_coordinates", 5, 300, -32768, -32768, 0, 0, 5},
                      RandomWorld{"all_in_one_cell", 6, 12, 40, 40, 0, 3, 0}),
    [](const ::testing::TestParamInfo<RandomWorld>& info) { return std::string(info.param.name); });

struct Touch : Pass {
    // A person whom the touch handler accepts: a network player with a team and one of the state
    // bits. Tests take away one of these at a time to see the touch refused.
    dcb* runner(uint8_t team)
    {
        dcb* p = make(1001);
        p->flags |= DCB_NETPLAYER;
        p->team = team;
        p->bytes8[6] = 0x08; // state word bit 0x80000
        return p;
    }
    // Also used for bases and plain items. The position stored in the Aidata is the home to which
    // a flag is returned, here the place where it is made.
    dcb* flag(int32_t id)
    {
        dcb* f = make(id, 50, 50, 0);
        Aidata* a = bms_AllocAidata(f);
        a->pendingPos = f->pos.pos;
        return f;
    }
};

TEST_F(Touch, own_flag_at_home_stays_and_away_goes_home)
{
    dcb* p = runner(1);
    dcb* f = flag(4091);
    obj_HandleTouch(p, f);
    EXPECT_EQ(p->carried, nullptr);
    EXPECT_EQ(f->pos.pos.x, 50 * 65536);
    f->pos.pos.x = 90 * 65536;
    obj_HandleTouch(p, f);
    EXPECT_EQ(f->pos.pos.x, 50 * 65536);
    EXPECT_EQ(p->carried, nullptr);
}

TEST_F(Touch, another_teams_flag_is_picked_up_free_handed_and_captured_at_the_base)
{
    dcb* p = runner(1);
    dcb* f = flag(4093);
    dcb* base = make(4098);
    // Spawn protection refuses the flag; the same touch succeeds once it is 0.
    p->spawnProtect = 5;
    obj_HandleTouch(p, f);
    EXPECT_EQ(p->carried, nullptr);
    p->spawnProtect = 0;
    obj_HandleTouch(p, f);
    EXPECT_EQ(p->carried, f);
    obj_HandleTouch(p, base);
    EXPECT_EQ(p->carried, nullptr);
}

TEST_F(Touch, in_game_type_9_any_team_captures_at_base_1)
{
    dcb* p = runner(3);
    dcb* f = flag(4093);
    dcb* base = make(4098);
    obj_HandleTouch(p, f);
    ASSERT_EQ(p->carried, f);
    // Team 3 is not the owner of base 4098, so the flag stays in hand until the game type is 9.
    obj_HandleTouch(p, base);
    EXPECT_EQ(p->carried, f);
    net_GameType = 9;
    obj_HandleTouch(p, base);
    EXPECT_EQ(p->carried, nullptr);
}

TEST_F(Touch, nothing_happens_off_the_host_or_without_the_state_bits)
{
    dcb* p = runner(2);
    dcb* thing = make(4130);
    net_OwnsSimulation = 0;
    obj_HandleTouch(p, thing);
    EXPECT_EQ(p->carried, nullptr);
    net_OwnsSimulation = 1;
    p->bytes8[6] = 0;
    obj_HandleTouch(p, thing);
    EXPECT_EQ(p->carried, nullptr);
    // 0x10 in this byte is bit 0x100000 of the state word. Either this bit or the one runner()
    // sets is enough by itself.
    p->bytes8[6] = 0x10;
    obj_HandleTouch(p, thing);
    EXPECT_EQ(p->carried, thing);
}

// The flag-game table row by row: what the person carries after the touch.
struct TouchCase {
    const char* what;
    uint8_t team;
    int32_t gameType;
    bool netPlayer;
    int32_t carrying; // item id, 0 = nothing
    int32_t touched;
    int32_t carriesAfter;
};

class TouchTable : public Touch, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchTable, decides_pick_up_and_capture)
{
    const TouchCase& c = GetParam();
    net_GameType = c.gameType;
    dcb* p = runner(c.team);
    if (!c.netPlayer)
        p->flags &= ~DCB_NETPLAYER;
    if (c.carrying)
        p->carried = flag(c.carrying);
    dcb* t = flag(c.touched);
    obj_HandleTouch(p, t);
    // Compares item ids, with 0 for an empty hand; a capture and a refused pick-up both end in 0,
    // and the row's carrying field tells them apart.
    EXPECT_EQ(p->carried ? p->carried->itemDef->id : 0, c.carriesAfter);
}

// Flags are 4091 for team 1, 4093 for team 2 and 4095 neutral. Bases are 4098 for team 1 and 4100
// for team 2, but 4102 belongs to team 4 and 4103 to team 3, so the last two do not follow the
// team order.
const TouchCase kTouchCases[] = {
    {"team_2_flag_taken_by_team_1", 1, 0, true, 0, 4093, 4093},
    {"own_flag_is_not_taken", 2, 0, true, 0, 4093, 0},
    {"a_flag_is_not_taken_by_a_full_hand", 1, 0, true, 4130, 4093, 4130},
    {"team_1_flag_taken_by_team_3", 3, 0, true, 0, 4091, 4091},
    {"neutral_flag_taken", 3, 0, true, 0, 4095, 4095},
    {"neutral_flag_needs_a_network_player", 3, 0, false, 0, 4095, 0},
    {"base_1_captures_team_2_flag", 1, 0, true, 4093, 4098, 0},
    {"base_1_captures_the_neutral_flag", 1, 0, true, 4095, 4098, 0},
    {"base_1_keeps_its_own_flag_carried", 1, 0, true, 4091, 4098, 4091},
    {"base_1_is_not_team_2s", 2, 0, true, 4095, 4098, 4095},
    {"base_1_takes_any_team_in_game_type_9", 2, 9, true, 4095, 4098, 0},
    {"base_2_captures_team_1_flag", 2, 0, true, 4091, 4100, 0},
    {"base_2_captures_the_neutral_flag", 2, 0, true, 4095, 4100, 0},
    {"base_2_is_not_team_1s", 1, 0, true, 4091, 4100, 4091},
    {"base_2_ignores_game_type_9", 1, 9, true, 4091, 4100, 4091},
    {"base_4_captures_the_neutral_flag", 4, 0, true, 4095, 4102, 0},
    {"base_4_keeps_a_team_flag_carried", 4, 0, true, 4091, 4102, 4091},
    {"base_3_captures_the_neutral_flag", 3, 0, true, 4095, 4103, 0},
    {"base_3_is_not_team_4s", 4, 0, true, 4095, 4103, 4095},
    {"a_base_needs_a_network_player", 1, 0, false, 4093, 4098, 4093},
    {"carriable_item_taken", 1, 0, true, 0, 4130, 4130},
    {"carriable_item_needs_an_empty_hand", 1, 0, true, 4095, 4130, 4095},
    {"other_ids_do_nothing", 1, 0, true, 0, 2000, 0},
};

INSTANTIATE_TEST_SUITE_P(Touch, TouchTable, ::testing::ValuesIn(kTouchCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Touch, a_base_drops_a_carried_object_whose_item_is_gone)
{
    dcb* p = runner(1);
    dcb* base = make(4098);
    dcb* gone = make(4130);
    p->carried = gone;
    // The person's pointer still leads to the pool record, which now has no item; the base must
    // clear it without treating it as a flag.
    dcb_Free(gone);
    obj_HandleTouch(p, base);
    EXPECT_EQ(p->carried, nullptr);
}

TEST_F(Touch, a_dead_person_touches_nothing)
{
    dcb* p = runner(1);
    p->flags |= DCB_DEAD;
    // The runner could take item 4130 if alive, so the empty hand comes from the dead flag alone.
    obj_HandleTouch(p, make(4130));
    EXPECT_EQ(p->carried, nullptr);
}

// Uses World and not Pass, since the mission fills the pools itself and record 0 must be its own
// person, not one made by the fixture.
TEST_F(World, the_sample_mission_loads_and_runs_thousands_of_updates)
{
    math_InitSinTable();
    ASSERT_EQ(loadSampleMission(), 1);
    EXPECT_STREQ(bms_Header.name, "Sample Mission");
    for (int32_t pool : {1, 2, 0})
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
            dcb_SetBaseHitPoints(&dcb_Pools.pool[pool][i]);
    bms_SetupAllDcbs();
    group_CountMembers();
    EXPECT_EQ(group_Table[5].members, 3);
    // The jeep, three flags, five weapon crates, the helicopter, the gunship, the boat and the wingman, the jeep's gun.
    EXPECT_EQ(dcb_Pools.count[1], 14);
    EXPECT_EQ(dcb_Pools.pool[1][13].parent, &dcb_Pools.pool[1][0]);
    EXPECT_EQ(items_DoorCount, 2);
    EXPECT_EQ(bms_BoxCount(), 2);
    EXPECT_EQ(bms_GetBox(0)->min.x, 490 * 65536);
    EXPECT_STREQ(bms_GetBox(1)->mission, "mission2");
    EXPECT_EQ(dcb_GroupInBox(0, 5, 0, 1), 1);
    dcb_SetGroupPath(5, 1);
    EXPECT_EQ(dcb_Pools.pool[0][1].aidata->path, 1);
    dcb_BuildSpawnPointList();
    EXPECT_EQ(dcb_SpawnPointCount(), 1);
    // Has to be set before the loop, as the pass does nothing without a player object.
    obj_Player = &dcb_Pools.pool[0][0];
    ASSERT_NE(obj_Player->item, 0u);
    obj_RebuildNearLists();
    uint32_t start = obj_WorldUpdateCounter;
    for (uint32_t n = 0; n < 4000; ++n) {
        obj_UpdateAll(n);
        for (int t = 0; t < 4; ++t)
            obj_TickAll();
        // Recounts at n = 0, 500 and so on up to 3500, so the living members checked below are
        // those of the last recount, not of the final update.
        if (n % 500 == 0)
            group_CountLiving();
    }
    EXPECT_EQ(obj_WorldUpdateCounter - start, 4000u);
    EXPECT_EQ(group_Table[5].living, 3);
    EXPECT_GT(dcb_Pools.pool[1][0].nearCount, 0); // the jeep sees its gun
}

} // namespace
