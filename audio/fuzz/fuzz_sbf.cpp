// Music banks of any bytes: the bank is refused or opened, and its tracks
// stream under a script that walks through them, onto the mixer's stream.
#include "audio/mixer/audiomgr.h"
#include "audio/music.h"
#include "foundation/fuzz/fuzz_common.h"
#include "testsupport/audio_start.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/sbf.h"
#include "tools/datakit/scr.h"
#include "tools/datakit/sound.h"

#include <cstdio>
#include <filesystem>

namespace {

// Each pass adds one to global 0 and masks it with 7, so a count of 8 comes back to track 0 and
// the walk does not end by itself. The seed banks hold two and three tracks, so the script also
// asks for numbers beyond them.
const char kScript[] =
    ".entry swamusic\n.globals 8\n.state s\n.start s\n"
    "s:\n    incg 0\n"
    "    ldg 0\n    push 7\n    and\n    switch {track 0}, {track 1}, {track 2}, {track 3}, {track 4}, "
    "{track 5}, {track 6}, {track 7}\n    jmp s\n";

std::string g_script;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<int16_t> l = dksound_Tone(44100, 9000, 300.0, 9000), r = dksound_Tone(44100, 9000, 450.0, 9000);
    DkSbfTrack pcm = dksbf_Pcm8Track(dksound_ToUnsigned8(l), 700, 1, 0);
    // One seed per sample format, each with a silent track beside the audible ones.
    fuzz_SeedCorpus(*argc, *argv,
                    {dksbf_Write(2, {dksbf_AdpcmTrack(l, r), dksbf_SilentTrack()}),
                     dksbf_Write(MUSIC_FORMAT_PCM8, {pcm, pcm, dksbf_SilentTrack()})});
    fuzz_InitFiles();
    test_StartQuietAudio();
    std::string error;
    std::vector<uint8_t> program = dkscr_Assemble(kScript, &error);
    // The script stays the same for the whole run, so it is written once here; only the bank
    // changes per input.
    g_script = (std::filesystem::temp_directory_path() / "swa-fuzz-music.BIN").string();
    if (FILE* f = std::fopen(g_script.c_str(), "wb")) {
        std::fwrite(program.data(), 1, program.size(), f);
        std::fclose(f);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || !fuzz_WriteScratch(data, size))
        return 0;
    if (music_Open(fuzz_ScratchPath().c_str(), g_script.c_str(), "swamusic")) {
        music_SetVolume(200);
        std::vector<uint8_t> out(4 * 2100);
        for (int i = 0; i < 40; ++i) {
            music_Update();
            // Mixing on every third update only lets updates meet a stream queue that has not
            // drained.
            if (i % 3 == 0)
                audiomgr_Mix(out.data(), uint32_t(out.size()));
        }
    }
    // Runs after a refused bank too, so each input starts from a closed player.
    music_Close();
    return 0;
}
