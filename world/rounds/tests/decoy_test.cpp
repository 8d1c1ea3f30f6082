// The decoy ring: entries taken in a circle, renewed, freed and aged.
#include "world/classes/tests/ordnance_fixture.h"

namespace {

using ordtest::U;

// These tests drive the ring through decoy_Record, whose result depends on its arguments: no entry
// takes a new one, an entry of the same owner is renewed, and 0 updates releases it. Owner, write
// position and fill count are then read back to show what changed.
class Decoys : public ordtest::Ordnance {};

TEST_F(Decoys, a_new_entry_takes_the_next_position_with_the_owners_place_and_bound_radius)
{
    dcb* a = at(ordtest::ID_JEEP, 10, 20, 30);
    a->boundRadius = 3 * U;
    DecoyEntry* e = decoy_Record(a, nullptr, 10);
    ASSERT_NE(e, nullptr);
    // The write position moves before it writes: the first entry is number 1.
    EXPECT_EQ(e, decoy_Entry(1));
    EXPECT_EQ(decoy_WritePos(), 1);
    EXPECT_EQ(decoy_FillCount(), 1);
    EXPECT_EQ(e->owner, a);
    EXPECT_EQ(e->remaining, 10);
    EXPECT_EQ(e->size, 3 * U);
    EXPECT_EQ(e->x, 10 * U);
    EXPECT_EQ(e->y, 20 * U);
    EXPECT_EQ(e->z, 30 * U);
}

TEST_F(Decoys, renewing_moves_the_entry_and_another_owner_cannot_touch_it)
{
    dcb* a = at(ordtest::ID_JEEP, 0, 0, 0);
    dcb* b = at(ordtest::ID_JEEP, 5, 0, 0);
    DecoyEntry* e = decoy_Record(a, nullptr, 10);
    a->pos.pos = {7 * U, 8 * U, 9 * U};
    EXPECT_EQ(decoy_Record(a, e, 4), e);
    EXPECT_EQ(e->remaining, 4);
    EXPECT_EQ(e->size, 2 * U);
    EXPECT_EQ(e->x, 7 * U);
    EXPECT_EQ(e->z, 9 * U);
    // The refusal must also leave the entry alone, hence the checks of owner and count after it.
    EXPECT_EQ(decoy_Record(b, e, 10), nullptr);
    EXPECT_EQ(e->owner, a);
    EXPECT_EQ(decoy_FillCount(), 1);
    // Releasing still returns the entry; only its owner is cleared.
    EXPECT_EQ(decoy_Record(a, e, 0), e);
    EXPECT_EQ(e->owner, nullptr);
}

TEST_F(Decoys, releasing_without_an_entry_takes_none)
{
    dcb* a = at(ordtest::ID_JEEP, 0, 0, 0);
    EXPECT_EQ(decoy_Record(a, nullptr, 0), nullptr);
    EXPECT_EQ(decoy_FillCount(), 0);
    for (int32_t i = 0; i < DECOY_ENTRIES; ++i)
        EXPECT_EQ(decoy_Entry(i)->owner, nullptr);
}

TEST_F(Decoys, a_full_ring_overwrites_its_oldest_entry_and_the_count_stops_at_128)
{
    dcb* a = at(ordtest::ID_JEEP, 0, 0, 0);
    dcb* b = at(ordtest::ID_JEEP, 1, 0, 0);
    DecoyEntry* first = decoy_Record(a, nullptr, 10);
    // The first entry is number 1, so the 127 further ones take 2 to 127 and then 0. The next
    // write moves on to 1, the oldest.
    for (int32_t i = 1; i < DECOY_ENTRIES; ++i)
        decoy_Record(b, nullptr, 10);
    EXPECT_EQ(decoy_FillCount(), 128);
    EXPECT_EQ(decoy_WritePos(), 0);
    EXPECT_EQ(first->owner, a);
    DecoyEntry* next = decoy_Record(b, nullptr, 10);
    EXPECT_EQ(next, first);
    EXPECT_EQ(first->owner, b);
    EXPECT_EQ(decoy_FillCount(), 128);
    // The first owner's entry is gone: renewing it fails.
    EXPECT_EQ(decoy_Record(a, first, 10), nullptr);
}

TEST_F(Decoys, ageing_frees_an_entry_when_its_updates_run_out_and_reset_empties_the_ring)
{
    dcb* a = at(ordtest::ID_JEEP, 0, 0, 0);
    DecoyEntry* e = decoy_Record(a, nullptr, 3);
    // Three updates count down 3, 2, 1; the third call of decoy_Age frees the entry.
    decoy_Age();
    decoy_Age();
    EXPECT_EQ(e->owner, a);
    EXPECT_EQ(e->remaining, 1);
    decoy_Age();
    EXPECT_EQ(e->owner, nullptr);
    decoy_Record(a, nullptr, 3);
    decoy_Reset();
    EXPECT_EQ(decoy_FillCount(), 0);
    EXPECT_EQ(decoy_WritePos(), 0);
    EXPECT_EQ(decoy_Entry(1)->owner, nullptr);
}

TEST_F(Decoys, a_freed_round_gives_its_entry_back)
{
    dcb* flare = fire(ordtest::A_AFLARE, nullptr, 0, 0);
    ASSERT_NE(flare, nullptr);
    // The entry is looked up after the flare has had one update.
    updates(1);
    DecoyEntry* e = decoy_EntryOf(flare);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->owner, flare);
    round_Free(flare);
    // e is kept from before the release, as decoy_EntryOf no longer finds the entry afterwards.
    EXPECT_EQ(e->owner, nullptr);
    EXPECT_EQ(decoy_EntryOf(flare), nullptr);
}

} // namespace
