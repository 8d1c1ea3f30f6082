#include "tools/datakit/sample.h"

#include "tools/datakit/bms_writer.h"
#include "tools/datakit/items_writer.h"

// The flashing beacon (model "beacon"): its lamp's two texture frames change
// by the total frame counter, through the model's frame time.
void sample_WorldFramesItems(std::vector<DkItem>& items)
{
    items.push_back({"BEACON", {"id 103910", "type decoration", "graphic beacon"}});
}

// The beacon stands a few steps ahead of the player's start, right of the way to the jeep.
void sample_WorldFramesMission(DkBmsMission& m)
{
    m.decorations.push_back(dkbms_SamplePlaced(3910, 161, 507, 503));
}
