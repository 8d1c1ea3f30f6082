// The ".adm" animation-map reader over arbitrary text, read as a mission start
// reads it (plain, through the definition-file reader), with two bones files
// and the failsafe clip beside it; an object is attached and played.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/fuzz_folder.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkbones.h"
#include "world/anim/animmap.h"
#include "world/objects/dcb.h"

#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_Folder("fuzz_adm");
    mem_Init();
    file_Init();
    fuzz_Folder().write("failsafe.bad", dkbones_Build(dkbones_Swing(1, 30, 0, 0, 0, 1, true)));
    fuzz_Folder().write("a.bad", dkbones_Build(dkbones_Swing(2, 20, 0, 30, 0.5f, 1, true)));
    fuzz_Folder().write("b.bad", dkbones_Build(dkbones_Swing(4, 9, 1, 60, 0, 1, false)));
    std::string good = dkbones_AdmText({{"anim_reset", {"a"}},
                                        {"anim_idle", {"a", "b", "/", "x"}},
                                        {"anim_attack", {"b.bad"}},
                                        {"anim_bogus", {"a"}}});
    std::string odd = "anim_reset\r\nANIM_IDLE missing.bad \"\" a\r\nanim_death_fire " + std::string(300, 'q') +
        "\r\n/ comment\r\nanim_walk_forward b b b b b b\r\n";
    fuzz_SeedCorpus(*argc, *argv,
                    {std::vector<uint8_t>(good.begin(), good.end()), std::vector<uint8_t>(odd.begin(), odd.end())});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    fuzz_Folder().write("fuzz.adm", std::vector<uint8_t>(data, data + size));
    // The map names its bones files by bare name: read it from inside the folder.
    std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(fuzz_Folder().path);
    animmap_Init();
    AnimState* s = nullptr;
    animmap_Load("fuzz.adm", 0, &s);
    dcb o{};
    animmap_AttachDcb(&o);
    if (o.anim) {
        AnimMotion m;
        for (int id : {1, 19, 64, 0, 255}) {
            o.moveState = id;
            o.classNumber = id == 19 ? 1 : 0;
            for (int i = 0; i < 12; i++)
                animmap_UpdateDcb(&m, o.anim, &o);
        }
        animmap_DetachDcb(&o);
    }
    animmap_FreeAll();
    std::filesystem::current_path(back);
    return 0;
}
