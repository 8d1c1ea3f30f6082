// The bones-file reader over arbitrary bytes, then a pose and a few updates
// of play on whatever it accepts.
#include "foundation/memory/mem.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dkbones.h"
#include "world/anim/bones.h"

#include <cstdint>
#include <cstring>

// Seeds the corpus with three valid clips, then parses each input and plays whatever is accepted,
// trapping when a refusal lacks a reason or the pose returns a wrong bone count.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    mem_Init();
    // Without pools bone_GetPose returns 0 and the bone count check below would trap.
    bone_InitPools(64, 62, nullptr);
    DkBonesClip moving = dkbones_Swing(5, 40, 1, 60, 0.5f, 1, true);
    moving.flags |= 2;
    // 40 frames need 41 position rows, one entry for each of the 5 bones.
    moving.positions.assign(41 * 5, {1, 2, 3});
    moving.cues = 4;
    fuzz_SeedCorpus(*argc, *argv,
                    {dkbones_Build(dkbones_Swing(3, 30, 0, 45, 0, 1, true)), dkbones_Build(moving),
                     dkbones_Build(dkbones_Swing(1, 1, 2, 10, 0, 0, false))});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const char* why = nullptr;
    BonesFile* f = bonefile_Parse(std::span<const uint8_t>(data, size), &why);
    if (!f) {
        if (!why)
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    BoneChannel ch;
    bone_ClearChannel(&ch, nullptr);
    bone_StartChannel(&ch, &ch.a, f, BONE_FLAGS_FROM_FILE, 0.0f);
    // Three updates of blending within five rounds exercise both the mixed pose and the play after
    // channel b has taken over.
    bone_StartBlend(&ch, f, 3, BONE_FLAGS_FROM_FILE);
    static float out[64][16];
    for (int i = 0; i < 5; i++) {
        bone_Advance(&ch);
        bone_SampleKey(&ch.a);
        if (bone_GetPose(&ch, out) != int32_t(f->boneCount))
            __builtin_trap();
    }
    mem_FreeMem(f);
    return 0;
}
