// The object-data unpackers over arbitrary payloads: the server's reader of a client's
// player data and the client's reader by object index. The objects' network state reads
// its fields without a bound test of its own, as the classes do, so the stream's padding
// is what keeps every read inside memory the reader was given.
#include <cstdint>
#include <vector>

#include "net/client.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

namespace {

uint32_t s_sink;

// Reads as many bytes as the header's flags say (up to 255), past the data or not.
int32_t greedyReader(ObjNetContext* c)
{
    for (uint32_t i = 0; i < c->flags; ++i)
        s_sink += c->cursor[i];
    c->cursor += c->flags;
    return 0;
}

dcb* s_player;

dcb* make(int32_t id)
{
    dcb t{};
    t.item = static_cast<uint32_t>(items_FindById(id));
    t.itemDef = items_Get(static_cast<int32_t>(t.item));
    t.playerSlot = -1;
    return dcb_Alloc(&t);
}

std::vector<uint8_t> payload(uint8_t which, int32_t index, int32_t id, uint8_t flags, size_t extra)
{
    std::vector<uint8_t> p{which,
                           static_cast<uint8_t>(index),
                           static_cast<uint8_t>(index >> 8),
                           static_cast<uint8_t>(id),
                           static_cast<uint8_t>(id >> 8),
                           flags};
    p.insert(p.end(), extra, 0x41);
    return p;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(fuzz_Folder("fuzz_objdata"),
                   {{"DUMMY", {"id 101000"}},
                    {"BODY", {"id 103001", "type person", "attrib: Aidata"}},
                    {"JEEP", {"id 103002", "type vehicle"}}},
                   FuzzPools::made);
    for (int32_t id : {3001, 3002})
        items_Get(items_FindById(id))->netState = greedyReader;
    s_player = make(3001);
    make(3002);
    server_Slots[1].inUse = 1;
    server_Slots[1].player = s_player;
    net_OwnsSimulation = 1;
    net_LocalPlayerExists = 1;
    const int32_t body = dcb_Index(s_player);
    fuzz_SeedCorpus(*argc, *argv,
                    {payload(0, body, 3001, 8, 8), payload(1, body + 1, 3002, 200, 3), payload(1, 9999, 1, 0, 0),
                     payload(0, body, 3002, 0, 0)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    // An exact-size copy, so a read one byte too far is caught.
    std::vector<uint8_t> p(data + 1, data + size);
    const int32_t n = static_cast<int32_t>(p.size());
    if (data[0] & 1)
        objdata_UnpackByIndex(p.data(), n);
    else
        objdata_UnpackFromClient(&server_Slots[1], p.data(), n);
    netmsg_ResetQueue(&client_Queue, 0); // the full-record requests it queued
    return 0;
}
