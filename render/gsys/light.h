#pragma once
// Dynamic lights: what the model system needs of them so far.
class GTexture;

// The 32 x 32 x 32 attenuation volume of the dynamic lights, which the model
// materials of the per-light lookup mode take too; null while it is not made.
GTexture* light_GetAttenuationVolume();

// The light module's start and stop around the menus, and its device-loss pair
// (textures and shader released, then made again).
void light_Init();
void light_Shutdown();
void light_Release();
void light_CreateTextures();
