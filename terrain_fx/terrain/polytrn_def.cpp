// The terrain definition file: its terrain keys, foliage blocks and checks.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/platform/errqueue.h"
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "foundation/text/sysinfo.h"
#include "render/models/model.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"

// Parses terrain definition lines into the single polytrn_Def record, then checks it and completes
// its sector grid. polytrn_ReadDef clears the record and the parser state, and hands
// polytrn_DefKeyword to the environment loader as line handler. While g_inFoliage is set, that
// handler passes its lines to foliageLine instead of matching the terrain keys. polytrn_CheckDef
// has to pass before polytrn_FillSectorMap spreads the sectors over all 16 x 16 entries.
PolytrnDef polytrn_Def;

namespace {

int g_foliageCount; // blocks stored, 0..4
int g_inFoliage;    // 1 inside a foliage block

// A missing token reads as an empty string, so callers can ask for fixed positions without
// checking the count; numbers then read as 0.
const char* tok(const DefTokens* t, uint32_t k) { return k < t->count && t->token[k] ? t->token[k] : ""; }

// Decimal integer as the definition files write them: leading digits count,
// anything else reads as 0; out-of-range values saturate instead of wrapping.
int32_t readInt(const char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    bool neg = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    int64_t v = 0;
    // Digits stop counting once v is above 2^32, so v cannot overflow 64 bits however long the
    // text is. The clamp below gives the same result either way: 99999999999 reads as INT32_MAX.
    for (; *s >= '0' && *s <= '9'; ++s)
        if (v <= INT64_C(0x100000000))
            v = v * 10 + (*s - '0');
    if (neg)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    return v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

Fixed16 readFraction(const char* s)
{
    // Converts to 16.16: "1.5" gives 98304. The limits are tested on the double because casting an
    // out-of-range double to an integer is undefined; the negated comparison also catches NaN.
    double d = std::strtod(s, nullptr) * 65536.0;
    if (!(d > -2147483648.0))
        return d != d ? 0 : INT32_MIN; // NaN reads as 0
    return d >= 2147483647.0 ? INT32_MAX : (Fixed16)d;
}

void copyName(char* dst, const char* src) { str_CopyCut(dst, src, polytrn_NameLen); }

// The name with its extension replaced, cut to the field.
void copyWithExtension(char* dst, const char* src, const char* ext)
{
    // The spare 8 bytes let the new extension run past the field length before the final cut.
    char tmp[polytrn_NameLen + 8];
    str_CopyCut(tmp, src, polytrn_NameLen);
    str_SetExtension(tmp, ext);
    str_CopyCut(dst, tmp, polytrn_NameLen);
}

bool is(const char* key, const char* name) { return str_CompareNoCase(key, name) == 0; }

void foliageLine(const DefTokens* t)
{
    // Even the "end" line of a fifth block returns here, so g_inFoliage stays 1 until
    // polytrn_ReadDef clears it.
    if (g_foliageCount >= 4)
        return; // a fifth block: everything after it is ignored
    // Values go straight into the current entry, and only "end" moves on to the next one. A second
    // "foliage" line inside an open block matches no key and changes nothing.
    FoliageDef& f = polytrn_Def.foliage[g_foliageCount];
    const char* key = tok(t, 0);
    if (is(key, "end")) {
        ++g_foliageCount;
        g_inFoliage = 0;
    } else if (is(key, "graphic")) {
        copyName(f.graphic, tok(t, 1));
    } else if (is(key, "stampdown_file")) {
        copyName(f.stampdownFile, tok(t, 1));
    } else if (is(key, "stampdown_color")) {
        f.stampdownColor = (uint32_t)readInt(tok(t, 1));
    } else if (is(key, "color_lower")) {
        f.colorLower = (uint32_t)readInt(tok(t, 1));
    } else if (is(key, "color_upper")) {
        f.colorUpper = (uint32_t)readInt(tok(t, 1));
    } else if (is(key, "stampdown_radius")) {
        f.stampdownRadius = readFraction(tok(t, 1));
    } else if (is(key, "match")) {
        // Up to four values are taken and each keeps its low byte, so 300 is stored as 44. Values
        // not given leave their entries as they were.
        for (uint32_t k = 1; k < t->count && k <= 4; ++k)
            f.match[k - 1] = (uint8_t)readInt(tok(t, k));
    } else if (is(key, "attrib")) {
        for (uint32_t k = 1; k < t->count; ++k)
            if (is(tok(t, k), "forceon"))
                f.attrib |= 1;
    }
}

} // namespace

// Line handler for the definition files; returns 0 on every path, whether or not the key was
// known. The key tables point into polytrn_Def, so a match writes the field directly.
int32_t polytrn_DefKeyword(DefTokens* tokens, int32_t)
{
    if (!tokens || tokens->count == 0)
        return 0;
    if (g_inFoliage) {
        foliageLine(tokens);
        return 0;
    }
    PolytrnDef& d = polytrn_Def;
    const char* key = tok(tokens, 0);
    const char* v1 = tok(tokens, 1);
    struct NameKey {
        const char* key;
        char* field;
    };
    const NameKey names[] = {
        {"polytrn_colormap", d.colorMap}, {"polytrn_detailmap", d.detailMap}, {"polytrn_charmap", d.charMap},
        {"polytrn_depthmap", d.depthMap}, {"polytrn_polydata", d.polyData},   {"polytrn_foliagemap", d.foliageMap},
        {"polytrn_tileinfo", d.tileInfo},
    };
    struct IntKey {
        const char* key;
        int32_t* field; // two fields when pair
        bool pair;
    };
    const IntKey ints[] = {
        {"polytrn_wrapx", &d.wrapX, false},
        {"polytrn_wrapy", &d.wrapY, false},
        {"polytrn_detaildensity", &d.detailDensity, false},
        {"polytrn_sectorcount", &d.sectorCount, false},
        {"polytrn_scale", &d.scale, false},
        {"polytrn_origin", &d.originX, true},
        {"lock_topleft", d.lockTL, true},
        {"lock_topright", d.lockTR, true},
        {"lock_bottomleft", d.lockBL, true},
        {"lock_bottomright", d.lockBR, true},
    };

    if (is(key, "foliage")) {
        g_inFoliage = 1;
        return 0;
    }
    for (const NameKey& n : names)
        if (is(key, n.key)) {
            copyName(n.field, v1);
            return 0;
        }
    // One key sets two names: the strip as written, and the same name with the extension TSD.
    if (is(key, "polytrn_tilestrip")) {
        copyName(d.tileStrip, v1);
        copyWithExtension(d.tileStripTsd, v1, "TSD");
        return 0;
    }
    for (const IntKey& k : ints)
        if (is(key, k.key)) {
            k.field[0] = readInt(v1);
            if (k.pair)
                k.field[1] = readInt(tok(tokens, 2));
            return 0;
        }
    if (is(key, "polytrn_sectors")) {
        int32_t r = d.sectorLineCount;
        if (r < 16) {
            // The row width is the sector count read so far, so polytrn_sectorcount has to come
            // before the sector lines. With a count of 4, tokens 1 to 4 fill columns 0 to 3.
            int32_t m = d.sectorCount < 16 ? d.sectorCount : 16;
            for (int32_t k = 0; k < m; ++k)
                d.sectors[r][k] = readInt(tok(tokens, (uint32_t)k + 1));
        }
        // Lines past the sixteenth are counted but not stored, which lets polytrn_CheckDef refuse
        // them.
        if (r < INT32_MAX)
            d.sectorLineCount = r + 1;
    }
    return 0;
}

void polytrn_FillSectorMap()
{
    PolytrnDef& d = polytrn_Def;
    int n = d.sectorLineCount, m = d.sectorCount;
    if (n <= 0 || m <= 0 || n > 16 || m > 16)
        return; // no lines or no values: no terrain (the checks refuse the rest)
    // Columns are completed first so that the row pass below copies full rows. With 4 values,
    // wrapping repeats columns 0..3 across the row, while clamping copies column 3 into 4..15.
    for (int r = 0; r < n; ++r)
        for (int k = m; k < 16; ++k)
            d.sectors[r][k] = d.wrapX ? d.sectors[r][k - m] : d.sectors[r][k - 1];
    for (int r = n; r < 16; ++r)
        for (int k = 0; k < 16; ++k)
            d.sectors[r][k] = d.wrapY ? d.sectors[r - n][k] : d.sectors[r - 1][k];
}

const char* polytrn_CheckDef(const PolytrnDef* d)
{
    // Zero passes this test, so a definition without sectors is accepted and simply has no
    // terrain.
    auto pow2 = [](int32_t n) { return ((uint32_t)n & ((uint32_t)n - 1)) == 0; };
    if (!d->colorMap[0])
        return "!Polytrn Color Map not specified";
    if (!d->detailMap[0])
        return "!Polytrn Detail Map not specified";
    if (!d->polyData[0])
        return "!Polytrn PolyData not specified";
    if (d->sectorLineCount > 16)
        return "!Polytrn Sectors exceed 16 lines";
    if (d->sectorCount > 16)
        return "!Polytrn Sector Count exceeds 16";
    if (!pow2(d->sectorLineCount))
        return "!Polytrn Sector linecount not power of 2";
    // The sign test is needed because INT32_MIN, seen as unsigned, has a single bit set and would
    // pass as a power of two.
    if (d->sectorCount < 0 || !pow2(d->sectorCount))
        return "!Polytrn Sector Count not power of 2";
    return nullptr;
}

const char* polytrn_ReadDef(const char* terrainName, const char* envName, const char* tileStripName)
{
    sky_SetDefaults();
    PolytrnDef& d = polytrn_Def;
    // The defaults below must follow this clear, and both must precede the parse so that keys in
    // the file override them.
    std::memset(&d, 0, sizeof d);
    d.scale = 128;
    d.detailDensity = 128;
    g_foliageCount = 0;
    g_inFoliage = 0;
    // The memory figure is the installed physical memory.
    SystemInfo info;
    sys_GetSystemInfo(&info);
    // Needs a terrain detail setting of at least 2 and strictly more than 128 MiB of memory.
    d.highQuality = config_Block.terrain_detail >= 2 && info.totalPhys > 0x8000000u ? 1 : 0;

    // Every line goes to the terrain keys first, then to the environment keys;
    // a missing file shows in the checks below.
    (void)sky_LoadEnvironment(terrainName, envName, polytrn_DefKeyword);
    // Applied after the files are read, so a strip name from the caller replaces the one in the
    // definition.
    if (tileStripName && tileStripName[0]) {
        copyWithExtension(d.tileStrip, tileStripName, "TGA");
        copyWithExtension(d.tileStripTsd, tileStripName, "TSD");
    }
    if (const char* fault = polytrn_CheckDef(&d))
        return fault;
    polytrn_FillSectorMap();
    return nullptr;
}

void polytrn_LoadDef(const char* terrainName, const char* envName, const char* tileStripName)
{
    if (const char* fault = polytrn_ReadDef(terrainName, envName, tileStripName))
        err_ProgramError2(fault);
    // Runs after the load because the tint comes from the environment just read.
    model_SetAmbientTint(sky_Env.vertex);
}
