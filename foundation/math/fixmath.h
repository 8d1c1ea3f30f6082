#pragma once
// Fixed-point maths of the simulation, bit for bit: Fixed22 rotations, Fixed16
// positions, BinAngle orientations, products in 64 bits. Main thread only.
//
// Matrices map p to R*p + t (column vectors); row 3 is left alone unless a
// function says otherwise. Vector transforms read all of the input before
// writing, so out may be the input; math_CrossFixed, math_MatrixInvertRigid and
// math_MatrixInverseScaled need out distinct from their inputs.
#include "foundation/types.h"

#include <cstdint>

constexpr int MATH_SIN_ENTRIES = 1281;

// Entry i = trunc(sin(i * 2pi/1024) * 4194304); filled by math_InitSinTable.
extern Fixed22 math_SinTable[MATH_SIN_ENTRIES];
// The same table seen from entry 256: cos step i = math_CosTable[i].
inline const Fixed22* const math_CosTable = math_SinTable + 256;

// The main random stream's state; the network code copies and sets it so that
// every machine draws the same spread for a round.
extern uint32_t math_RandomState;

// Fills the sine table; called once at start-up before any other maths.
void math_InitSinTable();
// Interpolated on the low 22 bits of the angle.
void math_SinCos(BinAngle a, Fixed22* sin, Fixed22* cos);
// Nearest table step, no interpolation (the last half step wraps to step 0).
void math_SinCosFast(BinAngle a, Fixed22* sin, Fixed22* cos);

// max + 11/32 mid + 1/4 min; callers pass absolute values, mid below 195225787.
int32_t math_ApproxLength(int32_t a, int32_t b, int32_t c);
int32_t math_ApproxDistance(const GameVector* p, const GameVector* q);
// In place to (just under) unit length; zero stays zero. Vectors under 181 units.
void math_NormalizeFixed(Fixed16* x, Fixed16* y, Fixed16* z);
void math_CrossFixed(GameVector* out, const GameVector* a, const GameVector* b);

// Construction: all 16 words written.
void math_MatrixIdentity(GameMatrix* m);
// Axis 0 = Rx, 1 = Ry, any other = Rz; zero translation.
void math_MatrixAxisRotation(GameMatrix* m, int32_t axis, Fixed22 c, Fixed22 s);
void math_MatrixTranslation(GameMatrix* m, Fixed16 x, Fixed16 y, Fixed16 z);

// out = a*b; out may be a or b. Row 3 of out is kept.
void math_MatrixMultiply(const GameMatrix* a, const GameMatrix* b, GameMatrix* out);
// Transposed rotation, negated (unrotated) translation: apply with math_TranslateThenRotate.
void math_MatrixInvertRigid(const GameMatrix* a, GameMatrix* out);
// Inverse of scale times a rotation (scale above 2048); word 15 becomes 0x400000.
void math_MatrixInverseScaled(const GameMatrix* a, GameMatrix* out, Fixed16 scale);

// Rz(angle0)*Ry(angle1)*Rx(angle2) with the position as translation; rows 0-2 only.
void math_AnglesToMatrix(GameMatrix* out, const Placement* p);
void math_AnglesToMatrixEx(GameMatrix* out, const Placement* p, Fixed16 scale);
void math_PlacementToMatrix(GameMatrix* out, const Placement* p);
// Inverse of math_AnglesToMatrix for angle1 within +-90 degrees.
void math_MatrixToAngles(Placement* out, const GameMatrix* m);
// m = m * Rz(a0)*Ry(a1)*Rx(a2): rotates in the matrix's own frame, keeps t.
void math_MatrixRotateAngles(GameMatrix* m, BinAngle a0, BinAngle a1, BinAngle a2);
void math_MatrixOrthonormalize(GameMatrix* m);

void math_TransformVector(const GameMatrix* m, const GameVector* in, GameVector* out);     // R*in + t
void math_RotateVector(const GameMatrix* m, const GameVector* in, GameVector* out);        // R*in
void math_TranslateThenRotate(const GameMatrix* m, const GameVector* in, GameVector* out); // R*(in + t)
void math_MatrixXAxis(const GameMatrix* m, GameVector* out);                               // first column as Fixed16

// 0..65535; three independent streams, all states 0 at program start.
int32_t math_Random();
int32_t math_Random2();
int32_t math_Random3();
void math_SeedRandom2(uint32_t state);
void math_SeedRandom3(uint32_t state);

// Names under which other modules call two of the operations above.
inline void math_MatrixFromAngleList(GameMatrix* m, BinAngle a0, BinAngle a1, BinAngle a2)
{
    math_MatrixRotateAngles(m, a0, a1, a2);
}
inline void math_TransformVectorT(const GameMatrix* m, const GameVector* in, GameVector* out)
{
    math_RotateVector(m, in, out);
}
