/*
 * Loads one attribute record per character class from "charattr.def" and serves the values by
 * class and attribute number. Attribute 0 is the ability bits, 1 to 13 are floats, 14 to 16 the
 * camouflage values and 17 to 21 the preferred weapons. A separate set of switched-off flags,
 * which loading leaves alone, hides attributes from the readers that check it, and travels as a
 * 16-bit word through options_Pack and options_Unpack. The record can also be written out as bytes
 * for a checksum.
 */
#include "world/weapons/charattr.h"

#include <cstdio>
#include <cstring>

#include "foundation/text/cfgfile.h"
#include "foundation/text/crc.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"

namespace {

// Indexed by class number minus 1. Since record() masks to 0..7, the array needs at least eight
// entries.
CharAttr g_classes[CHARATTR_CLASSES];
// Switched-off flags by attribute number; not cleared by loading.
uint8_t g_off[CHARATTR_SWITCHES];

// Bits of the switch word and the attribute each carries.
constexpr int32_t kWordBits[14] = {6, 0, 10, 9, 11, 13, 1, 17, 18, 19, 20, 21, 3, 4};

// Ties a name in the "ATTRIBUTES" list to its bit in the ability word.
struct Ability {
    const char* name;
    uint32_t bit;
};
constexpr Ability kAbilities[] = {{"AutoScope", CHARATTR_AUTOSCOPE},   {"SpreadBonus", CHARATTR_SPREADBONUS},
                                  {"KnifeBonus", CHARATTR_KNIFEBONUS}, {"Medic", CHARATTR_MEDIC},
                                  {"AutoLob", CHARATTR_AUTOLOB},       {"WaterGirl", CHARATTR_WATERGIRL}};

// Wraps instead of failing: 1 to 8 give entries 0 to 7, 9 gives entry 0 again and 0 gives entry 7.
// Callers get a record for whatever number they pass and have to look at its valid field.
CharAttr& record(int32_t c) { return g_classes[static_cast<uint32_t>(c - 1) & 7u]; }

// The float field of attribute 1..13.
float* floatField(CharAttr& r, int32_t a)
{
    // These numbers also index g_off. Note that 11 is scopeMute and 12 is xhairDxMute, the reverse
    // of the order in which charattr_Load reads them.
    switch (a) {
    case 1:
        return &r.strength;
    case 2:
        return &r.stealth;
    case 3:
        return &r.hpBonus;
    case 4:
        return &r.manaBonus;
    case 5:
        return &r.crawlSpeed;
    case 6:
        return &r.runSpeed;
    case 7:
        return &r.walkSpeed;
    case 8:
        return &r.swimSpeed;
    case 9:
        return &r.recoilMute;
    case 10:
        return &r.xhairMute;
    case 11:
        return &r.scopeMute;
    case 12:
        return &r.xhairDxMute;
    case 13:
        return &r.reloadMute;
    default:
        return nullptr;
    }
}

// Lowest byte first on every machine: 0x12345678 is written as 78 56 34 12.
void putWord(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Copies the bit pattern without converting the value, so 1.0 gives 0x3F800000 and not 1.
uint32_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace

int32_t charattr_Load()
{
    // Cleared before the file is opened, so after a failed load each class is invalid rather than
    // left with old values.
    for (CharAttr& r : g_classes)
        r = CharAttr{};
    CfgFile f{};
    if (!cfgfile_Load("charattr.def", &f)) {
        errlog_Write("Server ERROR! Could not load charattr definitions.");
        return 0;
    }
    // Paired by position with the fields array below; a name added or moved here needs the same
    // change there.
    static const char* const kFloats[13] = {"STRENGTH",     "STEALTH",    "HPBONUS",    "MANABONUS",   "CRAWL_SPEED",
                                            "RUN_SPEED",    "WALK_SPEED", "SWIM_SPEED", "RECOIL_MUTE", "XHAIR_MUTE",
                                            "XHAIRDX_MUTE", "SCOPE_MUTE", "RELOAD_MUTE"};
    for (int32_t n = 1; n <= CHARATTR_CLASSES; ++n) {
        char label[16];
        std::snprintf(label, sizeof label, "CHARACTER%d", n);
        // Class sections must be numbered without a gap: if CHARACTER3 is missing, CHARACTER4
        // isn't read. The load still returns 1.
        if (!cfgfile_SelectLabel(label, &f))
            break;
        CharAttr& r = g_classes[n - 1];
        r.valid = 1;
        float* fields[13] = {&r.strength,    &r.stealth,   &r.hpBonus,   &r.manaBonus,  &r.crawlSpeed,
                             &r.runSpeed,    &r.walkSpeed, &r.swimSpeed, &r.recoilMute, &r.xhairMute,
                             &r.xhairDxMute, &r.scopeMute, &r.reloadMute};
        char buf[64];
        for (int32_t i = 0; i < 13; ++i) {
            float v = 0.0f;
            // Selected again for each key so that a lookup doesn't depend on where the one before
            // it ended. A key that isn't found leaves its field at 0.
            cfgfile_SelectLabel(label, &f);
            if (cfgfile_GetValue(kFloats[i], buf, sizeof buf, &v, CFG_FLOAT, 1, &f))
                *fields[i] = v;
        }
        static const char* const kCammo[3] = {"JUNGLE_CAMMO", "DESERT_CAMMO", "ARCTIC_CAMMO"};
        int32_t* cammo[3] = {&r.jungleCammo, &r.desertCammo, &r.arcticCammo};
        for (int32_t i = 0; i < 3; ++i) {
            int32_t v = 0;
            cfgfile_SelectLabel(label, &f);
            if (cfgfile_GetValue(kCammo[i], buf, sizeof buf, &v, CFG_INT, 1, &f))
                *cammo[i] = v;
        }
        cfgfile_SelectLabel(label, &f);
        // Up to five values from one key. The label is selected once before the loop, as the later
        // values follow on from the first.
        for (int32_t i = 0; i < 5; ++i) {
            int32_t v = 0;
            const int32_t got = i == 0 ? cfgfile_GetValue("PREF_WEAP", buf, sizeof buf, &v, CFG_INT, 1, &f)
                                       : cfgfile_GetNextValue("PREF_WEAP", buf, sizeof buf, &v, CFG_INT, i + 1, &f);
            if (!got)
                break;
            r.preferredWeapons[i] = v;
        }
        cfgfile_SelectLabel(label, &f);
        for (int32_t i = 0;; ++i) {
            int32_t v = 0;
            const int32_t got = i == 0 ? cfgfile_GetValue("ATTRIBUTES", buf, sizeof buf, &v, CFG_TEXT, 1, &f)
                                       : cfgfile_GetNextValue("ATTRIBUTES", buf, sizeof buf, &v, CFG_TEXT, i + 1, &f);
            if (!got)
                break;
            // Names add their bits in any order; a repeated name changes nothing and an unknown
            // one is ignored without a message.
            for (const Ability& a : kAbilities)
                if (str_EqualNoCase(buf, a.name))
                    r.abilities |= a.bit;
        }
        r.classNumber = static_cast<uint8_t>(n);
    }
    cfgfile_Free(&f);
    return 1;
}

const CharAttr* charattr_Get(int32_t c) { return &record(c); }

int32_t charattr_GetValue(int32_t c, int32_t a, float* value)
{
    const CharAttr& r = record(c);
    // The range test must come before g_off[a] is read. Attribute 0 is refused because it is a set
    // of bits, read through charattr_HasAttribute. On a return of 0 the caller's value is
    // untouched.
    if (!r.valid || a < 1 || a > 21 || g_off[a] || !value)
        return 0;
    if (a <= 13)
        *value = *floatField(const_cast<CharAttr&>(r), a);
    else if (a == 14)
        *value = static_cast<float>(r.jungleCammo);
    else if (a == 15)
        *value = static_cast<float>(r.desertCammo);
    else if (a == 16)
        *value = static_cast<float>(r.arcticCammo);
    else
        *value = static_cast<float>(r.preferredWeapons[a - 17]);
    return 1;
}

// Changes only attributes 0 to 13; camouflage and preferred weapons come from the file alone.
// Attribute 0 returns 0 even though the word has been stored.
int32_t charattr_SetValue(int32_t c, int32_t a, float value)
{
    CharAttr& r = record(c);
    if (!r.valid || a < 0 || a > 13 || g_off[a])
        return 0;
    if (a == 0) {
        // Whole numbers only; a value outside the word's range keeps none of its bits.
        r.abilities = value >= 0.0f && value < 4294967296.0f ? static_cast<uint32_t>(value) : 0u;
        return 0;
    }
    *floatField(r, a) = value;
    return 1;
}

int32_t charattr_HasAttribute(int32_t c, uint32_t bits)
{
    const CharAttr& r = record(c);
    // One matching bit is enough: asking for 0x3 succeeds when only 0x1 is set.
    return !g_off[0] && r.valid && (r.abilities & bits) ? 1 : 0;
}

int32_t charattr_RecoilMuteEnabled() { return g_off[9] ? 0 : 1; }
int32_t charattr_Attrib0Enabled() { return g_off[0] ? 0 : 1; }

// The result is the stored off flag, so 1 means the attribute is now off. 0 means it is on, or
// that the number was out of range.
int32_t charattr_SetAttribEnabled(int32_t a, int32_t enabled)
{
    if (a < 0 || a >= CHARATTR_SWITCHES)
        return 0;
    g_off[a] = enabled ? 0 : 1;
    return g_off[a];
}

// A set bit means switched off. With attributes 6 and 0 off, bits 0 and 1 are set and the word is
// 3; the top two bits stay 0.
uint16_t options_Pack()
{
    uint16_t w = 0;
    for (int32_t b = 0; b < 14; ++b)
        if (g_off[kWordBits[b]])
            w = static_cast<uint16_t>(w | (1u << b));
    return w;
}

// Writes all 14 flags, so a clear bit switches its attribute back on. Attributes missing from
// kWordBits, such as 2 or 12, keep their state.
void options_Unpack(uint16_t w)
{
    for (int32_t b = 0; b < 14; ++b)
        g_off[kWordBits[b]] = (w >> b) & 1u;
}

// Writes 24 words, 96 bytes, in an order of its own: reloadMute comes right after recoilMute,
// unlike in the attribute numbers. The order is part of the checksum.
int32_t charattr_RecordBytes(int32_t c, uint8_t out[CHARATTR_RECORD_BYTES])
{
    const CharAttr& r = record(c);
    std::memset(out, 0, CHARATTR_RECORD_BYTES);
    const uint32_t words[24] = {static_cast<uint32_t>(r.valid),
                                r.classNumber,
                                floatBits(r.strength),
                                floatBits(r.stealth),
                                floatBits(r.hpBonus),
                                floatBits(r.manaBonus),
                                floatBits(r.crawlSpeed),
                                floatBits(r.runSpeed),
                                floatBits(r.walkSpeed),
                                floatBits(r.swimSpeed),
                                floatBits(r.recoilMute),
                                floatBits(r.reloadMute),
                                floatBits(r.xhairMute),
                                floatBits(r.xhairDxMute),
                                floatBits(r.scopeMute),
                                r.abilities,
                                static_cast<uint32_t>(r.jungleCammo),
                                static_cast<uint32_t>(r.desertCammo),
                                static_cast<uint32_t>(r.arcticCammo),
                                static_cast<uint32_t>(r.preferredWeapons[0]),
                                static_cast<uint32_t>(r.preferredWeapons[1]),
                                static_cast<uint32_t>(r.preferredWeapons[2]),
                                static_cast<uint32_t>(r.preferredWeapons[3]),
                                static_cast<uint32_t>(r.preferredWeapons[4])};
    for (int32_t i = 0; i < 24; ++i)
        putWord(out + 4 * i, words[i]);
    // Catches wrapped numbers: 9 reads class 1, whose classNumber is 1, so the result is 0
    // although the bytes are filled.
    return r.valid && r.classNumber == c ? 1 : 0;
}

// Mixes value into the CRC by XOR, so a value of 0 gives the plain CRC. Changes made by
// charattr_SetValue show up here, switched-off flags don't. 0 stands for an invalid class, but
// also results when the CRC equals value.
uint32_t charattr_Checksum(int32_t c, uint32_t value)
{
    uint8_t bytes[CHARATTR_RECORD_BYTES];
    if (!charattr_RecordBytes(c, bytes))
        return 0;
    return crc_Block(bytes, sizeof bytes) ^ value;
}
