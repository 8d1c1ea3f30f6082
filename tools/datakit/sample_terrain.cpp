#include "tools/datakit/dkterrain.h"
#include "tools/datakit/sample.h"

// The sample mission's terrain: "sample.trn" and the maps it names.
void sample_Terrain(SampleSet& set)
{
    for (SampleFile& f : dkterrain_Hilly("sample").files)
        set.push_back(std::move(f));
}
