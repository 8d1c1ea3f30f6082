#pragma once
// What the server benchmarks share: a world with one person class whose 40 bytes of class
// state are read as the classes read theirs, the session flags of a LAN game of 17 slots
// without a time limit, a player object for a client's slot with the object data its
// client sends, and the answers its client gives the server's challenges.
#include <cstdint>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "platform/clock.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

namespace benchserver {

constexpr int kClients = 16;
constexpr int kInterval = 6;
constexpr int kStateBytes = 40;
constexpr int kCharClass = 3;

inline uint32_t& sink()
{
    static uint32_t s = 0;
    return s;
}

inline int32_t readState(ObjNetContext* c)
{
    for (int i = 0; i < kStateBytes / 4; ++i) {
        sink() += static_cast<uint32_t>(c->cursor[0] | (c->cursor[1] << 8) | (c->cursor[2] << 16) |
                                        (static_cast<uint32_t>(c->cursor[3]) << 24));
        c->cursor += 4;
    }
    return 0;
}

// Heaps, files, the items and pools, and a hosted LAN game's flags; false when the world
// cannot be made.
inline bool start(TempDir& dir)
{
    mem_Init();
    mem_InitAux2();
    file_Init();
    dir.write("items.def",
              dkitems_Build({{"DUMMY", {"id 101000"}}, {"BODY", {"id 103001", "type person", "attrib: Aidata"}}}, 0));
    if (items_Load((dir.path / "items.def").c_str(), 0) != 1 || dcb_AllocPools() != 0)
        return false;
    world_Reset();
    items_Get(items_FindById(3001))->netState = readState;
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 1;
    net_ConnectionType = 2;
    net_UpdateInterval = kInterval;
    // A game without a time limit, as a mission start leaves it; 0 would be a game whose
    // time is up, ended by the first end check, after which the server sends no updates.
    game_RemainingTime = -1;
    game_StartSettings.multiplayer = 1;
    game_StartSettings.gameType = 1;
    game_StartSettings.playerLimit = 17;
    return true;
}

// The slot's player object, the slot in game; the object data (message 10) its client sends.
inline std::vector<uint8_t> placePlayer(ClientSlot* s)
{
    dcb body{};
    body.item = static_cast<uint32_t>(items_FindById(3001));
    body.itemDef = items_Get(static_cast<int32_t>(body.item));
    body.playerSlot = static_cast<int8_t>(s->index);
    s->player = dcb_Alloc(&body);
    server_SetClientState(s, SLOT_IN_GAME);
    const int32_t index = dcb_Index(s->player);
    std::vector<uint8_t> d = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), 3001 & 0xFF, 3001 >> 8, 0};
    d.resize(OBJDATA_HEADER + kStateBytes, 0x5A);
    return d;
}

// The answer a real client gives a challenge it received (its character class is the one
// its join asked for); false when the message asks for none.
inline bool answerChallenge(int32_t type, const uint8_t* payload, int32_t length, uint8_t* out, int32_t room,
                            int32_t* answerType, int32_t* answerLength)
{
    *answerType =
        client_AnswerChallenge(type, payload, length, kCharClass, plat_GetTickCount(), out, room, answerLength);
    return *answerType > 0;
}

inline void stop()
{
    server_Shutdown();
    items_Free();
    dcb_FreePools();
}

} // namespace benchserver
