/*
 * Holds the sample HUD layout as lists of keys with text values and turns such lists into
 * definition lines. The two sample functions build the lists, partly from fixed tables and partly
 * from loops over numbered plates and groups, and dkhud_Lines formats whichever list it is given.
 * The declutter masks tie the group key table to the layout: they are chosen by position in that
 * table.
 */
#include "tools/datakit/dkhud.h"

#include <string>

// The order is relied on below: dkhud_SamplePos picks groups 0, 7, 8, 14 and 18 by index, so
// moving or inserting a key means changing those numbers too.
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
            // An empty value is quoted as well, since bare it would leave nothing between two
            // commas. Quotes inside a value are not escaped, so values must not hold any.
            const bool quote = v.empty() || v.find_first_of(" ,\t") != std::string::npos;
            // A space follows the key and a comma with a space goes between values, as in
            // "HUDTEAMXY 24, 40". A key without values stands alone on its line.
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
    // The keys count from 1 here, 3DIPower1 to 3DIPower8, unlike the plates and stances in
    // dkhud_SamplePos, which count from 0.
    for (int i = 1; i <= 8; ++i)
        keys.push_back({"3DIPower" + std::to_string(i), {"invul"}});
    return keys;
}

std::vector<DkHudKey> dkhud_SamplePos()
{
    // Corner pairs give a box by its two edges: the spin map runs from x 836 to 1004 and y 72 to
    // 240, a square of 168. The title's x is the same 1004, so moving the map's right edge means
    // moving the title as well.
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
        // The chat lines take the lower left from y 698 down: the weapon slots' row (its
        // ranks rising from it), the stance and the health bar, with its "HP" line 15
        // pixels above it, stand over them at every screen size.
        {"HUDWPNICONX", {"360", "40"}},
        {"HUDWPNICONY", {"676", "-20"}},
        {"HUDSTANCEPOS", {"24", "500"}},
        {"HUDTEAMXY", {"24", "40"}},
        {"HUDHLTHX", {"24"}},
        {"HUDHLTHY", {"664"}},
        {"HUDHLTHXS", {"200"}},
        {"HUDHLTHYS", {"14"}},
    };
    // The helicopter cockpit's entries: read and kept with the layout.
    const std::vector<DkHudKey> cockpit = {
        {"HUDTARGETCAMX1", {"12"}},
        {"HUDTARGETCAMX2", {"140"}},
        {"HUDTARGETCAMY1", {"400"}},
        {"HUDTARGETCAMY2", {"528"}},
        {"HUDCHLINE", {"384"}},
        {"HUDTMODEX", {"120"}},
        {"HUDTMODEY", {"600"}},
        {"HUDLMODEX", {"120"}},
        {"HUDLMODEY", {"620"}},
        {"HUDMTCX", {"900"}},
        {"HUDMTCY", {"600"}},
        {"HUDBayX", {"900"}},
        {"HUDBayY", {"620"}},
        {"HUDGearX", {"900"}},
        {"HUDGearY", {"640"}},
        {"HUDTargetsX", {"512"}},
        {"HUDTargetsY", {"700"}},
        {"HUDAGLRADIUS", {"40"}},
        {"HUDAGLTLX", {"300"}},
        {"HUDAGLBRX", {"340"}},
        {"HUDAGLY", {"384"}},
        {"HUDAGLLEN", {"120"}},
        {"HUDROCLEN", {"60"}},
        {"HUDVVR", {"8"}},
        {"HUDVVX", {"512"}},
        {"HUDVVY", {"384"}},
        {"HUDVVLEN", {"48"}},
        {"HUDLANDWIDTH", {"64"}},
        {"HUDLANDX", {"512"}},
        {"HUDLANDY", {"520"}},
        {"HUDWPDX", {"512"}},
        {"HUDWPDY", {"80"}},
        {"HUDFARPINFOX", {"24"}},
        {"HUDFARPINFOY", {"300"}},
        {"1STPTARGETNAMEX", {"512"}},
        {"1STPTARGETNAMEY", {"560"}},
        {"HUDCTR", {"512"}},
        {"HUDHDTY1", {"60"}},
        {"HUDHDTY2", {"80"}},
        {"HUDHDTFOV", {"90"}},
        {"HUDWPC", {"4"}},
        {"HUDTI", {"2"}},
        {"HUDTITY", {"600"}},
        {"HUDTIBY", {"640"}},
        {"HUDGSXPOS", {"700"}},
        {"HUDGSYPOS", {"384"}},
        {"AHZFRONT", {"ahzfront"}},
        {"AHZBACK", {"ahzback"}},
        {"HUDSTATEDX", {"40"}},
        {"HUDSTATEDY", {"20"}},
        {"ldo_cannon", {"700", "700", "10"}},
        {"ldo_hydra", {"740", "700", "10"}},
        {"ldo_stinger", {"780", "700", "10"}},
        {"ldo_hellfire", {"820", "700", "10"}},
        {"ldo_artillery", {"860", "700", "10"}},
        {"ldo_flares", {"900", "700", "10"}},
        {"ldo_efamsempty", {"940", "700"}},
    };
    // Appended after the soldier's entries, so the list keeps its order when it is written out.
    k.insert(k.end(), cockpit.begin(), cockpit.end());
    // The first value is the plate's number, the second its x at a step of 40: plate 0 stands at
    // 24 and plate 7 at 304, all on y 660.
    for (int i = 0; i < 8; ++i)
        k.push_back({"Stateplate", {std::to_string(i), std::to_string(24 + i * 40), "660", "splate.tga"}});
    for (int i = 0; i < 4; ++i)
        k.push_back({"HUDSTANCE", {std::to_string(i), "0", "0", "stance" + std::to_string(i) + ".tga"}});
    for (int i = 0; i < 5; ++i)
        k.push_back({"Weaponplate", {std::to_string(i), "wplate" + std::to_string(i) + ".tga"}});
    // Level 0 shows everything, 1 drops the title and the map, 2 keeps the crosshair,
    // the weapon group and the health bar, 3 the crosshair alone.
    for (int g = 0; g < 21; ++g) {
        // One digit per declutter level, level 0 on the left, 1 for shown. This default keeps a
        // group at levels 0 and 1; the tests below replace it for the five groups that differ.
        const char* levels = "1100";
        if (g == 0 || g == 18)
            levels = "1000";
        else if (g == 7 || g == 8)
            levels = "1110";
        else if (g == 14)
            levels = "1111";
        // Each digit becomes a value of its own, so the speed group's line reads "HUDDECLUT_SPEED
        // 1, 1, 0, 0".
        std::vector<std::string> v;
        for (int l = 0; l < 4; ++l)
            v.push_back(std::string(1, levels[l]));
        k.push_back({dkhud_GroupKeys[g], v});
    }
    return k;
}
