// The sample data set's menu script: the start screen as the demo game shows
// it, with the pointer over a button, against a reference picture.
#include "glib2/resources/gfont.h"
#include "tools/datakit/sample.h"
#include "ui/menulib/tests/mnu_screen_fixture.h"

namespace {

using mnutest::g_trace;
using mnutest::MenuScreen;

int32_t g_exits = 0;
int32_t onExit(MnuButton*, int32_t arg)
{
    g_exits += arg;
    return 0;
}
const MenuAction kActions[] = {{"menus_exit", onExit, 1}, {"", {}, 0}};

class SampleMenus : public MenuScreen {
protected:
    void SetUp() override
    {
        MenuScreen::SetUp();
        g_exits = 0;
        SampleSet set;
        sample_Draw2d(set);
        sample_Menus(set);
        for (const SampleFile& f : set)
            folder.write(f.name, f.bytes);
        ASSERT_EQ(mnu_LoadMenuFile("swademo.mnu"), 1);
        mnu_RegisterActions(kActions);
        mnu_EnterScreen("Startup", 0);
    }
};

TEST_P(SampleMenus, the_script_loads_whole_and_binds_what_the_least_front_end_has)
{
    // Only the exit action exists yet: no other name is looked for.
    for (const std::string& line : g_trace)
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    EXPECT_EQ(mnu_GetRegistry(MNU_KIND_BUTTON)->count, 6);
    const std::pair<const char*, int32_t> hot[] = {{"newgame", 'N'}, {"multiplayer", 'M'}, {"options", 'O'},
                                                   {"credits", 'C'}, {"exit", 'X'},        {"leave", 27}};
    render();
    for (auto [name, key] : hot)
        EXPECT_EQ(mnu_FindButton(name)->hotKey, key) << name;
    for (const char* font : {"title", "menu", "small"})
        EXPECT_GT(mnu_FindFont(font)->font->pageCount, 0) << font;
    EXPECT_NE(mnu_GetCursor(), nullptr);
    sdlinput::type("x");
    frames();
    sdlinput::tap("Escape");
    frames();
    EXPECT_EQ(g_exits, 2);
}

TEST_P(SampleMenus, the_start_screen_draws_as_checked_by_eye)
{
    render();
    // The pointer rests on the second button, which lights.
    pointAt(404, 276);
    frames(2);
    EXPECT_EQ(mnu_FindButton("multiplayer")->state, MNU_STATE_LIT);
    std::vector<uint32_t> p = render();
    const std::string name = "startup_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleMenus, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
