// The team-change scheduler: requests, the countdown every client sees, the change
// and its announcement; and the server's own team setter.
#include <gtest/gtest.h>

#include <vector>

#include "net/tests/net_world.h"
#include "testsupport/testnet.h"

namespace {

using nettest::kPost;
using nettest::kSoldier;
using testnet::TestClient;

// A host with one client in game that watches what everyone is told.
class TeamChanges : public nettest::NetWorld {
protected:
    void SetUp() override
    {
        // The order matters: the host must exist before a client can be added, and the slot can be
        // looked up by id once a frame has taken the join in. The closing settle() discards the
        // join traffic, so a test starts from an empty record.
        NetWorld::SetUp();
        host(1);
        watcherId = testnet::addClient("Watcher");
        server_Frame();
        server_SetClientState(server_FindClientById(watcherId), SLOT_IN_GAME);
        watcher = std::make_unique<TestClient>(watcherId);
        settle();
    }
    // Everything sent so far read and acknowledged, and forgotten.
    void settle()
    {
        // Two rounds are needed. The first frame sends what is queued, the pump reads it and the
        // flush returns the acknowledgements; the second frame takes those in, and its own output
        // is read before the record is cleared.
        server_Frame();
        watcher->pump();
        watcher->flush();
        server_Frame();
        watcher->pump();
        watcher->got.clear();
    }
    // What the watcher got of a type since the last look.
    std::vector<std::vector<uint8_t>> told(uint8_t type)
    {
        server_Frame();
        watcher->pump();
        std::vector<std::vector<uint8_t>> v;
        // Picks out one type, but the clear below drops the other types too. To check two types
        // from the same step, read watcher->got directly, because a second told() would find the
        // first one's leftovers gone.
        for (const testnet::Received& r : watcher->got)
            if (r.type == type)
                v.push_back(r.payload);
        watcher->flush();
        server_Frame();
        watcher->pump();
        watcher->got.clear();
        return v;
    }
    // A post on a team that asks for another, its wish taken up by one scheduler step.
    dcb* postAsking(int32_t changeTime, int32_t team, int32_t wanted, int32_t x = 0, int32_t y = 0)
    {
        // The time is set before the scheduler step that reads it. With 0 the post is already on
        // the wanted team on return; with a longer time it is pending with waited 0 and has team
        // 0.
        game_StartSettings.teamChangeTime = changeTime;
        dcb* post = make(kPost, x, y, 0);
        // Written straight into the object and not through server_SetTeam, so the starting team
        // causes no message 77 of its own.
        post->team = static_cast<uint8_t>(team);
        server_TrackObjectChange(post, wanted);
        server_RunTeamChanges();
        return post;
    }
    uint32_t watcherId = 0;
    std::unique_ptr<TestClient> watcher;
};

// Expected payload of message 80: object index low byte first, present team, requested team,
// seconds waited and seconds to wait. Index 300 would begin with 44, 1, since 300 = 1 * 256 + 44.
std::vector<uint8_t> pending(int32_t obj, int32_t team, int32_t requested, int32_t waited, int32_t toWait)
{
    return {static_cast<uint8_t>(obj),       static_cast<uint8_t>(obj >> 8), static_cast<uint8_t>(team),
            static_cast<uint8_t>(requested), static_cast<uint8_t>(waited),   static_cast<uint8_t>(toWait)};
}

// Expected payload of message 77: the object index, low byte first, and the team it now has.
std::vector<uint8_t> changed(int32_t obj, int32_t team)
{
    return {static_cast<uint8_t>(obj), static_cast<uint8_t>(obj >> 8), static_cast<uint8_t>(team)};
}

TEST_F(TeamChanges, a_team_change_time_of_0_switches_at_once_without_a_countdown)
{
    dcb* post = postAsking(0, 1, 2, 10, 20);
    const int32_t index = dcb_Index(post);
    EXPECT_EQ(post->team, 2);
    EXPECT_EQ(server_Changes.requestCount, 0);
    EXPECT_EQ(server_Changes.pendingCount, 0);
    // One frame is read by hand instead of through told(), because three types from the same batch
    // are checked: no 80, one 77 and one 25.
    server_Frame();
    watcher->pump();
    EXPECT_EQ(watcher->count(80), 0);
    std::vector<std::vector<uint8_t>> teams, canned;
    for (const testnet::Received& r : watcher->got) {
        if (r.type == 77)
            teams.push_back(r.payload);
        if (r.type == 25)
            canned.push_back(r.payload);
    }
    EXPECT_EQ(teams, std::vector<std::vector<uint8_t>>{changed(index, 2)});
    // The post announces its team changes: code 44, now on team 2, at (10, 20).
    ASSERT_EQ(canned.size(), 1u);
    EXPECT_EQ(canned[0], (std::vector<uint8_t>{44, 0, 0, 10, 0, 20, 0}));
}

TEST_F(TeamChanges, the_countdown_runs_a_second_per_step_with_no_team_meanwhile)
{
    // A time of 3 takes four scheduler steps. The one in postAsking opens the countdown at 0, the
    // next two tell 1 and 2, and the fourth makes the switch instead of telling 3.
    dcb* post = postAsking(3, 1, 2);
    const int32_t index = dcb_Index(post);
    EXPECT_EQ(post->team, 0);
    ASSERT_EQ(server_Changes.pendingCount, 1);
    EXPECT_EQ(told(80), std::vector<std::vector<uint8_t>>{pending(index, 0, 2, 0, 3)});
    server_RunTeamChanges();
    EXPECT_EQ(told(80), std::vector<std::vector<uint8_t>>{pending(index, 0, 2, 1, 3)});
    server_RunTeamChanges();
    EXPECT_EQ(told(80), std::vector<std::vector<uint8_t>>{pending(index, 0, 2, 2, 3)});
    EXPECT_EQ(post->team, 0);
    server_RunTeamChanges();
    EXPECT_EQ(post->team, 2);
    EXPECT_EQ(server_Changes.pendingCount, 0);
    server_RunTeamChanges(); // nothing left to count
    EXPECT_EQ(post->team, 2);
}

TEST_F(TeamChanges, pending_and_done_are_announced_with_their_codes)
{
    postAsking(1, 2, 1);
    std::vector<std::vector<uint8_t>> first = told(25);
    ASSERT_EQ(first.size(), 1u);
    // The code depends on both stage and team: 41 for pending toward team 1 and 43 for done on
    // team 1, while the test without a countdown gets 44 for done on team 2.
    EXPECT_EQ(first[0][0], 41); // pending, toward team 1
    server_RunTeamChanges();
    std::vector<std::vector<uint8_t>> done = told(25);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0][0], 43); // done, now on team 1
}

TEST_F(TeamChanges, a_new_wish_during_the_countdown_restarts_it_with_the_new_team)
{
    dcb* post = postAsking(5, 1, 2);
    const int32_t index = dcb_Index(post);
    server_RunTeamChanges();
    told(80);
    // One second has been counted here, so the 0 checked further down proves a restart and not a
    // countdown that had yet to move.
    ASSERT_EQ(server_Changes.pending[0].waited, 1);
    server_TrackObjectChange(post, 3);
    server_RunTeamChanges();
    ASSERT_EQ(server_Changes.pendingCount, 1);
    EXPECT_EQ(server_Changes.pending[0].team, 3);
    EXPECT_EQ(server_Changes.pending[0].waited, 0);
    EXPECT_EQ(server_Changes.requestCount, 0);
    // The restart is told, and the request taken up again tells it once more.
    EXPECT_EQ(told(80), (std::vector<std::vector<uint8_t>>{pending(index, 0, 3, 0, 5), pending(index, 0, 3, 0, 5)}));
}

TEST_F(TeamChanges, a_request_for_the_team_it_has_is_dropped_and_a_repeat_is_not_kept_twice)
{
    game_StartSettings.teamChangeTime = 2;
    dcb* post = make(kPost);
    post->team = 2;
    server_TrackObjectChange(post, 2);
    server_TrackObjectChange(post, 2);
    // The repeat is refused on entry, but a wish for the team the object already has is kept until
    // the scheduler step compares the two. Hence the count is 1 here and 0 after the step.
    EXPECT_EQ(server_Changes.requestCount, 1);
    server_RunTeamChanges();
    EXPECT_EQ(post->team, 2);
    EXPECT_EQ(server_Changes.requestCount, 0);
    EXPECT_EQ(server_Changes.pendingCount, 0);
    EXPECT_TRUE(told(80).empty());
}

TEST_F(TeamChanges, only_the_owning_machine_takes_requests)
{
    dcb* post = make(kPost);
    net_OwnsSimulation = 0;
    server_TrackObjectChange(post, 2);
    EXPECT_EQ(server_Changes.requestCount, 0);
    // Ownership is given back before the null object is tried, so that the second refusal is due
    // to the null and not to the machine's role.
    net_OwnsSimulation = 1;
    server_TrackObjectChange(nullptr, 2);
    EXPECT_EQ(server_Changes.requestCount, 0);
}

TEST_F(TeamChanges, the_lists_grow_by_their_steps)
{
    // The arguments are the growth steps of the request and pending lists. Seventy entries need
    // two steps of 64, giving 128, and nine steps of 8, giving 72.
    server_ResetChanges(64, 8);
    std::vector<dcb*> posts;
    for (int i = 0; i < 70; ++i)
        posts.push_back(make(kPost));
    for (dcb* p : posts)
        server_TrackObjectChange(p, 1);
    EXPECT_EQ(server_Changes.requestCount, 70);
    EXPECT_EQ(server_Changes.requestCapacity, 128);
    // A time above 0 keeps the seventy changes in the pending list after the step; with 0 they
    // would be carried out at once.
    game_StartSettings.teamChangeTime = 9;
    server_RunTeamChanges();
    EXPECT_EQ(server_Changes.pendingCount, 70);
    EXPECT_EQ(server_Changes.pendingCapacity, 72);
}

TEST_F(TeamChanges, set_team_moves_a_clients_slot_and_marks_its_score_changed)
{
    ClientSlot* s = server_FindClientById(watcherId);
    dcb* body = make(kSoldier);
    // The slot must point at the body, as server_SetTeam is handed the object and has to get from
    // it to the slot whose team and score it updates.
    s->player = body;
    body->team = 1;
    s->score.changed = 0;
    server_SetTeam(body, 2);
    EXPECT_EQ(body->team, 2);
    EXPECT_EQ(s->team, 2);
    EXPECT_EQ(s->score.changed, 1u);
    uint32_t first = 0;
    // u32list_Get returns 0 when the entry exists and writes it to first; the set stores object
    // indices, not pointers.
    ASSERT_EQ(u32list_Get(&server_TeamChanged, 0, &first), 0);
    EXPECT_EQ(first, static_cast<uint32_t>(dcb_Index(body)));
    EXPECT_EQ(told(77), std::vector<std::vector<uint8_t>>{changed(dcb_Index(body), 2)});
    // The same team again changes nothing and tells nobody.
    server_SetTeam(body, 2);
    EXPECT_TRUE(told(77).empty());
}

TEST_F(TeamChanges, in_single_player_set_team_tells_nobody)
{
    net_MultiplayerGame = 0;
    dcb* post = make(kPost);
    server_SetTeam(post, 1);
    EXPECT_EQ(post->team, 1);
    // Multiplayer is back on before told() runs its frames, so the empty result comes from
    // server_SetTeam and not from frames that skip the network.
    net_MultiplayerGame = 1;
    EXPECT_TRUE(told(77).empty());
}

TEST_F(TeamChanges, objects_without_the_announce_attribute_are_not_announced)
{
    game_StartSettings.teamChangeTime = 0;
    // A soldier takes the same path as a post and does change team; the missing message 25 is the
    // one difference from the first test.
    dcb* body = make(kSoldier);
    body->team = 1;
    server_TrackObjectChange(body, 2);
    server_RunTeamChanges();
    EXPECT_EQ(body->team, 2);
    EXPECT_TRUE(told(25).empty());
}

TEST_F(TeamChanges, a_waiting_object_that_is_freed_leaves_the_lists)
{
    dcb* post = postAsking(4, 1, 2);
    ASSERT_EQ(server_Changes.pendingCount, 1);
    // Freed between two scheduler steps, while the pending entry still refers to it. The next step
    // has to drop the entry instead of counting on.
    dcb_Free(post);
    server_RunTeamChanges();
    EXPECT_EQ(server_Changes.pendingCount, 0);
}

TEST_F(TeamChanges, clearing_the_mission_lists_empties_the_scheduler_and_the_changed_set)
{
    dcb* post = make(kPost);
    // The request and the direct set fill two different lists, so the clear below has something to
    // empty in both.
    server_TrackObjectChange(post, 2);
    server_SetTeam(post, 1);
    server_ClearMissionLists();
    EXPECT_EQ(server_Changes.requestCount, 0);
    EXPECT_EQ(server_Changes.pendingCount, 0);
    EXPECT_EQ(server_TeamChanged.count, 0);
}

} // namespace
