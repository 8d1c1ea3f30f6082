// Mixing 24 playing channels with reverb for 10 seconds of output: the CPU
// time as a share of those 10 seconds (goal: under 1%), and against a plain
// sum of the same channels' samples without volume, pan and pitch (the limit),
// both timed the same way (CPU time, the mean of the same number of runs, in turns).
#include <benchmark/benchmark.h>

#include "audio/mixer/audiomgr.h"
#include "audio/mixer/reverb.h"
#include "bench/bench_cpu.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/sysblock.h"
#include "platform/sound.h"
#include "tools/datakit/reverbdef.h"
#include "tools/datakit/sound.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Mixes ten seconds of sound in timer-sized chunks and compares the CPU time with that of bare
// addition. One shared setup holds each channel's noise twice, as a sound image for the mixer and
// as raw samples for the plain sum, so both sides work on the same material. The mixer benchmarks
// start the looping channels once, before timing, and the channels play on from run to run; the
// plain sum keeps its own positions and needs no start.
constexpr uint32_t kSeconds = 10;
constexpr uint32_t kFrames = AUDIO_OUTPUT_RATE * kSeconds;
constexpr uint32_t kChunkFrames = 3408; // about what one timer tick's refill asks for

struct Setup {
    // The channels are started with pointers into these images, so they must stay alive and
    // unchanged while anything plays.
    std::vector<std::vector<uint8_t>> images;
    std::vector<std::vector<int16_t>> samples;

    Setup()
    {
        mem_Init();
        file_Init();
        plat_SoundSetManualClock(true);
        sys_Block.active.store(0);
        audio_OutputMode = 2;
        audio_Init();
        std::string def = dkreverb_Write(dkreverb_SamplePresets());
        // The presets are parsed before one of them is selected by number.
        reverb_ParseText(def.data(), uint32_t(def.size()), nullptr, 0);
        audio_SetReverb(2);
        for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch) {
            // Lengths run from 20000 samples on channel 0 to 27613 on channel 23, so the loops do
            // not all wrap in the same frame.
            std::vector<int16_t> s = dksound_Noise(20000 + ch * 331, ch + 1, 8000);
            samples.push_back(s);
            // The format argument follows ch % 3 and the rate ch % 2, so the four combinations
            // recur every six channels and both rates are used equally.
            images.push_back(dksound_WriteAud1(s, ch % 3 ? 1 : 0, ch % 2 ? AUDIO_RATE_22050 : AUDIO_RATE_44100, 0));
        }
    }
    void startChannels()
    {
        // The arguments grow with the channel, so no two channels are mixed alike: the pitch, for
        // one, climbs from 0x10000 to 0x1B800 on channel 23.
        for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch)
            audio_PlayLooped(reinterpret_cast<const AudioSound*>(images[ch].data()), ch * 11, 200 + ch, 60 + ch * 4,
                             0x10000 + ch * 0x800, ch);
    }
};

Setup& setup()
{
    // Built on the first call and then shared. The mixer benchmarks call this ahead of their
    // loops, which keeps the construction out of their timing.
    static Setup s;
    return s;
}

void mixTenSeconds(std::vector<uint8_t>& out)
{
    for (uint32_t done = 0; done < kFrames; done += kChunkFrames) {
        // The last chunk is cut to what remains: at 22050 frames a second, 64 full chunks leave
        // 2388 frames. The loop condition keeps the unsigned difference above zero.
        uint32_t n = kFrames - done < kChunkFrames ? kFrames - done : kChunkFrames;
        // A frame is four bytes, 16 bits for each of two sides. Each chunk overwrites the one
        // before, so the buffer needs room for one chunk only.
        audiomgr_Mix(out.data(), n * 4);
    }
}

// The limit: every channel's next sample added into both sides, nothing else.
void plainSumTenSeconds(std::vector<int16_t>& out)
{
    Setup& s = setup();
    // Positions start at zero on every call, so each run adds the same samples.
    uint32_t pos[AUDIO_CHANNELS] = {};
    for (uint32_t done = 0; done < kFrames; done += kChunkFrames) {
        uint32_t n = kFrames - done < kChunkFrames ? kFrames - done : kChunkFrames;
        for (uint32_t f = 0; f < n; ++f) {
            int32_t sum = 0;
            for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch) {
                const std::vector<int16_t>& v = s.samples[ch];
                // One stored sample is taken per output frame whatever the sound's rate. Even 24
                // full-scale samples add up to only 786432, so the sum cannot overflow and is
                // clamped once, after the loop.
                sum += v[pos[ch]];
                if (++pos[ch] == v.size())
                    pos[ch] = 0;
            }
            int16_t o = int16_t(sum < -32768 ? -32768 : sum > 32767 ? 32767 : sum);
            out[2 * f] = o;
            out[2 * f + 1] = o;
        }
    }
}

void BM_Mix24ChannelsWithReverb(benchmark::State& state)
{
    Setup& s = setup();
    s.startChannels();
    std::vector<uint8_t> out(4 * kChunkFrames);
    double total = 0;
    for (auto _ : state) {
        double t0 = bench_CpuSeconds();
        mixTenSeconds(out);
        // Makes the buffer count as used, so the compiler cannot drop the work that filled it.
        benchmark::DoNotOptimize(out.data());
        total += bench_CpuSeconds() - t0;
    }
    double perRun = total / double(state.iterations());
    // A run of 0.05 s of CPU time comes out as 0.5 percent of the ten seconds.
    state.counters["share_of_10s_percent"] = 100.0 * perRun / kSeconds;
    std::printf("mixer: 24 channels with reverb, %u s of output in %.1f ms of CPU time (mean of %d runs), "
                "%.3f%% of those seconds (goal under 1%%)\n",
                kSeconds, perRun * 1000.0, int(state.iterations()), 100.0 * perRun / kSeconds);
}
BENCHMARK(BM_Mix24ChannelsWithReverb)->Unit(benchmark::kMillisecond)->Iterations(5);

// The mixer and the plain sum side by side: one run of each per iteration, in
// turns, each timed alike; the ratio of their means.
void BM_MixAgainstPlainSum(benchmark::State& state)
{
    Setup& s = setup();
    s.startChannels();
    std::vector<uint8_t> mixed(4 * kChunkFrames);
    std::vector<int16_t> summed(2 * kChunkFrames);
    double mix = 0, plain = 0;
    // bench_InTurns runs the state loop itself, so there is none here; it adds each side's seconds
    // to mix and plain.
    bench_InTurns(
        state,
        [&] {
            mixTenSeconds(mixed);
            benchmark::DoNotOptimize(mixed.data());
        },
        [&] {
            plainSumTenSeconds(summed);
            benchmark::DoNotOptimize(summed.data());
        },
        &mix, &plain);
    double n = double(state.iterations());
    state.counters["mix_ms"] = mix / n * 1000.0;
    state.counters["plain_sum_ms"] = plain / n * 1000.0;
    // A clock too coarse to register the plain sum would leave zero, so the ratio is then reported
    // as 0 instead of dividing.
    state.counters["ratio_to_plain_sum"] = plain > 0 ? mix / plain : 0;
    std::printf("mixer against the plain sum of the same 24 channels, %u s of output each, CPU time, mean of %d runs "
                "in turns: mixer %.1f ms, plain sum %.1f ms, ratio %.2f\n",
                kSeconds, int(n), mix / n * 1000.0, plain / n * 1000.0, plain > 0 ? mix / plain : 0.0);
}
// With an even count, each side goes first equally often, three times out of six.
BENCHMARK(BM_MixAgainstPlainSum)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_PlainSum24Channels(benchmark::State& state)
{
    // Two 16-bit values per frame, for one chunk, the same size in bytes as the mixer's buffer.
    std::vector<int16_t> out(2 * kChunkFrames);
    double total = 0;
    for (auto _ : state) {
        double t0 = bench_CpuSeconds();
        plainSumTenSeconds(out);
        benchmark::DoNotOptimize(out.data());
        total += bench_CpuSeconds() - t0;
    }
    std::printf("plain sum: 24 channels' samples added, %u s of output in %.1f ms of CPU time (mean of %d runs)\n",
                kSeconds, total / double(state.iterations()) * 1000.0, int(state.iterations()));
}
BENCHMARK(BM_PlainSum24Channels)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
