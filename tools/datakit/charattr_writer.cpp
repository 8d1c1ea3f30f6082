/*
 * Turns a list of character classes into sections of keys and values, then into text bytes.
 * dkcharattr_Model does the mapping, and dkcharattr_Build passes its result to dkcfg_TextFile.
 * dkcharattr_Sample supplies three ready classes that can be fed to either. A class has no number
 * of its own: its place in the vector gives it.
 */
#include "tools/datakit/charattr_writer.h"

DkCfgModel dkcharattr_Model(const std::vector<DkCharClass>& classes)
{
    DkCfgModel m;
    for (size_t n = 0; n < classes.size(); ++n) {
        const DkCharClass& c = classes[n];
        DkCfgLabel l;
        l.name = "CHARACTER" + std::to_string(n + 1);
        // The table order is the order of the lines in the file. These keys are written for each
        // class, even where the value is still the default.
        const std::pair<const char*, float> floats[] = {
            {"STRENGTH", c.strength},     {"STEALTH", c.stealth},          {"HPBONUS", c.hpBonus},
            {"MANABONUS", c.manaBonus},   {"CRAWL_SPEED", c.crawlSpeed},   {"RUN_SPEED", c.runSpeed},
            {"WALK_SPEED", c.walkSpeed},  {"SWIM_SPEED", c.swimSpeed},     {"RECOIL_MUTE", c.recoilMute},
            {"XHAIR_MUTE", c.xhairMute},  {"XHAIRDX_MUTE", c.xhairDxMute}, {"SCOPE_MUTE", c.scopeMute},
            {"RELOAD_MUTE", c.reloadMute}};
        for (const auto& [key, v] : floats)
            l.elements.push_back({key, {dkcfg_Float(v)}});
        l.elements.push_back({"JUNGLE_CAMMO", {dkcfg_Int(c.jungleCammo)}});
        l.elements.push_back({"DESERT_CAMMO", {dkcfg_Int(c.desertCammo)}});
        l.elements.push_back({"ARCTIC_CAMMO", {dkcfg_Int(c.arcticCammo)}});
        // An empty list leaves its key out altogether instead of writing "PREF_WEAP =" with
        // nothing after it. ATTRIBUTES below follows the same rule.
        if (!c.preferredWeapons.empty()) {
            DkCfgElement e{"PREF_WEAP", {}};
            for (int32_t w : c.preferredWeapons)
                e.values.push_back(dkcfg_Int(w));
            l.elements.push_back(e);
        }
        if (!c.attributes.empty()) {
            DkCfgElement e{"ATTRIBUTES", {}};
            for (const std::string& a : c.attributes)
                e.values.push_back(dkcfg_Text(a));
            l.elements.push_back(e);
        }
        m.push_back(l);
    }
    return m;
}

std::vector<uint8_t> dkcharattr_Build(const std::vector<DkCharClass>& classes)
{
    return dkcfg_TextFile(dkcharattr_Model(classes));
}

std::vector<DkCharClass> dkcharattr_Sample()
{
    DkCharClass rifleman;
    rifleman.jungleCammo = 5000;
    // Fields not set here keep the defaults of DkCharClass. This one comes out as "RUN_SPEED =
    // 1.10000002", the nine-digit form of the nearest float.
    rifleman.runSpeed = 1.1f;
    rifleman.recoilMute = 0.25f;
    rifleman.preferredWeapons = {1, 2};
    rifleman.attributes = {"AutoScope"};
    DkCharClass medic;
    medic.jungleCammo = 5000;
    medic.hpBonus = 10.0f;
    medic.preferredWeapons = {2};
    medic.attributes = {"Medic", "KnifeBonus"};
    DkCharClass grenadier;
    grenadier.jungleCammo = 5000;
    grenadier.strength = 1.5f;
    grenadier.preferredWeapons = {1, 3};
    grenadier.attributes = {"AutoLob", "SpreadBonus"};
    return {rifleman, medic, grenadier};
}
