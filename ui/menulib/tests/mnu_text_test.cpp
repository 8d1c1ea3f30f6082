// Fonts in their state colours, one-line and wrapped texts, hot letters and
// keyboard entry through real SDL events, read back by pixel.
#include "ui/menulib/tests/mnu_screen_fixture.h"

#include <cstring>

namespace {

using mnutest::g_trace;
using mnutest::MenuScreen;
using mnutest::near;
using mnutest::traced;

// Red text, lit green, disabled blue; strings of the block font's letters.
const char* const kHead = "RGB red { RED 255; }\nRGB green { GREEN 255; }\nRGB blue { BLUE 255; }\n"
                          "FONT f { FILE blocks.fnt; NORM_FG red; LIT_FG green; DIS_FG blue; }\n"
                          "STRING_RESOURCE { FILE s.bin; }\nWND w { X 100; Y 100; }\n";

// kHead puts window w at 100, 100, so a field at X 100, Y 50 starts at design point 200, 150. The
// expected coordinates in the tests are such sums, and a row 8 units below the start runs through
// the middle of a 16 unit line.
class Texts : public MenuScreen {
protected:
    void SetUp() override
    {
        MenuScreen::SetUp();
        // In HOT the {hot} marker takes no room itself; it makes the character right after it,
        // here a space, the hot letter.
        strings({{"AB", "AB"}, {"WRAP", "AAA AA"}, {"FOUR", "A A A A"}, {"WIDE", "WA"}, {"HOT", "A{hot} B"}});
    }
    void start(const std::string& rest)
    {
        load(std::string(kHead) + rest + "\nSCREEN main { WND w; }");
        mnu_EnterScreen("main", 0);
    }
    // First and last lit pixel of a pixel row, -1 when none.
    std::pair<int32_t, int32_t> lit(const std::vector<uint32_t>& p, int32_t y) const
    {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < W; ++x)
            if (screentest::channelDiff(at(p, x, y), 0) > 0x40) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
    // The lit span of a row at design y, in design units: from where the text starts to its last pixel.
    void expectSpan(const std::vector<uint32_t>& p, double y, double from, double to) const
    {
        auto [a, b] = lit(p, py(y));
        // The end is given as an exclusive edge, hence the 1 taken off: at one pixel per unit a
        // span of 200 to 217 has its last lit pixel at 216. The slack of one or two pixels absorbs
        // rounding when the design is scaled to other sizes.
        EXPECT_NEAR(a, px(from), 1) << "row " << y;
        EXPECT_NEAR(b, px(to) - 1, 2) << "row " << y;
    }
    void expectDark(const std::vector<uint32_t>& p, double y) const
    {
        EXPECT_EQ(lit(p, py(y)).first, -1) << "row " << y;
    }
};

TEST_P(Texts, a_field_draws_in_the_colour_of_its_state)
{
    start("TEXT t { WND w; X 100; Y 50; STRING AB; FONT f; }");
    // Indexed by state: 0 is drawn with NORM_FG, 1 and 2 share LIT_FG, and 3 takes DIS_FG.
    const uint32_t want[] = {0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF};
    for (int32_t state = 0; state < 4; ++state) {
        mnu_SetTextState("t", state);
        EXPECT_TRUE(near(atDesign(render(), 204, 158), want[state])) << "state " << state;
    }
}

TEST_P(Texts, one_line_fields_start_at_end_at_or_centre_on_their_x)
{
    start("TEXT l { WND w; X 100; Y 0; STRING AB; FONT f; ALIGNMENT LEFT; }\n"
          "TEXT c { WND w; X 100; Y 50; STRING AB; FONT f; ALIGNMENT CENTER; }\n"
          "TEXT r { WND w; X 100; Y 100; STRING AB; FONT f; ALIGNMENT RIGHT; }\n"
          "TEXT big { WND w; X 100; Y 150; STRING AB; FONT f; SCALE 2.0; }");
    std::vector<uint32_t> p = render();
    // "AB" is 18 wide, its last block ends one unit before that.
    expectSpan(p, 108, 200, 217);
    // Centred: 200 - 18 / 2 = 191. The right-aligned field below ends at 200 and so starts at 200
    // - 18 = 182.
    expectSpan(p, 158, 191, 208);
    expectSpan(p, 208, 182, 199);
    // SCALE 2 doubles the 17 lit units to 34 and the line height to 32, so row 280 still lies
    // inside the line that starts at 250.
    expectSpan(p, 280, 200, 234);
    int32_t w = 0, h = 0;
    // 18 * 1.5 = 27 wide and 16 * 1.5 = 24 high.
    mnu_MeasureText("AB", mnu_FindFont("f"), &w, &h, 1.5f);
    EXPECT_EQ(w, 27);
    EXPECT_EQ(h, 24);
}

TEST_P(Texts, wrapped_lines_break_at_spaces_and_each_line_is_aligned_by_itself)
{
    start("TEXT l { WND w; X 100; Y 0; WIDTH 35; STRING WRAP; FONT f; ALIGNMENT MULTI_LEFT; }\n"
          "TEXT c { WND w; X 300; Y 100; WIDTH 35; STRING WRAP; FONT f; ALIGNMENT MULTI_CENTER; }\n"
          "TEXT r { WND w; X 500; Y 200; WIDTH 35; STRING WRAP; FONT f; ALIGNMENT MULTI_RIGHT; }");
    std::vector<uint32_t> p = render();
    // "AAA" (30 wide) over "AA" (20 wide).
    expectSpan(p, 108, 200, 229);
    expectSpan(p, 124, 200, 219);
    // The alignment works around X, not inside a box of WIDTH: 30 units centred on 400 begin at
    // 385, 20 units at 390. Right-aligned lines end at 600, so they begin at 570 and 580.
    expectSpan(p, 208, 385, 414);
    expectSpan(p, 224, 390, 409);
    expectSpan(p, 308, 570, 599);
    expectSpan(p, 324, 580, 599);
    int32_t fit = 0, total = 0;
    // A height of 0 sets no limit, so both lines count as fitting.
    mnu_CountWrappedLines("AAA AA", mnu_FindFont("f"), 35, 0, 1.0f, &fit, &total);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(fit, 2);
}

TEST_P(Texts, wrapped_text_starts_at_its_first_shown_line_and_stops_at_its_height)
{
    start("TEXT t { WND w; X 100; Y 50; WIDTH 15; HEIGHT 40; STRING FOUR; FONT f; ALIGNMENT MULTI; }");
    MnuText* t = mnu_FindText("t");
    t->firstLine = 1;
    std::vector<uint32_t> p = render();
    expectSpan(p, 158, 200, 209);
    expectSpan(p, 174, 200, 209);
    expectDark(p, 190);
    int32_t fit = 0, total = 0;
    mnu_CountWrappedLines("A A A A", mnu_FindFont("f"), 15, 40, 1.0f, &fit, &total);
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(total, 4);
}

TEST_P(Texts, a_word_wider_than_the_field_loses_the_character_that_overflows)
{
    start("TEXT t { WND w; X 100; Y 50; WIDTH 20; STRING WIDE; FONT f; ALIGNMENT MULTI; }");
    std::vector<uint32_t> p = render();
    // The W does not fit in 20 units even on a line of its own. It is dropped but its line still
    // counts, which leaves the first row dark, puts the A on the second and gives a total of 2.
    expectDark(p, 158);
    expectSpan(p, 174, 200, 209);
    int32_t fit = 0, total = 0;
    mnu_CountWrappedLines("WA", mnu_FindFont("f"), 20, 0, 1.0f, &fit, &total);
    EXPECT_EQ(total, 2);
}

TEST_P(Texts, a_hot_letter_is_underlined_in_the_text_colour)
{
    // The hot letter is the space after "A": its cell is clear, so the line shows.
    start("BUTTON b { WND w; X 100; Y 50; STRING HOT; FONT f; FLAGS LEFT; }");
    render();
    const MnuButton* b = mnu_FindButton("b");
    EXPECT_EQ(b->hotKey, ' ');
    // The offset is the width of the A, 10, and the hot width is that of the space, 9.
    EXPECT_EQ(b->hotOffset, 10);
    EXPECT_EQ(b->hotWidth, 9);
    std::vector<uint32_t> p = render();
    // The text starts at 200, 150: the line runs from 210 to 219 at 150 + 16 - 2.
    EXPECT_TRUE(near(at(p, px(214), py(164)), 0xFF0000));
    EXPECT_EQ(at(p, px(214), py(157)), 0u);
    EXPECT_EQ(at(p, px(214), py(170)), 0u);
}

TEST_P(Texts, a_missing_font_file_draws_nothing)
{
    start("FONT none { FILE none.fnt; NORM_FG red; }\nTEXT t { WND w; X 100; Y 50; STRING AB; FONT none; }");
    std::vector<uint32_t> p = render();
    expectDark(p, 158);
    // The font record exists with its colours although its letters could not be loaded.
    EXPECT_EQ(mnu_FindFont("none")->color[MNU_NORM_FG], 0xFF0000u);
}

// ---- keyboard entry

char g_buffer[8];
// The callbacks add the buffer's content at the moment of the call, so the tests see both which
// key ended the entry and the text it left.
std::vector<std::string> g_keys;
void onEnter() { g_keys.push_back(std::string("enter ") + g_buffer); }
void onEscape() { g_keys.push_back(std::string("escape ") + g_buffer); }

class TextEntry : public Texts {
protected:
    void SetUp() override
    {
        Texts::SetUp();
        // The buffer and the log outlive a single test, so what one test typed must be cleared
        // before the next.
        std::memset(g_buffer, 0, sizeof g_buffer);
        g_keys.clear();
    }
    void enter(const char* field)
    {
        // Binding has to come first: mnu_BeginTextEntry returns 0 for a field without a buffer. A
        // failed ASSERT leaves this helper, not the test that called it.
        ASSERT_NE(mnu_BindText(field, g_buffer, sizeof g_buffer, onEnter, onEscape), nullptr);
        ASSERT_EQ(mnu_BeginTextEntry(field), 1);
    }
};

TEST_P(TextEntry, typed_characters_fill_the_buffer_to_capacity_less_one_and_backspace_takes_them_back)
{
    start("TEXT t { WND w; X 100; Y 50; WIDTH 700; FONT f; }");
    enter("t");
    EXPECT_EQ(mnu_IsTextEntryActive(), 1);
    EXPECT_EQ(mnu_GetTextEntry(), mnu_FindText("t"));
    sdlinput::tap("Backspace");
    frames();
    EXPECT_STREQ(g_buffer, "");
    sdlinput::type("AB A");
    frames();
    EXPECT_STREQ(g_buffer, "AB A");
    sdlinput::tap("Backspace");
    sdlinput::tap("Delete");
    frames();
    EXPECT_STREQ(g_buffer, "AB");
    // Two characters are already in the 8 byte buffer, so five of the eight W fit and the last
    // byte stays free for the terminator.
    sdlinput::type("WWWWWWWW");
    frames();
    EXPECT_STREQ(g_buffer, "ABWWWWW");
    sdlinput::tap("Return");
    frames();
    EXPECT_EQ(g_keys, std::vector<std::string>{"enter ABWWWWW"});
    EXPECT_EQ(mnu_IsTextEntryActive(), 0);
    EXPECT_EQ(mnu_FindText("t")->state, MNU_STATE_DISABLED);
    EXPECT_EQ(mnu_FindText("t")->editing, 0);
}

TEST_P(TextEntry, a_character_that_makes_the_text_wider_than_the_field_is_taken_out_again)
{
    start("TEXT narrow { WND w; X 100; Y 50; WIDTH 25; FONT f; }\nTEXT none { WND w; X 100; Y 100; FONT f; }");
    enter("narrow");
    // Two A take 20 of the 25 units; the third would make 30 and is removed.
    sdlinput::type("AAA");
    frames();
    EXPECT_STREQ(g_buffer, "AA");
    sdlinput::tap("Escape");
    frames();
    EXPECT_EQ(g_keys, std::vector<std::string>{"escape AA"});
    // Both fields are bound to the same buffer and Escape leaves the text in it, so it has to be
    // emptied for the second field.
    std::memset(g_buffer, 0, sizeof g_buffer);
    enter("none"); // WIDTH 0: nothing fits
    sdlinput::type("A I");
    frames();
    EXPECT_STREQ(g_buffer, "");
}

TEST_P(TextEntry, the_caret_blinks_after_the_text_while_editing)
{
    start("TEXT t { WND w; X 100; Y 50; WIDTH 300; FONT f; }");
    enter("t");
    sdlinput::type("AB");
    frames();
    // "AB" ends at 218: the caret block starts there, 32 frames on and 33 off.
    int32_t on = 0, off = 0;
    // 65 frames are one whole blink period, so both phases turn up wherever the blink stands at
    // the start.
    for (int i = 0; i < 65; ++i)
        (near(atDesign(render(), 221, 158), 0xFF0000) ? on : off)++;
    EXPECT_GT(on, 0);
    EXPECT_GT(off, 0);
    mnu_EndTextEntry();
    EXPECT_EQ(atDesign(render(), 221, 158), 0u);
}

TEST_P(TextEntry, unbound_fields_refuse_entry_and_text_and_say_so)
{
    start("TEXT t { WND w; X 100; Y 50; FONT f; STRING AB; }");
    g_trace.clear();
    EXPECT_EQ(mnu_BeginTextEntry("t"), 0);
    mnu_SetTextString("t", "A");
    mnu_SetTextString("gone", "A");
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"ERROR - [TEXT] Tried to activate (t) but was not registered.",
                                        "ERROR - [TEXT] Tried to activate (t) but was not registered.",
                                        "ERROR - [TEXT] Tried to set text for (gone) but was not found."}));
    // Bound, it shows and takes the caller's text, cut to the capacity.
    char buffer[4] = "";
    ASSERT_NE(mnu_BindText("t", buffer, 4, nullptr, nullptr), nullptr);
    mnu_SetTextString("t", "WAAA");
    EXPECT_STREQ(buffer, "WAA");
}

TEST_P(TextEntry, a_button_activation_ends_the_entry)
{
    start("TEXT t { WND w; X 100; Y 50; WIDTH 300; FONT f; }\n"
          "BUTTON b { WND w; X 100; Y 200; STRING AB; FONT f; CALLBACK go; }");
    static const MenuAction actions[] = {{"go", mnu_NullProc, 1}, {"", {}, 0}};
    mnu_RegisterActions(actions);
    render();
    enter("t");
    pointAt(200, 308);
    frames();
    left(true, 200, 308);
    frames();
    left(false, 200, 308);
    frames();
    EXPECT_EQ(mnu_IsTextEntryActive(), 0);
    EXPECT_EQ(mnu_FindText("t")->state, MNU_STATE_DISABLED);
}

TEST_P(TextEntry, a_text_entry_button_shows_its_field_cut_to_259_characters)
{
    start("TEXT field { WND w; X 0; Y 0; FONT f; }\n"
          "BUTTON b { WND w; X 100; Y 200; STRING field; FONT f; FLAGS LEFT+TEXT_ENTRY; }");
    std::vector<char> text(401, 'I');
    text[400] = 0;
    ASSERT_NE(mnu_BindText("field", text.data(), int32_t(text.size()), nullptr, nullptr), nullptr);
    render();
    EXPECT_EQ(std::string(mnu_FindButton("b")->text), std::string(259, 'I'));
    // The text is changed in the bound buffer without telling the menu, so the button must read it
    // again when it is drawn.
    std::strcpy(text.data(), "AB");
    std::vector<uint32_t> p = render();
    EXPECT_STREQ(mnu_FindButton("b")->text, "AB");
    expectSpan(p, 308, 200, 217);
}

// TextEntry inherits the helpers of Texts but not its tests, so each suite has to be instantiated
// on its own.
INSTANTIATE_TEST_SUITE_P(Sizes, Texts, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, TextEntry, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
