// Sound-trigger files of any bytes: the loader refuses them or loads them, and
// a loaded file's sets play (their sound images checked first, since a broken
// image is fatal by design) and unload again.
#include "audio/mixer/audiomgr.h"
#include "audio/sndtrig.h"
#include "foundation/fuzz/fuzz_common.h"
#include "testsupport/audio_start.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/lwf.h"
#include "tools/datakit/sound.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::vector<uint8_t> seedFile(const char* kind)
{
    DkLwf f;
    f.kind = kind;
    f.triggers = 1;
    for (int i = 0; i < 3; ++i) {
        DkLwfEntry e;
        e.name = "e" + std::to_string(i);
        e.image = dksound_WriteAud1(dksound_Tone(22050, 300 + 40 * i, 400.0, 9000), i % 2, AUDIO_RATE_22050, 0);
        e.fileName = "none.aud";
        f.entries.push_back(e);
    }
    for (uint32_t flags : {0x07u, 0x16u, 0xC6u}) {
        DkLwfSet s;
        s.name = "s" + std::to_string(flags);
        s.range = 500;
        DkLwfLayer l;
        l.flags = flags;
        l.range = 100;
        l.farRange = 10;
        l.members = {{0}, {2, 0x8000, 0x4000, 300, 200}, {7}};
        s.layers = {l, l};
        f.sets.push_back(s);
    }
    return dklwf_Write(f);
}

uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A broken sound image is fatal by design, and a layer may load its entries
// with the file: only inputs whose images all convert (samples inside), or
// whose sound file names stay inside the empty working folder ("LWF1"), load.
bool entriesAreSafe(const uint8_t* data, size_t size)
{
    if (size < 24)
        return true;
    uint64_t header = u32(data), count = u32(data + 8);
    bool separate = !std::memcmp(data + 4, "LWF1", 4);
    if (header + count * 52 > size)
        return true; // the loader refuses it
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = data + header + 52 * i;
        uint64_t off = u32(e + 24), len = u32(e + 28);
        if (separate || len == 0 || off + len > size)
            continue;
        std::vector<uint8_t> copy(data + off, data + off + len);
        AudioSound* s = nullptr;
        if (audiomgr_ConvertSound(copy.data(), uint32_t(copy.size()), "fuzz", &s) != AUDIO_LOAD_OK)
            return false;
        if (s && reinterpret_cast<uint8_t*>(s) != copy.data())
            mem_FreeMem(s);
    }
    if (separate) {
        uint64_t names = u32(data + 20);
        for (uint64_t i = 0; i < count && names + 256 * (i + 1) <= size; ++i)
            for (const uint8_t* c = data + names + 256 * i; c < data + names + 256 * (i + 1) && *c; ++c)
                if (*c == '/' || *c == '\\')
                    return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_SeedCorpus(*argc, *argv, {seedFile("LWF0"), seedFile("LWF1")});
    fuzz_InitFiles();
    // An empty working folder: "LWF1" entries name files that are never there.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "swa-fuzz-lwf";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    test_StartQuietAudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || !fuzz_WriteScratch(data, size))
        return 0;
    if (!entriesAreSafe(data, size))
        return 0;
    SndTrigFile f{};
    if (sndtrig_LoadFile(fuzz_ScratchPath().c_str(), &f) == 1) {
        sndtrig_FindEntry("e1", &f);
        sndtrig_GetEntryTag("e2", &f);
        for (uint32_t i = 0; i < f.setCount && i < 16; ++i) {
            SoundRequest r{size > 8 ? uint32_t(data[8]) << 10 : 0, i * 40, 255, Fixed16(i * 0x30000)};
            sndtrig_SetLayerMask(i % 2 ? 2 : 0x24);
            sndtrig_PlaySet(&f.sets[i], &r, &f);
            sndtrig_PlaySet(&f.sets[i], &r, &f);
        }
        std::vector<uint8_t> out(4 * 256);
        audiomgr_Mix(out.data(), uint32_t(out.size()));
        sndtrig_Unload(&f);
    }
    audio_StopAll();
    return 0;
}
