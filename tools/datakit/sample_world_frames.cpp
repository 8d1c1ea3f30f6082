#include "tools/datakit/sample.h"

#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dkterrain.h"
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
    DkBmsObject beacon;
    beacon.itemId = 3910;
    beacon.missionId = 161;
    beacon.x = 507 * 65536;
    beacon.y = -503 * 65536;
    beacon.z = dkterrain_SampleHeight(503, 507);
    m.decorations.push_back(beacon);
}
