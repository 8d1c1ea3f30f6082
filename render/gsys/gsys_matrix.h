#pragma once
// Full 4x4 float products and transposes of the drawing layer (row vectors,
// as the device takes them); the projection's fourth column counts, so the
// affine product of the float maths does not serve.
#include "foundation/types.h"

inline D3DMATRIX gsys_MatrixProduct(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float s = 0;
            for (int k = 0; k < 4; k++)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

inline D3DMATRIX gsys_MatrixTransposed(const D3DMATRIX& a)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a.m[j][i];
    return r;
}
