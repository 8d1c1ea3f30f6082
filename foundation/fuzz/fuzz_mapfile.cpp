// The crash dump's map-file reader on any text, and look-ups in what it keeps.
#include "testsupport/fuzz_seed.h"
#include "testsupport/maptext.h"
#include "tools/datakit/mapfile.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    fuzz_SeedCorpus(*argc, *argv,
                    {bytes(dkmap_Build("0000000000001000 T main\n0000000000001100 t \"quoted\" name(int)\n",
                                       "Linker script and memory map\n .text 0x1000 0x200 lib.a(main.o)\n", "swa")),
                     bytes(" mod\r\n  Address x\r\n 0001:0 \"a b\" 10 f o.o\r\n 0001:1 c 20 o.o\r\n"),
                     bytes("Address\n:\n\"\"\n")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    SysSymbolList* list = test_ParseMapText(std::string(reinterpret_cast<const char*>(data), size), 0x10000);
    if (!list)
        return 0;
    size_t sum = std::strlen(list->module);
    for (uint32_t i = 0; i < list->count; ++i) {
        sum += std::strlen(list->symbols[i].name) + std::strlen(list->symbols[i].object);
        uint64_t distance = 0;
        if (const SysSymbol* s = sys_FindSymbol(list, list->symbols[i].address + 7, &distance))
            sum += distance + std::strlen(s->name);
    }
    sys_FindSymbol(list, 0, nullptr);
    sys_FindSymbol(list, ~uint64_t(0), nullptr);
    sys_FreeSymbols(list);
    return sum == 0xFFFFFFFF;
}
