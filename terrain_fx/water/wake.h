#pragma once
// Water wakes.

// Ages the wakes; once per update.
void wake_Update();

// The wake device objects, vertex (1024 of 36 bytes) and index buffers, and their release.
void wake_CreateBuffers();
void wake_ReleaseBuffers();
// "wake5.tga" and "wakegrad.tga" combined into the wake texture, and the three textures freed.
void wake_LoadTextures();
void wake_FreeTextures();
