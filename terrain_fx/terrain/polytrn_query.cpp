// Height, surface, shadow and segment queries over the loaded terrain.
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"

namespace {

// One world unit in 16.16 fixed point.
constexpr int32_t kUnit = 0x10000;
constexpr int64_t kSectorMask = 0x1FFFFFF; // 512 units

PolytrnData& T = polytrn_data;

// Sector index on one axis: clamped when mask is -16, wrapped when it is 0.
inline int64_t axisIndex(int64_t index, int32_t mask)
{
    // With -16 the indexes 0 to 15 have no masked bit set and pass through. 20 becomes 15 and -3
    // becomes 0.
    if (index & (int64_t)mask)
        return index < 0 ? 0 : 15;
    return index & 15;
}

// Sector value for a world x and a row position (-y), both 16.16.
inline uint32_t sectorAt(int64_t x, int64_t rowPos)
{
    // Sixteen fraction bits plus nine bits for 512 units make 25, so the shift yields the sector
    // number, rounded down for negative positions too.
    int64_t col = axisIndex((x >> 25) - T.originX, T.maskX);
    int64_t row = axisIndex((rowPos >> 25) - T.originY, T.maskY);
    return T.sectors[row][col];
}

// Lock pair of the quadrant holding array sample (i, j).
inline const int32_t* lockOf(int i, int j) { return T.locks[(i >= 512 ? 2 : 0) + (j >= 512 ? 1 : 0)]; }

// A locked axis wraps inside its own 512-sample half, an unlocked one runs across the whole array.
// After 511 comes 0 when locked and 512 when not; after 1023 comes 512 when locked and 0 when not.
inline int nextIndex(int k, int32_t lock) { return lock ? ((k + 1) & 511) + (k & 512) : (k + 1) & 1023; }
inline int prevIndex(int k, int32_t lock) { return lock ? ((k - 1) & 511) + (k & 512) : (k - 1) & 1023; }

// Samples are in 1/256 unit, so callers multiply by 256 to get 16.16.
inline int32_t D(int i, int j) { return T.depth[i * polytrn_ArraySide + j]; }

// Array row and column of a point in a sector of quadrant q.
inline void arrayCell(int32_t x, int32_t rowPos, uint32_t q, int* i, int* j)
{
    *j = ((x >> 16) & 511) + ((q & 2) ? 512 : 0);
    *i = ((rowPos >> 16) & 511) + ((q & 1) ? 512 : 0);
}

// Array cell under a point; false without a height array or where the sector has no terrain.
inline bool terrainCell(int32_t x, int32_t y, int* i, int* j)
{
    if (!T.depth)
        return false;
    // Array rows run against world y, so the row position is the negated y.
    int32_t ny = polytrn_Neg(y);
    uint32_t v = sectorAt(x, ny);
    if (!v)
        return false;
    arrayCell(x, ny, v - 1, i, j);
    return true;
}

// The a, b, << 7 interpolation over a 1024 x 1024 array, no locks.
int32_t arrayInterp(const uint16_t* a16, int64_t u, int64_t v)
{
    int i = (int)((v >> 16) & 1023), j = (int)((u >> 16) & 1023);
    int i1 = (i + 1) & 1023, j1 = (j + 1) & 1023;
    int64_t fx = u & 0xFFFF, fy = v & 0xFFFF;
    int64_t d00 = a16[i * 1024 + j], d10 = a16[i1 * 1024 + j];
    int64_t d01 = a16[i * 1024 + j1], d11 = a16[i1 * 1024 + j1];
    // Both columns are interpolated at double scale to keep one more bit, and the final factor is
    // therefore 128 instead of 256. Samples 100 and 102 halfway give 202, and 202 * 128 equals 101
    // * 256.
    int64_t a = 2 * d00 + (((d10 - d00) * fy) >> 15);
    int64_t b = 2 * d01 + (((d11 - d01) * fy) >> 15);
    return (int32_t)((a + (((b - a) * fx) >> 16)) * 128);
}

// Adds in unsigned arithmetic, so coordinates wrap at the ends of the range instead of overflowing
// a signed type.
inline int32_t wrapAdd(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

inline int64_t absv(int64_t v) { return v < 0 ? -v : v; }

// The walk shared by the fine (full-resolution samples) and the coarse
// (4-unit pyramid cells) segment test.
int segmentTest(const GameVector* from, const GameVector* to, GameVector* contact, int fine)
{
    // The walk runs in shifted coordinates, x + 1 and 1 - y, and the contact is converted back
    // with the same offsets. 64-bit values keep the sums from overflowing.
    int64_t ax = (int64_t)from->x + kUnit, ay = (int64_t)kUnit - from->y, az = from->z;
    int64_t dx = ((int64_t)to->x + kUnit) - ax;
    int64_t dy = ((int64_t)kUnit - to->y) - ay;
    int64_t dz = (int64_t)to->z - az;

    // Short segments test just their two ends, and touching the ground counts as clear here. This
    // branch also guarantees that n below is at least two units, so the division cannot be by
    // zero.
    if (absv(dx) < 2 * kUnit && absv(dy) < 2 * kUnit) {
        if (polytrn_GetHeightPoint(from->x, from->y) <= from->z && polytrn_GetHeightPoint(to->x, to->y) <= to->z)
            return 1;
        if (contact) {
            *contact = *from;
            // No step was taken: a refinement must not move the contact by an old one.
            T.lastStep[0] = T.lastStep[1] = T.lastStep[2] = 0;
        }
        return 0;
    }

    int64_t n = absv(dx) > absv(dy) ? absv(dx) : absv(dy);
    // The step is one unit along the longer axis when fine and four when coarse. For 8 units the
    // fine inv is 8192, which uses up the 65536 in 8 steps; the coarse one is 32768, giving 2
    // steps.
    int64_t inv = (fine ? (int64_t)1 << 32 : (int64_t)1 << 34) / n;
    int64_t sx = (dx * inv) >> 16, sy = (dy * inv) >> 16, sz = (dz * inv) >> 16;
    int64_t remaining = 65536;

    // Without height data the segment counts as blocked and the contact is not written.
    if (fine ? !T.depth : !T.mips)
        return 0;

    // Points at the first sample of the quadrant shown by a sector. Returns false for an empty
    // sector and leaves the pointers as they were, so they must not be read then.
    auto sectorBase = [&](int64_t px, int64_t py, const uint16_t** d16, const uint8_t** m8) {
        uint32_t v = sectorAt(px, py);
        if (!v)
            return false;
        uint32_t q = v - 1;
        if (fine)
            *d16 = T.depth + ((q & 1) ? 512 * 1024 : 0) + ((q & 2) ? 512 : 0);
        else
            *m8 = T.mipLevel[1] + 2 * (((q & 1) ? 128 * 256 : 0) + ((q & 2) ? 128 : 0));
        return true;
    };

    const uint16_t* d16 = nullptr;
    const uint8_t* m8 = nullptr;
    int64_t secX = ax >> 25, secY = ay >> 25;
    bool terrain = sectorBase(ax, ay, &d16, &m8);
    for (;;) {
        bool blocked;
        if (terrain) {
            int64_t lc = ax & kSectorMask, lr = ay & kSectorMask;
            int64_t ground;
            if (fine)
                ground = (int64_t)d16[((lr >> 16) & 511) * 1024 + ((lc >> 16) & 511)] * 256;
            else
                ground = (int64_t)m8[2 * (((lr >> 18) & 127) * 256 + ((lc >> 18) & 127))] * 32768;
            blocked = ground >= az;
        } else {
            // An empty sector has its ground at height zero.
            blocked = az < 1;
        }
        if (blocked) {
            if (contact) {
                contact->x = (int32_t)(uint32_t)(ax - kUnit);
                contact->y = (int32_t)(uint32_t)(kUnit - ay);
                contact->z = (int32_t)(uint32_t)az;
                // Kept for the refinement that may follow. The y part is in row direction,
                // opposite to world y.
                T.lastStep[0] = (int32_t)sx;
                T.lastStep[1] = (int32_t)sy;
                T.lastStep[2] = (int32_t)sz;
            }
            return 0;
        }
        ax += sx;
        ay += sy;
        az += sz;
        // The end is checked before the next sample is taken, so the start point is tested against
        // the ground and the end point is not.
        remaining -= inv;
        if (remaining < 1)
            return 1;
        // The sector is looked up again just when the walk crosses a border.
        if ((ax >> 25) != secX || (ay >> 25) != secY) {
            secX = ax >> 25;
            secY = ay >> 25;
            terrain = sectorBase(ax, ay, &d16, &m8);
        }
    }
}

} // namespace

// Bilinear height between the four samples around the point, or 0 where there is no terrain.
Fixed16 polytrn_GetHeight(Fixed16 x, Fixed16 y)
{
    int i, j;
    if (!terrainCell(x, y, &i, &j))
        return 0;
    int64_t fx = x & 0xFFFF, fy = polytrn_Neg(y) & 0xFFFF;
    int64_t gx = 0x10000 - fx, gy = 0x10000 - fy;
    // The weights are products of the fractions. Halfway along x and exactly on a row, w00 and w01
    // are both 0x8000 and the other two are 0.
    int64_t w00 = (gy * gx) >> 16, w01 = (gy * fx) >> 16;
    int64_t w10 = (fy * gx) >> 16, w11 = (fy * fx) >> 16;
    const int32_t* lock = lockOf(i, j);
    // The first lock value governs columns and the second rows. They decide whether a point at the
    // quadrant's edge blends with the neighbouring quadrant or with the opposite edge of its own.
    int j1 = nextIndex(j, lock[0]), i1 = nextIndex(i, lock[1]);
    int64_t h00 = (int64_t)D(i, j) * 256, h01 = (int64_t)D(i, j1) * 256;
    int64_t h10 = (int64_t)D(i1, j) * 256, h11 = (int64_t)D(i1, j1) * 256;
    uint32_t r = (uint32_t)((h00 * w00) >> 16) + (uint32_t)((h01 * w01) >> 16) + (uint32_t)((h10 * w10) >> 16) +
        (uint32_t)((h11 * w11) >> 16);
    return (Fixed16)r;
}

// Height of the sample at or before the point, without blending.
Fixed16 polytrn_GetHeightPoint(Fixed16 x, Fixed16 y)
{
    int i, j;
    return terrainCell(x, y, &i, &j) ? D(i, j) * 256 : 0;
}

// Reads the array directly, u along the columns and v along the rows, with no sector lookup, so
// the position wraps every 1024 units.
Fixed16 polytrn_GetArrayHeight(Fixed16 u, Fixed16 v)
{
    if (!T.depth)
        return 0;
    return arrayInterp(T.depth, u, v);
}

Fixed16 polytrn_GetCoarseHeight(Fixed16 x, Fixed16 y)
{
    if (!T.mips)
        return 0;
    // Moves the point by one 16-unit cell on both axes before the sector is chosen, so the sector
    // and the cell come from the same shifted position.
    int32_t xs = wrapAdd(x, -16 * kUnit);
    int32_t ys = wrapAdd(polytrn_Neg(y), -16 * kUnit);
    uint32_t v = sectorAt(xs, ys);
    if (!v)
        return 0;
    uint32_t q = v - 1;
    const uint8_t* m = T.mipLevel[3];
    int cx = ((xs >> 20) & 31) + ((q & 2) ? 32 : 0);
    int cy = ((ys >> 20) & 31) + ((q & 1) ? 32 : 0);
    int cx1 = (cx + 1) & 63, cy1 = (cy + 1) & 63;
    int32_t fx = (xs >> 12) & 255, fy = (ys >> 12) & 255;
    int32_t gx = 256 - fx, gy = 256 - fy;
    auto M = [&](int r, int c) { return (int32_t)m[2 * (r * 64 + c) + 1]; };
    int32_t sum = M(cy, cx1) * gy * fx + M(cy1, cx1) * fy * fx + M(cy, cx) * gx * gy + M(cy1, cx) * gx * fy;
    // The weights add up to 65536 and the cell's high byte is in half units, so halving the sum
    // gives 16.16: four bytes of 40 yield 20 units.
    return sum >> 1;
}

void polytrn_GetSlope(Fixed16 x, Fixed16 y, int32_t* gx, int32_t* gy)
{
    int i, j;
    // Where there is no terrain the outputs are not written, so callers must set them beforehand.
    if (!terrainCell(x, y, &i, &j))
        return;
    const int32_t* lock = lockOf(i, j);
    *gx = (D(i, nextIndex(j, lock[0])) - D(i, prevIndex(j, lock[0]))) * 64;
    *gy = (D(nextIndex(i, lock[1]), j) - D(prevIndex(i, lock[1]), j)) * 64;
}

int polytrn_GetSurface(Fixed16 x, Fixed16 y)
{
    if (!T.charmap)
        return TSD_DIRT;
    int32_t ny = polytrn_Neg(y);
    uint32_t v = sectorAt(x, ny);
    if (!v)
        return TSD_UNDERWATER;
    int i, j;
    arrayCell(x, ny, v - 1, &i, &j);
    // Converts a position in the 1024-unit array to a map cell. With a charShift of 8 the shift is
    // 2, and row 500 falls in map row 125.
    int s = 10 - T.charShift;
    int value = T.charmap[(i >> s) * T.charPitch + (j >> s)];
    // Tile records override the map, and the first match wins. A record covers 16 units from its x
    // upwards and from its y downwards, borders included.
    for (uint32_t k = 0; k < T.tileCount; ++k) {
        const TileRecord& r = T.tiles[k];
        if ((int64_t)r.x <= x && x <= (int64_t)r.x + 16 * kUnit && (int64_t)r.y - 16 * kUnit <= y && y <= (int64_t)r.y)
            return T.surfaceTable[r.cell];
    }
    return value;
}

// Reads the map by position alone, without a sector lookup. Without a map the density is 1.
int polytrn_GetFoliageDensity(Fixed16 x, Fixed16 y)
{
    if (!T.foliagemap)
        return 1;
    int s = 10 - T.foliageShift;
    int row = ((polytrn_Neg(y) >> 16) & 1023) >> s;
    int col = ((x >> 16) & 1023) >> s;
    return T.foliagemap[row * T.foliagePitch + col];
}

int32_t polytrn_GetShadow(Fixed16 x, Fixed16 y, Fixed16 z)
{
    if (!T.shadow)
        return 0;
    int32_t ny = polytrn_Neg(y);
    uint32_t v = sectorAt(x, ny);
    if (!v)
        return 0;
    uint32_t q = v - 1;
    // Moves the point into the quadrant its sector shows, 0x2000000 being 512 units.
    int64_t rowPos = (ny & kSectorMask) + ((q & 1) ? 0x2000000 : 0);
    int64_t colPos = (x & kSectorMask) + ((q & 2) ? 0x2000000 : 0);
    // How far the point lies below the shadow height, scaled so that 8 units give the full 65536.
    // 4 units below gives 32768, and a point above gives 0.
    int64_t level = ((int64_t)arrayInterp(T.shadow, colPos, rowPos) - z) >> 3;
    if (level < 0)
        return 0;
    return level > 65536 ? 65536 : (int32_t)level;
}

int polytrn_LineOfSight(const GameVector* from, const GameVector* to, GameVector* contact)
{
    return segmentTest(from, to, contact, 1);
}

int polytrn_Intersect(const GameVector* from, const GameVector* to, GameVector* contact)
{
    return segmentTest(from, to, contact, 0);
}

// Runs the fine test and then closes in on the surface from the contact it returned. Without a
// contact to improve, or with a clear segment, the first answer stands.
int polytrn_TraceSegment(const GameVector* from, const GameVector* to, GameVector* contact)
{
    int r = polytrn_LineOfSight(from, to, contact);
    if (r == 1 || !contact)
        return r;
    // A quarter of the last walk step, with y turned back to world direction. After a short
    // segment the steps are zero and the contact stays where it is.
    int32_t qx = T.lastStep[0] >> 2, qy = polytrn_Neg(T.lastStep[1]) >> 2, qz = T.lastStep[2] >> 2;
    GameVector p = *contact;
    auto back = [&] {
        p.x = wrapAdd(p.x, -qx);
        p.y = wrapAdd(p.y, -qy);
        p.z = wrapAdd(p.z, -qz);
    };
    auto forward = [&] {
        p.x = wrapAdd(p.x, qx);
        p.y = wrapAdd(p.y, qy);
        p.z = wrapAdd(p.z, qz);
    };
    // Backs out of the ground first, then advances until the point is no longer above it. The
    // limit of 9 quarter steps covers a little more than two walk steps and ends the search on
    // awkward ground.
    for (int k = 0; k < 9 && p.z < polytrn_GetHeight(p.x, p.y); ++k)
        back();
    for (int k = 0; k < 9 && p.z > polytrn_GetHeight(p.x, p.y); ++k)
        forward();
    // Moves towards the surface with halving steps. From a one-unit walk step the moves shrink
    // from 16384 to 128, which is 1/512 unit.
    for (int k = 0; k < 8; ++k) {
        if (p.z >= polytrn_GetHeight(p.x, p.y))
            forward();
        else
            back();
        qx >>= 1;
        qy >>= 1;
        qz >>= 1;
    }
    *contact = p;
    return 0;
}

// Tells whether a square of half side r touches a tile record. The second coordinate is a row
// position, so the records' y is negated to match. Touching borders count.
int polytrn_HasTileRecordNear(Fixed16 x, Fixed16 v, Fixed16 r)
{
    int64_t x0 = (int64_t)x - r, x1 = (int64_t)x + r;
    int64_t v0 = (int64_t)v - r, v1 = (int64_t)v + r;
    for (uint32_t k = 0; k < T.tileCount; ++k) {
        const TileRecord& t = T.tiles[k];
        int64_t c0 = t.x, c1 = (int64_t)t.x + 16 * kUnit;
        int64_t r0 = -(int64_t)t.y, r1 = r0 + 16 * kUnit;
        if (c0 <= x1 && x0 <= c1 && r0 <= v1 && v0 <= r1)
            return 1;
    }
    return 0;
}

uint32_t polytrn_GetColorRaw(Fixed16 x, Fixed16 y)
{
    if (!T.colorBlock)
        return 0;
    return T.colorBlock[((polytrn_Neg(y) >> 16) & 1023) * 1024 + ((x >> 16) & 1023)];
}

// Scales each colour channel by the terrain colour, where 128 means unchanged: 200 with 64 gives
// 100. Brighter results are clamped to 255, and the top byte passes through.
uint32_t polytrn_GetColor(Fixed16 x, Fixed16 y)
{
    uint32_t c = polytrn_GetColorRaw(x, y);
    uint32_t out = c & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t ch = (((c >> shift) & 255) * ((T.terrainColor >> shift) & 255)) >> 7;
        out |= (ch > 255 ? 255 : ch) << shift;
    }
    return out;
}

// The top byte is dropped, as the scaling uses the three colour channels alone.
void polytrn_SetVertexColor(uint32_t rgb) { T.terrainColor = rgb & 0xFFFFFF; }
