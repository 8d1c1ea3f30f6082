#pragma once
// Dynamic lights: what the model system needs of them so far.
class GTexture;

// The 32 x 32 x 32 attenuation volume of the dynamic lights, which the model
// materials of the per-light lookup mode take too; null while it is not made.
GTexture* light_GetAttenuationVolume();
