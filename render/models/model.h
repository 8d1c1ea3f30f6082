#pragma once
// The model system as the mission start and end drive it: restart (all models
// freed), texture flags, vertex buffers and textures of the loaded models.
// Main thread only.
#include <cstdint>

// Frees all models and starts again (6: shaders disabled).
void model_Init(int32_t caps);
void model_Shutdown();
void model_SetTextureFlags(int32_t textureRes);
void model_CreateVBs();
void model_ReleaseVBs();
void model_LoadAllTextures();
void model_FreeAllTextures();
