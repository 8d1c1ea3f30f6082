// The server's client-message handlers, fed through the in-process transport: each
// checks its sender's state and acts on the server's world or answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/math/fixmath.h"
#include "foundation/platform/standin.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/server_check.h"
#include "net/tests/net_clients.h"
#include "platform/clock.h"
#include "testsupport/testnet.h"
#include "tools/datakit/deffile.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

namespace {

using nettest::kBunker;
using nettest::kPost;
using nettest::kSoldier;
using testnet::TestClient;

using nettest::notes;

// Each test connects clients through the shared fixture, sends a message as one of them, then
// reads the answers that client collected or the server state the message should have touched. A
// slot is often put into the wanted state by assigning its fields directly, so a single handler
// can be tried without the steps that normally lead to it. Several tests set server globals and
// put them back by hand at the end, because those values outlive the test within one process.
class Handlers : public nettest::Clients {};

// ---- the join verdict

struct JoinCase {
    const char* what;
    uint32_t word[6];
    // In this table 1 admits the client and moves its slot to SLOT_WAITING; the refusals are
    // negative and leave it in SLOT_JOINED.
    int32_t verdict;
    const char* line; // the refusal's line, none for an entry
};
class JoinVerdict : public Handlers, public ::testing::WithParamInterface<JoinCase> {};
TEST_P(JoinVerdict, comes_from_the_request_s_words)
{
    const JoinCase& k = GetParam();
    TestClient& c = join("Zed");
    CmJoinRequest m{};
    std::memcpy(m.word, k.word, sizeof m.word);
    send(c, m);
    const auto v = got<SmVerdict>(c);
    // Stops the test here when no verdict came, because the next line reads v[0].
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].verdict, k.verdict);
    EXPECT_EQ(slot(c)->state, k.verdict == 1 ? SLOT_WAITING : SLOT_JOINED);
    if (k.line) {
        // Must be fatal: with a count of 0 the index below would wrap or go negative.
        ASSERT_GE(msg_RecentCount(), 1u);
        EXPECT_STREQ(msg_RecentLine(msg_RecentCount() - 1), k.line);
    } else {
        EXPECT_EQ(msg_RecentCount(), 0u);
    }
}
// The number in brackets is the request's second word, whichever word caused the refusal:
// third_word and fifth_word print (1) although 1 is the accepted value. The last case differs from
// the entry case in words one, two, three and five at once and still gets -6, so a wrong first
// word outranks the other refusals.
INSTANTIATE_TEST_SUITE_P(
    Words, JoinVerdict,
    ::testing::Values(
        JoinCase{"entry", {1, 1, 1, 0, 6, 0}, 1, nullptr},
        JoinCase{"newer", {1, 2, 1, 0, 6, 0}, -5, "Zed was denied entry because client has a newer version. (2)"},
        JoinCase{"older", {1, 0, 1, 0, 6, 0}, -2, "Zed was denied entry because client has an older version. (0)"},
        JoinCase{"third_word", {1, 1, 0, 0, 6, 0}, -2, "Zed was denied entry because client has an older version. (1)"},
        JoinCase{"fifth_word", {1, 1, 1, 0, 5, 0}, -2, "Zed was denied entry because client has an older version. (1)"},
        JoinCase{"first_word_last",
                 {2, 2, 0, 0, 5, 0},
                 -6,
                 "Zed was denied entry because client is incompatible with server."}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(Handlers, a_join_request_in_any_state_but_1_gets_no_answer)
{
    TestClient& c = join("Zed");
    // The request below carries the words of the admitted case, so the silence can come only from
    // the state. The state is set anew on each pass, and the received messages pile up, so the
    // count must stay 0 through all three.
    for (uint8_t state : {SLOT_WAITING, SLOT_LOADED, SLOT_IN_GAME}) {
        slot(c)->state = state;
        send(c, CmJoinRequest{{1, 1, 1, 0, 6, 0}});
        EXPECT_EQ(count(c, SmVerdict::kType), 0) << int(state);
    }
}

TEST_F(Handlers, a_closed_game_and_a_wrong_squad_password_refuse)
{
    TestClient& a = join("Able");
    // The flag is up for this one request. The test relies on send having the server handle the
    // message before it returns, since the next line lowers the flag and the verdict is read after
    // that.
    server_GameClosed = 1;
    send(a, CmJoinRequest{{1, 1, 1, 0, 6, 0}});
    server_GameClosed = 0;
    EXPECT_EQ(got<SmVerdict>(a).at(0).verdict, -9);

    server_SquadPasswordOn = 1;
    server_SquadSeed = 77;
    char right[9];
    // The test derives the password from the same name and seed the server holds for this client,
    // so the digits need not be written out here. The buffer has nine bytes for eight digits and
    // the terminator.
    server_SquadPassword("Baker", 77, right);
    TestClient& b = join("Baker");
    str_CopyN(slot(b)->joinText, "00000000", sizeof slot(b)->joinText);
    send(b, CmJoinRequest{{1, 1, 1, 0, 6, 0}});
    EXPECT_EQ(got<SmVerdict>(b).at(0).verdict, -7);
    // The password itself is never shown.
    EXPECT_EQ(std::string(msg_RecentLine(msg_RecentCount() - 1)).find(right), std::string::npos);
    // A join request is answered only in SLOT_JOINED, so the state is set explicitly before the
    // second try.
    slot(b)->state = SLOT_JOINED;
    str_CopyN(slot(b)->joinText, right, sizeof slot(b)->joinText);
    // Without this the earlier refusal would still be first in the list, and at(0) below would
    // read -7 again.
    b.got.clear();
    send(b, CmJoinRequest{{1, 1, 1, 0, 6, 0}});
    EXPECT_EQ(got<SmVerdict>(b).at(0).verdict, 1);
    server_SquadPasswordOn = 0;
    server_SquadSeed = 0;
}

TEST(SquadPassword, is_eight_digits_that_follow_the_name_and_the_seed)
{
    char a[9], b[9], c[9], again[9];
    server_SquadPassword("Rook", 0, a);
    server_SquadPassword("Rook", 1, b);
    // The name differs from the first in its last letter alone, which shows that the end of the
    // name counts too.
    server_SquadPassword("Rool", 0, c);
    // Equal inputs must give equal digits, because the password is worked out afresh from name and
    // seed each time.
    server_SquadPassword("Rook", 0, again);
    EXPECT_EQ(std::strlen(a), 8u);
    for (char ch : std::string(a))
        EXPECT_TRUE(ch >= '0' && ch <= '9');
    EXPECT_STREQ(a, again);
    EXPECT_STRNE(a, b);
    EXPECT_STRNE(a, c);
}

TEST_F(Handlers, a_refused_client_cannot_load_get_ready_or_enter)
{
    TestClient& c = join("Zed");
    ASSERT_EQ(slot(c)->state, SLOT_JOINED);
    // The slot is still in SLOT_JOINED, so neither the two empty messages nor the map check may
    // move it. One comparison after all three is enough, because any step taken would show in the
    // state.
    sendRaw(c, 7, {});
    sendRaw(c, 8, {});
    send(c, CmMapCheck{});
    EXPECT_EQ(slot(c)->state, SLOT_JOINED);
    EXPECT_EQ(count(c, SmEntry::kType), 0);
    // An accepted client enters after the world's stream, from state 0.
    slot(c)->state = SLOT_WAITING;
    // Supplies a soldier where the join left the slot without one, before the map check that puts
    // the client in the game.
    if (!slot(c)->player)
        slot(c)->player = make(kSoldier);
    send(c, CmMapCheck{});
    EXPECT_EQ(slot(c)->state, SLOT_IN_GAME);
    EXPECT_EQ(count(c, SmEntry::kType), 1);
    EXPECT_STREQ(slot(c)->orderTag, "None");
}

TEST_F(Handlers, a_map_check_with_other_map_values_punts_and_kicks)
{
    TestClient& c = join("Zed");
    slot(c)->state = SLOT_WAITING;
    CmMapCheck m{};
    m.crc1 = 5; // the server's map gives 0 and 0
    send(c, m);
    // The punt record keeps the reason, the value the client sent (5 here) and a short text, so
    // the cause can be read after the handler is done.
    EXPECT_EQ(server_LastPunt()->reason, 9);
    EXPECT_EQ(server_LastPunt()->first, 5u);
    EXPECT_STREQ(server_LastPunt()->text, "Elev");
    // The kick marks the slot instead of making it vanish at once, so the slot can still be looked
    // up and its flag read.
    ASSERT_NE(slot(c), nullptr);
    EXPECT_EQ(slot(c)->checks.kicked, 1);
}

// ---- pings and clock answers

TEST_F(Handlers, a_ping_with_flag_1_is_answered_once_and_with_flag_0_not)
{
    TestClient& c = player("Zed", 1);
    // With the tick count held, the time in the answer is exact and can be compared with 5000.
    plat_HoldTickCount(5000);
    send(c, CmPing{7, 0});
    EXPECT_TRUE(got<SmPong>(c).empty());
    send(c, CmPing{7, 1});
    const auto v = got<SmPong>(c);
    // One answer after two pings means the ping with flag 0 drew none, even counted late.
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].tick, 5000u);
    // The answer carries flag 0, the value that draws no reply when a ping has it.
    EXPECT_EQ(v[0].flag, 0);
}

TEST_F(Handlers, clock_answers_sample_first_and_punt_a_fast_client)
{
    TestClient& c = player("Zed", 1);
    ClientChecks& k = slot(c)->checks;
    plat_HoldTickCount(10000);
    // These three fields put the slot in the position of having been asked at tick 10000 with
    // sequence 42. An answer must echo that sequence to count.
    k.firstClockRequest = 10000;
    k.clockSent = 10000;
    k.clockSequence = 42;
    standin_Clear();
    send(c, CmClockAnswer{41, 500}); // a wrong echo
    // Still 0, so the answer with the wrong echo was dropped before it could become the first
    // sample.
    EXPECT_EQ(k.clockFirst, 0u);
    send(c, CmClockAnswer{42, 500}); // the first correct answer only samples
    EXPECT_EQ(k.clockFirst, 500u);
    EXPECT_EQ(k.clockPrev, 500u);
    // 1000 ms later by the server's clock; the client counts 1020 (within 3 %).
    plat_AdvanceTickCount(1000);
    send(c, CmClockAnswer{42, 1520});
    EXPECT_EQ(server_LastPunt()->reason, 0);
    // Going back to 0 marks the short sample as used up, so the next correct answer starts a new
    // pair instead of being compared.
    EXPECT_EQ(k.clockPrev, 0u);
    EXPECT_EQ(k.clockFirst, 500u); // the long span covers the game
    // Another request: its first answer samples, the next runs 1200 ms in 1000.
    k.clockSent = plat_GetTickCount();
    send(c, CmClockAnswer{42, 1600});
    plat_AdvanceTickCount(1000);
    send(c, CmClockAnswer{42, 2800});
    EXPECT_EQ(server_LastPunt()->reason, 25);
    // The reported figure is the short span, 2800 - 1600 = 1200 against 1000 on the server. The
    // long span from clockFirst would have been 2800 - 500 = 2300 against 2000.
    EXPECT_EQ(server_LastPunt()->first, 1200u);
    EXPECT_EQ(k.kicked, 1);
}

// ---- chat

TEST_F(Handlers, team_chat_reaches_the_team_in_game_that_has_not_muted_the_sender)
{
    TestClient& a = player("Able", 1);
    TestClient& b = player("Baker", 1);
    TestClient& c = player("Charlie", 1);
    TestClient& d = player("Dog", 2);
    // The filter lives in the receiver's slot and is indexed by the sender's slot index.
    slot(c)->filter[slot(a)->index] = 1; // Charlie muted Able
    CmChat m{};
    m.kind = 2;
    std::strcpy(m.text, "hold");
    send(a, m);
    // The sender is a member of the team too and gets his own line back.
    EXPECT_EQ(got<SmChat>(a).size(), 1u);
    const auto atB = got<SmChat>(b);
    ASSERT_EQ(atB.size(), 1u);
    EXPECT_EQ(atB[0].kind, 2);
    EXPECT_STREQ(atB[0].text, "hold");
    EXPECT_TRUE(got<SmChat>(c).empty());
    EXPECT_TRUE(got<SmChat>(d).empty());

    // Kind 4 goes to team 2 as a team line, whatever the filters say.
    slot(d)->filter[slot(a)->index] = 1;
    m.kind = 4;
    send(a, m);
    EXPECT_EQ(got<SmChat>(d).size(), 1u);
    EXPECT_EQ(got<SmChat>(b).size(), 1u); // only the earlier line
}

TEST_F(Handlers, chat_from_a_client_not_in_game_is_ignored)
{
    TestClient& a = player("Able", 1);
    TestClient& b = player("Baker", 1);
    // Only the sender leaves the in-game state. Baker could still receive, so his empty list is
    // due to the sender.
    slot(a)->state = SLOT_READY;
    CmChat m{};
    m.kind = 1;
    std::strcpy(m.text, "hi");
    send(a, m);
    EXPECT_TRUE(got<SmChat>(b).empty());
}

// ---- receive filters

TEST_F(Handlers, a_receive_filter_toggles_and_says_so)
{
    TestClient& a = player("Able", 1);
    TestClient& b = player("Baker", 2);
    const uint8_t target = static_cast<uint8_t>(slot(b)->index);
    send(a, CmReceiveFilter{target, 1});
    send(a, CmReceiveFilter{target, 2});
    send(a, CmReceiveFilter{target, 1});
    send(a, CmReceiveFilter{0, 1}); // the host's own client: refused
    const auto v = got<SmCanned>(a);
    // Each request is answered, the refused one included, so four go out and four come back in
    // order.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].code, 27);
    EXPECT_EQ(v[1].code, 29);
    EXPECT_EQ(v[2].code, 28);
    EXPECT_EQ(v[3].code, 31);
    // The filter works as a set of bits. Request 1 takes it from 0 to 1, request 2 from 1 to 3,
    // and the second request 1 clears its own bit, 3 to 2. The refused request for slot 0 changes
    // nothing here.
    EXPECT_EQ(slot(a)->filter[target], 2);
}

// ---- doors

struct DoorCase {
    const char* what;
    uint32_t state;
    uint16_t request;
    uint8_t door;
    // When true, the door takes the requested state and one answer goes out; when false, the state
    // stays and nothing is sent.
    bool moves;
};
class Doors : public Handlers, public ::testing::WithParamInterface<DoorCase> {};
TEST_P(Doors, take_requests_by_their_state)
{
    const DoorCase& k = GetParam();
    TestClient& a = player("Able", 1);
    dcb* b = make(kBunker);
    // The count belongs to the item definition, not to this one building, so it is set before each
    // use and not assumed.
    item_DoorCount(b->itemDef) = 3;
    // The building's doors start at entry 10 of the shared door array. Door numbers in messages
    // start at 1, so door 3 is entry 10 + 3 - 1 = 12.
    b->classArea[0] = 10;
    items_Doors[10 + k.door - 1].state = k.state;
    send(a, CmDoor{static_cast<uint16_t>(dcb_Index(b)), k.request, k.door});
    const auto v = got<SmDoorState>(a);
    EXPECT_EQ(v.size(), k.moves ? 1u : 0u);
    EXPECT_EQ(items_Doors[10 + k.door - 1].state, k.moves ? k.request : k.state);
    // The door array is global; a state left behind would be seen by the next case that uses this
    // entry.
    items_Doors[10 + k.door - 1].state = 0;
}
// Request 1 is taken from states 0 and 3 but not from 2, request 3 is taken from 2, and request 2
// is refused from 0. The doors 1, 2 and 3 also exercise the offset from the first entry.
INSTANTIATE_TEST_SUITE_P(Requests, Doors,
                         ::testing::Values(DoorCase{"closed_opens", 0, 1, 1, true},
                                           DoorCase{"closing_opens", 3, 1, 2, true},
                                           DoorCase{"open_stays", 2, 1, 1, false},
                                           DoorCase{"open_door_3_moves", 2, 3, 3, true},
                                           DoorCase{"closed_refuses_state_2", 0, 2, 1, false}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(Handlers, a_door_past_the_building_s_doors_is_refused)
{
    TestClient& a = player("Able", 1);
    dcb* b = make(kBunker);
    // With one door, number 1 is the only valid one. Number 2 lies just past it, and number 0
    // would address the entry before the building's first door.
    item_DoorCount(b->itemDef) = 1;
    send(a, CmDoor{static_cast<uint16_t>(dcb_Index(b)), 1, 2});
    send(a, CmDoor{static_cast<uint16_t>(dcb_Index(b)), 1, 0});
    EXPECT_TRUE(got<SmDoorState>(a).empty());
}

// ---- messages no client sends, and payload checks

TEST_F(Handlers, fire_missions_and_map_points_are_refused_from_remote_slots)
{
    TestClient& a = player("Able", 1);
    // Missions are left on purpose, so a missing answer cannot be blamed on an empty stock, and
    // the unchanged count shows that none was spent.
    server_FireMissionCount = 3;
    sendRaw(a, 16, {});
    EXPECT_EQ(count(a, SmFireVerdict::kType), 0);
    EXPECT_EQ(server_FireMissionCount, 3);
    send(a, CmMapPoint{5, 6});
    EXPECT_EQ(server_MapPointCountdown, 0);
}

TEST_F(Handlers, the_host_s_fire_missions_are_granted_while_records_and_missions_last)
{
    // Slot 0 is the host's own. The request function is called directly, because the message is
    // refused when it comes from a remote slot.
    ClientSlot& h = server_Slots[0];
    h.player = make(kSoldier, 10, 20);
    for (FireMission& f : server_FireMissions)
        f = FireMission{};
    server_FireMissionCount = 2;
    EXPECT_EQ(server_FireMissionRequest(&h), 1);
    EXPECT_EQ(server_FireMissions[0].countdown, 1280);
    // The mission takes the position of the slot's player, in fixed point with 65536 to the unit,
    // so 10 becomes 655360.
    EXPECT_EQ(server_FireMissions[0].x, 10 * 65536);
    EXPECT_EQ(server_FireMissionRequest(&h), 1);
    EXPECT_EQ(server_FireMissionRequest(&h), 0); // none left
    EXPECT_EQ(server_FireMissionCount, 0);
    // Missions are plentiful now and the records are the limit: a countdown above 0 marks a record
    // as in use, and here none is free.
    server_FireMissionCount = 5;
    for (FireMission& f : server_FireMissions)
        f.countdown = 9;
    EXPECT_EQ(server_FireMissionRequest(&h), 0); // no free record
}

TEST_F(Handlers, loadall_runs_only_while_allowed_and_reads_its_four_bytes)
{
    TestClient& a = player("Able", 1);
    // One weapon in the table and in the slot's cache: a load shows as that weapon in slot 0.
    weapon_ClearDefs();
    WeaponDef* gun = weapon_Record(1);
    str_CopyN(gun->name, "TESTGUN", sizeof gun->name);
    ClientSlot* s = slot(a);
    std::memset(s->weaponCache, 0, sizeof s->weaponCache);
    s->weaponCache[0] = 1;
    str_CopyN(reinterpret_cast<char*>(s->weaponCache + 1), "TESTGUN", 32);
    // Emptied first, so a null definition below means no load has run.
    wpnslots_Clear(&s->weapons, s->player);
    send(a, CmLoadall{0});
    EXPECT_EQ(s->weapons.slot[0].def, nullptr);
    // From here on loading is allowed, so the next refusal is due to the length of the payload
    // alone.
    s->player->flags |= 0x1000000;
    sendRaw(a, 22, {0, 0, 0}); // short
    EXPECT_EQ(s->weapons.slot[0].def, nullptr);
    sendRaw(a, 22, {0, 0, 0, 0, 0xFF, 0xFF}); // six bytes: the last two are not looked at
    EXPECT_EQ(s->weapons.slot[0].def, gun);
    weapon_ClearDefs();
}

// Weapon n of the table (no clip, ammunition not counted) in the slot's weapon slot n.
struct GunInSlot {
    // The slot must already have its player, which is passed on to the weapon state. The number n
    // serves as table index, rank and slot index alike. The whole weapon table is cleared first,
    // so two of these cannot be alive at once.
    GunInSlot(ClientSlot* s, int32_t n)
    {
        weapon_ClearDefs();
        WeaponDef* def = weapon_Record(n);
        str_CopyN(def->name, "TESTGUN", sizeof def->name);
        def->category = 0;
        def->rank = n;
        def->clipSize = -1;
        game_StartSettings.debugOptions |= 0x100;
        weapon_InitState(&s->weapons.slot[n], def, s->player);
    }
    // Undoes the option bit and empties the table, also when a fatal assertion leaves the test
    // early.
    ~GunInSlot()
    {
        game_StartSettings.debugOptions &= ~0x100u;
        weapon_ClearDefs();
    }
};

TEST_F(Handlers, a_fired_round_is_recorded_and_leaves_the_server_s_random_stream_alone)
{
    TestClient& a = player("Able", 1);
    GunInSlot gun(slot(a), 3);
    // A known value to compare with afterwards. The shot brings its own random number, 0xDEADBEEF,
    // and handling it must not draw from or reseed the server's stream.
    math_RandomState = 1234;
    CmFiredRound m{};
    m.shooter = static_cast<int16_t>(dcb_Index(slot(a)->player));
    m.fireFlags = 1;
    m.weapon = 3;
    m.random = 0xDEADBEEF;
    m.heading = 0x4000;
    // A round with no payload goes ahead of the real one. It must be dropped without taking a
    // record and without stopping the message behind it.
    a.send(CmFiredRound::kType, 1, -1, nullptr, 0);
    uint8_t buf[64];
    const int32_t n = gmsg_Write(buf, sizeof buf, m);
    server_Rounds[0] = ServerRound{};
    server_Rounds[1] = ServerRound{};
    // A marker in the second record: if the empty message were recorded as well, the real round
    // would land here and overwrite it.
    server_Rounds[1].number = 0xFFFFFFFFu;
    a.send(CmFiredRound::kType, 1, -1, buf, n);
    // Both messages are queued before the flush, so they travel together and one server frame
    // handles them.
    a.flush();
    server_Frame();
    EXPECT_EQ(math_RandomState, 1234u);
    // One round recorded for relay, of the message's number: the empty one was dropped.
    EXPECT_EQ(server_Rounds[0].number, 3u);
    EXPECT_EQ(server_Rounds[1].number, 0xFFFFFFFFu);
}

TEST_F(Handlers, the_256th_round_of_an_update_is_not_recorded)
{
    errlog_Enable(1);
    ServerRoundRequest r{};
    dcb* shooter = make(kSoldier);
    // Starts from an empty update, so the loop fills exactly the 255 records allowed and the next
    // call is the first one over.
    server_RoundsRecorded = 0;
    for (int32_t i = 0; i < 255; ++i)
        ASSERT_EQ(server_RecordRound(&r, shooter, 1, 2, 0, 0), 1);
    EXPECT_EQ(server_RecordRound(&r, shooter, 1, 2, 0, 0), 0);
    // The refused call must leave the counter at 255; counting on would claim a record that was
    // not written.
    EXPECT_EQ(server_RoundsRecorded, 255);
    errlog_Enable(0);
    std::ifstream in("_errlog.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Too many rounds"), std::string::npos);
    // Gives the room back, since the full counter would make later rounds in this process be
    // refused.
    server_RoundsRecorded = 0;
}

TEST_F(Handlers, the_choice_goes_out_once_and_only_for_a_living_player)
{
    TestClient& a = player("Able", 1);
    TestClient& b = player("Baker", 2);
    slot(a)->player->flags |= DCB_DEAD;
    send(a, CmChoice{3});
    EXPECT_TRUE(got<SmChoiceSound>(b).empty());
    slot(a)->player->flags &= ~DCB_DEAD;
    send(a, CmChoice{3});
    send(a, CmChoice{4});
    const auto v = got<SmChoiceSound>(b);
    // Three choices were sent and one came through. The dead player's try did not use up the
    // single choice, and the second try of the living player was dropped. Baker hears it although
    // he is on the other team.
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].index, dcb_Index(slot(a)->player));
}

TEST_F(Handlers, team_tags_need_a_player_and_reach_the_team)
{
    TestClient& a = player("Able", 1);
    TestClient& b = player("Baker", 1);
    TestClient& d = player("Dog", 2);
    CmTeamTag m{};
    std::strcpy(m.tag, "Alpha");
    send(a, m);
    EXPECT_STREQ(slot(a)->orderTag, "Alpha");
    EXPECT_EQ(got<SmTeamTag>(b).size(), 1u);
    EXPECT_TRUE(got<SmTeamTag>(d).empty());
    // With the player object gone the handler must leave the tag alone, so "Alpha" survives the
    // attempt to set "Bravo".
    slot(a)->player = nullptr;
    std::strcpy(m.tag, "Bravo");
    send(a, m);
    EXPECT_STREQ(slot(a)->orderTag, "Alpha");
}

TEST_F(Handlers, a_start_over_takes_only_a_spawn_point_of_the_team)
{
    net_MultiplayerGame = 1;
    TestClient& a = player("Able", 1);
    dcb* mine = make(kPost, 50, 60);
    mine->team = 1;
    dcb* theirs = make(kPost, 70, 80);
    theirs->team = 2;
    // The player must be dead for the test to show a difference: the flag stays after the request
    // for the other team's post and is gone after the request for his own.
    slot(a)->player->flags |= DCB_DEAD;
    send(a, CmStartOver{static_cast<uint16_t>(dcb_Index(theirs))});
    EXPECT_NE(slot(a)->player->flags & DCB_DEAD, 0u);
    send(a, CmStartOver{static_cast<uint16_t>(dcb_Index(mine))});
    EXPECT_EQ(slot(a)->player->flags & DCB_DEAD, 0u);
    // The player now stands at his own team's post, x = 50 in units of 65536.
    EXPECT_EQ(slot(a)->player->pos.pos.x, 50 * 65536);
    EXPECT_EQ(slot(a)->spawnProtect, 30);
    // One message of type 59 for two requests: the refused one sent none.
    EXPECT_EQ(count(a, 59), 1);
}

TEST_F(Handlers, a_respawn_without_spawn_markers_leaves_the_player_where_it_is)
{
    net_MultiplayerGame = 1;
    TestClient& a = player("Able", 1);
    slot(a)->player->pos.pos.x = 12345;
    server_BuildMarkerList(1);
    // The rest makes sense only with no spawn markers in the list, so the test stops here if there
    // are some.
    ASSERT_EQ(server_SpawnCount, 0);
    // Tries both game types in multiplayer and single player, four combinations. A failure prints
    // the two digits together, so 20 means type 2 with multiplayer off.
    for (int32_t type : {1, 2})
        for (int32_t mp : {1, 0}) {
            game_StartSettings.gameType = type;
            net_MultiplayerGame = mp;
            server_PlaceAtSpawn(slot(a), 0);
            EXPECT_EQ(slot(a)->player->pos.pos.x, 12345) << type << mp;
        }
    net_MultiplayerGame = 1;
}

TEST_F(Handlers, the_removed_objects_walk_lists_dead_objects_and_ends_past_the_pools)
{
    TestClient& a = player("Able", 1);
    dcb* dead = make(kSoldier);
    dead->flags |= DCB_DEAD;
    make(kSoldier); // alive: not listed
    send(a, CmRemovedAsk{0, 0, 5});
    const auto v = got<SmRemovedList>(a);
    ASSERT_EQ(v.size(), 1u);
    ASSERT_EQ(v[0].count, 1);
    EXPECT_EQ(v[0].index[0], dcb_Index(dead));
    // A position far past the pools, or one that reads negative as a signed word, ends the walk.
    for (uint32_t position : {2656u, 0xF4000000u, 0xFFFFFFFFu})
        send(a, CmRemovedAsk{position, 0, 5});
    EXPECT_TRUE(got<SmRemovedList>(a).size() == 1u);
}

} // namespace

namespace {

using nettest::kPost;
using nettest::kSoldier;
using testnet::TestClient;

// Fixture for the tests of client answers and dropped weapons, with the punt file written and
// removed around each. Within this namespace the name now means the fixture and no longer the type
// of a slot's checks that the clock test uses.
class ClientChecks : public nettest::Clients {
protected:
    void SetUp() override
    {
        nettest::Clients::SetUp();
        // Removed before writing is switched on, because the tests search the whole file and an
        // old line would count as a new one.
        std::remove("_PUNT.TXT");
        server_PuntFileOn = 1;
    }
    void TearDown() override
    {
        // Writing stops before the file is removed, so nothing can create it again during the
        // teardown. The base fixture goes last, the reverse of SetUp.
        server_PuntFileOn = 0;
        std::remove("_PUNT.TXT");
        ammodef_Free();
        nettest::Clients::TearDown();
    }
    // Builds the definition file with the seed the text reader holds at this moment, so that the
    // loader can read it back. Calling it again puts another table in place of the earlier one.
    void loadAmmo(const std::vector<std::string>& lines)
    {
        dir.write("ammo.def", dkdef_Build(dkdef_Lines(lines), def_GetSeed()));
        ammodef_Load("ammo.def");
    }
    // What a client answers to that challenge over the tables it holds now.
    static std::vector<uint8_t> answer(uint8_t type, std::vector<uint8_t> challenge)
    {
        uint8_t out[16];
        int32_t n = 0;
        const int32_t t = client_AnswerChallenge(type, challenge.data(), static_cast<int32_t>(challenge.size()), 0, 0,
                                                 out, sizeof out, &n);
        EXPECT_EQ(t, type == SmWeaponChallenge::kType ? 32 : 33);
        return {out, out + (t > 0 ? n : 0)};
    }
};

TEST_F(ClientChecks, answers_over_the_same_tables_pass_and_over_other_tables_are_punted)
{
    TestClient& a = player("Able", 1);
    ClientSlot* s = slot(a);
    GunInSlot gun(s, 3);
    const std::vector<std::string> ammo = {"ammo BULLET", "end", "ammo SHELL", "velocity 5", "end"};
    loadAmmo(ammo);
    ASSERT_EQ(ammodef_Count(), 2);
    // The challenge value appears in the requests below with its low byte first, 0xEF and then
    // 0xBE.
    s->checks.weaponChallenge = 0xBEEF;

    // The client's tables are the server's: the whole table, one weapon and a round pass.
    sendRaw(a, 32, answer(44, {255, 0xEF, 0xBE}));
    sendRaw(a, 32, answer(44, {3, 0xEF, 0xBE}));
    sendRaw(a, 33, answer(45, {1, 0, 0}));
    EXPECT_EQ(nettest::fileText("_PUNT.TXT").find("CRC"), std::string::npos)
        << nettest::fileText("_PUNT.TXT"); // only the join's "ADD"
    EXPECT_EQ(server_LastPunt()->reason, 0);
    EXPECT_EQ(s->checks.kicked, 0);

    // Another ammunition record: only the "ACRC" line.
    const std::vector<uint8_t> round = answer(45, {1, 0, 0});
    std::vector<std::string> other = ammo;
    // Changes the velocity of SHELL, the second record, which is the one that index 1 asks about.
    other[3] = "velocity 6";
    loadAmmo(other);
    sendRaw(a, 33, round);
    EXPECT_NE(nettest::fileText("_PUNT.TXT").find(" : \"Able\" : ACRC : \r\n"), std::string::npos)
        << nettest::fileText("_PUNT.TXT");
    EXPECT_EQ(server_LastPunt()->reason, 0);
    EXPECT_EQ(s->checks.kicked, 0);
    EXPECT_EQ(count(a, SmKick::kType), 0);

    // Weapon 3 as the client holds it shoots a larger clip: "GCRC", the punt for a bad weapon
    // CRC (21) and the kick.
    WeaponDef* def = weapon_Record(3);
    // The larger clip exists only while the answer is computed. Put back to -1 before sending, it
    // leaves the server comparing against its own, unchanged weapon.
    def->clipSize = 30;
    const std::vector<uint8_t> weapon = answer(44, {3, 0xEF, 0xBE});
    def->clipSize = -1;
    sendRaw(a, 32, weapon);
    EXPECT_NE(nettest::fileText("_PUNT.TXT").find(" : \"Able\" : GCRC : \r\n"), std::string::npos)
        << nettest::fileText("_PUNT.TXT");
    EXPECT_EQ(server_LastPunt()->reason, 21);
    EXPECT_STREQ(server_LastPunt()->name, "Able");
    EXPECT_EQ(s->checks.kicked, 1);
    EXPECT_EQ(got<SmKick>(a).size(), 1u);
}

// The request of a dead player's falling weapon, as his client writes it, read by the host.
TEST_F(ClientChecks, a_dead_player_s_dropped_weapon_is_made_for_its_lifetime_and_announced)
{
    TestClient& a = player("Able", 1);
    TestClient& b = player("Baker", 2);
    ClientSlot* s = slot(a);
    GunInSlot gun(s, 3);
    dcb* body = s->player;
    body->weapon = &s->weapons.slot[3];
    math_SeedRandom2(0x1A10101Au); // its first value: 0x0EA8
    const GameVector at{20 * 65536, 30 * 65536, 0};
    // Three pairs of amount and count: {25, -4}, {0, 0} and {0, 7}. The negative count and the
    // last pair are checked again in the announcement below.
    const int32_t ammo[6] = {25, -4, 0, 0, 0, 7};
    // Empties the client's queue, so the last entry after the call is the request just written.
    netmsg_ResetQueue(&client_Queue, 0);
    client_SendCreateObject(kPost, 3, &at, 0x40000000u, 0, 2, body, ammo);
    const int16_t last = client_Queue.sendList.last;
    ASSERT_GE(last, 0);
    const NetMsgEntry& e = client_Queue.entries[last];
    ASSERT_EQ(e.type, 24);
    // Copied out before the queue is reset, because the payload belongs to the queue entry. The
    // same bytes are then sent twice, once alive and once dead.
    const std::vector<uint8_t> request(e.payload, e.payload + e.length);
    netmsg_ResetQueue(&client_Queue, 0);

    // Alive, the weapon only leaves the hand: nothing is made.
    sendRaw(a, 24, request);
    EXPECT_EQ(count(b, SmAnnouncedItem::kType), 0);

    body->flags |= DCB_DEAD;
    sendRaw(a, 24, request);
    dcb* item = nullptr;
    for (int32_t i = 0; i < dcb_Pools.count[1]; ++i) {
        dcb* o = &dcb_Pools.pool[1][i];
        // The new object is recognised by its user being the dead body, since its index is not
        // known beforehand.
        if (o->item && o->user == body)
            item = o;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->removeCountdown, 11160u); // updates, in multiplayer
    EXPECT_EQ(item->words5[0], 3u);
    EXPECT_EQ(item->pos.pos.x, 20 * 65536);
    EXPECT_EQ(item->pos.ang[0], 0x40000000u);
    // The announcement reaches both teams, with the same content for each client.
    for (TestClient* c : {&a, &b}) {
        const std::vector<SmAnnouncedItem> v = got<SmAnnouncedItem>(*c);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].index, dcb_Index(item));
        // The owner travels as object index plus one, so a body with index 4 would arrive as 5.
        EXPECT_EQ(v[0].owner1, dcb_Index(body) + 1);
        EXPECT_EQ(v[0].weaponId, 3);
        EXPECT_EQ(v[0].ammo[0].amount, 25);
        EXPECT_EQ(v[0].ammo[0].count, 0); // -4 travels as 0
        EXPECT_EQ(v[0].ammo[2].count, 7);
    }
    // The owner hears back which category his weapon was and the mark his client gave it.
    const std::vector<SmDropAnswer> answers = got<SmDropAnswer>(a);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].category, 0u);
    // The mark is the first value of the client's seeded random stream. Getting it back lets the
    // client match the answer to the weapon he dropped.
    EXPECT_EQ(answers[0].object, 0x0EA8u);
    EXPECT_TRUE(got<SmDropAnswer>(b).empty());
    // The pointer leads into the slot's weapon, whose definition goes when the gun helper clears
    // the table at the end of the test.
    body->weapon = nullptr;
}

} // namespace
