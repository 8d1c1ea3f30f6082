/*
 * Gives or takes a zone point for each playing client, and ends the game when a zone time reaches
 * the limit or the clock runs out. The scoring pass tests living players against the marker
 * objects; the two checks read the times held so far and pass server_EndGame the winning team, or
 * 0 for none.
 */
#include "foundation/rules/mprules.h"

#include <cmath>
#include <cstdint>

#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/score.h"
#include "net/server.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

namespace {

constexpr int32_t kZoneMarker = 6006;
constexpr int32_t kMarkerPool = 3;

// Inside when within the radius on both axes and in the ground plane; the first zone found decides.
bool inZone(const dcb* p)
{
    const dcb* pool = dcb_Pools.pool[kMarkerPool];
    if (!pool)
        return false;
    for (int32_t i = 0; i < DCB_POOL_SIZE[kMarkerPool]; ++i) {
        const dcb& m = pool[i];
        if (!m.item || !m.itemDef || m.itemDef->id != kZoneMarker)
            continue;
        // Widened to 64 bits because the difference of two 32-bit positions can overflow.
        const int64_t dx = static_cast<int64_t>(m.pos.pos.x) - p->pos.pos.x;
        const int64_t dy = static_cast<int64_t>(m.pos.pos.y) - p->pos.pos.y;
        const int64_t r = m.radius;
        if ((dx < 0 ? -dx : dx) > r || (dy < 0 ? -dy : dy) > r)
            continue;
        // Dividing the squares by 65536 makes the root come out in 1/256 units; times 256 it is
        // 16.16 again, like r. Offsets of 7 and 7 units give 2534 * 256 = 648704, inside a radius
        // of 10 units (655360).
        const double d2 = static_cast<double>(dx) * dx / 65536.0 + static_cast<double>(dy) * dy / 65536.0;
        if (std::llround(std::sqrt(d2)) * 256 <= r)
            return true;
    }
    return false;
}

// The limit is in minutes and the time in seconds: a limit of 2 is reached at 120.
bool reached(int32_t zoneTime) { return static_cast<int64_t>(zoneTime) >= static_cast<int64_t>(net_ZoneLimit) * 60; }

} // namespace

void mprules_ScoreZoneOccupants()
{
    const int32_t type = game_StartSettings.gameType;
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse || s.state != SLOT_IN_GAME || !s.player)
            continue;
        dcb* p = s.player;
        const bool dead = (p->flags & DCB_DEAD) != 0;
        const bool inside = !dead && inZone(p);
        score_Award(type, p, SCORE_IN_ZONE, nullptr, inside ? 1 : -1);
        s.inZone = inside ? 1 : 0;
    }
}

void mprules_CheckPlayerZoneLimit()
{
    for (const ClientSlot& s : server_Slots)
        if (s.inUse && s.state == SLOT_IN_GAME && reached(s.zoneTime))
            server_EndGame(0);
    if (game_RemainingTime == 0)
        server_EndGame(0);
}

void mprules_CheckTeamZoneLimit()
{
    for (int32_t team = 1; team <= 4; ++team)
        if (reached(net_TeamZoneTimes[team - 1])) {
            server_EndGame(team);
            return;
        }
    if (game_RemainingTime != 0)
        return;
    int32_t winner = 0;
    for (int32_t team = 1; team <= 4 && !winner; ++team) {
        bool ahead = true;
        // Only a strict lead wins: with 10, 50, 50, 5 the two 50s rule each other out and the
        // result stays 0.
        for (int32_t other = 1; other <= 4; ++other)
            if (other != team && net_TeamZoneTimes[team - 1] <= net_TeamZoneTimes[other - 1])
                ahead = false;
        if (ahead)
            winner = team;
    }
    server_EndGame(winner);
}
