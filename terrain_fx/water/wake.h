#pragma once
// Water wakes: short-lived textured discs on the water where something stirs
// it, in a table of 128 whose used entries stay at the front. Main thread only.
#include <cstdint>

#include "foundation/types.h"

class GDynamicVB;

enum : int32_t { WAKE_MAX = 128, WAKE_LIFE = 32, WAKE_DISC_VERTICES = 171, WAKE_DISC_INDICES = 864 };
enum : unsigned { WAKE_PRIM_VERTICES = 1024 };

struct WakeRecord {
    int32_t inUse;
    Fixed16 x, y; // low 17 bits cleared: snapped to 2 units
    int32_t age;  // game updates since added
    float strength;
    float current; // the value drawn
};

// The table (WAKE_MAX entries) and the count of used entries at its front.
const WakeRecord* wake_Table();
int32_t wake_Count();
// Takes the first free entry; a full table drops the wake.
void wake_Add(Fixed16 x, Fixed16 y, float strength);
// Ages every wake once per update: fading in over 12 updates, out by 32, then gone.
void wake_Update();
// Every used wake on the water (pass 0 of the water surface).
void wake_DrawAll();

// Mission start: the disc mesh and the shared primitive buffers (1024 vertices
// of 36 bytes, 1024 indices); mission end: both released, handles cleared.
void wake_CreateBuffers();
void wake_ReleaseBuffers();
// The disc mesh alone and the shared primitive buffers alone, for the
// device-reset dispatch: releases test each handle, so a second release frees nothing.
void wake_ReleaseDiscBuffers();
void wake_CreateDiscBuffers();
void wake_ReleasePrimBuffers();
void wake_CreatePrimBuffers();
// The shared primitive vertex buffer (no device buffer until wake_CreateBuffers).
GDynamicVB* wake_PrimVB();
// "wake5.tga" and "wakegrad.tga" and their material (none unless both load), and their release.
void wake_LoadTextures();
void wake_FreeTextures();
// True while the disc mesh exists and while the wake material exists.
bool wake_HasDisc();
bool wake_HasMaterial();
