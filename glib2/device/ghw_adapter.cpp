// Start-up, adapters, the format search, driver quirks and device creation.
#include "glib2/device/ghw_internal.h"

#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "platform/sysinfo.h"

#include <cstdio>
#include <cstring>

// Holds the one shared device record and takes it from library start-up to a working device.
// ghw_Startup creates the system object and counts the adapters; the queries by adapter number and
// ghw_Init depend on that having succeeded. ghw_Init runs ghw_CreateDevice, which walks the format
// tables for the first combination the system accepts, creates the device and derives the driver
// quirks from the adapter identifier. ghw_FillCaps merges those quirks with the reported
// capabilities, so callers see corrected figures. The format search, known-mode lookup, quirk
// detection and caps filling work from their arguments and leave the shared record alone.
GDevice g_ghwDevice;

namespace {

// Read when ghw_InitLibrary creates the system object and again in ghw_Init, so
// ghw_SetStartupBackend has to run before ghw_Startup to have its full effect.
GpuBackend g_backend = GPU_BACKEND_GL;
bool g_initialised = false;
char g_adapterName[512];
// Number of the adapter whose identifier is held in g_modeId, or -1 when nothing is cached. It
// spares ghw_TestDisplayFormat a fresh identifier query for each mode when a caller tries many
// modes on one adapter.
int32_t g_modeAdapter = -1;
GpuAdapterId g_modeId{};

// Columns are adapter format, back buffer format, depth format, stencil bits and whether the row
// may be used in a window. Order is preference, since the searches stop at the first accepted row:
// depth formats with 8 stencil bits come first and D15S1 last. The window flag is 1 exactly where
// the adapter and back buffer formats are equal. A change in the row count must be repeated in
// ghw_DisplayTable.
const GhwDisplayCombo kTable32[12] = {
    {GPU_FMT_X8R8G8B8, GPU_FMT_A8R8G8B8, GPU_FMT_D24S8, 8, 0},
    {GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, GPU_FMT_D24S8, 8, 1},
    {GPU_FMT_X8R8G8B8, GPU_FMT_A8R8G8B8, GPU_FMT_D24X4S4, 4, 0},
    {GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, GPU_FMT_D24X4S4, 4, 1},
    {GPU_FMT_X8R8G8B8, GPU_FMT_A8R8G8B8, GPU_FMT_D32, 0, 0},
    {GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, GPU_FMT_D32, 0, 1},
    {GPU_FMT_X8R8G8B8, GPU_FMT_A8R8G8B8, GPU_FMT_D24X8, 0, 0},
    {GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, GPU_FMT_D24X8, 0, 1},
    {GPU_FMT_X8R8G8B8, GPU_FMT_A8R8G8B8, GPU_FMT_D16, 0, 0},
    {GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, GPU_FMT_D16, 0, 1},
    {GPU_FMT_X8R8G8B8, GPU_FMT_A8R8G8B8, GPU_FMT_D15S1, 1, 0},
    {GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, GPU_FMT_D15S1, 1, 1},
};
// Same columns and same first-match order as the 32-bit table; R5G6B5 is tried before the 15-bit
// and 12-bit colour layouts.
const GhwDisplayCombo kTable16[10] = {
    {GPU_FMT_R5G6B5, GPU_FMT_R5G6B5, GPU_FMT_D16, 0, 1},
    {GPU_FMT_R5G6B5, GPU_FMT_R5G6B5, GPU_FMT_D15S1, 1, 1},
    {GPU_FMT_X1R5G5B5, GPU_FMT_A1R5G5B5, GPU_FMT_D16, 0, 0},
    {GPU_FMT_X1R5G5B5, GPU_FMT_X1R5G5B5, GPU_FMT_D16, 0, 1},
    {GPU_FMT_X1R5G5B5, GPU_FMT_A1R5G5B5, GPU_FMT_D15S1, 1, 0},
    {GPU_FMT_X1R5G5B5, GPU_FMT_X1R5G5B5, GPU_FMT_D15S1, 1, 1},
    {GPU_FMT_X4R4G4B4, GPU_FMT_A4R4G4B4, GPU_FMT_D16, 0, 0},
    {GPU_FMT_X4R4G4B4, GPU_FMT_X4R4G4B4, GPU_FMT_D16, 0, 1},
    {GPU_FMT_X4R4G4B4, GPU_FMT_A4R4G4B4, GPU_FMT_D15S1, 1, 0},
    {GPU_FMT_X4R4G4B4, GPU_FMT_X4R4G4B4, GPU_FMT_D15S1, 1, 1},
};

// Known-good modes: {width, height, bpp, allowed}; 0x12345678 matches anything.
const uint32_t kAny = 0x12345678u, kEnd = 0xFFFFFFFFu;
// One mode with its verdict: allowed 1 marks it as known to work, 0 as forbidden. A mode with no
// row is neither, and ghw_CheckKnownModes reports that as a third result. Each list ends with a
// row whose width is kEnd.
struct ModeRow {
    uint32_t w, h, bpp, allowed;
};
const ModeRow kNvOld[] = {{512, 384, kAny, 1},   {640, 480, kAny, 1},   {800, 600, kAny, 1}, {1024, 768, kAny, 1},
                          {1280, 1024, kAny, 0}, {1600, 1200, kAny, 0}, {kEnd, 0, 0, 0}};
// The larger modes are left out here rather than marked 0 as in the list above, so 1280x1024
// counts as unlisted for these cards, not as forbidden.
const ModeRow kNvMx[] = {
    {512, 384, kAny, 1}, {640, 480, kAny, 1}, {800, 600, kAny, 1}, {1024, 768, kAny, 1}, {kEnd, 0, 0, 0}};
const ModeRow kNvAll[] = {{512, 384, kAny, 1},   {640, 480, kAny, 1},   {800, 600, kAny, 1}, {1024, 768, kAny, 1},
                          {1280, 1024, kAny, 1}, {1600, 1200, kAny, 1}, {kEnd, 0, 0, 0}};
const ModeRow kV640[] = {{640, 480, kAny, 1},   {800, 600, kAny, 0},   {1024, 768, kAny, 0},
                         {1280, 1024, kAny, 0}, {1600, 1200, kAny, 0}, {kEnd, 0, 0, 0}};
const ModeRow kV800[] = {{640, 480, kAny, 1},   {800, 600, kAny, 1},   {1024, 768, kAny, 0},
                         {1280, 1024, kAny, 0}, {1600, 1200, kAny, 0}, {kEnd, 0, 0, 0}};
// Maps an inclusive range of device ids of one vendor to a mode list. The lookup uses the first
// row that fits, so an overlapping range has to stand before the wider one.
struct CardRow {
    uint32_t vendor, first, last;
    const ModeRow* modes;
};
const CardRow kCards[] = {{0x10DE, 0x28, 0xA0, kNvOld},   {0x10DE, 0x100, 0x103, kNvOld}, {0x10DE, 0x110, 0x153, kNvMx},
                          {0x10DE, 0x200, 0x200, kNvAll}, {0x10DE, 0x250, 0x25F, kNvAll}, {0x121A, 1, 1, kV640},
                          {0x121A, 2, 2, kV800},          {0x121A, 3, 3, kV640},          {0x121A, 5, 5, kV800},
                          {kEnd, 0, 0, nullptr}};

// Builds the 16 bytes of a GUID as they lie in memory and compares them with g. The first three
// fields are stored low byte first, so 0xD7B70EE0 becomes E0 0E B7 D7, while the last eight bytes
// are taken in the order given.
bool guidIs(const uint8_t* g, uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t (&d4)[8])
{
    uint8_t want[16] = {uint8_t(d1), uint8_t(d1 >> 8), uint8_t(d1 >> 16), uint8_t(d1 >> 24),
                        uint8_t(d2), uint8_t(d2 >> 8), uint8_t(d3),       uint8_t(d3 >> 8)};
    std::memcpy(want + 8, d4, 8);
    return std::memcmp(g, want, 16) == 0;
}

// The cast holds just for checkers made by ghw_SystemChecker, which stores a GpuSystem in ctx. A
// checker with another kind of ctx must bring its own three callbacks.
GpuSystem* sysOf(const GhwFormatChecker* c) { return static_cast<GpuSystem*>(c->ctx); }

// The three callbacks turn the system's result codes into the checker's convention: 0 for
// accepted, -1 for every other result.
int32_t sysDeviceType(const GhwFormatChecker* c, uint32_t af, uint32_t bf, int32_t windowed)
{
    return sysOf(c)->CheckDeviceType(c->adapter, af, bf, windowed) == GPU_OK ? 0 : -1;
}
int32_t sysDepthFormat(const GhwFormatChecker* c, uint32_t af, uint32_t df)
{
    return sysOf(c)->CheckDeviceFormat(c->adapter, af, GPU_USAGE_DEPTHSTENCIL, GPU_RTYPE_SURFACE, df) == GPU_OK ? 0
                                                                                                                : -1;
}
int32_t sysDepthMatch(const GhwFormatChecker* c, uint32_t af, uint32_t bf, uint32_t df)
{
    return sysOf(c)->CheckDepthStencilMatch(c->adapter, af, bf, df) == GPU_OK ? 0 : -1;
}

// Asks the three questions in turn and stops at the first refusal, so a row whose colour formats
// fail costs no depth queries. The match test comes last because it combines the back buffer and
// depth formats checked before it.
bool tryRow(const GhwFormatChecker* c, const GhwDisplayCombo& r, int32_t windowed)
{
    ghw_Logf("Testing display format:   %s  %s  %s\n", ghw_GetFormatName(r.adapterFormat),
             ghw_GetFormatName(r.backBufferFormat), ghw_GetFormatName(r.depthFormat));
    return c->deviceType(c, r.adapterFormat, r.backBufferFormat, windowed) == 0 &&
        c->depthFormat(c, r.adapterFormat, r.depthFormat) == 0 &&
        c->depthMatch(c, r.adapterFormat, r.backBufferFormat, r.depthFormat) == 0;
}

// Writes one block per adapter and skips those whose identifier can't be read. The driver version
// is split into four 16-bit parts: a low half of 0x000A028A prints as 10.650.
void logAdapters(GDevice* dev)
{
    for (int32_t i = 0; i < dev->adapterCount; i++) {
        GpuAdapterId id;
        if (dev->d3d->GetAdapterIdentifier(uint32_t(i), 0, &id) != GPU_OK)
            continue;
        ghw_Logf("Device %ld:  %s\n", long(i), id.description);
        ghw_Logf("           %s\n", id.driver);
        ghw_Logf("           %ld.%ld.%ld.%ld\n", long(id.driverVersionHigh >> 16), long(id.driverVersionHigh & 0xFFFF),
                 long(id.driverVersionLow >> 16), long(id.driverVersionLow & 0xFFFF));
        ghw_Logf("           %04X %04X %04X\n", id.vendorId, id.deviceId, id.subSysId);
        const uint8_t* g = id.guid;
        // Reassembles the first three GUID fields from their low-byte-first storage. The cast on
        // g[3] matters: a byte of 0x80 or more shifted left by 24 as a plain int would reach the
        // sign bit.
        ghw_Logf("           %08X-%04X-%04X-%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X\n",
                 unsigned(g[0] | g[1] << 8 | g[2] << 16 | unsigned(g[3]) << 24), unsigned(g[4] | g[5] << 8),
                 unsigned(g[6] | g[7] << 8), g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    }
}

} // namespace

GpuDevice* ghw_GetDevice() { return g_ghwDevice.device; }
void ghw_SetStartupBackend(GpuBackend backend) { g_backend = backend; }
bool ghw_IsInitialised() { return g_initialised; }
void ghw_SetInitialised(bool on) { g_initialised = on; }

// Just the value 16 selects the 16-bit table; any other depth gets the 32-bit one. The counts
// written here are the loop bounds of both searches, so they must equal the array sizes.
const GhwDisplayCombo* ghw_DisplayTable(int32_t bits, int32_t* count)
{
    if (bits == 16) {
        *count = 10;
        return kTable16;
    }
    *count = 12;
    return kTable32;
}

// Returns 0 with the first accepted row in out, or -1 with out untouched. Every test goes through
// the checker's callbacks, so the search itself needs no device.
int32_t ghw_FindDisplayCombination(const GhwFormatChecker* c, int32_t bpp, int32_t windowed, GhwDisplayCombo* out)
{
    // A request for 16 bits starts at pass 1 and sees just the 16-bit table. Any other depth
    // starts at pass 0 and falls back to the 16-bit table once all twelve 32-bit rows have failed.
    for (int pass = bpp == 16 ? 1 : 0; pass < 2; pass++) {
        int32_t n;
        const GhwDisplayCombo* t = ghw_DisplayTable(pass == 0 ? 32 : 16, &n);
        for (int32_t i = 0; i < n; i++) {
            // In a window, rows whose back buffer format differs from the adapter format are
            // passed over without asking the system.
            if (windowed && !t[i].windowOk)
                continue;
            if (tryRow(c, t[i], windowed)) {
                *out = t[i];
                ghw_WriteLog("Found valid display combination\n");
                return 0;
            }
        }
    }
    ghw_WriteLog("Unable to find any valid display combinations\n");
    return -1;
}

// Gives -1 for a forbidden mode, 1 for a listed and allowed one, and 0 when the card or the mode
// is not in the tables. For vendor 0x10DE at 1280x1024, device 0x100 gives -1 through kNvOld,
// device 0x110 gives 0 because kNvMx has no such row, and device 0x200 gives 1.
int32_t ghw_CheckKnownModes(uint32_t vendor, uint32_t device, int32_t width, int32_t height, int32_t bpp)
{
    for (const CardRow* c = kCards; c->vendor != kEnd; c++) {
        if (c->vendor != vendor || device < c->first || device > c->last)
            continue;
        int32_t listed = 0;
        for (const ModeRow* m = c->modes; m->w != kEnd; m++) {
            bool match = (m->w == kAny || m->w == uint32_t(width)) && (m->h == kAny || m->h == uint32_t(height)) &&
                (m->bpp == kAny || m->bpp == uint32_t(bpp));
            if (!match)
                continue;
            if (!m->allowed)
                return -1;
            // The loop goes on after an allowed match, so a forbidding row further down the same
            // list still wins.
            listed = 1;
        }
        return listed;
    }
    return 0;
}

// Clears q first, so a quirk no branch sets reads as zero. With no identifier the DXT3 result is
// the one thing recorded, which is why it is stored before the early return.
void ghw_DetectQuirks(const GpuAdapterId* id, int32_t dxt3Ok, GhwQuirks* q)
{
    std::memset(q, 0, sizeof *q);
    q->dxt3Textures = dxt3Ok ? 1 : 0;
    if (!id)
        return;
    uint32_t vendor = id->vendorId, device = id->deviceId;
    static const uint8_t kV2a[8] = {0x7D, 0x63, 0x01, 0x20, 0xA5, 0xC2, 0xC9, 0x35};
    // This driver GUID overrides the reported ids, so such an adapter takes the 0x121A branch as
    // device 2 whatever numbers it gave. The switch must therefore use the local copies and not
    // the fields of id.
    if (guidIs(id->guid, 0xD7B70EE0, 0x4340, 0x11CF, kV2a)) {
        vendor = 0x121A;
        device = 2;
    }
    switch (vendor) {
    case 0x10DE: {
        ghw_WriteLog("VENDOR_NVIDIA\n");
        // Compares the last of the four version parts: 649 counts as old, 650 does not.
        if ((id->driverVersionLow & 0xFFFF) < 650)
            q->oldNvidiaDriver = 1;
        static const uint8_t kTnt[8] = {0xDD, 0x73, 0x51, 0x25, 0xA6, 0xC2, 0xC9, 0x35};
        static const uint8_t kGf[8] = {0x1F, 0x77, 0x20, 0x70, 0xBF, 0xC2, 0xCD, 0x35};
        if (device == 0x20 && guidIs(id->guid, 0xD7B71E3E, 0x4360, 0x11CF, kTnt))
            q->textureSizeLimit = 256;
        // The family flag depends on the device id alone, while the texture limit also needs the
        // matching driver GUID.
        if (device == 0x100 || device == 0x101 || device == 0x103) {
            if (guidIs(id->guid, 0xD7B71E3E, 0x4240, 0x11CF, kGf))
                q->textureSizeLimit = 256;
            q->geforce256Family = 1;
        }
        if (device == 0x110 || device == 0x111 || device == 0x113)
            q->geforce2MxFamily = 1;
        if (device >= 0x250 && device <= 0x25F)
            q->geforce4TiFamily = 1;
        break;
    }
    case 0x121A: {
        ghw_WriteLog("VENDOR_3DFX\n");
        // These three apply to every device of this vendor; the device tests below add to them.
        q->textureSizeLimit = 256;
        q->textures16Bit = 1;
        q->alwaysSendBlendStates = 1;
        if (device == 1 || device == 3) {
            q->noFullRangeColour = 1;
            q->noTwoStageSetups = 1;
        }
        if (device == 2) {
            q->noFullRangeColour = 1;
            q->noTwoStageSetups = 1;
            static const uint8_t g1[8] = {0x7D, 0x63, 0x01, 0x20, 0xA7, 0xC2, 0xC9, 0x35};
            static const uint8_t g2[8] = {0xCF, 0x67, 0x01, 0x20, 0xA6, 0xC2, 0xC9, 0x35};
            static const uint8_t g3[8] = {0x7D, 0x63, 0x01, 0x20, 0xA5, 0xC2, 0xC9, 0x35};
            static const uint8_t g4[8] = {0xEE, 0x62, 0x01, 0x20, 0xA6, 0xC2, 0xC9, 0x35};
            // One of four driver GUIDs selects list 2, any other selects list 1. An adapter
            // redirected here by the GUID override above ends with list 1, because its first field
            // is 0xD7B70EE0 and all four entries need 0xD7B71CFA.
            bool list2 = guidIs(id->guid, 0xD7B71CFA, 0x4342, 0x11CF, g1) ||
                guidIs(id->guid, 0xD7B71CFA, 0x4342, 0x11CF, g2) || guidIs(id->guid, 0xD7B71CFA, 0x4342, 0x11CF, g3) ||
                guidIs(id->guid, 0xD7B71CFA, 0x4342, 0x11CF, g4);
            q->forcedPermutationList = list2 ? 2 : 1;
        }
        if (device == 5) {
            ghw_WriteLog("VOODOO3\n");
            q->noStage1CurrentArg = 1;
            q->forcedPermutationList = 1;
            q->noFullRangeColour = 1;
            q->noTwoStageSetups = 1;
        }
        break;
    }
    case 0x1142:
    case 0x10D9:
        q->noFullRangeColour = 1;
        break;
    case 0x104C:
    case 0x1163:
        ghw_WriteLog("VENDOR_DIAMOND\n");
        break;
    case 0x8086:
        ghw_WriteLog("VENDOR_INTEL\n");
        if (device == 0x7121 || device == 0x7125 || device == 0x7800)
            q->noStage1CurrentArg = 1;
        break;
    case 0x102B:
        ghw_WriteLog("VENDOR_MATROX\n");
        break;
    case 0x1002:
        ghw_WriteLog("VENDOR_ATI\n");
        if (device == 0x4742) {
            q->forcedPermutationList = 3;
            q->noFullRangeColour = 1;
        }
        if (device == 0x4C42 || device == 0x4C49 || device == 0x4C4D || device == 0x4C50 || device == 0x4C52)
            q->forcedPermutationList = 4;
        if (device == 0x514C || device == 0x514E || device == 0x514F)
            q->radeonFamily = 1;
        break;
    case 0x003D:
        ghw_WriteLog("VENDOR_REAL3D\n");
        break;
    case 0x110B:
        ghw_WriteLog("VENDOR_LEADTEK\n");
        break;
    case 0x105D:
        ghw_WriteLog("VENDOR_NUMBER9\n");
        break;
    default:
        break;
    }
}

// Combines raw capabilities, quirks and a few facts from the caller into one record. It reads
// nothing global, so equal arguments give an equal result.
void ghw_FillCaps(const GpuCaps* c, const GhwQuirks* q, int32_t whql, int32_t osKind, uint32_t texMem, uint32_t aaModes,
                  GhwCaps* o)
{
    std::memset(o, 0, sizeof *o);
    o->always1a = o->always1b = o->always1c = 1;
    // A driver that reports zero gets a modest default: 256 for each side here, 8 for the aspect
    // ratio and 1 for the texture count below.
    o->maxTextureWidth = c->maxTextureWidth ? c->maxTextureWidth : 256;
    o->maxTextureHeight = c->maxTextureHeight ? c->maxTextureHeight : 256;
    // The limit can lower a size but not raise it: with a limit of 256, a reported 2048 becomes
    // 256 and a reported 128 stays 128. A limit of 0 means there is none.
    if (q->textureSizeLimit) {
        if (o->maxTextureWidth > q->textureSizeLimit)
            o->maxTextureWidth = q->textureSizeLimit;
        if (o->maxTextureHeight > q->textureSizeLimit)
            o->maxTextureHeight = q->textureSizeLimit;
    }
    o->maxTextureAspect = c->maxTextureAspectRatio ? c->maxTextureAspectRatio : 8;
    o->maxSimultaneousTextures = c->maxSimultaneousTextures ? c->maxSimultaneousTextures : 1;
    o->fullRangeColour = (c->textureOpCaps & 0x5) && !q->noFullRangeColour ? 1 : 0;
    // Keeps the masked bit in place, so the value is 0 or 0x1000. Test it for non-zero, not for
    // equality with 1.
    o->nonLocalTextures = c->devCaps & 0x1000;
    o->textureMemory = texMem;
    o->cubeTextures = (c->textureCaps >> 11) & 1;
    o->volumeTextures = (c->textureCaps >> 13) & 1;
    // Kind 4 is what ghw_InitLibrary assigns for platform 2 with version 5.0.
    o->windows2000 = osKind == 4;
    o->tlVertices = (c->devCaps >> 10) & 1;
    o->dx6Driver = (c->devCaps >> 13) & 1;
    o->dx7Driver = (c->devCaps >> 15) & 1;
    o->dx8Driver = c->maxStreams >= 1;
    o->whql = whql ? 1 : 0;
    o->hwTransformLight = (c->devCaps >> 16) & 1;
    // Just the low 16 bits are tested, because a shader version word can carry a type tag in its
    // high half even when the version is 0.0.
    o->hwPixelShaders = (c->pixelShaderVersion & 0xFFFF) != 0;
    // Must follow the pixel shader line, since it reads that result: vertex shaders are reported
    // just when constants exist and pixel shaders are present too.
    o->hwVertexShaders = (c->vertexShaderVersion & 0xFFFF) != 0 && c->maxVertexShaderConst && o->hwPixelShaders;
    o->paletteSkinning = c->maxVertexBlendMatrixIndex > 0 && c->maxVertexBlendMatrices >= 24;
    // Stored inverted, so 1 means the adapter is outside the family; notGeforce2Mx below works the
    // same way, while geforce4Ti and radeon are direct.
    o->notGeforce256 = q->geforce256Family ? 0 : 1;
    o->antialiasModes = aaModes;
    o->fullScreenGamma = (c->caps2 >> 17) & 1;
    o->notGeforce2Mx = q->geforce2MxFamily ? 0 : 1;
    o->oldNvidiaDriver = q->oldNvidiaDriver ? 1 : 0;
    o->geforce4Ti = q->geforce4TiFamily ? 1 : 0;
    o->radeon = q->radeonFamily ? 1 : 0;
    o->tableFog = (c->rasterCaps >> 8) & 1;
    o->wFog = (c->rasterCaps >> 20) & 1;
}

// Copies the certification flag and driver GUID when an identifier is at hand, then lets
// ghw_DetectQuirks rebuild the whole quirk record. A null id leaves the two copied fields as they
// were.
void ghw_SetDeviceQuirks(GDevice* dev, const GpuAdapterId* id, int32_t dxt3Ok)
{
    if (id) {
        dev->whql = id->whqlLevel != 0;
        std::memcpy(dev->driverGuid, id->guid, 16);
    }
    // Without the identifier the other quirks stay clear; what the format check found stands.
    ghw_DetectQuirks(id, dxt3Ok, &dev->quirks);
}

// The checker borrows sys without taking a reference, so it must not be used after the system
// object is released.
GhwFormatChecker ghw_SystemChecker(GpuSystem* sys, uint32_t adapter)
{
    return GhwFormatChecker{sys, adapter, sysDeviceType, sysDepthFormat, sysDepthMatch};
}

// Returns a mask in which bit t stands for t samples. Bit 1 is set as soon as one mode works:
// support for 2 and 4 samples gives 4 + 16 + 2 = 0x16. Zero means no mode, or no system object
// yet.
uint32_t ghw_CheckAAModes(GDevice* dev, uint32_t adapter, uint32_t format, int32_t windowed)
{
    if (!dev->d3d) {
        ghw_WriteLog("m_pD3D not yet created in CheckAAModes\n");
        return 0;
    }
    uint32_t bits = 0;
    for (uint32_t t = 2; t <= 16; t++) {
        GpuResult r = dev->d3d->CheckDeviceMultiSampleType(adapter, format, windowed, t);
        // GPU_ERR_NOTAVAILABLE is the ordinary answer for an unsupported count and stays silent;
        // other errors are logged and the loop carries on with the next count.
        if (r == GPU_OK)
            bits |= (1u << t) | 2u;
        else if (r != GPU_ERR_NOTAVAILABLE)
            ghw_WriteLog("Error checking AA modes.\n");
    }
    return bits;
}

// Needs an empty d3d field, so a second call fails with GHW_ERR_ALREADY until ghw_ReleaseDirect3D
// has run. The OS kind is fixed here because ghw_FillCaps relies on it later.
int32_t ghw_InitLibrary(GDevice* dev)
{
    if (dev->d3d) {
        ghw_WriteLog("Error: GLib has already been initted\n");
        return GHW_ERR_ALREADY;
    }
    PlatOsVersion os{};
    plat_GetOsVersion(&os);
    dev->osKind = 0;
    // Platform 1 gives kind 1 for minor version 0 and kind 2 otherwise. Platform 2 gives 3 below
    // major version 5, 4 for 5.0 and 5 for later 5.x. Everything else, such as major version 6,
    // stays 0.
    if (os.platform == 1)
        dev->osKind = os.minor ? 2 : 1;
    else if (os.platform == 2) {
        if (os.major < 5)
            dev->osKind = 3;
        else if (os.major == 5)
            dev->osKind = os.minor ? 5 : 4;
    }
    // Our device layer is always the one this library was built for.
    ghw_WriteLog("DXVersion: DirectX 8.1 detected\n");
    dev->d3d = gpu_CreateSystem(g_backend);
    if (!dev->d3d) {
        ghw_WriteLog("Error: Could not create Direct3D8 object\n");
        return GHW_ERR_NOD3D;
    }
    dev->adapterCount = int32_t(dev->d3d->GetAdapterCount());
    logAdapters(dev);
    ghw_WriteLog("<BREAK>");
    return 0;
}

int32_t ghw_Startup() { return ghw_InitLibrary(&g_ghwDevice); }

// Releases until the count reaches zero, which also ends references held elsewhere, so no other
// pointer to the system object may be used afterwards. Clearing d3d lets start-up run again, and
// resetting g_modeAdapter makes the next mode test read the identifier afresh.
int32_t ghw_ReleaseDirect3D()
{
    GDevice* dev = &g_ghwDevice;
    if (!dev->d3d)
        return GHW_ERR_NODEVICE;
    while (dev->d3d->Release() > 0) {
    }
    dev->d3d = nullptr;
    dev->adapterCount = 0;
    g_modeAdapter = -1;
    return 0;
}

int32_t ghw_GetAdapterCount() { return g_ghwDevice.adapterCount; }

// Returns a pointer into one static buffer, so the next successful call overwrites the name; copy
// it to keep it. Names longer than 511 characters are cut. Null means no system object, a bad
// number or a failed query.
const char* ghw_GetAdapterName(int32_t adapter)
{
    GDevice* dev = &g_ghwDevice;
    if (!dev->d3d || adapter < 0 || adapter >= dev->adapterCount)
        return nullptr;
    GpuAdapterId id;
    if (dev->d3d->GetAdapterIdentifier(uint32_t(adapter), 0, &id) != GPU_OK)
        return nullptr;
    snprintf(g_adapterName, sizeof g_adapterName, "%s", id.description);
    return g_adapterName;
}

int32_t ghw_GetAdapterId(int32_t adapter, uint8_t* guid16)
{
    GDevice* dev = &g_ghwDevice;
    if (!dev->d3d)
        return GHW_ERR_NODEVICE;
    if (adapter < 0 || adapter >= dev->adapterCount || !guid16)
        return GHW_ERR_RANGE;
    GpuAdapterId id;
    if (dev->d3d->GetAdapterIdentifier(uint32_t(adapter), 0, &id) != GPU_OK)
        return GHW_ERR_FAIL;
    std::memcpy(guid16, id.guid, 16);
    return 0;
}

// Returns 0 even for a bad adapter number or a failed query, leaving caps all zero. A filled
// record can be told apart by always1a, which ghw_FillCaps sets to 1. A null caps is the one case
// reported as an error.
int32_t ghw_GetAdapterCaps(int32_t adapter, GhwCaps* caps)
{
    if (!caps)
        return GHW_ERR_FAIL;
    std::memset(caps, 0, sizeof *caps);
    GDevice* dev = &g_ghwDevice;
    if (!dev->d3d || adapter < 0 || adapter >= dev->adapterCount)
        return 0;
    GpuCaps c;
    if (dev->d3d->GetDeviceCaps(uint32_t(adapter), &c) != GPU_OK)
        return 0;
    uint32_t aa = 0;
    // The multisample query needs a back buffer format and window mode, which are known just for
    // the adapter that has the live device; other adapters report no modes.
    if (dev->device && adapter == dev->adapterIndex)
        aa = ghw_CheckAAModes(dev, uint32_t(adapter), dev->pp.backBufferFormat, int32_t(dev->pp.windowed));
    ghw_FillCaps(&c, &dev->quirks, dev->whql, dev->osKind, dev->textureMemory, aa, caps);
    return 0;
}

int32_t ghw_GetCaps(GhwCaps* caps)
{
    ghw_GetAdapterCaps(g_ghwDevice.adapterIndex, caps);
    return 0;
}

int32_t ghw_SupportsDxt() { return g_ghwDevice.quirks.dxt3Textures; }

// Checks a full-screen mode without creating a device. The known-mode tables can veto it first,
// then one format row must pass. GHW_ERR_UNLISTEDMODE means the formats work but the tables hold
// no verdict on this size.
int32_t ghw_TestDisplayFormat(int32_t adapter, int32_t width, int32_t height, int32_t bpp)
{
    GDevice* dev = &g_ghwDevice;
    if (!dev->d3d || adapter < 0 || adapter >= dev->adapterCount)
        return GHW_ERR_FAIL;
    if (g_modeAdapter != adapter) {
        if (dev->d3d->GetAdapterIdentifier(uint32_t(adapter), 0, &g_modeId) != GPU_OK)
            return GHW_ERR_FAIL;
        g_modeAdapter = adapter;
    }
    int32_t listed = ghw_CheckKnownModes(g_modeId.vendorId, g_modeId.deviceId, width, height, bpp);
    if (listed < 0)
        return GHW_ERR_FAIL;
    GhwFormatChecker c = ghw_SystemChecker(dev->d3d, uint32_t(adapter));
    int32_t n;
    // Just 32 picks the 32-bit table, and a failure there does not fall back to 16 bits as
    // ghw_FindDisplayCombination does.
    const GhwDisplayCombo* t = ghw_DisplayTable(bpp == 32 ? 32 : 16, &n);
    bool ok = false;
    for (int32_t i = 0; i < n && !ok; i++)
        ok = tryRow(&c, t[i], 0);
    if (!ok)
        return GHW_ERR_FAIL;
    return listed ? 0 : GHW_ERR_UNLISTEDMODE;
}

// Needs a system object and no existing device. The device pointer and settings are stored in dev
// after creation has succeeded, so a failed attempt leaves dev->device null and may be repeated
// with other arguments.
int32_t ghw_CreateDevice(GDevice* dev, void* window, int32_t adapter, int32_t width, int32_t height, int32_t depthFlag,
                         int32_t windowed, int32_t bpp, int32_t aa)
{
    if (dev->device)
        return GHW_ERR_ALREADY;
    if (!dev->d3d)
        return GHW_ERR_NOD3D;
    if (adapter < 0 || adapter >= dev->adapterCount)
        return GHW_ERR_RANGE;
    // A window shares the desktop's display mode, so the caller's depth is replaced by the
    // desktop's. The next step rounds anything but 16 up to 32; a desktop of 24 bits searches as
    // 32.
    if (windowed)
        bpp = gpu_DesktopBitsPerPixel(window);
    ghw_Logf("CreateDevice:  device:%ld   %ldx%ld  %s  %s  %ldbpp  aa%ld\n", long(adapter), long(width), long(height),
             depthFlag ? "Z" : "NoZ", windowed ? "Windowed" : "Fullscreen", long(bpp), long(aa));
    if (bpp != 16)
        bpp = 32;
    if (aa == 1)
        aa = 0;
    GpuCaps caps;
    dev->d3d->GetDeviceCaps(uint32_t(adapter), &caps);
    // The tested bit is the one ghw_FillCaps reports as hwTransformLight. Without it, full-screen
    // widths above 1024 are refused: 1280 fails, 1024 passes.
    if (!(caps.devCaps & 0x10000) && !windowed && width > 1024)
        return GHW_ERR_FAIL;
    GhwFormatChecker checker = ghw_SystemChecker(dev->d3d, uint32_t(adapter));
    GhwDisplayCombo row;
    if (ghw_FindDisplayCombination(&checker, bpp, windowed, &row) != 0)
        return GHW_ERR_FAIL;
    GpuPresentParams pp{};
    pp.backBufferWidth = uint32_t(width);
    pp.backBufferHeight = uint32_t(height);
    pp.backBufferFormat = row.backBufferFormat;
    pp.backBufferCount = 1;
    pp.deviceWindow = window;
    pp.windowed = windowed ? 1 : 0;
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = row.depthFormat;
    uint32_t aaBits = ghw_CheckAAModes(dev, uint32_t(adapter), row.backBufferFormat, windowed);
    // An unsupported sample count silently becomes 0 rather than failing creation. With aaBits
    // 0x16, a request for 4 is kept and one for 8 is dropped. The range test comes first and also
    // keeps the shift count valid.
    pp.multiSampleType = (aa >= 2 && aa <= 16 && (aaBits & (1u << aa))) ? uint32_t(aa) : 0;
    if (windowed)
        pp.swapEffect = pp.multiSampleType ? GPU_SWAP_DISCARD : GPU_SWAP_COPY;
    else {
        pp.swapEffect = GPU_SWAP_DISCARD;
        pp.presentationInterval = GPU_PRESENT_INTERVAL_IMMEDIATE;
    }
    GpuDevice* d = nullptr;
    GpuResult r = dev->d3d->CreateDevice(uint32_t(adapter), window, GPU_CREATE_MIXED_VP, &pp, &d);
    // Mixed vertex processing is tried first; if that is refused, the same parameters are tried
    // with software processing before giving up.
    if (r != GPU_OK)
        r = dev->d3d->CreateDevice(uint32_t(adapter), window, GPU_CREATE_SOFTWARE_VP, &pp, &d);
    if (r != GPU_OK) {
        ghw_Logf("Failed to initialize...  (%8X)\n", unsigned(r));
        return GHW_ERR_FAIL;
    }
    dev->device = d;
    dev->pp = pp;
    dev->depthFunc = GPU_CMP_LESSEQUAL;
    dev->adapterIndex = adapter;
    dev->modulate2x = 1;
    dev->force = 1;
    dev->stencilBits = int32_t(row.stencilBits);
    dev->displayFormat = row.adapterFormat;

    // Driver quirks.
    dev->textureMemory = d->GetAvailableTextureMem();
    ghw_Logf("Approx Tex Mem: %5.1fMb\n", double(dev->textureMemory) / 1048576.0);
    // Asked against the display format of the chosen row, so displayFormat must be set before this
    // point.
    int32_t dxt3 = dev->d3d->CheckDeviceFormat(uint32_t(adapter), dev->displayFormat, 0, GPU_RTYPE_TEXTURE,
                                               GPU_FMT_DXT3) == GPU_OK;
    GpuAdapterId id;
    const bool haveId = dev->d3d->GetAdapterIdentifier(uint32_t(adapter), 2, &id) == GPU_OK;
    ghw_SetDeviceQuirks(dev, haveId ? &id : nullptr, dxt3);
    GhwCaps gc;
    // This reads the device, adapter number, present parameters, quirks and texture memory from
    // the shared record, so it has to follow all the assignments above.
    ghw_GetAdapterCaps(adapter, &gc);
    ghw_WriteLog(gc.whql ? "Driver:   WHQL certified\n" : "Driver:   non-WHQL certified\n");
    if (gc.dx8Driver)
        ghw_WriteLog("Driver:   DX8 level\n");
    else if (gc.dx7Driver)
        ghw_WriteLog("Driver:   DX7 level\n");
    else if (gc.dx6Driver)
        ghw_WriteLog("Driver:   DX6 level\n");
    ghw_Logf("Supports: T&L:%s  HWVS:%s  HWPS:%s  PALSKIN:%s\n", gc.hwTransformLight ? "YES" : "NO",
             gc.hwVertexShaders ? "YES" : "NO", gc.hwPixelShaders ? "YES" : "NO", gc.paletteSkinning ? "YES" : "NO");
    ghw_WriteLog("<BREAK>");
    return 0;
}

// Sends the starting states straight to the device and does nothing without one. The flag does two
// things: true adds the anisotropy setting per stage, false switches the depth test on instead.
void ghw_SetDeviceDefaults(bool withAnisotropy)
{
    GpuDevice* d = g_ghwDevice.device;
    if (!d)
        return;
    d->SetRenderState(GPU_RS_DITHERENABLE, 1);
    d->SetRenderState(GPU_RS_SPECULARENABLE, 0);
    d->SetRenderState(GPU_RS_AMBIENT, 0x88888888u);
    d->SetRenderState(GPU_RS_COLORVERTEX, 1);
    d->SetRenderState(GPU_RS_CLIPPING, 1);
    d->SetRenderState(GPU_RS_LIGHTING, 0);
    d->SetRenderState(GPU_RS_ZFUNC, GPU_CMP_LESSEQUAL);
    d->SetRenderState(GPU_RS_CULLMODE, GPU_CULL_NONE);
    d->SetRenderState(GPU_RS_ALPHAFUNC, GPU_CMP_GREATER);
    if (!withAnisotropy)
        d->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_TRUE);
    d->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
    for (uint32_t s = 0; s < 2; s++) {
        d->SetTextureStageState(s, GPU_TSS_MINFILTER, GPU_TEXF_LINEAR);
        d->SetTextureStageState(s, GPU_TSS_MAGFILTER, GPU_TEXF_LINEAR);
        d->SetTextureStageState(s, GPU_TSS_MAXMIPLEVEL, 0);
        // Each stage reads the texture coordinate set with its own number, so the two stages can
        // use different coordinates.
        d->SetTextureStageState(s, GPU_TSS_TEXCOORDINDEX, s);
        d->SetTextureStageState(s, GPU_TSS_MIPFILTER, GPU_TEXF_POINT);
        if (withAnisotropy)
            d->SetTextureStageState(s, GPU_TSS_MAXANISOTROPY, 2);
        d->SetTextureStageState(s, GPU_TSS_MIPMAPLODBIAS, 0);
    }
}

// Brings up the device and then everything that depends on it. A failure before or during device
// creation returns early, with g_initialised unchanged and the old materials and textures still in
// place.
int32_t ghw_Init(void*, void* window, int32_t adapter, int32_t width, int32_t height, int32_t depthFlag,
                 int32_t windowed, int32_t bpp, int32_t aa)
{
    GDevice* dev = &g_ghwDevice;
    if (!window)
        return GHW_ERR_BADWINDOW;
    if (g_backend == GPU_BACKEND_GL && !gpu_IsWindow(window))
        return GHW_ERR_BADWINDOW;
    int32_t r = ghw_CreateDevice(dev, window, adapter, width, height, depthFlag, windowed, bpp, aa);
    if (r)
        return r;
    if (g_backend == GPU_BACKEND_GL)
        gpu_SetWindowClientSize(window, width, height, !windowed);
    // Everything from here on needs the live device. Old materials and textures go before the
    // defaults are created, because clearing them later would take the defaults too.
    ghw_CreateSharedBuffers();
    ghw_DestroyAllMaterials();
    ghw_DestroyAllTextures();
    GhwCaps caps;
    ghw_GetCaps(&caps);
    // The limits come from the quirk-corrected caps, so a forced 256 limit reaches the texture
    // code as well.
    ghw_SetTextureLimits(caps.maxTextureWidth, caps.maxTextureHeight);
    ghw_SetMaxTextureStages(caps.maxSimultaneousTextures);
    ghw_ResetStateCache();
    ghw_ForgetModes();
    ghw_CreateDefaultMaterials();
    ghw_SetDeviceDefaults(true);
    ghw_SetWanted(GHW_RS_CULL, GPU_CULL_NONE);
    g_initialised = true;
    return 0;
}
