/*
 * Adds nothing to the sample set, as its function is empty.
 */
#include "tools/datakit/sample.h"

void sample_Config(SampleSet&) {}
