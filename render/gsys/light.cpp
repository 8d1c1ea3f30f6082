#include "render/gsys/light.h"

GTexture* light_GetAttenuationVolume() { return nullptr; } // STANDIN(models2): no volume until the dynamic lights land
