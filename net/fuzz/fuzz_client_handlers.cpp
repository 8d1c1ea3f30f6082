// Every client handler fed arbitrary payloads of its own type, on a joining machine
// with a roster, a local player and a few objects: nothing may read or write out of
// bounds, and the roster's lists must stay whole.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mission/session/game.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/roster.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_Folder("fuzz_client_handlers", true);
    fuzz_InitWorld(fuzz_Folder(), fuzz_NetItems(), FuzzPools::made);
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 0;
    net_LocalPlayerExists = 1;
    net_UpdateInterval = 6;
    obj_Player = fuzz_NetBody(1);
    fuzz_NetBody(2);
    client_Reset();
    client_SaveScores = 1;
    client_Roster = roster_Create(17, 16, 16);
    // First byte: the message type; the rest its payload.
    std::vector<std::vector<uint8_t>> seeds;
    for (int32_t type = 1; type <= 82; ++type)
        seeds.push_back({static_cast<uint8_t>(type), 0, 0, 0, 0, 1, 0, 2, 0});
    fuzz_SeedCorpus(*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const MsgHandlerRow* row = netmsg_FindHandler(&client_HandlerIndex, data[0]);
    if (!row)
        return 0;
    std::vector<uint8_t> payload(data + 1, data + size); // exactly the bytes, so overreads show
    row->handler(nullptr, payload.data(), static_cast<int32_t>(payload.size()));
    int32_t used = 0;
    for (RosterRow* r = client_Roster->used.first; r; r = r->next)
        ++used;
    if (used != client_Roster->used.count || client_Roster->used.count + client_Roster->free.count != 17)
        __builtin_trap();
    if (client_State.killCount > CLIENT_KILL_ROWS || client_State.reportCount > CLIENT_REPORT_ROWS)
        __builtin_trap();
    return 0;
}
