// The sample mission's AI persons: two riflemen of the enemy walking a path by
// the bunker, who spot the player, fight and take cover; a friendly squad of
// two soldiers that follows the player (squad 1, which the player leads); the
// navigation graph they walk on (also the campaign mission's); the wingman menu's place ("wingpos.def").
#include "tools/datakit/sample.h"

#include "tools/datakit/bms_writer.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkbones.h"
#include "tools/datakit/dknav.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/items_writer.h"

namespace {

constexpr int32_t U = 65536;

} // namespace

void sample_AiPersonsItems(std::vector<DkItem>& items)
{
    items.push_back({"RIFLEMAN",
                     {"id 104201", "type person", "graphic soldier1", "hp 60", "attrib: Aidata Flesh Evil Easy",
                      "ai_function org1", "move_function org1", "render_function bone", "anim_def rifleman.adm",
                      "heatsig 40", "armor 10 5", "score 25", "deathtime 3", "clipsize 30",
                      "ammo_easyrocket 556NATO"}});
    items.push_back({"FRIEND",
                     {"id 104202", "type person", "graphic soldier1", "hp 80", "attrib: Aidata Flesh Good",
                      "ai_function org0", "move_function org0", "render_function bone", "anim_def soldier1.adm",
                      "heatsig 40", "armor 10 5"}});
}

void sample_AiPersonsMission(DkBmsMission& m)
{
    // The friendly squad: group 1 is squad 1, led by the player's body.
    for (int32_t i = 0; i < 2; ++i) {
        DkBmsObject f = dkbms_SamplePlaced(4202, 100 + static_cast<uint32_t>(i), 497 + 6 * i, 503);
        f.group = 1;
        f.team = 1;
        f.heading = 90;
        m.organics.push_back(f);
    }
    // The riflemen's path: two waypoints well east of the bunker, out of sight of the start.
    const uint32_t first = static_cast<uint32_t>(m.markers.size());
    for (int32_t i = 0; i < 2; ++i) {
        DkBmsObject mark = dkbms_SamplePlaced(6005, 102 + static_cast<uint32_t>(i), 540, 512 + 12 * i);
        mark.radius = 1;
        m.markers.push_back(mark);
    }
    if (m.paths.size() < 3)
        m.paths.resize(3);
    m.paths[2].markers = {first, first + 1};
    for (int32_t i = 0; i < 2; ++i) {
        DkBmsObject r = dkbms_SamplePlaced(4201, 104 + static_cast<uint32_t>(i), 540 + 2 * i, 516 + 4 * i);
        r.group = 7;
        r.team = 2;
        r.path = 2;
        r.aiPercent = 50;
        r.aiSight = 100;
        r.aiFov = 120;
        r.aiBaseRange = 30; // sight
        r.aiRange1 = 20;    // attack
        r.aiRange2 = 8;     // stand-off
        r.aiTime[0] = 2;    // attack delay
        m.organics.push_back(r);
    }
}

std::vector<DkNavNode> sample_AiPersonsGraph()
{
    // A grid two units apart over the start, the bunker and the riflemen's path
    // (world y is the negated row), a unit clear of the bunker's walls.
    constexpr int kX0 = 486, kY0 = 486, kSide = 30;
    std::vector<DkNavNode> nodes;
    std::vector<int> at(kSide * kSide, -1);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const int x = kX0 + 2 * i, y = kY0 + 2 * j;
            if (x >= 496 && x <= 504 && y >= 516 && y <= 524)
                continue;
            DkNavNode n;
            n.pos[0] = x * U;
            n.pos[1] = -y * U;
            n.pos[2] = dkterrain_SampleHeight(y, x);
            // A unit and a half: no point of the grid lies outside every node's radius, so the
            // player's body always finds the node it stands at.
            n.radius = 24;
            // Beside the east wall: cover from the east, both ways.
            if (x == 506 && y >= 516 && y <= 524) {
                n.coverStart = 224;
                n.coverEnd = 32;
                n.flags = 0x2;
            }
            at[j * kSide + i] = static_cast<int>(nodes.size());
            nodes.push_back(n);
        }
    dknav_LinkGrid(nodes, at, kSide);
    return nodes;
}

void sample_AiPersons(SampleSet& set)
{
    // The campaign's mission walks the same graph as the sample mission.
    set.push_back({"sptmr_12.ain", dknav_Build(sample_AiPersonsGraph())});
    set.push_back({"wingpos.def", dkdef_Build(dkdef_Lines({"; the wingman menu: centre x, top y", "WINGMANMENU 512 96"}),
                                              SWA_DEF_SEED)});
    // The riflemen's map: the soldier's clips, and a shot (event 0x8) in the attack.
    DkBonesClip shot = dkbones_Swing(17, 10, 0, 5.0f, 0, 1.0f, false);
    if (shot.keys.size() > 1)
        shot.keys[1].events = 0x8;
    set.push_back({"rifle_fire.bad", dkbones_Build(shot)});
    const std::string adm = dkbones_AdmText({{"anim_reset", {"sold_idle.bad"}},
                                             {"anim_idle", {"sold_idle.bad"}},
                                             {"anim_idle_2", {"sold_idle.bad"}},
                                             {"anim_idle_3", {"sold_crouch.bad"}},
                                             {"anim_cover_idle", {"sold_crouch.bad"}},
                                             {"anim_walk_forward", {"sold_walk.bad"}},
                                             {"anim_run_forward", {"sold_run.bad"}},
                                             {"anim_attack", {"rifle_fire.bad"}},
                                             {"anim_death_fire", {"sold_death.bad"}},
                                             {"anim_death_grenade_forward", {"sold_death.bad"}}});
    set.push_back({"rifleman.adm", dkdef_Build(adm, SWA_DEF_SEED)});
}
