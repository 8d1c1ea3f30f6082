#include "world/view/target.h"

#include "world/objects/dcb.h"
#include "world/objects/ray.h"

int32_t target_ClearLineNear(dcb* object, dcb* other, const GameVector* from, const GameVector* to)
{
    if (!object)
        return 1;
    RaySegment s;
    if (ray_Init(&s, from, to) != 0)
        return 1;
    s.skip[0] = object;
    s.skip[1] = other;
    for (int32_t i = 0; object->nearList && i < object->nearCount; ++i) {
        dcb* near = object->nearList[i];
        if (near && near->item && !ray_TestObjectModel(near, 1, &s))
            return 0;
    }
    return 1;
}
