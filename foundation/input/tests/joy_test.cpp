/*
 * Drives the controller code from end to end: software controllers are attached, joy_Init lists
 * them, their axes, buttons and hats are set, and joy_Update is expected to bring the values into
 * joy_State. Listing happens in joy_Init, so a controller has to be attached before it. The same
 * stick can also be added a second time through the basic reader, which lets tests compare the two
 * kinds. joy_State and joy_Caps are program-wide, so tests must not leave a selection behind. The
 * last group checks that a new pilot profile follows the selected controller.
 */
#include "foundation/input/joy.h"

#include "foundation/text/profile.h"
#include "platform/input.h"
#include "testsupport/case_name.h"
#include "testsupport/controllers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Five words of 32 bits: bit 131, hat 0 right, is bit 3 of word 4.
bool stateBit(uint32_t bit) { return (joy_State.state[bit / 32] >> (bit % 32)) & 1; }

// Lists the set bits in rising order, so expected lists must be sorted too. It covers all 160
// bits, though buttons and hats end at bit 143, and so also catches stray ones.
std::vector<uint32_t> setBits()
{
    std::vector<uint32_t> out;
    for (uint32_t b = 0; b < 160; ++b)
        if (stateBit(b))
            out.push_back(b);
    return out;
}

// Software controllers attached before joy_Init lists them; all gone at the end.
class Joystick : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The list is freed while the controllers are still attached. The state is cleared last so
        // that nothing carries over into the next test.
        joy_Shutdown();
        controllers_.detachAll();
        joy_ClearState();
    }
    int attach(const char* name, bool pad, uint32_t axes = 8, uint32_t buttons = 20, uint32_t hats = 1)
    {
        return controllers_.attach(name, pad, axes, buttons, hats);
    }
    // The basic reader's index of the newest controller.
    static int32_t newestIndex() { return int32_t(plat_JoyBasicCount()) - 1; }
    TestControllers controllers_;
};

TEST_F(Joystick, the_first_usable_controller_is_selected_and_described)
{
    std::string longName(80, 'n');
    attach(longName.c_str(), false, 4, 12, 1);
    attach("Second Pad", true);
    EXPECT_EQ(joy_Init(7, 9), 0);
    EXPECT_EQ(joy_DeviceCount(), 2);
    ASSERT_NE(joy_Selected(), nullptr);
    EXPECT_EQ(joy_Selected(), joy_FirstDevice());
    EXPECT_EQ(joy_Selected()->kind, 1u);
    EXPECT_EQ(joy_Selected()->index, -1);
    // Present, throttle, rudder, hat 0; no hats 1 to 3, no force feedback.
    const uint8_t flags[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(joy_Caps.flags, flags, 8), 0);
    // The 80-character name is cut to 63, which leaves the last byte of the 64 for the terminator.
    EXPECT_EQ(std::string(joy_Caps.instanceName), std::string(63, 'n'));
    EXPECT_EQ(std::memcmp(joy_Caps.instanceGuid, joy_Selected()->instanceGuid, 16), 0);
    EXPECT_TRUE(joy_HasControllerService());
}

TEST_F(Joystick, a_pad_has_no_throttle_and_no_rudder)
{
    // The pad is attached with eight axes like the default stick, so the missing throttle and
    // rudder come from its being a pad and not from the axis count.
    attach("Only Pad", true);
    joy_Init(0, 0);
    const uint8_t flags[8] = {1, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(joy_Caps.flags, flags, 8), 0);
    EXPECT_STREQ(joy_Caps.instanceName, "Only Pad");
}

TEST_F(Joystick, without_a_controller_nothing_is_selected_and_the_state_stays_clear)
{
    joy_Init(0, 0);
    EXPECT_EQ(joy_Selected(), nullptr);
    EXPECT_EQ(joy_Caps.flags[0], 0);
    // Dirties a button, an axis and a latch first; otherwise a joy_Update that did nothing would
    // pass as well.
    joy_SetBit(5);
    joy_State.x = 77;
    joy_State.latch[0] = 1u << 5;
    joy_Update();
    EXPECT_TRUE(setBits().empty());
    EXPECT_EQ(joy_State.x, 0);
    EXPECT_EQ(joy_State.latch[0], 0u);
}

// raw is the value as the controller code polls it; the software controller takes it signed, so
// the test subtracts 32768.
struct AxisCase {
    int32_t raw; // 0 .. 65535
    int32_t scaled;
};

class JoyAxis : public ::testing::TestWithParam<AxisCase> {
protected:
    void TearDown() override
    {
        joy_Shutdown();
        plat_CtlDetachVirtual(id_);
    }
    int id_ = -1;
};

TEST_P(JoyAxis, six_axes_have_a_dead_zone_of_2048_and_scale_to_1023)
{
    PlatCtlVirtualDesc d{"Axis Stick", false, 8, 4, 0};
    id_ = plat_CtlAttachVirtual(&d);
    ASSERT_GE(id_, 0);
    joy_Init(0, 0);
    // Axis numbers of a stick: 0 X, 1 Y, 2 rudder, 3 throttle, 4 Rx, 5 Ry.
    for (uint32_t a = 0; a < 6; ++a)
        plat_CtlSetVirtualAxis(id_, a, GetParam().raw - 32768);
    joy_Update();
    const int32_t got[6] = {joy_State.x, joy_State.y, joy_State.rudder, joy_State.throttle, joy_State.rx, joy_State.ry};
    for (int32_t v : got)
        EXPECT_EQ(v, GetParam().scaled);
}

// The expected values fit the distance beyond the dead zone times 1023 / 30720, rounded to
// nearest. An offset of 20000 leaves 17952, which gives 597.8 and so 598. An offset of 2049 leaves
// 1, which still rounds to 0, and 2078 leaves 30, the first step to 1.
INSTANTIATE_TEST_SUITE_P(Values, JoyAxis,
                         ::testing::Values(AxisCase{32768, 0}, AxisCase{32767, 0}, AxisCase{32768 + 2048, 0},
                                           AxisCase{32768 + 2049, 0}, AxisCase{32768 + 2078, 1},
                                           AxisCase{32768 - 2079, -1}, AxisCase{32768 - 2049, 0},
                                           AxisCase{32768 + 20000, 598}, AxisCase{65535, 1023}, AxisCase{0, -1023}),
                         [](const auto& info) { return test_CaseText(info.index, "%d", info.param.raw); });

TEST_F(Joystick, z_and_the_second_slider_keep_their_low_16_bits_signed)
{
    int id = attach("Slider Stick", false, 8, 4, 0);
    joy_Init(0, 0);
    plat_CtlSetVirtualAxis(id, 6, 40000 - 32768); // Z
    plat_CtlSetVirtualAxis(id, 7, 100 - 32768);   // the second slider
    joy_Update();
    // No dead zone or scaling here: 40000 does not fit in 16 signed bits and reads as -25536,
    // while 100 stays 100.
    EXPECT_EQ(joy_State.z, 40000 - 65536);
    EXPECT_EQ(joy_State.slider2, 100);
}

struct HatCase {
    uint32_t value;
    std::vector<uint32_t> bits; // of up 0, down 1, left 2, right 3
};

// Needs no controller, since joy_SetHat writes straight into joy_State.
class JoyHat : public ::testing::TestWithParam<HatCase> {};

TEST_P(JoyHat, a_hat_value_sets_its_directions)
{
    joy_ClearState();
    // 140 is the first bit of hat 3, 128 + 4 * 3. Bits 140 and 143 must be cleared again by values
    // that do not point up or right.
    joy_SetBit(140); // set before: every bit of the hat is written
    joy_SetBit(143);
    joy_SetHat(GetParam().value, 140);
    std::vector<uint32_t> want;
    for (uint32_t b : GetParam().bits)
        want.push_back(140 + b);
    EXPECT_EQ(setBits(), want);
}

// The values sit on the edges between directions: 2200 is up alone, 2201 to 6800 up and right,
// 6801 right alone. The full circle wraps, so 33801 and 35999 are up again. A value whose low 16
// bits are 0xFFFF sets nothing.
INSTANTIATE_TEST_SUITE_P(Values, JoyHat,
                         ::testing::Values(HatCase{0xFFFF, {}}, HatCase{0xFFFFFFFF, {}}, HatCase{0, {0}},
                                           HatCase{2200, {0}}, HatCase{2201, {0, 3}}, HatCase{4500, {0, 3}},
                                           HatCase{6800, {0, 3}}, HatCase{6801, {3}}, HatCase{9000, {3}},
                                           HatCase{11201, {1, 3}}, HatCase{15000, {1, 3}}, HatCase{15001, {1}},
                                           HatCase{18000, {1}}, HatCase{20201, {1, 2}}, HatCase{24801, {2}},
                                           HatCase{29201, {0, 2}}, HatCase{33800, {0, 2}}, HatCase{33801, {0}},
                                           HatCase{35999, {0}}),
                         [](const auto& info) { return test_CaseText(info.index, "%u", info.param.value); });

TEST_F(Joystick, buttons_and_hats_land_on_their_bits_and_latches_last_while_held)
{
    // Has more buttons than the 128 the state can hold; button 127 is the last one with a bit,
    // next to the first hat bit.
    int id = attach("Hat Stick", false, 2, 130, 4);
    joy_Init(0, 0);
    EXPECT_EQ(joy_Caps.flags[6], 1); // hat 3
    plat_CtlSetVirtualButton(id, 0, true);
    plat_CtlSetVirtualButton(id, 127, true);
    plat_CtlSetVirtualHat(id, 0, PLAT_HAT_RIGHT);
    plat_CtlSetVirtualHat(id, 3, PLAT_HAT_DOWN | PLAT_HAT_LEFT);
    joy_Update();
    EXPECT_EQ(setBits(), (std::vector<uint32_t>{0, 127, 128 + 3, 140 + 1, 140 + 2}));

    // Latches are set by hand, as the input code would do: one for button 0 and one for hat 0
    // right, bit 131.
    joy_State.latch[0] = 1u << 0;
    joy_State.latch[4] = 1u << (131 - 128);
    joy_Update();
    EXPECT_EQ(joy_State.latch[0], 1u); // still held
    plat_CtlSetVirtualButton(id, 0, false);
    joy_Update();
    EXPECT_EQ(joy_State.latch[0], 0u);
    // The hat is still held, so its latch outlives the release of the button; latches are dropped
    // bit by bit.
    EXPECT_EQ(joy_State.latch[4], 1u << 3);
}

TEST_F(Joystick, a_controller_that_stops_answering_reads_as_centred_sticks_and_a_low_throttle)
{
    int id = attach("Lost Stick", false, 6, 4, 1);
    joy_Init(0, 0);
    // Full deflection first, so that the zeros after the loss cannot be leftovers of a centred
    // stick.
    for (uint32_t a = 0; a < 6; ++a)
        plat_CtlSetVirtualAxis(id, a, 32767);
    plat_CtlSetVirtualButton(id, 2, true);
    plat_CtlSetVirtualHat(id, 0, PLAT_HAT_UP);
    joy_Update();
    EXPECT_EQ(joy_State.x, 1023);
    controllers_.detach(id);
    joy_Update();
    EXPECT_EQ(joy_State.x, 0);
    EXPECT_EQ(joy_State.y, 0);
    EXPECT_EQ(joy_State.rudder, 0);
    EXPECT_EQ(joy_State.rx, 0);
    EXPECT_EQ(joy_State.ry, 0);
    // 1023 lies 31745 below the centre; less the dead zone that is 29697, and 29697 * 1023 / 30720
    // = 988.9, rounded to -989.
    EXPECT_EQ(joy_State.throttle, -989); // 0x3FF through the scale
    EXPECT_TRUE(setBits().empty());
}

TEST_F(Joystick, basic_reader_numbers_buttons_from_bit_1_where_the_service_starts_at_bit_0)
{
    int id = attach("Basic Stick", false, 4, 8, 1);
    joy_Init(0, 0);
    plat_CtlSetVirtualButton(id, 0, true);
    joy_Update();
    EXPECT_EQ(setBits(), (std::vector<uint32_t>{0}));

    // Lists the same stick again as kind 2. The basic reader needs no GUIDs, and the index takes
    // their place in instanceGuid. The new entry goes to the end of the list, so it must be
    // selected by hand.
    JoyDevice* basic = joy_AddDevice(2, "#1", "#1", nullptr, nullptr, newestIndex());
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->kind, 2u);
    EXPECT_EQ(basic->flags & 0xF, JOY_USABLE | JOY_THROTTLE | JOY_RUDDER | JOY_HAT0);
    EXPECT_EQ(basic->instanceGuid[0], uint8_t(newestIndex()));
    joy_SelectDevice(basic);
    joy_Update();
    EXPECT_EQ(setBits(), (std::vector<uint32_t>{1}));
}

TEST_F(Joystick, basic_reader_takes_its_rudder_centre_from_the_listing_and_the_throttle_from_z)
{
    int id = attach("Basic Rudder", false, 4, 4, 0);
    // Must be set before the device is added, because the rest position is read then: raw 33768
    // gives a calibration of 32768 - 33768 = -1000.
    plat_CtlSetVirtualAxis(id, 3, 1000); // R where the rudder rests
    joy_Init(0, 0);
    JoyDevice* basic = joy_AddDevice(2, "#1", "#1", nullptr, nullptr, newestIndex());
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->rudderCalibration, -1000);
    joy_SelectDevice(basic);
    joy_Update();
    EXPECT_EQ(joy_State.rudder, 0);
    plat_CtlSetVirtualAxis(id, 3, 11000); // raw 43768 less 1000 = 42768
    plat_CtlSetVirtualAxis(id, 2, 32767); // Z: the throttle
    joy_Update();
    // 42768 is 10000 above the centre; less the dead zone that is 7952, and 7952 * 1023 / 30720 =
    // 264.8, rounded to 265.
    EXPECT_EQ(joy_State.rudder, 265);
    EXPECT_EQ(joy_State.throttle, 1023);
}

TEST_F(Joystick, basic_reader_that_stops_answering_is_unusable_and_clears_the_state)
{
    int id = attach("Basic Lost", false, 2, 4, 0);
    joy_Init(0, 0);
    JoyDevice* basic = joy_AddDevice(2, "#1", "#1", nullptr, nullptr, newestIndex());
    ASSERT_NE(basic, nullptr);
    joy_SelectDevice(basic);
    // Button 1 shows up as bit 2, which proves that the basic reader was answering before the
    // controller goes away.
    plat_CtlSetVirtualButton(id, 1, true);
    joy_Update();
    EXPECT_EQ(setBits(), (std::vector<uint32_t>{2}));
    controllers_.detach(id);
    joy_Update();
    // The entry stays in the list after the loss, so the pointer can still be read; its usable
    // flag is what changes.
    EXPECT_EQ(basic->flags & JOY_USABLE, 0u);
    EXPECT_TRUE(setBits().empty());
}

TEST_F(Joystick, shutdown_frees_the_list_and_the_selection)
{
    attach("Stick", false, 2, 2, 0);
    joy_Init(0, 0);
    ASSERT_NE(joy_Selected(), nullptr);
    // TearDown calls joy_Shutdown once more, so a second call with nothing listed has to be
    // harmless.
    joy_Shutdown();
    EXPECT_EQ(joy_DeviceCount(), 0);
    EXPECT_EQ(joy_FirstDevice(), nullptr);
    EXPECT_EQ(joy_Selected(), nullptr);
    EXPECT_EQ(joy_Caps.flags[0], 0);
    EXPECT_FALSE(joy_HasControllerService());
}

// what becomes the end of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct ProfileCase {
    const char* what;
    bool attachOne;
    bool pad;
    uint32_t axes;
    uint32_t present, throttle, rudder;
};

class JoyProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(JoyProfile, a_new_profile_takes_its_controller_switches_from_the_controller)
{
    const ProfileCase& c = GetParam();
    int id = -1;
    if (c.attachOne) {
        PlatCtlVirtualDesc d{"Profile Stick", c.pad, c.axes, 4, 0};
        id = plat_CtlAttachVirtual(&d);
        ASSERT_GE(id, 0);
    }
    joy_Init(0, 0);
    PilotProfile p;
    // The controller has to be selected by now, since the record takes its switches at this
    // moment.
    pilot_InitRecord(&p, pilot_DefaultWeapons);
    EXPECT_EQ(p.controllerPresent, c.present);
    EXPECT_EQ(p.throttleOn, c.throttle);
    EXPECT_EQ(p.rudderOn, c.rudder);
    joy_Shutdown();
    if (id >= 0)
        plat_CtlDetachVirtual(id);
}

// A stick's third axis is the rudder and its fourth the throttle, so three axes give a rudder
// without a throttle. The pad has neither.
INSTANTIATE_TEST_SUITE_P(Controllers, JoyProfile,
                         ::testing::Values(ProfileCase{"none", false, false, 0, 0, 0, 0},
                                           ProfileCase{"pad", true, true, 0, 1, 0, 0},
                                           ProfileCase{"three_axes", true, false, 3, 1, 0, 1},
                                           ProfileCase{"four_axes", true, false, 4, 1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
