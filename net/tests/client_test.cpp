// The game client: its roster, the chat and command lines it reads, what it asks the
// server for, the per-update packet interval, and "scores.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/roster.h"
#include "net/tests/net_world.h"
#include "platform/clock.h"
#include "tools/datakit/charattr_writer.h"
#include "world/objects/bms.h"
#include "world/objects/obj.h"
#include "world/weapons/charattr.h"
#include "world/weapons/weapon.h"

namespace {

// The types waiting in the client's queue, oldest first.
std::vector<int32_t> queued()
{
    // The list is linked by entry index, not by pointer, and a negative index ends it, so an empty
    // queue gives an empty vector.
    std::vector<int32_t> v;
    for (int16_t e = client_Queue.sendList.first; e >= 0; e = client_Queue.entries[e].next)
        v.push_back(client_Queue.entries[e].type);
    return v;
}
const NetMsgEntry* lastQueued()
{
    // Null for an empty queue; tests that read the payload first check the queued types or the
    // pointer.
    const int16_t e = client_Queue.sendList.last;
    return e >= 0 ? &client_Queue.entries[e] : nullptr;
}

template <class T> void deliver(const T& m)
{
    // Encodes the message with the real writer, then calls the handler registered for its type
    // directly, so no connection or packet framing takes part. A failed ASSERT here leaves this
    // helper but not the test that called it.
    uint8_t buf[NETMSG_MAX_PAYLOAD];
    const int32_t n = gmsg_Write(buf, sizeof buf, m);
    ASSERT_GE(n, 0);
    const MsgHandlerRow* row = netmsg_FindHandler(&client_HandlerIndex, T::kType);
    ASSERT_NE(row, nullptr);
    row->handler(nullptr, buf, n);
}

class Client : public nettest::NetWorld {
protected:
    void SetUp() override
    {
        // The clock is held before the reset because the reset records it: the keep-alive test
        // expects lastKeepAlive to be 1000. Held time moves when a test moves it, so the timers
        // give the same result on every run.
        nettest::NetWorld::SetUp();
        plat_HoldTickCount(1000);
        client_Reset();
    }
    void TearDown() override
    {
        // The client goes first, while the world it was set up on still exists. Score saving is a
        // global switch and is turned off here so that later tests do not write a file.
        client_Shutdown();
        client_SaveScores = 0;
        plat_ReleaseTickCount();
        nettest::NetWorld::TearDown();
    }
};

TEST(Roster, rows_are_at_least_one_and_lists_keep_row_order)
{
    // A request for no rows still yields one.
    PlayerRoster* r = roster_Create(0, 0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows, 1);
    roster_Free(r);

    r = roster_Create(5, 16, 16);
    // Taken in the order 3, 1 but listed as 1, 3: the used list is sorted by row index. Five rows
    // are numbered 0 to 4, so row 5 gives null and takes nothing from the free list, which keeps 5
    // - 2 = 3 rows.
    roster_Acquire(r, 3);
    roster_Acquire(r, 1);
    EXPECT_EQ(roster_Acquire(r, 5), nullptr);
    ASSERT_EQ(r->used.count, 2);
    EXPECT_EQ(r->used.first->index, 1);
    EXPECT_EQ(r->used.last->index, 3);
    EXPECT_EQ(r->free.count, 3);
    RosterRow* row = roster_Get(r, 3);
    // The width of 16 includes the terminating zero, so 15 of the 20 letters remain.
    roster_SetName(row, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(row->name, "ABCDEFGHIJKLMNO"); // cut to the width
    roster_Release(roster_Get(r, 1));
    // A released row can no longer be looked up, and the head of the used list moves on to row 3.
    EXPECT_EQ(roster_Get(r, 1), nullptr);
    EXPECT_EQ(r->used.first, row);
    roster_Free(r);
}

TEST(Roster, a_countdown_of_0_stays_0)
{
    PlayerRoster* r = roster_Create(3, 16, 16);
    dcb someone{};
    RosterRow* a = roster_Acquire(r, 0);
    RosterRow* b = roster_Acquire(r, 1);
    RosterRow* c = roster_Acquire(r, 2);
    a->object = b->object = &someone;
    a->countdown = 0;
    b->countdown = 2;
    c->countdown = 2; // no object: not counted
    // One call lowers b from 2 to 1. The 0 in a must not go below zero, and c stays at 2 although
    // its countdown is running, because it has no object.
    roster_CountDown(r);
    EXPECT_EQ(a->countdown, 0);
    EXPECT_EQ(b->countdown, 1);
    EXPECT_EQ(c->countdown, 2);
    roster_Free(r);
}

struct StripCase {
    const char* in;
    const char* out;
};
class ChatCodes : public ::testing::TestWithParam<StripCase> {};
TEST_P(ChatCodes, are_removed_with_their_digits)
{
    // The codes are stripped in place, so the literal is copied into a writable buffer first.
    char text[64];
    std::snprintf(text, sizeof text, "%s", GetParam().in);
    client_StripChatCodes(text);
    EXPECT_STREQ(text, GetParam().out);
}
// A code is the byte 7 and up to two hex digits of either case: in "ffb" the two f's go and the b
// stays, although b is a hex digit too, while in "Fz" the z ends the code after one digit. A code
// may also end the text with one digit or none. The literals are split because a C++ hex escape
// would otherwise swallow the digits that follow it.
INSTANTIATE_TEST_SUITE_P(Cases, ChatCodes,
                         ::testing::Values(StripCase{"go\x07", "go"},
                                           StripCase{"a\x07"
                                                     "ffb",
                                                     "ab"},
                                           StripCase{"a\x07"
                                                     "Fz",
                                                     "az"},
                                           StripCase{"\x07"
                                                     "01hi\x07"
                                                     "9",
                                                     "hi"},
                                           StripCase{"plain", "plain"}));

TEST_F(Client, the_word_server_must_be_the_whole_first_word)
{
    EXPECT_EQ(client_SendServerCommand("SERVERS are down"), 0);
    EXPECT_TRUE(queued().empty());
    // Leading blanks, the blanks after the word and its case do not matter. What follows is sent
    // as zero-terminated text with its own case kept.
    EXPECT_EQ(client_SendServerCommand("  server   kick Bob"), 1);
    ASSERT_EQ(queued(), (std::vector<int32_t>{36}));
    EXPECT_STREQ(reinterpret_cast<const char*>(lastQueued()->payload), "kick Bob");
}

TEST_F(Client, a_joining_client_flushes_only_every_pth_update)
{
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 0;
    net_UpdateInterval = 12;
    client_State.notPlaced = 1; // no object data of its own
    // Something has to be waiting, so that the unchanged packet number below is due to the
    // interval and not to an empty queue.
    client_Send(34, 1, -1, "\x01\x07", 2);
    const uint32_t before = client_Queue.packetSeq;
    // With an interval of 12, updates 1 to 11 send nothing and the twelfth sends one packet.
    for (int i = 0; i < 11; ++i)
        client_Tick();
    EXPECT_EQ(client_Queue.packetSeq, before);
    client_Tick();
    EXPECT_EQ(client_Queue.packetSeq, before + 1);
}

TEST_F(Client, late_join_on_the_host_asks_only_for_roster_rows_and_the_object_list)
{
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 1;
    client_State.ownSlot = 0;
    client_State.rosterRows = 3;
    client_Roster = roster_Create(3, 16, 16);
    // The second value is the slot that entered. It equals ownSlot, so this is the client's own
    // entry and starts the late join.
    deliver(SmClientEntered{77, 0});
    EXPECT_EQ(queued(), (std::vector<int32_t>{34, 35}));
    EXPECT_EQ(client_State.pullIndex, 0);
    // Each row of the pull index asks for the next until the row count is reached.
    SmRosterRow row{};
    row.slot = 0;
    row.fields = 1;
    std::snprintf(row.name, sizeof row.name, "Host");
    deliver(row);
    row.slot = 1;
    deliver(row);
    row.slot = 2;
    deliver(row);
    // Rows 0 and 1 each bring one more request 34. Row 2 is the last of the three, so it asks for
    // nothing and ends the pull.
    EXPECT_EQ(queued(), (std::vector<int32_t>{34, 35, 34, 34}));
    EXPECT_EQ(client_State.pullIndex, CLIENT_NO_PULL);
}

TEST_F(Client, late_join_on_a_joining_client_also_asks_for_removed_objects_and_team_changes)
{
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 0;
    client_State.ownSlot = 4;
    deliver(SmReadyTick{1234});
    deliver(SmClientEntered{77, 4});
    // The requests 40 and 41 stand before the two that the host's client also sends; the order in
    // the queue is part of the check.
    EXPECT_EQ(queued(), (std::vector<int32_t>{40, 41, 34, 35}));
    EXPECT_EQ(client_State.lateJoinValue, 77u);
}

TEST_F(Client, a_score_board_row_without_a_roster_row_is_asked_for)
{
    // Slot 2 gets a roster row and slot 6 does not, so the board below has one row that can be
    // named and one that cannot.
    client_Roster = roster_Create(17, 16, 16);
    RosterRow* r = roster_Acquire(client_Roster, 2);
    roster_SetName(r, "Ann");
    roster_SetClan(r, "[X]");
    SmScoreBoard b{};
    b.rows = 2;
    b.row[0] = {2, 5, 10, 3};
    b.row[1] = {6, 9, 4, 1};
    // The team count travels less one, so 1 here means two teams.
    b.teamsLess1 = 1;
    b.team[0] = {1, 2, 3, 4};
    b.team[1] = {5, 6, 7, 8};
    deliver(b);
    // The row for slot 6 is left out of the kill list until its name is known; the single request
    // 34 below is for it. Clan and name are joined with a blank.
    ASSERT_EQ(client_State.killCount, 1);
    EXPECT_STREQ(client_State.kills[0].name, "[X] Ann");
    EXPECT_EQ(client_State.kills[0].score, 10);
    EXPECT_EQ(client_State.kills[0].object2, 5);
    EXPECT_EQ(client_State.teamCount, 2);
    EXPECT_EQ(queued(), (std::vector<int32_t>{34}));
}

TEST_F(Client, the_verdict_takes_the_slot_and_makes_the_roster)
{
    // The values are the verdict 1, then a 0 this test does not look at, the slot 5 and the 9
    // roster rows. The poll afterwards returns the stored verdict.
    deliver(SmVerdict{1, 0, 5, 9});
    EXPECT_EQ(client_State.verdict, 1);
    EXPECT_EQ(client_State.ownSlot, 5);
    ASSERT_NE(client_Roster, nullptr);
    EXPECT_EQ(client_Roster->rows, 9);
    EXPECT_EQ(client_PollConnection(), 1);
}

// A joining machine plays the server's mission with its own files: the settings name the
// file its start reads, and the header it builds the terrain from stands in for its own.
// The hosting machine's mission is the server's already.
class MissionFromServer : public Client, public ::testing::WithParamInterface<int32_t> {};

TEST_P(MissionFromServer, a_joining_machine_takes_the_missions_name_and_header_the_host_keeps_its_own)
{
    const bool hosting = GetParam() != 0;
    net_OwnsSimulation = GetParam();
    // The machine's own names differ from the server's, so each check below tells which of the two
    // was kept.
    std::snprintf(game_StartSettings.missionFile, sizeof game_StartSettings.missionFile, "own.bms");
    bms_Header = BmsHeader{};
    std::snprintf(bms_Header.terrain, sizeof bms_Header.terrain, "owntrn");
    SmSettings settings{};
    std::snprintf(settings.mission, sizeof settings.mission, "TDMM_01b.bms");
    deliver(settings);
    // The 616 header bytes laid out by hand: terrain name at 68, camouflage at 132, second
    // terrain name at 220, map image at 280.
    SmMissionHeader header{};
    // The array starts zeroed, so the copied names need no terminator of their own.
    std::memcpy(header.bytes, "BMS", 3);
    std::memcpy(header.bytes + 68, "hilltrn", 7);
    header.bytes[132] = 2;
    std::memcpy(header.bytes + 220, "hill2", 5);
    std::memcpy(header.bytes + 280, "hillmap", 7);
    deliver(header);
    EXPECT_STREQ(game_StartSettings.missionFile, hosting ? "own.bms" : "TDMM_01b.bms");
    EXPECT_STREQ(bms_Header.terrain, hosting ? "owntrn" : "hilltrn");
    // The header was cleared above and only its first terrain name set, so on the host the other
    // fields must still be empty or 0.
    EXPECT_STREQ(bms_Header.terrain2, hosting ? "" : "hill2");
    EXPECT_STREQ(bms_Header.mapImage, hosting ? "" : "hillmap");
    EXPECT_EQ(bms_Header.camo, hosting ? 0 : 2);
    // The header is global; clearing it keeps this mission's names out of the tests that follow.
    bms_Header = BmsHeader{};
}

INSTANTIATE_TEST_SUITE_P(Machines, MissionFromServer, ::testing::Values(0, 1));

TEST_F(Client, words_replace_by_code_and_a_typed_word_is_sent_scrambled)
{
    net_OwnsSimulation = 0; // the host's own client keeps no words
    SmWord w{};
    w.code = 3;
    w.length = 4;
    const char* word = "KICK";
    // The letters travel XORed with a key and without a terminator; the length field says how many
    // count.
    for (int i = 0; i < 4; ++i)
        w.chars[i] = static_cast<uint8_t>(word[i] ^ SERVER_WORD_KEY);
    deliver(w);
    deliver(w); // the same code takes the same entry
    int32_t used = 0;
    // An entry with length 0 is free, so counting the others shows whether the second delivery
    // took a new one.
    for (const ClientWord& c : client_State.words)
        used += c.length != 0;
    EXPECT_EQ(used, 1);
    // "kicker" merely begins with the word, so it does not match. " kick A" does: the leading
    // blank is skipped, case is ignored, and the rest of the line goes out after the word's code.
    EXPECT_EQ(client_MatchScrambledWord("kicker"), 0);
    EXPECT_EQ(client_MatchScrambledWord(" kick A"), 1);
    const NetMsgEntry* e = lastQueued();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, 4);
    EXPECT_EQ(e->payload[0], 3);
    EXPECT_EQ(e->payload[1], static_cast<uint8_t>(0x14 ^ SERVER_WORD_KEY2)); // 'A' 0x41 with its nibbles swapped
}

class Scores : public Client {
protected:
    void SetUp() override
    {
        // The switches are set after the base set-up has reset the client; the score state is then
        // cleared so that no game counts as ended.
        Client::SetUp();
        net_MultiplayerGame = 1;
        net_OwnsSimulation = 0;
        client_SaveScores = 1;
        client_ResetScoreState();
    }
    std::string file() const
    {
        // A missing file reads as an empty string, which the dedicated-server check relies on.
        std::ifstream f("scores.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(Scores, king_of_the_hill_scores_are_minutes_and_a_second_report_writes_nothing)
{
    net_GameType = 4;
    SmNames names{};
    std::snprintf(names.game, sizeof names.game, "Hill");
    // The game's name comes from this message and appears in the first line of the file, so it has
    // to arrive before the report.
    deliver(names);
    SmReport r{};
    r.winningTeam = 0;
    r.count = 1;
    r.row[0].index = 40; // not the local player
    std::snprintf(r.row[0].name, sizeof r.row[0].name, "Bob");
    // In this game type the score is a number of seconds: 125 = 2 * 60 + 5 is written as 2:05.
    r.row[0].score = 125;
    r.row[0].kills = 3;
    r.row[0].deaths = 1;
    deliver(r);
    const std::string once = file();
    // Searching from the end with start position 0 matches at the beginning only, so this is a
    // prefix test. It stops before the date, which differs from run to run.
    EXPECT_EQ(once.rfind("Game Stats for Game: Hill\n  Date: ", 0), 0u) << once;
    EXPECT_NE(once.find("\n  Game type: King of the Hill\n  Players ( rank, name, score, kills, deaths )\n"
                        "     1                  Bob  2:05   3   1\n\n\n"),
              std::string::npos)
        << once;
    // Winning team 0 gives no winner line.
    EXPECT_EQ(once.find("Winner"), std::string::npos);
    EXPECT_TRUE(client_State.gameEnded);
    // The first report has set gameEnded, so the same report again must leave the file as it was.
    deliver(r);
    EXPECT_EQ(file(), once);
}

TEST_F(Scores, a_team_game_names_its_winner_and_a_dedicated_server_writes_nothing)
{
    net_GameType = 1;
    SmReport r{};
    r.winningTeam = 2;
    // A report without player rows still writes the game type and the winner.
    r.count = 0;
    deliver(r);
    EXPECT_NE(file().find("  Game type: Team Deathmatch\n  Winner: Team Red\n"), std::string::npos);

    // Without this reset the second report would be ignored because the game has ended, and the
    // check would pass for the wrong reason. Removing the file likewise makes an empty result mean
    // that nothing was written.
    client_ResetScoreState();
    std::remove("scores.txt");
    net_LocalPlayerExists = 0;
    deliver(r);
    EXPECT_EQ(file(), "");
    net_LocalPlayerExists = 1;
}

// A falling weapon's request (message 24, 47 bytes): item 3010 of weapon 3, the ammunition
// values {25, -4, 0, 0, 0, 7}, at (18, -0.5, 3) with heading 0xC0000000 and pitch
// 0x10000000, placement code 3. The owner holds a weapon of category 4: with the second
// random stream at 0x1A10101A its first value is 0x0EA8 (rotl(rotl(s, 11) + s, 4) ^ 1, low
// 16 bits), which marks the weapon for the host's answer.
struct DropCase {
    const char* what;
    int32_t multiplayer;
    bool holdsWeapon;
    // The category and the mark, 32 bits each with the low byte first: 4, then 0x0EA8 as A8 0E 00
    // 00.
    std::vector<uint8_t> categoryAndObject; // offsets 20-27
    // The lifetime, low byte first: 98 2B is 0x2B98 = 11160 in multiplayer and 50 91 is 0x9150 =
    // 37200 in single player.
    std::vector<uint8_t> lifetime;          // offsets 43-46
};
class DroppedWeapon : public Client, public ::testing::WithParamInterface<DropCase> {
protected:
    // Copies exactly the entry's length, so comparing the result checks the size of the message
    // too.
    static std::vector<uint8_t> payload(const NetMsgEntry* e) { return {e->payload, e->payload + e->length}; }
    void TearDown() override
    {
        // The test fills a record of the global weapon table, which must be empty again for the
        // next one.
        weapon_ClearDefs();
        Client::TearDown();
    }
};

TEST_P(DroppedWeapon, the_request_carries_owner_category_mark_ammunition_and_lifetime)
{
    const DropCase& c = GetParam();
    net_MultiplayerGame = c.multiplayer;
    net_OwnsSimulation = 0;
    weapon_ClearDefs();
    WeaponDef* def = weapon_Record(3);
    def->category = 4;
    WeaponState held{};
    held.def = def;
    dcb* body = make(nettest::kSoldier);
    ASSERT_NE(body, nullptr);
    body->weapon = c.holdsWeapon ? &held : nullptr;
    // The message names the owner by its index in the object pool, not by pointer. The index
    // depends on the pool, so the expected bytes are built from it.
    const int32_t owner = dcb_Index(body);
    ASSERT_GE(owner, 0);
    math_SeedRandom2(0x1A10101Au);
    const GameVector at{0x00120000, -0x8000, 0x00030000};
    const int32_t ammo[6] = {25, -4, 0, 0, 0, 7};
    client_SendCreateObject(3010, 3, &at, 0xC0000000u, 0x10000000u, 3, body, ammo);
    ASSERT_EQ(queued(), (std::vector<int32_t>{24}));
    const NetMsgEntry* e = lastQueued();
    EXPECT_EQ(e->sendCount, -1);
    // Item 3010 is 0x0BC2, so C2 0B; then the weapon and the six ammunition values as 16-bit
    // fields. The -4 goes out as 0: a negative amount is not sent.
    std::vector<uint8_t> want = {0xC2, 0x0B, 3, 0, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0};
    want.insert(want.end(), {static_cast<uint8_t>(owner), static_cast<uint8_t>(owner >> 8), 0, 0});
    want.insert(want.end(), c.categoryAndObject.begin(), c.categoryAndObject.end());
    // The position takes three 32-bit fields, with -0.5 = -0x8000 as 00 80 FF FF. Of the heading
    // and the pitch only the top byte is sent, 0xC0 and 0x10, and the placement code ends the run
    // at offset 42.
    want.insert(want.end(), {0, 0, 0x12, 0, 0x00, 0x80, 0xFF, 0xFF, 0, 0, 3, 0, 0xC0, 0x10, 3});
    want.insert(want.end(), c.lifetime.begin(), c.lifetime.end());
    // Guards the hand-made layout: 16 + 4 + 8 + 15 + 4 = 47.
    ASSERT_EQ(want.size(), 47u);
    EXPECT_EQ(payload(e), want);
    // The weapon state is a local of this test, so the object in the pool must not keep pointing
    // to it.
    body->weapon = nullptr;
}
// With nothing in hand the category is -1 and the mark stays 0, while the lifetime still follows
// the multiplayer switch alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedWeapon,
    ::testing::Values(DropCase{"multiplayer", 1, true, {4, 0, 0, 0, 0xA8, 0x0E, 0, 0}, {0x98, 0x2B, 0, 0}},
                      DropCase{"single_player", 0, true, {4, 0, 0, 0, 0xA8, 0x0E, 0, 0}, {0x50, 0x91, 0, 0}},
                      DropCase{"nothing_in_hand", 1, false, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, {0x98, 0x2B, 0, 0}}),
    [](const auto& i) { return std::string(i.param.what); });

} // namespace

namespace {

TEST_F(Client, no_keep_alive_while_packets_keep_arriving)
{
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 0;
    net_UpdateInterval = 1;
    client_State.notPlaced = 1;
    for (int i = 0; i < 100; ++i) {
        plat_AdvanceTickCount(1000); // 100 s in all, a packet every second
        // Even an empty packet counts as a sign of life. It arrives before the update looks at the
        // clock, so the silence is never longer than the second just added.
        client_ProcessPacket(nullptr, 0);
        client_Tick();
    }
    const uint32_t start = 1000; // the clock when the client was reset
    EXPECT_EQ(client_State.lastKeepAlive, start);
    // The silence is measured from the last packet, not from the reset: 100 seconds have already
    // passed without a request, and 30001 ms with no packet bring one.
    plat_AdvanceTickCount(30001); // silence: now it asks
    client_Tick();
    EXPECT_EQ(client_State.lastKeepAlive, plat_GetTickCount());
}

TEST_F(Client, a_second_team_change_25_units_away_is_ignored_while_one_is_shown)
{
    // The soldiers stand at 0, 5 and 25 along one axis, with the player at 0.
    dcb* me = make(nettest::kSoldier, 0);
    dcb* near = make(nettest::kSoldier, 5);
    dcb* far = make(nettest::kSoldier, 25);
    obj_Player = me;
    deliver(SmTeamPending{static_cast<uint16_t>(dcb_Index(near)), 1, 2, 1, 3});
    ASSERT_EQ(client_State.teamChange.object, near);
    // The last two values of the message, 1 and 3, are scaled by 64: 1 * 64 = 64 is the target and
    // 3 * 64 = 192 the end.
    EXPECT_EQ(client_State.teamChange.target, 64);
    EXPECT_EQ(client_State.teamChange.end, 192);
    deliver(SmTeamPending{static_cast<uint16_t>(dcb_Index(far)), 2, 1, 0, 3});
    EXPECT_EQ(client_State.teamChange.object, near);
    // The same distance on the other side, where the coordinate difference is negative, must be
    // refused as well.
    dcb* farWest = make(nettest::kSoldier, -25);
    deliver(SmTeamPending{static_cast<uint16_t>(dcb_Index(farWest)), 2, 1, 0, 3});
    EXPECT_EQ(client_State.teamChange.object, near);
    // The shown value rises one per update to its target and the display ends when that is the end.
    for (int i = 0; i < 70; ++i)
        client_Tick();
    EXPECT_EQ(client_State.teamChange.shown, 64);
    // Object and teams match the request being shown, so its 3 is not taken; a restart would have
    // set the target to 3 * 64 = 192.
    deliver(SmTeamPending{static_cast<uint16_t>(dcb_Index(near)), 1, 2, 3, 3});
    EXPECT_EQ(client_State.teamChange.target, 64); // the same request: only a changed one restarts
    obj_Player = nullptr;
}

} // namespace

// The server sends a client away once eight of its challenges are left unanswered.
class Challenges : public Client {
protected:
    void SetUp() override
    {
        Client::SetUp();
        loadSampleClasses();
        net_MultiplayerGame = 1;
        net_OwnsSimulation = 0;
    }
    void TearDown() override
    {
        // The file has to go before the reload, which would otherwise read the sample classes
        // again.
        std::filesystem::remove(dir.path / "charattr.def");
        charattr_Load(); // every class invalid again, as before
        game_StartSettings.charClass = 0;
        Client::TearDown();
    }
    static std::vector<uint8_t> payload(const NetMsgEntry* e) { return {e->payload, e->payload + e->length}; }
};

TEST_F(Challenges, the_character_check_is_answered_with_the_class_checksum_as_the_server_checks_it)
{
    struct Case {
        int32_t startClass; // the class the player chose; 0 = none
        int32_t checked;    // the class the server checks against
    };
    // A player who chose no class is checked as class 3, so the client must answer for that class
    // and not for 0.
    for (const Case c : {Case{2, 2}, Case{0, 3}}) {
        // Empties the queue, so the second case finds its own answer alone.
        client_Reset();
        game_StartSettings.charClass = c.startClass;
        const uint32_t want = charattr_Checksum(c.checked, 0x51D3A7E4u);
        // A checksum equal to its seed would mean that no class data went in, and the comparison
        // below would prove little.
        ASSERT_NE(want, 0x51D3A7E4u) << "the class must be loaded";
        deliver(SmCharChallenge{0x51D3A7E4u});
        ASSERT_EQ(queued(), (std::vector<int32_t>{28})) << c.startClass;
        const NetMsgEntry* e = lastQueued();
        EXPECT_EQ(e->sendCount, -1);
        EXPECT_EQ(payload(e),
                  (std::vector<uint8_t>{static_cast<uint8_t>(want), static_cast<uint8_t>(want >> 8),
                                        static_cast<uint8_t>(want >> 16), static_cast<uint8_t>(want >> 24)}));
    }
}

TEST_F(Challenges, the_clock_check_is_answered_with_its_value_and_the_clients_clock)
{
    // A clock value with different bytes shows their order: 0x00012345 goes out as 45 23 01 00,
    // after the challenge's 7 as 32 bits.
    plat_HoldTickCount(0x00012345);
    deliver(SmClockRequest{7});
    ASSERT_EQ(queued(), (std::vector<int32_t>{5}));
    const NetMsgEntry* e = lastQueued();
    EXPECT_EQ(e->sendCount, -1);
    EXPECT_EQ(payload(e), (std::vector<uint8_t>{7, 0, 0, 0, 0x45, 0x23, 0x01, 0}));
}

TEST_F(Challenges, a_short_challenge_gets_no_answer)
{
    // Both of these challenges carry a 32-bit value, so three bytes cannot hold one and the
    // handler must drop the message.
    const uint8_t three[3] = {1, 2, 3};
    for (int32_t type : {54, 64}) {
        const MsgHandlerRow* row = netmsg_FindHandler(&client_HandlerIndex, static_cast<uint32_t>(type));
        ASSERT_NE(row, nullptr);
        row->handler(nullptr, three, 3);
    }
    EXPECT_TRUE(queued().empty());
    uint8_t out[2];
    int32_t n = 0;
    const uint8_t four[4] = {1, 2, 3, 4};
    // The challenges are complete here but the output has two bytes, too few for either answer:
    // the one to 44 alone takes five. That returns -1, while type 63 returns 0.
    EXPECT_EQ(client_AnswerChallenge(64, four, 4, 3, 0, out, sizeof out, &n), -1);
    EXPECT_EQ(client_AnswerChallenge(44, four, 4, 3, 0, out, sizeof out, &n), -1);
    EXPECT_EQ(client_AnswerChallenge(63, four, 4, 3, 0, out, sizeof out, &n), 0);
    // The weapon and ammunition challenges are three bytes: two are too few.
    for (int32_t type : {44, 45}) {
        const MsgHandlerRow* row = netmsg_FindHandler(&client_HandlerIndex, static_cast<uint32_t>(type));
        ASSERT_NE(row, nullptr);
        row->handler(nullptr, three, 2);
    }
    EXPECT_TRUE(queued().empty());
}

// The weapon table's value is the fixed 42 on every machine; a weapon's own value and an
// ammunition record's are their CRCs (the world's tests hold those), so an index outside
// the tables gives 0. The challenge is mixed in by XOR; the ammunition answer repeats it.
struct CheckAnswerCase {
    const char* what;
    // The type of the challenge; the type its answer must have is kept in answer.
    uint8_t type;
    std::vector<uint8_t> challenge;
    int32_t answer;
    std::vector<uint8_t> bytes;
};
class CheckAnswers : public Challenges, public ::testing::WithParamInterface<CheckAnswerCase> {};

TEST_P(CheckAnswers, a_joining_client_answers_with_its_check_value_mixed_with_the_challenge)
{
    const CheckAnswerCase& c = GetParam();
    const MsgHandlerRow* row = netmsg_FindHandler(&client_HandlerIndex, c.type);
    ASSERT_NE(row, nullptr);
    // The bytes go straight to the handler, as the table spells out the message itself: an index,
    // then the 16-bit challenge with its low byte first.
    row->handler(nullptr, c.challenge.data(), static_cast<int32_t>(c.challenge.size()));
    ASSERT_EQ(queued(), (std::vector<int32_t>{c.answer}));
    const NetMsgEntry* e = lastQueued();
    EXPECT_EQ(e->sendCount, -1);
    EXPECT_EQ(payload(e), c.bytes);

    // The hosting machine's tables are the server's: its client stays silent.
    client_Reset();
    // The reset has emptied the queue, so an answer found now could come only from the second
    // call, made as the host.
    net_OwnsSimulation = 1;
    row->handler(nullptr, c.challenge.data(), static_cast<int32_t>(c.challenge.size()));
    EXPECT_TRUE(queued().empty());
}
// An answer is the index and a 32-bit value. Index 255 asks for the whole weapon table. Weapon 7
// is not there, so 0 ^ 0xABCD gives CD AB 00 00. The ammunition answer adds the challenge 0x0102
// once more as 32 bits, nine bytes in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAnswers,
    ::testing::Values(
        // 42 ^ 0x1234 = 0x121E
        CheckAnswerCase{"whole_weapon_table", 44, {255, 0x34, 0x12}, 32, {255, 0x1E, 0x12, 0, 0}},
        CheckAnswerCase{"weapon_table_without_challenge", 44, {255, 0, 0}, 32, {255, 42, 0, 0, 0}},
        CheckAnswerCase{"weapon_not_in_the_table", 44, {7, 0xCD, 0xAB}, 32, {7, 0xCD, 0xAB, 0, 0}},
        CheckAnswerCase{
            "ammunition_not_in_the_table", 45, {9, 0x02, 0x01}, 33, {9, 0x02, 0x01, 0, 0, 0x02, 0x01, 0, 0}}),
    [](const auto& i) { return std::string(i.param.what); });
