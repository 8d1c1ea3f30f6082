#include "tools/datakit/sample.h"

#include "tools/datakit/scoreini.h"

void sample_Net(SampleSet& set)
{
    const std::string text = dkscore_Write(dkscore_SampleRows());
    // Beside the program: the scoring reads it as a plain file, never from the archive.
    set.push_back(SampleFile{"score.ini", std::vector<uint8_t>(text.begin(), text.end()), true, false});
}
