#pragma once
// Graphics start-up glue: the 3D device list made once at start-up, and the
// detail presets chosen from the processor and the card.
#include <cstdint>

#include "glib2/device/ghw.h"

struct GhwDeviceEntry {
    char name[128];
    char idText[36]; // "%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X"
    GhwCaps caps;
};
enum { GFX_MAX_DEVICES = 3 };

// Builds the device list: 1, or 0 after an error box (start-up stops).
int32_t gfx_InitDeviceList();
int32_t gfx_GetDeviceCount();
const GhwDeviceEntry* gfx_GetDeviceEntry(int32_t index); // NULL outside the list

// Eleven words in the order of the configuration keys.
struct DetailSettings {
    int32_t terrain_detail, object_detail, texture_res, water_quality, shadow_quality;
    int32_t particle_density, antialias_mode, bit_depth, foliage, rotorwash, grouping;
};

// From the processor speed and the card; NULL does nothing.
void detail_SetDefaults(DetailSettings* record);
// The card's preset; NULL does nothing.
void detail_SetPreset(DetailSettings* record);
// The capability record both read (the configuration's copy).
const GhwCaps* gfx_GetConfigCaps();
// The table from given figures, for both presets (cpuMhz < 0: the preset table).
void detail_Choose(DetailSettings* record, int32_t cpuMhz, const GhwCaps* caps);
