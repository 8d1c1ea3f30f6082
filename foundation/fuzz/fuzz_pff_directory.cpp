// Archive mounting and every lookup and read of the entries it lists.
#include "foundation/files/pff.h"
#include "foundation/fuzz/fuzz_common.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/pff.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::vector<uint8_t> big(300, 7);
    DkPffOptions longRec;
    longRec.recordSize = 44;
    longRec.headerSize = 28;
    DkPffOptions shortRec;
    shortRec.recordSize = 20;
    fuzz_SeedCorpus(*argc, *argv,
                    {dkpff_Build({}), dkpff_Build({{"a.txt", {'a', 'b'}}, {"B.DEF", big, true}, {"zz", {}}}),
                     dkpff_Build({{"one.bin", {1, 2, 3}}, {"twenty_characters_x", {4}}}, longRec),
                     dkpff_Build({{"ab", {9}}, {"cd", {8, 7}, true}}, shortRec)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_WriteScratch(data, size))
        return 0;
    PffArchive* a = pff_Open(fuzz_ScratchPath().c_str());
    if (!a)
        return 0;
    uint8_t buf[64];
    for (uint32_t i = 0; i < a->header.entryCount; ++i) {
        char name[PFF_NAME_SIZE + 1];
        std::memcpy(name, a->entries[i].name, sizeof name);
        int32_t n = pff_FileSize(name, a);
        if (n >= 0 && n <= 1 << 20) {
            std::vector<uint8_t> whole(static_cast<size_t>(n) + 1);
            pff_RawLoader(name, whole.data(), a);
            if (void* block = pff_LoadFile(name, a))
                mem_FreeMem(block);
        }
        pff_RawLoadBlock(name, buf, 3, sizeof buf, a);
        if (pff_OpenFile(name, a)) {
            pff_Seek(-5, 2, a);
            pff_Read(buf, sizeof buf, a);
            pff_Seek(1000, 1, a);
            pff_Read(buf, sizeof buf, a);
        }
    }
    pff_FileExists("MISSING.TXT", a);
    pff_Close(a);
    return 0;
}
