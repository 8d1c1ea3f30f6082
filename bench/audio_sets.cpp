// Ten seconds of a busy mission's sound, driven the way the game drives it: every
// update a sound set plays (channels 10..23), six objects keep their loops
// (channels 4..9), two speech channels loop and the music streams from its bank
// under its script (channels 1 and 2), with the mix made in update-sized
// pieces. Against the mixer alone on the same 24 channels, its stream fed from
// memory (the goal: a ratio under 1.1), both timed the same way (CPU time, the
// mean of the same number of runs, in turns).
#include <benchmark/benchmark.h>

#include "audio/mixer/audiomgr.h"
#include "audio/mixer/reverb.h"
#include "audio/music.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "bench/bench_cpu.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "mission/session/game.h"
#include "testsupport/audio_start.h"
#include "tools/datakit/lwf.h"
#include "tools/datakit/pff.h"
#include "tools/datakit/reverbdef.h"
#include "tools/datakit/sbf.h"
#include "tools/datakit/scr.h"
#include "tools/datakit/sound.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/player/player.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kUpdates = 625; // 10 s at 62.5 a second
constexpr uint32_t kFramesPerUpdate = 353;
constexpr uint32_t kOneShots = 14, kLoops = 6;
constexpr Fixed16 U = 65536;

struct Setup {
    std::string dir;
    std::vector<std::vector<uint8_t>> images; // 0..13 one-shots, 14..19 loops, 20..21 speech
    DkSbfTrack music;
    SndTrigFile file{};
    const SoundSet* oneShots[kOneShots] = {};
    const SoundSet* loops[kLoops] = {};
    dcb objects[kLoops] = {};
    dcb player{};

    Setup()
    {
        dir = (std::filesystem::temp_directory_path() / "swa-bench-audio-sets").string();
        std::filesystem::create_directories(dir);
        mem_Init();
        file_Init();
        test_StartQuietAudio();
        std::string def = dkreverb_Write(dkreverb_SamplePresets());
        reverb_ParseText(def.data(), uint32_t(def.size()), nullptr, 0);
        audio_SetReverb(2);

        DkLwf f;
        for (uint32_t i = 0; i < 22; ++i) {
            std::vector<int16_t> s = dksound_Noise(22050 + 300 * i, i + 1, 8000);
            images.push_back(dksound_WriteAud1(s, i % 3 ? 1 : 0, i % 2 ? AUDIO_RATE_22050 : AUDIO_RATE_44100, 0));
            f.entries.push_back(DkLwfEntry{"e" + std::to_string(i), 0, images.back(), ""});
        }
        for (uint32_t i = 0; i < kOneShots + kLoops; ++i) {
            DkLwfSet s;
            s.name = "s" + std::to_string(i);
            s.range = 2000;
            s.pitchRange = 0x2000;
            DkLwfLayer l;
            l.flags = 0x07;
            l.range = 500;
            l.members = {{i}};
            s.layers = {l};
            f.sets.push_back(s);
        }
        dk_WriteFile(dir + "/bench.lwf", dklwf_Write(f));
        std::vector<int16_t> l = dksound_Noise(441000, 77, 9000), r = dksound_Noise(441000, 78, 9000);
        music = dksbf_AdpcmTrack(l, r);
        dk_WriteFile(dir + "/bench.SBF", dksbf_Write(2, {music}));
        std::string error;
        dk_WriteFile(
            dir + "/bench.BIN",
            dkscr_Assemble(".entry swamusic\n.globals 8\n.state s\n.start s\ns:\n    track 0\n    jmp s\n", &error));
        sndtrig_LoadFile((dir + "/bench.lwf").c_str(), &file);
        for (uint32_t i = 0; i < kOneShots; ++i)
            oneShots[i] = sndtrig_FindSet(("s" + std::to_string(i)).c_str(), &file);
        for (uint32_t i = 0; i < kLoops; ++i)
            loops[i] = sndtrig_FindSet(("s" + std::to_string(kOneShots + i)).c_str(), &file);
        for (uint32_t i = 0; i < 22; ++i)
            sndtrig_GetSample(("e" + std::to_string(i)).c_str(), &file);
        player.item = 1;
        obj_Player = &player;
        player_State.localPlayer = 1;
        sound_InitLoopVolume();
        sound_SetSpeed(SOUND_SPEED);
        for (uint32_t i = 0; i < kLoops; ++i) {
            objects[i].item = 1;
            objects[i].pos.pos = GameVector{(20 + 15 * Fixed16(i)) * U, Fixed16(i) * 7 * U, 0};
        }
    }
    const AudioSound* sound(uint32_t i) { return file.entries[i].sound; }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void speech(Setup& s)
{
    audio_PlayLooped(s.sound(20), 0, 200, 40, 0x10000, 0);
    audio_PlayLooped(s.sound(21), 0, 180, 40, 0x10000, 3);
}

// The game's side: sets, loops and the music every update, the mix between.
void setsAndMusicTenSeconds(std::vector<uint8_t>& out)
{
    Setup& s = setup();
    audio_StopAll();
    speech(s);
    music_Open((s.dir + "/bench.SBF").c_str(), (s.dir + "/bench.BIN").c_str(), "swamusic");
    music_SetVolume(220);
    GameVector ear{0, 0, 0};
    for (uint32_t u = 1; u <= kUpdates; ++u) {
        game_StartSettings.updateNumber = u;
        sound_SetListener(&ear, u * 0x01000000u);
        GameVector at{Fixed16(u % 5) * U, 3 * U, 0}; // near: every share of the mix is heard
        sound_PlayPos(s.oneShots[u % kOneShots], &at);
        for (uint32_t i = 0; i < kLoops; ++i)
            sound_StartLoop(&s.objects[i], s.loops[i], &s.objects[i].pos.pos, 0, 10, 0x10000, 0xFFFF, nullptr);
        sound_UpdateLoops(u);
        sound_UpdateDelayed();
        music_Update();
        audiomgr_Mix(out.data(), kFramesPerUpdate * 4);
    }
    music_Close();
    sound_StopAll();
}

// The mixer alone: the same 24 channels, the stream's blocks queued from memory.
void mixerAloneTenSeconds(std::vector<uint8_t>& out)
{
    Setup& s = setup();
    audio_StopAll();
    speech(s);
    for (uint32_t i = 0; i < kOneShots; ++i)
        audio_PlayLooped(s.sound(i), i * 17, 200, 50, 0x10000, 10 + i);
    for (uint32_t i = 0; i < kLoops; ++i)
        audio_PlayLooped(s.sound(kOneShots + i), i * 30, 150, 60, 0x10000, 4 + i);
    uint32_t block = 0, blocks = uint32_t(s.music.data.size() / s.music.blockSize);
    audio_SetStreamVolume(220);
    for (uint32_t u = 1; u <= kUpdates; ++u) {
        if (audiomgr_GetStreamFill() <= MUSIC_QUEUE_AHEAD) {
            audiomgr_QueueStreamAdpcm(MUSIC_BLOCK_SAMPLES, s.music.data.data() + size_t(block) * s.music.blockSize,
                                      s.music.blockSize);
            block = (block + 1) % blocks;
        }
        audiomgr_Mix(out.data(), kFramesPerUpdate * 4);
    }
    audio_StopAll();
}

// Both sides in turns, one run of each per iteration, each timed alike; the
// ratio of their means.
void BM_SetsLoopsAndMusicOn24Channels(benchmark::State& state)
{
    std::vector<uint8_t> out(4 * kFramesPerUpdate);
    double game = 0, alone = 0;
    bench_InTurns(
        state,
        [&] {
            setsAndMusicTenSeconds(out);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            mixerAloneTenSeconds(out);
            benchmark::DoNotOptimize(out.data());
        },
        &game, &alone);
    double n = double(state.iterations());
    state.counters["sets_and_music_ms"] = game / n * 1000.0;
    state.counters["mixer_alone_ms"] = alone / n * 1000.0;
    state.counters["ratio_to_mixer_alone"] = alone > 0 ? game / alone : 0;
    state.counters["share_of_10s_percent"] = 100.0 * game / n / 10.0;
    std::printf("sound sets, loops and music against the mixer alone on the same 24 channels, 10 s of output each, "
                "CPU time, mean of %d runs in turns: %.1f ms against %.1f ms, ratio %.3f (goal under 1.1)\n",
                int(n), game / n * 1000.0, alone / n * 1000.0, alone > 0 ? game / alone : 0.0);
}
BENCHMARK(BM_SetsLoopsAndMusicOn24Channels)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_MixerAloneOn24Channels(benchmark::State& state)
{
    std::vector<uint8_t> out(4 * kFramesPerUpdate);
    for (auto _ : state) {
        mixerAloneTenSeconds(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixerAloneOn24Channels)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
