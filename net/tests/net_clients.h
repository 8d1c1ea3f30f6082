#pragma once
// Clients of the in-process transport that join a hosted game and talk to the server
// one message at a time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/text/errlog.h"
#include "net/gmsg.h"
#include "net/tests/net_world.h"
#include "platform/clock.h"
#include "testsupport/testnet.h"
#include "ui/input/msg.h"

namespace nettest {

using testnet::TestClient;

class Clients : public NetWorld {
protected:
    void SetUp() override
    {
        NetWorld::SetUp();
        host(1);
        msg_ClearAll();
    }
    void TearDown() override
    {
        errlog_Enable(0);
        plat_ReleaseTickCount();
        NetWorld::TearDown();
    }
    // A client whose join the server took; its slot in state 1, the verdict pending.
    TestClient& join(const char* name)
    {
        clients.emplace_back(std::make_unique<TestClient>(testnet::addClient(name)));
        server_Frame();
        return *clients.back();
    }
    // A client in game with a player body on the team.
    TestClient& player(const char* name, int32_t team)
    {
        TestClient& c = join(name);
        ClientSlot* s = slot(c);
        s->state = SLOT_IN_GAME;
        s->team = team;
        if (!s->player)
            s->player = make(kSoldier);
        s->player->team = static_cast<uint8_t>(team);
        s->player->flags |= DCB_NETPLAYER;
        return c;
    }
    ClientSlot* slot(const TestClient& c) { return server_FindClientById(c.id()); }
    // Sends one message in one packet and lets the server read it and answer.
    template <class M> void send(TestClient& c, const M& m)
    {
        uint8_t buf[2048];
        const int32_t n = gmsg_Write(buf, sizeof buf, m);
        ASSERT_GE(n, 0);
        c.send(M::kType, 1, -1, buf, n);
        c.flush();
        server_Frame();
    }
    void sendRaw(TestClient& c, int32_t type, std::vector<uint8_t> bytes)
    {
        c.send(type, 1, -1, bytes.data(), static_cast<int32_t>(bytes.size()));
        c.flush();
        server_Frame();
    }
    // The records of that type the client received since it last looked.
    template <class M> std::vector<M> got(TestClient& c)
    {
        c.pump();
        std::vector<M> v;
        for (const testnet::Received& r : c.got)
            if (r.type == M::kType) {
                M m{};
                if (gmsg_Read(r.payload.data(), static_cast<int32_t>(r.payload.size()), &m) == 0)
                    v.push_back(m);
            }
        return v;
    }
    int32_t count(TestClient& c, uint8_t type)
    {
        c.pump();
        return c.count(type);
    }
    std::vector<std::unique_ptr<TestClient>> clients;
};

} // namespace nettest
