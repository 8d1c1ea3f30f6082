// Arbitrary packets from one client slot of a running server, read by
// server_ProcessPacket and its message handlers. The other slots must keep their
// state, team and name whatever the packet says.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mission/session/game.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "net/server.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "testsupport/testnet.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

namespace {

uint32_t s_sender;

struct Kept {
    uint8_t state, inUse;
    int32_t team;
    char name[16];
};
Kept s_kept[SERVER_MAX_CLIENTS];

// One packet holding the messages, as a client's queue frames them.
std::vector<uint8_t> packet(const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& messages)
{
    NetMsgQueue q;
    netmsg_ResetQueue(&q, 0);
    for (const auto& m : messages)
        netmsg_Queue(&q, m.first, 1, -1, m.second.data(), static_cast<int32_t>(m.second.size()));
    std::vector<uint8_t> out(NETMSG_PACKET_MAX);
    const int32_t n = netmsg_BuildPacket(&q, out.data(), static_cast<int32_t>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

template <class M> std::pair<int32_t, std::vector<uint8_t>> msg(const M& m)
{
    std::vector<uint8_t> b(2048);
    const int32_t n = gmsg_Write(b.data(), static_cast<int32_t>(b.size()), m);
    b.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return {M::kType, b};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(fuzz_Folder("fuzz_server_packet"), fuzz_NetItems(), FuzzPools::made);

    net_MultiplayerGame = 1;
    net_OwnsSimulation = 1;
    net_LocalPlayerExists = 1;
    net_ConnectionType = 2;
    net_UpdateInterval = 6;
    game_StartSettings.multiplayer = 1;
    game_StartSettings.gameType = 1;
    game_StartSettings.playerLimit = 17;
    game_RemainingTime = -1;
    server_Init();
    testnet::install();
    server_SetupHostSlot("Host", 0, 0, 3);
    // Three clients: the fuzzed one in game, one in game on the other team, one loading.
    uint32_t ids[3];
    for (int32_t i = 0; i < 3; ++i) {
        ids[i] = testnet::addClient("Player" + std::to_string(i));
        server_Frame();
    }
    const uint8_t states[3] = {SLOT_IN_GAME, SLOT_IN_GAME, SLOT_LOADED};
    for (int32_t i = 0; i < 3; ++i) {
        ClientSlot* s = server_FindClientById(ids[i]);
        s->state = states[i];
        s->team = 1 + (i & 1);
        if (!s->player)
            s->player = fuzz_NetBody(s->team);
    }
    s_sender = ids[0];
    for (int32_t i = 0; i < SERVER_MAX_CLIENTS; ++i) {
        const ClientSlot& s = server_Slots[i];
        s_kept[i] = {s.state, s.inUse, s.team, {}};
        std::memcpy(s_kept[i].name, s.name, sizeof s_kept[i].name);
    }
    const ClientSlot* other = server_FindClientById(ids[1]);
    CmChat chat{};
    chat.kind = 2;
    std::strcpy(chat.text, "go");
    CmMapCheck check{};
    check.crc1 = 1;
    fuzz_SeedCorpus(*argc, *argv,
                    {packet({msg(CmPing{5, 1}), msg(chat)}),
                     packet({msg(CmReceiveFilter{static_cast<uint8_t>(other->index), 1}), msg(CmDoor{300, 1, 1})}),
                     packet({msg(CmJoinRequest{{1, 1, 1, 0, 6, 0}}), msg(check), msg(CmStartOver{1})}),
                     packet({msg(CmRosterAsk{3, 7}), msg(CmTeamChangeAsk{0}), msg(CmRemovedAsk{0, 0, 5})}),
                     packet({msg(CmFiredRound{}), msg(CmLoadall{0}), msg(CmPickUp{257})})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    ClientSlot* s = server_FindClientById(s_sender);
    if (!s)
        __builtin_trap();
    // Each input is a fresh packet stream from the same slot, in the same state.
    netmsg_ResetQueue(&s->queue, 1);
    s->state = SLOT_IN_GAME;
    // An exact-size copy, so a read one byte too far is caught.
    std::vector<uint8_t> p(data, data + size);
    server_ProcessPacket(p.data(), static_cast<int32_t>(p.size()), s_sender);
    for (int32_t i = 0; i < SERVER_MAX_CLIENTS; ++i) {
        const ClientSlot& o = server_Slots[i];
        if (&o == s)
            continue;
        if (o.inUse != s_kept[i].inUse || o.team != s_kept[i].team ||
            std::memcmp(o.name, s_kept[i].name, sizeof o.name) != 0 ||
            (o.state != s_kept[i].state && !(i == 0 && o.state == SLOT_WAITING)))
            __builtin_trap();
        netmsg_ResetQueue(&server_Slots[i].queue, i == 0 ? 5u : 1u); // what the handlers queued there
    }
    server_RoundsRecorded = 0;
    return 0;
}
