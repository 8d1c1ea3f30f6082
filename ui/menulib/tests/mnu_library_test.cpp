// The library's life cycle, its registries, what each block makes, the log
// and the binding of callback names, without a screen.
#include "audio/music.h"
#include "audio/music_vm.h"
#include "testsupport/audio_start.h"
#include "testsupport/case_name.h"
#include "tools/datakit/sbf.h"
#include "tools/datakit/scr.h"
#include "tools/datakit/strtab.h"
#include "ui/menulib/tests/mnu_fixture.h"

#include <ctime>
#include <fstream>
#include <sstream>

namespace {

using mnutest::g_trace;
using mnutest::MenuLibrary;
using mnutest::traced;

// The cast is unchecked: T must be the type that the list's kind stores, and i must be below the
// list's count.
template <class T> T* element(const MnuList& l, int32_t i) { return static_cast<T*>(l.slots[i].element); }

// The unknown WHATEVER block is skipped with its body, and the blocks after it still load.
// ESCAPECB and ENTERCB make buttons too, which brings the button count to 3, and a LIST makes one
// element for each of its items.
TEST_F(MenuLibrary, block_types_of_any_case_make_their_elements_and_unknown_types_are_skipped)
{
    ASSERT_EQ(load("wnd w { }\nButton b { WND w; }\nWHATEVER x { RED 1; }\nrGb c { RED 1; }\n"
                   "Text t { WND w; }\nsprite s { WND w; }\ncursor k { SPRITE s; }\nImage i { FILE a.tga; }\n"
                   "list l { TYPE IMAGE; A 1; B 2; }\nescapecb e { }\nEnterCB n { }\nscreen Startup { WND w; }"),
              1);
    EXPECT_EQ(registry(MNU_KIND_WINDOW).count, 1);
    EXPECT_EQ(registry(MNU_KIND_BUTTON).count, 3);
    EXPECT_EQ(registry(MNU_KIND_COLOR).count, 1);
    EXPECT_EQ(registry(MNU_KIND_TEXT).count, 1);
    EXPECT_EQ(registry(MNU_KIND_SPRITE).count, 1);
    EXPECT_EQ(registry(MNU_KIND_CURSOR).count, 1);
    EXPECT_EQ(registry(MNU_KIND_IMAGE).count, 1);
    EXPECT_EQ(registry(MNU_KIND_LISTITEM).count, 2);
    EXPECT_EQ(registry(MNU_KIND_SCREEN).count, 1);
    // The window's children in creation order: the button, the text, the sprite.
    const MnuList& c = mnu_FindWindow("W")->children;
    ASSERT_EQ(c.count, 3);
    EXPECT_EQ(c.slots[0].kind, MNU_KIND_BUTTON);
    EXPECT_EQ(c.slots[1].kind, MNU_KIND_TEXT);
    EXPECT_EQ(c.slots[2].kind, MNU_KIND_SPRITE);
    // The hot keys are the character codes of Escape, 27, and Enter, 13.
    EXPECT_EQ(mnu_FindButton("e")->hotKey, 27);
    EXPECT_EQ(mnu_FindButton("n")->hotKey, 13);
    // The kinds run from 1 to 13 with a gap at 10. The fixture's registry() dereferences the
    // result, so this one call must go to mnu_GetRegistry itself.
    EXPECT_EQ(mnu_GetRegistry(10), nullptr);
}

// One VERSION block and what loading a script around it must give.
struct VersionCase {
    const char* block;
    int32_t result;
    int32_t colours; // registered: the one before, and the one after when the parse goes on
};

class VersionBlock : public MenuLibrary, public ::testing::WithParamInterface<VersionCase> {};

// The block stands between two colours. A refused version stops the parse there: the colour before
// it stays registered, the one after it is never made, and the trace is the same as for a script
// that could not be opened.
TEST_P(VersionBlock, must_hold_one_version_pair_of_at_most_1)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(load(std::string("RGB before { }\n") + c.block + "\nRGB after { }"), c.result);
    EXPECT_EQ(registry(MNU_KIND_COLOR).count, c.colours);
    EXPECT_EQ(traced("ERROR - Menu resource file (test.mnu) could not be opened."), c.result == 0);
}

// There is an upper limit but no lower one, so 0 and -4 pass and 2 fails. The block must hold
// exactly one pair and its key must be VERSION, which rules out the empty block, the extra pair
// and NUMBER.
INSTANTIATE_TEST_SUITE_P(
    Values, VersionBlock,
    ::testing::Values(VersionCase{"VERSION { VERSION 1; }", 1, 2}, VersionCase{"VERSION { VERSION 0; }", 1, 2},
                      VersionCase{"version { Version -4; }", 1, 2}, VersionCase{"VERSION { VERSION 2; }", 0, 1},
                      VersionCase{"VERSION { VERSION 1; EXTRA 0; }", 0, 1}, VersionCase{"VERSION { NUMBER 1; }", 0, 1},
                      VersionCase{"VERSION { }", 0, 1}),
    [](const auto& info) { return test_CaseName(info.index, info.param.block); });

// Exactly 100 colours fill the first 100 slots without growing the list. The second script adds to
// the same registry, since loading does not clear it, and 250 elements need three steps of 100.
TEST_F(MenuLibrary, a_registry_grows_by_100_slots)
{
    std::string script;
    for (int i = 0; i < 100; ++i)
        script += "RGB c" + std::to_string(i) + " { }\n";
    ASSERT_EQ(load(script), 1);
    EXPECT_EQ(registry(MNU_KIND_COLOR).count, 100);
    EXPECT_EQ(registry(MNU_KIND_COLOR).capacity, 100);
    script.clear();
    for (int i = 100; i < 250; ++i)
        script += "RGB c" + std::to_string(i) + " { BLUE " + std::to_string(i) + "; }\n";
    ASSERT_EQ(load(script, "more.mnu"), 1);
    const MnuList& l = registry(MNU_KIND_COLOR);
    EXPECT_EQ(l.count, 250);
    EXPECT_EQ(l.capacity, 300);
    // Slots must still be intact after the list has grown: each names the registry as its owner
    // and keeps its kind.
    EXPECT_EQ(l.slots[249].owner, &l);
    EXPECT_EQ(l.slots[249].kind, MNU_KIND_COLOR);
    // Blue is the lowest byte of a colour value, so BLUE 249 alone gives 249.
    EXPECT_EQ(mnu_ColorValue(mnu_FindColor("C249")), 249u);
    EXPECT_EQ(mnu_ColorValue(mnu_FindColor("c0")), 0u);
}

// Text that is too long is cut, not refused, and each field has its own limit: 31 characters for
// names, callbacks and parameters, 23 for sounds and 15 for font files. The font's extension is
// lost that way.
TEST_F(MenuLibrary, names_are_cut_at_31_and_values_to_their_fields)
{
    const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    ASSERT_EQ(load("RGB " + name40 + " { }\nFONT f { FILE abcdefghijklmnopqrst.fnt; }\n" +
                   "BUTTON b { SOUND abcdefghijklmnopqrstuvwxyz0123; CALLBACK " + name40 + "; PARAM1 " + name40 +
                   "; }"),
              1);
    EXPECT_STREQ(registry(MNU_KIND_COLOR).slots[0].name, name40.substr(0, 31).c_str());
    EXPECT_NE(mnu_FindColor(name40.substr(0, 31).c_str()), nullptr);
    // Looking up the uncut name of 40 characters works as well, so a caller need not know the
    // limit.
    EXPECT_NE(mnu_FindColor(name40.c_str()), nullptr);
    EXPECT_STREQ(mnu_FindFont("f")->file, "abcdefghijklmno");
    MnuButton* b = mnu_FindButton("b");
    EXPECT_STREQ(b->sound, "abcdefghijklmnopqrstuvw");
    EXPECT_STREQ(b->callbackName, name40.substr(0, 31).c_str());
    EXPECT_STREQ(b->param1, name40.substr(0, 31).c_str());
}

// A colour really named NULL is registered here, yet looking up "null" in any case gives null,
// because the word stands for no element. Such a look-up is silent, while a name that is merely
// absent leaves a trace.
TEST_F(MenuLibrary, null_and_empty_names_mean_none_without_a_trace_and_missing_names_are_traced)
{
    ASSERT_EQ(load("RGB NULL { }\nRGB real { }"), 1);
    g_trace.clear();
    EXPECT_EQ(mnu_FindColor("null"), nullptr);
    EXPECT_EQ(mnu_FindColor(""), nullptr);
    EXPECT_EQ(mnu_FindColor(nullptr), nullptr);
    EXPECT_TRUE(g_trace.empty());
    EXPECT_NE(mnu_FindColor("REAL"), nullptr);
    struct Miss {
        // The look-up functions return different pointer types, so lambdas without captures wrap
        // them into one function pointer type that a table can hold.
        void* (*find)(const char*);
        const char* line;
    };
    const Miss misses[] = {
        {[](const char* n) -> void* { return mnu_FindColor(n); }, "ERROR - [RGB] primative (gone) was not found."},
        {[](const char* n) -> void* { return mnu_FindWindow(n); }, "ERROR - [WND] primative (gone) was not found."},
        {[](const char* n) -> void* { return mnu_FindButton(n); }, "ERROR - [BUTTON] primative (gone) was not found."},
        {[](const char* n) -> void* { return mnu_FindFont(n); }, "ERROR - [FONT] primative (gone) was not found."},
        {[](const char* n) -> void* { return mnu_FindString(n); }, "ERROR - [STRING] primative (gone) was not found."},
        {[](const char* n) -> void* { return mnu_FindText(n); }, "ERROR - [TEXT] primative (gone) was not found."},
        {[](const char* n) -> void* { return mnu_FindCursor(n); }, "ERROR - [CURSOR] primative (gone) was not found."},
        {[](const char* n) -> void* { return mnu_FindImage(n); }, "ERROR - [IMAGE] primative (gone) was not found."},
        {[](const char* n) -> void* { return mnu_FindSprite(n); }, "ERROR - [SPRITE] primative (gone) was not found."},
    };
    for (const Miss& m : misses) {
        g_trace.clear();
        EXPECT_EQ(m.find("gone"), nullptr) << m.line;
        // The whole trace is compared, so a second line would fail the test as well.
        EXPECT_EQ(g_trace, std::vector<std::string>{m.line});
    }
}

// Keys match in any case and the last one counts, so red ends as 2. Blue goes 4, 0, 4: the value
// 4x is read up to its digits. Red is the highest of the three bytes and blue the lowest, hence
// 0x020304.
TEST_F(MenuLibrary, keys_ignore_case_and_the_later_value_wins)
{
    ASSERT_EQ(load("RGB c { RED 1; red 2; Green 3; BLUE 4; blue -0; BLUE 4x; }"), 1);
    const MnuColor* c = mnu_FindColor("c");
    EXPECT_EQ(c->red, 2);
    EXPECT_EQ(c->green, 3);
    EXPECT_EQ(c->blue, 4);
    EXPECT_EQ(mnu_ColorValue(c), 0x020304u);
}

TEST_F(MenuLibrary, shutdown_destroys_kind_by_kind_and_counts_the_screen_entries)
{
    folder.write("s.bin", dkstr_Build({{"Menu", {{"ONE", "One"}, {"TWO", "Two"}}}}));
    ASSERT_EQ(load("STRING_RESOURCE { FILE s.bin; }\nWND w { }\nWND v { }\nRGB c { }\nFONT f { }\n"
                   "TEXT t { WND w; }\nIMAGE i { FILE x.tga; }\nSPRITE s { }\nCURSOR k { }\nBUTTON b { WND w; }\n"
                   "SCROLL sc { }\nLIST l { A 1; B 2; C 3; }\nSCREEN one { WND w; WND v; CURSOR k; }\n"
                   "SCREEN two { WND v; }"),
              1);
    g_trace.clear();
    // The result is the number of screen entries, not of screens: one has w, v and the cursor, two
    // has v, which makes 4.
    EXPECT_EQ(mnu_Shutdown(), 4);
    // The order of the kinds is part of the check. A SCROLL block by itself makes no scroll bar,
    // so that count is 0 until a screen using it is entered. The strings are counted one by one,
    // not per resource.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{
                  "[WND] - 2 primatives were destroyed.", "[RGB] - 1 primatives were destroyed.",
                  "[FONT] - 1 primatives were destroyed.", "[TEXT] - 1 primatives were destroyed.",
                  "[STRING_RESOURCE] - 2 primatives were destroyed.", "[IMAGE] - 1 primatives were destroyed.",
                  "[SPRITE] - 1 primatives were destroyed.", "[CURSOR] - 1 primatives were destroyed.",
                  "[BUTTON] - 1 primatives were destroyed.", "[SCROLLBAR] - 0 primatives were destroyed.",
                  "[ELEMENTS] - 3 primatives were destroyed.", "[SCREEN] - 4 primatives were destroyed."}));
    // 10 is left out because it has no registry and registry() would dereference null.
    for (int32_t kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13})
        EXPECT_EQ(registry(kind).count, 0) << kind;
    // A second shutdown finds nothing left.
    EXPECT_EQ(mnu_Shutdown(), 0);
}

// Starts the library a second time over an existing log. The old text must be gone, not followed
// by the new header.
TEST_F(MenuLibrary, init_writes_the_log_header_afresh)
{
    folder.write("mnulib.log", std::string("old lines\n"));
    ASSERT_EQ(mnu_Init(640, 480), 1);
    std::time_t now = std::time(nullptr);
    // std::localtime returns shared static storage, so the result is copied at once. Its months
    // count from 0 and its years from 1900, which the text below makes up for; day and month have
    // no leading zeros.
    std::tm t = *std::localtime(&now);
    std::ostringstream want;
    want << "\n mnulib.log for Stonewatch, Demo (V1.2.3) on " << t.tm_mon + 1 << "/" << t.tm_mday << "/"
         << t.tm_year + 1900 << " \n\n";
    std::vector<uint8_t> log = folder.read("mnulib.log");
    EXPECT_EQ(std::string(log.begin(), log.end()), want.str());
}

// The first {hot} is taken out and its position in the remaining text is kept: "Start " is 6
// characters long, so the hot letter a is at 6. A second marker stays as plain text, and -1 means
// there was none.
TEST_F(MenuLibrary, strings_lose_their_first_hot_marker_and_keep_its_place)
{
    folder.write("menu.bin",
                 dkstr_Build({{"Main", {{"NEWGAME", "Start {hot}a game"}, {"PLAIN", "No letter"}}},
                              {"More", {{"TWO", "{hot}x{hot}y"}}}}));
    ASSERT_EQ(load("STRING_RESOURCE { FILE menu.bin; }"), 1);
    ASSERT_EQ(registry(MNU_KIND_STRING).count, 3);
    const MnuString* s = mnu_FindString("newgame");
    EXPECT_STREQ(s->text, "Start a game");
    EXPECT_EQ(s->hot, 6);
    EXPECT_EQ(s->index, 0);
    EXPECT_EQ(mnu_FindString("PLAIN")->hot, -1);
    EXPECT_STREQ(mnu_FindString("TWO")->text, "x{hot}y");
    EXPECT_EQ(mnu_FindString("TWO")->hot, 0);
    // The index runs on across sections: NEWGAME is 0, PLAIN is 1, and TWO, the first string of
    // the second section, is 2.
    EXPECT_EQ(mnu_FindString("TWO")->index, 2);
}

// Every row must stop the script before the colour that follows it. The last row shows that the
// file name is cut to 15 characters before the file is opened, so the trace names the cut one,
// without its extension.
TEST_F(MenuLibrary, a_string_resource_without_a_file_or_with_an_unreadable_one_stops_the_script)
{
    folder.write("bad.bin", std::string("not a string table"));
    const std::pair<const char*, const char*> rows[] = {
        {"STRING_RESOURCE { }", "ERROR - [STRING_RESOURCE] resource file not defined."},
        {"STRING_RESOURCE { FILE none.bin; }", "ERROR - [STRING_RESOURCE] file (none.bin) could not be loaded."},
        {"STRING_RESOURCE { FILE bad.bin; }", "ERROR - [STRING_RESOURCE] file (bad.bin) could not be loaded."},
        {"STRING_RESOURCE { FILE abcdefghijklmnopq.bin; }",
         "ERROR - [STRING_RESOURCE] file (abcdefghijklmno) could not be loaded."},
    };
    for (const auto& [block, line] : rows) {
        g_trace.clear();
        EXPECT_EQ(load(std::string(block) + "\nRGB after { }"), 0) << block;
        EXPECT_TRUE(traced(line)) << block;
        // The registry is not cleared between rows, so this stays 0 only if no row lets its colour
        // through.
        EXPECT_EQ(registry(MNU_KIND_COLOR).count, 0) << block;
    }
}

// A list item's name is also the name of the string it stands for, so number 0 of DIFF leads to
// easy and then to "Easy". No item has the number 2, so the string named like the list itself,
// "Difficulty", is returned.
TEST_F(MenuLibrary, list_look_ups_pick_the_item_of_the_number_and_fall_back_to_the_list_name)
{
    folder.write("s.bin", dkstr_Build({{"M", {{"diff", "Difficulty"}, {"easy", "Easy"}, {"hard", "Hard"}}}}));
    ASSERT_EQ(load("STRING_RESOURCE { FILE s.bin; }\nLIST DIFF { TYPE TEXT; easy 0; hard 1; }\n"
                   "LIST other { TYPE image; hard 2; }"),
              1);
    EXPECT_STREQ(mnu_FindListString("diff", 0)->text, "Easy");
    EXPECT_STREQ(mnu_FindListString("Diff", 1)->text, "Hard");
    EXPECT_STREQ(mnu_FindListString("diff", 2)->text, "Difficulty");
    EXPECT_STREQ(mnu_FindListString("other", 2)->text, "Hard");
    const MnuList& items = registry(MNU_KIND_LISTITEM);
    ASSERT_EQ(items.count, 3);
    // The type is 0 for TEXT and 1 for IMAGE, and it is read in any case. Items of several lists
    // share one registry and are told apart by listName.
    EXPECT_EQ(element<MnuListItem>(items, 0)->type, 0);
    EXPECT_EQ(element<MnuListItem>(items, 2)->type, 1);
    EXPECT_EQ(element<MnuListItem>(items, 2)->number, 2);
    EXPECT_STREQ(element<MnuListItem>(items, 2)->listName, "other");
}

// Not every key makes an entry. MUSICVARNUM with MUSICVAL, GROUP with GROUP_DEF_BUTTON, PUMP with
// PUMP_RATE, and a callback with its data share one each, so 18 keys make 11 entries. Where a
// value is repeated the first one holds: 7 rather than 9, "first" rather than "second".
TEST_F(MenuLibrary, a_screen_block_makes_one_entry_per_key_in_script_order)
{
    ASSERT_EQ(load("SCROLL bar { UP_BTN u; DN_BTN d; ITEMS 6; CALLBACK go; BUTTON b; }\n"
                   "SCREEN s {\n WND main;\n MUSICVARNUM 3;\n MUSICVAL 7;\n MUSICVAL 9;\n CURSOR arrow;\n"
                   " INIT_CALLBACK setup;\n INIT_DATA first;\n INIT_DATA second;\n GROUP 2;\n GROUP_DEF_BUTTON b2;\n"
                   " PUMP tick;\n PUMP_RATE 0.5;\n UNINIT_CALLBACK done;\n UNINIT_DATA bye;\n"
                   " RENDER_CALLBACK draw;\n SCROLL bar;\n SCROLL nothing;\n ODD 1;\n}"),
              1);
    const MnuList& l = registry(MNU_KIND_SCREEN);
    struct Want {
        int32_t kind;
        const char* data;
        int32_t number, value;
        const char* text;
    };
    // The two MNU_ENTRY_OTHER rows at the end are SCROLL nothing, which names no SCROLL block, and
    // the unknown key ODD. Both keep their place in the order but carry no data.
    const Want want[] = {{MNU_ENTRY_WND, "main", 0, 0, ""},       {MNU_ENTRY_MUSIC, "", 3, 7, ""},
                         {MNU_ENTRY_CURSOR, "arrow", 0, 0, ""},   {MNU_ENTRY_INIT, "setup", 0, 0, "first"},
                         {MNU_ENTRY_GROUP, "", 2, 0, "b2"},       {MNU_ENTRY_PUMP, "tick", 0, 0, ""},
                         {MNU_ENTRY_UNINIT, "done", 0, 0, "bye"}, {MNU_ENTRY_RENDER, "draw", 0, 0, ""},
                         {MNU_ENTRY_SCROLL, "bar", 0, 0, ""},     {MNU_ENTRY_OTHER, "", 0, 0, ""},
                         {MNU_ENTRY_OTHER, "", 0, 0, ""}};
    ASSERT_EQ(l.count, 11);
    for (int32_t i = 0; i < l.count; ++i) {
        const MnuScreenEntry* e = element<MnuScreenEntry>(l, i);
        EXPECT_STREQ(e->name, "s") << i;
        EXPECT_EQ(e->kind, want[i].kind) << i;
        EXPECT_STREQ(e->data, want[i].data) << i;
        EXPECT_EQ(e->number, want[i].number) << i;
        EXPECT_EQ(e->value, want[i].value) << i;
        EXPECT_STREQ(e->text, want[i].text) << i;
    }
    EXPECT_EQ(element<MnuScreenEntry>(l, 5)->rate, 0.5f);
    // A SCROLL key copies the fields of the block it names into the screen's entry.
    const MnuScreenEntry* scroll = element<MnuScreenEntry>(l, 8);
    EXPECT_STREQ(scroll->up, "u");
    EXPECT_STREQ(scroll->down, "d");
    EXPECT_STREQ(scroll->callback, "go");
    EXPECT_STREQ(scroll->button, "b");
    EXPECT_EQ(scroll->items, 6);
}

// Needs real music words, so the test builds a silent track and a small music program that loops
// on it, and opens both before any screen is entered.
TEST_F(MenuLibrary, entering_a_screen_sets_its_music_word_to_the_first_value_of_the_block)
{
    test_StartQuietAudio();
    std::string error;
    folder.write("m.SBF", dksbf_Write(MUSIC_FORMAT_PCM8, {dksbf_SilentTrack()}));
    folder.write("m.BIN",
                 dkscr_Assemble(".entry swamusic\n.globals 32\n.locals 16\n.state s\n.start s\ns:\n"
                                "    track 0\n    jmp s\n",
                                &error));
    ASSERT_EQ(music_Open("m.SBF", "m.BIN", "swamusic"), 1) << error;
    // The value and the word number are paired by block, not by order: 7 comes before MUSICVARNUM
    // and still counts, and the later 9 is ignored.
    ASSERT_EQ(load("SCREEN quiet { MUSICVARNUM 2; }\nSCREEN s { MUSICVAL 7; MUSICVARNUM 3; MUSICVAL 9; }"), 1);
    mnu_EnterScreen("s", 0);
    EXPECT_EQ(*music_GetVarAddr(3), 7);
    *music_GetVarAddr(2) = 5;
    // The word was set to 5 just before, so a 0 proves that a block without MUSICVAL writes 0 and
    // does not leave the word alone.
    mnu_EnterScreen("quiet", 0);
    EXPECT_EQ(*music_GetVarAddr(2), 0);
    // The fixture's TearDown stops neither music nor audio, so the test does it here, the music
    // first because it plays through the audio.
    music_Close();
    music_ResetThread();
    audio_Shutdown();
    plat_SoundSetManualClock(false);
}

// A name as the script writes it and the number it must be read as, shared by the alignment and
// the button flag tests.
struct NamedValue {
    const char* text;
    uint32_t value;
};

// The names are case-sensitive and may be part of a longer word: XXRIGHTXX counts as RIGHT, while
// center matches nothing and gives 0, the same as LEFT. MULTI_RIGHT contains RIGHT as well, so the
// MULTI names have to be tested first to give 5 and not 2.
TEST_F(MenuLibrary, text_alignment_names_are_tested_by_contains_in_order)
{
    const NamedValue rows[] = {{"LEFT", 0},        {"CENTER", 1},     {"RIGHT", 2},
                               {"MULTI", 3},       {"MULTI_LEFT", 3}, {"MULTI_CENTER", 4},
                               {"MULTI_RIGHT", 5}, {"center", 0},     {"XXRIGHTXX", 2}};
    std::string script = "TEXT none { }\n";
    for (size_t i = 0; i < std::size(rows); ++i)
        script += "TEXT t" + std::to_string(i) + " { ALIGNMENT " + rows[i].text + "; }\n";
    ASSERT_EQ(load(script), 1);
    EXPECT_EQ(mnu_FindText("none")->alignment, 0);
    EXPECT_EQ(mnu_FindText("none")->scale, 1.0f);
    // Intensity is fixed point with 16 fraction bits, so the default 0x10000 is 1.0.
    EXPECT_EQ(mnu_FindText("none")->intensity, 0x10000);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(uint32_t(mnu_FindText(("t" + std::to_string(i)).c_str())->alignment), rows[i].value) << rows[i].text;
}

// Flag names are found inside the value, so the separator does not matter, and quotes are needed
// only to allow spaces. Case does matter: left gives 0. A repeated name sets its bit once, so
// LEFT+LEFT is 1 and not 2.
TEST_F(MenuLibrary, button_flags_and_groups_are_read_as_written)
{
    const NamedValue flagRows[] = {{"CENTER+CHECKBOX", 0x82},
                                   {"ACTIVE_ON_DOWN|TEXT_ENTRY", 0x18},
                                   {"\"RIGHT | NOGROUPINIT + BROWSER\"", 0x64},
                                   {"XLEFTX", 0x01},
                                   {"left", 0},
                                   {"LEFT+LEFT", 0x01},
                                   {"NONE", 0}};
    std::string script;
    for (size_t i = 0; i < std::size(flagRows); ++i)
        script += "BUTTON f" + std::to_string(i) + " { FLAGS " + flagRows[i].text + "; }\n";
    script += "BUTTON g1 { GROUP 4; }\nBUTTON g2 { GROUP -4; }\nBUTTON g3 { }\n"
              "BUTTON s { SCALE 1.5; INTENSITY 0.25; }\nBUTTON d { }";
    ASSERT_EQ(load(script), 1);
    for (size_t i = 0; i < std::size(flagRows); ++i)
        EXPECT_EQ(mnu_FindButton(("f" + std::to_string(i)).c_str())->flags, flagRows[i].value) << flagRows[i].text;
    EXPECT_EQ(mnu_FindButton("g1")->group, 4u);
    // A negative group is stored as its size with the top bit set: -4 becomes 0x80000004, not the
    // two's complement 0xFFFFFFFC.
    EXPECT_EQ(mnu_FindButton("g2")->group, 0x80000004u);
    EXPECT_EQ(mnu_FindButton("g3")->group, 0u);
    EXPECT_EQ(mnu_FindButton("s")->scale, 1.5f);
    // 0.25 * 0x10000 = 0x4000.
    EXPECT_EQ(mnu_FindButton("s")->intensity, 0x4000);
    EXPECT_EQ(mnu_FindButton("d")->scale, 1.0f);
    EXPECT_EQ(mnu_FindButton("d")->intensity, 0x10000);
}

// Unlike button flags, image flag names are taken in lower case too, as standard_transparent
// shows. A name that is not known, such as BOGUS, adds no bits and does not spoil the others. Cell
// counts of 0 and -3 are raised to 1, so a picture always has at least one cell.
TEST_F(MenuLibrary, image_flags_are_the_or_of_the_names_and_cells_stay_at_least_1)
{
    ASSERT_EQ(load("IMAGE a { FLAGS STANDARD; }\nIMAGE b { FLAGS \"AFUNC_BLEND|ASRC_TEXTURE + COLOR_TEXTURE\"; }\n"
                   "IMAGE c { FLAGS standard_transparent; CELLS 4; CELL_HEIGHT 9; }\n"
                   "IMAGE d { FLAGS BOGUS|ALPHATEST|GMAT_OVR_CLAMPUV2; CELLS 0; }\nIMAGE e { CELLS -3; }\n"
                   "IMAGE f { INIT_DATA one; INIT_DATA \"two words\"; INIT_DATA three; }"),
              1);
    EXPECT_EQ(mnu_FindImage("a")->flags, 0x300600u);
    EXPECT_EQ(mnu_FindImage("b")->flags, 0x431u);
    EXPECT_EQ(mnu_FindImage("c")->flags, 0x300651u);
    EXPECT_EQ(mnu_FindImage("c")->cells, 4);
    EXPECT_EQ(mnu_FindImage("c")->cellHeight, 9);
    EXPECT_EQ(mnu_FindImage("d")->flags, 0x2040000u);
    EXPECT_EQ(mnu_FindImage("d")->cells, 1);
    EXPECT_EQ(mnu_FindImage("e")->cells, 1);
    EXPECT_EQ(mnu_FindImage("e")->flags, 0u);
    const MnuImage* f = mnu_FindImage("f");
    // INIT_DATA is the key that collects: repeated values are kept side by side in script order,
    // where other keys let one value win.
    ASSERT_EQ(f->initCount, 3);
    EXPECT_STREQ(f->initData[0], "one");
    EXPECT_STREQ(f->initData[1], "two words");
    EXPECT_STREQ(f->initData[2], "three");
}

// The window is looked up while the element's block is read. Button early names w before it
// exists, so it is registered but never becomes a child of it, and a later WND block does not pick
// it up.
TEST_F(MenuLibrary, an_element_whose_window_comes_later_belongs_to_no_window)
{
    ASSERT_EQ(load("BUTTON early { WND w; }\nWND w { }\nBUTTON late { WND w; }\nTEXT t { WND nowhere; }"), 1);
    EXPECT_EQ(registry(MNU_KIND_BUTTON).count, 2);
    const MnuList& c = mnu_FindWindow("w")->children;
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.slots[0].element, mnu_FindButton("late"));
}

TEST_F(MenuLibrary, a_missing_script_is_traced_and_loads_nothing)
{
    EXPECT_EQ(mnu_LoadMenuFile("none.mnu"), 0);
    // SetUp cleared the trace after starting the library, so this one line is the whole of it.
    EXPECT_EQ(g_trace, std::vector<std::string>{"ERROR - Menu resource file (none.mnu) could not be opened."});
}

// ---- binding callback names

std::vector<std::string> g_calls;
// first and second have the same shape and differ in the word they record, which shows which of
// two table rows with the same name was bound.
int32_t first(MnuButton* b, int32_t arg)
{
    g_calls.push_back(std::string("first ") + b->name + " " + std::to_string(arg));
    return 1;
}
int32_t second(MnuButton* b, int32_t arg)
{
    g_calls.push_back(std::string("second ") + b->name + " " + std::to_string(arg));
    return 1;
}
void setup(MnuScreenEntry* e) { g_calls.push_back(std::string("setup ") + e->text); }
void tick() { g_calls.push_back("tick"); }
// This and the next two do nothing: the tests need them for their parameter lists, which decide
// the slots they can be bound to.
int32_t count(MnuScrollBar*, int32_t) { return 0; }
void render(int32_t, int32_t, uint32_t, MnuImage*, const int32_t*, uint32_t) {}
void prepare(MnuImage*, const char*, int32_t, const char* const*) {}

// Names are in mixed case to show that matching ignores it. "twice" stands in two rows on purpose,
// and the empty name ends the table, so after_end must stay unknown.
const MenuAction kTable[] = {
    {"Main_Volup", first, 1}, {"main_voldn", first, -1}, {"twice", first, 5}, {"twice", second, 6},
    {"setup", setup, 0},      {"tick", tick, 0},         {"count", count, 0}, {"paint", render, 0},
    {"prepare", prepare, 0},  {"noop", mnu_NullProc, 0}, {"", {}, 9},         {"after_end", second, 7},
};

TEST_F(MenuLibrary, button_callbacks_bind_by_name_with_the_row_argument_and_the_later_row_wins)
{
    ASSERT_EQ(load("BUTTON up { CALLBACK main_volUP; IN_HOVER_CALLBACK twice; OUT_HOVER_CALLBACK noop; }\n"
                   "BUTTON dn { CALLBACK MAIN_VOLDN; }\nBUTTON both { CALLBACK twice; }\n"
                   "BUTTON none { CALLBACK NULL; SOUND NULL; IN_SOUND Null; OUT_SOUND NO_SOUND; }\n"
                   "BUTTON lost { CALLBACK gone; IN_HOVER_CALLBACK gone_in; OUT_HOVER_CALLBACK gone_out; }\n"
                   "BUTTON wrong { CALLBACK setup; }\nBUTTON past { CALLBACK after_end; }\n"
                   "ESCAPECB esc { CALLBACK Main_VolDn; }"),
              1);
    g_trace.clear();
    g_calls.clear();
    mnu_RegisterActions(kTable);
    MnuButton* up = mnu_FindButton("up");
    // A button has one argument, and the row of its activate callback sets it. The hover callback
    // twice comes from rows with 5 and 6, yet the argument stays 1, and the hover function is
    // called with 1 further down.
    EXPECT_EQ(up->argument, 1);
    EXPECT_EQ(up->onHoverIn.kind, MnuHandlerKind::Button);
    EXPECT_EQ(up->onHoverOut.kind, MnuHandlerKind::Plain);
    EXPECT_EQ(mnu_FindButton("dn")->argument, -1);
    EXPECT_EQ(mnu_FindButton("esc")->argument, -1);
    // Both "twice" rows match: the later one's function and argument stay.
    MnuButton* both = mnu_FindButton("both");
    EXPECT_EQ(both->argument, 6);
    both->onActivate.fn.button(both, both->argument);
    up->onHoverIn.fn.button(up, up->argument);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second both 6", "second up 1"}));
    MnuButton* none = mnu_FindButton("none");
    // The word NULL, in any case, means no callback and no sound, and leaves no trace. NO_SOUND
    // has no such meaning to the library's reader and is kept as written.
    EXPECT_FALSE(none->onActivate.bound());
    EXPECT_STREQ(none->sound, "");
    EXPECT_STREQ(none->inSound, "");
    EXPECT_STREQ(none->outSound, "NO_SOUND");
    // A function of another shape does not bind; rows past the end are not read.
    EXPECT_FALSE(mnu_FindButton("wrong")->onActivate.bound());
    EXPECT_FALSE(mnu_FindButton("past")->onActivate.bound());
    // A name that exists but has the wrong shape, such as setup on a button, is reported just like
    // one that is not in the table.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"ERROR - [BUTTON] activate callback function (gone) not found.",
                                        "ERROR - [BUTTON] hover in callback function (gone_in) not found.",
                                        "ERROR - [BUTTON] hover out callback function (gone_out) not found.",
                                        "ERROR - [BUTTON] activate callback function (setup) not found.",
                                        "ERROR - [BUTTON] activate callback function (after_end) not found."}));
}

TEST_F(MenuLibrary, screen_entries_and_images_bind_their_callbacks_and_unbound_names_are_traced)
{
    ASSERT_EQ(load("SCROLL bar { CALLBACK count; }\nSCROLL lost { CALLBACK nothing; }\n"
                   "SCREEN s { INIT_CALLBACK Setup; PUMP TICK; UNINIT_CALLBACK setup; RENDER_CALLBACK tick;\n"
                   " SCROLL bar; SCROLL lost; INIT_CALLBACK none1; PUMP none2; UNINIT_CALLBACK none3;\n"
                   " RENDER_CALLBACK none4; INIT_CALLBACK NULL; PUMP noop; }\n"
                   "IMAGE i { RENDERCB paint; INITCB prepare; UNINITCB noop; }\n"
                   "IMAGE j { RENDERCB prepare; INITCB prepare; }"),
              1);
    g_trace.clear();
    mnu_RegisterActions(kTable);
    const MnuList& l = registry(MNU_KIND_SCREEN);
    // One kind for each entry in script order. tick and noop take no arguments and bind as Plain,
    // setup binds as Screen and count as Scroll; the None rows are the five unknown names and the
    // NULL one.
    const MnuHandlerKind kinds[] = {MnuHandlerKind::Screen, MnuHandlerKind::Plain,  MnuHandlerKind::Screen,
                                    MnuHandlerKind::Plain,  MnuHandlerKind::Scroll, MnuHandlerKind::None,
                                    MnuHandlerKind::None,   MnuHandlerKind::None,   MnuHandlerKind::None,
                                    MnuHandlerKind::None,   MnuHandlerKind::None,   MnuHandlerKind::Plain};
    ASSERT_EQ(l.count, 12);
    for (int32_t i = 0; i < l.count; ++i)
        EXPECT_EQ(element<MnuScreenEntry>(l, i)->handler.kind, kinds[i]) << i;
    // Four of the five unknown names are traced. RENDER_CALLBACK none4 stays unbound without a
    // line, and so does the RENDERCB of image j.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"ERROR - [SCREEN] SCROLL callback function (nothing) not found.",
                                        "ERROR - [SCREEN] MENUINIT callback function (none1) not found.",
                                        "ERROR - [SCREEN] CODEPUMP callback function (none2) not found.",
                                        "ERROR - [SCREEN] MENUUNINIT callback function (none3) not found."}));
    const MnuImage* i = mnu_FindImage("i");
    EXPECT_EQ(i->onRender.kind, MnuHandlerKind::ImageRender);
    EXPECT_EQ(i->onInit.kind, MnuHandlerKind::ImageInit);
    EXPECT_EQ(i->onUninit.kind, MnuHandlerKind::Plain);
    // One row binds one of the three: "prepare" does not fit RENDERCB, so it goes to INITCB.
    const MnuImage* j = mnu_FindImage("j");
    EXPECT_FALSE(j->onRender.bound());
    EXPECT_EQ(j->onInit.kind, MnuHandlerKind::ImageInit);
}

// ---- the sound set

std::vector<std::string> g_sounds;
SndTrigFile* g_soundSet = nullptr;
// Keeps each name in order but only the latest set, which is enough to see that one is passed.
void hook(const char* sound, SndTrigFile* set)
{
    g_sounds.push_back(sound);
    g_soundSet = set;
}

// Loading a script with a SOUND block plays its start sound by itself: begin is heard although the
// test calls nothing but mnu_PlayScreenSound. Without a hook both sounds are simply dropped.
TEST_F(MenuLibrary, the_start_and_screen_sounds_go_through_the_hook_when_set)
{
    const char* script = "SOUND { FILE x.lwf; SSTART begin; SNEWSCREEN next; SBUTTONDOWN d; }";
    g_sounds.clear();
    ASSERT_EQ(load(script), 1); // no hook yet: nothing plays
    mnu_PlayScreenSound();
    EXPECT_TRUE(g_sounds.empty());
    mnu_SetSoundHook(hook);
    ASSERT_EQ(load(script, "again.mnu"), 1);
    mnu_PlayScreenSound();
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"begin", "next"}));
    // The set handed to the hook is not null even though the test never writes a file x.lwf.
    EXPECT_NE(g_soundSet, nullptr);
    // A later SOUND block starts from nothing.
    g_sounds.clear();
    // This block has no SSTART, so the start sound from the block before it must be gone:
    // mnu_PlayStartSound stays silent and other is the one name heard.
    ASSERT_EQ(load("SOUND { SNEWSCREEN other; }", "third.mnu"), 1);
    mnu_PlayStartSound();
    mnu_PlayScreenSound();
    EXPECT_EQ(g_sounds, std::vector<std::string>{"other"});
}

} // namespace
