#include "tools/datakit/sample.h"

#include "tools/datakit/bms_writer.h"
#include "tools/datakit/items_writer.h"

// "items.def" scrambled with the program's seed, as start-up reads it, and the
// sample mission that uses its item types.
void sample_World(SampleSet& set)
{
    SampleFile items;
    items.name = "items.def";
    std::vector<DkItem> types = dkitems_Sample();
    sample_AiPersonsItems(types);
    items.bytes = dkitems_Build(types, SWA_DEF_SEED);
    set.push_back(items);
    SampleFile mission;
    mission.name = "sample.bms";
    DkBmsMission sample = dkbms_Sample();
    sample_AiPersonsMission(sample);
    mission.bytes = dkbms_Build(sample);
    set.push_back(mission);
}
