// Buttons answering the pointer and the keys through real SDL events, groups,
// windows and screens, the order of the frame's pump.
#include "ui/menulib/tests/mnu_screen_fixture.h"

#include <map>

namespace {

using mnutest::g_trace;
using mnutest::MenuScreen;

std::vector<std::string> g_calls;        // activations and hovers, in order
std::map<std::string, int32_t> g_answer; // what a button answers to (button, 0); 1 when not listed
std::vector<std::string> g_sounds;

// An argument of 0 is the question whether the button is available, answered from g_answer and not
// recorded. Any other value is a real activation and goes into g_calls.
int32_t act(MnuButton* b, int32_t arg)
{
    if (arg == 0) {
        auto it = g_answer.find(b->name);
        return it == g_answer.end() ? 1 : it->second;
    }
    g_calls.push_back(std::string("act ") + b->name + " " + std::to_string(arg));
    return 1;
}
int32_t hoverIn(MnuButton* b, int32_t arg)
{
    g_calls.push_back(std::string("in ") + b->name + " " + std::to_string(arg));
    return 0;
}
int32_t hoverOut(MnuButton* b, int32_t arg)
{
    g_calls.push_back(std::string("out ") + b->name + " " + std::to_string(arg));
    return 0;
}
void sound(const char* name, SndTrigFile*) { g_sounds.push_back(name); }

// The hover rows carry 0, yet the tests expect "in b 7": a hover handler receives the argument of
// the button's own action row, not that of its own.
const MenuAction kActions[] = {{"act", act, 7}, {"hin", hoverIn, 0}, {"hout", hoverOut, 0}, {"", {}, 0}};

// Texts "AB" in red, lit green, disabled grey; a button centred on design x
// 200 at y 150: its text box 191..209 x 150..166 grown by 5 on every side.
const char* const kHead = "SOUND { SBUTTONDOWN down; SBUTTONHOVERIN in; SBUTTONHOVEROUT out; }\n"
                          "RGB red { RED 255; }\nRGB green { GREEN 255; }\n"
                          "RGB grey { RED 128; GREEN 128; BLUE 128; }\n"
                          "FONT f { FILE blocks.fnt; NORM_FG red; LIT_FG green; DIS_FG grey; }\n"
                          "STRING_RESOURCE { FILE s.bin; }\nWND w { X 100; Y 50; }\n";
// Left open so that start() can add keys and the closing brace. Window and button offsets add up:
// 100 + 100 = 200 and 50 + 100 = 150.
const char* const kButton = "BUTTON b { WND w; X 100; Y 100; STRING AB; FONT f; CALLBACK act; "
                            "IN_HOVER_CALLBACK hin; OUT_HOVER_CALLBACK hout; ";
// The inside point lies in the grown box 186..214 x 145..171; the outside point is clear of the
// buttons in these tests.
constexpr double kInX = 200, kInY = 158, kOutX = 400, kOutY = 400;

class Buttons : public MenuScreen {
protected:
    void SetUp() override
    {
        MenuScreen::SetUp();
        // These are globals shared by the tests, so each test starts them empty.
        g_calls.clear();
        g_answer.clear();
        g_sounds.clear();
        mnu_SetSoundHook(sound);
        strings({{"AB", "AB"}, {"HOTA", "{hot}AB"}, {"HOTB", "{hot}BA"}});
    }
    // The head, the button with extra keys, the rest; entered and drawn once (buttons lay out when drawn).
    void start(const std::string& buttonKeys, const std::string& rest = "", const char* screen = "main")
    {
        // Extra keys follow the ones in kButton, and a repeated key overrides the earlier one:
        // "STRING HOTA;" replaces STRING AB.
        load(std::string(kHead) + kButton + buttonKeys + " }\n" + rest + "\nSCREEN main { WND w; }");
        mnu_RegisterActions(kActions);
        mnu_EnterScreen(screen, 0);
        render();
        // Entering and drawing the screen may already make sounds or calls; they are dropped so
        // that a test sees just what it causes itself.
        g_sounds.clear();
        g_calls.clear();
    }
    void click(double x, double y)
    {
        // Each step gets a frame of its own: the hover is handled before the press, and the press
        // before the release. The last frame is the one in which a normal button activates.
        pointAt(x, y);
        frames();
        left(true, x, y);
        frames();
        left(false, x, y);
        frames();
    }
    int32_t activations(const char* name = "b")
    {
        return int32_t(std::count(g_calls.begin(), g_calls.end(), std::string("act ") + name + " 7"));
    }
};

TEST_P(Buttons, the_pointer_lights_a_button_and_its_text_takes_the_lit_colour)
{
    start("");
    MnuButton* b = mnu_FindButton("b");
    // The box is relative to the window at 100, 50: left 191 - 5 - 100 = 86, top 150 - 5 - 50 =
    // 95, right 209 + 5 - 100 = 114, bottom 166 + 5 - 50 = 121.
    EXPECT_EQ(b->left, 86);
    EXPECT_EQ(b->top, 95);
    EXPECT_EQ(b->right, 114);
    EXPECT_EQ(b->bottom, 121);
    // Design point 195, 158 lies on a glyph of the text, so its pixel shows the colour of the
    // current state.
    EXPECT_TRUE(mnutest::near(atDesign(render(), 195, 158), 0xFF0000));
    pointAt(kInX, kInY);
    frames(3);
    EXPECT_EQ(b->state, MNU_STATE_LIT);
    EXPECT_TRUE(mnutest::near(atDesign(render(), 195, 158), 0x00FF00));
    pointAt(kOutX, kOutY);
    frames(2);
    EXPECT_EQ(b->state, MNU_STATE_NORMAL);
    EXPECT_TRUE(mnutest::near(atDesign(render(), 195, 158), 0xFF0000));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"in b 7", "out b 7"}));
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"in", "out"}));
}

// A position far past the virtual screen is cut to +-65536, so that the window's offset
// added to it when drawing stays within 32 bits.
TEST_P(Buttons, a_position_far_off_the_screen_is_cut_to_the_coordinate_range)
{
    start("X 99999999999; Y -99999999999;");
    const MnuButton* b = mnu_FindButton("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 65536);
    EXPECT_EQ(b->y, -65536);
    // Drawing adds the window's offset to the cut position, 65536 + 100 and -65536 + 50, which is
    // the sum the limit is there for.
    render();
}

TEST_P(Buttons, press_and_release_inside_activates_with_the_row_argument_and_shows_state_2_for_16_frames)
{
    start("");
    click(kInX, kInY);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"in b 7", "act b 7"}));
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"in", "down"}));
    MnuButton* b = mnu_FindButton("b");
    EXPECT_EQ(b->state, MNU_STATE_PRESSED);
    // The activation came in the last frame of click(). Sixteen more frames still show the pressed
    // state, and the one after returns to lit, not normal, because the pointer is still over the
    // button.
    frames(16);
    EXPECT_EQ(b->state, MNU_STATE_PRESSED);
    frames();
    EXPECT_EQ(b->state, MNU_STATE_LIT);
    EXPECT_EQ(activations(), 1);
}

TEST_P(Buttons, a_press_and_a_release_on_different_sides_of_the_edge_activate_nothing)
{
    start("");
    // The first row presses inside and releases outside, the second the other way round.
    const std::pair<bool, bool> rows[] = {{true, false}, {false, true}};
    for (auto [pressIn, releaseIn] : rows) {
        double x0 = pressIn ? kInX : kOutX, y0 = pressIn ? kInY : kOutY;
        double x1 = releaseIn ? kInX : kOutX, y1 = releaseIn ? kInY : kOutY;
        pointAt(x0, y0);
        frames();
        left(true, x0, y0);
        frames(2);
        pointAt(x1, y1);
        frames(2);
        left(false, x1, y1);
        frames(2);
        EXPECT_EQ(activations(), 0) << "pressed " << (pressIn ? "inside" : "outside");
        // Moves the pointer off the button, so the next row does not start with a leftover hover.
        pointAt(kOutX, kOutY);
        frames();
    }
    // The same button still answers a whole click.
    click(kInX, kInY);
    EXPECT_EQ(activations(), 1);
}

TEST_P(Buttons, active_on_down_acts_at_the_press_and_again_each_time_its_countdown_runs_out)
{
    start("FLAGS ACTIVE_ON_DOWN;");
    pointAt(kInX, kInY);
    frames();
    left(true, kInX, kInY);
    frames();
    EXPECT_EQ(activations(), 1);
    // The press itself has already acted once. Sixteen frames pass without a repeat and the 17th
    // acts again, so the period is 17 frames, as the next step confirms.
    frames(16);
    EXPECT_EQ(activations(), 1);
    frames();
    EXPECT_EQ(activations(), 2);
    frames(17);
    EXPECT_EQ(activations(), 3);
    left(false, kInX, kInY);
    // More than two periods, so a repeat that went on after the release would show up in the
    // count.
    frames(40);
    EXPECT_EQ(activations(), 3);
}

TEST_P(Buttons, a_checkbox_toggles_on_each_release_and_shows_state_2_while_checked)
{
    start("FLAGS CHECKBOX;");
    MnuButton* b = mnu_FindButton("b");
    click(kInX, kInY);
    EXPECT_TRUE(b->input & MNU_INPUT_CHECKED);
    // With the pointer away, hover no longer decides the state, and what remains comes from the
    // check mark alone.
    pointAt(kOutX, kOutY);
    frames(2);
    EXPECT_EQ(b->state, MNU_STATE_PRESSED);
    EXPECT_TRUE(mnutest::near(atDesign(render(), 195, 158), 0x00FF00));
    click(kInX, kInY);
    EXPECT_FALSE(b->input & MNU_INPUT_CHECKED);
    pointAt(kOutX, kOutY);
    frames(2);
    EXPECT_EQ(b->state, MNU_STATE_NORMAL);
    // Switching off activates as well as switching on.
    EXPECT_EQ(activations(), 2);
}

TEST_P(Buttons, the_selected_member_of_a_group_ignores_the_pointer_until_another_is_activated)
{
    // Three members one above the other (y 150, 200, 250) and a dependent at 300.
    start("GROUP 1;",
          "BUTTON g2 { WND w; X 100; Y 150; STRING AB; FONT f; CALLBACK act; GROUP 1; }\n"
          "BUTTON g3 { WND w; X 100; Y 200; STRING AB; FONT f; CALLBACK act; GROUP 1; }\n"
          "BUTTON dep { WND w; X 100; Y 250; STRING AB; FONT f; CALLBACK act; GROUP -1; }");
    // GROUP 1 makes b, g2 and g3 members of group 1. The negative number in dep makes it a
    // dependent of that group, enabled while a member is selected.
    MnuButton *b = mnu_FindButton("b"), *g2 = mnu_FindButton("g2"), *g3 = mnu_FindButton("g3"),
              *dep = mnu_FindButton("dep");
    mnu_InitGroup(1, "b");
    EXPECT_EQ(b->state, MNU_STATE_PRESSED);
    EXPECT_EQ(g2->state, MNU_STATE_NORMAL);
    EXPECT_EQ(dep->state, MNU_STATE_NORMAL);
    EXPECT_EQ(g_calls, std::vector<std::string>{"act b 7"}); // FLAGS 0: the chosen one acts
    g_calls.clear();
    pointAt(kInX, kInY);
    frames(3);
    click(kInX, kInY);
    EXPECT_EQ(b->state, MNU_STATE_PRESSED);
    // Neither a hover nor an activation of b was recorded, though it has handlers for both: the
    // selected member is passed over entirely.
    EXPECT_TRUE(g_calls.empty());
    // Aims 50 lower, at g2. It has no hover callbacks, so its activation is the one call it can
    // add.
    click(kInX, kInY + 50);
    EXPECT_EQ(g2->state, MNU_STATE_PRESSED);
    EXPECT_EQ(b->state, MNU_STATE_NORMAL);
    EXPECT_EQ(dep->state, MNU_STATE_NORMAL);
    EXPECT_EQ(activations("g2"), 1);
    // A member that answers 0 after its activation leaves none selected and disables the dependents.
    g_answer["g3"] = 0;
    click(kInX, kInY + 100);
    EXPECT_EQ(g3->state, MNU_STATE_NORMAL);
    EXPECT_EQ(g2->state, MNU_STATE_NORMAL);
    EXPECT_EQ(b->state, MNU_STATE_NORMAL);
    EXPECT_EQ(dep->state, MNU_STATE_DISABLED);
    // The answer 0 decides the selection, not the activation, which still took place once.
    EXPECT_EQ(activations("g3"), 1);
}

TEST_P(Buttons, init_group_without_a_default_chooses_the_first_that_answers_and_disables_dependents_otherwise)
{
    start("GROUP 2; FLAGS CENTER;",
          "BUTTON g2 { WND w; X 100; Y 150; STRING AB; FONT f; CALLBACK act; GROUP 2; FLAGS CENTER; }\n"
          "BUTTON dep { WND w; X 100; Y 250; STRING AB; FONT f; CALLBACK act; GROUP -2; }\n"
          "BUTTON other { WND w; X 100; Y 300; STRING AB; FONT f; GROUP 2; }");
    // b is the first member but answers 0, so the choice passes on to g2, which answers 1 by
    // default.
    g_answer["b"] = 0;
    mnu_InitGroup(2, nullptr);
    EXPECT_EQ(mnu_FindButton("b")->state, MNU_STATE_NORMAL);
    EXPECT_EQ(mnu_FindButton("g2")->state, MNU_STATE_PRESSED);
    EXPECT_EQ(mnu_FindButton("dep")->state, MNU_STATE_NORMAL);
    EXPECT_TRUE(g_calls.empty()); // FLAGS set: no activation
    // Chosen by name but without a handler: the dependents stay disabled.
    mnu_InitGroup(2, "OTHER");
    EXPECT_EQ(mnu_FindButton("other")->state, MNU_STATE_PRESSED);
    EXPECT_EQ(mnu_FindButton("g2")->state, MNU_STATE_NORMAL);
    EXPECT_EQ(mnu_FindButton("dep")->state, MNU_STATE_DISABLED);
}

TEST_P(Buttons, a_hot_letter_in_either_case_activates_and_one_key_event_is_taken_a_frame)
{
    start("STRING HOTA;", "BUTTON hb { WND w; X 100; Y 200; STRING HOTB; FONT f; CALLBACK act; }");
    // Comes from the letter behind {hot} in the string. It is kept as a capital, yet the lower
    // case letters typed below match it too.
    EXPECT_EQ(mnu_FindButton("b")->hotKey, 'A');
    EXPECT_EQ(mnu_FindButton("hb")->hotKey, 'B');
    // Both keys are queued at once. The first frame takes "a" and leaves "b" for the second, which
    // the two checks tell apart.
    sdlinput::type("ab");
    frames();
    EXPECT_EQ(g_calls, std::vector<std::string>{"act b 7"});
    EXPECT_EQ(g_sounds, std::vector<std::string>{"down"});
    frames();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"act b 7", "act hb 7"}));
    frames(40); // both count down and return to state 0
    sdlinput::type("A");
    frames();
    EXPECT_EQ(activations("b"), 2);
}

TEST_P(Buttons, escape_and_enter_reach_their_buttons_and_other_keys_do_nothing)
{
    // ent has NO_SOUND, so the single "down" expected below belongs to esc. Left Shift adds a key
    // that no button answers.
    start("", "ESCAPECB esc { WND w; CALLBACK act; }\nENTERCB ent { WND w; CALLBACK act; SOUND NO_SOUND; }");
    sdlinput::tap("Escape");
    sdlinput::tap("Return");
    sdlinput::tap("Left Shift");
    frames(3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"act esc 7", "act ent 7"}));
    EXPECT_EQ(g_sounds, std::vector<std::string>{"down"});
}

TEST_P(Buttons, hot_keys_wait_while_disabled_and_the_pointer_while_buttons_are_disabled)
{
    start("STRING HOTA;");
    mnu_DisableHotKeys(1);
    sdlinput::type("a");
    frames(2);
    EXPECT_EQ(activations(), 0);
    mnu_DisableInput(1);
    click(kInX, kInY);
    EXPECT_EQ(activations(), 0);
    EXPECT_EQ(mnu_FindButton("b")->state, MNU_STATE_NORMAL);
    // The test relies on this call lifting the hot key block as well: mnu_DisableHotKeys(0) is not
    // called, yet the next "a" must activate the button.
    mnu_DisableInput(0);
    sdlinput::type("a");
    frames();
    EXPECT_EQ(activations(), 1);
}

// The filter takes the typed "a" and lets everything else through.
std::vector<uint8_t> g_filtered;
// Records each event it is shown. Returning 1 takes the event, and 0 passes it on to the hot keys.
int32_t takeA(KeyEvent e)
{
    g_filtered.push_back(uint8_t(e >> 8));
    return uint8_t(e >> 8) == 'a' ? 1 : 0;
}

TEST_P(Buttons, a_key_filter_spends_the_events_it_takes_before_the_hot_keys)
{
    start("STRING HOTA;", "BUTTON hb { WND w; X 100; Y 200; STRING HOTB; FONT f; CALLBACK act; }");
    g_filtered.clear();
    mnu_SetKeyFilter(takeA);
    sdlinput::type("ab");
    frames(2);
    EXPECT_EQ(g_filtered, (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(g_calls, std::vector<std::string>{"act hb 7"});
    mnu_SetKeyFilter(nullptr);
    sdlinput::type("a");
    frames();
    EXPECT_EQ(activations("b"), 1);
    // The count is still 2, so the removed filter was not called for the last key.
    EXPECT_EQ(g_filtered.size(), 2u);
}

TEST_P(Buttons, a_button_sound_of_its_own_replaces_the_default_and_no_sound_silences_it)
{
    start("SOUND click; IN_SOUND NO_SOUND; OUT_SOUND NULL;",
          "BUTTON plain { WND w; X 100; Y 150; STRING AB; FONT f; CALLBACK act; SOUND NULL; }");
    click(kInX, kInY);
    pointAt(kOutX, kOutY);
    frames(20); // the pressed button is passed over until its countdown has run out
    click(kInX, kInY + 50);
    // On b, IN_SOUND NO_SOUND silences the hover, SOUND gives "click", and OUT_SOUND NULL falls
    // back to "out". The button plain has no IN_SOUND and a SOUND of NULL, so both of its sounds
    // are the defaults "in" and "down".
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"click", "out", "in", "down"}));
}

TEST_P(Buttons, a_window_of_zorder_11_is_never_drawn_but_its_buttons_take_the_pointer)
{
    // SCREEN main is named here with top and again by start() with w. The checks need both windows
    // in the screen: b is drawn, and hidden takes the click.
    start("",
          "WND top { X 100; Y 50; ZORDER 11; }\n"
          "BUTTON hidden { WND top; X 100; Y 200; STRING AB; FONT f; CALLBACK act; }\n"
          "SCREEN main { WND top; }");
    std::vector<uint32_t> p = render();
    EXPECT_TRUE(mnutest::near(atDesign(p, 195, 158), 0xFF0000));
    // The same spot within the text of hidden, 100 lower, where nothing may have been drawn.
    EXPECT_EQ(atDesign(p, 195, 258), 0u);
    click(kInX, kInY + 100);
    EXPECT_EQ(activations("hidden"), 1);
}

TEST_P(Buttons, an_activation_in_the_first_of_two_screens_ends_the_frame_before_the_second_is_pumped)
{
    // The sprite serves as a counter: its frame number goes up each time the second screen is
    // pumped, as the last check shows.
    start("", "WND second { X 0; Y 0; }\nSPRITE tick { WND second; RATE 1000; }\nSCREEN two { WND second; }");
    mnu_EnterScreen("two", 0);
    const MnuSprite* s = mnu_FindSprite("tick");
    pointAt(kInX, kInY);
    frames();
    left(true, kInX, kInY);
    frames();
    // Read after the press has been pumped, so the release is the one frame that can make a
    // difference.
    const int32_t before = s->frame;
    left(false, kInX, kInY);
    frames();
    EXPECT_EQ(activations(), 1);
    EXPECT_EQ(s->frame, before);
    // The next frame holds no activation, so the second screen is reached again and the sprite
    // moves on by one.
    frames();
    EXPECT_EQ(s->frame, before + 1);
}

// Runs each test once for each entry of kSizes. The tests name points in design coordinates, so
// the same numbers serve all sizes.
INSTANTIATE_TEST_SUITE_P(Sizes, Buttons, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
