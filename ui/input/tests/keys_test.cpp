/*
 * Checks the command table and the key bindings that are read from a file or a pilot and laid over
 * it. The fixture tests share the globals keys_Commands, keys_Defaults and pilot_Current. Tests of
 * the defaults build the bytes of def_keys.bin in memory, write them to a temporary folder, then
 * call file_Init and keys_LoadDefaults before they look at the result. Bindings travel as 60-byte
 * records, and keys_ReadBinding and keys_WriteBinding turn these into KeyBinding and back. The
 * tests of key names, combination texts and the record layout need no fixture.
 */
#include "testsupport/tempdir.h"
#include "ui/input/tests/input_fixture.h"

#include <cstring>
#include <string>
#include <vector>

using namespace inputtest;

namespace {

TEST_F(InputState, indexing_puts_each_row_at_its_id_and_keeps_second_bindings_elsewhere)
{
    EXPECT_STREQ(keys_Commands[152].name, "alt_move_forward");
    EXPECT_STREQ(keys_Commands[267].name, "rudder_alt");
    // The exchanges bring the first of the two rows of 151 back to its index.
    EXPECT_STREQ(keys_Commands[151].name, "move_back");
    EXPECT_STREQ(keys_Commands[1].name, "command");
    EXPECT_STREQ(keys_Commands[21].name, "escape");
    EXPECT_EQ(keys_Commands[21].key, 0x1B);
    // A second binding keeps id 152 but lies at another index, so it has to be found by walking
    // the table; keys_Commands[152] gives the alternative row instead.
    int found = 0;
    for (int32_t i = 0; i < KEYS_ROWS; ++i)
        if (std::strcmp(keys_Commands[i].name, "move_forward") == 0) {
            EXPECT_NE(i, 152);
            EXPECT_EQ(keys_Commands[i].id, 152);
            EXPECT_EQ(keys_Commands[i].key, 'W');
            ++found;
        }
    EXPECT_EQ(found, 1);
}

struct NameCase {
    int32_t vk;
    const char* name;
    const char* def;
};
class KeyNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNames, give_the_table_name_and_default)
{
    char name[32], def[16];
    // Both buffers start without a zero byte, so a name written without its terminator would not
    // compare equal by luck.
    std::memset(name, '#', sizeof name);
    std::memset(def, '#', sizeof def);
    keys_VirtualKeyName(name, def, GetParam().vk);
    EXPECT_STREQ(name, GetParam().name);
    EXPECT_STREQ(def, GetParam().def);
}

// Codes 150 and 255 have no name in the table and fall back to "KEY " and the decimal code, for
// both texts.
INSTANTIATE_TEST_SUITE_P(Codes, KeyNames,
                         ::testing::Values(NameCase{65, "A", "A"}, NameCase{150, "KEY 150", "KEY 150"},
                                           NameCase{13, "RETURN", "XXEnter"},
                                           NameCase{29, "NONCONVERT", "XXNon Convert"},
                                           NameCase{100, "NUMPAD4", "XXNumpad 4"}, NameCase{123, "F12", "XXF12"},
                                           NameCase{135, "F24", "XXF24"}, NameCase{219, "[", "["},
                                           NameCase{221, "]", "]"}, NameCase{192, "`", "XX`"},
                                           NameCase{220, "\\", "XX\\"}, NameCase{254, "OEM_CLEAR", "XXOEM_CLEAR"},
                                           NameCase{0x31, "1", "1"}, NameCase{255, "KEY 255", "KEY 255"}));

TEST(KeyCombo, reads_ctrl_key_or_mouse_button_and_the_reverse_mark)
{
    KeyCommand r{};
    r.key = 0x74; // F5
    r.flags = KEYF_CTRL;
    r.mouse = 2;
    char text[128];
    keys_ComboText(&r, text, sizeof text);
    EXPECT_STREQ(text, "XXCtrl - XXF5 XXor XXmouse 2");
    // The flags are replaced, not added to, so Ctrl is gone while the key 0x74 stays from the
    // first part. The second modifier now comes from modKey 16, which reads as Shift.
    r.flags = KEYF_ALT | KEYF_REVERSE;
    r.modKey = 16;
    r.mouse = 0;
    keys_ComboText(&r, text, sizeof text);
    EXPECT_STREQ(text, "XXAlt - XXShift - XXF5 *");
    // Eight bytes hold seven characters and the terminator.
    char small[8];
    keys_ComboText(&r, small, sizeof small);
    EXPECT_EQ(std::strlen(small), 7u) << "cut within the buffer";
}

// One pilot record in a file, as "def_keys.bin" holds it.
std::vector<uint8_t> defKeys(uint32_t count, uint32_t size = 15836)
{
    // The default size is exactly 8 leading bytes, 5028 bytes of record before the bindings, and
    // 180 bindings of 60: 8 + 5028 + 10800 = 15836.
    std::vector<uint8_t> f(size, 0);
    // Writes little-endian and drops bytes past the end, so that the same code can build a file
    // that is too short.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            if (at + i < f.size())
                f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(8 + 5024, count);
    // Stops at the last binding that fits whole: with 6000 bytes that is 16 of them, ending at
    // 5036 + 960 = 5996.
    for (uint32_t i = 0; i < 180 && 8 + 5028 + (i + 1) * 60 <= size; ++i) {
        size_t at = 8 + 5028 + i * 60;
        f[at] = static_cast<uint8_t>(i + 1); // command id
        put32(at + 4, i + 1);                // row
        put32(at + 8, 0x800);
        f[at + 16] = static_cast<uint8_t>('A' + i % 26);
        std::memcpy(&f[at + 26], "cmd", 3);
    }
    return f;
}

class DefaultKeys : public InputState {
protected:
    void write(const std::vector<uint8_t>& bytes) { folder.write("def_keys.bin", bytes); }
    TempDir folder{"defkeys"};
    // The defaults are global, so the file is removed and they are loaded again before the next
    // test. Removing a file that does not exist is no error, which lets the test without a file
    // share this.
    void TearDown() override
    {
        std::filesystem::remove(folder.path / "def_keys.bin");
        keys_LoadDefaults();
        InputState::TearDown();
    }
};

TEST_F(DefaultKeys, a_new_pilot_takes_the_10500_bytes_and_count_of_the_file)
{
    std::vector<uint8_t> f = defKeys(3);
    write(f);
    file_Init();
    keys_LoadDefaults();
    EXPECT_EQ(keys_Defaults.count, 3);
    PilotProfile p;
    pilot_InitRecord(&p, pilot_DefaultWeapons);
    EXPECT_EQ(p.keyTableWord, 3u);
    // The 10500 bytes are 175 records of 60. They are copied whole although the count is 3, and
    // the file's last five records are left out.
    EXPECT_EQ(std::memcmp(p.keyBindings, &f[8 + 5028], 10500), 0);
    std::vector<uint8_t> record(PILOT_RECORD_SIZE);
    pilot_WriteRecord(&p, record.data());
    EXPECT_EQ(std::memcmp(&record[5028], &f[8 + 5028], 10500), 0) << "saved where the file format puts them";
}

TEST_F(DefaultKeys, a_count_above_175_is_used_as_175_and_a_short_file_gives_the_table_defaults)
{
    write(defKeys(500));
    file_Init();
    keys_LoadDefaults();
    EXPECT_EQ(keys_Defaults.count, 175);
    write(defKeys(3, 6000));
    file_Init();
    keys_LoadDefaults();
    // The short file's first record also has row 1, but with the name "cmd" and the key 'A', so
    // name and key tell which source was used.
    KeyBinding first;
    keys_ReadBinding(keys_Defaults.bytes, &first);
    EXPECT_STREQ(first.name, "command") << "the first profile row of the indexed table";
    EXPECT_EQ(first.row, 1);
    EXPECT_EQ(first.key, 0xC0);
}

TEST_F(DefaultKeys, without_the_file_the_profile_rows_of_the_table_are_the_defaults)
{
    file_Init();
    keys_LoadDefaults();
    int32_t expected = 0;
    for (const KeyCommand& r : keys_Commands)
        if (r.flags & 0x800)
            ++expected;
    EXPECT_EQ(keys_Defaults.count, expected);
    for (int32_t i = 0; i < keys_Defaults.count; ++i) {
        KeyBinding b;
        keys_ReadBinding(keys_Defaults.bytes + i * 60, &b);
        // The row is checked before it is used as an index into keys_Commands below.
        ASSERT_GE(b.row, 0);
        ASSERT_LT(b.row, KEYS_ROWS);
        EXPECT_STREQ(b.name, keys_Commands[b.row].name);
        EXPECT_EQ(b.key, keys_Commands[b.row].key);
    }
}

TEST_F(InputState, a_pilots_bindings_replace_their_rows_and_bad_rows_are_skipped)
{
    KeyBinding b{};
    b.id = 149;
    b.row = 149;
    b.flags = 0xC01;
    b.key = 'K';
    keys_WriteBinding(&b, pilot_Current->keyBindings);
    // 70000 lies outside the table, so this second record must change nothing.
    b.row = 70000;
    keys_WriteBinding(&b, pilot_Current->keyBindings + 60);
    pilot_Current->keyTableWord = 2;
    keys_ApplyBindings();
    EXPECT_EQ(keys_Commands[149].key, 'K');
    EXPECT_EQ(keys_Commands[149].mouse, 0);
    pilot_Current->keyTableWord = 0xFFFFFFFFu; // a damaged count reads at most 175 records
    keys_ApplyBindings();
}

TEST(KeyBindingRecord, is_60_bytes_little_endian_with_a_terminated_name)
{
    uint8_t bytes[60];
    // Each byte holds its offset plus one, so a value shows where it was read from: the row
    // 0x08070605 comes from offsets 4 to 7.
    for (int i = 0; i < 60; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    KeyBinding b;
    keys_ReadBinding(bytes, &b);
    EXPECT_EQ(b.id, 0x0201);
    EXPECT_EQ(b.row, 0x08070605);
    EXPECT_EQ(b.flags, 0x0C0B0A09u);
    EXPECT_EQ(b.key, 0x1211);
    EXPECT_EQ(b.modKey, 0x1413);
    EXPECT_EQ(b.mouse, 0x1615);
    EXPECT_EQ(b.modMouse, 0x1817);
    EXPECT_EQ(b.joyButton, 25);
    EXPECT_EQ(b.modJoy, 26);
    // The name field runs from offset 26 to 59, 34 bytes without a zero, so the reader has to end
    // it itself and 33 characters remain.
    EXPECT_EQ(std::strlen(b.name), 33u);
}

} // namespace
