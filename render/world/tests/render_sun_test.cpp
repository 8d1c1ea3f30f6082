// The sun's rays on an object: a person of the object's near list that stands
// on the way to the sun shades the rays it crosses; one aside shades none.
#include "render/world/render.h"
#include "world/classes/tests/ordnance_fixture.h"

namespace {

using ordtest::SKY;
using ordtest::U;

class SunRays : public ordtest::Ordnance {};

TEST_F(SunRays, a_near_person_on_the_way_to_the_sun_shades_the_rays_it_crosses)
{
    dcb* lit = at(ordtest::ID_SOLDIER, 0, 0, SKY, 1);
    EXPECT_EQ(render_ClearSunRays(lit), 4); // nothing near it
    // The rays climb two units for each unit toward -x: a person a unit off
    // stands in their way, one ten units to the side does not.
    dcb* shade = at(ordtest::ID_SOLDIER, -1, 0, SKY + 2, 2);
    shade->hp = 100;
    dcb* near[1] = {shade};
    lit->nearList = near;
    lit->nearCount = 1;
    EXPECT_LT(render_ClearSunRays(lit), 4);
    shade->pos.pos.y = 10 * U;
    EXPECT_EQ(render_ClearSunRays(lit), 4);
    lit->nearList = nullptr;
    lit->nearCount = 0;
}

} // namespace
