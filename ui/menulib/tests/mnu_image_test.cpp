// Images and their cells, pictures kept across screen changes, game-drawn
// images, sprites, the pointer shape, scroll bars and the screen callbacks.
#include "glib2/resources/gimage.h"
#include "tools/datakit/pcx.h"
#include "ui/menulib/tests/mnu_screen_fixture.h"

namespace {

using mnutest::g_trace;
using mnutest::MenuScreen;
using mnutest::near;
using mnutest::traced;

// Cell k of cells.tga holds kCellColours[k], counted from the top, so a test can turn a button
// state or a sprite frame straight into the colour it expects on the screen.
const uint32_t kCellColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// The top byte is forced to 0xFF, so callers pass plain 0xRRGGBB values and get opaque pixels:
// 0x808080 becomes 0xFF808080.
std::vector<uint32_t> solid(int32_t w, int32_t h, uint32_t colour)
{
    return std::vector<uint32_t>(size_t(w) * size_t(h), 0xFF000000u | colour);
}

// Parameterised by screen size. SetUp writes the pictures into the test's folder, then a test
// hands its script to start(). Scripts give positions in design units; atDesign() reads a rendered
// pixel by those units, while at() takes real pixels, so tests convert with px() and py() for it.
class Images : public MenuScreen {
protected:
    void SetUp() override
    {
        MenuScreen::SetUp();
        // 64 x 256: four cells of 64 x 64, red, green, blue and white from the top.
        std::vector<uint32_t> cells;
        for (uint32_t c : kCellColours) {
            std::vector<uint32_t> cell = solid(64, 64, c);
            cells.insert(cells.end(), cell.begin(), cell.end());
        }
        picture("cells.tga", 64, 256, cells);
        picture("square.tga", 20, 20, solid(20, 20, 0x808080));
        picture("sq40.tga", 40, 40, solid(40, 40, 0x404040));
        picture("cursor.tga", 16, 16, solid(16, 16, 0xFFFF00));
        std::vector<uint8_t> palette(768, 0);
        // A palette entry is three bytes, red, green and blue, so entry 1 starts at byte 3 and its
        // blue is byte 3 * 1 + 2 = 5. The 64 pixels of the 8 x 8 picture all hold index 1.
        palette[3 * 1 + 2] = 255; // index 1: blue
        folder.write("pic.pcx", dkpcx_Build(8, 8, std::vector<uint8_t>(64, 1), palette));
        strings({{"A", "A"}});
    }
    // Loads, binds, then enters, and the order matters: entering a screen already runs its
    // INIT_CALLBACK and the INITCB of an image it shows, so the names must be bound to functions
    // first.
    void start(const std::string& script, const char* screen = "main")
    {
        load(script);
        mnu_RegisterActions(actions());
        mnu_EnterScreen(screen, 2);
    }
    // Defined below kActions, because the table needs the callback functions that come after this
    // class.
    static const MenuAction* actions();
};

// A strip cell is 256 / 4 = 64 high, so button b covers 100..164 with its middle at 132, and 180
// lies below it and must stay 0. The whole image makes c 256 high, with cell middles at 132, 196,
// 260 and 324 whatever the state. State 4 has no cell in a strip of 4 and falls back to cell 0.
TEST_P(Images, a_strip_of_4_cells_shows_the_cell_of_the_button_state_and_1_cell_shows_it_whole)
{
    start("IMAGE strip { FILE CELLS.TGA; CELLS 4; FLAGS STANDARD; }\nIMAGE whole { FILE cells.tga; FLAGS STANDARD; }\n"
          "WND w { }\nBUTTON b { WND w; X 100; Y 100; IMAGE strip; }\nBUTTON c { WND w; X 300; Y 100; IMAGE whole; }\n"
          "SCREEN main { WND w; }");
    render();
    MnuButton *b = mnu_FindButton("b"), *c = mnu_FindButton("c");
    EXPECT_EQ(b->right - b->left, 64);
    EXPECT_EQ(b->bottom - b->top, 64);
    EXPECT_EQ(c->bottom - c->top, 256);
    // The script wrote CELLS.TGA; the stored name is in lower case and so matches the file the
    // fixture wrote.
    EXPECT_STREQ(mnu_FindImage("strip")->file, "cells.tga");
    for (int32_t state = 0; state < 5; ++state) {
        b->state = c->state = state;
        std::vector<uint32_t> p = render();
        EXPECT_TRUE(near(atDesign(p, 132, 132), kCellColours[state < 4 ? state : 0])) << "state " << state;
        EXPECT_EQ(atDesign(p, 132, 180), 0u) << "state " << state;
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_TRUE(near(atDesign(p, 332, 132 + 64 * k), kCellColours[k])) << "state " << state;
    }
}

TEST_P(Images, pictures_load_from_tga_and_pcx_and_a_missing_one_stays_unloaded)
{
    start("IMAGE p { FILE Pic.PCX; }\nIMAGE gone { FILE gone.tga; }\nWND w { }\nSCREEN main { WND w; }");
    // The window names no image, so this acquire takes the one reference to p. That is why the
    // single release further down is enough to unload the picture.
    MnuImage* p = mnu_AcquireImage("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->state, MNU_IMAGE_LOADED);
    EXPECT_EQ(p->width, 8);
    EXPECT_STREQ(p->file, "pic.pcx");
    g_trace.clear();
    // A failed load returns null but leaves the element registered and unloaded, so it can still
    // be found by name afterwards.
    EXPECT_EQ(mnu_AcquireImage("gone"), nullptr);
    EXPECT_EQ(mnu_FindImage("gone")->state, MNU_IMAGE_UNLOADED);
    EXPECT_TRUE(traced("ERROR - [IMAGE] file (gone.tga) could not be loaded."));
    mnu_ReleaseImage("p");
    EXPECT_EQ(p->state, MNU_IMAGE_UNLOADED);
    EXPECT_EQ(p->image, nullptr);
}

// Leaving a screen drops the references but keeps the pictures held over; entering the next one
// claims what it needs and frees the rest. Here back belongs to window w, which is in both
// screens, and only belongs to v, which is in screen one alone.
TEST_P(Images, a_window_shown_again_across_a_screen_change_keeps_its_picture_and_unused_ones_go)
{
    start("IMAGE back { FILE cells.tga; }\nIMAGE only { FILE cells.tga; }\nWND w { IMAGE back; }\n"
          "WND v { IMAGE only; }\nSCREEN one { WND w; WND v; }\nSCREEN two { WND w; }",
          "one");
    MnuImage *back = mnu_FindImage("back"), *only = mnu_FindImage("only");
    GImage* picture = back->image;
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(only->state, MNU_IMAGE_LOADED);
    // Taken while both pictures are loaded. They come from the same cells.tga, yet each image
    // element has its own picture, so freeing one must lower the count by exactly one.
    const uint32_t images = ghw_GetLiveCount(GHW_TYPE_IMAGE);
    mnu_LeaveScreen("one");
    EXPECT_EQ(back->state, MNU_IMAGE_LOADED);
    EXPECT_EQ(back->refs, 0);
    mnu_EnterScreen("two", 0);
    // The same pointer as before the change: screen two took over the held picture, and its
    // reference count went from 0 to 1.
    EXPECT_EQ(back->image, picture);
    EXPECT_EQ(back->refs, 1);
    EXPECT_EQ(only->state, MNU_IMAGE_UNLOADED);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), images - 1);
    EXPECT_FALSE(back->heldOver || only->heldOver);
}

// ---- game-drawn images

std::vector<std::string> g_calls;
// What items() answers when asked for the item count. A test that wants another count sets it
// before start(), since the bar is laid out on entering the screen.
int32_t g_items = 20;
std::vector<int32_t> g_positions;

void prepare(MnuImage* m, const char* file, int32_t count, const char* const* texts)
{
    std::string s = std::string("init ") + m->name + " " + file;
    for (int32_t i = 0; i < count; ++i)
        s += std::string(" [") + texts[i] + "]";
    g_calls.push_back(s);
}
void drop(MnuImage* m) { g_calls.push_back(std::string("uninit ") + m->name); }
int32_t g_rect[4];
// Notes the arguments as "render owner inside buttons name flags". g_rect is overwritten by each
// call, so after a frame with several game-drawn images it holds the rectangle of the last one
// drawn.
void paint(int32_t owner, int32_t inside, uint32_t buttons, MnuImage* m, const int32_t* rect, uint32_t flags)
{
    g_calls.push_back("render " + std::to_string(owner) + " " + std::to_string(inside) + " " + std::to_string(buttons) +
                      " " + m->name + " " + std::to_string(flags));
    std::copy(rect, rect + 4, g_rect);
}
// One callback answers two questions. A negative position asks for the number of items; any other
// value reports the current position, which is recorded.
int32_t items(MnuScrollBar*, int32_t position)
{
    if (position < 0)
        return g_items;
    g_positions.push_back(position);
    return 0;
}
void tick() { g_calls.push_back("pump"); }
void draw() { g_calls.push_back("draw"); }
void enterScreen(MnuScreenEntry* e) { g_calls.push_back(std::string("enter ") + e->text); }
void leaveScreen(MnuScreenEntry* e) { g_calls.push_back(std::string("leave ") + e->text); }

// The row with the empty name ends the table. Functions of different shapes share it, and a name
// binds only where the shape fits.
const MenuAction kActions[] = {{"prep", prepare, 0},      {"drop", drop, 0},         {"paint", paint, 0},
                               {"items", items, 0},       {"tick", tick, 0},         {"draw", draw, 0},
                               {"enter", enterScreen, 0}, {"leave", leaveScreen, 0}, {"", {}, 0}};
const MenuAction* Images::actions() { return kActions; }

class GameImages : public Images {
protected:
    void SetUp() override
    {
        Images::SetUp();
        g_calls.clear();
    }
};

// An .3di file is not loaded by the library: the image gets the state MNU_IMAGE_GAME and its
// callbacks do the work. Image small names no INITCB, so only model is heard on entry.
TEST_P(GameImages, another_extension_is_drawn_by_the_game_through_its_callbacks)
{
    start("IMAGE model { FILE heli.3di; INIT_DATA one; INIT_DATA \"two words\"; INITCB prep; UNINITCB drop; "
          "RENDERCB paint; FLAGS ALPHATEST; }\nIMAGE small { FILE x.3di; RENDERCB paint; }\n"
          "WND w { IMAGE model; X 100; Y 50; WIDTH 200; HEIGHT 100; }\nSPRITE s { WND w; IMAGE small; X 10; Y 10; "
          "WIDTH 20; HEIGHT 20; }\nSCREEN main { WND w; }\nSCREEN other { }");
    EXPECT_EQ(g_calls, std::vector<std::string>{"init model heli.3di [one] [two words]"});
    EXPECT_EQ(mnu_FindImage("model")->state, MNU_IMAGE_GAME);
    g_calls.clear();
    sdlinput::mouseMove(px(150), py(100));
    drain();
    render();
    // The pointer at 150, 100 is inside the window (100..300 by 50..150) but outside the sprite
    // (110..130 by 60..80), hence inside is 1, then 0. The owner is 0 for a window and 1 for a
    // sprite. 262144 is 0x40000, the ALPHATEST flag. The background comes first, so g_rect ends up
    // with the sprite's rectangle.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"render 0 1 0 model 262144", "render 1 0 0 small 0"}));
    // The sprite's rectangle: its place in the window, its size.
    EXPECT_EQ(g_rect[0], px(110));
    EXPECT_EQ(g_rect[1], py(60));
    // Corner and size are converted separately and then added, so rounding may differ from
    // px(130).
    EXPECT_EQ(g_rect[2], px(110) + px(20));
    EXPECT_EQ(g_rect[3], py(60) + py(20));
    g_calls.clear();
    mnu_LeaveScreen("main");
    EXPECT_TRUE(g_calls.empty()); // held over the screen change
    mnu_EnterScreen("other", 0);
    // Screen other does not show the image, so the hold ends here and UNINITCB runs once.
    EXPECT_EQ(g_calls, std::vector<std::string>{"uninit model"});
    EXPECT_EQ(mnu_FindImage("model")->state, MNU_IMAGE_UNLOADED);
}

TEST_P(GameImages, the_window_background_rectangle_is_its_size_from_its_corner)
{
    start("IMAGE model { FILE m.3di; RENDERCB paint; }\nWND w { IMAGE model; X 100; Y 50; WIDTH 200; HEIGHT 100; }\n"
          "SCREEN main { WND w; }");
    // At 50, 50 the pointer is left of the window's edge at 100, so the callback must hear inside
    // as 0.
    sdlinput::mouseMove(px(50), py(50));
    drain();
    render();
    EXPECT_EQ(g_calls, std::vector<std::string>{"render 0 0 0 model 0"});
    EXPECT_EQ(g_rect[0], px(100));
    EXPECT_EQ(g_rect[1], py(50));
    EXPECT_EQ(g_rect[2], px(100) + px(200));
    EXPECT_EQ(g_rect[3], py(50) + py(100));
}

// PARAM1 and PARAM2 give the size of the image made for a BROWSER button. On the screen the page
// covers 120..280 by 80..200: the window's corner plus the button's, plus 160 x 120. So 200, 130
// shows the page, and 110, 70 is in the window but outside the button. The button's own rectangle
// stays relative to its window.
TEST_P(Images, a_browser_image_is_named_like_its_button_and_the_button_shows_what_is_drawn_into_it)
{
    start("WND w { X 100; Y 50; }\nBUTTON page { WND w; X 20; Y 30; FLAGS BROWSER; IMAGE page; PARAM1 160; "
          "PARAM2 120; }\nSCREEN main { WND w; }");
    MnuButton* b = mnu_FindButton("page");
    MnuImage* m = mnu_CreateBrowserImage(b);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mnu_FindImage("PAGE"), m);
    EXPECT_EQ(b->image, m);
    EXPECT_EQ(m->width, 160);
    EXPECT_EQ(m->height, 120);
    EXPECT_EQ(m->cells, 1);
    // The same value that FLAGS STANDARD gives.
    EXPECT_EQ(m->flags, 0x300600u);
    EXPECT_EQ(m->state, MNU_IMAGE_LOADED);
    // A page drawn into it, as the web panel does.
    const std::vector<uint32_t> page = solid(160, 120, 0x3060C0);
    ASSERT_EQ(ghw_InitImageEx(m->image, page.data(), 160, 120, 120, m->flags, 0x140000), 0);
    std::vector<uint32_t> p = render();
    EXPECT_TRUE(near(atDesign(p, 200, 130), 0x3060C0));
    EXPECT_EQ(atDesign(p, 110, 70), 0u);
    // Laid out on that image: the page takes the pointer over its size from the button's corner.
    EXPECT_EQ(b->left, 20);
    EXPECT_EQ(b->top, 30);
    EXPECT_EQ(b->right, 180);
    EXPECT_EQ(b->bottom, 150);
}

// ---- sprites and the pointer

TEST_P(Images, a_sprite_steps_one_cell_every_rate_pumps)
{
    start("IMAGE strip { FILE cells.tga; CELLS 4; FLAGS STANDARD; }\nWND w { }\n"
          "SPRITE anim { WND w; IMAGE strip; X 100; Y 100; RATE 2; }\nSCREEN main { WND w; }");
    // Each round renders before it pumps, so k pumps have passed at the check. With RATE 2 the
    // cell is (k / 2) % 4: 0 and 1 pumps show cell 0, 2 and 3 show cell 1, and 8 and 9 are back at
    // cell 0.
    for (int32_t k = 0; k <= 9; ++k) {
        EXPECT_TRUE(near(atDesign(render(), 132, 132), kCellColours[(k / 2) % 4])) << "after " << k << " pumps";
        frames();
    }
}

// The hot spot is taken off in screen pixels, while the picture itself is scaled by px() and py().
// The checks sit 3 pixels inside and 3 pixels outside its edges, which leaves room for rounding at
// every size.
TEST_P(Images, the_pointer_shape_follows_the_pointer_less_its_hot_spot)
{
    start("IMAGE arrow { FILE cursor.tga; FLAGS STANDARD; }\nSPRITE ptr { IMAGE arrow; }\n"
          "CURSOR c { SPRITE ptr; X 2; Y 3; }\nWND w { }\nSCREEN main { WND w; CURSOR c; }");
    EXPECT_EQ(mnu_GetCursor(), mnu_FindCursor("c"));
    const int32_t x = W / 2, y = H / 3;
    sdlinput::mouseMove(x, y);
    frames();
    std::vector<uint32_t> p = render();
    // Drawn from (x - 2, y - 3), 16 design units across.
    EXPECT_TRUE(near(at(p, x - 2 + 3, y - 3 + 3), 0xFFFF00));
    EXPECT_TRUE(near(at(p, x - 2 + px(16) - 3, y - 3 + py(16) - 3), 0xFFFF00));
    EXPECT_EQ(at(p, x - 2 - 3, y), 0u);
    EXPECT_EQ(at(p, x, y - 3 - 3), 0u);
    mnu_LeaveScreen("main");
    EXPECT_EQ(mnu_GetCursor(), nullptr);
    EXPECT_EQ(at(render(), x + 3, y + 3), 0u);
}

// ---- scroll bars

// Vertical: the up button at 100, 100 and the down button at 100, 326, both
// 20 x 20, so the track runs from 123 to 323 (200 units) across 100..120.
const char* const kScrollScript = "IMAGE sq { FILE square.tga; FLAGS STANDARD; }\nRGB white { RED 255; GREEN 255; "
                                  "BLUE 255; }\nRGB red { RED 255; }\nWND w { }\n"
                                  "BUTTON up { WND w; X 100; Y 100; IMAGE sq; }\n"
                                  "BUTTON dn { WND w; X 100; Y 326; IMAGE sq; }\n"
                                  "SCROLL list { UP_BTN up; DN_BTN dn; ITEMS 5; COLOR1 white; COLOR2 red; "
                                  "CALLBACK items; BUTTON up; }\nSCREEN main { WND w; SCROLL list; }";

// The callback's answers live in globals that outlast a test, so both are reset here. The expected
// numbers come from kScrollScript: 20 items, 5 visible, a track of 200 units.
class ScrollBars : public Images {
protected:
    void SetUp() override
    {
        Images::SetUp();
        g_items = 20;
        g_positions.clear();
    }
    // The positions the callback heard, each run of repeats once.
    std::vector<int32_t> heard() const
    {
        // The callback hears the position every frame, so a drag gives runs such as 0, 0, 2, 2, 5,
        // which become 0, 2, 5. A value that comes back later is kept.
        std::vector<int32_t> out;
        for (int32_t v : g_positions)
            if (out.empty() || out.back() != v)
                out.push_back(v);
        return out;
    }
};

// The thumb takes the visible share of the track, 200 * 5 / 20 = 50. The largest position is 20 -
// 5 = 15, and the free 150 units over 15 positions give a step of 10.
TEST_P(ScrollBars, twenty_items_with_five_visible_give_a_thumb_of_50_and_10_units_an_item)
{
    start(kScrollScript);
    MnuScrollBar* bar = mnu_FindScrollBar("list");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation, 0);
    EXPECT_EQ(bar->top, 123);
    EXPECT_EQ(bar->bottom, 323);
    EXPECT_EQ(bar->left, 100);
    EXPECT_EQ(bar->right, 120);
    EXPECT_EQ(bar->thumbHeight, 50);
    EXPECT_EQ(bar->thumbWidth, 19);
    EXPECT_EQ(bar->max, 15);
    EXPECT_EQ(bar->step, 10.0f);
    EXPECT_EQ(bar->grabMargin, 40);
    EXPECT_EQ(bar->thumbColor, 0xFFFFFFu);
    EXPECT_EQ(bar->outline, 0xFF0000u);
    EXPECT_EQ(mnu_FindButton("up")->scroll, bar);
    EXPECT_EQ(mnu_FindButton("dn")->scroll, bar);
    // Deltas add up and are clamped to 0..15: 0 + 3 = 3, 3 + 100 stops at 15, 15 - 4 = 11, 11 -
    // 100 stops at 0.
    const std::pair<int32_t, int32_t> steps[] = {{3, 3}, {100, 15}, {-4, 11}, {-100, 0}};
    for (auto [delta, position] : steps) {
        mnu_ScrollBy(bar, delta);
        EXPECT_EQ(bar->position, position) << delta;
        EXPECT_EQ(bar->thumbY, 123 + 10 * position) << delta;
    }
    // The leading 0 was heard before the first scroll; after it comes one report for each
    // mnu_ScrollBy.
    EXPECT_EQ(g_positions, (std::vector<int32_t>{0, 3, 15, 11, 0}));
    // The outline in COLOR2, the thumb filled in COLOR1.
    std::vector<uint32_t> p = render();
    EXPECT_TRUE(near(at(p, px(100), py(250)), 0xFF0000));
    EXPECT_TRUE(near(atDesign(p, 110, 150), 0xFFFFFF));
    EXPECT_EQ(atDesign(p, 110, 250), 0u);
}

// With fewer items than visible places the largest position is clamped to 0 instead of 3 - 5 = -2,
// so a scroll in either direction leaves the thumb at the top of its track.
TEST_P(ScrollBars, three_items_with_five_visible_fill_the_track_and_do_not_move)
{
    g_items = 3;
    start(kScrollScript);
    MnuScrollBar* bar = mnu_FindScrollBar("list");
    EXPECT_EQ(bar->max, 0);
    EXPECT_EQ(bar->thumbHeight, 197);
    for (int32_t delta : {1, 5, -5})
        mnu_ScrollBy(bar, delta);
    EXPECT_EQ(bar->position, 0);
    EXPECT_EQ(bar->thumbY, 123);
}

TEST_P(ScrollBars, the_thumb_follows_a_drag_and_a_click_beside_it_moves_a_page)
{
    start(kScrollScript);
    MnuScrollBar* bar = mnu_FindScrollBar("list");
    render();
    pointAt(110, 150);
    frames();
    left(true, 110, 150);
    frames();
    // The press at 150 is on the thumb, 123..173. Each move adds 25 units at 10 units an item, so
    // 2.5, 5, 7.5 and 10 items are heard as 2, 5, 7 and 10, with the fraction dropped.
    for (double y : {175, 200, 225, 250}) {
        pointAt(110, y);
        frames();
    }
    left(false, 110, 250);
    frames();
    EXPECT_EQ(bar->position, 10);
    EXPECT_EQ(heard(), (std::vector<int32_t>{0, 2, 5, 7, 10}));
    // The thumb is at 225..275 now; a click below its grab zone moves it one page on.
    pointAt(110, 300);
    frames();
    left(true, 110, 300);
    frames();
    // The press alone moves nothing; the page is turned on release. A page is one less than the
    // visible items: 10 + 4 = 14, and the thumb goes 4 * 10 units on, from 225 to 265.
    EXPECT_EQ(bar->position, 10);
    left(false, 110, 300);
    frames();
    EXPECT_EQ(bar->position, 14);
    EXPECT_EQ(bar->thumbY, 265);
    // Once a frame the callback hears the position, changed or not.
    g_positions.clear();
    frames(3);
    EXPECT_EQ(g_positions, (std::vector<int32_t>{14, 14, 14}));
}

TEST_P(ScrollBars, a_thumb_as_long_as_its_track_drags_to_position_0)
{
    // Horizontal: the up button on the right; no callback, so the entry's count (2) is the item count.
    start("IMAGE sq { FILE square.tga; FLAGS STANDARD; }\nWND w { }\n"
          "BUTTON left { WND w; X 100; Y 400; IMAGE sq; }\nBUTTON right { WND w; X 326; Y 400; IMAGE sq; }\n"
          "SCROLL h { UP_BTN right; DN_BTN left; ITEMS 5; }\nSCREEN main { WND w; SCROLL h; }");
    MnuScrollBar* bar = mnu_FindScrollBar("h");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation, 1);
    EXPECT_EQ(bar->left, 123);
    EXPECT_EQ(bar->right, 323);
    EXPECT_EQ(bar->max, 0);
    // The thumb fills the track from 123 to 323, so there is no free length to measure a drag
    // against. The drag below must still end at position 0 with the thumb in place.
    EXPECT_EQ(bar->thumbWidth, 200);
    EXPECT_EQ(bar->thumbHeight, 19);
    render();
    pointAt(200, 410);
    frames();
    left(true, 200, 410);
    frames();
    for (double x : {225, 250, 300}) {
        pointAt(x, 410);
        frames();
    }
    left(false, 300, 410);
    frames();
    EXPECT_EQ(bar->position, 0);
    EXPECT_EQ(bar->thumbX, 123);
}

// Two ways to fail on entering the screen: gone names a button that does not exist, and skew has
// buttons that share neither a column nor a row. Neither bar is registered, and button a is left
// without a link to one.
TEST_P(ScrollBars, buttons_that_are_missing_or_not_in_line_make_no_scroll_bar)
{
    start("IMAGE sq { FILE square.tga; }\nWND w { }\nBUTTON a { WND w; X 100; Y 100; IMAGE sq; }\n"
          "BUTTON b { WND w; X 150; Y 200; IMAGE sq; }\nSCROLL gone { UP_BTN a; DN_BTN nothing; }\n"
          "SCROLL skew { UP_BTN a; DN_BTN b; }\nSCREEN main { WND w; SCROLL gone; SCROLL skew; }");
    EXPECT_EQ(mnu_FindScrollBar("gone"), nullptr);
    EXPECT_EQ(mnu_FindScrollBar("skew"), nullptr);
    EXPECT_TRUE(traced("ERROR - [SCROLLBAR] primative could not be registered because btns could not be found."));
    EXPECT_TRUE(traced("ERROR - [SCROLLBAR] primative could not be registered because btn parameters were not "
                       "correct."));
    EXPECT_EQ(mnu_FindButton("a")->scroll, nullptr);
}

// ---- buttons with pictures and text

TEST_P(Images, a_text_beside_a_picture_sits_left_of_it_right_of_it_or_on_its_middle)
{
    start("RGB green { GREEN 255; }\nFONT f { FILE blocks.fnt; NORM_FG green; }\nSTRING_RESOURCE { FILE s.bin; }\n"
          "IMAGE sq { FILE sq40.tga; FLAGS STANDARD; }\nWND w { }\n"
          "BUTTON c { WND w; X 200; Y 100; IMAGE sq; STRING A; FONT f; }\n"
          "BUTTON l { WND w; X 200; Y 200; IMAGE sq; STRING A; FONT f; FLAGS LEFT; }\n"
          "BUTTON r { WND w; X 200; Y 300; IMAGE sq; STRING A; FONT f; FLAGS RIGHT; }\nSCREEN main { WND w; }");
    // The picture is 40 wide. In c the letter is centred at 215..225, so 219 hits it and 205 hits
    // bare picture. For l and r the letter stands outside the picture with a gap, which 197 and
    // 243 probe.
    std::vector<uint32_t> p = render();
    // "A" (10 x 16) centred on the cell's height: from y + 12.
    EXPECT_TRUE(near(atDesign(p, 219, 120), 0x00FF00));
    EXPECT_TRUE(near(atDesign(p, 205, 120), 0x404040));
    EXPECT_TRUE(near(atDesign(p, 189, 220), 0x00FF00));
    EXPECT_EQ(atDesign(p, 197, 220), 0u);
    EXPECT_TRUE(near(atDesign(p, 249, 320), 0x00FF00));
    EXPECT_EQ(atDesign(p, 243, 320), 0u);
    EXPECT_TRUE(near(atDesign(p, 219, 106), 0x404040));
}

// ---- screen callbacks

TEST_P(GameImages, screens_run_their_set_up_pump_render_and_clean_up_callbacks)
{
    // The tick counter is set by hand, so the pump times are exact. The first frame pumps at once
    // at 100; a rate of 0.5 s at 60 ticks a second makes 30 ticks, and the next pump needs more
    // than that, so 130 is too early and 131 is not.
    sys_Clock.tickCounter.store(100);
    start("WND w { }\nSCREEN main { WND w; INIT_CALLBACK enter; INIT_DATA hello; PUMP tick; PUMP_RATE 0.5;\n"
          " RENDER_CALLBACK draw; UNINIT_CALLBACK leave; UNINIT_DATA bye; }");
    EXPECT_EQ(g_calls, std::vector<std::string>{"enter hello"});
    g_calls.clear();
    frames();
    render();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"pump", "draw"}));
    g_calls.clear();
    sys_Clock.tickCounter.store(130); // 0.5 x 60 ticks later: not yet past due
    frames();
    EXPECT_TRUE(g_calls.empty());
    sys_Clock.tickCounter.store(131);
    // Two frames at the same tick give one pump, because the pump at 131 starts a new wait.
    frames(2);
    EXPECT_EQ(g_calls, std::vector<std::string>{"pump"});
    g_calls.clear();
    mnu_LeaveScreen("main");
    // The pump would be long overdue at 400, but a screen that was left neither pumps nor draws.
    sys_Clock.tickCounter.store(400);
    frames();
    render();
    EXPECT_EQ(g_calls, std::vector<std::string>{"leave bye"});
}

// A TEST_P suite needs its own instantiation to run, and a derived fixture does not take over the
// one of Images, hence three.
INSTANTIATE_TEST_SUITE_P(Sizes, Images, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, GameImages, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, ScrollBars, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
