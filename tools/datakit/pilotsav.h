#pragma once
// Writer of the pilot-profile file "swadmplr.sav" at its byte offsets, for
// fixtures that the game's reader must take (or refuse).
#include <cstdint>
#include <string>
#include <vector>

struct DkPilot {
    std::string version = "0071"; // first 4 bytes of the record
    std::string name;             // written as is, up to 16 bytes (no terminator when 16 long)
    uint32_t faceIndex = 0;
    uint32_t mpKills = 0;
    int32_t spDifficulty = -1;
    std::vector<std::string> weapons; // slots in order, used flag 1
    // One statistics slot: mission, difficulty, times played, best points.
    uint8_t statMission = 0, statDifficulty = 0, statPlayed = 0;
    int32_t statBest = 0;
    std::string macro0; // radio macro 0, up to 40 bytes
};

// 79156 bytes: "FPBC", the format text (normally "0071"), five records, "fsaSYaof".
// Fewer than five pilots leave the rest zero.
std::vector<uint8_t> dkpilot_File(const std::vector<DkPilot>& pilots, const std::string& format = "0071");
