#pragma once
// Caller vertices drawn through the shared primitive buffer of the world
// graphics (made by wake_CreateBuffers), with the caller's material, render
// states and transforms: nothing here sets them.
#include <cstdint>

// The 36-byte vertex of layout 0x2C2: position, diffuse and specular colour,
// two texture-coordinate pairs.
struct PrimVertex {
    float x, y, z;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};
static_assert(sizeof(PrimVertex) == 36, "primitive vertex is 36 bytes");

enum : uint32_t { PRIM_FVF = 0x2C2 };

// type 2 line list, 3 line strip, 4 triangle list, 5 triangle strip, 6 fan.
// The vertices are appended to the buffer (restarted with a discard when they
// do not fit). Nothing is drawn when the lock fails (more than 1024 vertices,
// no buffer), for another type, or with too few vertices for one primitive.
void prim_Draw(int32_t type, const PrimVertex* vertices, int32_t count);
// prim_Draw as a triangle fan (the HUD's entry point).
void prim_DrawFan(int32_t count, const PrimVertex* vertices);
