// Mixing 24 playing channels with reverb for 10 seconds of output: the CPU
// time as a share of those 10 seconds (goal: under 1%), and against a plain
// sum of the same channels' samples without volume, pan and pitch (the limit).
#include <benchmark/benchmark.h>

#include "audio/mixer/audiomgr.h"
#include "audio/mixer/reverb.h"
#include "bench/bench_cpu.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/audio_start.h"
#include "tools/datakit/reverbdef.h"
#include "tools/datakit/sound.h"

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kSeconds = 10;
constexpr uint32_t kFrames = AUDIO_OUTPUT_RATE * kSeconds;
constexpr uint32_t kChunkFrames = 3408; // about what one timer tick's refill asks for

struct Setup {
    std::vector<std::vector<uint8_t>> images;
    std::vector<std::vector<int16_t>> samples;

    Setup()
    {
        mem_Init();
        file_Init();
        test_StartQuietAudio();
        std::string def = dkreverb_Write(dkreverb_SamplePresets());
        reverb_ParseText(def.data(), uint32_t(def.size()), nullptr, 0);
        audio_SetReverb(2);
        for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch) {
            std::vector<int16_t> s = dksound_Noise(20000 + ch * 331, ch + 1, 8000);
            samples.push_back(s);
            images.push_back(dksound_WriteAud1(s, ch % 3 ? 1 : 0, ch % 2 ? AUDIO_RATE_22050 : AUDIO_RATE_44100, 0));
        }
    }
    void startChannels()
    {
        for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch)
            audio_PlayLooped(reinterpret_cast<const AudioSound*>(images[ch].data()), ch * 11, 200 + ch, 60 + ch * 4,
                             0x10000 + ch * 0x800, ch);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void mixTenSeconds(std::vector<uint8_t>& out)
{
    for (uint32_t done = 0; done < kFrames; done += kChunkFrames) {
        uint32_t n = kFrames - done < kChunkFrames ? kFrames - done : kChunkFrames;
        audiomgr_Mix(out.data(), n * 4);
    }
}

// The limit: every channel's next sample added into both sides, nothing else.
void plainSumTenSeconds(std::vector<int16_t>& out)
{
    Setup& s = setup();
    uint32_t pos[AUDIO_CHANNELS] = {};
    for (uint32_t done = 0; done < kFrames; done += kChunkFrames) {
        uint32_t n = kFrames - done < kChunkFrames ? kFrames - done : kChunkFrames;
        for (uint32_t f = 0; f < n; ++f) {
            int32_t sum = 0;
            for (uint32_t ch = 0; ch < AUDIO_CHANNELS; ++ch) {
                const std::vector<int16_t>& v = s.samples[ch];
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

double plainSumSeconds()
{
    static double best = 0;
    if (best == 0) {
        std::vector<int16_t> out(2 * kChunkFrames);
        best = bench_BestOfThree([&] {
            plainSumTenSeconds(out);
            benchmark::DoNotOptimize(out.data());
        });
    }
    return best;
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
        benchmark::DoNotOptimize(out.data());
        total += bench_CpuSeconds() - t0;
    }
    double perRun = total / double(state.iterations());
    state.counters["share_of_10s_percent"] = 100.0 * perRun / kSeconds;
    state.counters["ratio_to_plain_sum"] = perRun / plainSumSeconds();
}
BENCHMARK(BM_Mix24ChannelsWithReverb)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainSum24Channels(benchmark::State& state)
{
    std::vector<int16_t> out(2 * kChunkFrames);
    for (auto _ : state) {
        plainSumTenSeconds(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainSum24Channels)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
