// The navigation-graph reader, and node queries and searches over every graph it takes.
#include "ai/nav/ainav.h"
#include "foundation/fuzz/fuzz_common.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dknav.h"

#include <cstring>

// Each input is written to a scratch file, loaded as a navigation graph and, if the loader returns
// 1, searched from its first node to its last. The seeds are a three-node chain, the sample graph
// and four zero bytes.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    ainav_ResetPathLists();
    std::vector<DkNavNode> small(3);
    small[1].pos[0] = 2 << 16;
    small[2].pos[0] = 4 << 16;
    dknav_Link(small, 0, 1, 0x21);
    dknav_Link(small, 1, 2, 0x8);
    fuzz_SeedCorpus(*argc, *argv, {dknav_Build(small), dknav_Build(dknav_SampleGraph()), {0, 0, 0, 0}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20 || !fuzz_WriteScratch(data, size))
        return 0;
    if (ainav_Load(fuzz_ScratchPath().c_str()) != 1)
        return 0;
    const int32_t n = ainav_GetNodeCount();
    // An empty graph has no node 0 or n - 1 to look up.
    if (n == 0)
        return 0;
    NavNode* first = ainav_GetNode(0);
    NavNode* last = ainav_GetNode(n - 1);
    ainav_FindNode(&last->pos);
    DList list;
    if (n <= 4096) { // keeps each input quick
        ainav_FindPath(&list, first, last, nullptr);
        // Both searches fill the same list, so the first path is freed before the second begins.
        ainav_FreePath(&list);
        ainav_FindCoverPath(nullptr, &list, first, &last->pos, 0);
        ainav_FreePath(&list);
    }
    return 0;
}
