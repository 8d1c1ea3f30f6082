#include "tools/datakit/sample.h"

void sample_Terrain(SampleSet& set) {}
