#include "tools/datakit/sample.h"

void sample_Audio(SampleSet& set) {}
