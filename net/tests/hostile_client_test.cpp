// A server that holds against a hostile client: while honest clients play and answer
// every challenge, one client sends fuzzed, replayed, forged and flooding packets and
// fails real checks. The honest ones stay in play and in step and lose no reliable
// message; the hostile one is punted and dropped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/server_check.h"
#include "net/tests/net_clients.h"
#include "render/world/worldgfx.h"
#include "world/objects/dcb.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/charattr.h"
#include "world/weapons/weapon.h"

namespace {

using nettest::kSoldier;
using testnet::TestClient;

constexpr int32_t kHonest = 15; // with the hostile one the 16 places beside the host's own
constexpr int32_t kFrames = 3300;
constexpr int32_t kStanceEvery = 3;

template <class M> void queue(TestClient& c, const M& m)
{
    uint8_t buf[NETMSG_MAX_PAYLOAD];
    const int32_t n = gmsg_Write(buf, sizeof buf, m);
    ASSERT_GE(n, 0);
    int32_t reliable = 0, count = 0;
    gmsg_QueueArgs(M::kQueue, 1, &reliable, &count);
    c.send(M::kType, reliable, count, buf, n);
}

template <class M> bool read(const testnet::Received& r, M* m)
{
    return r.type == M::kType && gmsg_Read(r.payload.data(), static_cast<int32_t>(r.payload.size()), m) == 0;
}

// One playing client: it answers the server's challenges as the real client does, or
// (when lying) answers the weapon check wrong.
struct Player {
    std::unique_ptr<TestClient> client;
    std::string name;
    int32_t person = -1;
    size_t seen = 0;
    uint16_t nextStance = 0;
    bool lies = false;
    // Stance relays received: by sender's person, the commands seen.
    std::map<int32_t, std::vector<uint16_t>> stances;

    void answer()
    {
        TestClient& c = *client;
        c.pump();
        for (; seen < c.got.size(); ++seen) {
            const testnet::Received& r = c.got[seen];
            SmCharChallenge ch{};
            SmClockRequest clock{};
            SmWeaponChallenge weapon{};
            SmAmmoChallenge ammo{};
            SmStance stance{};
            if (read(r, &ch)) {
                ClientSlot* s = server_FindClientById(c.id());
                queue(c, CmCharCheck{charattr_Checksum(s ? s->charClass : 0, ch.value)});
            } else if (read(r, &clock)) {
                queue(c, CmClockAnswer{clock.value, plat_GetTickCount()});
            } else if (read(r, &weapon)) {
                const uint32_t want = weapon.index == 255 ? weapon_TableCrc() : weapon_DefCrc(weapon.index);
                CmWeaponCheck m{};
                m.index = weapon.index;
                m.value = (want ^ weapon.challenge) + (lies ? 1u : 0u);
                queue(c, m);
            } else if (read(r, &ammo)) {
                CmAmmoCheck m{};
                m.index = ammo.index;
                m.value = ammodef_CheckValue(ammo.index) ^ ammo.challenge;
                queue(c, m);
            } else if (read(r, &stance)) {
                stances[stance.person].push_back(stance.command);
            }
        }
    }
};

class Hostile : public nettest::Clients {
protected:
    void SetUp() override
    {
        nettest::Clients::SetUp();
        plat_HoldTickCount(100000);
    }
    // The item that players' bodies are made of.
    virtual int32_t bodyId() const { return kSoldier; }
    void play();
    // A client through join request and map check into the game; none when refused.
    void enter(Player& p, uint32_t crc1, uint32_t crc2)
    {
        p.client = std::make_unique<TestClient>(testnet::addClient(p.name));
        server_Frame();
        CmJoinRequest j{};
        const uint32_t words[6] = {1, 1, 1, 0, 6, 0};
        std::memcpy(j.word, words, sizeof words);
        queue(*p.client, j);
        p.client->flush();
        server_Frame();
        ClientSlot* s = server_FindClientById(p.client->id());
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->state, SLOT_WAITING) << p.name;
        if (!s->player)
            s->player = make(bodyId(), 20 + s->index);
        s->player->flags |= DCB_NETPLAYER;
        p.person = dcb_Index(s->player);
        CmMapCheck m{};
        m.crc1 = crc1;
        m.crc2 = crc2;
        queue(*p.client, m);
        p.client->flush();
        server_Frame();
    }
};

// What the hostile client sends each frame, drawn from a fixed stream.
class Attacker {
public:
    explicit Attacker(uint32_t seed)
        : rng_(seed)
    {}
    int32_t tried = 0;

    void attack(Player& h, int32_t frame, const std::vector<uint8_t>& honestPacket)
    {
        TestClient& c = *h.client;
        switch (frame % 8) {
        case 0: { // pure noise, up to an oversized datagram
            std::vector<uint8_t> d(pick(0, 9000));
            for (uint8_t& b : d)
                b = static_cast<uint8_t>(rng_());
            raw(c, d);
            break;
        }
        case 1: { // a plausible header with frames of any type and lying lengths
            std::vector<uint8_t> d = header(c.queue().packetSeq + pick(0, 3), c.queue().highestRecv);
            const int32_t frames = pick(1, 12);
            for (int32_t i = 0; i < frames; ++i) {
                d.push_back(static_cast<uint8_t>(pick(0, 255) & 0xE0));
                d.push_back(static_cast<uint8_t>(pick(0, 90)));
                const int32_t len = pick(0, 3000);
                d.push_back(static_cast<uint8_t>(len));
                d.push_back(static_cast<uint8_t>(len >> 8));
                d.push_back(static_cast<uint8_t>(rng_()));
                d.push_back(static_cast<uint8_t>(rng_()));
                for (int32_t k = pick(0, 40); k > 0; --k)
                    d.push_back(static_cast<uint8_t>(rng_()));
            }
            raw(c, d);
            break;
        }
        case 2: // an honest client's packet replayed as its own, then its own last one again
            if (!honestPacket.empty())
                raw(c, honestPacket);
            if (!last_.empty())
                raw(c, last_);
            break;
        case 3: { // forged sequences and acknowledgements
            static constexpr uint32_t kSeq[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u, 1u};
            std::vector<uint8_t> d = header(kSeq[pick(0, 4)], static_cast<uint32_t>(rng_()));
            raw(c, d);
            break;
        }
        case 4: { // messages out of their state and indices out of their tables
            CmJoinRequest j{};
            j.word[0] = 1;
            queue(c, j);
            queue(c, CmMapCheck{});
            CmFiredRound shot{};
            shot.shooter = static_cast<int16_t>(pick(-5, 32767));
            shot.weapon = static_cast<uint8_t>(pick(0, 255));
            shot.fireFlags = static_cast<uint8_t>(pick(0, 3));
            queue(c, shot);
            CmRosterAsk roster{};
            roster.slot = static_cast<uint8_t>(pick(17, 255));
            roster.mask = 7;
            queue(c, roster);
            CmDoor door{};
            door.building = static_cast<uint16_t>(pick(0, 65535));
            door.door = static_cast<uint8_t>(pick(0, 255));
            door.state = 1;
            queue(c, door);
            CmAmmoCheck ammo{};
            ammo.index = static_cast<uint8_t>(pick(0, 255));
            queue(c, ammo);
            CmTeamChangeAsk team{};
            team.index = static_cast<uint16_t>(pick(0, 65535));
            queue(c, team);
            send(c);
            break;
        }
        case 5: { // a flood of reliable frames in full datagrams, more than any queue holds
            for (int32_t k = 0; k < 12; ++k) {
                std::vector<uint8_t> d = header(c.queue().packetSeq, c.queue().highestRecv);
                for (int32_t i = 0; i < 120; ++i) {
                    const int32_t len = pick(0, 24);
                    d.push_back(NETMSG_F_RELIABLE | NETMSG_F_LEN8);
                    d.push_back(static_cast<uint8_t>(pick(2, 42)));
                    d.push_back(static_cast<uint8_t>(len));
                    const uint16_t rel = static_cast<uint16_t>(pick(1, 32000));
                    d.push_back(static_cast<uint8_t>(rel));
                    d.push_back(static_cast<uint8_t>(rel >> 8));
                    for (int32_t b = 0; b < len; ++b)
                        d.push_back(static_cast<uint8_t>(rng_()));
                }
                raw(c, d);
            }
            break;
        }
        default:
            send(c);
            break;
        }
    }

private:
    int32_t pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }
    static std::vector<uint8_t> header(uint32_t seq, uint32_t ack)
    {
        std::vector<uint8_t> d(8);
        for (int i = 0; i < 4; ++i) {
            d[i] = static_cast<uint8_t>(seq >> (8 * i));
            d[4 + i] = static_cast<uint8_t>(ack >> (8 * i));
        }
        return d;
    }
    // Sent as its own; a datagram that carries a sequence just ahead of its queue's moves
    // the queue past it, so that its own later packets are not taken for old ones.
    void raw(TestClient& c, const std::vector<uint8_t>& d)
    {
        testnet::sendToHost(c.id(), d.data(), static_cast<int32_t>(d.size()));
        ++tried;
        if (d.size() < 8)
            return;
        const uint32_t seq = d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24;
        uint32_t& next = c.queue().packetSeq;
        if (seq >= next && seq - next < NETMSG_SEQUENCE_STEP)
            next = seq + 1;
    }
    // A packet of its own queue; kept for replay.
    void send(TestClient& c)
    {
        uint8_t packet[NETMSG_PACKET_MAX];
        const int32_t n = netmsg_BuildPacket(&c.queue(), packet, sizeof packet);
        netmsg_PacketDone(&c.queue(), n > 0);
        if (n > 0) {
            last_.assign(packet, packet + n);
            raw(c, last_);
        }
    }
    std::mt19937 rng_;
    std::vector<uint8_t> last_;
};

// The sample mission as the game reads it: its items and "sample.bms", its persons and
// buildings in the world the honest clients play in; bodies are the sample's player body.
class SampleHostile : public Hostile {
protected:
    void SetUp() override
    {
        nettest::NetWorld::SetUp();
        loadSampleWorld();
        if (HasFatalFailure())
            return;
        host(1);
        msg_ClearAll();
        plat_HoldTickCount(100000);
    }
    int32_t bodyId() const override { return 4999; }
};

TEST_F(Hostile, honest_clients_play_on_while_the_hostile_one_is_punted) { play(); }

TEST_F(SampleHostile, honest_clients_play_the_sample_mission_while_the_hostile_one_is_punted)
{
    ASSERT_GT(dcb_Pools.count[0], 0); // the sample's persons stand in the world
    play();
}

void Hostile::play()
{
    uint32_t crc1 = 0, crc2 = 0;
    worldgfx_GetMapCRCs(&crc1, &crc2);
    std::vector<Player> honest(kHonest);
    for (int32_t i = 0; i < kHonest; ++i) {
        honest[i].name = "Honest" + std::to_string(i);
        enter(honest[i], crc1, crc2);
        ASSERT_EQ(server_FindClientById(honest[i].client->id())->state, SLOT_IN_GAME);
    }
    Player hostile;
    hostile.name = "Hostile";
    hostile.lies = true;
    enter(hostile, crc1, crc2);
    const uint32_t hostileId = hostile.client->id();
    Player second; // comes back under a new id with another map
    second.name = "Hostile2";

    Attacker attacker(20261228);
    std::vector<uint8_t> captured;
    int32_t honestSent = 0;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        for (int32_t i = 0; i < kHonest; ++i) {
            Player& p = honest[i];
            p.answer();
            if (frame % kStanceEvery == 0) {
                queue(*p.client, CmStance{p.nextStance++});
                ++honestSent;
            }
            // The first honest client's packets are kept for the hostile one to replay.
            if (i == 0) {
                uint8_t packet[NETMSG_PACKET_MAX];
                const int32_t n = netmsg_BuildPacket(&p.client->queue(), packet, sizeof packet);
                netmsg_PacketDone(&p.client->queue(), n > 0);
                if (n > 0) {
                    captured.assign(packet, packet + n);
                    testnet::sendToHost(p.client->id(), packet, n);
                }
            } else {
                p.client->flush();
            }
        }
        hostile.answer();
        attacker.attack(hostile, frame, captured);
        if (frame == kFrames / 2)
            enter(second, crc1 ^ 0x5A5A, crc2);
        if (second.client) {
            second.answer();
            attacker.attack(second, frame, captured);
        }
        server_Frame();
        plat_AdvanceTickCount(16);
    }
    // The last relays and acknowledgements settle.
    for (int32_t frame = 0; frame < 8; ++frame) {
        for (Player& p : honest) {
            p.answer();
            p.client->flush();
        }
        server_Frame();
        plat_AdvanceTickCount(16);
    }

    // Every honest client is in play, in step with the server, and had every stance
    // of every honest client relayed to it once, in order.
    int32_t delivered = 0;
    for (const Player& p : honest) {
        const ClientSlot* s = server_FindClientById(p.client->id());
        ASSERT_NE(s, nullptr) << p.name;
        EXPECT_EQ(s->state, SLOT_IN_GAME) << p.name;
        EXPECT_EQ(s->checks.kicked, 0) << p.name;
        EXPECT_EQ(s->queue.blocked, 0) << p.name;
        EXPECT_EQ(s->queue.highestRecv + 1, p.client->queue().packetSeq) << p.name;
        for (const Player& from : honest) {
            const auto it = p.stances.find(from.person);
            ASSERT_NE(it, p.stances.end()) << p.name << " from " << from.name;
            const std::vector<uint16_t>& v = it->second;
            ASSERT_EQ(v.size(), from.nextStance) << p.name << " from " << from.name;
            for (uint16_t n = 0; n < from.nextStance; ++n)
                ASSERT_EQ(v[n], n) << p.name << " from " << from.name;
            delivered += static_cast<int32_t>(v.size());
        }
    }
    // The hostile client was punted for its weapon answer and dropped; under its new id,
    // for its map. No honest player was punted.
    EXPECT_EQ(server_FindClientById(hostileId), nullptr);
    EXPECT_EQ(server_FindClientById(second.client->id()), nullptr);
    bool weaponPunt = false, mapPunt = false;
    int32_t punts = 0;
    for (int32_t n = 0; server_PuntAt(n); ++n, ++punts) {
        const PuntEntry* e = server_PuntAt(n);
        EXPECT_NE(std::strncmp(e->name, "Honest", 6), 0) << e->name << " punted for " << int(e->reason);
        weaponPunt |= std::strcmp(e->name, "Hostile") == 0 && e->reason == 21;
        mapPunt |= std::strcmp(e->name, "Hostile2") == 0 && e->reason == 9;
    }
    EXPECT_TRUE(weaponPunt);
    EXPECT_TRUE(mapPunt);

    std::string reasons;
    for (int32_t n = punts - 1; n >= 0; --n)
        reasons += " " + std::to_string(server_PuntAt(n)->reason);
    std::printf("[ figures  ] hostile packets tried %d, punts %d (reasons, oldest first:%s), honest messages sent %d, "
                "relays delivered %d\n",
                attacker.tried, punts, reasons.c_str(), honestSent, delivered);
    RecordProperty("hostile_packets", attacker.tried);
    RecordProperty("punts", punts);
    RecordProperty("honest_relays_delivered", delivered);
}

} // namespace
