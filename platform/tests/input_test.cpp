// Controllers read through the controller service and the basic reader, with
// SDL's software controllers standing in for real ones, and the recorded
// force-feedback operations.
#include "platform/input.h"

#include "testsupport/controllers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The callback is a plain function pointer and can capture nothing, so the vector travels through
// the user argument. Entries are copied, which keeps the list usable after the enumeration has
// ended.
std::vector<PlatCtlInfo> listed()
{
    std::vector<PlatCtlInfo> out;
    plat_CtlEnumerate(
        [](const PlatCtlInfo* info, void* user) {
            static_cast<std::vector<PlatCtlInfo>*>(user)->push_back(*info);
            return true;
        },
        &out);
    return out;
}

// Opens the controller service for each test and holds at most one opened device. Tests attach
// software controllers, open one by name and then compare what read() gives with the values they
// set.
class Controllers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat_CtlOpen()); }
    void TearDown() override
    {
        // The device goes first, then the software controllers, and the service they both belong
        // to last.
        if (device_)
            plat_CtlReleaseDevice(device_);
        controllers_.detachAll();
        plat_CtlClose();
    }
    int attach(const char* name, bool pad, uint32_t axes = 0, uint32_t buttons = 0, uint32_t hats = 0)
    {
        return controllers_.attach(name, pad, axes, buttons, hats);
    }
    // Opens the listed controller of that name and acquires it.
    PlatCtlDevice* open(const char* name)
    {
        // Names must differ within a test: a second match would replace the first in device_.
        for (const PlatCtlInfo& info : listed())
            if (!std::strcmp(info.instanceName, name))
                device_ = plat_CtlCreateDevice(info.instanceGuid);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_NE(device_, nullptr);
        if (device_) {
            // 0 means newly acquired. Tests that call open() therefore start with an acquired
            // device, and a recording that is running already holds this step.
            EXPECT_EQ(plat_CtlAcquire(device_), 0);
        }
        return device_;
    }
    PlatCtlState read()
    {
        PlatCtlState s{};
        EXPECT_TRUE(plat_CtlGetState(device_, &s));
        return s;
    }
    TestControllers controllers_;
    PlatCtlDevice* device_ = nullptr;
};

TEST_F(Controllers, the_list_names_every_attached_controller_with_distinct_instance_guids)
{
    attach("Test Pad", true);
    attach("Test Stick", false, 4, 12, 1);
    std::vector<PlatCtlInfo> all = listed();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0].instanceName, "Test Pad");
    EXPECT_STREQ(all[1].instanceName, "Test Stick");
    EXPECT_STREQ(all[1].productName, "Test Stick");
    // Two controllers may share a product, so the 16-byte instance GUID is what tells them apart
    // when one is opened.
    EXPECT_NE(std::memcmp(all[0].instanceGuid, all[1].instanceGuid, 16), 0);
}

TEST_F(Controllers, a_guid_that_is_not_listed_opens_nothing)
{
    uint8_t guid[16] = {0xEE, 0xEE, 0xEE, 0x7E};
    EXPECT_EQ(plat_CtlCreateDevice(guid), nullptr);
}

TEST_F(Controllers, a_pad_gives_sticks_triggers_buttons_and_its_dpad_as_hat_0)
{
    int id = attach("Test Pad", true);
    open("Test Pad");
    PlatCtlCaps caps{};
    ASSERT_TRUE(plat_CtlGetCaps(device_, &caps));
    EXPECT_TRUE(caps.attached);
    EXPECT_FALSE(caps.slider);
    EXPECT_FALSE(caps.rz);
    EXPECT_EQ(caps.hats, 1u);

    PlatCtlState rest = read();
    // Positions are unsigned with the centre at 32768: the signed raw value plus 32768, so 0
    // becomes 32768.
    EXPECT_EQ(rest.x, 32768);
    EXPECT_EQ(rest.z, 32768); // both triggers released
    EXPECT_EQ(rest.pov[0], PLAT_POV_CENTERED);
    EXPECT_EQ(rest.pov[1], PLAT_POV_CENTERED);

    // Full left gives -32768 + 32768 = 0 and full down 32767 + 32768 = 65535; the right stick's
    // 1000 and -1000 become 33768 and 31768.
    plat_CtlSetVirtualAxis(id, PLAT_PAD_LEFTX, -32768);
    plat_CtlSetVirtualAxis(id, PLAT_PAD_LEFTY, 32767);
    plat_CtlSetVirtualAxis(id, PLAT_PAD_RIGHTX, 1000);
    plat_CtlSetVirtualAxis(id, PLAT_PAD_RIGHTY, -1000);
    plat_CtlSetVirtualAxis(id, PLAT_PAD_LT, 32767);
    plat_CtlSetVirtualButton(id, PLAT_PAD_A, true);
    plat_CtlSetVirtualButton(id, PLAT_PAD_LEFTSHOULDER, true);
    plat_CtlSetVirtualButton(id, PLAT_PAD_BACK, true);
    plat_CtlSetVirtualButton(id, PLAT_PAD_GUIDE, true);
    plat_CtlSetVirtualButton(id, PLAT_PAD_DPAD_UP, true);
    plat_CtlSetVirtualButton(id, PLAT_PAD_DPAD_RIGHT, true);
    PlatCtlState s = read();
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 65535);
    EXPECT_EQ(s.rx, 33768);
    EXPECT_EQ(s.ry, 31768);
    EXPECT_EQ(s.z, 65535); // the left trigger pushes Z up
    std::vector<int> down;
    // The high bit, 0x80, marks a button as held.
    for (int i = 0; i < 128; ++i)
        if (s.buttons[i] & 0x80)
            down.push_back(i);
    // The two D-pad directions must not turn up among the buttons; they appear as hat 0, where up
    // and right together are 45 degrees, 4500.
    EXPECT_EQ(down, (std::vector<int>{0, 4, 6, 10})); // A, left shoulder, back, guide
    EXPECT_EQ(s.pov[0], 4500u);

    // Both triggers share Z, so the left one is let go first. The right one then pulls the other
    // way: 32768 - 32767 = 1.
    plat_CtlSetVirtualAxis(id, PLAT_PAD_LT, 0);
    plat_CtlSetVirtualAxis(id, PLAT_PAD_RT, 32767);
    EXPECT_EQ(read().z, 1);
}

// One set of hat directions and the angle it should read as, in hundredths of a degree clockwise
// from up. A centred hat needs its own value because 0 already means up.
struct HatCase {
    uint32_t directions;
    uint32_t pov;
};

// Takes its values from gtest's parameter base instead of the Controllers fixture, so the test
// opens the service, detaches its stick and closes the service itself.
class StickHat : public ::testing::TestWithParam<HatCase> {};

TEST_P(StickHat, hat_directions_become_hundredths_of_a_degree)
{
    ASSERT_TRUE(plat_CtlOpen());
    // Two axes, four buttons and two hats, in the order attach() also uses.
    PlatCtlVirtualDesc d{"Hat Stick", false, 2, 4, 2};
    int id = plat_CtlAttachVirtual(&d);
    ASSERT_GE(id, 0);
    PlatCtlDevice* dev = nullptr;
    for (const PlatCtlInfo& info : listed())
        if (!std::strcmp(info.instanceName, "Hat Stick"))
            dev = plat_CtlCreateDevice(info.instanceGuid);
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(plat_CtlAcquire(dev), 0);
    // Moves the second hat, so a reader that mixed up the hat numbers would show the angle in
    // pov[0].
    plat_CtlSetVirtualHat(id, 1, GetParam().directions);
    PlatCtlState s{};
    EXPECT_TRUE(plat_CtlGetState(dev, &s));
    EXPECT_EQ(s.pov[1], GetParam().pov);
    EXPECT_EQ(s.pov[0], PLAT_POV_CENTERED);
    EXPECT_EQ(s.pov[2], PLAT_POV_CENTERED); // the stick has two hats
    plat_CtlReleaseDevice(dev);
    plat_CtlDetachVirtual(id);
    plat_CtlClose();
}

// Goes round the compass in steps of 4500: right and down together are the third step, 3 * 4500 =
// 13500.
INSTANTIATE_TEST_SUITE_P(Directions, StickHat,
                         ::testing::Values(HatCase{0, PLAT_POV_CENTERED}, HatCase{PLAT_HAT_UP, 0},
                                           HatCase{PLAT_HAT_UP | PLAT_HAT_RIGHT, 4500}, HatCase{PLAT_HAT_RIGHT, 9000},
                                           HatCase{PLAT_HAT_RIGHT | PLAT_HAT_DOWN, 13500},
                                           HatCase{PLAT_HAT_DOWN, 18000}, HatCase{PLAT_HAT_DOWN | PLAT_HAT_LEFT, 22500},
                                           HatCase{PLAT_HAT_LEFT, 27000}, HatCase{PLAT_HAT_LEFT | PLAT_HAT_UP, 31500}));

TEST_F(Controllers, a_stick_is_read_by_axis_number_rudder_third_throttle_fourth)
{
    int id = attach("Test Stick", false, 8, 130, 4);
    open("Test Stick");
    PlatCtlCaps caps{};
    ASSERT_TRUE(plat_CtlGetCaps(device_, &caps));
    EXPECT_TRUE(caps.slider);
    EXPECT_TRUE(caps.rz);
    EXPECT_EQ(caps.hats, 4u);
    // Every axis gets a different value, so a swapped pair shows. With 32768 added, axis 2 (-100)
    // is expected in rz as 32668, axis 3 (0) in slider[0] as 32768, axis 6 (32767) in z as 65535
    // and axis 7 (5) in slider[1] as 32773.
    const int32_t values[8] = {-32768, -16384, -100, 0, 100, 16384, 32767, 5};
    for (uint32_t a = 0; a < 8; ++a)
        plat_CtlSetVirtualAxis(id, a, values[a]);
    plat_CtlSetVirtualButton(id, 0, true);
    plat_CtlSetVirtualButton(id, 127, true);
    plat_CtlSetVirtualButton(id, 129, true); // past the 128 the state holds
    PlatCtlState s = read();
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 16384);
    EXPECT_EQ(s.rz, 32668);
    EXPECT_EQ(s.slider[0], 32768);
    EXPECT_EQ(s.rx, 32868);
    EXPECT_EQ(s.ry, 49152);
    EXPECT_EQ(s.z, 65535);
    EXPECT_EQ(s.slider[1], 32773);
    EXPECT_EQ(s.buttons[0], 0x80);
    // 129 - 128 = 1: a button number that wrapped round instead of being dropped would show up
    // here.
    EXPECT_EQ(s.buttons[1], 0);
    EXPECT_EQ(s.buttons[127], 0x80);
}

TEST_F(Controllers, a_two_axis_stick_has_neither_rudder_nor_throttle)
{
    attach("Plain Stick", false, 2, 2, 0);
    open("Plain Stick");
    PlatCtlCaps caps{};
    ASSERT_TRUE(plat_CtlGetCaps(device_, &caps));
    EXPECT_FALSE(caps.rz);
    EXPECT_FALSE(caps.slider);
    EXPECT_EQ(caps.hats, 0u);
    PlatCtlState s = read();
    // An axis the stick lacks reads as centred; 0 would look like a rudder or throttle pushed
    // fully to one end.
    EXPECT_EQ(s.rz, 32768);
    EXPECT_EQ(s.slider[0], 32768);
}

TEST_F(Controllers, acquire_answers_once_then_already_and_a_detached_controller_is_not_read)
{
    int id = attach("Test Stick", false, 4, 4, 0);
    open("Test Stick");
    // open() has already acquired the device, so a further call answers 1, "already", and not 0.
    EXPECT_EQ(plat_CtlAcquire(device_), 1);
    plat_CtlUnacquire(device_);
    PlatCtlState s{};
    EXPECT_FALSE(plat_CtlGetState(device_, &s)); // not acquired
    EXPECT_EQ(plat_CtlAcquire(device_), 0);
    controllers_.detach(id);
    EXPECT_FALSE(plat_CtlGetState(device_, &s));
    // The device outlives its controller: after the detach it can no longer be acquired or read,
    // but its capabilities can still be asked for and report it as not attached.
    EXPECT_EQ(plat_CtlAcquire(device_), -1);
    PlatCtlCaps caps{};
    ASSERT_TRUE(plat_CtlGetCaps(device_, &caps));
    EXPECT_FALSE(caps.attached);
}

// Uses the basic reader, which goes by index and needs neither plat_CtlOpen nor an acquire here.
// It has its own close call at the end.
TEST(BasicJoystick, reads_positions_buttons_and_the_first_hat_by_index)
{
    PlatCtlVirtualDesc d{"Basic Stick", false, 4, 20, 1};
    int id = plat_CtlAttachVirtual(&d);
    ASSERT_GE(id, 0);
    uint32_t n = plat_JoyBasicCount();
    ASSERT_GE(n, 1u);
    // Other controllers of the host may hold the lower indexes.
    uint32_t index = n - 1; // the newest controller is the last
    PlatJoyBasicCaps caps{};
    ASSERT_TRUE(plat_JoyBasicGetCaps(index, &caps));
    EXPECT_TRUE(caps.hasZ);
    EXPECT_TRUE(caps.hasR);
    EXPECT_TRUE(caps.hasPov);
    PlatJoyBasicPos p{};
    ASSERT_TRUE(plat_JoyBasicGetPos(index, &p));
    // In this reader a centred hat is 0xFFFF.
    EXPECT_EQ(p.pov, 0xFFFFu);
    plat_CtlSetVirtualAxis(id, 0, -32768);
    plat_CtlSetVirtualAxis(id, 2, 32767);
    plat_CtlSetVirtualAxis(id, 3, -1);
    plat_CtlSetVirtualButton(id, 0, true);
    plat_CtlSetVirtualButton(id, 17, true);
    plat_CtlSetVirtualHat(id, 0, PLAT_HAT_LEFT);
    ASSERT_TRUE(plat_JoyBasicGetPos(index, &p));
    EXPECT_EQ(p.x, 0u);
    // Axis 1 was not touched and stays at the centre, while axis 3 gives -1 + 32768 = 32767.
    EXPECT_EQ(p.y, 32768u);
    EXPECT_EQ(p.z, 65535u);
    EXPECT_EQ(p.r, 32767u);
    // Buttons come as a mask here, with button n in bit n, and not as one byte per button.
    EXPECT_EQ(p.buttons, (1u << 0) | (1u << 17));
    EXPECT_EQ(p.pov, 27000u);
    plat_CtlDetachVirtual(id);
    EXPECT_FALSE(plat_JoyBasicGetPos(index, &p));
    plat_JoyBasicClose();
}

TEST_F(Controllers, recorded_force_feedback_notes_every_operation_with_its_values)
{
    // Recording has to be on before the device is opened: it lets a software controller report
    // force feedback and it catches the acquire. Clearing drops what earlier tests may have left.
    plat_FfRecord(true);
    plat_FfRecordClear();
    attach("Test Stick", false, 4, 4, 0);
    open("Test Stick");
    PlatCtlCaps caps{};
    ASSERT_TRUE(plat_CtlGetCaps(device_, &caps));
    EXPECT_TRUE(caps.forceFeedback);
    PlatFfParams p{};
    p.period = 50000;
    p.duration = PLAT_FF_INFINITE;
    PlatFfEffect* e = plat_FfCreateEffect(device_, PlatFfKind::Sine, &p);
    ASSERT_NE(e, nullptr);
    PlatFfParams q{};
    q.magnitude = 700;
    q.dirX = 3; // not named in the set: kept as it was
    q.duration = 1234;
    // The third argument names the parts of q to take over; those it leaves out keep the values
    // given at creation.
    EXPECT_TRUE(plat_FfSetEffect(e, &q, PLAT_FF_PARAMS | PLAT_FF_DURATION | PLAT_FF_START));
    EXPECT_TRUE(plat_FfSetAutoCenter(device_, true));
    plat_FfReleaseEffect(e);
    // Stopping keeps the entries, which are read below, and leaves recording off for the tests
    // that follow.
    plat_FfRecord(false);

    // One entry per step: acquire, create, set, auto-center, release.
    ASSERT_EQ(plat_FfRecordCount(), 5u); // the acquire of open() first
    EXPECT_EQ(plat_FfRecordGet(0).op, PlatFfOp::Acquire);
    PlatFfRecord created = plat_FfRecordGet(1);
    EXPECT_EQ(created.op, PlatFfOp::Create);
    EXPECT_EQ(created.kind, PlatFfKind::Sine);
    EXPECT_EQ(created.params.period, 50000u);
    PlatFfRecord set = plat_FfRecordGet(2);
    EXPECT_EQ(set.op, PlatFfOp::Set);
    // The effect value ties the change to the effect that was created.
    EXPECT_EQ(set.effect, created.effect);
    EXPECT_EQ(set.what, PLAT_FF_PARAMS | PLAT_FF_DURATION | PLAT_FF_START);
    EXPECT_EQ(set.params.magnitude, 700);
    EXPECT_EQ(set.params.period, 0u); // the wave's parts go with the magnitude
    EXPECT_EQ(set.params.dirX, 0);
    EXPECT_EQ(set.params.duration, 1234u);
    EXPECT_EQ(plat_FfRecordGet(3).op, PlatFfOp::AutoCenter);
    // For auto-center this field carries the switch itself, 1 for on.
    EXPECT_EQ(plat_FfRecordGet(3).what, 1u);
    EXPECT_EQ(plat_FfRecordGet(4).op, PlatFfOp::Release);
}

// The counterpart of the recording test: it needs recording to be off, and then neither the
// capabilities nor effect creation may claim force feedback.
TEST_F(Controllers, without_recording_a_software_controller_has_no_force_feedback)
{
    attach("Test Stick", false, 4, 4, 0);
    open("Test Stick");
    PlatCtlCaps caps{};
    ASSERT_TRUE(plat_CtlGetCaps(device_, &caps));
    EXPECT_FALSE(caps.forceFeedback);
    PlatFfParams p{};
    EXPECT_EQ(plat_FfCreateEffect(device_, PlatFfKind::Constant, &p), nullptr);
}

} // namespace
