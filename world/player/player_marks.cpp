// The player's marks in the flag games and the waypoints that team-mates send.
#include "foundation/math/fmath.h"
#include "mission/session/game.h"
#include "terrain_fx/terrain/polytrn.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kWaypointItem = 6089;
constexpr int32_t kWaypointPool = 4;

// The listed object with an item of the team's id (any item for id 0) nearest the body.
void markNearest(int32_t wantedId)
{
    PlayerState& s = player_State;
    const dcb* body = obj_Player;
    const int32_t n = std::clamp(s.markedCount, 0, static_cast<int32_t>(PLAYER_MARKED_MAX));
    if (!body || n < 2)
        return;
    dcb* best = nullptr;
    // Distances are in whole units, and an object must be closer than this to count. Of two
    // equally near, the earlier in the list wins.
    int64_t bestDistance = 0x400000;
    for (int32_t i = 0; i < n; ++i) {
        dcb* o = s.markedList[i];
        if (!o || !o->item || !o->itemDef)
            continue;
        if (wantedId && o->itemDef->id != wantedId)
            continue;
        // Widened to 64 bits before subtracting, as positions far apart could overflow 32. The
        // shift drops the fraction: offsets of 3 and 4 units give a distance of 5.
        const int64_t dx = (int64_t(o->pos.pos.x) - body->pos.pos.x) >> 16;
        const int64_t dy = (int64_t(o->pos.pos.y) - body->pos.pos.y) >> 16;
        const int64_t d = std::llround(std::sqrt(double(dx * dx + dy * dy)));
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    }
    if (best)
        s.marked = best;
}

bool sameName(const char* a, const char* b)
{
    // The cast is needed because tolower is undefined for negative char values. When one name ends
    // first, the last comparison fails: "Base" and "Base2" differ.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

int32_t teamIndex() { return obj_Player ? obj_Player->team : 0; }

} // namespace

void player_MarkNearestTeamItem()
{
    const int32_t type = game_StartSettings.gameType;
    if (type != 7 && type != 8)
        return;
    // Indexed by team number, so team 3 looks for 4103. Entry 0 and teams out of range give 0,
    // which lets markNearest take any item.
    static constexpr int32_t kBases[5] = {0, 4098, 4100, 4103, 4102};
    const int32_t team = teamIndex();
    markNearest(team >= 1 && team <= 4 ? kBases[team] : 0);
}

void player_MarkNearestFlagItem()
{
    const int32_t type = game_StartSettings.gameType;
    if (type != 7 && type != 8)
        return;
    const int32_t team = teamIndex();
    markNearest(team == 2 ? 4091 : team == 1 ? 4093 : 0);
}

dcb* player_WaypointReceived(Fixed16 x, Fixed16 y, const char* name, dcb* sender)
{
    dcb* pool = dcb_Pools.pool[kWaypointPool];
    const int32_t index = items_FindById(kWaypointItem);
    ItemDef* item = index > 0 ? items_Get(index) : nullptr;
    if (!pool || !item)
        return nullptr;
    // The record is built in full before the pool is touched, so the search below compares names
    // already cut to the field's size. A long name thus still matches its earlier copy.
    dcb w{};
    w.item = uint32_t(index);
    w.itemDef = item;
    w.pos.pos = GameVector{x, y, polytrn_GetHeight(x, y)};
    std::snprintf(w.name, sizeof w.name, "%s", name && name[0] ? name : "Unknown");
    w.user = sender;
    w.missionValue = 3;
    w.team = 0;
    // The same sender's waypoint of that name at that spot is replaced.
    for (int32_t i = 0; i < DCB_POOL_SIZE[kWaypointPool]; ++i) {
        dcb& o = pool[i];
        if (o.item && o.user == sender && o.pos.pos.x == x && o.pos.pos.y == y && sameName(o.name, w.name)) {
            // Called before the record is wiped, while its contents are still there.
            dcb_ClearNew(&o);
            o = dcb{};
        }
    }
    // A separate pass after the replacement, so even a full pool has room when the same waypoint
    // is sent again.
    for (int32_t i = 0; i < DCB_POOL_SIZE[kWaypointPool]; ++i) {
        dcb& o = pool[i];
        if (o.item)
            continue;
        o = w;
        dcb_MarkNew(&o);
        // The player's own waypoint is added without a message.
        if (sender != obj_Player) {
            char line[96];
            std::snprintf(line, sizeof line, "Waypoint \"%s\" received from %s.", o.name, sender ? sender->name : "");
            msg_AddLine(line, 0xFFFFFFFFu);
        }
        return &o;
    }
    return nullptr;
}
