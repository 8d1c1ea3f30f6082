#pragma once
// Writer of the HUD layout files "hudfx.def" and "hudpos.def": one key a line
// with its values, CR LF, and the layout of the sample game.
#include <string>
#include <vector>

struct DkHudKey {
    std::string key;
    std::vector<std::string> values;
};

// "key v1, v2, ..." lines; values holding a separator are quoted.
std::vector<std::string> dkhud_Lines(const std::vector<DkHudKey>& keys);
// The sample game's models and layout: a soldier's HUD on the 1024 x 768 screen, the
// helicopter's spin map, and declutter masks that differ at levels 0, 1 and 2.
std::vector<DkHudKey> dkhud_SampleFx();
std::vector<DkHudKey> dkhud_SamplePos();
// The 21 element groups' mask keys in file order.
extern const char* const dkhud_GroupKeys[21];
