// The bird class "sgul": flocks that follow a leader. Its think runs on the
// host; clients only wait for the host's state.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

namespace {

constexpr int32_t kUnit = 0x10000;

int32_t mul22(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); }

bool living(const dcb* o) { return o->item && !(o->flags & DCB_DEAD) && o->hp > 0; }

// The bird's place among the living birds of its group and item, in pool order (0 = the leader).
int32_t flockPlace(const dcb* o, dcb** leader)
{
    dcb* pool = dcb_Pools.pool[1];
    int32_t before = 0;
    *leader = nullptr;
    for (int32_t i = 0; pool && i < dcb_Pools.count[1]; ++i) {
        dcb* b = &pool[i];
        if (b == o)
            break;
        if (living(b) && b->group == o->group && b->item == o->item) {
            if (!*leader)
                *leader = b;
            ++before;
        }
    }
    return before;
}

BinAngle headingTo(int32_t dx, int32_t dy)
{
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    return static_cast<BinAngle>(static_cast<int64_t>(a * 2147483648.0 / 3.14159265358979323846));
}

} // namespace

void objclass_SgulEvent(dcb* o, int32_t, int32_t)
{
    if (!o)
        return;
    if (!net_OwnsSimulation) {
        o->thinkDelay = 1024;
        return;
    }
    if (o->flags & DCB_DEAD) {
        o->thinkDelay = 1024;
        o->flags |= DCB_MOVED;
        return;
    }
    if (o->hp < 1) {
        o->flags |= 0x10c;
        cls_TargetSpeed(o) = 0;
        gull_Formation(o) = 0;
        o->thinkDelay = 1024;
        return;
    }
    dcb* leader = nullptr;
    const int32_t place = flockPlace(o, &leader);
    gull_Turning(o) = 0;
    if (place == 0 || !leader) {
        cls_TargetHeading(o) += 0x1000000u; // the leader circles
        cls_TargetSpeed(o) = 3 * kUnit;
        gull_Formation(o) = 0x400000;
    } else {
        const int32_t k = (place + 1) >> 1, s = (place & 1) ? -k : k;
        const int32_t vx = leader->velocity.x, vy = leader->velocity.y;
        const int32_t ax = leader->pos.pos.x + 16 * vx - o->pos.pos.x + 64 * (vy * s - vx * k);
        const int32_t ay = leader->pos.pos.y + 16 * vy - o->pos.pos.y - 64 * (vy * k + vx * s);
        const int32_t az = leader->pos.pos.z - o->pos.pos.z;
        gull_Formation(o) = gull_Formation(leader);
        // The approximate length takes the sizes of the components.
        const int32_t d = math_ApproxLength(std::abs(ax), std::abs(ay), std::abs(az));
        if (d < 3 * kUnit) {
            cls_TargetHeading(o) = leader->pos.ang[0];
            cls_TargetSpeed(o) = static_cast<uint32_t>(cls_Speed(leader) - cls_Speed(leader) / 64);
        } else {
            int64_t ts = int64_t(4) * d;
            if (ts > 6 * kUnit)
                ts = 6 * kUnit;
            BinAngle h = headingTo(ax, ay);
            const int32_t off = static_cast<int32_t>(h - o->pos.ang[0]);
            if (off > 0x40000000 || off < -0x40000000) {
                gull_Turning(o) = 1;
                for (int32_t n = 0; n < 2 && d < 4 * ts; ++n)
                    ts /= 2;
                if (d < 6 * kUnit)
                    ts = 0x6000;
                h = leader->pos.ang[0];
            }
            cls_TargetSpeed(o) = static_cast<uint32_t>(ts);
            cls_TargetHeading(o) = h;
        }
    }
    const int32_t target = static_cast<int32_t>(cls_TargetSpeed(o));
    int32_t& speed = cls_Speed(o);
    if (target > speed + 0x8000)
        speed += 0x8000;
    else if (target < speed - 0x8000)
        speed -= 0x8000;
    else
        speed = target;
    Fixed22 sn, cs;
    math_SinCosFast(o->pos.ang[0], &sn, &cs);
    o->velocity.x = mul22(speed, cs) >> 6;
    o->velocity.y = mul22(speed, sn) >> 6;
    o->flags |= DCB_MOVED;
    o->thinkDelay = 16;
}
