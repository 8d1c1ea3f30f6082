#include "tools/datakit/sample.h"

#include "tools/datakit/dkterrain.h"

#include <string>
#include <vector>

// Grass on the sample valley: a foliage set of the tuft "grass01" where the
// foliage map marks grass (value 3), coloured from the ground below at its
// roots (mode 0) and paler at its tips (mode 1).
void sample_Foliage(SampleSet& set)
{
    const std::vector<std::string> block = {
        "; grass on the valley's meadows",
        "foliage",
        "graphic grass01.3di",
        "match 3",
        "color_lower 0",
        "color_upper 1",
        "end",
    };
    for (SampleFile& f : set)
        if (f.name == "sample.trn") {
            const DkBytes extra = dkterrain_Lines(block);
            f.bytes.insert(f.bytes.end(), extra.begin(), extra.end());
        }
}
