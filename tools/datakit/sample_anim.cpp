// The sample animations: the failsafe clip and the soldier's skeleton with its
// idle, walk, run, crouch, fire and death clips, and the map that names them.
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkbones.h"
#include "tools/datakit/sample.h"

namespace {

// The soldier's seven parts: pelvis, spine, head, left arm, right arm, left leg, right leg.
constexpr int kParts = 7;

// A clip of the soldier's skeleton with per-part swings (degrees about x).
DkBonesClip soldierClip(uint32_t frames, const float swing[kParts], float forward, float height, bool loop)
{
    DkBonesClip c = dkbones_Swing(kParts, frames, 0, 0.0f, forward, height, loop);
    static const int kParent[kParts] = {-1, 0, 1, 1, 1, 0, 0};
    static const char* kNames[kParts] = {"pelvis", "spine", "head", "arm_l", "arm_r", "leg_l", "leg_r"};
    for (int i = 0; i < kParts; i++) {
        DkBone& b = c.bones[size_t(i)];
        b.name = kNames[i];
        b.parent = kParent[i];
        DkBonesClip one = dkbones_Swing(1, frames, 0, swing[i], 0, 0, loop);
        b.rotations = one.bones[0].rotations;
    }
    return c;
}

void add(SampleSet& set, const std::string& name, const DkBonesClip& clip)
{
    set.push_back({name, dkbones_Build(clip)});
}

} // namespace

void sample_Anim(SampleSet& set)
{
    const float still[kParts] = {};
    add(set, "failsafe.bad", soldierClip(30, still, 0, 1.0f, true));
    const float idle[kParts] = {0, 3, 2, 2, 2, 0, 0};
    const float walk[kParts] = {0, 4, 0, 25, -25, -30, 30};
    const float run[kParts] = {0, 10, 0, 45, -45, -50, 50};
    const float crouch[kParts] = {0, 20, -10, 10, 10, -60, -60};
    const float fire[kParts] = {0, 2, 0, 5, -80, 0, 0};
    const float death[kParts] = {-85, 20, 15, 40, 40, 10, 10};
    add(set, "sold_idle.bad", soldierClip(60, idle, 0, 1.0f, true));
    add(set, "sold_walk.bad", soldierClip(30, walk, 0.04f, 1.0f, true));
    add(set, "sold_run.bad", soldierClip(20, run, 0.1f, 1.0f, true));
    add(set, "sold_crouch.bad", soldierClip(30, crouch, 0, 0.6f, true));
    add(set, "sold_fire.bad", soldierClip(10, fire, 0, 1.0f, false));
    add(set, "sold_death.bad", soldierClip(40, death, 0, 0.2f, false));
    std::string adm = dkbones_AdmText({{"anim_reset", {"sold_idle.bad"}},
                                       {"anim_idle", {"sold_idle.bad"}},
                                       {"anim_walk_forward", {"sold_walk.bad"}},
                                       {"anim_run_forward", {"sold_run.bad"}},
                                       {"anim_idle_crouch", {"sold_crouch.bad"}},
                                       {"anim_walk_crouch_forward", {"sold_crouch.bad"}},
                                       {"anim_attack", {"sold_fire.bad"}},
                                       {"anim_death_fire", {"sold_death.bad"}},
                                       {"anim_death_grenade_forward", {"sold_death.bad"}}});
    // Animation maps go through the definition-file reader: scrambled with the program's seed.
    set.push_back({"soldier1.adm", dkdef_Build(adm, SWA_DEF_SEED)});
}
