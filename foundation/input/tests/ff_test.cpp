/*
 * Checks the force feedback calls by what reaches the platform's recorder, with a software
 * controller in place of a real one. The fixture attaches the controller, starts the controller
 * code and then force feedback, and keeps the identifiers of the five created effects so that
 * tests can name them 1 to 5. It clears the recorder before the test body runs, so tests there see
 * just their own calls. The two start-up tests do without the fixture because they look at
 * creation itself or at its absence.
 */
#include "foundation/input/ff.h"

#include "foundation/input/joy.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<PlatFfRecord> records()
{
    std::vector<PlatFfRecord> out;
    for (uint32_t i = 0; i < plat_FfRecordCount(); ++i)
        out.push_back(plat_FfRecordGet(i));
    return out;
}

// The effects the game made on a software controller, seen through the
// platform's recorder.
class ForceFeedback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Recording goes on before the controller is attached: the plain stick further down,
        // attached with recording off, has no force feedback capability.
        plat_FfRecord(true);
        plat_FfRecordClear();
        PlatCtlVirtualDesc d{"Force Stick", false, 4, 8, 1};
        id_ = plat_CtlAttachVirtual(&d);
        ASSERT_GE(id_, 0);
        joy_Init(0, 0);
        ASSERT_EQ(ff_Init(), 0);
        std::vector<PlatFfRecord> made = records();
        // Creation order gives the numbering: serial_[0] is effect 1 and serial_[4] effect 5. The
        // size check below keeps the index effect - 1 in range for sets().
        for (const PlatFfRecord& r : made)
            if (r.op == PlatFfOp::Create)
                serial_.push_back(r.effect);
        ASSERT_EQ(serial_.size(), 5u);
        plat_FfRecordClear();
    }
    void TearDown() override
    {
        // Force feedback goes first, while the controller it works on is still listed and
        // attached.
        ff_Shutdown();
        joy_Shutdown();
        plat_CtlDetachVirtual(id_);
        plat_FfRecord(false);
        plat_FfRecordClear();
    }
    // The sets of the given effect (1 to 5) since the last clear.
    std::vector<PlatFfRecord> sets(int effect)
    {
        std::vector<PlatFfRecord> out;
        for (const PlatFfRecord& r : records())
            if (r.op == PlatFfOp::Set && r.effect == serial_[effect - 1])
                out.push_back(r);
        return out;
    }
    // Counts parameter updates over all effects, for tests that expect nothing to be sent.
    size_t setCount()
    {
        size_t n = 0;
        for (const PlatFfRecord& r : records())
            n += r.op == PlatFfOp::Set;
        return n;
    }
    int id_ = -1;
    std::vector<uint32_t> serial_;
};

// The parts expected in an update. The pushes, effects 1 and 2, carry a direction; the waves 3 and
// 5 carry an envelope instead. Effect 4 is checked for neither.
constexpr uint32_t kStart4 = PLAT_FF_START | PLAT_FF_PARAMS | PLAT_FF_DIRECTION | PLAT_FF_DURATION;
constexpr uint32_t kStartWave = PLAT_FF_START | PLAT_FF_PARAMS | PLAT_FF_ENVELOPE | PLAT_FF_DURATION;

TEST(ForceFeedbackStart, five_effects_are_made_with_autocentre_on)
{
    plat_FfRecord(true);
    plat_FfRecordClear();
    PlatCtlVirtualDesc d{"Force Stick", false, 4, 8, 1};
    int id = plat_CtlAttachVirtual(&d);
    ASSERT_GE(id, 0);
    joy_Init(0, 0);
    EXPECT_EQ(joy_Caps.flags[7], 1);
    ASSERT_EQ(ff_Init(), 0);
    std::vector<PlatFfRecord> r = records();
    // One autocentre record and five creations, so effect i + 1 is at r[1 + i].
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].op, PlatFfOp::AutoCenter);
    EXPECT_EQ(r[0].what, 1u);
    const PlatFfKind kinds[5] = {PlatFfKind::Constant, PlatFfKind::Constant, PlatFfKind::Square, PlatFfKind::Sine,
                                 PlatFfKind::Square};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(r[1 + i].op, PlatFfOp::Create);
        EXPECT_EQ(r[1 + i].kind, kinds[i]);
        EXPECT_EQ(r[1 + i].params.gain, 10000u);
        EXPECT_EQ(r[1 + i].params.duration, PLAT_FF_INFINITE);
        EXPECT_EQ(r[1 + i].params.magnitude, 0);
        // The two constant forces have no period; the three waves start with 50000.
        EXPECT_EQ(r[1 + i].params.period, i < 2 ? 0u : 50000u);
    }
    const uint32_t* status = ff_Status();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(status[i], 1u);
    ff_Shutdown();
    EXPECT_EQ(ff_Status()[0], 0u);
    // Read before joy_Shutdown, so the last record comes from stopping force feedback.
    EXPECT_EQ(records().back().op, PlatFfOp::Release);
    joy_Shutdown();
    plat_CtlDetachVirtual(id);
    plat_FfRecord(false);
}

TEST(ForceFeedbackStart, no_force_feedback_without_a_controller_or_without_its_capability)
{
    joy_Init(0, 0);
    EXPECT_EQ(ff_Init(), -1);
    joy_Shutdown();

    PlatCtlVirtualDesc d{"Plain Stick", false, 2, 2, 0}; // not recorded: no haptic device
    int id = plat_CtlAttachVirtual(&d);
    joy_Init(0, 0);
    EXPECT_EQ(joy_Caps.flags[7], 0);
    EXPECT_EQ(ff_Init(), -1);
    // Recording begins after the stick was listed without the capability. The calls below must
    // then leave the recorder empty, which shows that they do nothing after a failed ff_Init.
    plat_FfRecord(true);
    plat_FfRecordClear();
    ff_SetPeriodicMagnitude(5000);
    ff_SetDirectionalForce(1, 1, 1, 1);
    ff_StopAll();
    ff_PauseEffects(1);
    EXPECT_EQ(plat_FfRecordCount(), 0u);
    EXPECT_EQ(ff_Status()[0], 0u);
    plat_FfRecord(false);
    joy_Shutdown();
    plat_CtlDetachVirtual(id);
}

TEST_F(ForceFeedback, a_directional_push_without_rumble_runs_half_its_duration_and_leaves_effect_3)
{
    // The strength is the length of the vector: the root of 6000² + 8000² is 10000. Without rumble
    // the push lasts 100000 / 2 = 50000.
    ff_SetDirectionalForce(6000, 8000, 100000, 0);
    std::vector<PlatFfRecord> two = sets(2);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].params.magnitude, 10000);
    EXPECT_EQ(two[0].params.dirX, 6000);
    EXPECT_EQ(two[0].params.dirY, 8000);
    EXPECT_EQ(two[0].params.duration, 50000u);
    EXPECT_EQ(two[0].what, kStart4);
    EXPECT_TRUE(sets(3).empty());
}

TEST_F(ForceFeedback, an_endless_push_with_rumble_adds_a_half_strength_wave_without_fade)
{
    // The infinite duration is a marker and must not be halved like a timed one. The push is 5000
    // strong, the length of (3000, 4000), and the wave half of that, 2500. With no end to fade
    // towards, the fade time is 0.
    ff_SetDirectionalForce(3000, 4000, PLAT_FF_INFINITE, 1);
    std::vector<PlatFfRecord> two = sets(2), three = sets(3);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].params.magnitude, 5000);
    EXPECT_EQ(two[0].params.duration, PLAT_FF_INFINITE);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].params.magnitude, 2500);
    EXPECT_EQ(three[0].params.period, 50000u);
    EXPECT_EQ(three[0].params.attackLevel, 2500u);
    EXPECT_EQ(three[0].params.attackTime, 0u);
    EXPECT_EQ(three[0].params.fadeLevel, 0u);
    EXPECT_EQ(three[0].params.fadeTime, 0u);
    EXPECT_EQ(three[0].params.duration, PLAT_FF_INFINITE);
    EXPECT_EQ(three[0].what, kStartWave);
}

TEST_F(ForceFeedback, a_timed_rumble_fades_over_the_whole_duration)
{
    // The length drops the sign, so -100 gives a push of 100 and a wave of 50. The push runs half
    // the time, 100000, while the wave runs and fades over the full 200000.
    ff_SetDirectionalForce(-100, 0, 200000, 1);
    std::vector<PlatFfRecord> two = sets(2), three = sets(3);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].params.magnitude, 100);
    EXPECT_EQ(two[0].params.duration, 100000u);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].params.magnitude, 50);
    EXPECT_EQ(three[0].params.fadeTime, 200000u);
    EXPECT_EQ(three[0].params.duration, 200000u);
}

TEST_F(ForceFeedback, the_vibration_is_clamped_and_an_unchanged_magnitude_is_not_sent_again)
{
    ff_StopPeriodic(); // the first stop after start-up: already 0
    EXPECT_EQ(setCount(), 0u);
    // 12000 is clamped to 10000 and sent, the repeat is dropped, and -5 is clamped to 0 and sent:
    // two updates from three calls.
    ff_SetPeriodicMagnitude(12000);
    ff_SetPeriodicMagnitude(12000);
    ff_SetPeriodicMagnitude(-5);
    std::vector<PlatFfRecord> four = sets(4);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0].params.magnitude, 10000);
    EXPECT_EQ(four[0].params.period, 50000u);
    EXPECT_EQ(four[0].params.duration, PLAT_FF_INFINITE);
    EXPECT_EQ(four[0].what, PLAT_FF_START | PLAT_FF_PARAMS | PLAT_FF_DURATION);
    EXPECT_EQ(four[1].params.magnitude, 0);
}

TEST_F(ForceFeedback, the_constant_force_is_clamped_per_axis_and_sent_only_when_it_changes)
{
    // 20000 becomes 10000 and -3 stays. The second call equals the first after clamping, so the
    // comparison has to use the clamped values. The stop is a change to zero and makes the second
    // update.
    ff_SetConstantForce(20000, -3);
    ff_SetConstantForce(10000, -3); // the same after clamping
    ff_StopConstantForce();
    std::vector<PlatFfRecord> one = sets(1);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].params.dirX, 10000);
    EXPECT_EQ(one[0].params.dirY, -3);
    EXPECT_EQ(one[0].params.magnitude, 10000);
    EXPECT_EQ(one[0].what, kStart4);
    EXPECT_EQ(one[1].params.magnitude, 0);
    EXPECT_EQ(one[1].params.dirX, 0);
}

TEST_F(ForceFeedback, a_pulse_is_clamped_and_fades_out_over_its_duration)
{
    // Pulses are events, so two equal ones must both be sent; with the stop that makes three
    // updates. The stop has strength 0, no fade and an infinite duration.
    ff_SetPulse(15000, 300000);
    ff_SetPulse(15000, 300000); // no last-value test
    ff_StopPulse();
    std::vector<PlatFfRecord> five = sets(5);
    ASSERT_EQ(five.size(), 3u);
    EXPECT_EQ(five[0].params.magnitude, 10000);
    EXPECT_EQ(five[0].params.attackLevel, 10000u);
    EXPECT_EQ(five[0].params.fadeTime, 300000u);
    EXPECT_EQ(five[0].params.duration, 300000u);
    EXPECT_EQ(five[0].what, kStartWave);
    EXPECT_EQ(five[2].params.magnitude, 0);
    EXPECT_EQ(five[2].params.fadeTime, 0u);
    EXPECT_EQ(five[2].params.duration, PLAT_FF_INFINITE);
}

TEST_F(ForceFeedback, stop_all_stops_in_the_order_constant_directional_periodic_pulse)
{
    // Effects 1 and 4 are made non-zero first, because a stop at an unchanged 0 would not be sent
    // and would be absent from the order. The directional stop accounts for both effects 2 and 3.
    ff_SetConstantForce(100, 100);
    ff_SetPeriodicMagnitude(300);
    plat_FfRecordClear();
    ff_StopAll();
    std::vector<uint32_t> order;
    for (const PlatFfRecord& r : records())
        if (r.op == PlatFfOp::Set)
            order.push_back(r.effect);
    EXPECT_EQ(order, (std::vector<uint32_t>{serial_[0], serial_[1], serial_[2], serial_[3], serial_[4]}));
}

TEST_F(ForceFeedback, deactivating_releases_the_device_and_reactivating_restarts_effects_1_and_4_only)
{
    // Without this call the device might not be held yet, and the pause would have nothing to
    // release.
    ff_SetPeriodicMagnitude(400); // takes the device
    plat_FfRecordClear();
    ff_PauseEffects(1);
    std::vector<PlatFfRecord> r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].op, PlatFfOp::Unacquire);
    plat_FfRecordClear();
    ff_PauseEffects(0);
    r = records();
    // The device must be acquired before effects can be started on it. The push, its wave and the
    // pulse, effects 2, 3 and 5, are not started again.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].op, PlatFfOp::Acquire);
    EXPECT_EQ(r[1].op, PlatFfOp::Start);
    EXPECT_EQ(r[1].effect, serial_[0]);
    EXPECT_EQ(r[2].op, PlatFfOp::Start);
    EXPECT_EQ(r[2].effect, serial_[3]);
}

} // namespace
