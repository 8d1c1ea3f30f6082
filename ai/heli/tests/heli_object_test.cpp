// Stations and ".ldo" loadouts, the launch choice, signatures, the network
// record and the feedback block.
#include "ai/heli/tests/heli_fixture.h"

#include "net/objdata.h"
#include "net/server.h"
#include "platform/shm.h"
#include "tools/datakit/deffile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace helitest;

using Stations = Heli;

TEST_F(Stations, hydra_pods_fire_from_the_heavier_side)
{
    dcb* h = spawn(0, 0, 2);
    HeliState* s = state(h);
    heli_ClearStations(h);
    s->heliFlags &= ~HELI_WINGS;
    // A station byte holds the rounds in its high four bits and the weapon kind in the low four:
    // 0x43 is four rounds of kind 3, Hydra.
    s->stations[0] = 0x43; // node 10
    s->stations[1] = 0x43; // node 11
    // equal weights 1 x 4 + 4 = 8: node 11's station first
    EXPECT_EQ(heli_FindStation(h, 3), 1);
    s->stations[1] = 0x33;
    // A = 8 > B = 7
    EXPECT_EQ(heli_FindStation(h, 3), 0);
    // An empty pod keeps its kind but is never chosen.
    s->stations[0] = 0x03;
    // With both pods empty there is nothing to choose, but the kind left in the low bits tells the
    // rearm below what to load.
    s->stations[1] = 0x03;
    EXPECT_EQ(heli_FindStation(h, 3), -1);
    heli_Rearm(h);
    EXPECT_EQ(s->stations[0], 0x43);
}

TEST_F(Stations, wings_empty_before_the_bays_and_pseudo_stations_count)
{
    dcb* h = spawn(0, 0, 2);
    HeliState* s = state(h);
    heli_ClearStations(h);
    // Both stations hold two Stingers, so only the wing-before-bay order can decide between 0 and
    // 7.
    s->stations[0] = 0x21; // bay, node 10
    s->stations[7] = 0x21; // wing, node 13
    EXPECT_EQ(heli_FindStation(h, 1), 7);
    EXPECT_EQ(heli_FindStation(h, 2), 7); // the alias kind
    // The real stations are 0 to 13. Results 14, 15 and 16 stand for weapons that have no station
    // byte; the cannon, 16, is found only while it has rounds.
    s->cannonRounds = 1;
    EXPECT_EQ(heli_FindStation(h, 6), 16);
    s->cannonRounds = 0;
    EXPECT_EQ(heli_FindStation(h, 6), -1);
    EXPECT_EQ(heli_FindStation(h, 7), -1);
    heli_Globals.artillery = 2;
    EXPECT_EQ(heli_FindStation(h, 7), 14);
    EXPECT_EQ(heli_FindStation(h, 9), 15);
}

TEST_F(Stations, kind_search_skips_the_wings_when_they_are_off)
{
    dcb* h = spawn(0, 0, 2);
    HeliState* s = state(h);
    heli_ClearStations(h);
    // One Hellfire, kind 5, on a wing station.
    s->stations[12] = 0x15;
    EXPECT_EQ(heli_FindStationOfKind(h, 5), 12);
    // The result is the new state, 0 for wings off. Switching them off drops the rounds from the
    // wing stations, so 0x15 becomes 0x05 and the search no longer finds it.
    EXPECT_EQ(heli_ToggleWings(h, 1), 0);
    EXPECT_EQ(s->stations[12], 0x05); // the kind is remembered
    EXPECT_EQ(heli_FindStationOfKind(h, 5), -1);
    EXPECT_EQ(heli_SetStation(h, 5, 12), 1); // unusable without wings
    EXPECT_EQ(heli_FindEmptyStation(h), 0);
    heli_Rearm(h); // a remembered kind fits the wings again
    EXPECT_TRUE(s->heliFlags & HELI_WINGS);
    EXPECT_EQ(s->stations[12], 0x15);
}

TEST_F(Stations, default_loadout_variants_and_allowances)
{
    dcb* h = spawn(0, 0, 2);
    HeliState* s = state(h);
    heli_SetDefaultLoadout(h, 0);
    // Six Hydra stations of 4, four Hellfire stations of 1 and four Stinger stations of 2. The
    // first six are the bays, the rest the wings.
    const uint8_t mixed[HELI_STATIONS] = {0x43, 0x43, 0x43, 0x43, 0x43, 0x43, 0x15,
                                          0x15, 0x21, 0x21, 0x15, 0x15, 0x21, 0x21};
    EXPECT_EQ(std::memcmp(s->stations, mixed, HELI_STATIONS), 0);
    EXPECT_EQ(s->cannonRounds, 500);
    game_StartSettings.allow[3] = 0; // no Hellfire
    game_StartSettings.allow[0] = 0; // no cannon
    heli_ApplyAllowances(h);
    // A weapon that is not allowed loses its kind as well as its rounds, so the byte is 0 and not
    // 0x05. The Stingers beside it are untouched.
    EXPECT_EQ(s->stations[6], 0);
    EXPECT_EQ(s->stations[8], 0x21);
    EXPECT_EQ(s->cannonRounds, 0);
    heli_Rearm(h); // the rearm loads the cannon whatever the allowance
    EXPECT_EQ(s->cannonRounds, 500);
    game_StartSettings.difficulty = -1;
    // Difficulty -1 raises the full load from 500 to 999.
    EXPECT_EQ(heli_FullCannonLoad(), 999);
}

TEST_F(Stations, preset_b_fills_bays_and_wings)
{
    dcb* h = spawn(0, 0, 2);
    HeliState* s = state(h);
    heli_ApplyPreset(h, 1);
    const uint8_t b[HELI_STATIONS] = {0x43, 0x43, 0x21, 0x21, 0x15, 0x15, 0x43,
                                      0x43, 0x21, 0x21, 0x43, 0x43, 0x15, 0x15};
    EXPECT_EQ(std::memcmp(s->stations, b, HELI_STATIONS), 0);
    // Preset 0 after preset 1 shows that a preset also takes things away: the wings go off and
    // station 6, filled a moment ago, is emptied.
    heli_ApplyPreset(h, 0);
    EXPECT_FALSE(s->heliFlags & HELI_WINGS);
    EXPECT_EQ(s->stations[6], 0);
}

struct LdoCase {
    std::vector<std::string> lines;
    int32_t station;
    uint8_t expect;
    bool wings;
};

class Loadout : public Heli, public ::testing::WithParamInterface<LdoCase> {};

TEST_P(Loadout, file_sets_stations_or_falls_back_to_the_default)
{
    const LdoCase& c = GetParam();
    // Built with the seed that is current in the reader, since the loadout is read back as an
    // encoded definition file.
    dir.write("arm.ldo", dkdef_Build(dkdef_Lines(c.lines), def_GetSeed()));
    dcb* h = spawn(0, 0, 2);
    HeliState* s = state(h);
    // The stations and the wings start out empty and off, so whatever the checks find was put
    // there by the load.
    heli_ClearStations(h);
    s->heliFlags &= ~HELI_WINGS;
    heli_LoadLoadout(h, "arm");
    EXPECT_EQ(s->stations[c.station], c.expect);
    EXPECT_EQ((s->heliFlags & HELI_WINGS) != 0, c.wings);
}

// Naming a wing station (EFAM) switches the wings on, while a file with only bays leaves them off.
// The second case also covers a comment line, lower case and a comma as separator. In the last two
// cases the valid first line must not survive: station 0 holds the default 0x43 and not the file's
// 0x21, and station 8, which no line names, is filled too.
INSTANTIATE_TEST_SUITE_P(
    Table, Loadout,
    ::testing::Values(LdoCase{{"EFAM_L1 WPN_HELLFIRE"}, 10, 0x15, true},
                      LdoCase{{"; rockets", "bay_l2, wpn_hydra70", "WPN_20MM 1"}, 2, 0x43, false},
                      LdoCase{{"/ a note", "BAY_R3 WPN_STINGER"}, 5, 0x21, false},
                      // one bad line: the whole file gives way to the default loadout
                      LdoCase{{"BAY_L1 WPN_STINGER", "BAY_L2 WPN_LASER"}, 0, 0x43, true},
                      LdoCase{{"BAY_L1 WPN_STINGER", "NOT_A_STATION WPN_HYDRA70"}, 8, 0x21, true}));

TEST_F(Stations, missing_loadout_file_gives_the_default_and_wings_off_empties_them)
{
    dcb* h = spawn(0, 0, 2);
    HeliState* s = state(h);
    heli_ClearStations(h);
    heli_LoadLoadout(h, "absent");
    EXPECT_EQ(s->stations[0], 0x43);
    dir.write("wing.ldo", dkdef_Build(dkdef_Lines({"EFAM_L1 WPN_HELLFIRE"}), def_GetSeed()));
    heli_ClearStations(h);
    heli_LoadLoadout(h, "wing");
    game_StartSettings.allow[4] = 0;
    // Forbidding the wings clears the station completely, unlike heli_ToggleWings, which keeps the
    // kind.
    heli_ApplyAllowances(h);
    EXPECT_FALSE(s->heliFlags & HELI_WINGS);
    EXPECT_EQ(s->stations[10], 0);
}

TEST_F(Stations, radar_signature_of_a_loaded_helicopter_30_units_up)
{
    // With the floor at 20 and the helicopter at 50 the height is 30, so the last term is 4 x 30 -
    // 40 = 80, well under its cap of 400.
    sky_Env.waterLevel = 20 * U; // the floor under it
    dcb* h = spawn(0, 0, 50);
    HeliState* s = state(h);
    s->heliFlags |= HELI_WINGS | HELI_BAYS_OPEN | HELI_GEAR_DOWN;
    heli_UpdateSignatures(h);
    // 450 + 50 + 50 + min(4 x 30 - 40, 400)
    EXPECT_EQ(h->radarSig, 630);
    // The heat signature takes the same base and the two additions but has no height term.
    EXPECT_EQ(h->heatSig, 450 + 50 + 50);
    // While the countdown runs the radar base is 950 instead of 450, giving 1130. Each signature
    // update also takes one off the countdown.
    s->firedCountdown = 5;
    heli_UpdateSignatures(h);
    EXPECT_EQ(h->radarSig, 950 + 50 + 50 + 80);
    EXPECT_EQ(s->firedCountdown, 4);
}

// ---- the network record

class NetRecord : public Heli {
protected:
    // Mode 1 writes a record. The kind travels in the flags, and the distance the cursor moved
    // gives the bytes written.
    int32_t write(dcb* h, uint32_t kind, uint8_t* buf, int32_t room)
    {
        ObjNetContext c{};
        c.start = c.cursor = buf;
        c.length = room;
        c.end = buf + room;
        c.object = h;
        c.mode = 1;
        c.flags = kind;
        const int32_t r = heli_NetState(&c);
        written = static_cast<int32_t>(c.cursor - buf);
        return r;
    }
    // A slot makes it the host reading a client's record, mode 4; without one it is a client
    // reading the host's, mode 2.
    int32_t read(dcb* h, uint32_t kind, uint8_t* buf, int32_t length, ClientSlot* from)
    {
        ObjNetContext c{};
        c.start = c.cursor = buf;
        c.length = length;
        c.end = buf + length;
        c.object = h;
        c.mode = from ? 4 : 2;
        c.flags = kind;
        c.slot = from;
        return heli_NetState(&c);
    }
    int32_t written = 0;
};

TEST_F(NetRecord, flight_state_round_trips_and_writes_stay_inside_the_buffer)
{
    dcb* a = spawn(10, 20, 30);
    HeliState* s = state(a);
    a->velocity = {100, -200, 300};
    s->gunYaw = -5;
    s->gunPitch = 7;
    s->aimPoint = {5 * U, 6 * U, -7 * U};
    uint8_t buf[64] = {};
    ASSERT_EQ(write(a, 0, buf, sizeof buf), 0);
    // 12 + 3 + 12 + 4 + 4 + 6 bytes; the host writes no damage report
    EXPECT_EQ(written, 41);
    // The position comes first, low byte first: 10 units are 655360, or 00 00 0A 00.
    EXPECT_EQ(buf[0] | buf[1] << 8 | buf[2] << 16 | buf[3] << 24, 10 * U);
    dcb* b = spawn(0, 0, 2);
    ASSERT_EQ(read(b, 0, buf, written, nullptr), 0);
    HeliState* t = state(b);
    // The received position is kept in netPlacement, while velocity, gun angles and aim point go
    // straight to their own fields.
    EXPECT_EQ(t->netPlacement.pos.x, 10 * U);
    EXPECT_EQ(t->netPlacement.pos.z, 30 * U);
    EXPECT_EQ(b->velocity.y, -200);
    EXPECT_EQ(t->gunYaw, -5);
    EXPECT_EQ(t->gunPitch, 7);
    EXPECT_EQ(t->aimPoint.z, -7 * U);
    // A buffer too short for the loadout skips the stations as a whole.
    uint8_t small[12] = {};
    ASSERT_EQ(write(a, 2, small, sizeof small), 0);
    EXPECT_EQ(written, 2);
    // A record cut short reads nothing.
    b->velocity = {};
    // Only 20 of the 41 bytes are offered. The call still returns 0, but the velocity cleared just
    // before stays zero, so no part of the record is applied.
    ASSERT_EQ(read(b, 0, buf, 20, nullptr), 0);
    EXPECT_EQ(b->velocity.x, 0);
    // An unknown record kind is the case that returns -1.
    EXPECT_EQ(write(a, 9, buf, sizeof buf), -1);
}

TEST_F(NetRecord, client_damage_report_is_cleared_only_once_sent)
{
    dcb* h = spawn(0, 0, 50);
    board(h);
    // These two flags make the machine a client in a network game. Damage then leaves the hit
    // points alone and is added up in damageReport for the host to apply.
    net_OwnsSimulation = 0;
    net_MultiplayerGame = 1;
    heli_Damage(h, 40);
    EXPECT_EQ(h->hp, 640);
    EXPECT_EQ(heli_Globals.damageReport, 40);
    // The flight record fills 41 bytes by itself and the report needs two more. The write succeeds
    // without it, and the amount has to be kept for the next record.
    uint8_t tight[41] = {}; // the report does not fit
    ASSERT_EQ(write(h, 0, tight, sizeof tight), 0);
    EXPECT_EQ(heli_Globals.damageReport, 40);
    uint8_t buf[64] = {};
    ASSERT_EQ(write(h, 0, buf, sizeof buf), 0);
    EXPECT_EQ(written, 43);
    EXPECT_EQ(buf[41] | buf[42] << 8, 40);
    EXPECT_EQ(heli_Globals.damageReport, 0);
}

TEST_F(NetRecord, host_takes_damage_only_from_the_client_that_flies_it)
{
    dcb* h = spawn(0, 0, 50);
    h->hp = 300;
    uint8_t buf[64] = {};
    // A room of 41 gives the flight record alone; the two report bytes are then added by hand, 500
    // being F4 01 with the low byte first.
    ASSERT_EQ(write(h, 0, buf, 41), 0);
    buf[41] = 500 & 0xFF; // a damage report of 500
    buf[42] = 500 >> 8;
    ClientSlot stranger{};
    // The stranger has a body, but its "used" does not point at the helicopter, and that link is
    // what the host goes by.
    stranger.player = make(ID_BODY, 0, 0, 0);
    ASSERT_EQ(read(h, 0, buf, 43, &stranger), 0);
    EXPECT_EQ(h->hp, 300);
    // A record of kind 3 carries hit points. From a client it must not set them to 1.
    uint8_t hp[4] = {1, 0, 0, 0};
    ASSERT_EQ(read(h, 3, hp, 4, &stranger), 0);
    EXPECT_EQ(h->hp, 300);
    ClientSlot pilot{};
    pilot.player = make(ID_BODY, 0, 0, 0);
    pilot.player->used = h;
    ASSERT_EQ(read(h, 0, buf, 43, &pilot), 0);
    // The same 43 bytes now count. 300 - 500 stops at 0 and does not go negative.
    EXPECT_EQ(h->hp, 0);
}

TEST_F(NetRecord, target_index_reads_only_within_the_pools)
{
    dcb* h = spawn(0, 0, 50);
    ASSERT_NE(h->aidata, nullptr);
    // An index past the pools is not an error: the read returns 0 and the target stays null.
    uint8_t buf[4] = {0xFF, 0xFF, 0x00, 0x00}; // 65535: past the pools
    ASSERT_EQ(read(h, 1, buf, 4, nullptr), 0);
    EXPECT_EQ(h->aidata->target, nullptr);
    // The helicopter's own index is a valid one, so the same path must give back the very same
    // object.
    const int32_t i = dcb_Index(h);
    uint8_t self[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0};
    ASSERT_EQ(read(h, 1, self, 4, nullptr), 0);
    EXPECT_EQ(h->aidata->target, h);
}

// ---- the feedback block

class Feedback : public Heli {
protected:
    void SetUp() override
    {
        Heli::SetUp();
        // The test's own name is part of the block's name, so the tests of this fixture do not
        // meet in one shared block.
        name = "swa heli test " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
        heliblock_CreateNamed(name.c_str());
    }
    void TearDown() override
    {
        heliblock_Close();
        Heli::TearDown();
    }
    std::string name;
};

TEST_F(Feedback, block_is_44_little_endian_bytes_in_the_shared_view)
{
    heliblock_Local.roll = -2;
    heliblock_Local.rotorFraction = 65537;
    heliblock_Local.flarePulse = 255;
    heliblock_Local.gearMoving = 1;
    heliblock_UpdateForces(5);
    uint8_t want[44] = {};
    // -2 is FE FF FF FF with the low byte first: all four bytes are set to FF and the lowest is
    // then corrected.
    want[4] = want[5] = want[6] = want[7] = 0xFF;
    want[7] = 0xFF;
    want[4] = 0xFE;
    want[24] = 0x01;
    want[26] = 0x01; // 65537
    want[34] = 255;
    want[40] = 1;
    // A second mapping of the name sees what the game wrote.
    PlatShm* reader = plat_ShmCreate(name.c_str(), HELIBLOCK_BYTES);
    ASSERT_NE(reader, nullptr);
    // The view holds the flare pulse as 255 although the local one has already dropped to 250,
    // because the copy is made before the decay.
    EXPECT_EQ(std::memcmp(plat_ShmView(reader), want, 44), 0);
    // The pulse decays by the updates passed, two for a skipped number.
    EXPECT_EQ(heliblock_Local.flarePulse, 255 - 5);
    // From update 5 to 7 two updates have passed, so 250 becomes 248.
    heliblock_UpdateForces(7);
    EXPECT_EQ(heliblock_Local.flarePulse, 248);
    heliblock_UpdateForces(7); // the same update again does nothing
    EXPECT_EQ(heliblock_Local.flarePulse, 248);
    heliblock_Clear();
    // Byte 40 is gearMoving, which was 1. It reads 0 without another update, so the clear writes
    // to the shared view directly.
    EXPECT_EQ(plat_ShmView(reader)[40], 0);
    plat_ShmClose(reader);
}

TEST_F(Feedback, closing_removes_the_name)
{
    heliblock_Local.yaw = 77;
    heliblock_UpdateForces(3);
    heliblock_Close();
    PlatShm* again = plat_ShmCreate(name.c_str(), HELIBLOCK_BYTES);
    ASSERT_NE(again, nullptr);
    // Byte 12 is the low byte of yaw. Had the old block survived under its name, it would still
    // read 77.
    EXPECT_EQ(plat_ShmView(again)[12], 0); // a new, zeroed block
    plat_ShmClose(again);
    char posix[64];
    // The name gets a leading slash, and the slash and the space inside it become underscores.
    plat_ShmPosixName("a/b c", posix, sizeof posix);
    EXPECT_STREQ(posix, "/a_b_c");
}

} // namespace
