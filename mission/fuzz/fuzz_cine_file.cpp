// The cinematic text file over arbitrary bytes, read plain through the
// definition-file reader into the event list, then played for a while and freed.
#include "foundation/math/fixmath.h"
#include "mission/cine/cine.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "tools/datakit/deffile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
// Made on first use and shared by the setup and each input, so every run overwrites the same file.
TempDir& folder()
{
    static TempDir dir("fuzz_cine_file", true);
    return dir;
}

std::vector<uint8_t> seed(const std::vector<std::string>& lines) { return dkdef_Build(dkdef_Lines(lines), 0); }
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(folder(), {}, FuzzPools::made);
    math_InitSinTable();
    cine_Init();
    // The seeds aim at edge values as well as plain events: durations and fades of 0 ticks, a
    // pause of 200 in an event lasting 100, a colour part of 300, a start at the largest 32-bit
    // tick, a stray END and a BEGIN left open.
    fuzz_SeedCorpus(
        *argc, *argv,
        {seed({"EDITOR_FLAGS Use_System_Events", "PRIMARYCAMERA_INDEX CAMERA1", "BEGIN MOVECAMERA",
               "TICKS_START 10", "TICKS_DURATION 100", "CINDEX CAMERA1", "CBEGIN 1 2 3 10 -20 0",
               "CEND 4 5 6 20 -10 0", "CBEGIN_COM 2 1 0 0 0 2 1 0 0 0", "FOV 5242880", "CURVE_TYPE 3",
               "CURVE_PARAM 0.5", "END"}),
         seed({"BEGIN TELETYPE", "STRING \"a\\nb\\nc\\nd\"", "TEXT_POINT 40 500", "FONTINDEX 3", "END",
               "BEGIN EDITFADE", "TICKS_START 5", "TICKS_DURATION 0", "CINDEX_BEGIN CAMERA1",
               "CINDEX_END CAMERA2", "END", "BEGIN SUBIMAGEFADE", "FILENAME x.pcx", "IMAGE_RECT 1 2 3 4",
               "FADEIN_TICKS 0", "FADEOUT_TICKS 9", "PAUSETICKS 3", "END"}),
         seed({"BEGIN IMAGEFADE", "RGB 300 1 2", "FADESOURCE RGB", "FADETYPE FADEIN", "PAUSETICKS 200",
               "TICKS_DURATION 100", "END", "BEGIN CHAPTERMARKER", "TICKS_START 2147483647", "END",
               "BEGIN MOVEOBJECT", "OBJECT_SSN 1", "OBJECT_BEGIN 1 1 1 400 -400 7", "END", "END", "BEGIN"})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    folder().write("fuzz.cin", std::vector<uint8_t>(data, data + size));
    if (cine_LoadFile("fuzz.cin") != 0)
        return 0;
    // Playback is switched on by hand, and the clock is reset before the first tick.
    cine_State.playing = 1;
    cine_ResetClock();
    // The limit of 96 ticks ends the run even when an event starts at tick 2147483647.
    for (int i = 0; i < 96 && cine_IsPlaying(); ++i)
        cine_Tick();
    // Inputs share one process, so the events are freed and the state set up again for the next
    // one.
    cine_FreeAll();
    cine_Init();
    return 0;
}
