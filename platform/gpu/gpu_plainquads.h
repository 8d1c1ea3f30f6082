#pragma once
// A plain GL renderer of screen quads, the yardstick the device layer's cost is
// measured against: no state tracking, one tiny program, one buffer.

struct GpuPlainQuads;

// Its own hidden window and context of the given size; NULL when GL is missing.
GpuPlainQuads* gpu_PlainQuadsCreate(int width, int height);
// Draws count quads of four 40-byte screen vertices each (x, y, z, rhw, diffuse,
// specular, two u, v pairs), one upload and one draw per quad, then waits for the GPU.
void gpu_PlainQuadsDraw(GpuPlainQuads* q, const void* vertices, int count);
void gpu_PlainQuadsDestroy(GpuPlainQuads* q);
