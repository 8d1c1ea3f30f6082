// Fuzzes the ".ptl" definition readers, linking and the writers over any text.
#include <cstdint>
#include <string>
#include <vector>

#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/sample.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The second seed aims at linking: a particle that names itself as its child, and an effect
    // that lists one particle twice and another, b, that the text does not define.
    fuzz_SeedCorpus(*argc, *argv,
                    {bytes(sample_ParticleText()),
                     bytes("[tabledef]{id=t;tl1=1,2,300,-4;}[particledef]{id=a;child_id=a;alpha_func=t invert;"
                           "graphic1=x.tga,mod;g1_flip_frames=40;}[effectdef]{id=e;pdefs=a,a,b;}")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ParticleManager m;
    m.LoadMemory(data, uint32_t(size > 0xFFFFFF ? 0xFFFFFF : size), "fuzz.ptl");
    // Linking follows loading, so that a definition may refer to one further down in the text.
    m.ResolveAll();
    PartOut out;
    // The lists end at a sentinel node, not at a null pointer.
    for (PtrListNode* n = m.particleDefs.First(); !n->sentinel; n = n->next)
        static_cast<Def*>(static_cast<ParticleDef*>(n->item))->Write(out);
    for (PtrListNode* n = m.effectDefs.First(); !n->sentinel; n = n->next)
        static_cast<EffectDef*>(n->item)->Write(out);
    for (PtrListNode* n = m.tableDefs.First(); !n->sentinel; n = n->next)
        static_cast<TableDef*>(n->item)->Write(out);
    // What the writers made reads again.
    ParticleManager again;
    // A second manager starts empty, so the written text is read without the first one's
    // definitions around it.
    again.LoadMemory(out.text.data(), uint32_t(out.text.size()), "again.ptl");
    return 0;
}
