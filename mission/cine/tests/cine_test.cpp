// The cinematic player without a device: the event list and its clock, the end
// test, the key handler, the bars of the layout, and the event kinds' timing.
#include "mission/cine/cine.h"
#include "mission/cine/cine_event.h"
#include "glib2/device/ghw.h"
#include "net/server.h"
#include "render/draw2d/draw2d.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Log of the running test. SetUp points it at the fixture's own vector and TearDown clears it
// last, after cine_Init, so a Recorder stopped during that reset still has somewhere to write.
// Recorder uses the pointer unchecked, so no Recorder may be called outside a test body.
std::vector<std::string>* g_log = nullptr;

// An event that writes down what the player calls.
class Recorder : public CineEvent {
public:
    std::string name;
    Recorder(int32_t s, int32_t d, std::string n) : CineEvent(s, d), name(std::move(n)) {}
    // An entry is name, call and clock, such as "e Begin 2", so comparing logs checks the order of
    // the calls and their ticks together.
    void note(const char* what) { g_log->push_back(name + " " + what + " " + std::to_string(cine_State.clock)); }
    void Reset() override { note("Reset"); }
    void Begin() override { note("Begin"); }
    void Update() override { note("Update"); }
    void Draw() override {}
    void Finish() override { note("Finish"); }
    void Stop() override { note("Stop"); }
    void Write(std::string&) const override {}
    // A Recorder has no kind of its own and borrows this one; code that picks events by Kind would
    // take it for a chapter marker.
    int32_t Kind() const override { return CINE_CHAPTERMARKER; }
};

class Cine : public ::testing::Test {
protected:
    void SetUp() override
    {
        cine_Init();
        g_log = &log;
        server_GameOver = 0;
        obj_Paused = obj_Frozen = 0;
        cine_State.view[2] = 640;
        cine_State.view[3] = 480;
    }
    void TearDown() override
    {
        cine_Init();
        g_log = nullptr;
        server_GameOver = 0;
        obj_Paused = 0;
    }
    // The clock stands at -1 after start() and moves on before the events run, so play(n) from a
    // fresh start covers ticks 0 to n - 1.
    void play(int32_t ticks)
    {
        for (int32_t i = 0; i < ticks; ++i)
            cine_Tick();
    }
    // Starts playback by hand, with no file. Neither this nor the ticks call Reset on the events,
    // so a test whose event gets its rate in Reset must set that rate itself.
    void start()
    {
        cine_State.playing = 1;
        cine_ResetClock();
    }
    std::vector<std::string> log;
};

TEST_F(Cine, an_event_of_duration_d_gets_d_plus_one_updates_between_begin_and_finish)
{
    // Start 2 and duration 3 give updates on ticks 2, 3, 4 and 5, with progress 0, 1/3, 2/3 and 1.
    // Begin shares the first of these ticks and Finish the last. Playing on to tick 7 shows that
    // nothing is called afterwards.
    new Recorder(2, 3, "e");
    start();
    play(8);
    EXPECT_EQ(log, (std::vector<std::string>{"e Begin 2", "e Update 2", "e Update 3", "e Update 4", "e Update 5",
                                              "e Finish 5"}));
    // The progress of the last tick is 1, of the first 0.
    EXPECT_FLOAT_EQ(cine_State.head->progress, 1.0f);
}

TEST_F(Cine, the_list_is_ordered_by_start_and_equal_starts_keep_the_order_made)
{
    // The order of creation covers each place of insertion: "a" goes before the head, "c" into the
    // middle, "d" after the tail. "b3" must then pass "b1" and "b2" yet stay ahead of "d".
    new Recorder(5, 0, "b1");
    new Recorder(1, 0, "a");
    new Recorder(5, 0, "b2");
    new Recorder(3, 0, "c");
    new Recorder(9, 0, "d");
    new Recorder(5, 0, "b3");
    std::vector<std::string> order;
    // The cast holds only because this test puts nothing but Recorders in the list.
    for (CineEvent* e = cine_State.head; e; e = e->next)
        order.push_back(static_cast<Recorder*>(e)->name);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b1", "b2", "b3", "d"}));
    EXPECT_EQ(cine_State.count, 6);
    EXPECT_EQ(static_cast<Recorder*>(cine_State.tail)->name, "d");
    // Destroying the whole list stops every event, from the head.
    cine_FreeAll();
    EXPECT_EQ(log.size(), 6u);
    // No tick has run, so the clock is still -1; Stop reaches even events that never began.
    EXPECT_EQ(log.front(), "a Stop -1");
    EXPECT_EQ(cine_State.count, 0);
    EXPECT_EQ(cine_State.head, nullptr);
}

TEST_F(Cine, an_empty_cinematic_ends_at_the_first_end_test_once_the_clock_reached_zero)
{
    start();
    EXPECT_TRUE(cine_IsPlaying()); // clock -1: the last end 0 is still ahead
    cine_RequestSkip();
    // The request only raises the flag; the cinematic still counts as playing until a tick handles
    // the skip.
    EXPECT_EQ(cine_SkipActive, 1);
    // The tick's own end test ends it: a skipped cinematic draws no frame to do so.
    cine_Tick();
    EXPECT_EQ(cine_State.playing, 0);
    EXPECT_EQ(cine_SkipActive, 0);
    EXPECT_FALSE(cine_IsPlaying());
    cine_RequestSkip(); // nothing plays: no skip
    EXPECT_EQ(cine_SkipActive, 0);
}

TEST_F(Cine, the_latest_ending_event_of_any_kind_holds_the_cinematic)
{
    // A chapter marker at 1000 lasts until 2031.
    cine_NewChapterMarker(1000);
    // This event ends at 1500, before the marker's 2031, so the marker decides the end.
    new Recorder(0, 1500, "long");
    start();
    // Leaves the clock at 2030, one short of the end. The next tick reaches 2031, and the
    // cinematic is over on that very tick, not the one after.
    play(2031);
    EXPECT_TRUE(cine_IsPlaying());
    play(1);
    EXPECT_FALSE(cine_IsPlaying());
}

// One row: the command and the state it meets, then the expected return value (taken) and the
// expected cine_SkipActive (skips). A command can be taken without a skip; it is then swallowed.
struct KeyCase {
    const char* name;
    int32_t command;
    int32_t primaryCamera;
    int32_t epilog;
    int32_t gameOver;
    int32_t taken;
    int32_t skips;
};

class CineKeys : public Cine, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CineKeys, the_command_handler_skips_swallows_or_passes)
{
    const KeyCase& k = GetParam();
    new Recorder(0, 100, "e");
    start();
    cine_State.primaryCamera = k.primaryCamera;
    cine_State.epilogMode = k.epilog;
    server_GameOver = k.gameOver;
    // Paused beforehand, so that a skip key lifting the pause can be seen.
    obj_Paused = 1;
    EXPECT_EQ(cine_HandleKey(k.command, 0, 0, 0, 0), k.taken);
    EXPECT_EQ(cine_SkipActive, k.skips);
    // A skip key always lets the game run on.
    if (k.command == 21 && k.taken) {
        // Two rows get here, escape_skips and the one after the game is over, so Escape lifts the
        // pause even when it is swallowed and starts no skip.
        EXPECT_EQ(obj_Paused, 0);
    }
}

// Command 21 has three outcomes: it skips under camera 1, is swallowed once the epilog runs with
// the game over, and passes under camera 0. 253 and 271 pass although their neighbours 252, 254
// and 270 are swallowed. 260 must pass in the epilog, which steers the helicopter with that
// command.
INSTANTIATE_TEST_SUITE_P(
    Table, CineKeys,
    ::testing::Values(KeyCase{"escape_skips", 21, 1, 0, 0, 1, 1}, KeyCase{"attack_skips", 149, 2, 0, 0, 1, 1},
                      KeyCase{"jump_skips", 153, 3, 0, 0, 1, 1},
                      KeyCase{"escape_after_the_game_is_over_is_swallowed", 21, 1, 1, 1, 1, 0},
                      KeyCase{"camera0_takes_no_command", 21, 0, 0, 0, 0, 0},
                      KeyCase{"lookpitch_swallowed", 164, 1, 0, 0, 1, 0},
                      KeyCase{"lookturn_swallowed", 175, 1, 0, 0, 1, 0},
                      KeyCase{"command_252_swallowed", 252, 1, 0, 0, 1, 0},
                      KeyCase{"command_253_passes", 253, 1, 0, 0, 0, 0},
                      KeyCase{"command_254_swallowed", 254, 1, 0, 0, 1, 0},
                      KeyCase{"command_270_swallowed", 270, 1, 0, 0, 1, 0},
                      KeyCase{"command_271_passes", 271, 1, 0, 0, 0, 0},
                      KeyCase{"flight_commands_pass_in_the_epilog", 260, 1, 1, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A view size and the expected height in pixels of one bar; the top and bottom bars are equal.
struct BarCase {
    const char* name;
    int32_t w, h;
    float bar;
};

class CineBars : public Cine, public ::testing::WithParamInterface<BarCase> {};

// bar = (h + (9 x -w) / 16) >> 1; a view wider than 16:9 gets none.
TEST_P(CineBars, the_letterbox_frames_16_by_9_inside_the_view)
{
    const BarCase& c = GetParam();
    const ScreenRect saved = draw2d_Screen;
    const GhwTable savedGhw = Ghw;
    Ghw.GetViewportRect = nullptr; // no device: the layout takes the screen
    draw2d_Screen = ScreenRect{c.w, c.h, 0, 0, c.w, c.h};
    cine_Layout();
    // The results are in cine_State, so both globals can go back before the checks, and later
    // tests find the screen and device table unchanged.
    draw2d_Screen = saved;
    Ghw = savedGhw;
    EXPECT_FLOAT_EQ(cine_State.topBar[3], c.bar);
    EXPECT_FLOAT_EQ(cine_State.bottomBar[1], float(c.h) - c.bar);
    // The fade area is what the bars leave free: rows 60 to 420 for 640 x 480.
    EXPECT_FLOAT_EQ(cine_State.fadeArea[1], c.bar);
    EXPECT_FLOAT_EQ(cine_State.fadeArea[3], float(c.h) - c.bar);
    EXPECT_LE(cine_State.fadeArea[1], cine_State.fadeArea[3]);
}

// For 640 x 480, 480 - 360 = 120, halved to 60. For 641 x 481, -5769 / 16 truncates to -360, and
// the odd 121 halves to 60. For 2560 x 1080 the sum is 1080 - 1440 = -360, which must be held to 0
// or the bars would have negative height.
INSTANTIATE_TEST_SUITE_P(Table, CineBars,
                         ::testing::Values(BarCase{"vga", 640, 480, 60.0f}, BarCase{"xga", 1024, 768, 96.0f},
                                           BarCase{"exactly_16_by_9", 1280, 720, 0.0f},
                                           BarCase{"wider_than_16_by_9", 2560, 1080, 0.0f},
                                           BarCase{"odd_sum_rounds_down", 641, 481, 60.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the kinds ----

TEST_F(Cine, an_image_fade_holds_through_its_pause_then_fades_over_the_rest)
{
    auto* f = new CineImageFade(0, 100, "", 1, 1, 20, 0xFF102030u);
    // With 100 ticks less a pause of 20, 80 steps remain. Tick 20 makes the first and tick 99 the
    // eightieth, so alpha is full just before the event's last update on tick 100.
    f->rate = 1.0f / 80.0f; // Reset's rate: 1 / (duration - pause)
    start();
    play(21); // ticks 0..20: the pause runs out on ticks 0..19
    EXPECT_NEAR(f->alpha, 1.0f / 80.0f, 1e-6);
    play(79); // ticks 21..99
    EXPECT_NEAR(f->alpha, 80.0f / 80.0f, 1e-4);
    play(1);
    EXPECT_FLOAT_EQ(f->alpha, 1.0f);
}

TEST_F(Cine, a_letterbox_in_leaves_the_bars_full_and_out_takes_them_away)
{
    // The last argument picks the direction: 1 brings the bars in, 2 takes them out.
    new CineLetterbox(0, 10, 1);
    new CineLetterbox(20, 10, 2);
    start();
    play(6); // ticks 0..5
    // The amount counts updates, not progress: tick 5 is the sixth update of ten, giving 0.6 where
    // progress is 0.5.
    EXPECT_NEAR(cine_State.letterboxAmount, 0.6f, 1e-5);
    EXPECT_EQ(cine_State.letterboxAnimating, 1);
    play(5);
    EXPECT_EQ(cine_State.letterboxAnimating, 0);
    EXPECT_EQ(cine_State.letterboxFull, 1);
    // Runs ticks 11 to 30: the bars rest until 20, and the second event finishes on 30.
    play(20);
    EXPECT_EQ(cine_State.letterboxFull, 0);
    EXPECT_EQ(cine_State.letterboxAnimating, 0);
}

TEST_F(Cine, teletype_keeps_three_lines_and_sets_a_short_text_lower)
{
    // A duration of 0 asks for one worked out from the text that was kept, so the dropped fourth
    // line adds no time. These events live on the stack and are gone before TearDown, unlike those
    // made with new, which the list destroys.
    CineTeletype four(0, 0, "ab\ncd\nef\ngh", 40.0f, 500.0f, 0);
    EXPECT_STREQ(four.text, "ab\ncd\nef");
    // 62 + 6 characters x 4 + 2 line breaks x 12.
    EXPECT_EQ(four.duration, 62 + 24 + 24);
    EXPECT_FLOAT_EQ(four.y, 500.0f);
    CineTeletype one(0, 300, "abc", 40.0f, 500.0f, 0);
    // Two lines fewer than the full three put the text 56 lower; the three-line text above stays
    // at the y it was given.
    EXPECT_FLOAT_EQ(one.y, 556.0f);
    EXPECT_EQ(one.duration, 300);
    // A slot outside the table is held to slot 0.
    CineTeletype odd(0, 0, "x", 0.0f, 0.0f, 99);
    EXPECT_EQ(odd.fontSlot, 0);
}

TEST_F(Cine, teletype_reveals_a_character_every_5_ticks_and_waits_13_before_a_line_break)
{
    // The duration works out at 62 + 3 x 4 + 12 = 86 ticks, so the 40 ticks played below all fall
    // within the event.
    auto* t = new CineTeletype(0, 0, "ab\nc", 0.0f, 0.0f, 0);
    start();
    std::vector<int32_t> revealedAt;
    int32_t shown = 0;
    for (int32_t tick = 0; tick < 40; ++tick) {
        cine_Tick();
        // Notes only the ticks where the count changes. The line break counts as a character of
        // its own, hence four entries for "ab\nc".
        if (t->shown != shown) {
            shown = t->shown;
            revealedAt.push_back(tick);
        }
    }
    // Begin and the first Update on tick 0 (delay 4 -> 3), a character on every
    // fifth tick, the line break itself 13 ticks after the "b" before it.
    EXPECT_EQ(revealedAt, (std::vector<int32_t>{4, 9, 22, 27}));
}

TEST_F(Cine, camera_move_curves_ease_out_and_in_while_angles_follow_the_progress)
{
    CineCameraPath p{};
    p.camera = 1;
    p.endState.pos = {1000 * 65536, 0, 0};
    // Angles are unsigned with the full circle spread over 32 bits, so one degree is about
    // 11930465; positions are 16.16 fixed point.
    p.endState.ang[0] = 90u * 11930465u;
    p.curveType = 1;
    auto* out = new CineMoveCamera(0, 100, p);
    // The path is changed and used again for the second event; each event keeps its own copy, so
    // the first still drives camera 1.
    p.camera = 2;
    p.curveType = 2;
    auto* in = new CineMoveCamera(0, 100, p);
    start();
    play(51); // ticks 0..50: progress 0.5
    // sin(pi/4) = 0.70711 of the way; 0.5^2 = 0.25 of the way.
    EXPECT_NEAR(cine_State.camera[1].pos.x / 65536.0, 707.107, 0.01);
    EXPECT_NEAR(cine_State.camera[2].pos.x / 65536.0, 250.0, 0.01);
    // Both turned half way: 45 degrees.
    for (const CineMoveCamera* m : {out, in})
        EXPECT_NEAR(double(m->path.current.ang[0]) / 11930465.0, 45.0, 0.01);
}

TEST_F(Cine, a_camera_motion_runs_48_ticks_ahead_and_cuts_what_falls_before_zero)
{
    CineCameraPath p{};
    p.camera = 3;
    // 30 - 48 = -18, so the start is held at 0, the 18 lost ticks become the lead, and the
    // duration shrinks to 182. The end thus stays at 30 + 200 - 48 = 182, as if nothing had been
    // cut.
    CineCameraMotion early(30, 200, p);
    EXPECT_EQ(early.start, 0);
    EXPECT_EQ(early.lead, 18);
    EXPECT_EQ(early.duration, 182);
    CineCameraMotion late(100, 200, p);
    EXPECT_EQ(late.start, 52);
    EXPECT_EQ(late.lead, 0);
    EXPECT_EQ(late.duration, 200);
}

TEST_F(Cine, an_edit_fade_switches_cameras_at_half_way_with_a_continuous_overlay)
{
    new CineEditFade(0, 10, 1, 2);
    start();
    play(5); // ticks 0..4: progress 0.4
    EXPECT_EQ(cine_State.primaryCamera, 1);
    EXPECT_EQ(cine_State.secondaryCamera, 2);
    EXPECT_NEAR(cine_State.editFadeAmount, 0.4f, 1e-6);
    play(1); // progress 0.5
    // The cameras trade places at 0.5, the one amount at which exchanging the two pictures leaves
    // the blend unchanged; a swap at any other amount would show as a jump.
    EXPECT_EQ(cine_State.primaryCamera, 2);
    EXPECT_EQ(cine_State.secondaryCamera, 1);
    EXPECT_NEAR(cine_State.editFadeAmount, 0.5f, 1e-6);
    EXPECT_EQ(cine_State.editFadeOn, 1);
    play(5);
    EXPECT_EQ(cine_State.editFadeOn, 0);
    EXPECT_EQ(cine_State.primaryCamera, 2);
}

TEST_F(Cine, an_epilog_counter_steps_to_its_target_every_5_ticks)
{
    // The step of 100 is given as positive for both counters, and the sign of the target sets the
    // direction. The last step is cut short at the target: 200 to 250, and -100 to -150.
    auto* c = new CineEpilogCounter(0, 100, "x", 250, 100, -1, -1, 0, 0, 0, 0);
    auto* down = new CineEpilogCounter(0, 100, "y", -150, 100, -1, -1, 0, 0, 0, 0);
    start();
    std::vector<int32_t> values, downs;
    // Thirty ticks allow about six steps where three are enough, so a counter running past its
    // target would add a value.
    for (int32_t tick = 0; tick < 30; ++tick) {
        cine_Tick();
        if (values.empty() || values.back() != c->value)
            values.push_back(c->value);
        if (downs.empty() || downs.back() != down->value)
            downs.push_back(down->value);
    }
    EXPECT_EQ(values, (std::vector<int32_t>{0, 100, 200, 250}));
    EXPECT_EQ(downs, (std::vector<int32_t>{0, -100, -150}));
}

TEST_F(Cine, a_text_fade_is_full_on_its_20th_update_and_gone_on_its_100th)
{
    // The last two arguments are the fades in and out, 20 updates each. Alpha is 19/20 after 19
    // updates, full from the 20th, and back to 0 at the 100th, which falls on tick 99.
    auto* t = new CineTextFade(0, 100, "x", -2, 0, 0, 20, 20);
    start();
    play(19);
    EXPECT_NEAR(t->alpha, 19.0f / 20.0f, 1e-6);
    play(1);
    EXPECT_FLOAT_EQ(t->alpha, 1.0f);
    play(80);
    EXPECT_EQ(t->counter, 100);
    EXPECT_FLOAT_EQ(t->alpha, 0.0f);
}

TEST_F(Cine, a_sub_image_fade_fades_in_pauses_and_fades_out)
{
    const int32_t rect[4] = {0, 0, 10, 10};
    auto* f = new CineSubImageFade(0, 40, "none.pcx", 10, 10, 5, rect);
    // Set by hand because Reset does not run here: 0.1 takes a fade of 10 ticks over the whole
    // range.
    f->fadeInRate = f->fadeOutRate = 0.1f;
    start();
    play(1); // Begin: phase 1, counts 10
    EXPECT_EQ(f->phase, 1);
    play(9); // ticks 1..9: the phase count falls below 1 on tick 9
    EXPECT_EQ(f->phase, 2);
    const float top = f->alpha;
    play(5); // the pause
    EXPECT_FLOAT_EQ(f->alpha, top);
    play(3);
    EXPECT_LT(f->alpha, top);
}

TEST_F(Cine, the_field_of_view_comes_from_the_latest_move_at_or_before_zero_else_the_first)
{
    // Camera 1 has moves at -10, 0 and 5, and the one at 0 wins with 70. Camera 2 has none that
    // early, so its first move, at 50, gives 30. Camera 3 has no move and gets the default.
    CineCameraPath p{};
    p.camera = 1;
    p.fov = 60 << 16;
    new CineMoveCamera(-10, 5, p);
    p.fov = 70 << 16;
    new CineMoveCamera(0, 5, p);
    p.fov = 90 << 16;
    new CineMoveCamera(5, 5, p);
    p.camera = 2;
    p.fov = 30 << 16;
    new CineMoveCamera(50, 5, p);
    p.fov = 40 << 16;
    new CineMoveCamera(60, 5, p);
    cine_State.primaryCamera = 1;
    cine_State.secondaryCamera = 2;
    cine_RefreshFovs();
    EXPECT_EQ(cine_State.primaryFov, 70 << 16);
    EXPECT_EQ(cine_State.secondaryFov, 30 << 16);
    cine_State.secondaryCamera = 3;
    cine_RefreshFovs();
    EXPECT_EQ(cine_State.secondaryFov, CINE_FOV_DEFAULT);
}

TEST_F(Cine, removing_system_events_keeps_camera_motions_and_file_events)
{
    CineCameraPath p{};
    (new CineLetterbox(0, 10, 1))->system = 1;
    (new CineCameraMotion(0, 10, p))->system = 1;
    new CineLetterbox(5, 10, 1);
    cine_RemoveSystemEvents();
    // An ASSERT, because the lines below follow head and tail, which would be null in an emptied
    // list.
    ASSERT_EQ(cine_State.count, 2);
    EXPECT_EQ(cine_State.head->Kind(), CINE_CAMERAMOTION);
    EXPECT_EQ(cine_State.tail->Kind(), CINE_LETTERBOX);
    // Two letterboxes were made; the cleared flag shows that the one marked as a system event is
    // the one removed.
    EXPECT_EQ(cine_State.tail->system, 0);
}

} // namespace
