#include "tools/datakit/sample.h"

#include "tools/datakit/bms_writer.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkheli.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/items_writer.h"

// The helicopter's files: the sample mission's loadout ("sample.ldo", named in
// the mission's header), the control file beside the game and the wingman's
// profile. Its model ("talvek.mdl") comes with the models, its cockpit voices
// and system sounds with the game's sound sets.
void sample_Heli(SampleSet& set)
{
    set.push_back(SampleFile{"sample.ldo",
                             dkheli_Loadout({{"WPN_20MM", "500"},
                                             {"BAY_L1", "WPN_HYDRA70"},
                                             {"BAY_R1", "WPN_HYDRA70"},
                                             {"BAY_L2", "WPN_STINGER"},
                                             {"BAY_R2", "WPN_STINGER"},
                                             {"BAY_L3", "WPN_HELLFIRE"},
                                             {"BAY_R3", "WPN_HELLFIRE"},
                                             {"EFAM_L1", "WPN_HYDRA70"},
                                             {"EFAM_R1", "WPN_HYDRA70"}},
                                            SWA_DEF_SEED),
                             false, false});
    set.push_back(SampleFile{"t4ctrl.cfg", dkheli_ControlFile(dkheli_SampleControls()), true, false});
    set.push_back(SampleFile{"wingman.aip", dkdef_Build(dkdef_Lines(sample_WingmanProfile()), SWA_DEF_SEED)});
}

std::vector<std::string> sample_WingmanProfile()
{
    return {"; the player's wingman: a gunship that flies beside the player and takes the menu's orders",
            "type HELO",
            "default_state HELO_WINGMAN",
            "aim_skill 4",
            "alert GREEN",
            // Air targets only, and not far: the wingman leaves the ground war to the player.
            "priority_air 3",
            "priority_ground 0",
            "priority_organics 0",
            "priority_decorations 0",
            "view_fov 120",
            "view_dist 150",
            "radar_fov 180",
            "radar_dist 150",
            "react_time 1",
            "primary_weap 20MM",
            "primary_ammo 600",
            "primary_rate 0.25",
            "primary_range 200",
            "primary_fov 40",
            "min_chase_dist 40",
            "max_chase_dist 150",
            "patrol_speed 90",
            "patrol_altitude 30",
            "patrol_climb 5",
            "combat_speed 120",
            "combat_altitude 25",
            "combat_climb 6",
            "turn_rate 60",
            "min_agl 12",
            "min_speed 10"};
}

void sample_HeliItems(std::vector<DkItem>& items)
{
    // The stores drawn on the helicopter's loaded stations: rocket pods and missile racks.
    items.push_back({"HYDRA_POD", {"id 104501", "type decoration", "graphic hydrapod"}});
    items.push_back({"STINGER_RACK", {"id 104503", "type decoration", "graphic stingrack"}});
    items.push_back({"WINGMAN",
                     {"id 102106", "type vehicle", "graphic heli01", "hp 300", "attrib: Aidata Good",
                      "ai_function CHel", "move_function CHel", "default_aip wingman", "heatsig 400",
                      "radarsig 400", "sounddeath EXPLO_VEHCL_LG"}});
}

void sample_HeliMission(DkBmsMission& m)
{
    // The wingman beside the player's helicopter: it spins up and then keeps near the player.
    DkBmsObject w;
    w.itemId = 2106;
    w.missionId = 91;
    w.x = 524 * 65536;
    w.y = -490 * 65536;
    w.z = dkterrain_SampleHeight(490, 524);
    w.team = 1;
    w.group = 8;
    m.items.push_back(w);
}
