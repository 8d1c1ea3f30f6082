// Stage-permutation builder: mode tables and the nested candidate search.
#include "glib2/perm/perm.h"

#include <cstring>

namespace {

// Argument codes of the tables: T is TEXTURE on stage 0 and CURRENT later;
// TR is T with ALPHAREPLICATE; the M operation is MODULATE or MODULATE2X.
enum : uint32_t { A_T = 0x100, A_TR = 0x101, OP_M = 0x100 };
// Short names that keep the tables readable. S1 takes its first argument and ignores the second,
// S2 the reverse, so {S1, A_T, CUR} and {S2, CUR, A_T} give the same value in two forms, of which
// a device may accept only one.
enum : uint32_t {
    D = GPU_TA_DIFFUSE,
    CUR = GPU_TA_CURRENT,
    TEX = GPU_TA_TEXTURE,
    TF = GPU_TA_TFACTOR,
    S1 = GPU_TOP_SELECTARG1,
    S2 = GPU_TOP_SELECTARG2,
    MOD = GPU_TOP_MODULATE,
    ADD = GPU_TOP_ADD,
    SUB = GPU_TOP_SUBTRACT,
    DOT = GPU_TOP_DOTPRODUCT3,
};

struct Variant {
    uint32_t op, a1, a2;
};
// Only the first count entries of v are in use. The array is sized for the longest table, colour
// mode 0x200 with nine variants, and must grow with any longer one.
struct Mode {
    uint32_t count;
    Variant v[9];
};

const Mode kEmpty = {0, {}};

// Picks the table from bits 4 to 7 of the key, so blend and colour bits may stay set; 0x70 to 0xC0
// give the empty table. Table order is order of preference, and later entries are not always
// equivalent: mode 0x00 first selects the texture factor, then diffuse twice, then A_T.
const Mode* alphaMode(uint32_t mode)
{
    static const Mode k00 = {4, {{S2, D, TF}, {S2, D, D}, {S1, D, D}, {S1, A_T, D}}};
    static const Mode k10 = {3, {{S2, D, TF}, {S2, D, D}, {S1, D, D}}};
    static const Mode k20 = {3, {{S2, A_T, D}, {S2, D, D}, {S1, D, D}}};
    static const Mode k30 = {4, {{S1, A_T, CUR}, {S2, CUR, A_T}, {S2, D, A_T}, {S1, A_T, D}}};
    static const Mode k40 = {4, {{MOD, A_T, TF}, {MOD, TF, A_T}, {MOD, D, A_T}, {MOD, A_T, D}}};
    static const Mode k50 = {4, {{MOD, A_T, D}, {MOD, D, A_T}, {S2, D, A_T}, {S1, A_T, D}}};
    static const Mode k60 = {4, {{S1, TEX, CUR}, {S2, CUR, TEX}, {S2, D, TEX}, {S1, TEX, D}}};
    static const Mode kD0 = {2, {{ADD, D, TEX}, {ADD, TEX, D}}};
    // Subtraction depends on the order of its arguments, so there is no swapped second variant as
    // there is for ADD and MOD.
    static const Mode kE0 = {1, {{SUB, CUR, TEX}}};
    static const Mode kF0 = {2, {{MOD, CUR, TEX}, {MOD, TEX, CUR}}};
    static const Mode kPass = {2, {{S1, CUR, D}, {S2, D, CUR}}};
    if (mode == GPERM_PASSTHROUGH)
        return &kPass;
    switch (mode & 0xF0) {
    case 0x00:
        return &k00;
    case 0x10:
        return &k10;
    case 0x20:
        return &k20;
    case 0x30:
        return &k30;
    case 0x40:
        return &k40;
    case 0x50:
        return &k50;
    case 0x60:
        return &k60;
    case 0xD0:
        return &kD0;
    case 0xE0:
        return &kE0;
    case 0xF0:
        return &kF0;
    default:
        return &kEmpty;
    }
}

// Works like alphaMode for bits 8 to 13, but the two special codes are compared whole before the
// mask is applied. The masked value must equal a case exactly: 0x2000 finds its table, while
// 0x2100 gets the empty one.
const Mode* colourMode(uint32_t mode)
{
    static const Mode k100 = {2, {{S1, TF, D}, {S2, D, TF}}};
    static const Mode k200 = {9,
                              {{S2, TF, D},
                               {S1, D, TF},
                               {S1, D, D},
                               {S2, D, D},
                               {MOD, D, D},
                               {MOD, D, TF},
                               {MOD, TF, D},
                               {MOD, D, TEX},
                               {MOD, TEX, D}}};
    static const Mode k300 = {2, {{OP_M, D, TF}, {OP_M, TF, D}}};
    static const Mode k400 = {8,
                              {{S1, A_T, CUR},
                               {S2, CUR, A_T},
                               {S1, A_T, D},
                               {S2, D, A_T},
                               {MOD, TF, A_T},
                               {MOD, A_T, TF},
                               {MOD, D, A_T},
                               {MOD, A_T, D}}};
    static const Mode k500 = {2, {{OP_M, A_T, TF}, {OP_M, TF, A_T}}};
    static const Mode k600 = {2, {{OP_M, A_T, D}, {OP_M, D, A_T}}};
    static const Mode k700 = {2, {{MOD, A_TR, D}, {MOD, D, A_TR}}};
    static const Mode k800 = {2, {{DOT, A_T, TF}, {DOT, TF, A_T}}};
    static const Mode k900 = {2, {{DOT, A_T, D}, {DOT, D, A_T}}};
    static const Mode kD00 = {2, {{ADD, D, TEX}, {ADD, TEX, D}}};
    static const Mode kE00 = {1, {{SUB, CUR, TEX}}};
    static const Mode kF00 = {2, {{OP_M, CUR, TEX}, {OP_M, TEX, CUR}}};
    static const Mode k1000 = {1, {{MOD, CUR, CUR}}};
    static const Mode k2000 = {1, {{OP_M, A_T, A_TR}}};
    // Multiplies the texture colour by the texture's own alpha. It names TEX directly, so it reads
    // the texture on any stage, whereas mode 0x2000 uses A_T and reads CURRENT after stage 0.
    static const Mode kTexAlpha = {1, {{MOD, TEX, uint32_t(TEX) | uint32_t(GPU_TA_ALPHAREPLICATE)}}};
    static const Mode kPass = {2, {{S1, CUR, D}, {S2, D, CUR}}};
    if (mode == GPERM_PASSTHROUGH)
        return &kPass;
    if (mode == GPERM_TEXTURE_ALPHA)
        return &kTexAlpha;
    switch (mode & 0x3F00) {
    case 0x100:
        return &k100;
    case 0x200:
        return &k200;
    case 0x300:
        return &k300;
    case 0x400:
        return &k400;
    case 0x500:
        return &k500;
    case 0x600:
        return &k600;
    case 0x700:
        return &k700;
    case 0x800:
        return &k800;
    case 0x900:
        return &k900;
    case 0xD00:
        return &kD00;
    case 0xE00:
        return &kE00;
    case 0xF00:
        return &kF00;
    case 0x1000:
        return &k1000;
    case 0x2000:
        return &k2000;
    default:
        return &kEmpty;
    }
}

uint32_t resolveArg(uint32_t a, uint32_t T)
{
    if (a == A_T)
        return T;
    if (a == A_TR)
        return T | GPU_TA_ALPHAREPLICATE;
    return a;
}

// Writes one stage variant; true when it was the last.
bool writeStage(const Mode* m, GStageDesc* d, int32_t stage, uint32_t variant, uint32_t T, uint32_t modOp,
                int32_t opField, int32_t a1Field, int32_t a2Field)
{
    // This must come before the clamp below, where count - 1 would wrap for an empty table. The
    // stage keeps the words it already had, and the true result makes a search treat the slot as
    // having a single variant.
    if (m->count == 0)
        return true; // sets nothing
    // A variant past the end is clamped to the last one, so a forced code digit that is too large
    // still writes a valid row.
    uint32_t i = variant < m->count ? variant : m->count - 1;
    const Variant& v = m->v[i];
    // OP_M and A_T share the value 0x100 but never meet: the operation column is compared only
    // with OP_M, the argument columns only with A_T and A_TR.
    d->w[gperm_Word(stage, opField)] = v.op == OP_M ? modOp : v.op;
    d->w[gperm_Word(stage, a1Field)] = resolveArg(v.a1, T);
    d->w[gperm_Word(stage, a2Field)] = resolveArg(v.a2, T);
    return i + 1 >= m->count;
}

// ---- the search ----

enum class SlotKind { Blend, Alpha, Colour };
// One level of the nested search: the part of the description to vary, its stage and the key that
// selects its table. Blend slots ignore the stage.
struct Slot {
    SlotKind kind;
    int32_t stage;
    uint32_t mode;
};

bool setSlot(const GPermDevice* dev, GStageDesc* d, const Slot& s, uint32_t v)
{
    switch (s.kind) {
    case SlotKind::Blend:
        return ghw_PermBlendVariant(s.mode, d, v);
    case SlotKind::Alpha:
        return ghw_PermAlphaVariant(s.mode, d, s.stage, v);
    default:
        return ghw_PermColourVariant(dev, s.mode, d, s.stage, v);
    }
}

// The loops nested in slot order, first outermost; each inner loop runs all
// its variants before the next outer variant. `accept` is called per candidate.
template <class F>
bool search(const GPermDevice* dev, GStageDesc* d, const Slot* slots, int32_t n, int32_t i, F& accept)
{
    // There is no upper bound because setSlot reports the last variant. For key 0x631 the three
    // single-stage slots have 1, 4 and 2 variants, so at most 8 candidates are tried, the colour
    // changing fastest. On success the accepted words stay in d; on failure d holds the last
    // candidate tried.
    for (uint32_t v = 0;; v++) {
        bool last = setSlot(dev, d, slots[i], v);
        if (i + 1 < n ? search(dev, d, slots, n, i + 1, accept) : accept())
            return true;
        if (last)
            return false;
    }
}

void apply(const GPermDevice* dev, const GStageDesc* d)
{
    if (dev->apply)
        dev->apply(dev->ctx, d);
}

int32_t validate(const GPermDevice* dev, uint32_t* passes)
{
    *passes = 1;
    // Zero means the device accepts the description. Without a callback the answer is 0 with one
    // pass, so a search then takes the first candidate that its other conditions allow.
    return dev->validate ? dev->validate(dev->ctx, passes) : 0;
}

void logLine(const GPermDevice* dev, const char* s)
{
    if (dev->log)
        dev->log(dev->ctx, s);
}

void resend(const GPermDevice* dev)
{
    if (dev->resendStates)
        dev->resendStates(dev->ctx);
}

// Writes the variants of a code's 4-bit digits (the last slot in the lowest digit).
void writeCode(const GPermDevice* dev, GStageDesc* d, const Slot* slots, int32_t n, uint32_t code)
{
    // With three slots, code 0x30 gives blend variant 0, alpha variant 3 and colour variant 0. For
    // key 0x631 that is alpha {S1, A_T, D} and colour {OP_M, A_T, D}. Seven slots need 28 bits, so
    // a 32-bit code has room for eight slots at most.
    for (int32_t i = 0; i < n; i++)
        setSlot(dev, d, slots[i], (code >> (4 * (n - 1 - i))) & 15);
}

// The whole key must match, blend digit included, which is why list 3 has separate rows for 0x600
// and 0x601. Kind 0 is looked up by the single-texture builder and kind 1 by the dual one.
const GForcedPerm* findForced(int32_t list, uint32_t kind, uint32_t key)
{
    const GForcedPerm* rows = ghw_ForcedPermList(list);
    if (!rows)
        return nullptr;
    for (; rows->key != 0xFFFFFFFFu; rows++)
        if (rows->kind == kind && rows->key == key)
            return rows;
    return nullptr;
}

// Gives each word a defined start value. It runs only when the builder is set up, so a word that a
// later build does not write keeps its value from the build before.
void freshDesc(GStageDesc* d)
{
    std::memset(d, 0, sizeof *d);
    d->w[GPERM_W_SRC] = GPU_BLEND_ONE;
    d->w[GPERM_W_DST] = GPU_BLEND_ZERO;
    for (int32_t s = 0; s < 4; s++) {
        d->w[gperm_Word(s, GPERM_S_ALPHAOP)] = GPU_TOP_SELECTARG1;
        d->w[gperm_Word(s, GPERM_S_ALPHAARG1)] = GPU_TA_TEXTURE;
        d->w[gperm_Word(s, GPERM_S_ALPHAARG2)] = GPU_TA_CURRENT;
        d->w[gperm_Word(s, GPERM_S_COLOROP)] = GPU_TOP_MODULATE;
        d->w[gperm_Word(s, GPERM_S_COLORARG1)] = GPU_TA_TEXTURE;
        d->w[gperm_Word(s, GPERM_S_COLORARG2)] = GPU_TA_CURRENT;
    }
}

} // namespace

// Every list must end with the key 0xFFFFFFFF, since findForced has no other stop. A list number
// outside 1 to 4, such as the 0 of a zeroed device, yields NULL and therefore no forced match.
const GForcedPerm* ghw_ForcedPermList(int32_t list)
{
    static const GForcedPerm k1[] = {{0, 0, 0x631, 0x30}, {0, 0, 0xFFFFFFFFu, 0}};
    static const GForcedPerm k2[] = {
        {0, 0, 0x631, 0x30}, {1, 1, 0x600, 0x321000}, {1, 1, 0x650, 0x321000}, {0, 0, 0xFFFFFFFFu, 0}};
    static const GForcedPerm k3[] = {{1, 0, 0x600, 0x3011},
                                     {1, 0, 0x650, 0x3011},
                                     {1, 0, 0x601, 0x3011},
                                     {1, 0, 0x651, 0x3011},
                                     {0, 0, 0xFFFFFFFFu, 0}};
    static const GForcedPerm k4[] = {{0, 0, 0x251, 0x8}, {0, 0, 0x231, 0x8}, {0, 0, 0xFFFFFFFFu, 0}};
    switch (list) {
    case 1:
        return k1;
    case 2:
        return k2;
    case 3:
        return k3;
    case 4:
        return k4;
    default:
        return nullptr;
    }
}

// Must run before either build function. The device record is copied, so later changes to the
// caller's record have no effect here. With a null device all callbacks stay null and no list is
// forced: nothing is applied, and validation succeeds.
void ghw_PermInitBuilder(GPermBuilder* b, const GPermDevice* dev)
{
    std::memset(b, 0, sizeof *b);
    if (dev)
        b->dev = *dev;
    freshDesc(&b->single);
    freshDesc(&b->dual);
}

// The low four bits of the key pick the blend. Only mode 2 has alternatives, three of them, tried
// from plain additive to ordinary alpha blending; the others report their single row as the last.
// Modes 14 and 15 leave the blend words untouched.
bool ghw_PermBlendVariant(uint32_t key, GStageDesc* d, uint32_t variant)
{
    static const uint32_t kBlend[14][3] = {{GPU_BLEND_ONE, GPU_BLEND_ZERO, 0},
                                           {GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA, 1},
                                           {GPU_BLEND_ONE, GPU_BLEND_ONE, 1},
                                           {GPU_BLEND_ZERO, GPU_BLEND_INVSRCALPHA, 1},
                                           {GPU_BLEND_DESTCOLOR, GPU_BLEND_ONE, 1},
                                           {GPU_BLEND_SRCALPHA, GPU_BLEND_ZERO, 1},
                                           {GPU_BLEND_ZERO, GPU_BLEND_SRCCOLOR, 1},
                                           {GPU_BLEND_ZERO, GPU_BLEND_ONE, 1},
                                           {GPU_BLEND_DESTCOLOR, GPU_BLEND_SRCCOLOR, 1},
                                           {GPU_BLEND_SRCCOLOR, GPU_BLEND_ZERO, 1},
                                           {GPU_BLEND_SRCCOLOR, GPU_BLEND_ONE, 1},
                                           {GPU_BLEND_ONE, GPU_BLEND_SRCALPHA, 1},
                                           {GPU_BLEND_ONE, GPU_BLEND_INVSRCALPHA, 1},
                                           {GPU_BLEND_SRCALPHA, GPU_BLEND_SRCCOLOR, 1}};
    static const uint32_t kMode2[3][2] = {{GPU_BLEND_ONE, GPU_BLEND_ONE},
                                          {GPU_BLEND_SRCALPHA, GPU_BLEND_ONE},
                                          {GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA}};
    uint32_t mode = key & 15;
    if (mode >= 14)
        return true;
    if (mode == 2) {
        uint32_t i = variant < 3 ? variant : 2;
        d->w[GPERM_W_SRC] = kMode2[i][0];
        d->w[GPERM_W_DST] = kMode2[i][1];
        d->w[GPERM_W_BLEND] = 1;
        return i == 2;
    }
    d->w[GPERM_W_SRC] = kBlend[mode][0];
    d->w[GPERM_W_DST] = kBlend[mode][1];
    d->w[GPERM_W_BLEND] = kBlend[mode][2];
    return true;
}

bool ghw_PermAlphaVariant(uint32_t key, GStageDesc* d, int32_t stage, uint32_t variant)
{
    // An invalid stage writes nothing and counts as the last variant, so a search over it still
    // ends.
    if (stage < 0 || stage > 3)
        return true;
    // The top bit lies outside the table mask, so it changes only what A_T means: 0x80000030 on
    // stage 1 uses the 0x30 table but reads TEXTURE where plain 0x30 would read CURRENT.
    bool textureEverywhere = key != GPERM_PASSTHROUGH && (key & 0x80000000u);
    uint32_t T = (stage == 0 || textureEverywhere) ? GPU_TA_TEXTURE : GPU_TA_CURRENT;
    return writeStage(alphaMode(key), d, stage, variant, T, GPU_TOP_MODULATE, GPERM_S_ALPHAOP, GPERM_S_ALPHAARG1,
                      GPERM_S_ALPHAARG2);
}

bool ghw_PermColourVariant(const GPermDevice* dev, uint32_t key, GStageDesc* d, int32_t stage, uint32_t variant)
{
    if (stage < 0 || stage > 3)
        return true;
    uint32_t T = stage == 0 ? GPU_TA_TEXTURE : GPU_TA_CURRENT;
    // Only table rows marked OP_M follow this setting; rows written with MOD stay at plain
    // MODULATE on every device.
    uint32_t M = (dev && dev->modulate2x) ? GPU_TOP_MODULATE2X : GPU_TOP_MODULATE;
    return writeStage(colourMode(key), d, stage, variant, T, M, GPERM_S_COLOROP, GPERM_S_COLORARG1, GPERM_S_COLORARG2);
}

// Tries a forced row first, then the search, then variant 0 of each slot. It never returns NULL,
// but neither the forced row nor the fallback is validated. The result points into the builder,
// and the next call overwrites it.
const GStageDesc* ghw_BuildPermutationS(GPermBuilder* b, uint32_t key)
{
    const GPermDevice* dev = &b->dev;
    GStageDesc* d = &b->single;
    const Slot slots[3] = {{SlotKind::Blend, 0, key}, {SlotKind::Alpha, 0, key}, {SlotKind::Colour, 0, key}};
    d->w[GPERM_W_COUNT] = 1;
    if (const GForcedPerm* row = findForced(dev->forcedList, 0, key)) {
        logLine(dev, "Forced Permutation Match S\n");
        writeCode(dev, d, slots, 3, row->code);
        apply(dev, d);
        return d;
    }
    auto accept = [&]() {
        apply(dev, d);
        uint32_t passes;
        return validate(dev, &passes) == 0;
    };
    if (search(dev, d, slots, 3, 0, accept))
        return d;
    writeCode(dev, d, slots, 3, 0);
    apply(dev, d);
    return d;
}

// Builds a two-texture setup, trying two stages before three where the device allows it. The
// result points to the builder's dual description and lasts until the next call. Unlike the single
// builder it can return NULL, when the final three-stage search finds nothing.
const GStageDesc* ghw_BuildPermutationD(GPermBuilder* b, uint32_t key, uint32_t flags2)
{
    const GPermDevice* dev = &b->dev;
    GStageDesc* d = &b->dual;
    // Key 0x651 splits into blend 1, alpha 0x50 and colour 0x600. The blend slots take the whole
    // key, since the blend function masks it itself.
    uint32_t alpha = key & 0xF0, colour = key & 0x3F00;
    uint32_t passes = 0;
    auto tryPlain = [&]() {
        apply(dev, d);
        return validate(dev, &passes) == 0;
    };
    auto tryResend = [&]() {
        resend(dev);
        apply(dev, d);
        return validate(dev, &passes) == 0;
    };
    // True when the device cannot take CURRENT as first argument on stage 1 and this candidate has
    // it there. Of the 0xF00 variants, {CUR, TEX} is then refused and the swapped {TEX, CUR}
    // passes.
    auto stage1Current = [&]() {
        return dev->noStage1CurrentArg &&
            (d->w[gperm_Word(1, GPERM_S_COLORARG1)] == GPU_TA_CURRENT ||
             d->w[gperm_Word(1, GPERM_S_ALPHAARG1)] == GPU_TA_CURRENT);
    };

    // This case subtracts the second texture instead of multiplying by it: the 0xE0 and 0xE00
    // tables on stage 1 compute CURRENT minus TEXTURE. It returns before any forced row is looked
    // up.
    if (flags2 == 6) {
        if (!dev->noTwoStageSetups) {
            bool has400 = (key & 0x400) != 0;
            const Slot s[5] = {{SlotKind::Blend, 0, key},
                               {SlotKind::Alpha, 0, 0xD0},
                               {SlotKind::Colour, 0, has400 ? colour : 0x400},
                               {SlotKind::Alpha, 1, 0xE0},
                               {SlotKind::Colour, 1, has400 ? 0xE00u : colour}};
            d->w[GPERM_W_COUNT] = 2;
            if (search(dev, d, s, 5, 0, tryPlain))
                return d;
        }
        // Stages 0 and 1 first combine the two textures; stage 2 then applies the key's own modes,
        // whose A_T now reads that result through CURRENT.
        const Slot s3[7] = {{SlotKind::Blend, 0, key},    {SlotKind::Alpha, 0, 0x30},   {SlotKind::Colour, 0, 0x400},
                            {SlotKind::Alpha, 1, 0xE0},   {SlotKind::Colour, 1, 0xE00}, {SlotKind::Alpha, 2, alpha},
                            {SlotKind::Colour, 2, colour}};
        d->w[GPERM_W_COUNT] = 3;
        if (search(dev, d, s3, 7, 0, tryResend))
            return d;
        // Last resort: one stage with the first variant of each slot, applied without validation,
        // so this case never returns NULL.
        const Slot s1[3] = {{SlotKind::Blend, 0, key}, {SlotKind::Alpha, 0, alpha}, {SlotKind::Colour, 0, colour}};
        d->w[GPERM_W_COUNT] = 1;
        writeCode(dev, d, s1, 3, 0);
        apply(dev, d);
        return d;
    }

    bool has2000 = (key & 0x2000) != 0;
    // Same layout as above, but stage 1 multiplies the textures. The search space is large: key
    // 0x631 has 1 x 4 x 8 x 2 x 2 x 4 x 2 = 1024 candidates, each costing a resend, an apply and a
    // validation.
    const Slot three[7] = {{SlotKind::Blend, 0, key},
                           {SlotKind::Alpha, 0, 0x30},
                           {SlotKind::Colour, 0, has2000 ? GPERM_TEXTURE_ALPHA : 0x400u},
                           {SlotKind::Alpha, 1, 0xF0},
                           {SlotKind::Colour, 1, 0xF00},
                           {SlotKind::Alpha, 2, alpha},
                           {SlotKind::Colour, 2, colour}};

    if (const GForcedPerm* row = findForced(dev->forcedList, 1, key)) {
        if (row->second) {
            logLine(dev, "Forced Permutation Match DC\n");
            Slot dc[7];
            std::memcpy(dc, three, sizeof dc);
            // The third digit of a forced code counts variants of the 0x400 table, so that table
            // is used here even for a key with 0x2000 set.
            dc[2].mode = 0x400;
            d->w[GPERM_W_COUNT] = 3;
            writeCode(dev, d, dc, 7, row->code);
        } else {
            logLine(dev, "Forced Permutation Match DS\n");
            const Slot ds[5] = {{SlotKind::Blend, 0, key},
                                {SlotKind::Alpha, 0, alpha},
                                {SlotKind::Colour, 0, colour},
                                {SlotKind::Alpha, 1, alpha == 0x20 ? GPERM_PASSTHROUGH : 0xF0u},
                                {SlotKind::Colour, 1, 0xF00}};
            d->w[GPERM_W_COUNT] = 2;
            writeCode(dev, d, ds, 5, row->code);
        }
        apply(dev, d);
        return d;
    }

    if (!dev->noTwoStageSetups) {
        // Chooses what stage 1 does with alpha. 0xF0 multiplies in the second texture's alpha,
        // 0x60 tries that texture's alpha alone first, and passthrough keeps the stage 0 result.
        // The flags2 values 7 and 8 take precedence over the key's alpha mode.
        uint32_t s1Alpha = flags2 == 7 ? (alpha | 0x80000000u)
            : flags2 == 8              ? GPERM_PASSTHROUGH
            : alpha == 0x60            ? 0x60u
            : alpha == 0x20            ? GPERM_PASSTHROUGH
                                       : 0xF0u;
        const Slot two[5] = {{SlotKind::Blend, 0, key},
                             {SlotKind::Alpha, 0, alpha},
                             {SlotKind::Colour, 0, has2000 ? 0x2000u : colour},
                             {SlotKind::Alpha, 1, s1Alpha},
                             {SlotKind::Colour, 1, 0xF00}};
        bool first = true, returnAsIs = false;
        auto accept = [&]() {
            // A 0x2000 key needs a third stage, so each two-stage candidate starts a nested search
            // over stage 2. Its colour has one variant and its passthrough alpha two, giving two
            // validations per outer candidate.
            if (has2000) {
                d->w[GPERM_W_COUNT] = 3;
                const Slot s2[2] = {{SlotKind::Colour, 2, 0x2000}, {SlotKind::Alpha, 2, GPERM_PASSTHROUGH}};
                return search(dev, d, s2, 2, 0, tryPlain);
            }
            // Set before tryPlain, because apply hands the whole description, stage count
            // included, to the device.
            d->w[GPERM_W_COUNT] = 2;
            if (key & 0x1000) {
                if (!first)
                    return false;
                first = false;
                // Replaces the stage 1 colour the search has just written with CURRENT times
                // CURRENT. The first candidate is taken without validation, and the apply it still
                // needs follows once the search has returned.
                ghw_PermColourVariant(dev, 0x1000, d, 1, 0);
                returnAsIs = true;
                return true;
            }
            if (!tryPlain())
                return false;
            return !stage1Current();
        };
        if (search(dev, d, two, 5, 0, accept)) {
            if (returnAsIs)
                apply(dev, d);
            return d;
        }
    }

    d->w[GPERM_W_COUNT] = 3;
    auto accept3 = [&]() {
        // Stricter than the other searches: the device must also report a single pass. validate
        // presets the count to 1, so a device without the callback meets this condition.
        if (!tryResend() || passes != 1)
            return false;
        return !(dev->noStage1CurrentArg && d->w[gperm_Word(1, GPERM_S_COLORARG1)] == GPU_TA_CURRENT);
    };
    if (search(dev, d, three, 7, 0, accept3))
        return d;
    return nullptr;
}
