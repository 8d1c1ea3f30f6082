#pragma once
// Water wakes.

// Ages the wakes; once per update.
void wake_Update();

// The wake device objects and the shared primitive buffers (1024 vertices of
// 36 bytes, 1024 indices) that the primitive draw functions fill; and their
// release (mission end and before a device reset).
void wake_CreateBuffers();
void wake_ReleaseBuffers();
enum : unsigned { WAKE_PRIM_VERTICES = 1024 };
class GDynamicVB;
// The shared primitive buffers alone, released before and made again after a
// device reset.
void wake_ReleasePrimBuffers();
void wake_CreatePrimBuffers();
// The shared primitive vertex buffer (no device buffer until wake_CreateBuffers).
GDynamicVB* wake_PrimVB();
// "wake5.tga" and "wakegrad.tga" combined into the wake texture, and the three textures freed.
void wake_LoadTextures();
void wake_FreeTextures();
// The wake disc's index and vertex buffers released before a device reset
// (each handle tested and cleared), and built and filled again after it.
void wake_ReleaseDiscBuffers();
void wake_CreateDiscBuffers();
