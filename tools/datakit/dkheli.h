#pragma once
// Writers of the helicopter's files: ".ldo" loadouts (a definition file of
// station and weapon lines) and the control file "t4ctrl.cfg" (plain text of
// key and value lines, read from the working folder).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DkLoadoutLine {
    std::string station; // "BAY_L1" .. "EFAM_R4", or "WPN_20MM" for the cannon
    std::string weapon;  // "WPN_HYDRA70", "WPN_STINGER", "WPN_HELLFIRE"; a round count for the cannon
};
// The ".ldo" file's bytes, scrambled with the seed (0: plain).
std::vector<uint8_t> dkheli_Loadout(const std::vector<DkLoadoutLine>& lines, uint32_t seed);
// The control file's bytes: one "KEY value" line each, CR LF.
std::vector<uint8_t> dkheli_ControlFile(const std::vector<std::pair<std::string, std::string>>& keys);
// The sample game's control file: every key at the game's defaults but quicker rotor times.
std::vector<std::pair<std::string, std::string>> dkheli_SampleControls();
