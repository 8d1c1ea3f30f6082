#pragma once
// A plain GL renderer of screen quads, the yardstick the device layer's cost is
// measured against: no state tracking, one tiny program, one buffer, and the
// same work the device does for the same quads (target, clears, depth and
// blend states, uploads, draws, read-back).
#include <cstdint>

struct GpuPlainQuads;

// The render states the device draws with (GPU_RS_ values), copied onto the yardstick.
struct GpuPlainStates {
    uint32_t zEnable = 0, zFunc = 8, zWrite = 0;     // zFunc: GPU_CMP_ value
    uint32_t blend = 0, srcBlend = 2, destBlend = 1; // GPU_BLEND_ values
};

// Its own hidden window and context, drawing into a colour texture and a
// depth-stencil buffer of the given size as the device's back buffer is;
// NULL when GL is missing.
GpuPlainQuads* gpu_PlainQuadsCreate(int width, int height);
// Clears colour and depth, draws count quads of four 40-byte screen vertices
// each (x, y, z, rhw, diffuse, specular, two u, v pairs) with the states given,
// one upload into a 1600-vertex dynamic buffer and one draw per quad, then reads
// one pixel back to wait for the GPU. Gives the seconds from the clear to the
// read-back; the switches to its context and back are not counted.
double gpu_PlainQuadsDraw(GpuPlainQuads* q, const void* vertices, int count, const GpuPlainStates& states);
void gpu_PlainQuadsDestroy(GpuPlainQuads* q);
