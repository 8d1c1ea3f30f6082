// A mission save file over arbitrary bytes: its header and every block are
// checked against the bytes there and the mission that runs before anything
// is applied.
#include "foundation/text/config.h"
#include "mission/events/event.h"
#include "mission/session/game.h"
#include "mission/session/mission_save.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "tools/datakit/bms_writer.h"
#include "world/objects/bms.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {
TempDir& folder()
{
    static TempDir dir("fuzz_mission_save", false);
    return dir;
}
std::vector<uint8_t> g_mission;

// The save names its mission file by a short relative name: the work runs in the
// folder, and the corpus paths of the command line stay valid outside it.
struct InFolder {
    std::filesystem::path previous = std::filesystem::current_path();
    InFolder() { std::filesystem::current_path(folder().path); }
    ~InFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(folder(), dkitems_Sample(), FuzzPools::made);
    g_mission = dkbms_Build(dkbms_Sample());
    folder().write("f.bms", g_mission);
    std::snprintf(game_StartSettings.missionFile, sizeof game_StartSettings.missionFile, "f.bms");
    bms_LoadBytes(g_mission.data(), static_cast<uint32_t>(g_mission.size()), "f.bms");
    config_Block.player_index = 0;
    std::vector<uint8_t> seed;
    {
        InFolder in;
        if (mission_WriteSave("seed.bmx", "seed") == 1)
            seed = folder().read("seed.bmx");
    }
    fuzz_SeedCorpus(*argc, *argv, {seed, std::vector<uint8_t>(340, 0)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    // The mission as a load finds it, then the file applied over it.
    bms_LoadBytes(g_mission.data(), static_cast<uint32_t>(g_mission.size()), "f.bms");
    folder().write("in.bmx", std::vector<uint8_t>(data, data + size));
    MissionSaveHeader h{};
    mission_CheckSaveBytes(data, static_cast<uint32_t>(size), &h);
    InFolder in;
    mission_ReadSave("in.bmx", 0);
    return 0;
}
