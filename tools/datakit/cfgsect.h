#pragma once
// Writers of labelled section files: the CR LF text form and the binary
// "CBIN" form of the same model, so that tests can check that both answer alike.
#include <cstdint>
#include <string>
#include <vector>

struct DkCfgValue {
    int32_t type = 1; // 1 integer, 2 float, 4 text
    int32_t i = 0;
    float f = 0.0f;
    std::string text;
};
struct DkCfgElement {
    std::string key;
    std::vector<DkCfgValue> values;
};
struct DkCfgLabel {
    std::string name; // capitals, digits and underscores for the text form
    std::vector<DkCfgElement> elements;
};
using DkCfgModel = std::vector<DkCfgLabel>;

DkCfgValue dkcfg_Int(int32_t v);
DkCfgValue dkcfg_Float(float v);
DkCfgValue dkcfg_Text(const std::string& v);

// "[NAME]" lines and "KEY = v1, v2" lines, each ended by CR LF. Floats always
// carry a point so the reader types them as decimals.
std::vector<uint8_t> dkcfg_TextFile(const DkCfgModel& model);
// The binary form, scrambled from byte 20 with the given key.
std::vector<uint8_t> dkcfg_CbinFile(const DkCfgModel& model, uint32_t scrambleKey);
