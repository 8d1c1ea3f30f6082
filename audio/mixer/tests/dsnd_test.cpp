#include "audio/mixer/tests/audio_fixture.h"

#include "foundation/platform/window.h"
#include "foundation/text/errlog.h"
#include "tools/datakit/sound.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// The output on a buffer whose play cursor the test moves itself.
class Feed : public AudioTest {
protected:
    std::vector<uint8_t> toneImage;
    std::unique_ptr<SoundBytes> tone;

    void startOutput(uint32_t channels)
    {
        sys_Block.active.store(1);
        start(channels);
        ASSERT_EQ(dsnd_IsReady(), 1u);
        ASSERT_NE(dsnd_GetBuffer(), nullptr);
        tone = std::make_unique<SoundBytes>(dksound_WriteAud1(dksound_Noise(30000, 11, 12000), 1, AUDIO_RATE_22050, 0));
        audio_PlayLooped(tone->sound(), 40, 255, 90, 0x10000, 10);
    }
    std::vector<uint8_t> pull(uint32_t bytes)
    {
        std::vector<uint8_t> b(bytes);
        plat_SoundPull(dsnd_GetBuffer(), b.data(), bytes);
        return b;
    }
    uint32_t play()
    {
        uint32_t p = 0, w = 0;
        EXPECT_EQ(plat_SoundGetPosition(dsnd_GetBuffer(), &p, &w), PLAT_SOUND_OK);
        return p;
    }
    // Hands the calls posted for the main thread to the window procedure, as
    // the pump does; the number run.
    static int runPostedCalls()
    {
        int n = 0;
        PlatMsg m;
        while (plat_PeekMessage(&m, PLAT_WM_USER, PLAT_WM_USER, true)) {
            sys_WindowProc(m.window, m.message, m.wParam, m.lParam);
            ++n;
        }
        return n;
    }
    // What the mixer alone makes of the same start, frames long.
    std::vector<uint8_t> reference(uint32_t channels, uint32_t bytes)
    {
        audio_Shutdown();
        sys_Block.active.store(0);
        start(channels);
        audio_PlayLooped(tone->sound(), 40, 255, 90, 0x10000, 10);
        std::vector<uint8_t> b(bytes);
        audiomgr_Mix(b.data(), bytes);
        return b;
    }
};

TEST_F(Feed, TheRingIsWholeFramesLong)
{
    startOutput(2);
    EXPECT_EQ(dsnd_RingLength(), 131072u);
    EXPECT_EQ(plat_SoundBufferBytes(dsnd_GetBuffer()), 131072u);
    audio_Shutdown();
    startOutput(6);
    EXPECT_EQ(dsnd_RingLength(), 131064u); // 10922 frames of 12 bytes
}

TEST_F(Feed, RefillsKeepAFifthOfASecondAhead)
{
    startOutput(2);
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), 17632u); // 17640 rounded down to 16
    pull(13632);                           // the cursor now 4000 behind the write offset
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), 17632u + 13632u);
    pull(31264 - 17100 - 13632); // 17100 behind: 540 missing is under 551
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), 31264u);
}

TEST_F(Feed, AnUnderrunWaitsUntilTheCursorComesRound)
{
    startOutput(2);
    dsnd_Feed();
    uint32_t w = dsnd_WriteOffset();
    pull(w + 400); // the play cursor overtook the write offset
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), w);
    pull(131072 - 400 - 1000); // round the ring, 1000 bytes short of the write offset
    EXPECT_EQ(play(), w - 1000);
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), w + ((17640 - 1000) & ~15u));
}

TEST_F(Feed, AWrappingLockFillsBothRegions)
{
    startOutput(2);
    dsnd_Feed();
    for (int step = 0; step < 200; ++step) {
        pull(2940);
        uint32_t w = dsnd_WriteOffset(), p = play();
        uint32_t ahead = w >= p ? w - p : 131072 - p + w;
        uint32_t amount = (17640 - ahead) & ~15u;
        dsnd_Feed();
        if (w + amount > 131072) {
            EXPECT_EQ(dsnd_WriteOffset(), w + amount - 131072);
            EXPECT_EQ(dsnd_RingLength(), 131072u);
            return;
        }
    }
    FAIL() << "the feed never wrapped";
}

struct StreamCase {
    uint32_t channels, pullBytes;
};
class FeedStream : public Feed, public ::testing::WithParamInterface<StreamCase> {};

// Across several wraps the ring plays exactly the mixer's continuous output:
// no frame lost or doubled, no channel rotated at a wrap.
TEST_P(FeedStream, TheRingPlaysTheMixersOwnOutput)
{
    const StreamCase& c = GetParam();
    startOutput(c.channels);
    dsnd_Feed();
    std::vector<uint8_t> played;
    while (played.size() < 3 * 131072) {
        std::vector<uint8_t> b = pull(c.pullBytes);
        played.insert(played.end(), b.begin(), b.end());
        dsnd_Feed();
    }
    size_t whole = played.size() / (2 * c.channels) * (2 * c.channels);
    played.erase(played.begin() + ptrdiff_t(whole), played.end());
    std::vector<uint8_t> ref = reference(c.channels, uint32_t(played.size()));
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], ref[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Feed, FeedStream,
                         ::testing::Values(StreamCase{2, 2940}, StreamCase{6, 8820}, StreamCase{6, 3000},
                                           StreamCase{2, 1001}),
                         [](const auto& info) {
                             return std::to_string(info.param.channels) + "ChannelsPulling" +
                                 std::to_string(info.param.pullBytes);
                         });

TEST_F(Feed, ALostBufferIsRestoredAndFilled)
{
    startOutput(2);
    plat_SoundSimulateLoss(dsnd_GetBuffer());
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), 17632u);
    std::vector<uint8_t> b = pull(17632);
    size_t nonzero = 0;
    for (uint8_t x : b)
        nonzero += x != 0;
    EXPECT_GT(nonzero, 1000u);
}

TEST_F(Feed, AFailedPositionQueryRebuildsTheOutputOnTheMainThread)
{
    startOutput(2);
    dsnd_Feed();
    PlatSoundBuffer* old = dsnd_GetBuffer();
    plat_SoundSimulateDeviceFailure(old);
    dsnd_Feed();
    // The feed only flags the loss: the buffer stays, and nothing is fed into it.
    EXPECT_EQ(dsnd_IsLost(), 1u);
    EXPECT_EQ(dsnd_GetBuffer(), old);
    EXPECT_EQ(dsnd_WriteOffset(), 17632u);
    pull(8000);
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), 17632u);
    // One call was posted for the main thread, whose window procedure rebuilds.
    EXPECT_EQ(runPostedCalls(), 1);
    EXPECT_EQ(dsnd_IsLost(), 0u);
    EXPECT_EQ(dsnd_IsReady(), 1u);
    EXPECT_EQ(dsnd_WriteOffset(), 0u);
    std::vector<uint8_t> b = pull(4096); // a fresh, silent buffer
    for (uint8_t x : b)
        ASSERT_EQ(x, 0);
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), 4096u + 17632u);
}

TEST_F(Feed, AReleaseBeforeThePostedRebuildLeavesTheOutputOff)
{
    startOutput(2);
    dsnd_Feed();
    plat_SoundSimulateDeviceFailure(dsnd_GetBuffer());
    dsnd_Feed();
    audio_Shutdown();
    EXPECT_EQ(dsnd_IsLost(), 0u);
    EXPECT_EQ(runPostedCalls(), 1);
    EXPECT_EQ(dsnd_IsReady(), 0u);
}

// Stress: the timer thread feeds without pause while the main thread keeps
// using the buffer, breaks the device again and again, and re-activates. Only
// the main thread frees the buffer, so no thread ever touches a freed one (the
// sanitized build checks that), and the output comes back each time.
TEST_F(Feed, LostOutputsAreRebuiltWhileTheTimerFeeds)
{
    startOutput(2);
    std::atomic<bool> stop{false};
    std::thread timer([&] {
        while (!stop.load())
            dsnd_Feed();
    });
    std::vector<uint8_t> out(1470);
    int rebuilds = 0, gone = 0;
    for (int i = 0; i < 3000; ++i) {
        PlatSoundBuffer* b = dsnd_GetBuffer();
        if (!b) { // only the main thread's own rebuild may take it away
            ++gone;
            continue;
        }
        plat_SoundPull(b, out.data(), uint32_t(out.size()));
        uint32_t p = 0, w = 0;
        (void)plat_SoundGetPosition(b, &p, &w); // fails on a lost buffer until the rebuild
        if (i % 40 == 7)
            plat_SoundSimulateDeviceFailure(b);
        if (i % 173 == 0)
            audiomgr_Resume();
        rebuilds += runPostedCalls();
    }
    // The last loss is rebuilt too.
    plat_SoundSimulateDeviceFailure(dsnd_GetBuffer());
    for (int i = 0; i < 2000 && !dsnd_IsLost(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dsnd_IsLost(), 1u);
    rebuilds += runPostedCalls();
    stop.store(true);
    timer.join();
    EXPECT_GT(rebuilds, 0);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(dsnd_IsLost(), 0u);
    EXPECT_EQ(dsnd_IsReady(), 1u);
    dsnd_Feed();
    EXPECT_EQ(dsnd_WriteOffset(), 17632u);
}

TEST_F(Feed, AnInactiveWindowGetsItsOutputWhenActivated)
{
    sys_Block.active.store(0);
    start(2);
    EXPECT_EQ(dsnd_IsReady(), 0u);
    dsnd_Feed();
    EXPECT_EQ(dsnd_GetBuffer(), nullptr);
    sys_Block.active.store(1);
    audiomgr_Resume();
    EXPECT_EQ(dsnd_IsReady(), 1u);
    audio_Shutdown();
    audiomgr_Resume(); // audio is off: nothing to make
    EXPECT_EQ(dsnd_IsReady(), 0u);
}

TEST_F(Feed, ResumeRebuildsASilentBuffer)
{
    startOutput(2);
    dsnd_Feed();
    audiomgr_Resume();
    EXPECT_EQ(dsnd_IsReady(), 1u);
    EXPECT_EQ(dsnd_WriteOffset(), 0u);
    audio_Shutdown();
    EXPECT_EQ(dsnd_IsReady(), 0u);
    EXPECT_EQ(audio_IsOn(), 0u);
}

// The window knows nothing of the output: audio_Init hangs the feed on the
// timer, the rebuild on activation and the release on the window's destruction.
TEST_F(Feed, TheWindowReachesTheOutputThroughTheCallbacksAudioInitInstalls)
{
    sys_SetActivateCallback(nullptr);
    sys_SetTimerWorkCallback(nullptr);
    sys_SetWindowShutdownCallback(nullptr);
    startOutput(2);
    sys_TimerCallback(0, 0);
    EXPECT_EQ(dsnd_WriteOffset(), 17632u);
    uint32_t windowed = sys_Block.windowed;
    sys_Block.windowed = 1; // nothing to restore or minimise
    sys_WindowProc(0, PLAT_WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(dsnd_IsReady(), 1u);
    EXPECT_EQ(dsnd_WriteOffset(), 0u); // rebuilt
    sys_WindowProc(0, PLAT_WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(dsnd_IsReady(), 1u); // deactivation changes nothing
    sys_Block.windowed = windowed;
    SysCallback destroy = sys_Block.destroyCallback;
    sys_Block.destroyCallback = nullptr;
    sys_WindowProc(0, PLAT_WM_DESTROY, 0, 0);
    sys_Block.destroyCallback = destroy;
    EXPECT_EQ(audio_IsOn(), 0u);
    EXPECT_EQ(dsnd_IsReady(), 0u);
    PlatMsg m;
    while (plat_PeekMessage(&m, 0, 0, true)) {
    }
}

// Without a usable device the game runs silent, and output stays off for the
// run (checked in a child process, since the off state is for good).
TEST_F(Feed, NoDeviceLeavesTheOutputOffForTheRun)
{
    auto run = [&] {
        setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
        plat_SoundSetManualClock(false);
        sys_Block.active.store(1);
        start(2);
        bool off = dsnd_IsReady() == 0 && dsnd_OutputMode() == 0;
        audiomgr_Resume();
        dsnd_Init();
        off = off && dsnd_IsReady() == 0;
        std::vector<uint8_t> b(64);
        off = off && audiomgr_Mix(b.data(), 64) == 64; // the mixer itself runs on
        std::_Exit(off ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// A machine with no sound card: no driver is named and none of the system's
// outputs opens (the sound servers and the device are pointed at nothing). The
// output runs silent on the fallback, the error log says so once across a
// rebuild, and the game goes on (checked in a child process: the fallback is
// for the run).
TEST_F(Feed, NoSoundCardGivesASilentOutputAndOneLogLine)
{
    auto run = [&] {
        unsetenv("SDL_AUDIODRIVER");
        setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);
        setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
        setenv("AUDIODEV", "/nonexistent/sound-device", 1);
        errlog_Enable(1);
        plat_SoundSetManualClock(false);
        sys_Block.active.store(1);
        start(2);
        bool ok = dsnd_IsReady() == 1 && dsnd_OutputMode() == 2 && dsnd_GetBuffer();
        for (int i = 0; i < 50 && ok && dsnd_WriteOffset() == 0; ++i) {
            dsnd_Feed();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ok = ok && dsnd_WriteOffset() != 0; // the silent device takes what is fed
        audiomgr_Resume();                  // a rebuild stays on it without a second line
        ok = ok && dsnd_IsReady() == 1;
        audio_Shutdown();
        std::ifstream in("_errlog.txt");
        std::string line, all;
        int lines = 0;
        while (std::getline(in, line)) {
            all += line + "\n";
            ++lines;
        }
        ok = ok && lines == 1 &&
            all.rfind("dsnd_Init(): No sound output could be opened, the game runs silent - ", 0) == 0;
        if (!ok)
            std::fprintf(stderr, "log: %s", all.c_str());
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// The game's own timer thread (its callback feeds the output while the window
// is active) keeps the ring a fifth of a second ahead of a moving play cursor.
TEST_F(Feed, TheGameTimerFeedsTheOutput)
{
    startOutput(2);
    auto reaches = [](uint32_t offset) {
        for (int i = 0; i < 400 && dsnd_WriteOffset() != offset; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return dsnd_WriteOffset() == offset;
    };
    sys_Block.timerPeriod = 33;
    sys_StartTimer();
    bool first = reaches(17632);
    pull(8000);
    bool second = reaches(17632 + 8000);
    sys_StopTimer();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

// A device that opens but refuses the buffer: the game cannot go on.
TEST_F(Feed, ABufferTheDeviceRefusesIsFatal)
{
    auto run = [&] {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "no" / "such" / "folder.raw").c_str(), 1);
        plat_SoundSetManualClock(false);
        sys_Block.active.store(1);
        start(2);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "DirectSound unable to Create Secondary buffer");
}

// The timer thread feeds while the main thread starts, changes and stops
// channels and queues stream blocks: every pass sees whole changes.
TEST_F(Feed, ChannelChangesAndFeedsShareTheChannels)
{
    startOutput(2);
    SoundBytes s(dksound_WriteAud1(dksound_Noise(500, 9, 9000), 1, AUDIO_RATE_22050, 0));
    std::vector<uint8_t> pcm(2048, 0x90);
    std::atomic<bool> stop{false};
    std::thread timer([&] {
        std::vector<uint8_t> out(2940);
        while (!stop.load()) {
            plat_SoundPull(dsnd_GetBuffer(), out.data(), uint32_t(out.size()));
            dsnd_Feed();
        }
    });
    for (int i = 0; i < 3000; ++i) {
        AudioHandle h = audio_PlaySound(s.sound(), uint32_t(i), 200, 50, 0x10000 + uint32_t(i) * 16);
        audio_SetChannel(h, uint32_t(i * 3), 100, 0, 0x8000);
        if (i % 3 == 0)
            audio_StopChannel(h);
        if (audiomgr_GetStreamFill() < 6)
            audiomgr_QueueStreamPcm8(2048, pcm.data(), 0, 0);
        if (i % 500 == 0)
            audiomgr_StopStream();
    }
    stop.store(true);
    timer.join();
    audio_StopAll();
    EXPECT_EQ(audiomgr_GetStreamFill(), 0u);
}

// A real device: SDL's disk driver writes what the device callback took from
// the ring, fed from a timer thread; the file must hold the mixer's output.
class FeedDisk : public Feed, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(FeedDisk, TheDiskDeviceWritesTheMixersOutput)
{
    const uint32_t channels = GetParam(), frame = 2 * channels;
    std::string file = (dir / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    plat_SoundSetManualClock(false);
    sys_Block.active.store(1);
    start(channels);
    bool ready = dsnd_IsReady() == 1;
    std::vector<uint8_t> sound = dksound_WriteAud1(dksound_Noise(30000, 5, 15000), 1, AUDIO_RATE_22050, 0);
    SoundBytes snd(sound);
    if (ready) {
        audio_PlayLooped(snd.sound(), 20, 255, 0, 0x10000, 10);
        std::atomic<bool> stop{false};
        std::thread timer([&] {
            while (!stop.load()) {
                dsnd_Feed();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        stop.store(true);
        timer.join();
    }
    audio_Shutdown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat_SoundSetManualClock(true);
    ASSERT_TRUE(ready) << "no disk audio device";

    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.erase(bytes.begin() + ptrdiff_t(bytes.size() / frame * frame), bytes.end());
    // The device plays silence once stopped; the noise itself has no silent frame.
    while (!bytes.empty() && std::all_of(bytes.end() - frame, bytes.end(), [](uint8_t x) { return x == 0; }))
        bytes.erase(bytes.end() - frame, bytes.end());

    sys_Block.active.store(0);
    start(channels);
    audio_PlayLooped(snd.sound(), 20, 255, 0, 0x10000, 10);
    std::vector<uint8_t> ref(bytes.size() + 16 * 1024 * frame);
    audiomgr_Mix(ref.data(), uint32_t(ref.size()));

    auto firstSound = [frame](const std::vector<uint8_t>& b) {
        size_t i = 0;
        while (i < b.size() && b[i] == 0)
            ++i;
        return i - i % frame;
    };
    size_t f = firstSound(bytes);
    ASSERT_LT(f, bytes.size());
    size_t n = bytes.size() - f;
    ASSERT_GE(n, size_t(frame) * 22050 / 4); // at least a quarter of a second of sound came out
    // The device may have taken its first chunk before the first refill landed:
    // find where in the mixer's output the sound on the device begins.
    size_t r = firstSound(ref);
    while (r + n <= ref.size() && !std::equal(bytes.begin() + f, bytes.begin() + f + 32 * frame, ref.begin() + r))
        r += frame;
    ASSERT_LE(r + n, ref.size());
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(bytes[f + i], ref[r + i]) << "byte " << i << " of " << n;
}

INSTANTIATE_TEST_SUITE_P(Feed, FeedDisk, ::testing::Values(2u, 6u),
                         [](const auto& info) { return std::to_string(info.param) + "Channels"; });

} // namespace
