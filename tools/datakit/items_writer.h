#pragma once
// Writer of item-type files ("items.def"): blocks of keyword lines between
// "begin NAME" and "end", CR LF text, plain or scrambled.
#include <cstdint>
#include <string>
#include <vector>

struct DkItem {
    std::string name;
    std::vector<std::string> lines; // "keyword value ..." without line ends
};

// The file's text, every line ended with CR LF.
std::string dkitems_Text(const std::vector<DkItem>& items);
// The file's bytes for the seed (0 = plain).
std::vector<uint8_t> dkitems_Build(const std::vector<DkItem>& items, uint32_t seed);
// The sample data set's item types: a dummy first record, the player's body, a
// soldier, the markers the mission start enables, a building with doors, a
// vehicle and the three flags.
std::vector<DkItem> dkitems_Sample();
