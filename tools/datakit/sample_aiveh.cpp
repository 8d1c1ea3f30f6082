// The AI vehicles' profiles and the rearming menu's layout of the sample set.
#include "tools/datakit/dkaiveh.h"
#include "tools/datakit/deffile.h"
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
    for (int i = 0; i < 17; ++i)
        l.push_back("iconpos " + std::to_string(i) + " 20 " + std::to_string(40 + 20 * i));
    for (int i = 0; i < 14; ++i)
        l.push_back("ARMHP " + std::to_string(i) + " " + std::to_string(200 + 12 * (i % 7)) + " " +
                    std::to_string(i < 7 ? 220 : 260));
    return l;
}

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

void sample_AiVeh(SampleSet& set)
{
    set.push_back(SampleFile{"farppos.def", dkaiveh_Farp(dkaiveh_FarpLines(), SWA_DEF_SEED)});
    set.push_back(SampleFile{"gunship.aip", dkdef_Build(dkdef_Lines(dkaiveh_HeloProfile()), SWA_DEF_SEED)});
    set.push_back(SampleFile{"patrolboat.aip", dkdef_Build(dkdef_Lines(dkaiveh_BoatProfile()), SWA_DEF_SEED)});
}
