#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/sample.h"

// The sample mission's terrain: "sample.trn" and the maps it names. The
// mission header's map image name replaces the definition's tile strip, so the
// strip and its surface table carry that name.
void sample_Terrain(SampleSet& set)
{
    std::string strip = dkbms_Sample().mapImage;
    strip = strip.substr(0, strip.find('.'));
    for (SampleFile& f : dkterrain_Hilly("sample", strip, true).files)
        set.push_back(std::move(f));
}
