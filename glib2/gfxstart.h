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

// 1 for "talvek" or "talvek2" in any case.
int32_t items_IsHelicopterName(const char* name);
void misc_NoAction(int32_t a, int32_t b);

// The terrain's multiplayer tile data, one slice at a time: the next slice of at
// most size bytes into buffer (0 written, 1 nothing left), and a received slice.
int32_t misc_WriteTileDataChunk(uint8_t* buffer, uint32_t* position, uint32_t size, uint32_t* out);
int32_t misc_ReadTileDataChunk(const uint8_t* data, uint32_t size);

// Once per update: the wakes step and the two smoothed player gauges
// (gauge = (value + 7 x gauge) x 0.125). The AI message and cinematic steps
// join here when those services exist.
void game_UpdateExtras();
float gfx_GetGauge(int32_t which); // 1 hit points, 2 mana

// Frees every cinematic event, loads the mission's cinematic, rewinds its
// clock and advances it one update.
void cine_ReloadForMission();
