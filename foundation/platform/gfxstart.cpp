// Graphics start-up glue and detail presets.
#include "foundation/platform/gfxstart.h"

#include "foundation/platform/errqueue.h"
#include "platform/msgbox.h"
#include "world/objects/items.h"

#include <cstdio>
#include <cstring>

GhwTable Ghw;

namespace {
GhwDeviceEntry g_devices[GFX_MAX_DEVICES];
int32_t g_deviceCount;
GhwCaps g_configCaps;

// Error boxes of the device list; the game's text table supplies these once it loads them.
void errorBox(const char* text) { plat_MessageBox(text, "3D Hardware Initialization", PLAT_MB_OK | PLAT_MB_ICONERROR); }

// The first three fields are read low byte first and the last eight bytes in order: a GUID
// starting 78 56 34 12 prints as 12345678. The text takes 35 characters, so out needs 36 bytes
// with the zero.
void formatGuid(const uint8_t* g, char* out)
{
    snprintf(out, 36, "%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X",
             unsigned(g[0] | g[1] << 8 | g[2] << 16 | unsigned(g[3]) << 24), unsigned(g[4] | g[5] << 8),
             unsigned(g[6] | g[7] << 8), g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
}
// A fatal error ends the scene and shuts the device down before its box.
void closeDevice()
{
    // Slots of the table may still be null when the hook runs, so each is tested before its call.
    if (Ghw.EndScene)
        Ghw.EndScene();
    if (Ghw.Shutdown)
        Ghw.Shutdown();
}
} // namespace

int32_t gfx_InitDeviceList()
{
    // Clearing the list and the count first means a failed start leaves gfx_GetDeviceEntry
    // returning null for every index.
    std::memset(g_devices, 0, sizeof g_devices);
    g_deviceCount = 0;
    int32_t r = ghw_Startup();
    if (r != 0) {
        errorBox(r == GHW_ERR_DXVERSION ? "The installed 3D device layer is too old."
                                        : "The 3D hardware could not be initialized.");
        return 0;
    }
    items_InitGhwTable();
    err_SetDeviceCloseHook(closeDevice);
    int32_t n = ghw_GetAdapterCount();
    // Adapters past the third are ignored, which keeps the loop below inside g_devices.
    if (n > GFX_MAX_DEVICES)
        n = GFX_MAX_DEVICES;
    if (n <= 0) {
        errorBox("No 3D hardware was found.");
        return 0;
    }
    g_deviceCount = n;
    for (int32_t i = 0; i < n; i++) {
        const char* name = ghw_GetAdapterName(i);
        // A null name becomes an empty one, and a long name is cut to 127 characters.
        snprintf(g_devices[i].name, sizeof g_devices[i].name, "%s", name ? name : "");
        ghw_GetAdapterCaps(i, &g_devices[i].caps);
        uint8_t guid[16] = {};
        ghw_GetAdapterId(i, guid);
        formatGuid(guid, g_devices[i].idText);
    }
    return 1;
}

int32_t gfx_GetDeviceCount() { return g_deviceCount; }

const GhwDeviceEntry* gfx_GetDeviceEntry(int32_t index)
{
    return index >= 0 && index < g_deviceCount ? &g_devices[index] : nullptr;
}

// The record is zero until detail_SetDefaults or detail_SetPreset runs, and each of those calls
// refills it in place, so a kept pointer sees the new values.
const GhwCaps* gfx_GetConfigCaps() { return &g_configCaps; }

void detail_Choose(DetailSettings* d, int32_t mhz, const GhwCaps* c)
{
    // Fields that a branch below does not assign stay 0; without hwTransformLight, for example, a
    // measured speed leaves terrain, object, shadow and particle detail at 0.
    std::memset(d, 0, sizeof *d);
    d->rotorwash = 1;
    bool tl = c->hwTransformLight, shaders = c->hwVertexShaders && c->hwPixelShaders;
    if (mhz < 0) {
        d->terrain_detail = tl ? 2 : 1;
        d->object_detail = tl ? 2 : 1;
        d->texture_res = tl ? 0 : 1;
        d->water_quality = tl ? (shaders ? 3 : 2) : 1;
        d->shadow_quality = tl ? 2 : 1;
        d->particle_density = tl ? 2 : 1;
        d->antialias_mode = 4;
        d->bit_depth = 32;
        d->foliage = tl ? 1 : 0;
        d->grouping = tl ? 0 : 1;
        return;
    }
    // Speeds from 680 to 1050 are neither fast nor slow. At 800 with both shader kinds and
    // 0x8000000 of texture memory, terrain and object detail become 1, texture_res 0 and
    // water_quality 3.
    bool fast = mhz > 1050, slow = mhz < 680;
    if (!tl) {
        d->texture_res = 2;
        d->water_quality = 1;
        d->antialias_mode = 1;
        d->bit_depth = 16;
        d->grouping = 1;
        return;
    }
    d->texture_res = c->textureMemory < 0x6400000u ? 1 : 0;
    d->antialias_mode = 1;
    d->bit_depth = 32;
    d->foliage = 1;
    if (slow) {
        d->terrain_detail = shaders ? 1 : 0;
        d->water_quality = 1;
        return;
    }
    d->terrain_detail = shaders && fast ? 2 : 1;
    d->object_detail = fast ? 2 : 1;
    d->water_quality = shaders ? 3 : 2;
    d->shadow_quality = 2;
    d->particle_density = fast ? 2 : 1;
}

void detail_SetDefaults(DetailSettings* record)
{
    if (!record)
        return;
    int32_t mhz = int32_t(ghw_MeasureCpuSpeed() / 1000000u);
    // Cleared first, so without a GetCaps slot the choice is made from all-zero capabilities, as
    // for a card lacking hwTransformLight.
    std::memset(&g_configCaps, 0, sizeof g_configCaps);
    if (Ghw.GetCaps)
        Ghw.GetCaps(&g_configCaps);
    detail_Choose(record, mhz, &g_configCaps);
}

void detail_SetPreset(DetailSettings* record)
{
    if (!record)
        return;
    std::memset(&g_configCaps, 0, sizeof g_configCaps);
    if (Ghw.GetCaps)
        Ghw.GetCaps(&g_configCaps);
    detail_Choose(record, -1, &g_configCaps);
}
