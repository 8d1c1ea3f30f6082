/*
 * Moves the mark through the flag targets of the player's team, and the team cursor through the
 * objects of pools 0 and 1. Both searches begin one past the current entry, wrap round and try
 * that entry last. A failed search leaves the mark alone but clears the team cursor.
 */
#include "mission/session/game.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"

#include <algorithm>

namespace {

bool isFlagTarget(const dcb* o, int32_t team)
{
    if (!o || !o->item || !o->itemDef)
        return false;
    switch (game_StartSettings.gameType) {
    case 7:
        return (team == 1 && o->itemDef->id == 4093) || (team == 2 && o->itemDef->id == 4091);
    case 5:
    case 6:
        // 3 - team turns team 1 into 2 and 2 into 1, so it works only for those two teams.
        return (o->itemDef->attrib & ATTR_SND) && (team == 1 || team == 2) && o->team == 3 - team;
    default:
        return false;
    }
}

} // namespace

void player_CycleFlagTarget(int32_t d)
{
    PlayerState& s = player_State;
    const int32_t n = std::clamp(s.markedCount, 0, static_cast<int32_t>(PLAYER_MARKED_MAX));
    if (n < 2 || !obj_Player)
        return;
    const int32_t team = obj_Player->team;
    // A mark that is not in the list leaves this at 0, so a forward search begins at entry 1.
    int32_t from = 0;
    for (int32_t i = 0; i < n; ++i)
        if (s.markedList[i] == s.marked)
            from = i;
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t i = d < 0 ? ((from - k) % n + n) % n : (from + k) % n;
        if (isFlagTarget(s.markedList[i], team)) {
            s.marked = s.markedList[i];
            return;
        }
    }
}

int32_t player_CycleTeamObject()
{
    PlayerState& s = player_State;
    constexpr int32_t kCount = DCB_POOL_SIZE[0] + DCB_POOL_SIZE[1];
    const dcb* body = obj_Player;
    // Treats the two pools as one row: indices past pool 0's size continue in pool 1. Null for an
    // index beyond the records in use.
    auto recordAt = [](int32_t i) -> dcb* {
        const int32_t pool = i < DCB_POOL_SIZE[0] ? 0 : 1;
        const int32_t n = pool ? i - DCB_POOL_SIZE[0] : i;
        return dcb_Pools.pool[pool] && n < dcb_Pools.count[pool] ? &dcb_Pools.pool[pool][n] : nullptr;
    };
    // Without a cursor, -1 makes the first index tried 0.
    int32_t cursor = -1;
    for (int32_t i = 0; i < kCount && s.teamCursor; ++i)
        if (recordAt(i) == s.teamCursor)
            cursor = i;
    for (int32_t k = 1; body && k <= kCount; ++k) {
        const int32_t i = (cursor + k) % kCount;
        dcb* o = recordAt(i);
        if (o && o->item && o->itemDef && o->team == body->team && (o->itemDef->attrib & ATTR_FO) &&
            !(o->flags & DCB_INACTIVE)) {
            s.teamCursor = o;
            return i;
        }
    }
    s.teamCursor = nullptr;
    return -1;
}
