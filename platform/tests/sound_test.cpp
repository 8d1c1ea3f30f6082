/*
 * Drives a sound ring through its lock, pull, position, loss and failure calls without any audio
 * hardware. A test makes a ring, writes to it through lock and unlock pairs, starts it, and then
 * pulls bytes as the device would, which moves the play cursor and wraps it at the ring's end.
 * Device and ring belong to the fixture, which releases them after each test.
 */
#include <gtest/gtest.h>

#include "platform/sound.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A manual-clock ring: no system audio, the play cursor moves only by pulls.
class SoundRing : public ::testing::Test {
protected:
    PlatSoundDevice* dev = nullptr;
    PlatSoundBuffer* buf = nullptr;

    void make(uint32_t channels, uint32_t bytes)
    {
        // The clock is switched before the device is opened, and TearDown switches it back for
        // tests that follow in the same process.
        plat_SoundSetManualClock(true);
        dev = plat_SoundOpenDevice();
        ASSERT_NE(dev, nullptr);
        buf = plat_SoundCreateBuffer(dev, channels, 22050, bytes);
        ASSERT_NE(buf, nullptr);
    }
    void TearDown() override
    {
        plat_SoundReleaseBuffer(buf);
        plat_SoundCloseDevice(dev);
        plat_SoundSetManualClock(false);
    }
    // Writes bytes of value v at offset through a lock.
    void fill(uint32_t offset, uint32_t bytes, uint8_t v)
    {
        // A lock gives one region, or two when the span runs past the ring's end; p2 is null when
        // there is no second one.
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(plat_SoundLock(buf, offset, bytes, &p1, &n1, &p2, &n2), PLAT_SOUND_OK);
        std::memset(p1, v, n1);
        if (p2)
            std::memset(p2, v, n2);
        ASSERT_EQ(plat_SoundUnlock(buf, p1, n1, p2, n2), PLAT_SOUND_OK);
    }
    std::vector<uint8_t> pull(uint32_t bytes)
    {
        // The 0xAA filling tells bytes that were written as silence from bytes that were never
        // written.
        std::vector<uint8_t> b(bytes, 0xAA);
        EXPECT_EQ(plat_SoundPull(buf, b.data(), bytes), bytes);
        return b;
    }
};

TEST_F(SoundRing, IsWholeFramesLong)
{
    make(6, 131072);
    // Six channels of 16-bit samples make a 12-byte frame: 131072 / 12 is 10922 whole frames, and
    // 10922 * 12 = 131064.
    EXPECT_EQ(plat_SoundBufferBytes(buf), 131064u);
}

TEST_F(SoundRing, ALockPastTheEndWrapsIntoASecondRegion)
{
    make(2, 1000);
    void *p1, *p2;
    uint32_t n1, n2;
    // From 900 there are 100 bytes to the end of the 1000-byte ring, so the other 200 come from
    // its start.
    ASSERT_EQ(plat_SoundLock(buf, 900, 300, &p1, &n1, &p2, &n2), PLAT_SOUND_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 200u);
    EXPECT_NE(p2, nullptr);
    // A second lock while one is held is refused.
    void *q1, *q2;
    uint32_t m1, m2;
    EXPECT_EQ(plat_SoundLock(buf, 0, 4, &q1, &m1, &q2, &m2), PLAT_SOUND_FAIL);
    ASSERT_EQ(plat_SoundUnlock(buf, p1, n1, p2, n2), PLAT_SOUND_OK);
    ASSERT_EQ(plat_SoundLock(buf, 0, 300, &p1, &n1, &p2, &n2), PLAT_SOUND_OK);
    EXPECT_EQ(n1, 300u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    plat_SoundUnlock(buf, p1, n1, p2, n2);
}

struct BadLock {
    uint32_t offset, bytes;
};
class SoundRingBadLock : public SoundRing, public ::testing::WithParamInterface<BadLock> {};

TEST_P(SoundRingBadLock, IsRefused)
{
    make(2, 1000);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(plat_SoundLock(buf, GetParam().offset, GetParam().bytes, &p1, &n1, &p2, &n2), PLAT_SOUND_FAIL);
    EXPECT_EQ(plat_SoundUnlock(buf, nullptr, 0, nullptr, 0), PLAT_SOUND_FAIL); // nothing was locked
}

// An offset equal to the length, a span one byte longer than the ring, and an offset whose sum
// with the length overflows: 0xFFFFFFF0 + 32 is 16 in 32 bits, which would pass a plain end check.
INSTANTIATE_TEST_SUITE_P(SoundRing, SoundRingBadLock,
                         ::testing::Values(BadLock{1000, 4}, BadLock{0, 1001}, BadLock{0xFFFFFFF0u, 32}),
                         [](const auto& info) {
                             return "At" + std::to_string(info.param.offset) + "Bytes" +
                                 std::to_string(info.param.bytes);
                         });

TEST_F(SoundRing, PullsCopyFromThePlayCursorRoundTheRing)
{
    make(2, 1000);
    fill(0, 1000, 1);
    fill(800, 200, 2);
    EXPECT_EQ(pull(100), std::vector<uint8_t>(100, 0)); // not playing yet: silence, cursor stays
    // The 7s are values the query must overwrite, so a call that wrote nothing would show.
    uint32_t play = 7, write = 7;
    ASSERT_EQ(plat_SoundGetPosition(buf, &play, &write), PLAT_SOUND_OK);
    EXPECT_EQ(play, 0u);
    plat_SoundPlay(buf);
    pull(700);
    // The cursor stands at 700: bytes 700 to 799 hold 1, 800 to 999 hold 2, and the last 100 come
    // from offset 0, which leaves the cursor at 100.
    std::vector<uint8_t> b = pull(400); // 100 of 1, 200 of 2, then from the start again
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[100], 2);
    EXPECT_EQ(b[299], 2);
    EXPECT_EQ(b[300], 1);
    ASSERT_EQ(plat_SoundGetPosition(buf, &play, &write), PLAT_SOUND_OK);
    EXPECT_EQ(play, 100u);
    EXPECT_EQ(write, play); // a manual ring has no device chunk in flight
}

TEST_F(SoundRing, ALostRingIsSilentUntilRestored)
{
    make(2, 1000);
    fill(0, 1000, 5);
    plat_SoundPlay(buf);
    plat_SoundSimulateLoss(buf);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(plat_SoundLock(buf, 0, 4, &p1, &n1, &p2, &n2), PLAT_SOUND_LOST);
    EXPECT_EQ(pull(16), std::vector<uint8_t>(16, 0));
    ASSERT_EQ(plat_SoundRestore(buf), PLAT_SOUND_OK);
    EXPECT_EQ(pull(16), std::vector<uint8_t>(16, 0)); // restored rings start silent
    fill(0, 1000, 9);
    // Sound comes back without a second play call, so the ring kept its playing state through the
    // loss and the restore.
    EXPECT_EQ(pull(4), std::vector<uint8_t>(4, 9));
}

TEST_F(SoundRing, AFailedDeviceFailsThePositionQuery)
{
    make(2, 1000);
    plat_SoundSimulateDeviceFailure(buf);
    uint32_t play, write;
    EXPECT_EQ(plat_SoundGetPosition(buf, &play, &write), PLAT_SOUND_FAIL);
}

} // namespace
