#pragma once
// Numeric types shared by every subsystem of the game.
#include <cstdint>

using Fixed16 = int32_t;   // 16.16, 65536 = one world unit
using Fixed22 = int32_t;   // 10.22, 0x400000 = 1.0 (rotation elements, sine, cosine)
using BinAngle = uint32_t; // full turn = 2^32, wraps by overflow

struct GameVector {
    Fixed16 x, y, z;
};

// Row r holds m[r][0..2] (Fixed22 rotation) and m[r][3] (Fixed16 translation);
// row 3 is carried but not used by the game-matrix operations.
struct GameMatrix {
    int32_t m[4][4];
};

// Position, then angle0 (heading, about z), angle1 (about y), angle2 (about x).
struct Placement {
    GameVector pos;
    BinAngle ang[3];
};

// Float matrix as Direct3D takes it: row-major, a point is a row vector
// multiplied from the left, translation in m[3][0..2].
struct D3DMATRIX {
    float m[4][4];
};
