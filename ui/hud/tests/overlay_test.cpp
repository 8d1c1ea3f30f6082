// The overlay pages as the player opens and closes them with real key events on
// the game window, the briefing's pages, and which string-table texts may serve
// as formats.
#include "ui/hud/overlay.h"
#include "ui/input/tests/input_fixture.h"

#include <cstring>

using namespace inputtest;

namespace {

class OverlayKeys : public InputWindow {
protected:
    void press(const char* key)
    {
        ASSERT_TRUE(sdlinput::tap(key));
        drain();
        update(++n);
    }
    uint32_t n = 1;
};

TEST_F(OverlayKeys, the_objectives_key_steps_objectives_briefing_and_nothing)
{
    g_take = false;
    overlay_Pages.briefingPage = 3;
    overlay_Pages.briefingStart[1] = 40;
    press("G");
    EXPECT_EQ(overlay_Pages.objectives, 1) << "the objectives";
    EXPECT_EQ(overlay_Pages.briefingPage, 3);
    press("G");
    EXPECT_EQ(overlay_Pages.objectives, 2) << "the briefing";
    EXPECT_EQ(overlay_Pages.briefingPage, 0) << "from its first page";
    EXPECT_EQ(overlay_Pages.briefingStart[1], 0) << "its page starts are found again";
    press("G");
    EXPECT_EQ(overlay_Pages.objectives, 0) << "then nothing";
}

TEST_F(OverlayKeys, recent_messages_and_the_quit_prompt_open_and_close_by_their_keys)
{
    g_take = false;
    press("R");
    EXPECT_EQ(overlay_Pages.recentMessages, 1);
    press("R");
    EXPECT_EQ(overlay_Pages.recentMessages, 0);
    press("Escape");
    EXPECT_EQ(overlay_Pages.quitPrompt, 1);
    press("Escape");
    EXPECT_EQ(overlay_Pages.quitPrompt, 0);
    EXPECT_EQ(game_EndCode, 0);
}

struct PageStep {
    int32_t page;
    int32_t knownNext; // start of the page after it, 0 = not yet known
    int32_t step;
    int32_t after;
};

TEST(OverlayBriefing, page_steps_go_only_where_a_start_is_known)
{
    const PageStep steps[] = {
        {0, 12, 1, 1}, // the next page's start is known
        {0, 0, 1, 0},  // not yet drawn that far
        {9, 50, 1, 9}, // no page past the tenth
        {4, 0, -1, 3}, // back is always there
        {0, 0, -1, 0}, // but not before the first
        {6, 30, 0, 0}, // 0 starts again at page 0
    };
    for (const PageStep& s : steps) {
        overlay_Pages = OverlayPages{};
        overlay_Pages.briefingPage = s.page;
        if (s.page < 9)
            overlay_Pages.briefingStart[s.page + 1] = s.knownNext;
        overlay_SetBriefingPage(s.step);
        EXPECT_EQ(overlay_Pages.briefingPage, s.after) << "page " << s.page << " step " << s.step;
    }
    EXPECT_EQ(overlay_Pages.briefingStart[7], 0) << "0 clears the page starts";
    overlay_Pages = OverlayPages{};
}

struct FormatCase {
    const char* text;
    const char* kinds;
    bool fits;
};

TEST(OverlayTexts, a_string_table_text_is_a_format_only_with_the_conversions_given)
{
    const FormatCase cases[] = {
        {"Slot %d: %s  %d:%02d:%02d", "dsddd", true},
        {"Slot %i - empty", "d", true},
        {"Empty", "d", true},               // fewer conversions are harmless
        {"100%% done, slot %d", "d", true}, // a literal percent
        {"%s", "d", false},                 // a text where a number goes
        {"%d %d", "d", false},              // one more than is passed
        {"%n", "d", false},                 // writes memory
        {"%*d", "d", false},                // takes another argument
        {"%1$d", "d", false},               // positional
        {"%ld", "d", false},                // another size
        {"%x", "d", false},
        {"%", "d", false}, // cut in the middle
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(overlay_FormatFits(c.text, c.kinds), c.fits) << c.text;
}

} // namespace
