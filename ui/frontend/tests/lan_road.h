// The LAN road's two sides: the game hosted from the multiplayer menus by the whole program,
// driven step by step, and a LAN client that plays the protocol on its own link.
#pragma once

#include "foundation/platform/state.h"
#include "foundation/text/config.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "net/gmsg.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/wirelink.h"
#include "render/world/worldgfx.h"
#include "testsupport/program_road.h"
#include "testsupport/sdlinput.h"
#include "testsupport/tempdir.h"
#include "testsupport/testargs.h"
#include "testsupport/testnet.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/menulist.h"
#include "ui/frontend/mpmenu.h"
#include "ui/menulib/mnu.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"
#include "world/rounds/round.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lanroad {

inline constexpr const char* kPassword = "tide";
inline constexpr int32_t kWaits = 3000; // reruns of a waiting step before it gives up

// Progress, for a run by hand: SWA_ROAD_TRACE names a file the steps are appended to.
inline void trace(const std::string& s)
{
    if (const char* f = std::getenv("SWA_ROAD_TRACE"))
        if (FILE* o = std::fopen(f, "a")) {
            std::fprintf(o, "%s\n", s.c_str());
            std::fclose(o);
        }
}

using Link = std::unique_ptr<WlinkLink, void (*)(WlinkLink*)>;

// A horizontal distance in whole world units.
inline double units(int64_t dx, int64_t dy)
{
    return std::sqrt(static_cast<double>(dx) * static_cast<double>(dx) +
                     static_cast<double>(dy) * static_cast<double>(dy)) /
        65536.0;
}

inline int32_t readI32(const uint8_t* p)
{
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The joining side: a link and the protocol's queue, polled on the program's thread.
struct Joiner {
    enum class Step { idle, search, join, create, play };
    Step step = Step::idle;
    Link link{nullptr, nullptr};
    uint16_t port = 0;
    uint8_t session[16] = {};
    bool found = false, passworded = false, refused = false, admitted = false;
    std::unique_ptr<testnet::TestClient> client;
    bool sentLoaded = false, sentReady = false, sentCheck = false, inGame = false;
    size_t seen = 0;
    uint32_t readings = 0;
    int32_t lastJoin = -99;
    // The host's soldier as this client hears of him: his object index, the first and the
    // latest position his object data gave, and the rounds relayed as his.
    int32_t hostIndex = -1;
    int32_t heard = 0;
    GameVector firstSeen{}, lastSeen{};
    int32_t hostRounds = 0;
    // Deaths as this client hears of them: its own soldier's index (its roster row) and
    // the soldiers the host said were destroyed.
    int32_t ownIndex = -1;
    bool ownDeath = false, hostDeath = false, deathPoint = false;
    // A joiner in another process than the host's: it starts at once, every poll is a
    // game update, and the map's checks come from the host (its files are the same).
    bool remote = false;
    uint32_t crc1 = 0, crc2 = 0;
    // The name this client joins under and looks for in the roster as its own.
    const char* name = "Rook";
    // Every soldier this client hears of, by object index: the roster's slot and name for
    // him, the server's object data of him (the first and latest place, the latest record
    // whole) and his destruction.
    struct Soldier {
        int32_t slot = -1;
        std::string name;
        int32_t heard = 0;
        GameVector first{}, last{};
        std::vector<uint8_t> data;
        bool destroyed = false;
    };
    std::map<int32_t, Soldier> soldiers;
    bool slotZeroSoldier = false; // a roster row gave slot 0 a soldier
    // The player slots of the players' bodies that person records (messages 7 and 19) made.
    std::set<int32_t> bodySlots;
    int32_t indexOf(const char* who) const
    {
        for (const auto& [index, s] : soldiers)
            if (s.name == who)
                return index;
        return -1;
    }

    void queue(int32_t type, const void* payload, int32_t length) { client->send(type, 1, -1, payload, length); }
    template <class M> void queue(const M& m)
    {
        uint8_t buf[NETMSG_MAX_PAYLOAD];
        const int32_t n = gmsg_Write(buf, sizeof buf, m);
        if (n >= 0)
            queue(M::kType, buf, n);
    }
    void flush()
    {
        uint8_t packet[NETMSG_PACKET_MAX];
        const int32_t n = netmsg_BuildPacket(&client->queue(), packet, sizeof packet);
        const bool sent = n > 0 && wlink_Send(link.get(), 0, packet, static_cast<uint32_t>(n), false) == WLINK_OK;
        netmsg_PacketDone(&client->queue(), sent);
    }
    // The roster, object data and destructions of every soldier, kept apart from the
    // host-centred record below.
    void hear(const testnet::Received& r)
    {
        const auto n = static_cast<int32_t>(r.payload.size());
        if (r.type == SmRosterRow::kType) {
            SmRosterRow m{};
            if (gmsg_Read(r.payload.data(), n, &m) != 0 || m.person == 255)
                return;
            slotZeroSoldier = slotZeroSoldier || m.slot == 0;
            Soldier& s = soldiers[m.person];
            s.slot = m.slot;
            if (m.fields >= 0 && (m.fields & 1))
                s.name = m.name;
        } else if (r.type == SmDestroyed::kType) {
            SmDestroyed m{};
            if (gmsg_Read(r.payload.data(), n, &m) == 0)
                soldiers[m.index].destroyed = true;
        } else if (r.type == SmPerson::kType) {
            SmPerson m{};
            if (gmsg_Read(r.payload.data(), n, &m) == 0 && m.itemType != 0 && (m.flags & DCB_NETPLAYER))
                bodySlots.insert(m.playerSlot);
        } else if (r.type == SmFullRecord::kType) {
            SmFullRecord m{};
            if (gmsg_Read(r.payload.data(), n, &m) == 0 && m.present && (m.flags & DCB_NETPLAYER))
                bodySlots.insert(m.playerSlot);
        } else if (r.type == SmObjectData::kType) {
            SmObjectData m{};
            if (gmsg_Read(r.payload.data(), n, &m) != 0 || m.length < OBJDATA_HEADER + 12)
                return;
            Soldier& s = soldiers[m.data[0] | (m.data[1] << 8)];
            const GameVector p{readI32(m.data + 5), readI32(m.data + 9), readI32(m.data + 13)};
            if (s.heard++ == 0)
                s.first = p;
            s.last = p;
            s.data.assign(m.data, m.data + m.length);
        }
    }
    // What the host's messages ask of a client that plays by the protocol's order.
    void react()
    {
        for (; seen < client->got.size(); ++seen) {
            const testnet::Received& r = client->got[seen];
            const auto n = static_cast<int32_t>(r.payload.size());
            hear(r);
            if (r.type == SmVerdict::kType && !sentLoaded) {
                SmVerdict v{};
                if (gmsg_Read(r.payload.data(), n, &v) == 0 && v.verdict >= 1) {
                    queue(7, nullptr, 0); // the mission is loaded
                    sentLoaded = true;
                    trace("verdict");
                }
            } else if (r.type == 12 && sentLoaded && !sentReady) {
                queue(8, nullptr, 0); // ready for the objects
                sentReady = true;
                trace("world stream done");
            } else if (r.type == SmStart::kType && sentReady && !sentCheck) {
                CmMapCheck m{};
                if (remote) {
                    m.crc1 = crc1;
                    m.crc2 = crc2;
                } else {
                    worldgfx_GetMapCRCs(&m.crc1, &m.crc2); // the same files as the host's
                }
                queue(m);
                sentCheck = true;
                trace("start: map check sent");
            } else if (r.type == SmEntry::kType) {
                inGame = true;
                trace("entered");
            } else if (r.type == SmRosterRow::kType) {
                SmRosterRow m{};
                // Slot 0 is the host's own player; 255 names no soldier.
                if (gmsg_Read(r.payload.data(), n, &m) == 0 && m.person != 255) {
                    if (m.slot == 0)
                        hostIndex = m.person;
                    else if (std::strcmp(m.name, name) == 0)
                        ownIndex = m.person;
                }
            } else if (r.type == SmDestroyed::kType) {
                SmDestroyed m{};
                if (gmsg_Read(r.payload.data(), n, &m) == 0) {
                    ownDeath = ownDeath || (ownIndex >= 0 && m.index == ownIndex);
                    hostDeath = hostDeath || (hostIndex >= 0 && m.index == hostIndex);
                }
            } else if (r.type == SmDeathPoint::kType) {
                deathPoint = true;
            } else if (r.type == SmObjectData::kType && hostIndex >= 0) {
                SmObjectData m{};
                // A soldier's data: the 5-byte header {u16 index, u16 item, u8 flags}, then
                // his position as three i32 (on open ground, the world's).
                if (gmsg_Read(r.payload.data(), n, &m) == 0 && m.length >= OBJDATA_HEADER + 12 &&
                    (m.data[0] | (m.data[1] << 8)) == hostIndex) {
                    const GameVector p{readI32(m.data + 5), readI32(m.data + 9), readI32(m.data + 13)};
                    if (heard++ == 0)
                        firstSeen = p;
                    lastSeen = p;
                }
            } else if (r.type == SmRound::kType && hostIndex >= 0) {
                SmRound m{};
                if (gmsg_Read(r.payload.data(), n, &m) == 0 && m.shooter == hostIndex)
                    ++hostRounds;
            }
        }
    }
    void poll()
    {
        // About once a game update of the program's clock.
        if (port == 0 || (!remote && ++readings % 16 != 0))
            return; // no joiner on this road
        if (step == Step::idle && remote) {
            link = wlink_Open(0, pnet_Address(127, 0, 0, 1), port);
            if (!link)
                return;
            step = Step::search;
        }
        if (step == Step::idle) {
            if (state_GetCurrent() != &game_LoopState || !obj_Player || !net_State.hostFlag)
                return;
            link = wlink_Open(0, pnet_Address(127, 0, 0, 1), port);
            if (!link)
                return;
            step = Step::search;
            uint32_t recv = 0;
            net_GetRecvPort(&recv);
            trace("joiner search on " + std::to_string(port) + " cfg " + std::to_string(config_Block.mp_gameport) +
                  " host recv " + std::to_string(recv) + " conn " + std::to_string(game_StartSettings.connectionType));
        }
        // A join and a creation poll the link themselves: a poll here would take their answer
        // (a refusal, say) before they could give it.
        if (step != Step::join && step != Step::create)
            wlink_Poll(link.get());
        switch (step) {
        case Step::search:
            wlink_Enumerate(
                link.get(), net_AppId,
                [](const WlinkSessionInfo& s, void* ctx) {
                    auto* j = static_cast<Joiner*>(ctx);
                    std::memcpy(j->session, s.sessionId, 16);
                    j->passworded = (s.flags & 8) != 0;
                    j->found = true;
                },
                this);
            if (found) {
                wlink_StopEnumerate(link.get());
                step = Step::join;
                trace("joiner join");
            }
            break;
        case Step::join: {
            const int32_t r = wlink_Join(link.get(), session, net_AppId, refused ? kPassword : "reef");
            if (r != lastJoin)
                trace("join answer " + std::to_string(r));
            lastJoin = r;
            if (r == WLINK_BAD_PASSWORD)
                refused = true;
            else if (r == WLINK_OK) {
                step = Step::create;
                trace("joiner create");
            }
            break;
        }
        case Step::create: {
            const std::vector<uint8_t> data = testnet::joinRecord("", 0, 0, 1, 3);
            const uint32_t id =
                wlink_CreatePlayer(link.get(), name, data.data(), static_cast<uint32_t>(data.size()), 0);
            if (!id)
                break;
            admitted = true;
            client = std::make_unique<testnet::TestClient>(id);
            queue(CmJoinRequest{{1, 1, 1, 0, 6, 0}});
            step = Step::play;
            trace("joiner play");
            break;
        }
        case Step::play: {
            WlinkEvent kind;
            uint32_t sender = 0, player = 0;
            uint8_t buf[WLINK_PAYLOAD_MAX];
            uint32_t size = sizeof buf;
            while (wlink_Next(link.get(), &kind, &sender, &player, buf, &size)) {
                // The transport's 8-byte server notice is not a game packet.
                const bool notice = size == 8 && readI32(buf) == static_cast<int32_t>(NET_SERVER_NOTICE);
                if (kind == WlinkEvent::data && size <= sizeof buf && !notice)
                    client->receive(buf, static_cast<int32_t>(size));
                size = sizeof buf;
            }
            react();
            flush();
            break;
        }
        default:
            break;
        }
    }
};

struct Road : programroad::Road {
    Joiner joiner;
};
inline Road* g_road = nullptr;

inline void note(const std::string& s)
{
    g_road->log += s + "|";
    trace(s);
}

// Where the menus were at each step, for the report when something goes wrong.
inline void where()
{
    const StateHistoryEntry* e = state_GetHistoryEntry(state_GetHistoryIndex());
    g_road->detail += std::string(e ? e->menu : "?") + " [" + menus_Texts.gameStatus + "] ";
}

inline uint32_t tickCount()
{
    static const ScreenState* last = nullptr;
    if (state_GetCurrent() != last) {
        last = state_GetCurrent();
        g_road->detail += std::string("<") + (last ? last->name : "none") + " " + menus_Texts.gameStatus + "> ";
        trace(g_road->detail);
    }
    g_road->joiner.poll();
    return g_road->tick();
}

inline void sleepMs(uint32_t ms)
{
    g_road->joiner.poll();
    // A hosting game pauses every frame for its pacing: those pauses are the game's, not
    // the menus' (the menus' steps and their idle count stay out of them).
    if (state_GetCurrent() == &game_LoopState) {
        g_road->now += ms;
        return;
    }
    g_road->sleep(ms);
}

// A menu button of the script, pressed as the library presses it.
inline void press(const char* name)
{
    MnuButton* b = mnu_FindButton(name);
    if (b && b->onActivate.kind == MnuHandlerKind::Button)
        b->onActivate.fn.button(b, b->argument);
    else
        note(std::string("no button ") + name);
}

// A game step that runs again (up to kWaits times) until the condition holds; then notes.
inline void waitFor(Road& road, std::function<bool()> done, std::string yes, std::string no)
{
    road.gameSteps.push_back([&road, done, yes, no, waits = 0]() mutable {
        if (done()) {
            note(yes);
        } else if (++waits < kWaits) {
            --road.nextGame;
        } else {
            note(no);
        }
    });
}

// Game steps for a host whose W went down: some steps of running, then one shot (the left
// button) toward the middle of the window.
inline void addRunThenFire(std::vector<std::function<void()>>& g)
{
    programroad::addWaits(g, 12);
    g.push_back([] { sdlinput::key("W", false); });
    g.push_back([] { sdlinput::leftButton(true, 320, 240); });
    programroad::addWaits(g, 2);
    g.push_back([] { sdlinput::leftButton(false, 320, 240); });
}

// A soldier killed by the host's world with no shooter, as a mission's script kills.
inline void scriptedKill(dcb* p)
{
    if (!p || !p->event)
        return;
    p->hp = 0;
    LastHit* hit = round_GetLastHit();
    hit->damage = 0;
    hit->shooter = nullptr;
    p->event(p, OBJEV_HIT, 0);
}

// A free UDP port of the loopback address, so that parallel test programs do not meet.
inline uint16_t freePort()
{
    const PlatSocket probe = pnet_OpenUdp(pnet_Address(127, 0, 0, 1), 0);
    if (probe == PNET_NO_SOCKET)
        return 0;
    const uint16_t port = pnet_LocalPort(probe);
    pnet_Close(probe);
    return port;
}

// The main menu's multiplayer button, the host screen on the LAN, the first built-in
// mission with a password on the port, its start.
inline void hostFromMenus(Road& road, uint16_t port)
{
    road.menuSteps.push_back([] {
        where();
        press("multiplayer");
    });
    road.menuSteps.push_back([] {
        where();
        // The connection-type button, until it shows the LAN (the full build starts online).
        for (int i = 0; i < 2 && config_Block.mp_service != 2; ++i)
            press("bMPService");
        press("bMPHost");
    });
    road.menuSteps.push_back([port] {
        ConfigBlock& c = config_Block;
        c.mp_gameport = port;
        c.maxplayers = 4;
        c.mp_gametype = 0;
        c.dedicated = 0;
        std::snprintf(c.game_name, sizeof c.game_name, "Harbour");
        std::snprintf(c.game_password, sizeof c.game_password, "%s", kPassword);
        press("bHost_Mis0");
    });
    road.menuSteps.push_back([] {
        where();
        press("bHostStart");
    });
}

// A small file of the shared folder, written whole under another name and then renamed, so
// that the other process never reads half of it.
inline void share(const std::filesystem::path& folder, const char* name, const std::string& text)
{
    const std::filesystem::path to = folder / name, part = folder / (std::string(name) + ".part");
    {
        std::ofstream out(part, std::ios::binary);
        out << text;
    }
    std::error_code ec;
    std::filesystem::rename(part, to, ec);
}
inline std::string shared(const std::filesystem::path& folder, const char* name)
{
    std::ifstream in(folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline ClientSlot* otherPlayer()
{
    for (ClientSlot& s : server_Slots)
        if (s.index > 0 && s.inUse && s.state == SLOT_IN_GAME && s.player)
            return &s;
    return nullptr;
}

// The port and shared folder that a run started by startRun was given.
struct RunOptions {
    uint16_t port = 0;
    std::filesystem::path folder;
};

inline RunOptions runOptions()
{
    RunOptions o;
    const std::string port = testargs::value("swa_port");
    o.folder = testargs::value("swa_share");
    if (!port.empty())
        o.port = static_cast<uint16_t>(std::stoul(port));
    return o;
}

// Another run of this test program for one disabled test ("Suite.DISABLED_name"), given the
// port and the shared folder; its process id, or 0 or less when it could not start.
inline long startRun(const char* test, uint16_t port, const std::filesystem::path& folder)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + test;
    const std::string portArg = "--swa_port=" + std::to_string(port), shareArg = "--swa_share=" + folder.string();
    const char* argv[] = {self.c_str(),    filter.c_str(),   "--gtest_also_run_disabled_tests",
                          portArg.c_str(), shareArg.c_str(), nullptr};
    return plat_StartProcess(self.c_str(), argv);
}

} // namespace lanroad
