// The sample animations: the failsafe clip and the soldier's skeleton with its
// idle, walk, run, crouch, fire and death clips, and the map that names them.
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkbones.h"
#include "tools/datakit/sample.h"

namespace {

// The soldier's seventeen parts, in the order of the person skeleton.
constexpr int kParts = 17;

// A clip of the soldier's skeleton with per-part swings (degrees about x).
DkBonesClip soldierClip(uint32_t frames, const float swing[kParts], float forward, float height, bool loop)
{
    DkBonesClip c = dkbones_Swing(kParts, frames, 0, 0.0f, forward, height, loop);
    static const int kParent[kParts] = {-1, 0, 1, 2, 2, 2, 4, 0, 0, 5, 6, 7, 8, 2, 3, 1, 9};
    static const char* kNames[kParts] = {"pelvis",    "spine",   "chest",   "neck",      "arm_l",  "arm_r",
                                         "forearm_l", "thigh_l", "thigh_r", "forearm_r", "hand_l", "shin_l",
                                         "shin_r",    "pack",    "head",    "pouch",     "hand_r"};
    for (int i = 0; i < kParts; i++) {
        DkBone& b = c.bones[size_t(i)];
        b.name = kNames[i];
        b.parent = kParent[i];
        DkBonesClip one = dkbones_Swing(1, frames, 0, swing[i], 0, 0, loop);
        b.rotations = one.bones[0].rotations;
    }
    return c;
}

// A swing per part from the swings of the body, the arms and the legs.
struct Swings {
    float pelvis, spine, head, armL, armR, legL, legR;
};
void spread(const Swings& w, float out[kParts])
{
    const float parts[kParts] = {w.pelvis, w.spine, w.spine, w.head, w.armL,  w.armR, w.armL,  w.legL, w.legR,
                                 w.armR,   w.armL,  w.legL,  w.legR, w.spine, w.head, w.spine, w.armR};
    for (int i = 0; i < kParts; i++)
        out[i] = parts[i];
}

void add(SampleSet& set, const std::string& name, const DkBonesClip& clip)
{
    set.push_back({name, dkbones_Build(clip)});
}

} // namespace

void sample_Anim(SampleSet& set)
{
    float still[kParts], idle[kParts], walk[kParts], run[kParts], crouch[kParts], fire[kParts], death[kParts];
    spread({0, 0, 0, 0, 0, 0, 0}, still);
    spread({0, 3, 2, 2, 2, 0, 0}, idle);
    spread({0, 4, 0, 25, -25, -30, 30}, walk);
    spread({0, 10, 0, 45, -45, -50, 50}, run);
    spread({0, 20, -10, 10, 10, -60, -60}, crouch);
    spread({0, 2, 0, 5, -80, 0, 0}, fire);
    spread({-85, 20, 15, 40, 40, 10, 10}, death);
    add(set, "failsafe.bad", soldierClip(30, still, 0, 1.0f, true));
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
