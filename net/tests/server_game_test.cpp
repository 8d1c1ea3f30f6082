// The per-client updates within their budgets, the end-of-game rules of each game
// type, and the server's own game rules: deaths, drowning and fire missions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/platform/standin.h"
#include "net/gmsg.h"
#include "net/tests/net_world.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/testnet.h"
#include "world/rounds/round.h"
#include "world/rounds/zone.h"

namespace {

using nettest::kBunker;
using nettest::kSoldier;
using nettest::kTruck;
using testnet::TestClient;

// ---- budgets

struct BudgetCase {
    // The inputs are the clients n, the rounds r and the score budget b.
    int32_t n, r, b;
    int32_t peers, rounds;
};
class Budgets : public ::testing::TestWithParam<BudgetCase> {};
TEST_P(Budgets, share_the_score_budget_between_peers_and_rounds)
{
    const BudgetCase& k = GetParam();
    const ServerBudgets got = server_BudgetsFor(k.n, k.r, k.b);
    EXPECT_EQ(got.peersPerClient, k.peers);
    EXPECT_EQ(got.roundsPerClient, k.rounds);
}
// A peer costs 41 and a round 22. With 4 clients and 2 rounds, 3 * 41 + 2 * 22 = 167 fits into
// 215. Where it does not fit, the rounds are worked out before the peers are raised or limited:
// (215 - 123) / 22 = 4 in the first case. In the last one 40 rounds would take just 880 of 1000,
// yet 16 are allowed.
INSTANTIATE_TEST_SUITE_P(Cases, Budgets,
                         ::testing::Values(BudgetCase{10, 20, 215, 4, 4}, // k = 3, raised to 4 peers
                                           BudgetCase{4, 2, 215, 3, 2},   // all fits; at most n - 1 peers
                                           BudgetCase{1, 0, 215, 0, 0},   // alone
                                           BudgetCase{16, 3, 215, 4, 3},  // few rounds: (215 - 66) / 41 = 3
                                           BudgetCase{3, 30, 215, 2, 4},  // k = 3 > 2: (215 - 123) / 22
                                           BudgetCase{2, 100, 215, 2, 6}, // one peer raised to 2
                                           BudgetCase{1, 40, 1000, 0, 16}));

class Updates : public nettest::NetWorld {
protected:
    void SetUp() override
    {
        nettest::NetWorld::SetUp();
        host(1);
    }
    // Runs one frame after the join so that the server has a slot for the client before slot()
    // looks it up.
    TestClient& client(const char* name)
    {
        clients.emplace_back(std::make_unique<TestClient>(testnet::addClient(name)));
        server_Frame();
        return *clients.back();
    }
    ClientSlot* slot(const TestClient& c) { return server_FindClientById(c.id()); }
    // Puts the client straight into the game without the world and object streams. x is in whole
    // units and is converted to 16.16 fixed point.
    TestClient& player(const char* name, int32_t team, int32_t x = 0)
    {
        TestClient& c = client(name);
        ClientSlot* s = slot(c);
        s->state = SLOT_IN_GAME;
        s->team = team;
        if (!s->player)
            s->player = make(kSoldier, x);
        // The position is set even if the join already gave the slot a body, so the distances
        // between players are the ones the test asked for.
        s->player->pos.pos.x = x * 65536;
        s->player->team = static_cast<uint8_t>(team);
        s->player->flags |= DCB_NETPLAYER;
        return c;
    }
    // Returns the types received since the last call and empties the list. Tests also call it just
    // to throw away the traffic of the join before they count messages.
    std::vector<int32_t> types(TestClient& c)
    {
        c.pump();
        std::vector<int32_t> v;
        for (const testnet::Received& r : c.got)
            v.push_back(r.type);
        c.got.clear();
        return v;
    }
    // The clients are held by pointer because the vector may move its elements as it grows, and
    // the references handed out by client() must stay valid.
    std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(Updates, the_world_stream_sends_names_settings_words_options_and_header_in_order)
{
    TestClient& c = client("Able");
    ClientSlot* s = slot(c);
    s->state = SLOT_LOADED;
    std::vector<int32_t> all;
    // The bound of 40 frames turns a stream that gets stuck into a failed check instead of an
    // endless loop.
    for (int32_t i = 0; i < 40 && s->state == SLOT_LOADED; ++i) {
        server_Frame();
        c.flush(); // acknowledge, so the queue drains
        for (int32_t t : types(c))
            all.push_back(t);
    }
    EXPECT_EQ(s->state, SLOT_WAITING);
    // The step is back at 0, ready for the next stream this slot may be sent.
    EXPECT_EQ(s->streamStep, 0);
    // A joined client's kind is 0: the four words of kind 0, not the host's two.
    const std::vector<int32_t> want = {40, 2, 38, 38, 38, 38, 23, 6, 12};
    std::vector<int32_t> seen;
    // Four types that are not part of the expected sequence are left out, so that the comparison
    // covers the order of the stream's own messages.
    for (int32_t t : all)
        if (t != 5 && t != 74 && t != 47 && t != 67)
            seen.push_back(t);
    EXPECT_EQ(seen, want);
}

TEST_F(Updates, the_object_stream_ends_in_the_start_message)
{
    // A building and a vehicle give the stream something to send, so that building and item
    // messages exist to be ordered.
    make(kBunker);
    make(kTruck);
    TestClient& c = client("Able");
    ClientSlot* s = slot(c);
    s->state = SLOT_READY;
    std::vector<int32_t> all;
    for (int32_t i = 0; i < 2000 && s->state == SLOT_READY; ++i) {
        server_Frame();
        c.flush();
        for (int32_t t : types(c))
            all.push_back(t);
    }
    ASSERT_EQ(s->state, SLOT_WAITING);
    // Gives the place of the first message of a type, or the length of the list if there is none.
    // The last check finds the start message present, so the chain of comparisons also proves that
    // the three types before it arrived.
    auto at = [&](int32_t type) { return std::find(all.begin(), all.end(), type) - all.begin(); };
    EXPECT_LT(at(SmBuildings::kType), at(SmItem::kType));
    EXPECT_LT(at(SmItem::kType), at(SmMarkers::kType));
    EXPECT_LT(at(SmMarkers::kType), at(SmStart::kType));
    EXPECT_EQ(all.back(), SmStart::kType);
}

TEST_F(Updates, a_lone_player_gets_its_status_and_no_peers)
{
    TestClient& a = player("Able", 1);
    // The frame run while joining came before the slot was in the game, so the single status
    // expected belongs to this frame.
    server_Frame();
    const std::vector<int32_t> t = types(a);
    EXPECT_EQ(std::count(t.begin(), t.end(), SmStatus::kType), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), SmObjectData::kType), 0);
}

TEST_F(Updates, peers_and_rounds_reach_the_others_but_not_the_shooter)
{
    TestClient& a = player("Able", 1, 0);
    TestClient& b = player("Baker", 2, 10);
    // Both lists are emptied first, so the counts below cover one frame only.
    types(a);
    types(b);
    ServerRoundRequest r{};
    r.origin = slot(a)->player->pos.pos;
    // The round is recorded as fired by Able, which is how the update knows whom to leave out.
    server_RecordRound(&r, slot(a)->player, 1, 4, 0, 0);
    server_Frame();
    const std::vector<int32_t> ta = types(a), tb = types(b);
    EXPECT_EQ(std::count(ta.begin(), ta.end(), SmRound::kType), 0);
    EXPECT_EQ(std::count(tb.begin(), tb.end(), SmRound::kType), 1);
    EXPECT_EQ(std::count(ta.begin(), ta.end(), SmObjectData::kType), 1); // the other player
    EXPECT_EQ(server_RoundsRecorded, 0);                                 // for one update only
}

// ---- the end of the game

struct EndCase {
    const char* what;
    int32_t type, maxKills, timeLeft;
    uint32_t kills1, points1, points2, captures1, captures2, targets1, targets2;
    int32_t flags1, flags2, owned1, owned2;
    // A result of 1 or 2 names the winning team, and 0 ends the game without a winning team.
    int32_t result; // -1 the game goes on
};
// Updates is a plain fixture, so the parameter comes in through a second base class.
class EndOfGame : public Updates, public ::testing::WithParamInterface<EndCase> {};
TEST_P(EndOfGame, follows_the_game_type_s_rules)
{
    const EndCase& k = GetParam();
    game_StartSettings.gameType = k.type;
    game_StartSettings.killLimit = k.maxKills;
    game_RemainingTime = k.timeLeft;
    server_GameOver = 0;
    // All teams are cleared because the parameters fill in just some fields of teams 1 and 2, and
    // the records are globals.
    for (ServerTeam& t : server_Teams)
        t.score = ScoreRecord{};
    server_Teams[1].score.enemyKills = k.kills1;
    server_Teams[1].score.points = k.points1;
    server_Teams[2].score.points = k.points2;
    server_Teams[1].score.flagsCaptured = k.captures1;
    server_Teams[2].score.flagsCaptured = k.captures2;
    server_Teams[1].score.targetsDestroyed = k.targets1;
    server_Teams[2].score.targetsDestroyed = k.targets2;
    server_Mission.flags[1] = k.flags1;
    server_Mission.flags[2] = k.flags2;
    server_Mission.targets[1] = k.owned1;
    server_Mission.targets[2] = k.owned2;
    // The result starts as undecided, so a 0 found afterwards was really set by the check.
    server_Mission.result = -1;
    server_CheckEndOfGame();
    EXPECT_EQ(server_GameOver, k.result >= 0 ? 1 : 0);
    if (k.result >= 0) {
        EXPECT_EQ(server_Mission.result, k.result);
    }
    server_GameOver = 0;
}
// A side can win before time is up by finishing the other's share: 3 targets destroyed against 3
// owned, or 2 captures against 2 flags. At time up, a side that owns no targets or flags loses,
// even with more captures, as in ctf_time_team1_no_flags. Only then are the counts compared, and
// equal ones give 0. The name of a case becomes part of the test name, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, EndOfGame,
    ::testing::Values(EndCase{"dm_no_limit_goes_on", 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
                      EndCase{"dm_time_over", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      EndCase{"tdm_kill_limit", 1, 5, 9, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                      EndCase{"tdm_time_most_points", 1, 0, 0, 0, 3, 7, 0, 0, 0, 0, 0, 0, 0, 0, 2},
                      EndCase{"tdm_time_tie", 1, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      EndCase{"coop_never", 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
                      EndCase{"sd_team1_destroyed_all", 5, 0, 9, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 3, 1},
                      EndCase{"sd_time_team1_owns_none", 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2},
                      EndCase{"ctf_team2_captured_all", 7, 0, 9, 0, 0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 2},
                      EndCase{"ctf_time_more_captures", 7, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 2, 0, 0, 1},
                      EndCase{"ctf_time_equal", 7, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 0},
                      EndCase{"ctf_time_team1_no_flags", 7, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 2},
                      EndCase{"flagball_no_limit_goes_on", 8, 0, 9, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, -1},
                      EndCase{"flagball_time_most_goals", 8, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 0, 1}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(Updates, at_the_end_a_loading_client_is_over_a_playing_one_stays_and_both_get_the_summary)
{
    TestClient& a = player("Able", 1);
    TestClient& b = client("Baker");
    // Ready means that the client is still being sent the objects, so it has not entered the game.
    slot(b)->state = SLOT_READY;
    types(a);
    types(b);
    server_EndGame(1);
    EXPECT_EQ(slot(a)->state, SLOT_IN_GAME);
    EXPECT_EQ(slot(b)->state, SLOT_GAME_OVER);
    EXPECT_EQ(server_EndDelay, 1920);
    EXPECT_EQ(server_PacketsOn, 0);
    // Ending the game has switched the packets off, so the test flushes each queue itself to see
    // the report.
    server_FlushClient(slot(a));
    server_FlushClient(slot(b));
    const std::vector<int32_t> ta = types(a), tb = types(b);
    EXPECT_EQ(std::count(ta.begin(), ta.end(), SmReport::kType), 1);
    EXPECT_EQ(std::count(tb.begin(), tb.end(), SmReport::kType), 1);
    EXPECT_EQ(server_Summary.count, 1); // only the player in game is ranked
    server_EndGame(2);                  // already over: nothing changes
    EXPECT_EQ(server_Mission.result, 1);
    // Both globals are put back, as a game still marked as over or with its packets off would
    // affect the tests after this one.
    server_GameOver = 0;
    server_EnablePackets(1);
}

TEST_F(Updates, a_start_delay_of_one_minute_lasts_62_counts)
{
    game_StartSettings.startDelay = 1;
    server_StartMissionCounters();
    EXPECT_EQ(server_StartDelay, 62);
    // The twin runs half as long again: 62 * 3 / 2 = 93.
    EXPECT_EQ(server_StartDelayTwin, 93);
}

// ---- deaths, drowning, fire missions

TEST_F(Updates, a_suicide_and_a_headshot_in_team_deathmatch)
{
    // The deaths below are scored, which needs the table to be loaded.
    ASSERT_EQ(score_Init(), 0);
    game_StartSettings.deathMes = 1;
    TestClient& a = player("Able", 1);
    TestClient& b = player("Baker", 2);
    dcb* pa = slot(a)->player;
    // server_PlayerDied gets just the victim and learns from the last hit who fired. With the same
    // body in both places the death is a suicide.
    round_GetLastHit()->hit = pa;
    round_GetLastHit()->shooter = pa;
    server_PlayerDied(pa);
    EXPECT_EQ(slot(a)->checks.deathCause, 16);
    EXPECT_EQ(slot(a)->medicWait, 60);
    EXPECT_EQ(slot(a)->score.suicides, 1u);

    dcb* pb = slot(b)->player;
    pb->flags |= 0x8000; // a headshot
    // The last hit must be set again before the second death, or Baker's death would be judged by
    // Able's hit on himself.
    round_GetLastHit()->hit = pb;
    round_GetLastHit()->shooter = pa;
    server_PlayerDied(pb);
    EXPECT_EQ(slot(b)->checks.deathCause, 1);
    // A headshot leaves no wait for a medic, while the suicide above gives 60.
    EXPECT_EQ(slot(b)->medicWait, 0);
    EXPECT_EQ(slot(a)->score.enemyKills, 1u);
    std::vector<int32_t> codes;
    server_FlushClient(slot(b));
    b.pump();
    for (const testnet::Received& r : b.got)
        if (r.type == SmCanned::kType)
            codes.push_back(r.payload.at(0));
    ASSERT_FALSE(codes.empty());
    EXPECT_GE(codes.front(), 1);
    EXPECT_LE(codes.front(), 3);
    EXPECT_GE(codes.back(), 10);
    EXPECT_LE(codes.back(), 12);
    // The last hit is a global and would otherwise go on pointing at bodies of a world that is
    // torn down after this test.
    round_GetLastHit()->hit = nullptr;
    round_GetLastHit()->shooter = nullptr;
    // This fixture has no TearDown that releases the score table, unlike the one in the score
    // tests, so the test does it.
    score_Shutdown();
}

TEST_F(Updates, a_player_under_water_for_2881_frames_drowns)
{
    TestClient& a = player("Able", 1);
    dcb* p = slot(a)->player;
    sky_WaterLevel = 10 * 65536;
    // The water stands at 10 units and the body at 0, so it counts as under water from the first
    // call.
    p->pos.pos.z = 0;
    p->hp = 50;
    // The 2880 calls bring the counter right up to the limit without harm, and the one after them
    // is fatal whatever hp is left.
    for (int32_t i = 0; i < 2880; ++i)
        server_UpdateDrowning();
    EXPECT_EQ(p->hp, 50);
    server_UpdateDrowning();
    EXPECT_EQ(p->hp, -1);
    // Back at the surface after a while: the counter starts again.
    p->hp = 50;
    // At 20 units the body is above the water, and a single call there is enough to clear the
    // counter.
    p->pos.pos.z = 20 * 65536;
    server_UpdateDrowning();
    EXPECT_EQ(slot(a)->underwater, 0);
    sky_WaterLevel = 0;
}

TEST_F(Updates, nobody_drowns_while_the_world_is_paused_or_frozen)
{
    TestClient& a = player("Able", 1);
    dcb* p = slot(a)->player;
    sky_WaterLevel = 10 * 65536;
    p->pos.pos.z = 0;
    p->hp = 50;
    // The two flags are tested one at a time, so each has to stop the drowning by itself.
    for (int32_t* still : {&obj_Paused, &obj_Frozen}) {
        *still = 1;
        // 3000 calls are more than the 2881 that would be fatal in a running world.
        for (int32_t i = 0; i < 3000; ++i)
            server_UpdateDrowning();
        *still = 0;
        EXPECT_EQ(slot(a)->underwater, 0);
        EXPECT_EQ(p->hp, 50);
    }
    // With both flags off the same setup starts counting at once, which proves that it was the
    // flags that held the counter at 0.
    server_UpdateDrowning();
    EXPECT_EQ(slot(a)->underwater, 1);
    sky_WaterLevel = 0;
}

TEST_F(Updates, a_fire_mission_steered_for_50_frames_moves_50_units)
{
    // Missions left in the other places of the array could add bursts of their own to the zone
    // count below.
    for (FireMission& f : server_FireMissions)
        f = FireMission{};
    server_FireMissions[0] = {0, 0, 0, 1280};
    server_FireSteer = 50;
    // The target is 1000 units away, so the 50 steered frames end long before it is reached, and
    // the distance moved shows the speed of one unit per frame.
    server_FireSteerX = 1000 * 65536;
    server_FireSteerY = 0;
    // The steering covers the first 50 calls only, so x stops at 50 units, while the countdown
    // runs through all 100: 1280 - 100 = 1180.
    for (int32_t i = 0; i < 100; ++i)
        server_UpdateFireMissions();
    EXPECT_EQ(server_FireMissions[0].x, 50 * 65536);
    EXPECT_EQ(server_FireMissions[0].y, 0);
    EXPECT_EQ(server_FireMissions[0].countdown, 1180);
    // Clearing the zones right before the countdown ends leaves the burst as the only one to be
    // counted.
    dcb_ResetBlastZones();
    for (int32_t i = 0; i < 1180; ++i)
        server_UpdateFireMissions();
    // The burst at the end of the countdown: its damage zone, 200 units about the point.
    ASSERT_EQ(dcb_ZoneCount(ZONE_LIST_A), 1);
    EXPECT_EQ(dcb_ZoneAt(ZONE_LIST_A, 0)->maxX - dcb_ZoneAt(ZONE_LIST_A, 0)->minX, 400 * 65536);
}

// ---- single-player statistics and the small senders

// A player's kill counts by the target's kind, with the item's score scaled by the
// difficulty; a neutral target counts nothing.
TEST_F(Updates, single_player_kills_count_by_kind_with_points_scaled_by_difficulty)
{
    TestClient& a = player("Able", 1);
    dcb* shooter = slot(a)->player;
    // These counters belong to single player, so the multiplayer flag is off for this part and set
    // again further down.
    net_MultiplayerGame = 0;
    struct Case {
        int32_t id;
        uint32_t attrib;
        int32_t difficulty;
        // The pairs are 6 for attribute 0x1000, 8, 10 and 12 for an evil person, vehicle and
        // building, and 14 for a good person.
        int32_t pair; // count word, the points follow; -1 none
        int32_t points;
    };
    // A score of 100: 75 on easy, 100 on normal, 150 on hard.
    const Case cases[] = {
        {kSoldier, ATTR_EVIL, -1, 8, 75},  {kTruck, ATTR_EVIL, 0, 10, 100}, {kBunker, ATTR_EVIL, 1, 12, 150},
        {kSoldier, ATTR_GOOD, 0, 14, 100}, {kTruck, 0x1000, 1, 6, 150},     {kSoldier, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        ItemDef* d = items_Get(items_FindById(c.id));
        // The item definition is shared by every object of its kind, so its attributes and score
        // are saved and put back at the end of each pass.
        const uint32_t attrib = d->attrib;
        const int16_t score = d->score;
        d->attrib = c.attrib;
        d->score = 100;
        game_StartSettings.difficulty = c.difficulty;
        std::memset(server_MissionCounters, 0, sizeof server_MissionCounters);
        server_RecordHit(shooter, make(c.id));
        // All words from 6 to 15 are checked, so a count in a wrong place is found too. For the
        // neutral case pair is -1, and neither -1 nor 0 lies in this range, so every word must be
        // 0.
        for (int32_t w = 6; w < 16; ++w)
            EXPECT_EQ(server_MissionCounters[w], w == c.pair ? 1 : (w == c.pair + 1 ? c.points : 0))
                << c.id << " word " << w;
        d->attrib = attrib;
        d->score = score;
    }
    // Mission points likewise (here on hard); none in multiplayer.
    game_StartSettings.difficulty = 1;
    server_MissionPoints = server_MissionPointCount = 0;
    server_AddMissionPoints(0, 200);
    // On hard the points are raised by half: 200 * 3 / 2 = 300. The count goes up by one whatever
    // the number of points.
    EXPECT_EQ(server_MissionPoints, 300);
    EXPECT_EQ(server_MissionPointCount, 1);
    net_MultiplayerGame = 1;
    server_AddMissionPoints(0, 200);
    EXPECT_EQ(server_MissionPointCount, 1);
    game_StartSettings.difficulty = 0;
    std::memset(server_MissionCounters, 0, sizeof server_MissionCounters);
}

TEST_F(Updates, a_dialog_line_and_a_sound_at_a_point_reach_the_clients)
{
    TestClient& a = player("Able", 1);
    types(a);
    server_BroadcastDialogLine("intro01", 3);
    // The coordinates differ and one is negative, so swapped axes or a lost sign would show in the
    // message.
    const GameVector at{12 * 65536, -7 * 65536, 3 * 65536};
    server_SendMoverState("bell", &at);
    server_Frame();
    a.pump();
    const testnet::Received* line = nullptr;
    const testnet::Received* bell = nullptr;
    // The pointers refer into the client's list, so nothing may be received or cleared between
    // this loop and their last use.
    for (const testnet::Received& r : a.got) {
        line = r.type == SmDialogLine::kType ? &r : line;
        bell = r.type == SmSound::kType ? &r : bell;
    }
    ASSERT_NE(line, nullptr);
    ASSERT_NE(bell, nullptr);
    SmDialogLine l{};
    ASSERT_EQ(gmsg_Read(line->payload.data(), static_cast<int32_t>(line->payload.size()), &l), 0);
    EXPECT_STREQ(l.name, "intro01");
    EXPECT_EQ(l.id, 3);
    SmSound s{};
    ASSERT_EQ(gmsg_Read(bell->payload.data(), static_cast<int32_t>(bell->payload.size()), &s), 0);
    EXPECT_EQ(s.kind, 1);
    EXPECT_STREQ(s.sound, "bell");
    // The position arrives in whole units: the 12 * 65536 given above is sent as 12.
    EXPECT_EQ(s.x, 12);
    EXPECT_EQ(s.y, -7);
    EXPECT_EQ(s.z, 3);
}

// Single player with the GPS icons on: every other person with its own marker kind,
// kind 5 for the dead and for icons setting 2; flags dead 1, no kind 4, alerted 8.
TEST_F(Updates, single_player_map_markers_show_the_other_persons_by_their_kinds)
{
    TestClient& a = player("Able", 1);
    ClientSlot* s = slot(a);
    net_MultiplayerGame = 0;
    dcb* alive = make(kSoldier);
    alive->mapMarker = 3;
    dcb* dead = make(kSoldier);
    dead->mapMarker = 3;
    dead->flags |= DCB_DEAD;
    // This soldier keeps its default marker of 0, the case that flag 4 reports, and is alerted,
    // which adds 8.
    dcb* plain = make(kSoldier);
    ASSERT_NE(plain->aidata, nullptr);
    plain->aidata->alert = 1;
    // Sets the icon option, discards older messages and returns the markers sent since. Four calls
    // are made before the flush, and find() below takes the first marker of a person if several
    // came.
    auto markers = [&](int32_t gps) {
        game_StartSettings.gpsIcons = gps;
        types(a);
        for (int32_t q = 0; q < 4; ++q)
            server_SendMapMarkers(s);
        server_FlushClient(s);
        a.pump();
        std::vector<SmMapMarker> v;
        for (const testnet::Received& r : a.got) {
            SmMapMarker m{};
            // The type is tested first, so the payload of another kind of message is not read as a
            // marker.
            if (r.type == SmMapMarker::kType &&
                gmsg_Read(r.payload.data(), static_cast<int32_t>(r.payload.size()), &m) == 0)
                v.push_back(m);
        }
        a.got.clear();
        return v;
    };
    auto find = [](const std::vector<SmMapMarker>& v, const dcb* o) -> const SmMapMarker* {
        for (const SmMapMarker& m : v)
            if (m.index == dcb_Index(o))
                return &m;
        return nullptr;
    };
    EXPECT_TRUE(markers(0).empty());
    const std::vector<SmMapMarker> on = markers(1);
    // The player's own body gets no marker.
    EXPECT_EQ(find(on, s->player), nullptr);
    ASSERT_NE(find(on, alive), nullptr);
    ASSERT_NE(find(on, dead), nullptr);
    ASSERT_NE(find(on, plain), nullptr);
    EXPECT_EQ(find(on, alive)->kind, 3);
    EXPECT_EQ(find(on, alive)->flags, 0);
    // Both soldiers have marker 3, so the 5 here comes from being dead alone.
    EXPECT_EQ(find(on, dead)->kind, 5);
    EXPECT_EQ(find(on, dead)->flags, 1);
    EXPECT_EQ(find(on, plain)->kind, 0);
    EXPECT_EQ(find(on, plain)->flags, 4 | 8);
    const std::vector<SmMapMarker> alike = markers(2);
    ASSERT_NE(find(alike, alive), nullptr);
    // With setting 2 the living soldier's own marker 3 gives way to the common kind as well.
    EXPECT_EQ(find(alike, alive)->kind, 5);
    game_StartSettings.gpsIcons = 0;
}

} // namespace
