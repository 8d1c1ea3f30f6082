#include "tools/datakit/sample.h"

void sample_Foundation(SampleSet& set) {}
