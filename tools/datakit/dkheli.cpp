/*
 * Builds the text of two helicopter files from key and value pairs and returns it as bytes. Both
 * put a comment line first and join their lines with dkdef_Lines; the loadout then goes through
 * dkdef_Build with the caller's seed, while the control file stays plain text.
 */
#include "tools/datakit/dkheli.h"

#include "tools/datakit/deffile.h"

// Station and weapon are joined by one space, as in "BAY_L1 WPN_HYDRA70", and are not checked
// against known names.
std::vector<uint8_t> dkheli_Loadout(const std::vector<DkLoadoutLine>& lines, uint32_t seed)
{
    std::vector<std::string> text = {"; helicopter loadout: station, weapon"};
    for (const DkLoadoutLine& l : lines)
        text.push_back(l.station + " " + l.weapon);
    return dkdef_Build(dkdef_Lines(text), seed);
}

std::vector<uint8_t> dkheli_ControlFile(const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::vector<std::string> text = {"// helicopter controls"};
    for (const auto& [key, value] : keys)
        text.push_back(key + " " + value);
    const std::string s = dkdef_Lines(text);
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<std::pair<std::string, std::string>> dkheli_SampleControls()
{
    return {{"TALV_LOW_ALT", "15.0"},      {"TALV_MED_ALT", "20.0"},       {"TALV_HIGH_ALT", "75.0"},
            {"RotorSpinUpTime", "4"},      {"RotorSpinDnTime", "10"},      {"medloopfadeinstart", "20"},
            {"medloopfadeinend", "30"},    {"medloopfadeoutstart", "60"},  {"medloopfadeoutend", "90"},
            {"medlooppitchstart", "20"},   {"medlooppitchend", "80"},      {"medlooppitchstartp", "20"},
            {"medlooppitchendp", "150"},   {"crsloopfadeinstart", "60"},   {"crsloopfadeinend", "80"},
            {"crslooppitchstartp", "78"},  {"crslooppitchendp", "100"}};
}
