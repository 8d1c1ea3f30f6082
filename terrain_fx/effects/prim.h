#pragma once
// Caller vertices drawn through the shared primitive buffer of the world
// graphics, with the current material and transforms.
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
void prim_Draw(int32_t type, const PrimVertex* vertices, int32_t count);

// What prim_Draw was asked, newest last (at most PRIM_RING entries kept).
enum : uint32_t { PRIM_RING = 64 };
struct PrimCall {
    int32_t type, count;
    PrimVertex first; // the first vertex of the call
};
uint32_t prim_CallCount();
PrimCall prim_Call(uint32_t index); // oldest first
void prim_ClearCalls();
