#include "tools/datakit/dkhud.h"

#include <string>

const char* const dkhud_GroupKeys[21] = {
    "HUDDECLUT_MSNTITLE", "HUDDECLUT_FARPINFO", "HUDDECLUT_WAYPOINT",    "HUDDECLUT_ALTGRP",     "HUDDECLUT_SPEED",
    "HUDDECLUT_TMODE",    "HUDDECLUT_CKPTCOND", "HUDDECLUT_DMGBAR",      "HUDDECLUT_WPNGRP",     "HUDDECLUT_CFGDISP",
    "HUDDECLUT_TRQIND",   "HUDDECLUT_CTAPE",    "HUDDECLUT_LOLLIS",      "HUDDECLUT_HOLEINGRND", "HUDDECLUT_XHAIRS",
    "HUDDECLUT_VELVECT",  "HUDDECLUT_FARPIND",  "HUDDECLUT_TARGDMGDISP", "HUDDECLUT_SPINMAP",    "HUDDECLUT_TRGTCNT",
    "HUDDECLUT_TEAMID"};

std::vector<std::string> dkhud_Lines(const std::vector<DkHudKey>& keys)
{
    std::vector<std::string> lines;
    for (const DkHudKey& k : keys) {
        std::string line = k.key;
        for (size_t i = 0; i < k.values.size(); ++i) {
            const std::string& v = k.values[i];
            const bool quote = v.empty() || v.find_first_of(" ,\t") != std::string::npos;
            line += i ? ", " : " ";
            line += quote ? "\"" + v + "\"" : v;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<DkHudKey> dkhud_SampleFx()
{
    std::vector<DkHudKey> keys = {{"3DIHud", {"hud"}}};
    for (int i = 1; i <= 8; ++i)
        keys.push_back({"3DIPower" + std::to_string(i), {"invul"}});
    return keys;
}

std::vector<DkHudKey> dkhud_SamplePos()
{
    std::vector<DkHudKey> k = {
        {"HUDSPINMAPX1", {"836"}},
        {"HUDSPINMAPX2", {"1004"}},
        {"HUDSPINMAPY1", {"72"}},
        {"HUDSPINMAPY2", {"240"}},
        {"HUDWIPX", {"930"}},
        {"HUDWIPY", {"0"}},
        {"AMMOCOUNTX", {"940"}},
        {"AMMOCOUNTY", {"690"}},
        {"WPNICONX", {"880"}},
        {"WPNICONY", {"620"}},
        {"HUDTITLEX", {"1004"}},
        {"HUDTITLEY", {"40"}},
        {"basealphavalue", {"40"}},
        {"highalphavalue", {"100"}},
        {"alphafadetime", {"2"}},
        {"HUDCLIPDX", {"0"}},
        {"HUDCLIPDY", {"0"}},
        {"HUDWPNICONX", {"360", "40"}},
        {"HUDWPNICONY", {"716", "-20"}},
        {"HUDSTANCEPOS", {"24", "560"}},
        {"HUDTEAMXY", {"24", "40"}},
        {"HUDHLTHX", {"24"}},
        {"HUDHLTHY", {"728"}},
        {"HUDHLTHXS", {"200"}},
        {"HUDHLTHYS", {"14"}},
    };
    for (int i = 0; i < 4; ++i)
        k.push_back({"HUDSTANCE", {std::to_string(i), "0", "0", "stance" + std::to_string(i) + ".tga"}});
    for (int i = 0; i < 5; ++i)
        k.push_back({"Weaponplate", {std::to_string(i), "wplate" + std::to_string(i) + ".tga"}});
    // Level 0 shows everything, 1 drops the title and the map, 2 keeps the crosshair,
    // the weapon group and the health bar, 3 the crosshair alone.
    for (int g = 0; g < 21; ++g) {
        const char* levels = "1100";
        if (g == 0 || g == 18)
            levels = "1000";
        else if (g == 7 || g == 8)
            levels = "1110";
        else if (g == 14)
            levels = "1111";
        std::vector<std::string> v;
        for (int l = 0; l < 4; ++l)
            v.push_back(std::string(1, levels[l]));
        k.push_back({dkhud_GroupKeys[g], v});
    }
    return k;
}
