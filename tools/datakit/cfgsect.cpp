/*
 * Turns one DkCfgModel into file bytes, either as readable text or as the CBIN form. dkcfg_Int,
 * dkcfg_Float and dkcfg_Text make the values, and both writers pick the field to write by the type
 * number set there. The binary writer appends counts and records to one buffer, then the strings,
 * then goes back to fill in the header, and scrambles last.
 */
#include "tools/datakit/cfgsect.h"

#include <cstdio>
#include <cstring>

namespace {

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void set32(std::vector<uint8_t>& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Nine significant digits are enough to get the same float back. 10.0f prints as "10" and becomes
// "10.0"; text that already has a point or an exponent is left alone, so 1e10f gives "1e+10".
std::string floatText(float f)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    std::string s = buf;
    if (s.find('.') == std::string::npos && s.find('e') == std::string::npos)
        s += ".0";
    return s;
}

} // namespace

DkCfgValue dkcfg_Int(int32_t v)
{
    DkCfgValue r;
    r.type = 1;
    r.i = v;
    return r;
}

DkCfgValue dkcfg_Float(float v)
{
    DkCfgValue r;
    r.type = 2;
    r.f = v;
    return r;
}

DkCfgValue dkcfg_Text(const std::string& v)
{
    DkCfgValue r;
    r.type = 4;
    r.text = v;
    return r;
}

std::vector<uint8_t> dkcfg_TextFile(const DkCfgModel& model)
{
    std::string s;
    for (const DkCfgLabel& L : model) {
        s += "[" + L.name + "]\r\n";
        for (const DkCfgElement& e : L.elements) {
            s += e.key + " =";
            for (size_t k = 0; k < e.values.size(); ++k) {
                const DkCfgValue& v = e.values[k];
                s += k ? ", " : " ";
                if (v.type == 1)
                    s += std::to_string(v.i);
                else if (v.type == 2)
                    s += floatText(v.f);
                else
                    s += v.text;
            }
            s += "\r\n";
        }
        s += "\r\n";
    }
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> dkcfg_CbinFile(const DkCfgModel& model, uint32_t scrambleKey)
{
    std::vector<std::string> strings;
    // Numbers start at 1, as the size is taken after the push, and a repeated string gets a new
    // number. The strings lie in the file in call order: label names, then keys, then text values.
    auto strNo = [&](const std::string& s) {
        strings.push_back(s);
        return static_cast<uint32_t>(strings.size());
    };
    std::vector<uint8_t> b = {'C', 'B', 'I', 'N'};
    for (int i = 0; i < 4; ++i)
        put32(b, 0); // strings offset, size, count, key: set below
    put32(b, static_cast<uint32_t>(model.size()));
    for (const DkCfgLabel& L : model) {
        put32(b, strNo(L.name));
        put32(b, static_cast<uint32_t>(L.elements.size()));
    }
    for (const DkCfgLabel& L : model) {
        // A label without elements gets no closing zero pair either; its element count of 0 is
        // already written above.
        if (L.elements.empty())
            continue;
        for (const DkCfgElement& e : L.elements) {
            put32(b, strNo(e.key));
            put32(b, static_cast<uint32_t>(e.values.size()));
        }
        put32(b, 0);
        put32(b, 0);
    }
    // Values carry no link to their element, so they must follow in the same label and element
    // order as the value counts above.
    for (const DkCfgLabel& L : model)
        for (const DkCfgElement& e : L.elements)
            for (const DkCfgValue& v : e.values) {
                uint32_t raw = 0;
                if (v.type == 1)
                    raw = static_cast<uint32_t>(v.i);
                else if (v.type == 2)
                    std::memcpy(&raw, &v.f, sizeof raw);
                else
                    raw = strNo(v.text);
                put32(b, raw);
                put32(b, static_cast<uint32_t>(v.type));
            }
    const uint32_t strOff = static_cast<uint32_t>(b.size());
    for (const std::string& s : strings) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    set32(b, 4, strOff);
    set32(b, 8, static_cast<uint32_t>(b.size()) - strOff);
    set32(b, 12, static_cast<uint32_t>(strings.size()));
    set32(b, 16, scrambleKey);
    // Bytes 0 to 19 stay plain, so the key can be read before unscrambling. With key 1 the first
    // rotation gives 0x80, which is XORed into byte 20; bytes 21 to 23 then get 0 and byte 24 gets
    // 0x08.
    uint32_t reg = scrambleKey;
    for (size_t i = 20; i < b.size(); ++i) {
        reg = (reg << 7) | (reg >> 25);
        b[i] ^= static_cast<uint8_t>(reg);
    }
    return b;
}
