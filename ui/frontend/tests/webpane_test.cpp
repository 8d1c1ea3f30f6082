// The web panel of the front end: the start page, the title commands, the keys and the
// pointer, on the sample set's "Skyloom" screen and against a small HTTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/input/mouse.h"
#include "foundation/text/crc.h"
#include "mission/session/game.h"
#include "platform/tests/http_peer.h"
#include "platform/webpane.h"
#include "testsupport/sdlinput.h"
#include "ui/frontend/pregame.h"
#include "ui/frontend/tests/frontend_fixture.h"
#include "ui/frontend/webpane.h"
#include "ui/menulib/mnu_internal.h"

namespace {

std::string readText(const char* name)
{
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeText(const char* name, const std::string& text)
{
    std::ofstream f(name, std::ios::binary);
    f << text;
}

// ---- the start page, the join target and the keys, without a screen

class BrowserFiles : public ::testing::Test {
protected:
    TempDir dir{"webpane"};
};

TEST_F(BrowserFiles, the_start_page_takes_the_country_code_at_its_first_placeholder_only)
{
    writeText("startup.htm", "<p>qq and qq</p>");
    char code[4];
    browser_CountryCode(code);
    EXPECT_EQ(std::string(code, 4), "usqq");
    writeText("CC.BIN", "deqqEXTRA");
    browser_CountryCode(code);
    EXPECT_EQ(std::string(code, 4), "deqq");
    char* page = nullptr;
    int32_t length = 0;
    browser_LoadFile("startup.htm", code, &page, &length);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(page, static_cast<size_t>(length)), "<p>de and qq</p>");
    delete[] page;
    writeText("CC.BIN", "ab");
    browser_CountryCode(code);
    EXPECT_EQ(std::string(code, 4), "usqq");
}

TEST_F(BrowserFiles, a_missing_start_page_gives_the_fixed_error_page)
{
    char* page = nullptr;
    int32_t length = 0;
    browser_LoadFile("startup.htm", "usqq", &page, &length);
    ASSERT_NE(page, nullptr);
    const std::string text(page, static_cast<size_t>(length));
    delete[] page;
    EXPECT_NE(text.find("Fatal Error"), std::string::npos);
    EXPECT_NE(text.find("Cannot locate or parse STARTUP.HTM"), std::string::npos);
}

// The key table, coded the other way: each character plus the key's, less '0'.
std::string encode(const std::string& plain)
{
    const std::string key = "kestrelwatchonline257";
    std::string out;
    // Past the table's end the key repeats: the decoder cuts there, so those characters only fill.
    for (size_t i = 0; i < plain.size(); ++i)
        out += static_cast<char>(plain[i] + key[i % key.size()] - '0');
    return out;
}

TEST(BrowserDecode, the_join_title_gives_the_server_and_the_services_values)
{
    const std::string title = "x NK=" + encode("10.2.3.4:17479") + "&NI=192.168.1.5&NP=7597&BK=998877&z";
    BrowserJoinTarget t;
    browser_DecodeParams(title.c_str(), &t);
    EXPECT_STREQ(t.address, "10.2.3.4");
    EXPECT_STREQ(t.port, "17479");
    EXPECT_STREQ(t.serviceAddress, "192.168.1.5");
    EXPECT_STREQ(t.servicePort, "7597");
    EXPECT_STREQ(t.key, "998877");
}

TEST(BrowserDecode, without_the_later_markers_the_last_three_fields_stay_empty)
{
    const std::string title = "NK=" + encode("1.2.3.4:99") + "&BK=5";
    BrowserJoinTarget t;
    std::memset(&t, 'x', sizeof t);
    browser_DecodeParams(title.c_str(), &t);
    EXPECT_STREQ(t.address, "1.2.3.4");
    EXPECT_STREQ(t.port, "99");
    EXPECT_STREQ(t.serviceAddress, "");
    EXPECT_STREQ(t.servicePort, "");
    EXPECT_STREQ(t.key, ""); // "BK=" is looked for only after "NI=" and "NP="
    // A coded text longer than the 21-character key table is cut there.
    browser_DecodeParams(("NK=" + encode("1234567890123456789012345")).c_str(), &t);
    EXPECT_STREQ(t.address, "123456789012345678901");
}

TEST(BrowserKeys, escape_is_left_to_the_menu_and_every_other_key_is_spent)
{
    EXPECT_EQ(browser_OnKey(0x1B | (27u << 8)), 0);
    EXPECT_EQ(browser_OnKey(0x41 | ('a' << 8)), 1);
    EXPECT_EQ(browser_OnKey(0x28), 1);
}

// ---- the "Skyloom" screen of the sample set

class WebPanel : public fronttest::FrontScreens {
protected:
    void TearDown() override
    {
        if (browser_IsActive())
            mnu_LeaveScreen("Skyloom");
        webpane_ShutDown();
        game_StartSettings = GameStartSettings{};
        browser_JoinTarget = BrowserJoinTarget{};
        fronttest::FrontScreens::TearDown();
    }
    // Waits (bounded) until the panel's page is in, acts on its title as the front end's
    // pump does and draws it as the front end's frame does.
    std::vector<uint32_t> settle()
    {
        for (int i = 0; i < 300 && webpane_Busy(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(webpane_Busy(), 0) << "the page never came in";
        if (browser_TakeTitleChange())
            browser_PollTitleCommands();
        for (int i = 0; i < 10 && browser_PendingRenders() > 0; ++i)
            browser_Render();
        frames();
        return render();
    }
    std::string title()
    {
        char t[256];
        webpane_GetTitle(t, sizeof t);
        return t;
    }
};

TEST_P(WebPanel, the_screen_shows_the_start_page_in_its_browser_button)
{
    state_EnterMenu("Skyloom");
    ASSERT_TRUE(browser_IsActive());
    const std::vector<uint32_t> p = settle();
    EXPECT_EQ(title(), "Online service");
    // The sample page's background inside the browser window; the menu's own around it.
    EXPECT_TRUE(mnutest::near(atDesign(p, 700, 480), 0x1C2430)) << std::hex << atDesign(p, 700, 480);
    EXPECT_TRUE(mnutest::near(atDesign(p, 100, 110), 0x1C2430)) << std::hex << atDesign(p, 100, 110);
    EXPECT_NE(readText("lstartup.htm").find("Your region: us."), std::string::npos);
}

TEST_P(WebPanel, a_link_opens_the_next_page_and_a_join_title_leads_to_the_pre_game_screen)
{
    state_EnterMenu("Skyloom");
    settle();
    // "Find a game" is the page's only link; its page lists the game to join.
    ASSERT_EQ(webpane_OpenURL("file://games.htm"), 0);
    settle();
    ASSERT_EQ(title(), "Online games");
    ASSERT_EQ(webpane_OpenURL("file://join.htm"), 0);
    settle();
    const GameStartSettings& g = game_StartSettings;
    EXPECT_EQ(g.connectionType, 1);
    EXPECT_EQ(g.multiplayer, 1);
    EXPECT_EQ(g.host, 0);
    EXPECT_EQ(g.hostPlays, 1);
    EXPECT_STREQ(browser_JoinTarget.address, "127.0.0.1");
    EXPECT_STREQ(browser_JoinTarget.port, "17479");
    EXPECT_STREQ(browser_JoinTarget.key, "123456");
    // The screen named by the panel screen's INIT_DATA was entered (the pre-game screen may
    // step on by itself), and the panel's screen was left for it.
    bool entered = false;
    for (uint32_t i = 0; i < STATE_HISTORY_SIZE; ++i)
        entered = entered || std::strcmp(state_GetHistoryEntry(i)->menu, "PreGame") == 0;
    EXPECT_TRUE(entered);
    EXPECT_FALSE(browser_IsActive());
}

TEST_P(WebPanel, the_file_check_opens_the_good_or_the_bad_page_by_the_checksum)
{
    httptest::HttpPeer http({{"/good.htm", {"<title>Good</title>", ""}}, {"/bad.htm", {"<title>Bad</title>", ""}}});
    const std::string cmd = "the command file";
    writeText("sw3.cmd", cmd);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%x", crc_Block(cmd.data(), static_cast<uint32_t>(cmd.size())));
    auto check = [&](const std::string& expected) {
        writeText("check.htm",
                  "<html><head><title>UK=" + expected + "</title><meta name=\"GOODCRC\" content=\"" +
                      http.url("/good.htm") + "\"><meta name=\"BADCRC\" content=\"" + http.url("/bad.htm") +
                      "\"></head></html>");
        EXPECT_EQ(webpane_OpenURL("file://check.htm"), 0);
        settle(); // the check page: its title asks for the check
        settle(); // the page the check opened
        return title();
    };
    state_EnterMenu("Skyloom");
    settle();
    EXPECT_EQ(check(crc), "Good");
    EXPECT_EQ(check("1234"), "Bad");
    std::remove("sw3.cmd");
    EXPECT_EQ(check(crc), "Bad");
}

TEST_P(WebPanel, the_panel_lets_go_of_the_keys_and_its_page_when_the_screen_is_left)
{
    state_EnterMenu("Skyloom");
    settle();
    EXPECT_EQ(mnu_GetCursor(), mnu_FindCursor("arrow"));
    mnu_LeaveScreen("Skyloom");
    EXPECT_FALSE(browser_IsActive());
    EXPECT_EQ(browser_Render(), 0); // the page buffer is gone
    // The key filter is the menu's again: Escape reaches the screen's Escape button.
    EXPECT_EQ(g_mnu.keyFilter, nullptr);
}

TEST_P(WebPanel, escape_typed_over_the_panel_reaches_the_screens_escape_button)
{
    state_EnterMenu("Skyloom");
    frames(2);
    ASSERT_STREQ(menu(), "Skyloom");
    ASSERT_TRUE(browser_IsActive());
    settle();
    sdlinput::tap("A"); // taken by the panel: the screen stays
    frames(2);
    EXPECT_STREQ(menu(), "Skyloom");
    sdlinput::tap("Escape");
    frames(2);
    render();
    EXPECT_STRNE(menu(), "Skyloom");
    EXPECT_FALSE(browser_IsActive());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WebPanel, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

// A wide browser button: the page is half the size and the pointer's page point is halved.
class WideBrowser : public mnutest::MenuScreen {
protected:
    void TearDown() override
    {
        if (browser_IsActive())
            mnu_LeaveScreen("S");
        webpane_ShutDown();
        mnutest::MenuScreen::TearDown();
    }
    const char* cursorAt(int32_t x)
    {
        mouse_Block.x = x;
        mouse_Block.y = 20;
        browser_OnMouse(MOUSE_MOVE, 0);
        browser_TakeTitleChange();
        return mnu_GetCursor() ? mnu_GetCursor()->name : "";
    }
};

TEST_P(WideBrowser, a_button_wider_than_1024_pixels_halves_the_page_and_the_pointer)
{
    // 1600 pixels wide at this screen size (PARAM1 is in design units).
    const int32_t design = static_cast<int32_t>(1600.0 * 800.0 / W);
    load("CURSOR CURSOR_1 { }\nCURSOR HAND_CURSOR { }\nWND w { X 0; Y 0; }\nBUTTON SLBrowser { WND w; FLAGS "
         "BROWSER; PARAM1 " +
         std::to_string(design) +
         "; PARAM2 300; }\nSCREEN S { INIT_CALLBACK initwebpane; UNINIT_CALLBACK uninitwebpane; WND w; }");
    mnu_RegisterActions(MenuActionTable);
    writeText("startup.htm",
              "<body style=\"margin:0\"><a href=\"x.htm\" style=\"display:block;width:100px;"
              "height:50px\">x</a></body>");
    mnu_EnterScreen("S", 0);
    for (int i = 0; i < 300 && webpane_Busy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(webpane_Busy(), 0);
    // Screen x 150 is page x 75, over the 100-pixel link; screen x 250 is page x 125, beside it.
    EXPECT_STREQ(cursorAt(150), "HAND_CURSOR");
    EXPECT_STREQ(cursorAt(250), "CURSOR_1");
    EXPECT_STREQ(cursorAt(150), "HAND_CURSOR");
}

INSTANTIATE_TEST_SUITE_P(Sizes, WideBrowser, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
