#include "tools/datakit/sample.h"

#include "tools/datakit/charattr_writer.h"

// The character classes that start-up reads.
void sample_Classes(SampleSet& set)
{
    set.push_back(SampleFile{"charattr.def", dkcharattr_Build(dkcharattr_Sample())});
}
