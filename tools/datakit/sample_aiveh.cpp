// The AI vehicles' profiles and the rearming menu's layout of the sample set.
#include "tools/datakit/dkaiveh.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/items_writer.h"
#include "tools/datakit/sample.h"

std::vector<std::string> dkaiveh_FarpLines()
{
    std::vector<std::string> l = {
        "; the rearming menu, in virtual screen units",
        "FARPPOSX 312",
        "FARPPOSY 184",
        "FARPSIZEX 400",
        "FARPSIZEY 400",
        "FARPCOLOR 200 200 200",
        "FARPGRAYED 90 90 90",
        "fontcolor 230 230 160",
        "highlight 255 220 40",
        "displaypiece 0 farpback.tga",
        "displaypiece 1 farpbar.tga",
        "Hydracount 300 60",
        "Stingercount 300 90",
        "Hellfirecount 300 120",
        "HardPointcount 300 150",
    };
    // Icons stand in one column 20 units apart; the last, number 16, gets y = 40 + 320 = 360.
    for (int i = 0; i < 17; ++i)
        l.push_back("iconpos " + std::to_string(i) + " 20 " + std::to_string(40 + 20 * i));
    // Two rows of seven: number 9 gets x = 200 + 12 * 2 = 224 and, being past 6, y = 260.
    for (int i = 0; i < 14; ++i)
        l.push_back("ARMHP " + std::to_string(i) + " " + std::to_string(200 + 12 * (i % 7)) + " " +
                    std::to_string(i < 7 ? 220 : 260));
    return l;
}

// Takes the lines and the seed as arguments, so a caller can encode a changed layout or use
// another seed; sample_AiVeh passes the lines above unchanged.
std::vector<uint8_t> dkaiveh_Farp(const std::vector<std::string>& lines, uint32_t seed)
{
    return dkdef_Build(dkdef_Lines(lines), seed);
}

std::vector<std::string> dkaiveh_HeloProfile()
{
    return {"; the sample gunship",
            "type HELO",
            "default_state HELO_FOLLOWWP",
            "aim_skill 2",
            "alert GREEN",
            "priority_air 3",
            "priority_ground 1",
            "view_fov 120",
            "view_dist 300",
            "radar_fov 180",
            "radar_dist 400",
            "EVADE_FLAGS COUNTER",
            "react_time 1",
            "primary_rate 0.5",
            "primary_range 250",
            "primary_fov 30",
            "min_chase_dist 60",
            "max_chase_dist 200",
            "patrol_speed 80",
            "patrol_altitude 40",
            "patrol_climb 4",
            "combat_speed 120",
            "combat_altitude 30",
            "combat_climb 6",
            "turn_rate 45",
            "min_agl 15",
            "min_speed 10"};
}

std::vector<std::string> dkaiveh_BoatProfile()
{
    return {"; the sample patrol boat",
            "type GROUND",
            "subtype BOAT",
            "default_state GROUND_PRETTY",
            "alert GREEN",
            "patrol_speed 20",
            "combat_speed 30",
            "turn_rate 30"};
}

// The two profile names, less ".aip", are what the default_aip lines in dkaiveh_AddSampleItems
// refer to; rename them together.
void sample_AiVeh(SampleSet& set)
{
    set.push_back(SampleFile{"farppos.def", dkaiveh_Farp(dkaiveh_FarpLines(), SWA_DEF_SEED)});
    set.push_back(SampleFile{"gunship.aip", dkdef_Build(dkdef_Lines(dkaiveh_HeloProfile()), SWA_DEF_SEED)});
    set.push_back(SampleFile{"patrolboat.aip", dkdef_Build(dkdef_Lines(dkaiveh_BoatProfile()), SWA_DEF_SEED)});
}

void dkaiveh_AddSampleItems(std::vector<DkItem>& items)
{
    // The ids here are 100000 above those used to place the objects: 102100 is placed as 2100,
    // 102102 as 2102 and 104356 as 4356. Both sides must change together.
    items.push_back({"GUNSHIP",
                     {"id 102100", "type vehicle", "graphic heli01", "hp 300", "attrib: Aidata", "ai_function CHel",
                      "move_function CHel", "default_aip gunship", "heatsig 400", "radarsig 400",
                      "sounddeath EXPLO_VEHCL_LG"}});
    items.push_back({"PATROLBOAT",
                     {"id 102102", "type vehicle", "graphic crate01", "hp 100", "attrib: Aidata", "ai_function cbot",
                      "move_function cbot", "default_aip patrolboat", "heatsig 200", "radarsig 200"}});
    items.push_back({"FARP_PAD", {"id 104356", "type decoration", "graphic mark_a"}});
    sample_HeliItems(items);
}

namespace {

// Sample map coordinates (whole units, y growing south) on the ground.
DkBmsObject at(int32_t itemId, uint32_t missionId, int32_t x, int32_t y, int32_t above = 0)
{
    DkBmsObject o;
    o.itemId = itemId;
    o.missionId = missionId;
    o.x = x * 65536;
    o.y = -y * 65536;
    // The height function takes the row first, then the column, and wants the y before it was
    // negated. Positions are 16.16 fixed point, so x = 700 is stored as 45875200, and whole units
    // must stay below 32768.
    o.z = dkterrain_SampleHeight(y, x) + above * 65536;
    return o;
}

// Waypoints of a new path, its number returned.
int8_t addPath(DkBmsMission& m, uint32_t firstId, const std::vector<std::pair<int32_t, int32_t>>& points)
{
    DkBmsPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        DkBmsObject w = at(6005, firstId + static_cast<uint32_t>(i), points[i].first, points[i].second);
        w.radius = 6;
        // The path stores the marker's index in the mission's list, so the size is read before the
        // push. Markers must not be removed or reordered afterwards.
        path.markers.push_back(static_cast<uint32_t>(m.markers.size()));
        m.markers.push_back(w);
    }
    // Path 0 is kept as an empty entry, so the number returned is at least 1. It has to fit an
    // int8_t, which ends at 127.
    if (m.paths.empty())
        m.paths.resize(1);
    m.paths.push_back(path);
    return static_cast<int8_t>(m.paths.size() - 1);
}

} // namespace

void dkaiveh_AddSampleVehicles(DkBmsMission& m)
{
    // Mission ids are handed out by hand: 60 to 63 for these waypoints, 70 for the gunship, 71 to
    // 74 for its path, 80 and 81 for the boat and the pad. New objects need ids outside these and
    // the 100 to 105 of sample_AiPersonsMission. That function also fills path 2 by number, so
    // running it after this one on a mission that had no paths would replace the gunship's route.
    const int8_t jeepPath = addPath(m, 60, {{540, 500}, {540, 540}, {580, 540}, {580, 500}});
    for (DkBmsObject& o : m.items)
        if (o.itemId == 2000) {
            o.path = jeepPath;
            o.pathPoint = 0;
        }
    DkBmsObject gunship = at(2100, 70, 700, 420);
    gunship.team = 2;
    // The first waypoint is the gunship's own starting place, so its route begins where it stands.
    gunship.path = addPath(m, 71, {{700, 420}, {780, 420}, {780, 500}, {700, 500}});
    m.items.push_back(gunship);
    DkBmsObject boat = at(2102, 80, 450, 560);
    boat.team = 2;
    m.items.push_back(boat);
    DkBmsObject pad = at(4356, 81, 540, 460);
    pad.radius = 10;
    m.decorations.push_back(pad);
    sample_HeliMission(m);
}
