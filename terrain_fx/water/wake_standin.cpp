#include "foundation/platform/standin.h"
#include "glib2/device/ghw.h"
#include "terrain_fx/effects/prim.h"
#include "terrain_fx/water/wake.h"

namespace {
GDynamicVB g_primVB; // static objects: nothing happens at program exit
GDynamicIB g_primIB;
} // namespace

GDynamicVB* wake_PrimVB() { return &g_primVB; }

void wake_CreatePrimBuffers()
{
    if (!g_primVB.buffer())
        g_primVB.Create(PRIM_FVF, sizeof(PrimVertex), WAKE_PRIM_VERTICES);
    if (!g_primIB.buffer())
        g_primIB.Create(WAKE_PRIM_VERTICES);
}

void wake_ReleasePrimBuffers()
{
    g_primIB.Release();
    g_primVB.Release();
}

// STANDIN(water): no wake disc mesh yet; the call is noted and the shared primitive buffers are made.
void wake_CreateBuffers()
{
    standin_Note("wake_CreateBuffers");
    wake_CreatePrimBuffers();
}

// STANDIN(water): no wake disc mesh yet; the call is noted and the shared primitive buffers released.
void wake_ReleaseBuffers()
{
    standin_Note("wake_ReleaseBuffers");
    wake_ReleasePrimBuffers();
}

void wake_LoadTextures() { standin_Note("wake_LoadTextures"); } // STANDIN(water): no wake textures yet
void wake_FreeTextures() { standin_Note("wake_FreeTextures"); } // STANDIN(water): no wake textures yet

void wake_ReleaseDiscBuffers() { standin_Note("wake_ReleaseDiscBuffers"); } // STANDIN(water): no disc mesh yet
void wake_CreateDiscBuffers() { standin_Note("wake_CreateDiscBuffers"); }   // STANDIN(water): no disc mesh yet
