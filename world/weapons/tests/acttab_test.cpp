/*
 * Tests the action table by turning text lines into tokens for the action parser, then reading
 * back the records they fill. The later tests start ramps from records set up by hand and follow
 * the channel values update by update. The table, the parser's open action and the ramps are
 * shared state, so the tests reset records they made or let ramps run out before they finish.
 */
#include "render/models/model_channel.h"
#include "world/weapons/tests/weapons_fixture.h"

#include "foundation/text/def.h"

#include <cstring>

using weapontest::Weapons;

namespace {

// Feeds lines to the action parser as a definition file would.
int32_t feed(const std::vector<std::string>& lines, const char* prefix = nullptr)
{
    // Holds the result of the last line alone, so a line expected to fail must come last in its
    // list. An action left open continues in the next call.
    int32_t r = 0;
    for (const std::string& l : lines) {
        DefTokens t{};
        def_Tokenize(&t, l.c_str());
        r = acttab_ParseLine(&t, 1, prefix);
    }
    return r;
}

TEST_F(Weapons, action_blocks_fill_their_fields)
{
    ASSERT_EQ(feed({"action Shoot", "delaystart AUTO", "delay 7", "ctrlreginc -100", "anim ANIM_FIRE",
                    "particleuserpoint muzzle_point_longer", "function wpn_std_fire 3 4", "end"},
                   "RIFLE"),
              0);
    // The prefix and the action's name are joined by an underscore, and the search ignores case.
    const Action* a = acttab_Find("rifle_shoot");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->delayStart, -1);
    EXPECT_EQ(a->delay, 7);
    EXPECT_EQ(a->ctrlRegInc, -100);
    EXPECT_STREQ(a->animName, "ANIM_FIRE");
    EXPECT_STREQ(a->particleUserPoint, "muzzle_point_long"); // 17 characters kept
    EXPECT_EQ(a->function, wpn_std_fire);
    // Two numbers take 16 bits each, the first in the high half: 3 and 4 give 0x00030004.
    EXPECT_EQ(a->params, 0x00030004u);
    EXPECT_EQ(acttab_GetCurrent(), nullptr);
}

struct PackCase {
    const char* line;
    uint32_t params;
};
class ActionParams : public Weapons, public ::testing::WithParamInterface<PackCase> {};
TEST_P(ActionParams, pack_by_the_count_of_numbers)
{
    // The first function line stores 9, so a second line that sets nothing is seen by the 9 that
    // remains.
    feed({"action P", "function wpn_std_idle 9", GetParam().line, "end"});
    EXPECT_EQ(acttab_Find("P")->params, GetParam().params);
}
// One number is stored whole, while three or four take a byte each with the last one lowest. None
// at all, or five, leave the earlier 9 in place.
INSTANTIATE_TEST_SUITE_P(Actions, ActionParams,
                         ::testing::Values(PackCase{"function wpn_std_idle", 9u}, PackCase{"function null 5", 5u},
                                           PackCase{"function null 1 2 3", 0x00010203u},
                                           PackCase{"function null 1 2 3 4", 0x01020304u},
                                           PackCase{"function null 1 2 3 4 5", 9u}));

TEST_F(Weapons, action_unknown_function_keeps_the_performer_and_errors_return_one)
{
    EXPECT_EQ(feed({"action U", "function no_such_fn"}), 0);
    EXPECT_EQ(acttab_Find("U")->function, acttab_Perform);
    EXPECT_TRUE(logged("Couldn't find function (no_such_fn) for action (U)"));
    // Channel names: unknown, and the first channel, which cannot be named.
    EXPECT_EQ(feed({"ctrlreg NO_CHANNEL"}), 1);
    // Channel 0 is refused although its name is in the list; index 3 below is accepted.
    EXPECT_EQ(feed({std::string("ctrlreg ") + model_ChannelNames[0]}), 1);
    EXPECT_EQ(feed({std::string("ctrlreg ") + model_ChannelNames[3]}), 0);
    EXPECT_EQ(acttab_Find("U")->ctrlReg, 3);
    EXPECT_EQ(feed({"action V"}), 1); // U has no end yet
    EXPECT_TRUE(logged("Error parsing action V: forgot an end"));
    // Closes the block opened for U, so it does not reach into whatever is parsed next.
    feed({"end"});
}

TEST_F(Weapons, action_of_an_existing_name_reuses_its_record_and_the_table_never_grows)
{
    feed({"action Same", "delay 5", "end"});
    Action* first = acttab_Find("SAME");
    // The second block gives no delay, so the 5 can only disappear if reusing the record resets
    // it.
    feed({"action same", "end"});
    EXPECT_EQ(acttab_Find("Same"), first);
    EXPECT_EQ(first->delay, 0); // reset on reuse
    // Fill every free record, then one more.
    int32_t made = 0;
    while (acttab_FindFree()) {
        feed({"action fill" + std::to_string(made++), "end"});
        // Stops the loop if a block ever fails to use up a free record, which would otherwise
        // repeat forever.
        ASSERT_LT(made, 300);
    }
    EXPECT_EQ(feed({"action one_too_many"}), 1);
    EXPECT_TRUE(logged("ran out of action table space"));
    EXPECT_EQ(acttab_Find("one_too_many"), nullptr);
    for (int32_t i = 0; i < made; ++i) // leave the table as the other tests find it
        acttab_ResetRecord(acttab_Find(("fill" + std::to_string(i)).c_str()));
}

TEST_F(Weapons, action_ramp_for_a_weapon_state_falls_from_full_scale_and_ends)
{
    acttab_UpdateRamps(); // the first call clears the table
    // Ramps run only for records of the table.
    Action* rec = acttab_FindFree();
    acttab_ResetRecord(rec);
    std::strcpy(rec->name, "ramp_test");
    rec->ctrlReg = 5;
    WeaponState w{};
    acttab_StartRamp(rec, &w, nullptr);
    // The first update shows full scale, and later ones fall by 8192: 65535, 57343 and so on down
    // to 8191. The ninth would go below zero, so the ramp ends and the channel keeps 8191.
    const int32_t expect[] = {65535, 57343, 49151, 40959, 32767, 24575, 16383, 8191};
    for (int32_t v : expect) {
        acttab_UpdateRamps();
        EXPECT_EQ(model_ChannelValues[5], v);
    }
    acttab_UpdateRamps();
    EXPECT_EQ(model_ChannelValues[5], 8191);
    bool running = false;
    for (int32_t i = 0; i < ACTTAB_RAMPS; ++i)
        running |= acttab_Ramps()[i].action == rec;
    EXPECT_FALSE(running);
    acttab_ResetRecord(rec);
}

TEST_F(Weapons, action_31st_ramp_is_not_started)
{
    acttab_UpdateRamps();
    Action* rec = acttab_FindFree();
    acttab_ResetRecord(rec);
    std::strcpy(rec->name, "ramps");
    rec->ctrlReg = 6;
    // One start more than there are slots; the count below shows that the extra one is dropped and
    // no running ramp is replaced.
    for (int32_t i = 0; i < ACTTAB_RAMPS + 1; ++i)
        acttab_Perform(rec, nullptr, nullptr); // no object: only the ramp starts
    int32_t running = 0;
    for (int32_t i = 0; i < ACTTAB_RAMPS; ++i)
        running += acttab_Ramps()[i].action == rec;
    EXPECT_EQ(running, ACTTAB_RAMPS);
    // Started from 0 without a weapon state: they rise.
    acttab_UpdateRamps();
    // All the ramps drive the same channel, yet it holds a single step of 8192: each ramp writes
    // its own value and they do not add up.
    EXPECT_EQ(model_ChannelValues[6], 8192);
    // Eight steps of 8192 cover the full 65536, so 40 updates leave ample room for the ramps to
    // finish before their record is reset.
    for (int32_t i = 0; i < 40; ++i)
        acttab_UpdateRamps();
    acttab_ResetRecord(rec);
}

} // namespace
