#pragma once
// Small missions with events, written by datakit and read by the game's own
// mission reader: a few persons and vehicles in groups, box and place markers.
#include "foundation/math/fixmath.h"
#include "mission/events/action.h"
#include "mission/events/event.h"
#include "mission/events/trigger.h"
#include "testsupport/mission.h"
#include "tools/datakit/bms_writer.h"

#include <vector>

namespace eventtest {

constexpr int32_t U = 65536;
constexpr int32_t kPerson = 1000, kVehicle = 2000, kBuilding = 3000, kBoxMarker = 6013, kPlaceMarker = 6088;

inline DkBmsObject object(int32_t item, uint32_t id, int8_t group, int32_t x = 0, int32_t y = 0, uint8_t team = 2)
{
    DkBmsObject r;
    r.itemId = item;
    r.missionId = id;
    r.group = group;
    r.team = team;
    r.x = x * U;
    r.y = y * U;
    return r;
}

inline DkBmsObject marker(int32_t item, int8_t box, int32_t x, int32_t y, int32_t z = 0, const char* name = "")
{
    DkBmsObject r;
    r.itemId = item;
    r.pathPoint = box; // a marker's box number
    r.x = x * U;
    r.y = y * U;
    r.z = z * U;
    r.markerText = name;
    return r;
}

inline DkBmsEvent event(std::vector<DkBmsTrigger> triggers, std::vector<DkBmsAction> actions, uint8_t flags = 0)
{
    DkBmsEvent e;
    e.flags = flags;
    e.triggers = std::move(triggers);
    e.actions = std::move(actions);
    return e;
}

inline DkBmsTrigger trig(int32_t kind, int32_t sub, int32_t a = 0, int32_t b = 0, int32_t t = 0, uint32_t flags = 0)
{
    DkBmsTrigger r;
    r.kind = kind;
    r.sub = sub;
    r.a = a;
    r.b = b;
    r.t = t;
    r.flags = flags;
    return r;
}

inline DkBmsAction act(int32_t type, int32_t sub, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                       int32_t e = 0)
{
    DkBmsAction r;
    r.type = type;
    r.sub = sub;
    r.op[0] = a;
    r.op[1] = b;
    r.op[2] = c;
    r.op[3] = d;
    r.op[4] = e;
    return r;
}

// A switch-setting action: its bit shows that the event's actions ran.
inline DkBmsAction setSwitch(int32_t n) { return act(5, 0, n, 1); }
inline bool switchOn(int32_t n) { return (game_StartSettings.missionSwitches >> n) & 1; }

// The test items with a place marker added.
inline std::vector<DkItem> eventItems()
{
    std::vector<DkItem> items = worldtest::testItems();
    items.push_back({"PLACE", {"id 106088", "type marker"}});
    return items;
}

class Events : public worldtest::World {
protected:
    void SetUp() override
    {
        worldtest::World::SetUp();
        math_InitSinTable();
        items_Free();
        dir.write("items.def", dkitems_Build(eventItems(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        world_Reset();
        event_PlayerActions = 0;
        game_StartSettings.missionSwitches = 0;
    }

public:
    // The mission with its events read; 1 when the reader took it.
    int32_t load(DkBmsMission& m, std::vector<DkBmsEvent> events)
    {
        m.eventList = std::move(events);
        const int32_t ok = loadMission(m);
        for (int32_t pool = 0; pool < 3; ++pool)
            for (int32_t i = 0; i < DCB_POOL_SIZE[pool]; ++i)
                if (dcb_Pools.pool[pool][i].item)
                    dcb_SetStartHitPoints(&dcb_Pools.pool[pool][i]);
        bms_SetupAllDcbs();
        group_CountMembers();
        return ok;
    }
    dcb* byId(uint32_t id) { return mission_FindInPools(id, 3); }
    MissionEvent& ev(uint32_t i) { return event_Blocks.events[i]; }
};

} // namespace eventtest
