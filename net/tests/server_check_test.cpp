// The server's watch over its clients: the punt ring and its logs, the ban list, kicks
// that end a client's game, and the checks of movement, conduct, shots and challenges.
#include "net/server_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "net/client.h"
#include "net/tests/net_clients.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/person.h"
#include "world/weapons/weapon.h"

namespace {

using nettest::kSoldier;
using testnet::TestClient;

// Splits text at each end mark and leaves the mark out. Whatever follows the last mark is dropped,
// so "a\nb" gives just "a", and a log line without its line end shows up as a wrong count.
std::vector<std::string> lines(const std::string& text, const char* end)
{
    std::vector<std::string> v;
    size_t at = 0, next;
    while ((next = text.find(end, at)) != std::string::npos) {
        v.push_back(text.substr(at, next - at));
        at = next + std::strlen(end);
    }
    return v;
}

class Checks : public nettest::Clients {
protected:
    void SetUp() override
    {
        // Every test of the program shares the folder: a ban left behind would refuse
        // the joins of later tests.
        std::remove("banned.txt");
        nettest::Clients::SetUp();
        // The punt switch, the ban list and the time counter are globals that outlive a test, so
        // they are set here and put back in TearDown.
        server_PuntFileOn = 0;
        server_Bans = BanList{};
        // The movement tests advance this counter by one before each check, as the frame clock the
        // speed is measured against.
        client_TimeCounters[1] = 1000;
    }
    void TearDown() override
    {
        server_PuntFileOn = 0;
        server_Bans = BanList{};
        // Removed here as well as in SetUp, because tests of other fixtures join clients in the
        // same folder without clearing the file first.
        std::remove("banned.txt");
        client_TimeCounters[1] = 0;
        nettest::Clients::TearDown();
    }
};

// ---- the punt ring

TEST_F(Checks, punts_go_to_the_front_of_the_ring_but_dead_too_long_only_to_the_last_punt)
{
    TestClient& a = player("Able", 1);
    const int32_t i = slot(a)->index;
    str_CopyN(game_StartSettings.missionName, "Hill", sizeof game_StartSettings.missionName);
    server_PuntPlayer(i, 21, 0xAAAA, 0xBBBB);
    server_PuntPlayer(i, 9, 1, 2);
    // Reason 7 is the one kept out of the ring. It must show up in server_LastPunt and leave
    // reason 9 at the front.
    server_PuntPlayer(i, 7, 0, 0);
    server_PuntPlayer(SERVER_MAX_CLIENTS, 19, 0, 0); // no such slot
    server_PuntPlayer(9, 19, 0, 0);                  // not in use
    ASSERT_NE(server_PuntAt(1), nullptr);
    // Five calls leave two entries: reason 7 and the two punts of unusable slots must not have
    // been added.
    EXPECT_EQ(server_PuntAt(2), nullptr);
    EXPECT_EQ(server_PuntAt(0)->reason, 9);
    EXPECT_STREQ(server_PuntAt(0)->text, "Elev");
    EXPECT_EQ(server_PuntAt(1)->reason, 21);
    EXPECT_EQ(server_PuntAt(1)->first, 0xAAAAu);
    EXPECT_EQ(server_PuntAt(1)->second, 0xBBBBu);
    EXPECT_STREQ(server_PuntAt(1)->name, "Able");
    EXPECT_STREQ(server_PuntAt(1)->mission, "Hill");
    EXPECT_EQ(server_PuntAt(1)->address, 0x0100007Fu); // the transport's 127.0.0.1
    EXPECT_EQ(server_LastPunt()->reason, 7);

    // The tallies are read beforehand and compared afterwards, so punts counted earlier do not
    // matter. Only the tally of reason 10 may move.
    const int32_t heightBefore = server_PuntCount(9), charBefore = server_PuntCount(10);
    server_PuntPlayer(i, 10, 0, 0);
    EXPECT_STREQ(server_PuntAt(0)->text, "Detail");
    EXPECT_EQ(server_PuntCount(10), charBefore + 1);
    EXPECT_EQ(server_PuntCount(9), heightBefore);
}

TEST_F(Checks, the_ring_keeps_the_256_newest_punts)
{
    TestClient& a = player("Able", 1);
    // The loop number travels in first. Of 0 to 299 the newest sits at place 0, and place 255
    // holds 299 - 255 = 44; punts 0 to 43 have been overwritten.
    for (uint32_t n = 0; n < 300; ++n)
        server_PuntPlayer(slot(a)->index, 19, n, 0);
    EXPECT_EQ(server_PuntAt(0)->first, 299u);
    ASSERT_NE(server_PuntAt(255), nullptr);
    EXPECT_EQ(server_PuntAt(255)->first, 44u);
    EXPECT_EQ(server_PuntAt(256), nullptr);
}

TEST_F(Checks, punt_log_lists_the_ring_newest_first_and_replaces_the_old_file)
{
    TestClient& a = player("Able", 1);
    str_CopyN(game_StartSettings.missionName, "Hill", sizeof game_StartSettings.missionName);
    {
        // The inner scope closes the stream, so the old text is on disk before the server writes
        // its log.
        std::ofstream old("punt.log");
        old << "an old log that must go\n";
    }
    server_PuntPlayer(slot(a)->index, 21, 0x1F, 0xC0FFEE);
    server_PuntPlayer(slot(a)->index, 7, 0, 0); // never listed
    server_PuntPlayer(slot(a)->index, 9, 3, 4);
    ASSERT_EQ(server_WritePuntLog(), 0);
    const std::vector<std::string> v = lines(nettest::fileText("punt.log"), "\n");
    // Each punt takes three lines: the sentence, the two checksums and a blank one. Two listed
    // punts make six, so the reason 7 punt left no trace.
    ASSERT_EQ(v.size(), 6u);
    // The date is matched by shape because its value depends on the clock: weekday, month, a day
    // that may be padded with a space, time and year.
    const std::regex first(R"(Player Able\(127\.0\.0\.1\) was punted from mission Hill for bad height map CRC on )"
                           R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] \d\d:\d\d:\d\d \d{4})");
    EXPECT_TRUE(std::regex_match(v[0], first)) << v[0];
    EXPECT_EQ(v[1], "Player CRC = 3, Server CRC = 4, Filename = Elev");
    EXPECT_EQ(v[2], "");
    EXPECT_NE(v[3].find("for bad weapon CRC on "), std::string::npos) << v[3];
    // The checksums are printed as upper-case hexadecimal without leading zeros. The file name
    // stays empty for this reason, while reason 9 carries "Elev".
    EXPECT_EQ(v[4], "Player CRC = 1F, Server CRC = C0FFEE, Filename = ");
    EXPECT_EQ(nettest::fileText("punt.log").find("old log"), std::string::npos);
}

TEST_F(Checks, punt_text_lines_are_appended_with_the_date_slot_name_and_code_only_while_on)
{
    TestClient& a = player("Able", 1);
    // The file is opened for appending, so lines left from an earlier run would spoil the count
    // below.
    std::remove("_PUNT.TXT");
    server_PuntRecord(slot(a), "GCRC", "");
    EXPECT_EQ(nettest::fileText("_PUNT.TXT"), ""); // off: nothing written
    server_PuntFileOn = 1;
    // A null slot is allowed and gives a line without slot number and name.
    server_PuntRecord(nullptr, "START", "");
    server_PuntRecord(slot(a), "SHSQ", "Speedhack??? Small Quantum.");
    const std::vector<std::string> v = lines(nettest::fileText("_PUNT.TXT"), "\r\n");
    ASSERT_EQ(v.size(), 2u);
    const std::string date = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] \d\d:\d\d:\d\d \d{4})";
    EXPECT_TRUE(std::regex_match(v[0], std::regex(date + " : START : "))) << v[0];
    char slotText[8];
    // The slot number is written with at least two digits, so slot 1 appears as 01.
    std::snprintf(slotText, sizeof slotText, "%02d", slot(a)->index);
    EXPECT_TRUE(std::regex_match(
        v[1], std::regex(date + " : " + slotText + R"( : "Able" : SHSQ : Speedhack\?\?\? Small Quantum\.)")))
        << v[1];
}

// ---- the ban list

TEST_F(Checks, banned_txt_lines_give_addresses_first_number_low_and_names_without_quotes)
{
    {
        std::ofstream f("banned.txt", std::ios::binary);
        f << "          10.1.2.3   \"Bad Guy\"\n"
          << "/ a remark\n"
          << "192.168.0.7\n"
          << "1.2.3.4 \"a name of sixteen!\"\n"
          << "5.6.7.8 \"fifteen letters\"\n";
    }
    server_LoadBanList();
    // Five lines give four entries, since the remark adds none.
    ASSERT_EQ(server_Bans.count, 4);
    EXPECT_EQ(server_Bans.entry[0].address, 10u | 1u << 8 | 2u << 16 | 3u << 24);
    EXPECT_STREQ(server_Bans.entry[0].name, "Bad Guy");
    EXPECT_EQ(server_Bans.entry[1].address, 192u | 168u << 8 | 0u << 16 | 7u << 24);
    EXPECT_STREQ(server_Bans.entry[1].name, "?");
    // This name has 18 characters and is replaced by "?" instead of being cut short, while the 15
    // characters of the next one still fit. The address is banned either way.
    EXPECT_STREQ(server_Bans.entry[2].name, "?");
    EXPECT_STREQ(server_Bans.entry[3].name, "fifteen letters");
    // Entries read from the file do not mark the list as changed, so loading alone gives no reason
    // to write it back.
    EXPECT_EQ(server_Bans.dirty, 0);
    // Address and name are tested separately: here the address matches under a foreign name, and
    // in the next check the name matches from another address.
    EXPECT_EQ(server_IsBanned(10u | 1u << 8 | 2u << 16 | 3u << 24, "x"), 1);
    EXPECT_EQ(server_IsBanned(0x0100007F, "Bad Guy"), 1);
    EXPECT_EQ(server_IsBanned(0x0100007F, "?"), 0); // the stand-in name bans nobody
    EXPECT_EQ(server_IsBanned(0x0100007F, "Good Guy"), 0);
}

TEST_F(Checks, a_file_of_more_than_512_lines_loads_only_the_first_512)
{
    {
        std::ofstream f("banned.txt", std::ios::binary);
        for (int32_t i = 0; i < 600; ++i)
            f << "10.0." << i / 256 << "." << i % 256 << " \"n" << i << "\"\n";
    }
    server_LoadBanList();
    // A long file keeps its first entries and ignores the rest, the opposite of server_AddBan,
    // which makes room by dropping the oldest.
    EXPECT_EQ(server_Bans.count, BAN_MAX);
    EXPECT_STREQ(server_Bans.entry[511].name, "n511");
}

TEST_F(Checks, the_513th_ban_drops_the_oldest_with_its_name)
{
    for (uint32_t i = 0; i < 513; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%u", i);
        // Addresses start at 1 and names at p0, so after the shift entry 0 must pair address 2
        // with p1. A shift that moved just one of the two arrays of values would break the pair.
        server_AddBan(i + 1, name);
    }
    EXPECT_EQ(server_Bans.count, 512);
    EXPECT_EQ(server_Bans.entry[0].address, 2u);
    EXPECT_STREQ(server_Bans.entry[0].name, "p1");
    EXPECT_EQ(server_Bans.entry[511].address, 513u);
    EXPECT_STREQ(server_Bans.entry[511].name, "p512");
}

TEST_F(Checks, a_ban_on_tcpip_is_saved_at_shutdown_and_refuses_the_address_at_the_next_join)
{
    // Type 4 is the TCP/IP connection; with type 3 a further test finds that banning adds no
    // entry.
    net_ConnectionType = 4;
    TestClient& a = player("Able", 1);
    const int32_t i = slot(a)->index;
    server_BanClient(i);
    EXPECT_EQ(server_Bans.count, 1);
    // The new ban marks the list as changed, which is what lets server_SaveBanList write the file
    // below.
    EXPECT_EQ(server_Bans.dirty, 1);
    EXPECT_EQ(slot(a)->checks.kicked, 1);
    server_Frame();
    EXPECT_EQ(got<SmKick>(a).size(), 1u);
    server_SaveBanList();
    EXPECT_EQ(nettest::fileText("banned.txt"), "           127.0.0.1   \"Able\"\n");
    // Read back at the next start; the same address is refused at its join.
    server_Bans = BanList{};
    server_LoadBanList();
    // The second client has another name but the same transport address, so the refusal, verdict
    // -8, can come from the address alone.
    TestClient& b = join("Baker");
    CmJoinRequest m{};
    const uint32_t words[6] = {1, 1, 1, 0, 6, 0};
    std::memcpy(m.word, words, sizeof words);
    send(b, m);
    const auto v = got<SmVerdict>(b);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].verdict, -8);
}

TEST_F(Checks, a_ban_not_yet_saved_outlives_the_next_hosted_game)
{
    net_ConnectionType = 4;
    TestClient& a = player("Able", 1);
    server_BanClient(slot(a)->index);
    // The ban is still in memory only and marked as changed. An init that simply replaced the list
    // with the file's contents would lose it.
    server_Init(); // the next game reads the list again
    ASSERT_EQ(server_Bans.count, 1);
    EXPECT_STREQ(server_Bans.entry[0].name, "Able");
}

TEST_F(Checks, no_ban_without_a_tcpip_connection)
{
    net_ConnectionType = 3;
    TestClient& a = player("Able", 1);
    server_BanClient(slot(a)->index);
    EXPECT_EQ(server_Bans.count, 0);
    server_SaveBanList(); // nothing to write
    EXPECT_EQ(nettest::fileText("banned.txt"), "");
}

// ---- kicks

TEST_F(Checks, a_kicked_client_leaves_once_it_acknowledges_the_kick)
{
    TestClient& a = player("Able", 1);
    // The id is noted now because the slot it belongs to is gone by the time it is looked up
    // again.
    const uint32_t id = a.id();
    server_KickClient(slot(a)->index);
    EXPECT_EQ(slot(a)->checks.kicked, 1);
    server_Frame(); // the kick goes out
    ASSERT_EQ(got<SmKick>(a).size(), 1u);
    // Sending the kick must not remove the slot yet: the client has to receive the message first,
    // and its acknowledgement travels over the same connection.
    ASSERT_NE(server_FindClientById(id), nullptr); // not yet acknowledged
    a.flush();                                     // the acknowledgement
    server_Frame();
    server_Frame();
    EXPECT_EQ(server_FindClientById(id), nullptr);
    EXPECT_EQ(testnet::state().dropped, std::vector<uint32_t>{id}); // the transport let it go too
    // What it sends afterwards is dropped without an error line each.
    errlog_Enable(1);
    a.send(CmPing::kType, 0, 0, nullptr, 0);
    a.flush();
    server_Frame();
    errlog_Enable(0);
    EXPECT_EQ(nettest::fileText("_errlog.txt").find("Unable to find player ID"), std::string::npos);
}

TEST_F(Checks, a_kicked_client_that_never_acknowledges_leaves_after_the_grace)
{
    TestClient& a = player("Able", 1);
    const uint32_t id = a.id();
    server_KickClient(slot(a)->index);
    // The client never flushes, so no acknowledgement arrives. Stopping two frames short and then
    // running four more brackets the end of the grace without depending on the exact frame in
    // which it runs out.
    for (int32_t f = 0; f < KICK_GRACE_FRAMES - 2; ++f)
        server_Frame();
    EXPECT_NE(server_FindClientById(id), nullptr);
    EXPECT_TRUE(testnet::state().dropped.empty());
    for (int32_t f = 0; f < 4; ++f)
        server_Frame();
    EXPECT_EQ(server_FindClientById(id), nullptr);
    EXPECT_EQ(testnet::state().dropped, std::vector<uint32_t>{id});
}

// ---- conduct

struct ConductCase {
    uint32_t teamKills, suicides;
    bool punted;
};

TEST_F(Checks, team_killers_and_suicides_are_punted_for_player_killing_and_kicked)
{
    // The limits are 4 team kills or 10 suicides. The last case stays below both with 3 and 9,
    // which shows that the two counters are not added together.
    const ConductCase cases[] = {{3, 0, false}, {4, 0, true}, {0, 9, false}, {0, 10, true}, {3, 9, false}};
    net_MultiplayerGame = 1;
    for (const ConductCase& c : cases) {
        // With the punts cleared, a last reason of 0 means that no punt happened in this pass.
        server_ClearPunts();
        TestClient& a = player("Able", 1);
        slot(a)->score.friendlyKills = c.teamKills;
        slot(a)->score.suicides = c.suicides;
        server_CheckConduct();
        EXPECT_EQ(server_LastPunt()->reason, c.punted ? 6 : 0) << c.teamKills << " " << c.suicides;
        EXPECT_EQ(slot(a)->checks.kicked, c.punted ? 1 : 0);
        // The slot is given up so that the next case gets a fresh player with no score or kick
        // carried over.
        server_DropClient(slot(a));
    }
}

// ---- movement

TEST_F(Checks, fourteen_fast_checks_in_a_row_punt_for_bad_move_xy_and_thirteen_do_not)
{
    net_MultiplayerGame = 1;
    // The limit is tested from both sides, each pass with a new player so that no violations carry
    // over.
    for (const int32_t checks : {13, 14}) {
        server_ClearPunts();
        TestClient& a = player("Able", 1);
        ClientSlot* s = slot(a);
        dcb* p = s->player;
        p->hp = 100;
        const uint32_t moving = 1u << 19;
        // The flags lie in a plain byte array, and memcpy sets the word there without an unaligned
        // or wrongly typed access.
        std::memcpy(p->bytes8 + 4, &moving, 4);
        // Spawn protection, the start delay and the exemption are all cleared, so that none of
        // them can excuse the fast moves.
        p->spawnProtect = 0;
        server_StartDelayTwin = 0;
        s->checks.exempt = 0;
        server_ValidateMove(s->index); // the first check only notes the place
        for (int32_t n = 0; n < checks; ++n) {
            p->pos.pos.x += 65536; // one unit per frame: above 0.75
            // The clock must advance with the position: speed is distance over elapsed frames, so
            // one unit in one frame counts as 1.0.
            ++client_TimeCounters[1];
            server_ValidateMove(s->index);
        }
        EXPECT_EQ(server_LastPunt()->reason, checks == 14 ? 19 : 0) << checks;
        // This punt kills the player by setting hp to 0 but leaves the client connected, unlike
        // the punts for conduct.
        EXPECT_EQ(p->hp, checks == 14 ? 0 : 100) << checks;
        EXPECT_EQ(s->checks.kicked, 0); // no kick
        // A slow check clears the run.
        if (checks == 13) {
            ++client_TimeCounters[1];
            server_ValidateMove(s->index);
            EXPECT_EQ(s->checks.speedViolations, 0);
        }
        server_DropClient(s);
    }
}

struct FlightCase {
    const char* what;
    Fixed16 z;        // above the ground (no terrain: height 0)
    // The fall is told through the reported heights alone; the body itself stays at z throughout.
    Fixed16 fallStep; // reported height lost per check
    bool paraglide;
    int32_t checks;
    int32_t reason; // 0: no punt
};

TEST_F(Checks, a_player_held_aloft_without_falling_is_punted_for_prolonged_flight)
{
    // The limits are 186 checks for a plain hover and 620 under a paraglider, each with the check
    // just before it. The falling and grounded cases run 400 checks, well past the first limit, to
    // show that neither builds up a count.
    const FlightCase cases[] = {
        {"hovering 186 checks", 10 * 65536, 0, false, 186, 22},
        {"hovering 185 checks", 10 * 65536, 0, false, 185, 0},
        {"falling as a body falls", 10 * 65536, 2 * 65536, false, 400, 0},
        {"on the ground", 0, 0, false, 400, 0},
        {"paragliding 619 checks", 10 * 65536, 0, true, 619, 0},
        {"paragliding 620 checks", 10 * 65536, 0, true, 620, 23},
    };
    net_MultiplayerGame = 1;
    for (const FlightCase& c : cases) {
        server_ClearPunts();
        TestClient& a = player("Able", 1);
        ClientSlot* s = slot(a);
        dcb* p = s->player;
        p->hp = 100;
        p->pos.pos.z = c.z;
        if (c.paraglide)
            p->flags |= 0x20;
        // Both heights start at the body's own, so the first check sees no sudden rise or drop.
        s->checks.lastHeight = s->checks.prevHeight = c.z;
        for (int32_t n = 0; n < c.checks; ++n) {
            // The test stands in for the client's position reports here, moving the last height to
            // the previous one before lowering it. In the other order the two would be equal and
            // no fall would be seen.
            s->checks.prevHeight = s->checks.lastHeight;
            s->checks.lastHeight -= c.fallStep;
            ++client_TimeCounters[1];
            server_ValidateMove(s->index);
        }
        EXPECT_EQ(server_LastPunt()->reason, c.reason) << c.what;
        EXPECT_EQ(p->hp, c.reason ? 0 : 100) << c.what;
        server_DropClient(s);
    }
}

// ---- shots

TEST_F(Checks, a_shot_from_16_units_off_the_shooter_is_rejected_and_from_14_accepted)
{
    TestClient& a = player("Able", 1);
    ClientSlot* s = slot(a);
    weapon_ClearDefs();
    WeaponDef* gun = weapon_Record(2);
    str_CopyN(gun->name, "TESTGUN", sizeof gun->name);
    gun->rank = 2;
    gun->clipSize = -1;
    game_StartSettings.debugOptions |= 0x100;
    // The shooter must hold the weapon in its own slot 2, the number that the request names.
    weapon_InitState(&s->weapons.slot[2], gun, s->player);
    // The limit lies between these two distances. The request is built anew for each, so they
    // differ in nothing but the origin.
    for (const int32_t units : {16, 14}) {
        ServerRoundRequest r{};
        r.fromClient = 1;
        r.shooter = s->player;
        r.number = 2;
        r.origin = s->player->pos.pos;
        r.origin.y += units * 65536;
        // The count is reset before each shot, so a round recorded by an earlier one has no
        // influence.
        server_RoundsRecorded = 0;
        EXPECT_EQ(server_ClientFiredRound(s, &r), units == 14 ? 1 : 0) << units;
    }
    // A weapon that fires from anywhere is not held to the shooter; an emplaced one
    // needs its gun.
    ServerRoundRequest far{};
    // This origin is 40 units off, far beyond the 16 just refused, so acceptance can come only
    // from the weapon's flag.
    far.fromClient = 1;
    far.shooter = s->player;
    far.number = 2;
    far.origin = s->player->pos.pos;
    far.origin.x += 40 * 65536;
    gun->flags = WPN_NORANGECHECK;
    EXPECT_EQ(server_ClientFiredRound(s, &far), 1);
    gun->flags = WPN_EMPLACED;
    // The origin is back at the shooter, which leaves the missing gun as the reason for the
    // refusal.
    far.origin = s->player->pos.pos;
    EXPECT_EQ(server_ClientFiredRound(s, &far), 0);
    gun->flags = 0;
    // Another's body as the shooter, and a weapon not in the table.
    ServerRoundRequest r{};
    r.fromClient = 1;
    r.shooter = make(kSoldier);
    r.number = 2;
    EXPECT_EQ(server_ClientFiredRound(s, &r), 0);
    // The proper shooter is restored so that the weapon number is the one thing wrong. Just record
    // 2 was filled after the table was cleared.
    r.shooter = s->player;
    r.number = 9;
    EXPECT_EQ(server_ClientFiredRound(s, &r), 0);
    server_RoundsRecorded = 0;
    game_StartSettings.debugOptions &= ~0x100u;
    weapon_ClearDefs();
}

// ---- the map check at entry

// CRC-32 as the foundation sums it (most significant bit first, no final inversion).
uint32_t referenceCrc(const std::string& bytes)
{
    // This works the sum out bit by bit on its own, so the foundation's checksum is compared with
    // an independent result.
    uint32_t crc = 0xFFFFFFFFu;
    // The bytes are taken as unsigned, since a negative char would be sign-extended and disturb
    // bits outside its own eight.
    for (unsigned char c : bytes) {
        // The byte enters at the top because the highest bit is handled first. Each of the eight
        // steps shifts left and applies the polynomial if a one was pushed out.
        crc ^= static_cast<uint32_t>(c) << 24;
        for (int b = 0; b < 8; ++b)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

TEST_F(Checks, map_check_values_sum_the_terrain_and_mission_files_and_another_map_is_refused)
{
    const std::pair<const char*, const char*> files[] = {
        {"hill.hmp", "heights"}, {"hill.cmp", "colours"}, {"hill.chr", "characters"}, {"hill.bms", "mission"}};
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before they are summed.
    for (const auto& [name, text] : files)
        std::ofstream(name, std::ios::binary) << text;
    // The terrain definition is a global shared with other tests, so it is saved here and put back
    // at the end.
    const PolytrnDef saved = polytrn_Def;
    str_CopyN(polytrn_Def.depthMap, "hill.hmp", sizeof polytrn_Def.depthMap);
    str_CopyN(polytrn_Def.colorMap, "hill.cmp", sizeof polytrn_Def.colorMap);
    str_CopyN(polytrn_Def.charMap, "hill.chr", sizeof polytrn_Def.charMap);
    str_CopyN(game_StartSettings.missionFile, "hill.bms", sizeof game_StartSettings.missionFile);
    uint32_t first = 0, second = 0;
    worldgfx_GetMapCRCs(&first, &second);
    EXPECT_EQ(first, referenceCrc("heights"));
    // The second value is one running sum over the colour, character and mission files in that
    // order. Another order, or a fresh start for each file, would give a different value.
    EXPECT_EQ(second, referenceCrc("colourscharactersmission"));

    struct Entry {
        const char* name;
        uint32_t crc1, crc2;
        int32_t reason; // 0: enters
    };
    // A difference in the second value alone is punted as reason 10, and one in the first as
    // reason 9. A single changed bit is enough.
    const Entry entries[] = {
        {"Same", first, second, 0}, {"Other", first, second ^ 1, 10}, {"Hills", first + 1, second, 9}};
    for (const Entry& e : entries) {
        server_ClearPunts();
        TestClient& c = join(e.name);
        // The slot is put straight into the waiting state with a body, so the map check can be
        // sent without running the streams first.
        slot(c)->state = SLOT_WAITING;
        if (!slot(c)->player)
            slot(c)->player = make(kSoldier);
        CmMapCheck m{};
        m.crc1 = e.crc1;
        m.crc2 = e.crc2;
        send(c, m);
        EXPECT_EQ(server_LastPunt()->reason, e.reason) << e.name;
        EXPECT_EQ(slot(c)->checks.kicked, e.reason ? 1 : 0) << e.name;
    }
    polytrn_Def = saved;
    game_StartSettings.missionFile[0] = 0;
}

// ---- challenges

TEST_F(Checks, a_client_that_leaves_eight_attribute_challenges_unanswered_is_punted_and_kicked)
{
    TestClient& a = player("Able", 1);
    ClientSlot* s = slot(a);
    // These two values make a challenge due at once, so the test need not run through the frames
    // and the countdown before it.
    s->inGameFrames = 1860;
    s->checks.challengeCountdown = 1;
    server_RunChallenges(); // the first challenge goes out
    EXPECT_EQ(s->checks.attribOutstanding, 1);
    EXPECT_EQ(s->checks.timestampOutstanding, 1);
    // The challenges are only queued until a frame sends them to the client.
    server_Frame();
    EXPECT_EQ(got<SmCharChallenge>(a).size(), 1u);
    ASSERT_EQ(got<SmClockRequest>(a).size(), 1u);
    // Its answer clears the count.
    send(a, CmCharCheck{0});
    EXPECT_EQ(s->checks.attribOutstanding, 0);
    // The count is set by hand instead of leaving eight real challenges open. The next run must
    // find the limit reached and punt for reason 16.
    s->checks.attribOutstanding = 8;
    server_RunChallenges();
    EXPECT_EQ(server_LastPunt()->reason, 16);
    EXPECT_EQ(s->checks.kicked, 1);
}

} // namespace
