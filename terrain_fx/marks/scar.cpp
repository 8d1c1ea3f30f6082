// scar_Normalize is complete; the rest waits for the marks.
#include "terrain_fx/marks/scar.h"

#include <cmath>

void scar_ApplyHit(dcb*, const void*, Fixed16, Fixed16, Fixed16, int32_t) {}    // STANDIN(shadows): no marks yet
void scar_BreakGlassInRadius(dcb*, const ImpactEvent*, Fixed16, const char*) {} // STANDIN(shadows): no glass yet
int scar_RemoveObject(dcb*) { return 0; }                                       // STANDIN(shadows): no marks are owned

float scar_Normalize(const float in[3], float out[3])
{
    float len = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    float k = len > 0 ? 1.0f / len : 0.0f;
    out[0] = in[0] * k;
    out[1] = in[1] * k;
    out[2] = in[2] * k;
    return len;
}
