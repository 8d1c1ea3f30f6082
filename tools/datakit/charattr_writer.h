#pragma once
// Writer of the character class file "charattr.def": one "[CHARACTERn]" section
// per class, in the labelled text form.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/cfgsect.h"

struct DkCharClass {
    float strength = 1.0f, stealth = 1.0f, hpBonus = 0.0f, manaBonus = 0.0f;
    float crawlSpeed = 1.0f, runSpeed = 1.0f, walkSpeed = 1.0f, swimSpeed = 1.0f;
    float recoilMute = 0.0f, xhairMute = 0.0f, xhairDxMute = 0.0f, scopeMute = 0.0f, reloadMute = 0.0f;
    int32_t jungleCammo = 0, desertCammo = 0, arcticCammo = 0;
    std::vector<int32_t> preferredWeapons;
    std::vector<std::string> attributes;
};

// Classes 1.. in order.
DkCfgModel dkcharattr_Model(const std::vector<DkCharClass>& classes);
std::vector<uint8_t> dkcharattr_Build(const std::vector<DkCharClass>& classes);
// The sample game's classes: class 1 the rifleman (body item 4999 + 1), 2 the medic, 3 the grenadier.
std::vector<DkCharClass> dkcharattr_Sample();
