/*
 * Drives the key remapping screen without drawing it: a test starts a wait on a listed row, feeds
 * a key or mouse button, pumps, and then looks at both the pilot's stored bindings and the rows
 * built from them. The bindings live as 60-byte records in the current pilot's profile, while
 * remap_Rows is a sorted list derived from them, so a direct edit of a record needs
 * remap_BuildRows before the rows show it. A last test puts the rows on menu buttons and text
 * fields and reads back what they show.
 */
#include "foundation/files/file.h"
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/memory/mem.h"
#include "foundation/text/profile.h"
#include "ui/frontend/keyremap.h"
#include "ui/input/keys.h"
#include "ui/menulib/tests/mnu_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class Remap : public ::testing::Test {
protected:
    // The order matters: the command table and defaults are ready before the pilot record is set
    // up, and the rows are built last, once pilot_Current points at that record.
    void SetUp() override
    {
        mem_Init();
        file_Init();
        kbd_Init();
        keys_ResetCommandTable();
        keys_IndexCommandTable();
        keys_LoadDefaults();
        pilot_InitRecord(&pilot_Profiles[0], pilot_DefaultWeapons);
        pilot_Current = &pilot_Profiles[0];
        remap_State = RemapState{};
        remap_BuildRows();
    }
    void TearDown() override
    {
        pilot_Current = nullptr;
        mouse_FreeHandlers();
        kbd_Init();
    }
    // Gives the record's index in the pilot's table, or -1 when no record has the name. Record i
    // starts at byte i * 60, so index 3 is read from byte 180.
    static int32_t binding(const char* name)
    {
        for (int32_t i = 0; i < static_cast<int32_t>(pilot_Current->keyTableWord); ++i) {
            KeyBinding b;
            keys_ReadBinding(pilot_Current->keyBindings + i * 60, &b);
            if (std::strcmp(b.name, name) == 0)
                return i;
        }
        return -1;
    }
    // An unknown name fails the test and yields a zeroed binding, so a later check for key 0
    // cannot hide the mistake.
    static KeyBinding get(const char* name)
    {
        KeyBinding b{};
        int32_t i = binding(name);
        EXPECT_GE(i, 0) << name;
        if (i >= 0)
            keys_ReadBinding(pilot_Current->keyBindings + i * 60, &b);
        return b;
    }
    // Rewrites one record in place and rebuilds the rows. The flags are replaced whole, so a
    // caller who wants to keep the old ones must pass them in; the mouse fields stay as read. Row
    // numbers taken before the call may no longer fit.
    static void change(const char* name, uint32_t flags, uint16_t key, uint16_t modKey)
    {
        int32_t i = binding(name);
        ASSERT_GE(i, 0);
        KeyBinding b;
        keys_ReadBinding(pilot_Current->keyBindings + i * 60, &b);
        b.flags = flags;
        b.key = key;
        b.modKey = modKey;
        keys_WriteBinding(&b, pilot_Current->keyBindings + i * 60);
        remap_BuildRows();
    }
    // An index into the sorted rows, not into the pilot's records: remap_StartWait takes this one,
    // the byte offsets take the one from binding().
    static int32_t row(const char* name)
    {
        for (int32_t r = 0; r < remap_State.count; ++r)
            if (std::strcmp(remap_Rows[r].name, name) == 0)
                return r;
        return -1;
    }
    // Down and up are both sent before the single pump, so no key is left held for the next press.
    static void press(uint32_t vk)
    {
        kbd_KeyDown(vk, 0);
        kbd_KeyUp(vk, 0);
        remap_Pump();
    }
};

TEST_F(Remap, rows_list_the_pilots_bindings_by_category_then_name_with_their_key_texts)
{
    ASSERT_GT(remap_State.count, 0);
    for (int32_t r = 1; r < remap_State.count; ++r)
        EXPECT_LE(remap_Rows[r - 1].category, remap_Rows[r].category);
    int32_t talk = row("talk");
    ASSERT_GE(talk, 0);
    EXPECT_STREQ(remap_Rows[talk].keyText, "T");
    EXPECT_STREQ(remap_Rows[talk].display, "Chat");
    EXPECT_STREQ(remap_Rows[row("attack_1")].keyText, "XXEnter");
}

TEST_F(Remap, a_key_moves_to_the_waiting_binding_and_is_cleared_elsewhere)
{
    // On the page SetUp leaves, argument 1 waits for the plain key; argument 4, used further down,
    // waits for its modifier key.
    remap_StartWait(row("talk"), 1);
    EXPECT_EQ(remap_State.waiting, 1);
    press('G'); // the objectives' key
    EXPECT_EQ(remap_State.waiting, 0);
    EXPECT_EQ(get("talk").key, 'G');
    EXPECT_EQ(get("Objectives").key, 0);
    EXPECT_STREQ(remap_Rows[row("talk")].keyText, "G");
}

TEST_F(Remap, a_key_of_a_fixed_binding_is_refused_and_the_wait_goes_on)
{
    change("help", 0, 0xBF, 0); // without the remappable flag: it blocks
    remap_StartWait(row("talk"), 1);
    press(0xBF);
    EXPECT_EQ(remap_State.waiting, 1);
    EXPECT_EQ(get("talk").key, 'T');
    EXPECT_EQ(get("help").key, 0xBF);
    // No new remap_StartWait here: the key is taken by the wait that survived the refusal.
    press('H');
    EXPECT_EQ(remap_State.waiting, 0);
    EXPECT_EQ(get("talk").key, 'H');
}

TEST_F(Remap, escape_ends_any_wait_with_every_binding_unchanged)
{
    // The 10500 bytes are 175 records of 60. Comparing the whole block also shows a change to some
    // other binding, and as the copy is taken once, damage from one argument stays visible in the
    // later rounds.
    std::vector<uint8_t> before(pilot_Current->keyBindings, pilot_Current->keyBindings + 10500);
    for (int32_t arg : {1, 4, 5, 6, 7, 8}) {
        remap_StartWait(row("talk"), arg);
        EXPECT_EQ(remap_State.waiting, 1);
        press(27);
        EXPECT_EQ(remap_State.waiting, 0) << arg;
        EXPECT_EQ(std::memcmp(before.data(), pilot_Current->keyBindings, 10500), 0) << arg;
    }
}

TEST_F(Remap, shift_is_a_modifier_of_many_but_then_no_plain_key_while_a_fixed_binding_holds_it)
{
    remap_StartWait(row("talk"), 4);
    press(16);
    EXPECT_EQ(get("talk").modKey, 16);
    remap_StartWait(row("stalk"), 4);
    press(16);
    EXPECT_EQ(get("stalk").modKey, 16);
    EXPECT_EQ(get("talk").modKey, 16) << "a modifier is shared";
    EXPECT_STREQ(remap_Rows[row("talk")].keyText, "XXShift - T");
    // Help now holds Shift as its modifier and has lost the remappable flag, so from here Shift
    // belongs to a fixed binding.
    change("help", 0, 0xBF, 16);
    remap_StartWait(row("pause"), 1);
    press(16);
    EXPECT_EQ(remap_State.waiting, 1) << "Shift as a plain key is refused";
    EXPECT_EQ(get("pause").key, 0x13);
    press(27);
}

TEST_F(Remap, a_mouse_button_moves_from_a_remappable_binding)
{
    // The page decides what argument 1 means: with page 1 it selects the mouse slot, which the
    // assertion on slot confirms before a button is sent.
    remap_State.page = 1;
    remap_StartWait(row("talk"), 1);
    ASSERT_EQ(remap_State.slot, REMAP_MOUSE);
    // The capture is given 0x8, whereas the binding ends up storing 2 for the same button.
    remap_MouseCapture(0x8, 0); // right button
    remap_Pump();
    EXPECT_EQ(remap_State.waiting, 0);
    EXPECT_EQ(get("talk").mouse, 2);
    EXPECT_EQ(get("scope").mouse, 0) << "the scope's right button is cleared";
}

TEST_F(Remap, defaults_come_back_except_for_bindings_the_list_marks_fixed)
{
    remap_StartWait(row("talk"), 1);
    press('G');
    // Taking G for talk has left Objectives with key 0. The index found in the pilot's table is
    // used for the default table too, so both must list the commands in the same order.
    int32_t obj = binding("Objectives");
    KeyBinding d;
    keys_ReadBinding(keys_Defaults.bytes + obj * 60, &d);
    d.flags |= 0x20;
    keys_WriteBinding(&d, keys_Defaults.bytes + obj * 60);
    remap_Default();
    EXPECT_EQ(get("talk").key, 'T');
    EXPECT_EQ(get("Objectives").key, 0) << "kept through the reset";
    // keys_Defaults is global and outlives the test, so the mark is taken off again.
    d.flags &= ~0x20u;
    keys_WriteBinding(&d, keys_Defaults.bytes + obj * 60);
}

TEST_F(Remap, a_binding_marked_0x20_is_never_listed)
{
    int32_t before = remap_State.count;
    // The other flags are passed along, so 0x20 alone accounts for the row's disappearance.
    change("talk", get("talk").flags | 0x20, 'T', 0);
    EXPECT_EQ(remap_State.count, before - 1);
    EXPECT_LT(row("talk"), 0);
}

// The five-column list on buttons of a small script: key, modifier key, mouse
// modifier, controller button and its modifier of each visible row, every button
// taking the row as its value; a row past the list shows empty.
class MapRows : public mnutest::MenuScreen {};

TEST_P(MapRows, show_the_five_slots_of_each_visible_row)
{
    std::string script = "FONT f { FILE blocks.fnt; }\nWND w { X 0; Y 0; }\n";
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t n : {i, 10 + i, 20 + i, 30 + i, 40 + i})
            script += "BUTTON m" + std::to_string(n) + " { WND w; X 10; Y 10; FONT f; }\n";
        script += "TEXT m" + std::to_string(i) + " { WND w; X 10; Y 40; FONT f; }\n";
    }
    load(script);
    // The fields start as "x" so that an empty result proves the empty line was written and not
    // merely left alone.
    char names[2][128] = {"x", "x"}; // the screen's text fields, bound as a screen binds them
    mnu_BindText("m0", names[0], sizeof names[0], nullptr, nullptr);
    mnu_BindText("m1", names[1], sizeof names[1], nullptr, nullptr);
    keys_ResetCommandTable();
    keys_IndexCommandTable();
    keys_LoadDefaults();
    pilot_InitRecord(&pilot_Profiles[0], pilot_DefaultWeapons);
    pilot_Current = &pilot_Profiles[0];
    remap_State = RemapState{};
    remap_BuildRows();
    ASSERT_GT(remap_State.count, 1);
    // With the last row on top, the second visible line lies past the list. The assertion above
    // makes r at least 1, so a button that took its line number 0 as value would be noticed.
    const int32_t r = remap_State.count - 1;
    // These values go into the row only, not into the pilot's binding; a remap_BuildRows before
    // the rows are shown would lose them.
    RemapRow& last = remap_Rows[r];
    last.modKey = 0x10; // Shift
    last.modMouse = 2;
    last.joyButton = 3;
    last.modJoy = 4;
    remap_State.top = r;
    remap_State.visible = 2;
    remap_ShowMapRows("m");
    char shift[64];
    keys_KeyText(0x10, shift, sizeof shift);
    const std::pair<const char*, std::string> shown[] = {
        {"m0", last.keyText}, {"m10", shift}, {"m20", "XXRight"}, {"m30", "3"}, {"m40", "4"}};
    for (const auto& [name, text] : shown) {
        ASSERT_NE(mnu_FindButton(name), nullptr) << name;
        EXPECT_EQ(mnu_FindButton(name)->text, text) << name;
        EXPECT_EQ(mnu_FindButton(name)->listIndex, r) << name;
    }
    EXPECT_STREQ(names[0], last.display);
    for (const char* name : {"m1", "m11", "m21", "m31", "m41"})
        EXPECT_STREQ(mnu_FindButton(name)->text, "") << name;
    EXPECT_STREQ(names[1], "");
    // This fixture is not Remap and has no such teardown, so the global pointer is cleared here.
    pilot_Current = nullptr;
}

// A TEST_P runs only when instantiated; a single value means one run, at the first screen size.
INSTANTIATE_TEST_SUITE_P(Sizes, MapRows, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace
