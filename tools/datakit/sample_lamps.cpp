#include "tools/datakit/sample.h"

#include "tools/datakit/bms_writer.h"
#include "tools/datakit/items_writer.h"

// A street lamp whose glow shows at its head, by the weapon crates behind the player's start.
void sample_LampItems(std::vector<DkItem>& items)
{
    items.push_back({"STREET_LAMP", {"id 106300", "type decoration", "graphic lamp01", "attrib: NoTarget"}});
}

void sample_LampMission(DkBmsMission& mission)
{
    mission.decorations.push_back(dkbms_SamplePlaced(6300, 160, 494, 506));
}
