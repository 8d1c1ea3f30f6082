#include "tools/datakit/sample.h"

void sample_World(SampleSet& set) {}
