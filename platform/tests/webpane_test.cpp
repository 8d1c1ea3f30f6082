// The HTML panel against a small HTTP server on the loopback: pages, titles, meta values,
// drawing, links, the cookie engine and the callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/http_peer.h"
#include "platform/webpane.h"

namespace {

using httptest::HttpPeer;
using httptest::Page;

// Written by the callbacks and polled by the tests. They are atomic so that a callback may arrive
// on another thread than the one waiting.
std::atomic<int32_t> g_changed{0}, g_renders{0}, g_cursor{-1};
void onChanged(int32_t) { ++g_changed; }
void onRender(int32_t) { ++g_renders; }
void onCursor(int32_t kind) { g_cursor = kind; }
// The 3 stands apart from the -1 set before each test and from the 0 that the link test expects
// for the hand.
void onCursorReset(int32_t) { g_cursor = 3; }

constexpr int32_t W = 200, H = 120;

class Webpane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the panel starts, so nothing from an earlier test counts in this one.
        g_changed = g_renders = 0;
        g_cursor = -1;
        // The last argument of 4 goes with the 32-bit pixels that draw() passes; the start test
        // shows 3 being refused.
        ASSERT_EQ(webpane_InitEx2(W, H, 4), 0);
        webpane_EnableRender(1);
        webpane_SetCallback(WEBPANE_CB_PAGE_CHANGED, onChanged);
        webpane_SetCallback(WEBPANE_CB_RENDER, onRender);
        webpane_SetCallback(WEBPANE_CB_CURSOR, onCursor);
        webpane_SetCallback(WEBPANE_CB_CURSOR_RESET, onCursorReset);
    }
    void TearDown() override { webpane_ShutDown(); }
    // Opens the address and waits (bounded) for the page to come in; its title.
    std::string open(const std::string& url)
    {
        // The count is read before the request: a page that comes in while the call is still
        // running then counts as new.
        const int32_t before = g_changed;
        EXPECT_EQ(webpane_OpenURL(url.c_str()), 0);
        return waitForPage(before);
    }
    // Waits until the change counter leaves the value the caller took before its action, for at
    // most 500 * 10 ms = 5 seconds. A timeout is reported as a failure but the title is still
    // returned, so the caller's own comparison runs too.
    std::string waitForPage(int32_t before)
    {
        for (int i = 0; i < 500 && g_changed == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(g_changed.load(), before) << "no page came in";
        char title[256];
        webpane_GetTitle(title, sizeof title);
        return title;
    }
    // Draws into a zeroed buffer of W * H pixels, row after row, so the pixel at x, y is px[y * W
    // + x]. The panel must report that it drew.
    std::vector<uint32_t> draw()
    {
        std::vector<uint32_t> px(static_cast<size_t>(W * H), 0);
        EXPECT_EQ(webpane_Render(px.data()), 1);
        return px;
    }
};

// With no margin the red band covers rows 0 to 19 and the blue one rows 20 to 49; the text starts
// at row 50. The pixel checks below rely on these heights.
const char* kBands = "<html><head><title>Bands UC=1</title><meta name=\"GOODCRC\" content=\"http://x/good\">"
                     "</head><body style=\"margin:0\"><div style=\"height:20px;background-color:#ff0000\"></div>"
                     "<div style=\"height:30px;background-color:#0000ff\"></div>"
                     "<p style=\"margin:0;color:#000000;font-size:24px\">Hello</p></body></html>";

TEST_F(Webpane, a_fetched_page_gives_its_title_and_meta_values_and_draws_its_boxes_and_text)
{
    HttpPeer http({{"/bands.htm", Page{kBands, ""}}});
    EXPECT_EQ(open(http.url("/bands.htm")), "Bands UC=1");
    // The render callback has run at least once by the time the page is in, before any draw is
    // asked for.
    EXPECT_GE(g_renders.load(), 1);
    char meta[64];
    // The page spells the name in capitals and the lookup does not, so case is ignored. The result
    // is the length of the value, 13 characters.
    EXPECT_EQ(webpane_GetMetaValue("goodcrc", meta, sizeof meta), 13);
    EXPECT_STREQ(meta, "http://x/good");
    // A name the page lacks gives length 0 and an empty string, so the previous value does not
    // stay in the buffer.
    EXPECT_EQ(webpane_GetMetaValue("BADCRC", meta, sizeof meta), 0);
    EXPECT_STREQ(meta, "");
    const std::vector<uint32_t> px = draw();
    // Row 10 lies in the red band and row 35 in the blue one. A pixel is alpha, red, green, blue
    // from the top byte down, with alpha full.
    EXPECT_EQ(px[10 * W + 100], 0xFFFF0000u);
    EXPECT_EQ(px[35 * W + 100], 0xFF0000FFu);
    // The text's line lies below both bands: some of it is dark, the page around it white.
    int dark = 0;
    // Counts pixels with a low blue byte in the text's area. Exact glyph shapes depend on the
    // font, so the test asks for more than 20 dark ones and not for a given picture.
    for (int y = 50; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            dark += (px[static_cast<size_t>(y * W + x)] & 0xFF) < 0x40 ? 1 : 0;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(px[115 * W + 190], 0xFFFFFFFFu);
}

TEST_F(Webpane, nothing_is_drawn_with_rendering_off_or_before_a_page)
{
    // The 7s show whether a refused render left the buffer alone.
    std::vector<uint32_t> px(static_cast<size_t>(W * H), 7);
    EXPECT_EQ(webpane_Render(px.data()), 0);
    HttpPeer http({{"/a.htm", Page{kBands, ""}}});
    open(http.url("/a.htm"));
    webpane_EnableRender(0);
    EXPECT_EQ(webpane_Render(px.data()), 0);
    EXPECT_EQ(px[0], 7u);
}

TEST_F(Webpane, the_cookie_engine_keeps_what_pages_set_and_answers_names_and_patterns)
{
    // XSL is there for the pattern SL*: it contains SL but does not start with it, so it must not
    // be listed.
    HttpPeer http({{"/c.htm",
                    Page{"<title>C</title>",
                         "Set-Cookie: CHAR=Rexford\r\nSet-Cookie: SL1=alpha\r\nSet-Cookie: SL2=beta\r\n"
                         "Set-Cookie: PUB7=gamma\r\nSet-Cookie: XSL=no\r\n"}}});
    open(http.url("/c.htm"));
    char buf[2048];
    EXPECT_EQ(webpane_GetCookieValue("CHAR", buf, 15), 7);
    EXPECT_STREQ(buf, "Rexford");
    // A buffer of 4 takes three characters and the terminating zero; the result counts the
    // characters that were stored.
    EXPECT_EQ(webpane_GetCookieValue("CHAR", buf, 4), 3); // cut to the buffer
    EXPECT_STREQ(buf, "Rex");
    EXPECT_EQ(webpane_GetCookieValue("NONE", buf, 15), 0);
    const int32_t n = webpane_GetCookieBufferData("SL*", buf, sizeof buf);
    std::string sl(buf, static_cast<size_t>(n));
    // The order of the two cookies is left open, so the test compares the total length, 10 + 9 =
    // 19, and looks for each pair. The length also rules out a third cookie.
    EXPECT_EQ(sl.size(), std::string("SL1=alpha;SL2=beta;").size());
    EXPECT_NE(sl.find("SL1=alpha;"), std::string::npos);
    EXPECT_NE(sl.find("SL2=beta;"), std::string::npos);
    EXPECT_EQ(webpane_GetCookieBufferData("PUB*", buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "PUB7=gamma;");
}

// Two blocks of 30 rows each: a click at y 10 meets the first link and one at y 45 the second. The
// first address is relative, so it must resolve against the page's own folder.
const char* kLinks = "<html><head><title>One</title></head><body style=\"margin:0\">"
                     "<a href=\"two.htm\" style=\"display:block;height:30px\">next</a>"
                     "<a href=\"file:///etc/hostname\" style=\"display:block;height:30px\">file</a></body></html>";

TEST_F(Webpane, a_clicked_link_opens_its_page_and_the_pointer_becomes_a_hand_over_it)
{
    HttpPeer http({{"/dir/one.htm", Page{kLinks, ""}}, {"/dir/two.htm", Page{"<title>Two</title>", ""}}});
    EXPECT_EQ(open(http.url("/dir/one.htm")), "One");
    draw();
    webpane_OnMouse(10, 10, WEBPANE_MOVE);
    EXPECT_EQ(g_cursor.load(), 0);
    // Taken before the click, as open() does before its request, so a quick load is not missed.
    const int32_t before = g_changed;
    webpane_OnMouse(10, 10, WEBPANE_LEFT_DOWN);
    webpane_OnMouse(10, 10, WEBPANE_LEFT_UP);
    EXPECT_EQ(waitForPage(before), "Two");
    // The server's own record shows that two.htm was resolved to /dir/two.htm.
    EXPECT_EQ(http.asked().back(), "/dir/two.htm");
}

TEST_F(Webpane, a_page_of_the_web_cannot_open_the_machines_files)
{
    HttpPeer http({{"/one.htm", Page{kLinks, ""}}});
    open(http.url("/one.htm"));
    draw();
    const int32_t before = g_changed;
    webpane_OnMouse(10, 45, WEBPANE_MOVE);
    webpane_OnMouse(10, 45, WEBPANE_LEFT_DOWN);
    webpane_OnMouse(10, 45, WEBPANE_LEFT_UP);
    // A refused link must not even begin a load. The pause after this gives a late page the chance
    // to show up before the counter and title are compared.
    EXPECT_EQ(webpane_Busy(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_changed.load(), before);
    char title[32];
    webpane_GetTitle(title, sizeof title);
    EXPECT_STREQ(title, "One");
}

TEST_F(Webpane, a_local_file_page_loads_and_a_missing_server_gives_an_error_page)
{
    {
        // The file is closed before the page is opened, so its buffered text is on disk by then.
        // The address names it relative to the current directory.
        std::FILE* f = std::fopen("local.htm", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("<title>Local</title>", f);
        std::fclose(f);
    }
    EXPECT_EQ(open("file://local.htm"), "Local");
    // This peer has no pages to give. The error page still raises the page-changed callback, which
    // is why open() can wait for it like any other.
    HttpPeer http({});
    const uint16_t port = http.port();
    EXPECT_EQ(open("http://127.0.0.1:" + std::to_string(port) + "/none.htm"), "Error");
    // An unsupported scheme and a null address are refused by the call itself, so there is no page
    // to wait for.
    EXPECT_EQ(webpane_OpenURL("ftp://127.0.0.1/x"), -1);
    EXPECT_EQ(webpane_OpenURL(nullptr), -1);
}

TEST_F(Webpane, arrow_keys_scroll_a_long_page)
{
    // The page is 600 rows long and the panel shows 120. End therefore scrolls to row 480, inside
    // the red half that begins at 300, and Home returns to the green row 0.
    HttpPeer http({{"/long.htm",
                    Page{"<title>L</title><body style=\"margin:0\"><div style=\"height:300px;"
                         "background-color:#00ff00\"></div><div style=\"height:300px;"
                         "background-color:#ff0000\"></div></body>",
                         ""}}});
    open(http.url("/long.htm"));
    EXPECT_EQ(draw()[0], 0xFF00FF00u);
    webpane_OnKeyDown(0x23); // End: the last screen of the page
    EXPECT_EQ(draw()[0], 0xFFFF0000u);
    webpane_OnKeyDown(0x24); // Home
    EXPECT_EQ(draw()[0], 0xFF00FF00u);
}

// A plain test without the fixture, whose SetUp would already have started the panel.
TEST(WebpaneStart, refuses_bad_sizes_and_calls_before_a_start)
{
    EXPECT_EQ(webpane_InitEx2(0, 10, 4), -1);
    EXPECT_EQ(webpane_InitEx2(10, 10, 3), -1);
    EXPECT_EQ(webpane_OpenURL("http://127.0.0.1/"), -1);
    uint32_t px = 0;
    EXPECT_EQ(webpane_Render(&px), 0);
    // These calls return nothing to compare; the test passes when they come back without a started
    // panel.
    webpane_OnMouse(1, 1, WEBPANE_MOVE);
    webpane_OnKeyDown(0x28);
    webpane_ShutDown();
}

} // namespace
