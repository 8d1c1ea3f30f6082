#include "tools/datakit/sample.h"

#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/items_writer.h"

// A street lamp whose glow shows at its head, by the weapon crates behind the player's start.
void sample_LampItems(std::vector<DkItem>& items)
{
    items.push_back({"STREET_LAMP", {"id 106300", "type decoration", "graphic lamp01", "attrib: NoTarget"}});
}

void sample_LampMission(DkBmsMission& mission)
{
    constexpr int32_t x = 494, y = 506;
    DkBmsObject lamp;
    lamp.itemId = 6300;
    lamp.missionId = 160;
    lamp.x = x * 65536;
    lamp.y = -y * 65536;
    lamp.z = dkterrain_SampleHeight(y, x);
    mission.decorations.push_back(lamp);
}
