#include "tools/datakit/sample.h"

#include "tools/datakit/dkheli.h"

// The helicopter's files: the sample mission's loadout ("sample.ldo", named in
// the mission's header) and the control file beside the game. Its model
// ("talvek.mdl") comes with the models, its cockpit voices and system sounds
// with the game's sound sets.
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
}
