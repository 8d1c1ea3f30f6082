// The sample mission's navigation graph and AI profiles.
#include "tools/datakit/dknav.h"
#include "tools/datakit/sample.h"

void sample_Ai(SampleSet& set)
{
    SampleFile graph;
    graph.name = "sample.ain";
    // sample_AiPersons builds "sptmr_12.ain" from the same graph function, so a change to the grid
    // alters both files.
    graph.bytes = dknav_Build(sample_AiPersonsGraph());
    set.push_back(graph);
    SampleFile jeep;
    jeep.name = "jeep.aip";
    // The lines are a remark followed by one keyword and its value or values each, encoded with
    // the same seed as the other definition files. The ranges nest: the jeep sees to 150 but its
    // primary range ends at 120, so it can notice a target before that target is in range. The
    // combat speed, 60, likewise lies above the patrol speed of 40.
    jeep.bytes = dknav_Profile({"; the sample jeep",
                                "type GROUND",
                                "default_state GROUND_FOLLOWWP",
                                "aim_skill 2",
                                "drive_skill 3",
                                "alert YELLOW",
                                "view_fov 120",
                                "view_dist 150",
                                "priority_air 1",
                                "priority_ground 3",
                                "priority_organics 2",
                                "EVADE_FLAGS COUNTER FOLLOW_WP",
                                "react_time 0.5",
                                "primary_rate 0.25",
                                "primary_range 120",
                                "primary_flags WEAPON_TURRET",
                                "patrol_speed 40",
                                "combat_speed 60",
                                "turn_rate 90",
                                "accel_time 3"},
                               SWA_DEF_SEED);
    set.push_back(jeep);
}
