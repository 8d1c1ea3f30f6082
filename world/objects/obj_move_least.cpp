#include "world/objects/obj_move.h"

#include "foundation/math/fixmath.h"

#include <cstdlib>

#include "world/objects/dcb.h"
#include "world/objects/ray.h"

// STANDIN(world3): the three lines are tested against the buildings' hulls only, not the near list.
int32_t obj_PathClearForWidth(dcb* person, const GameVector* from, const GameVector* to)
{
    if (from->x == to->x && from->y == to->y)
        return 0;
    Fixed16 ux = to->x - from->x, uy = to->y - from->y, uz = 0;
    while (std::abs(ux) >= 180 * 65536 || std::abs(uy) >= 180 * 65536) {
        ux /= 2;
        uy /= 2;
    }
    math_NormalizeFixed(&ux, &uy, &uz);
    const int64_t q = person ? person->radius / 4 : 0;
    const Fixed16 ox = static_cast<Fixed16>(ux * q >> 16), oy = static_cast<Fixed16>(uy * q >> 16);
    const Fixed16 shift[3][2] = {{-oy, ox}, {oy, -ox}, {0, 0}};
    dcb* buildings = dcb_Pools.pool[2];
    if (!buildings || dcb_Pools.count[2] == 0)
        return 1;
    for (const auto& s : shift) {
        GameVector a = {from->x + s[0], from->y + s[1], from->z}, b = {to->x + s[0], to->y + s[1], to->z};
        RaySegment seg;
        if (ray_Init(&seg, &a, &b) != 0)
            continue;
        seg.skip[0] = person;
        if (!ray_TestObjectModel(buildings, dcb_Pools.count[2], &seg))
            return 0;
    }
    return 1;
}
