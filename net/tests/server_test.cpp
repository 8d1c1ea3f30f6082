// The game server core: its slots and their states, joining and leaving through
// the transport's callbacks, team assignment, the frame in its fixed order with
// its timers and pacing, the sends and flushes, and the mission rotation.
#include "net/server.h"
#include "mission/events/event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text/config.h"
#include "foundation/text/errlog.h"
#include "net/netdrv.h"
#include "net/server_check.h"
#include "net/tests/net_world.h"
#include "testsupport/testnet.h"
#include "ui/input/msg.h"
#include "world/rounds/zone.h"

namespace {

using nettest::kSoldier;
using testnet::TestClient;

using nettest::notes;

// Names of the notes recorded since the last standin_Clear(), in the order they were made, so that
// a test can compare a whole frame's sequence.
std::vector<std::string> noteNames()
{
    std::vector<std::string> v;
    for (uint32_t i = 0; i < standin_Count(); ++i)
        v.push_back(standin_Get(i).name);
    return v;
}

class Server : public nettest::NetWorld {
protected:
    void TearDown() override
    {
        // Tests here turn the error log on and leave it on; switching it off at this point keeps
        // it from running on into the next test.
        errlog_Enable(0);
        nettest::NetWorld::TearDown();
    }
    // A client that joins and whose join the server takes in its next frame.
    uint32_t join(const char* name, std::vector<uint8_t> data = {})
    {
        // The transport only queues the join. The slot appears when the frame below handles it,
        // which also means that each join moves the frame counter on by one.
        const uint32_t id = testnet::addClient(name, std::move(data));
        server_Frame();
        return id;
    }
    // Null when no slot holds the id, as after a leave or a refused join, so tests check it before
    // they use the slot.
    ClientSlot* slot(uint32_t id) { return server_FindClientById(id); }
    // Every message the client has received of that type, as payloads.
    static std::vector<std::vector<uint8_t>> payloads(const TestClient& c, uint8_t type)
    {
        std::vector<std::vector<uint8_t>> v;
        for (const testnet::Received& r : c.got)
            if (r.type == type)
                v.push_back(r.payload);
        return v;
    }
};

// ---- start

TEST_F(Server, init_keeps_slot_0_for_the_hosts_own_client_and_clears_the_others)
{
    host();
    const ClientSlot& h = server_Slots[0];
    EXPECT_EQ(h.inUse, 1);
    EXPECT_EQ(h.local, 1);
    EXPECT_EQ(h.clientKind, 3);
    EXPECT_EQ(h.state, SLOT_WAITING);
    for (int32_t i = 1; i < SERVER_MAX_CLIENTS; ++i) {
        const ClientSlot& s = server_Slots[i];
        EXPECT_EQ(s.index, i);
        EXPECT_EQ(s.inUse, 0);
        EXPECT_EQ(s.state, SLOT_WAITING);
        // Packet numbers start at 1, so the first packet a client gets carries 1 and not 0; the
        // loopback test further down reads that number from the header.
        EXPECT_EQ(s.queue.packetSeq, 1u);
        EXPECT_EQ(s.queue.freeList.count, 256u);
        EXPECT_EQ(s.queue.owner, 1u);
    }
    EXPECT_EQ(h.queue.owner, 5u);
    EXPECT_EQ(net_State.playerAdded, &server_PlayerAddedCB);
    EXPECT_EQ(net_State.playerRemoved, &PlayerRemovedCB);
    EXPECT_EQ(net_State.sessionLost, &server_SessionLostCB);
    EXPECT_EQ(net_State.serverLeft, &server_ServerLeftCB);
    // A four-digit and a six-digit number. Only their ranges can be checked here, as no fixed
    // value is expected for either.
    EXPECT_GE(server_AppId, 1000);
    EXPECT_LE(server_AppId, 9999);
    EXPECT_GE(server_Key, 100000);
    EXPECT_LE(server_Key, 999999);
    EXPECT_EQ(server_ScoreBudget, 215);
    EXPECT_NE(server_Handlers.rows, nullptr);
}

struct HostPlaysCase {
    const char* what;
    int32_t multiplayer, dedicated, want;
};
class HostPlays : public Server, public ::testing::WithParamInterface<HostPlaysCase> {};
TEST_P(HostPlays, only_a_multiplayer_host_that_is_not_dedicated)
{
    const HostPlaysCase& c = GetParam();
    net_MultiplayerGame = c.multiplayer;
    game_StartSettings.dedicated = c.dedicated;
    // server_HostPlays is worked out inside server_Init, so both settings have to be in place
    // before the call.
    server_Init();
    EXPECT_EQ(server_HostPlays, c.want);
}
INSTANTIATE_TEST_SUITE_P(Cases, HostPlays,
                         ::testing::Values(HostPlaysCase{"single_player", 0, 0, 0},
                                           HostPlaysCase{"host_with_a_player", 1, 0, 1},
                                           HostPlaysCase{"dedicated", 1, 1, 0}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(Server, host_slot_in_single_player_takes_team_1_the_class_and_the_default_weapons)
{
    server_Init();
    // The host slot takes its net id from here, which is why h.netId is expected to be 0 in single
    // player and kHostId in the multiplayer test.
    net_State.serverId = 0;
    server_SetupHostSlot("Maverick", 5, 1, 2);
    const ClientSlot& h = server_Slots[0];
    EXPECT_STREQ(h.name, "Maverick");
    EXPECT_EQ(h.netId, 0u);
    EXPECT_EQ(h.team, 1);
    EXPECT_EQ(h.charClass, 2);
    EXPECT_EQ(h.spawn1, 5);
    EXPECT_EQ(h.spawn2, 1);
    EXPECT_EQ(h.checks.exempt & 4, 4);
    EXPECT_EQ(h.weaponCache[0], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(h.weaponCache + 1), "WPN_CAR15");
    EXPECT_EQ(h.weaponCache[33], 0);
}

TEST_F(Server, host_slot_in_multiplayer_keeps_its_team_and_class)
{
    // Set before host(), which builds slot 0 from these settings; in single player the team is 1
    // whatever the session asks for.
    game_StartSettings.team = 2;
    game_StartSettings.charClass = 4;
    host(1);
    EXPECT_EQ(server_Slots[0].team, 2);
    EXPECT_EQ(server_Slots[0].charClass, 4);
    EXPECT_EQ(server_Slots[0].netId, testnet::kHostId);
    EXPECT_EQ(game_StartSettings.team, 2); // the session's request is the team it got
}

// ---- joining and leaving

TEST_F(Server, join_takes_a_slot_and_tells_the_players_in_game)
{
    host(1);
    TestClient a(join("Alpha"));
    ClientSlot* sa = slot(a.id());
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->index, 1);
    EXPECT_EQ(sa->state, SLOT_JOINED);
    EXPECT_STREQ(sa->name, "Alpha");
    EXPECT_EQ(sa->team, 2); // the host's own slot is on team 1
    EXPECT_EQ(sa->checks.exempt & 1, 1);
    // Alpha must be in game before Bravo joins: the notice and the roster row checked below go to
    // players in the game.
    server_SetClientState(sa, SLOT_IN_GAME);

    const uint32_t b = join("Bravo");
    ASSERT_NE(slot(b), nullptr);
    EXPECT_EQ(slot(b)->team, 1); // one member on each team: team 1
    a.pump();
    const auto notices = payloads(a, 47);
    ASSERT_EQ(notices.size(), 1u);
    // The first byte tells the kind of notice, 1 for a join, where the leave test expects 2. The
    // name follows with its closing 0.
    EXPECT_EQ(notices[0], (std::vector<uint8_t>{1, 'B', 'r', 'a', 'v', 'o', 0, 1}));
    const auto rows = payloads(a, 67);
    ASSERT_EQ(rows.size(), 1u);
    // slot 2, no player object (255), parts 7: name, empty clan, team
    EXPECT_EQ(rows[0], (std::vector<uint8_t>{2, 255, 7, 'B', 'r', 'a', 'v', 'o', 0, 0, 1}));
}

TEST_F(Server, a_long_name_keeps_15_characters_and_a_missing_one_reads_null_ptr)
{
    host(1);
    const uint32_t id = join("ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(slot(id)->name, "ABCDEFGHIJKLMNO");
    testnet::state().toHost.push_back({testnet::Kind::joined, 555, {}}); // an id the transport cannot name
    server_Frame();
    ASSERT_NE(slot(555), nullptr);
    EXPECT_STREQ(slot(555)->name, "NULL ptr");
}

TEST_F(Server, the_slot_free_the_longest_is_taken)
{
    host(1);
    game_StartSettings.playerLimit = 4; // slots 1-3
    const uint32_t a = join("A"), b = join("B"), c = join("C");
    EXPECT_EQ(slot(a)->index, 1);
    EXPECT_EQ(slot(b)->index, 2);
    EXPECT_EQ(slot(c)->index, 3);
    // B's slot 2 is given up ten frames before A's slot 1. After five more frames slot 2 has been
    // free for about 15 frames and slot 1 for about 5, so D gets slot 2 although slot 1 has the
    // lower number.
    testnet::removeClient(b);
    frames(10);
    testnet::removeClient(a);
    frames(5);
    EXPECT_EQ(slot(join("D"))->index, 2);
    EXPECT_EQ(slot(join("E"))->index, 1);
}

TEST_F(Server, with_max_players_1_nobody_gets_a_slot)
{
    errlog_Enable(1);
    host(1);
    // The host's own slot 0 counts toward the limit, so 1 leaves no slot to give. The join is
    // logged and dropped, and the lookup by id finds nobody.
    game_StartSettings.playerLimit = 1;
    const uint32_t a = join("A");
    EXPECT_EQ(slot(a), nullptr);
    EXPECT_NE(nettest::fileText("_errlog.txt").find("PlayerAddedCB(): Unable to find empty slot!?"), std::string::npos);
}

TEST_F(Server, an_id_still_held_is_logged_and_its_old_player_removed_first)
{
    errlog_Enable(1);
    host(1);
    TestClient watcher(join("Watcher"));
    server_SetClientState(slot(watcher.id()), SLOT_IN_GAME);
    const uint32_t a = join("A");
    ClientSlot* old = slot(a);
    ASSERT_NE(old, nullptr);
    const int32_t oldIndex = old->index;
    dcb* body = make(kSoldier);
    // With a body attached, the removal has an object to free and a message 13 to send, which is
    // how the watcher learns of it.
    old->player = body;
    const int32_t bodyIndex = dcb_Index(body);
    watcher.pump();
    watcher.got.clear();

    // A second join under an id that never left, pushed straight into the host's queue. The old
    // player must go first, or two slots would answer to one id.
    testnet::state().toHost.push_back({testnet::Kind::joined, a, {}});
    server_Frame();
    EXPECT_NE(nettest::fileText("_errlog.txt").find("Addplayer(): error, old net ID found"), std::string::npos);
    EXPECT_EQ(body->item, 0u); // freed
    ASSERT_NE(slot(a), nullptr);
    EXPECT_NE(slot(a)->index, oldIndex); // the cleared slot has been free the shortest
    EXPECT_EQ(server_Slots[oldIndex].inUse, 0);
    watcher.pump();
    const auto removed = payloads(watcher, 13);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0],
              (std::vector<uint8_t>{static_cast<uint8_t>(bodyIndex), static_cast<uint8_t>(bodyIndex >> 8)}));
}

TEST_F(Server, join_data_gives_the_spawn_parameters_the_team_and_the_class)
{
    host(1);
    game_StartSettings.optionWord = 4; // a requested team is granted when it has no password
    // The record's arguments after the password are the two spawn parameters, the requested team
    // and the class; the distinct values 0x45, 1, 2 and 5 show that none is swapped with another.
    const uint32_t id = join("A", testnet::joinRecord("", 0x45, 1, 2, 5));
    const ClientSlot* s = slot(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->spawn1, 0x45);
    EXPECT_EQ(s->spawn2, 1);
    // Balancing against the host on team 1 would give team 2 as well, so it is teamFlag being 1
    // that shows the request itself was read.
    EXPECT_EQ(s->team, 2);
    EXPECT_EQ(s->teamFlag, 1);
    EXPECT_EQ(s->charClass, 5);
}

struct JoinDataCase {
    const char* what;
    std::vector<uint8_t> data;
    int32_t wantClass;
};
// Classes 0 and 7 fall back to 3 while 6 is kept. 0x106 must be judged at full width: cut to a
// byte first it would read 6 and pass as valid.
class JoinDataChecked : public Server, public ::testing::WithParamInterface<JoinDataCase> {};
TEST_P(JoinDataChecked, gives_the_default_class_when_it_names_none)
{
    host(1);
    const uint32_t id = join("A", GetParam().data);
    ASSERT_NE(slot(id), nullptr);
    EXPECT_EQ(slot(id)->charClass, GetParam().wantClass);
    // For the record that is too short, its bytes of 0x7F would show up here if any part were
    // used. A spawn value of 0 means it was ignored as a whole.
    EXPECT_EQ(slot(id)->spawn1, 0);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinDataChecked,
    ::testing::Values(JoinDataCase{"none", {}, 3}, JoinDataCase{"class_0", testnet::joinRecord("", 0, 0, 0, 0), 3},
                      JoinDataCase{"class_7", testnet::joinRecord("", 0, 0, 0, 7), 3},
                      JoinDataCase{"class_beyond_a_byte", testnet::joinRecord("", 0, 0, 0, 0x106), 3},
                      JoinDataCase{"too_short_to_read", std::vector<uint8_t>(19, 0x7F), 3},
                      JoinDataCase{"class_6", testnet::joinRecord("", 0, 0, 0, 6), 6}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(Server, a_configured_team_password_in_team_deathmatch_drops_the_request)
{
    host(1);
    game_StartSettings.optionWord = 4;
    std::strcpy(config_Block.red_password, "secret");
    const uint32_t id = join("A", testnet::joinRecord("", 0, 0, 1, 3));
    // config_Block is global, so the password is removed before the check; otherwise it would
    // still lock team 1 in the tests that follow.
    config_Block.red_password[0] = 0;
    EXPECT_EQ(slot(id)->team, 2); // balanced against the host's team 1, not the requested 1
}

TEST_F(Server, leave_frees_the_slot_removes_the_player_and_tells_the_others)
{
    host(1);
    TestClient watcher(join("Watcher"));
    ClientSlot* ws = slot(watcher.id());
    server_SetClientState(ws, SLOT_IN_GAME);
    const uint32_t a = join("Leaver");
    ClientSlot* s = slot(a);
    const int32_t index = s->index;
    dcb* body = make(kSoldier);
    s->player = body;
    const int32_t bodyIndex = dcb_Index(body);
    // The watcher has filter bits set against the leaver's slot. They must be cleared with it, or
    // the next client to take that slot would inherit them.
    ws->filter[index] = 3;
    watcher.pump();
    watcher.got.clear();

    testnet::removeClient(a);
    server_Frame();
    EXPECT_EQ(slot(a), nullptr);
    EXPECT_EQ(server_Slots[index].inUse, 0);
    // Clearing the slot must leave its index in place, as the index is the slot's position in
    // server_Slots and goes out in messages such as the freed roster row.
    EXPECT_EQ(server_Slots[index].index, index);
    EXPECT_EQ(body->item, 0u);
    EXPECT_EQ(ws->filter[index], 0);
    watcher.pump();
    ASSERT_EQ(payloads(watcher, 47).size(), 1u);
    EXPECT_EQ(payloads(watcher, 47)[0], (std::vector<uint8_t>{2, 'L', 'e', 'a', 'v', 'e', 'r', 0, 1}));
    ASSERT_EQ(payloads(watcher, 13).size(), 1u);
    EXPECT_EQ(payloads(watcher, 13)[0][0], static_cast<uint8_t>(bodyIndex));
    // The freed row: empty name and team 0.
    ASSERT_EQ(payloads(watcher, 67).size(), 1u);
    EXPECT_EQ(payloads(watcher, 67)[0], (std::vector<uint8_t>{static_cast<uint8_t>(index), 255, 7, 0, 0, 0}));
}

TEST_F(Server, an_unknown_leaver_is_logged_and_a_machine_that_does_not_host_admits_nobody)
{
    errlog_Enable(1);
    host(1);
    testnet::removeClient(999);
    server_Frame();
    EXPECT_NE(nettest::fileText("_errlog.txt").find("PlayerRemovedCB(): Unable to find player!?"), std::string::npos);
    // The callback is called directly while the machine does not own the simulation, and has to
    // return without taking a slot. The flag is restored before the checks so that later code runs
    // as host again.
    net_OwnsSimulation = 0;
    server_PlayerAddedCB();
    net_OwnsSimulation = 1;
    for (int32_t i = 1; i < SERVER_MAX_CLIENTS; ++i)
        EXPECT_EQ(server_Slots[i].inUse, 0);
}

// ---- team assignment

struct TeamCase {
    const char* what;
    int32_t multiplayer, gameType, numTeams;
    // Entries left out are null and are copied as empty strings, which means that the team has no
    // password.
    const char* passwords[4];
    uint32_t options;
    std::vector<int32_t> others; // teams of the other slots in use
    // Set for the host's own player, who keeps the requested team even where both teams are
    // locked.
    int32_t local;
    const char* joinText;
    int32_t requested;
    // A result of 1 means a team was given, 0 that the player could not be placed; in the second
    // case the slot's team must stay untouched.
    int32_t wantResult, wantTeam; // wantTeam -1: left as it was (7)
};
class Teams : public Server, public ::testing::WithParamInterface<TeamCase> {};
TEST_P(Teams, are_assigned_by_password_request_and_balance)
{
    const TeamCase& c = GetParam();
    net_MultiplayerGame = c.multiplayer;
    GameStartSettings& g = game_StartSettings;
    g.gameType = c.gameType;
    g.numTeams = c.numTeams;
    g.optionWord = c.options;
    for (int t = 0; t < 4; ++t)
        std::strcpy(g.teamPassword[t], c.passwords[t] ? c.passwords[t] : "");
    for (ClientSlot& s : server_Slots)
        s.inUse = 0;
    for (size_t i = 0; i < c.others.size(); ++i) {
        // The others sit from slot 10 on, clear of slot 3, which is the one being placed. All
        // slots were freed first, so the balance counts just these players.
        server_Slots[10 + i].inUse = 1;
        server_Slots[10 + i].team = c.others[i];
    }
    ClientSlot& s = server_Slots[3];
    s.index = 3;
    s.inUse = 1;
    s.local = static_cast<uint8_t>(c.local);
    // No case expects 7, so finding it afterwards proves that server_AssignTeam did not write the
    // team.
    s.team = 7;
    EXPECT_EQ(server_AssignTeam(&s, c.joinText, c.requested), c.wantResult);
    EXPECT_EQ(s.team, c.wantTeam < 0 ? 7 : c.wantTeam);
}
// Worked balance: others {1, 1, 3, 2} put 2, 1, 1 and 0 players on teams 1 to 4, so team 4 is
// chosen. With a password on team 4, teams 2 and 3 tie at one player and the lower number wins. A
// wrong password rules out the locked teams: with "a" and "b" set, the choice is between 3 and 4
// and falls on 3. In the modes where players stand alone, slot 3 gets team 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, Teams,
    ::testing::Values(
        TeamCase{"single_player", 0, 1, 2, {}, 0, {}, 0, nullptr, 2, 1, 1},
        TeamCase{"cooperative", 1, 2, 2, {}, 0, {}, 0, nullptr, 2, 1, 1},
        TeamCase{"deathmatch_alone", 1, 0, 2, {}, 0, {}, 0, nullptr, 1, 1, 8},
        TeamCase{"king_of_the_hill_alone", 1, 4, 2, {}, 0, {}, 0, nullptr, 1, 1, 8},
        TeamCase{"tenth_type_alone", 1, 9, 2, {}, 0, {}, 0, nullptr, 1, 1, 8},
        TeamCase{"password_of_team_2", 1, 1, 2, {"red", "blue"}, 0, {}, 0, "blue", 0, 1, 2},
        TeamCase{"wrong_password_only_team_1_has_one", 1, 1, 2, {"red"}, 0, {}, 0, "blu", 0, 1, 2},
        TeamCase{"wrong_password_only_team_2_has_one", 1, 1, 2, {nullptr, "blue"}, 0, {}, 0, "x", 0, 1, 1},
        TeamCase{"wrong_password_both_have_one", 1, 1, 2, {"red", "blue"}, 0, {}, 0, "green", 0, 0, -1},
        TeamCase{"four_teams_three_wrong", 1, 3, 4, {"a", "b", "c"}, 0, {}, 0, "z", 0, 0, -1},
        TeamCase{"four_teams_two_wrong_balanced_to_a_free_team", 1, 8, 4, {"a", "b"}, 0, {}, 0, "z", 0, 1, 3},
        TeamCase{"four_teams_only_for_tdm_tkoth_flagball", 1, 7, 4, {"a", "b"}, 0, {}, 0, "z", 0, 0, -1},
        TeamCase{"request_granted_without_password", 1, 1, 2, {}, 4, {1, 1}, 0, nullptr, 1, 1, 1},
        TeamCase{"request_ignored_without_the_option", 1, 1, 2, {}, 0, {1}, 0, nullptr, 1, 1, 2},
        TeamCase{"request_for_a_team_with_a_password", 1, 1, 2, {nullptr, "blue"}, 4, {}, 0, nullptr, 2, 1, 1},
        TeamCase{"balance_equal_goes_to_team_1", 1, 1, 2, {}, 0, {1, 2}, 0, nullptr, 0, 1, 1},
        TeamCase{"balance_to_the_smaller_team", 1, 1, 2, {}, 0, {1, 1, 2}, 0, nullptr, 0, 1, 2},
        TeamCase{"balance_four_teams_fewest_lowest_first", 1, 1, 4, {}, 0, {1, 1, 3, 2}, 0, nullptr, 0, 1, 4},
        TeamCase{"balance_four_teams_skips_a_password",
                 1,
                 1,
                 4,
                 {nullptr, nullptr, nullptr, "v"},
                 0,
                 {1, 1, 3, 2},
                 0,
                 nullptr,
                 0,
                 1,
                 2},
        TeamCase{"no_password_given_is_not_a_way_past_one", 1, 1, 2, {"red"}, 0, {2}, 0, nullptr, 0, 1, 2},
        TeamCase{"both_teams_locked_without_a_password", 1, 1, 2, {"red", "blue"}, 0, {}, 0, nullptr, 0, 0, -1},
        TeamCase{"the_hosts_player_keeps_its_team", 1, 1, 2, {"red", "blue"}, 0, {}, 1, nullptr, 2, 1, 2}),
    [](const auto& i) { return std::string(i.param.what); });

// ---- states

TEST_F(Server, set_client_state_tells_of_ready_and_of_entering_the_game)
{
    host(1);
    TestClient a(join("A")), b(join("B"));
    ClientSlot* sa = slot(a.id());
    ClientSlot* sb = slot(b.id());
    server_SetClientState(sb, SLOT_IN_GAME);
    server_Frame();
    b.pump();
    b.got.clear();

    server_SetClientState(nullptr, SLOT_READY);
    // A null slot and a state out of range are both ignored, so A is still in the joined state on
    // the next line.
    server_SetClientState(sa, 6);
    EXPECT_EQ(sa->state, SLOT_JOINED);
    server_SetClientState(sa, SLOT_READY);
    server_SetClientState(sa, SLOT_READY); // the current state: nothing again
    EXPECT_EQ(sa->state, SLOT_READY);
    server_Frame();
    a.pump();
    b.pump();
    // One message 20 despite two calls: setting the state a slot already has sends nothing. B gets
    // none, as it goes to the client that became ready.
    EXPECT_EQ(a.count(20), 1);
    EXPECT_EQ(b.count(20), 0);
    EXPECT_EQ(payloads(a, 20)[0].size(), 4u);

    server_SetClientState(sa, SLOT_IN_GAME);
    server_Frame();
    a.pump();
    b.pump();
    // Entering the game is told to both clients, the one entering included; byte 4 of the payload
    // is its slot index.
    ASSERT_EQ(b.count(74), 1);
    ASSERT_EQ(a.count(74), 1);
    const auto entered = payloads(b, 74)[0];
    ASSERT_EQ(entered.size(), 5u);
    EXPECT_EQ(entered[4], sa->index);
}

TEST_F(Server, clients_are_found_by_their_player_objects)
{
    host(1);
    const uint32_t id = join("A");
    dcb* body = make(kSoldier);
    slot(id)->player = body;
    EXPECT_EQ(server_FindClient(body), slot(id));
    EXPECT_EQ(server_GetClientWeaponSlots(body), &slot(id)->weapons);
    // A null object must find nobody, even with slots around that have no player object to compare
    // it with.
    EXPECT_EQ(server_FindClient(nullptr), nullptr);
    EXPECT_EQ(server_GetClientWeaponSlots(make(kSoldier)), nullptr);
}

// ---- the frame

// A multiplayer host with one client in game (slot 1).
class Frame : public Server {
protected:
    void SetUp() override
    {
        // After this the frame counter stands at 1, from the frame inside join(). Tests that count
        // from 0 call server_Init() again, which also empties the slots and so needs inGame() to
        // fill one by hand.
        Server::SetUp();
        host(1);
        client = join("A");
        server_SetClientState(slot(client), SLOT_IN_GAME);
    }
    // Runs frames up to (not including) frame n since the start, then frame n alone; its notes.
    std::vector<std::string> frameAlone(uint32_t n)
    {
        // Stops at frame n - 1: with the counter at 1 and n at 63 it runs 61 frames, clears the
        // notes and runs frame 63 alone. It cannot go back, so the numbers passed within a test
        // have to rise.
        while (server_FrameCount + 1 < n)
            server_Frame();
        standin_Clear();
        server_Frame();
        return noteNames();
    }
    uint32_t client = 0;
};

// Hands its argument back unchanged; called with an empty list it means that the frame is expected
// to leave no notes.
std::vector<std::string> withSlot(std::vector<std::string> v) { return v; }

TEST_F(Frame, runs_its_steps_in_their_order)
{
    game_StartSettings.gameType = 4; // the end-of-game check runs the zone rules
    // The frame counter started at the join's frame: frame 2 holds no timer.
    // Each frame also turns the mission events' rotation on by one quarter.
    for (uint32_t n : {2u, 63u, 311u, 435u}) {
        // Read before frameAlone(), which runs the frames leading up to n as well. From 2 to 63
        // that is 61 steps of a rotation that wraps at four, and 61 & 3 is 1.
        const uint32_t phase = event_RotationPhase;
        const uint32_t before = server_FrameCount;
        EXPECT_EQ(frameAlone(n), withSlot({})) << n;
        EXPECT_EQ(event_RotationPhase, (phase + (server_FrameCount - before)) & 3) << n;
    }
    // Switched on after the earlier frames, so the report due on the first frame was not sent. The
    // next falls 1861 frames after frame 1, at 1862, and is the single packet counted.
    net_ConnectionType = 1; // the online service: the report goes out
    testnet::state().rawPackets.clear();
    EXPECT_EQ(frameAlone(1862), withSlot({}));
    EXPECT_EQ(testnet::state().rawPackets.size(), 1u);
}

// Every frame ages the timed damage zones; every 435th empties the blast zones of list A.
TEST_F(Frame, ages_the_timed_zones_and_empties_the_blast_zones_on_its_timer)
{
    // Leaves the counter at 433, so the two single frames below are 434 and 435. Both zone lists
    // are emptied before the test adds one zone to each.
    frameAlone(433);
    dcb_ClearTimedZones();
    dcb_ResetBlastZones();
    const GameVector at{0, 0, 0};
    dcb_AddTimedDamageZone(&at, 65536, 1, 2, nullptr, 2);
    dcb_AddDamageZone(0, 0, 0, 65536, 0, 0, 0, 0);
    server_Frame(); // 434
    // After one frame both zones are still there. The timed one then goes by age and the one in
    // list A by the timer of frame 435, two separate causes that meet in the same frame.
    EXPECT_EQ(dcb_ZoneCount(ZONE_TIMED), 1);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), 1);
    server_Frame(); // 435
    EXPECT_EQ(dcb_ZoneCount(ZONE_TIMED), 0);
    EXPECT_EQ(dcb_ZoneCount(ZONE_LIST_A), 0);
}

TEST_F(Frame, reports_to_the_lobby_on_the_first_frame_after_start)
{
    net_ConnectionType = 1; // the online service: the reports go out
    // Restarts the timers, so that the next frame is the first after a start. The packet list is
    // cleared after it, and one report is expected at once.
    server_Init();
    std::vector<std::string>& sent = testnet::state().rawPackets;
    sent.clear();
    server_Frame();
    EXPECT_EQ(sent.size(), 1u);
    // The timer has 1861 frames to run from the first report: 1860 must send nothing and the next
    // one sends the second report.
    frames(1860);
    EXPECT_EQ(sent.size(), 1u);
    server_Frame(); // 1861 frames after the first report
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(Frame, a_multiplayer_client_runs_no_server_frame)
{
    net_OwnsSimulation = 0;
    const uint32_t before = server_FrameCount;
    standin_Clear();
    server_Frame();
    // The counter still moves on a client machine; the rest of the frame is skipped, which shows
    // as an empty list of notes.
    EXPECT_EQ(server_FrameCount, before + 1);
    EXPECT_TRUE(noteNames().empty());
    net_OwnsSimulation = 1;
}

TEST_F(Frame, per_client_updates_follow_the_update_interval_while_the_63_frame_timers_do_not)
{
    // Set ahead of server_Init so that the interval holds from the first frame counted. 12 does
    // not divide 63, which keeps the two kinds of timer apart.
    net_UpdateInterval = 12;
    server_Init(); // timers from 0
    ClientSlot& s = inGame(1);
    s.player = make(kSoldier);
    game_StartSettings.gameType = 4;  // the end-of-game check runs the zone rules
    dcb& zone = dcb_Pools.pool[3][0]; // a zone around the player
    zone.item = static_cast<uint32_t>(items_FindById(nettest::kZone));
    zone.itemDef = items_Get(static_cast<int32_t>(zone.item));
    // The zone is centred on the player, so it is certain to count as inside as soon as the rules
    // run; what the test measures is when they run.
    zone.pos = s.player->pos;
    zone.radius = 5 * 65536;
    const uint32_t before = s.queue.packetSeq;
    const uint32_t phase = event_RotationPhase;
    standin_Clear();
    frames(62);
    EXPECT_EQ(s.inZone, 0);
    server_Frame(); // the zone rules run at frame 63
    EXPECT_EQ(s.inZone, 1);
    // One status packet each at frames 12, 24, 36, 48, 60.
    EXPECT_EQ(s.queue.packetSeq - before, 5u);
    EXPECT_EQ(event_RotationPhase, (phase + 63) & 3); // the events' rotation turned every frame
}

TEST_F(Frame, the_start_delay_counts_down_once_a_second_and_holds_the_mission_events)
{
    server_Init();
    server_StartDelay = 2;
    // Given another value than its twin so that the two countdowns can be told apart: both lose
    // one a second, 2 to 1 and 33 to 32.
    server_StartDelayTwin = 33;
    const uint32_t phase = event_RotationPhase;
    // One frame short of two seconds at 63 frames each. The delay fell from 2 to 1 at frame 63 and
    // reaches 0 at frame 126.
    frames(125);
    EXPECT_EQ(server_StartDelay, 1);
    EXPECT_EQ(server_StartDelayTwin, 32);
    EXPECT_EQ(event_RotationPhase, phase); // held
    server_Frame(); // frame 126: the delay ends before the events' step
    EXPECT_EQ(server_StartDelay, 0);
    // Just one step from the held phase: the events move in the very frame that ends the delay,
    // because the countdown comes before them in the frame.
    EXPECT_EQ(event_RotationPhase, (phase + 1) & 3);
}

TEST_F(Server, in_single_player_the_start_delay_is_0_and_events_run_every_frame)
{
    server_Init();
    server_StartDelay = 0;
    for (int32_t i = 0; i < 16; ++i) {
        const uint32_t phase = event_RotationPhase;
        frames(1);
        ASSERT_EQ(event_RotationPhase, (phase + 1) & 3) << i;
    }
    // Sixteen frames have run, so 47 more reach the first one-second step at frame 63. In single
    // player that step sets both delays to 0 outright; counting down would leave 4.
    server_StartDelay = server_StartDelayTwin = 5;
    frames(47); // frame 63
    EXPECT_EQ(server_StartDelay, 0);
    EXPECT_EQ(server_StartDelayTwin, 0);
}

TEST_F(Frame, a_player_dead_for_361_seconds_in_game_is_punted_with_reason_7_and_kicked)
{
    server_Init();
    ClientSlot& s = inGame(2);
    s.player = make(kSoldier);
    s.player->flags |= DCB_DEAD;
    // The dead time is counted in steps of 63 frames. After 360 of them the count is 360 and
    // nothing happens yet; the punt comes with step 361, on the last of its 63 frames.
    for (int32_t second = 0; second < 360; ++second) {
        frames(63);
        // No client stands behind the slot: its challenges are answered here.
        s.checks.attribOutstanding = s.checks.timestampOutstanding = 0;
    }
    EXPECT_EQ(s.deadSeconds, 360);
    frames(62);
    // Checked one frame before the limit, so the reason 7 below can only come from the frame
    // between the two checks.
    EXPECT_EQ(server_LastPunt()->reason, 0);
    server_Frame();
    EXPECT_EQ(server_LastPunt()->reason, 7);
    EXPECT_EQ(server_PuntAt(0), nullptr); // kept as the last punt only
    EXPECT_EQ(s.checks.kicked, 1);
    // Alive again, the count returns to 0.
    s.player->flags &= ~DCB_DEAD;
    frames(63);
    EXPECT_EQ(s.deadSeconds, 0);
}

struct EndCase {
    const char* what;
    int32_t multiplayer, replay, autoNext;
    int32_t want;
};
class EndDelay : public Server, public ::testing::WithParamInterface<EndCase> {};
// A delay of 3 runs out in the third frame and writes the end code once: 4 to replay, 3 to go on,
// and 3 as well when the next game is automatic, whatever the replay setting. Single player leaves
// the code at 0.
TEST_P(EndDelay, ends_in_the_code_of_the_replay_setting)
{
    const EndCase& c = GetParam();
    server_Init();
    net_MultiplayerGame = c.multiplayer;
    game_StartSettings.replay = c.replay;
    server_AutoNextGame = c.autoNext;
    server_GameOver = 1;
    server_EndDelay = 3;
    frames(2);
    EXPECT_EQ(game_EndCode, 0);
    server_Frame();
    EXPECT_EQ(game_EndCode, c.want);
    // Reset by hand, so that a second write in the frames that follow would be seen.
    game_EndCode = 0;
    frames(5);
    EXPECT_EQ(game_EndCode, 0); // once
}
INSTANTIATE_TEST_SUITE_P(Cases, EndDelay,
                         ::testing::Values(EndCase{"replay", 1, 1, 0, 4}, EndCase{"no_replay", 1, 0, 0, 3},
                                           EndCase{"auto_next", 1, 1, 1, 3}, EndCase{"single_player", 0, 1, 0, 0}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(Frame, every_second_rolls_the_meters_and_counts_the_slots_down)
{
    server_Init();
    ClientSlot& s = inGame(1);
    // Four countdowns with different starts: 2 goes to 1, 1 to 0 and 3 to 2, while the negative
    // protection time is brought up to 0 instead of falling further.
    s.respawnWait = 2;
    s.spawnProtect = -4;
    s.medicWait = 1;
    s.spareCountdown = 3;
    frames(62);
    // Added after 62 frames, inside the second that the next frame closes. The roll moves the
    // bytes into the period total and sets the running count back to 0; the total is checked with
    // "at least" as the slot may have sent packets of its own.
    netmeter_AddSent(&s.queue.meter, 500); // bytes of this second
    EXPECT_EQ(s.connectedSeconds, 0);
    server_Frame();
    EXPECT_EQ(s.connectedSeconds, 1);
    EXPECT_EQ(s.respawnWait, 1);
    EXPECT_EQ(s.spawnProtect, 0);
    EXPECT_EQ(s.medicWait, 0);
    EXPECT_EQ(s.spareCountdown, 2);
    EXPECT_EQ(s.inGameFrames, 63);
    EXPECT_GE(s.queue.meter.periodBytesSent, 500u);
    EXPECT_EQ(s.queue.meter.bytesSent, 0u);
    // Slot 5 is free and gains one idle frame per frame, the measure of how long a slot has been
    // unused.
    EXPECT_GE(server_Slots[5].idleFrames, 63);
}

TEST_F(Server, idle_frames_of_a_free_slot_stop_at_40000)
{
    server_Init();
    // One short of the limit, then three frames: without the stop the count would read 40002. At
    // 63 frames a second the limit is reached after about ten and a half minutes.
    server_Slots[4].idleFrames = 39999;
    frames(3);
    EXPECT_EQ(server_Slots[4].idleFrames, 40000);
}

TEST_F(Frame, route_flags_of_persons_and_items_are_cleared_every_745_frames)
{
    server_Init();
    dcb* person = make(kSoldier);
    dcb* truck = make(nettest::kTruck);
    // DCB_MOVED is set along with the route flags to show that the timer masks out those two bits
    // and leaves the rest of the word alone.
    person->flags |= DCB_ROUTE1 | DCB_ROUTE2 | DCB_MOVED;
    truck->flags |= DCB_ROUTE1;
    frames(744);
    EXPECT_EQ(person->flags & (DCB_ROUTE1 | DCB_ROUTE2), DCB_ROUTE1 | DCB_ROUTE2);
    server_Frame();
    EXPECT_EQ(person->flags & (DCB_ROUTE1 | DCB_ROUTE2), 0u);
    EXPECT_EQ(person->flags & DCB_MOVED, DCB_MOVED);
    EXPECT_EQ(truck->flags & DCB_ROUTE1, 0u);
}

TEST_F(Frame, team_zones_are_counted_every_62_frames_outside_deathmatch)
{
    server_Init();
    inGame(1, 1).inZone = 1;
    inGame(2, 2);
    // A stale count that the timer has to replace: slot 2 is on team 2 but outside the zone, so 0
    // is written. In deathmatch the count is skipped, and the second 9 survives.
    server_Teams[2].members = 9;
    frames(62);
    EXPECT_EQ(server_Teams[1].members, 1);
    EXPECT_EQ(server_Teams[2].members, 0);
    game_StartSettings.gameType = 0;
    server_Teams[2].members = 9;
    frames(62);
    EXPECT_EQ(server_Teams[2].members, 9);
}

TEST_F(Frame, once_a_second_the_next_slot_in_use_has_its_roster_row_sent_again_in_turn)
{
    TestClient c(client);
    c.pump();
    c.got.clear();
    std::vector<int32_t> rowSlots;
    for (int32_t second = 0; second < 3; ++second) {
        frames(63);
        c.pump();
        // Exactly one row per second. The first byte of its payload is the slot the row describes,
        // collected here to show the turn.
        ASSERT_EQ(c.count(67), 1) << second;
        rowSlots.push_back(payloads(c, 67)[0][0]);
        c.got.clear();
    }
    // From slot 1 on: the player's slot, then slots 2-16 are free and the turn wraps to the
    // host's slot 0, then back to 1.
    EXPECT_EQ(rowSlots, (std::vector<int32_t>{1, 0, 1}));
    // Slot 1 had its turn in the first and third second, the host in the second, so the client's
    // own counter stands at 2.
    EXPECT_EQ(slot(client)->checks.playerInfoResends, 2);
}

TEST_F(Frame, cooperative_games_tell_the_fire_missions_every_63_frames)
{
    game_StartSettings.gameType = 2;
    server_FireMissionCount = 8;
    // Emptied before the frames run, so the length of 0 checked at the end speaks for these 63
    // frames and not for the setup.
    netmsg_ClearLoopback(&netmsg_ToClient);
    TestClient c(client);
    frames(63);
    c.pump();
    ASSERT_EQ(c.count(32), 1);
    EXPECT_EQ(payloads(c, 32)[0], std::vector<uint8_t>{8});
    EXPECT_EQ(netmsg_ToClient.length, 0u); // nothing for the host's own client
}

TEST_F(Server, single_player_messages_reach_the_loopback_each_frame)
{
    server_Init();
    server_SetupHostSlot("Solo", 0, 0, 1);
    netmsg_ClearLoopback(&netmsg_ToClient);
    const uint8_t kick = 1;
    // The filter holds for the sends that follow it. SEND_LOCAL limits the message to the host's
    // own slot, whose packets go to the loopback buffer and not to the transport.
    server_SetFilter(SEND_LOCAL);
    server_SendMsg(42, 1, -1, &kick, 1);
    server_Frame();
    // The packet header takes 8 bytes, so a longer buffer means that a message was packed behind
    // it. Its first two bytes are the packet number, low byte first.
    ASSERT_GT(netmsg_ToClient.length, 8u);
    const uint8_t* p = netmsg_ToClient.data;
    EXPECT_EQ(p[0] | (p[1] << 8), 1); // the first packet
    // flags: reliable, u8 length; type 42; length 1; reliable sequence 1; the byte
    EXPECT_EQ(std::vector<uint8_t>(p + 8, p + 8 + 6), (std::vector<uint8_t>{0xA0, 42, 1, 1, 0, 1}));
}

TEST_F(Frame, pump_and_flush_reads_every_waiting_packet_and_flushes_the_slots)
{
    TestClient c(client);
    const uint8_t ping[5] = {1, 2, 3, 4, 1};
    c.send(2, 0, 0, ping, 5);
    // Flushed after each ping, so that two packets wait and not one packet with two messages; the
    // returned count of 2 is a count of packets.
    c.flush();
    c.send(2, 0, 0, ping, 5);
    c.flush();
    EXPECT_EQ(server_PumpAndFlush(), 2);
    c.pump();
    // No server_Frame() has run since the pings were sent, so both answers must have left within
    // server_PumpAndFlush() itself.
    EXPECT_EQ(c.count(4), 2); // each ping answered, in the flush
    net_MultiplayerGame = 0;
    c.send(2, 0, 0, ping, 5);
    c.flush();
    // Outside multiplayer the call returns 0 although a packet is waiting, so the transport is not
    // read.
    EXPECT_EQ(server_PumpAndFlush(), 0);
    net_MultiplayerGame = 1;
}

TEST_F(Frame, with_packets_off_nothing_received_is_read)
{
    TestClient c(client);
    // The switch outlives the frame, so it is turned back on at the end of the test.
    server_EnablePackets(0);
    const uint8_t ping[5] = {1, 2, 3, 4, 1};
    c.send(2, 0, 0, ping, 5);
    c.flush();
    standin_Clear();
    server_Frame();
    EXPECT_TRUE(notes("server_ClientMessage").empty());
    server_EnablePackets(1);
}

// ---- packets and sends

TEST_F(Frame, a_packet_reaches_the_handler_of_its_type_and_the_slots_meter)
{
    TestClient c(client);
    dcb* truck = make(nettest::kTruck);
    const int32_t index = dcb_Index(truck);
    const uint8_t ask[2] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
    c.send(42, 1, -1, ask, 2); // a link request: answered with the object's links (82)
    // The flush returns the size of the datagram it sent. The meter has to grow by that full size,
    // header included, and not just by the two payload bytes.
    const int32_t n = c.flush();
    const uint32_t before = slot(client)->queue.meter.bytesRecv;
    server_Frame();
    c.pump();
    EXPECT_EQ(c.count(82), 1);
    EXPECT_EQ(slot(client)->queue.meter.bytesRecv, before + static_cast<uint32_t>(n));
}

TEST_F(Frame, a_client_s_object_data_reaches_its_player)
{
    TestClient c(client);
    dcb* body = make(kSoldier);
    slot(client)->player = body;
    const int32_t index = dcb_Index(body);
    // The object's index comes first, then its item type, both low byte first; the eight bytes
    // after them are the object's own data and just count up here.
    const uint8_t data[12] = {static_cast<uint8_t>(index),
                              static_cast<uint8_t>(index >> 8),
                              kSoldier & 0xFF,
                              kSoldier >> 8,
                              0,
                              1,
                              2,
                              3,
                              4,
                              5,
                              6,
                              7};
    c.send(10, 0, 0, data, 12);
    c.flush();
    server_Frame();
    EXPECT_EQ(nettest::seen().calls, 1);
    // The handler is given the sender's slot, found from the net id of the packet, so one client's
    // data cannot land on another's player.
    EXPECT_EQ(nettest::seen().slot, slot(client));
}

TEST_F(Server, a_packet_from_a_sender_without_a_slot_is_logged)
{
    errlog_Enable(1);
    host(1);
    uint8_t packet[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // Eight bytes are a bare header, enough to get as far as looking up the sender, which then
    // fails and is logged with the id.
    server_ProcessPacket(packet, 8, 4242);
    server_ProcessPacket(packet, 7, testnet::kHostId); // too short: not even looked at
    EXPECT_NE(nettest::fileText("_errlog.txt").find("server_ProcessPacket(): Unable to find player ID: 4242!"), std::string::npos);
}

struct FilterCase {
    const char* what;
    uint8_t flags;
    // A target of -1 passes a null slot. Index and mask are used together: a slot is skipped when
    // its filter entry for that index has a bit of the mask set.
    int32_t target, team, index;
    uint8_t mask;
    // A length of -1 is what a payload that overflowed its buffer reports; no slot may get such a
    // message.
    int32_t length;
    std::set<int32_t> want;
};
class Filters : public Server, public ::testing::WithParamInterface<FilterCase> {};
TEST_P(Filters, choose_the_slots_that_get_a_message)
{
    server_Init();
    // 0 the host's own (state 0); 1 in game team 1; 2 in game team 2; 3 loaded team 1,
    // filtering slot 5 by bit 0; 4 in game team 1 with a blocked queue.
    const int32_t states[5] = {0, 4, 4, 2, 4}, teams[5] = {1, 1, 2, 1, 1};
    for (int32_t i = 0; i < 5; ++i) {
        server_Slots[i].inUse = 1;
        server_Slots[i].state = static_cast<uint8_t>(states[i]);
        server_Slots[i].team = teams[i];
    }
    server_Slots[3].filter[5] = 1;
    // A blocked queue takes nothing, which is why slot 4 is missing from each expected set
    // although it is in game on team 1.
    server_Slots[4].queue.blocked = 1;
    const FilterCase& c = GetParam();
    server_SetFilter(c.flags, c.target >= 0 ? &server_Slots[c.target] : nullptr, c.team, c.index, c.mask);
    const uint8_t b = 9;
    server_SendMsg(77, 1, -1, &b, c.length);
    std::set<int32_t> got;
    // The messages are counted in the send queues and no frame is run, so the choice of slots is
    // tested apart from the sending.
    for (int32_t i = 0; i < 5; ++i)
        if (server_Slots[i].queue.sendList.count)
            got.insert(i);
    EXPECT_EQ(got, c.want);
}
// Traced for SEND_UNFILTERED with index 5: slot 3 holds 1 there, so mask 1 gives 1 & 1 and skips
// it, while mask 2 gives 1 & 2 = 0 and keeps it. Team 1 with the in-game flag leaves slot 1 alone:
// slot 0 is in state 0, slot 3 in state 2 and slot 4 is blocked.
INSTANTIATE_TEST_SUITE_P(
    Cases, Filters,
    ::testing::Values(FilterCase{"all", 0, -1, 0, 0, 0, 1, {0, 1, 2, 3}},
                      FilterCase{"target", SEND_TARGET, 2, 0, 0, 0, 1, {2}},
                      FilterCase{"all_but_target", SEND_NOT_TARGET, 2, 0, 0, 0, 1, {0, 1, 3}},
                      FilterCase{"in_game", SEND_IN_GAME, -1, 0, 0, 0, 1, {1, 2}},
                      FilterCase{"not_local", SEND_NOT_LOCAL, -1, 0, 0, 0, 1, {1, 2, 3}},
                      FilterCase{"team", SEND_TEAM, -1, 1, 0, 0, 1, {0, 1, 3}},
                      FilterCase{"team_in_game", SEND_TEAM | SEND_IN_GAME, -1, 1, 0, 0, 1, {1}},
                      FilterCase{"unfiltered", SEND_UNFILTERED, -1, 0, 5, 1, 1, {0, 1, 2}},
                      FilterCase{"unfiltered_other_bit", SEND_UNFILTERED, -1, 0, 5, 2, 1, {0, 1, 2, 3}},
                      FilterCase{"local", SEND_LOCAL, -1, 0, 0, 0, 1, {0}},
                      FilterCase{"medics_none_yet", SEND_MEDICS | SEND_IN_GAME, -1, 0, 0, 0, 1, {}},
                      FilterCase{"a_payload_that_did_not_fit", 0, -1, 0, 0, 0, -1, {}}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(Frame, a_flush_sends_nothing_without_messages_unless_an_acknowledgement_is_due)
{
    TestClient c(client);
    // Two rounds bring the queue to rest: the message goes out and is acknowledged, and the next
    // frame takes the acknowledgement and drops the message from the send list.
    server_Frame(); // the reliable message of entering the game goes out
    c.pump();
    c.flush(); // and is acknowledged
    server_Frame();
    c.pump();
    ClientSlot* s = slot(client);
    ASSERT_EQ(s->queue.sendList.count, 0u);
    const uint32_t seq = s->queue.packetSeq;
    const uint64_t sent = testnet::state().datagramsToClients;
    server_FlushClient(s);
    EXPECT_EQ(testnet::state().datagramsToClients, sent);
    EXPECT_EQ(s->queue.packetSeq, seq);
    // An acknowledgement that is due forces a packet even with nothing to say. It is a bare
    // header, hence the 8 bytes read below, and it uses up a packet number like any other.
    s->queue.ackNow = 1;
    server_FlushClient(s);
    EXPECT_EQ(testnet::state().datagramsToClients, sent + 1);
    EXPECT_EQ(s->queue.packetSeq, seq + 1);
    std::vector<uint8_t> d;
    ASSERT_TRUE(testnet::take(client, &d));
    EXPECT_EQ(d.size(), 8u);
    // Blocking outranks the acknowledgement: ackNow is set again, yet the number of datagrams
    // stays where it was.
    s->queue.blocked = 1;
    s->queue.ackNow = 1;
    server_FlushClient(s);
    EXPECT_EQ(testnet::state().datagramsToClients, sent + 1);
}

// ---- connection and callbacks

struct OpenCase {
    const char* what;
    int32_t type;
    // Null where the type selects no transport. Modem and serial do have one: their driver is
    // selected and checked even though opening the link fails.
    const NetDriver* table;
    int32_t opened; // loopback links open; modem and serial are absent on this system
};
class OpenConnection : public Server, public ::testing::WithParamInterface<OpenCase> {};
TEST_P(OpenConnection, selects_the_transport_of_the_type)
{
    const OpenCase& c = GetParam();
    NetAddressRecord address{"127.0.0.1"};
    NetSerialSettings serial{1, 9600, 1, 0, 0};
    EXPECT_EQ(server_OpenConnection(c.type, &address, &serial, &address), c.opened);
    if (c.table) {
        EXPECT_EQ(net_CurrentDriver(), c.table);
    }
    // The selected driver is global state, so the connection is closed before the next type is
    // tried.
    net_CloseConnection();
}
INSTANTIATE_TEST_SUITE_P(
    Types, OpenConnection,
    ::testing::Values(OpenCase{"online", 1, &net_TcpDriver, 1}, OpenCase{"lan", 2, &net_TcpDriver, 1},
                      OpenCase{"ipx", 3, &net_DplayDriver, 1}, OpenCase{"tcpip", 4, &net_TcpDriver, 1},
                      OpenCase{"modem", 5, &net_DplayDriver, 0}, OpenCase{"serial", 6, &net_DplayDriver, 0},
                      OpenCase{"none", 0, nullptr, 0}, OpenCase{"seven", 7, nullptr, 0}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(Server, lost_session_shows_a_line_and_a_leaving_server_asks_to_quit)
{
    const uint32_t lines = msg_RecentCount();
    server_SessionLostCB();
    // The list of recent lines holds at most 8, so a full list stays at 8 instead of growing by
    // one.
    EXPECT_EQ(msg_RecentCount(), lines < 8 ? lines + 1 : 8u);
    net_ServerLeft = 0;
    server_ServerLeftCB();
    EXPECT_EQ(net_ServerLeft, 1);
    net_ServerLeft = 0;
}

// ---- the mission rotation

TEST_F(Server, rotation_keeps_its_names_and_wraps)
{
    char out[SERVER_ROTATION_NAME] = "unchanged";
    ASSERT_NE(server_RotationCreate(0), nullptr);
    // A request for 0 names still gives room for one, so the pointer is valid while the list
    // itself stays empty.
    EXPECT_EQ(server_Rotation.capacity, 1);
    server_RotationNext(out);
    EXPECT_STREQ(out, "unchanged"); // an empty list changes nothing

    ASSERT_NE(server_RotationCreate(3), nullptr);
    server_RotationAdd("c01m01");
    // A null name is skipped and takes no place; otherwise the third slot would be used up and
    // "c01m03" would be the one refused.
    server_RotationAdd(nullptr);
    server_RotationAdd("A_MISSION_NAME_OF_MORE_THAN_31_CHARACTERS");
    server_RotationAdd("c01m03");
    server_RotationAdd("c01m04"); // full
    EXPECT_EQ(server_Rotation.count, 3);
    EXPECT_STREQ(server_Rotation.names[1], "A_MISSION_NAME_OF_MORE_THAN_31_");
    // The match ignores case, and it sets the position that the next call moves on from: index 2
    // is the last of three, so the following name is the one at index 0.
    server_RotationSelect("C01M03");
    EXPECT_EQ(server_Rotation.current, 2);
    server_RotationNext(out);
    EXPECT_STREQ(out, "c01m01"); // after the last, the first
    server_RotationNext(out);
    EXPECT_STREQ(out, "A_MISSION_NAME_OF_MORE_THAN_31_");
    server_RotationSelect("missing");
    // An unknown name sets the position to -1, one before the start, so the next step lands on
    // index 0 and begins the rotation anew.
    EXPECT_EQ(server_Rotation.current, -1);
    server_RotationNext(out);
    EXPECT_STREQ(out, "c01m01");
}

} // namespace
