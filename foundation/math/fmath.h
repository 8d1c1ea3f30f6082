#pragma once
// Float maths in Direct3D's axes and conventions, and the exchange with the
// game's fixed-point axes: D3D (X, Y, Z) = game (-y, z, x) / 65536.
// Float matrices are row-major with row vectors, so they go to the device as
// they are. Main thread only: the functions that return a static result
// overwrite it on the next call of the same function.
#include "foundation/types.h"

#include <cstdint>

struct Quaternion {
    float x, y, z, w;
};

// Truncation toward zero as the C runtime does it, with values past the 32-bit
// range saturated (NaN gives 0) instead of undefined.
int32_t math_TruncToInt32(double v);

void math_GameToD3DMatrix(D3DMATRIX* out, const GameMatrix* g);
// Fourth row of the game matrix becomes zero; products truncate toward zero.
void math_D3DToGameMatrix(GameMatrix* out, const D3DMATRIX* d);
void math_GameToD3DVector(float out[3], const GameVector* v);
void math_D3DToGameVector(GameVector* out, const float in[3]);

void math_MatrixIdentityF(D3DMATRIX* out);
void math_MatrixTranslationF(D3DMATRIX* out, float x, float y, float z);
void math_MatrixRotationXF(D3DMATRIX* out, float radians);
void math_MatrixRotationYF(D3DMATRIX* out, float radians);
void math_MatrixRotationZF(D3DMATRIX* out, float radians);

// Affine a*b (fourth columns not read) into a static matrix.
const D3DMATRIX* math_MatrixMultiplyF(const D3DMATRIX* a, const D3DMATRIX* b);
// Affine inverse into a static matrix; the determinant is not tested.
const D3DMATRIX* math_MatrixInverseF(const D3DMATRIX* a);
// Reflection about the plane through point with unit normal, into a static matrix.
const D3DMATRIX* math_MatrixReflectF(const float point[3], const float normal[3]);
// D3D form of a game axis rotation (call with s negated); other axes: identity.
void math_MatrixAxisRotationF(D3DMATRIX* out, int32_t axis, Fixed22 c, Fixed22 s);

// World matrices of a placement; out gets the product, and the result is the
// static product of math_MatrixMultiplyF (equal to out).
const D3DMATRIX* math_PlacementToD3DMatrix(D3DMATRIX* out, const Placement* p);
const D3DMATRIX* math_PlacementToD3DMatrixScaled(D3DMATRIX* out, const Placement* p, uint32_t scale);
// Rotates about the placement's own position.
const D3DMATRIX* math_PlacementToD3DPivotMatrix(D3DMATRIX* out, const Placement* p);
// Static basis with columns right, up, forward; zero vectors where undefined.
const D3DMATRIX* math_DirectionToMatrixF(const float dir[3]);

// Fixed16 integers taken as floats without axis exchange; truncated results.
void math_TransformGameVectorF(const D3DMATRIX* m, const GameVector* in, GameVector* out);
void math_TransformPointF(const D3DMATRIX* m, const float in[3], float out[3]);
void math_RotateVectorF(const D3DMATRIX* m, const float in[3], float out[3]);
void math_TransformPoint4F(const D3DMATRIX* m, const float in[3], float out[4]);
void math_MatrixGetRow0(const D3DMATRIX* m, float out[3]);
void math_MatrixGetRow1(const D3DMATRIX* m, float out[3]);
void math_MatrixGetRow2(const D3DMATRIX* m, float out[3]);
void math_MatrixGetTranslationF(D3DMATRIX* m, float v[3]);
void math_MatrixSetTranslationF(D3DMATRIX* m, float v[3]);

// Quaternions and 3x3 matrices (row-major, row-vector form) for the cinematic camera.
Quaternion* math_QuatClear(Quaternion* q);
void math_QuatToMatrix3F(const Quaternion* q, float m[9]);
Quaternion* math_Matrix3ToQuatF(const float m[9], Quaternion* q);
// Not renormalised; nearly equal inputs are blended linearly.
void math_QuatSlerpF(const Quaternion* a, const Quaternion* b, float t, Quaternion* out);
void math_Matrix3MultiplyF(const float a[9], const float b[9], float out[9]);
void math_EulerDegToMatrix3F(float m[9], float first, float second, float third);
// Inverse of the above for second within +-90 degrees; null outputs are skipped.
void math_Matrix3ToEulerDegF(const float m[9], float* first, float* second, float* third);
// out may be a.
void math_Matrix3TransposeF(const float a[9], float out[9]);
void math_Matrix3ToMatrix4F(const float a[9], D3DMATRIX* out);
