// Object network data: the 5-byte header, the bounded stream handed to the class's
// network state, who may pack and unpack, and what each unpacker refuses.
#include "net/objdata.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text/errlog.h"
#include "net/client.h"
#include "net/tests/net_world.h"

namespace {

using nettest::kBunker;
using nettest::kRound;
using nettest::kSoldier;
using nettest::kTruck;
using nettest::seen;

class ObjData : public nettest::NetWorld {};

// Taking ints and casting each one lets callers write expressions such as index >> 8 in the list;
// as uint8_t elements they would be narrowing conversions, which braces reject. Only the low eight
// bits survive.
std::vector<uint8_t> bytes(std::initializer_list<int> b)
{
    std::vector<uint8_t> v;
    for (int x : b)
        v.push_back(static_cast<uint8_t>(x));
    return v;
}

// A payload for the object: header and the three fields the test state reads.
std::vector<uint8_t> payloadFor(int32_t index, int32_t itemId, uint8_t flags)
{
    // Everything is little-endian: two bytes of index, two of item id, one of flags, then a 32-bit
    // 0x11223344, a 16-bit 0x0102 and the byte 9. That makes 5 header bytes and 7 of state, 12 in
    // all.
    return bytes(
        {index & 0xFF, index >> 8, itemId & 0xFF, itemId >> 8, flags, 0x44, 0x33, 0x22, 0x11, 0x02, 0x01, 0x09});
}

TEST_F(ObjData, server_packs_the_header_and_the_class_fields_in_mode_1)
{
    dcb* truck = make(kTruck);
    ASSERT_NE(truck, nullptr);
    const int32_t index = dcb_Index(truck);
    uint8_t buf[64] = {};
    int32_t n = 0;
    ASSERT_EQ(objdata_PackServer(truck, buf, sizeof buf, 6, &n), 0);
    // The 5-byte header plus the 7 bytes the test state writes: a 32-bit 0xA1B2C3D4, a 16-bit 77
    // and, last, the mode it was called with.
    EXPECT_EQ(n, 12);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + n),
              bytes({index & 0xFF, index >> 8, kTruck & 0xFF, kTruck >> 8, 6, 0xD4, 0xC3, 0xB2, 0xA1, 77, 0, 1}));
    EXPECT_EQ(seen().mode, OBJNET_SERVER_WRITES);
    EXPECT_EQ(seen().flags, 6u);
    // The callback is told the room left behind the header, not the size of the whole buffer.
    EXPECT_EQ(seen().length, 64 - 5);
}

TEST_F(ObjData, client_packs_its_own_player_in_mode_3_only_with_a_local_player)
{
    dcb* soldier = make(kSoldier);
    uint8_t buf[64];
    int32_t n = 0;
    ASSERT_EQ(objdata_PackClient(soldier, buf, sizeof buf, 0, &n), 0);
    EXPECT_EQ(n, 12);
    // The last state byte echoes the mode, so the buffer itself shows which side packed it.
    EXPECT_EQ(buf[11], OBJNET_CLIENT_WRITES);
    // Without a local player the same object and buffer are refused, and the length left at 12 by
    // the first call must return to 0.
    net_LocalPlayerExists = 0;
    EXPECT_EQ(objdata_PackClient(soldier, buf, sizeof buf, 0, &n), -1);
    EXPECT_EQ(n, 0);
    net_LocalPlayerExists = 1;
}

// A projectile uses the same 5-byte layout with other contents: the owner's index stands where the
// object's index would be, and the network id where the item id would be. 0x2201 goes out as 0x01,
// 0x22.
TEST_F(ObjData, projectile_header_carries_the_owner_and_the_network_id)
{
    dcb* shooter = make(kSoldier);
    dcb* round = make(kRound);
    round->user = shooter;
    round->netId = 0x2201;
    uint8_t buf[32];
    int32_t n = 0;
    ASSERT_EQ(objdata_PackProjectile(round, buf, sizeof buf, 8, &n), 0);
    const int32_t owner = dcb_Index(shooter);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 5), bytes({owner & 0xFF, owner >> 8, 0x01, 0x22, 8}));
}

// Each row breaks one condition and leaves the other two good, so a refusal can have only that
// cause. The name also becomes the test's suffix, so it may hold only letters, digits and
// underscores.
struct RefuseCase {
    const char* what;
    int32_t owns, callback, result;
};
// WithParamInterface adds the parameter to a fixture that already derives from NetWorld;
// TestWithParam would bring in a second Test base.
class PackRefused : public nettest::NetWorld, public ::testing::WithParamInterface<RefuseCase> {};

TEST_P(PackRefused, gives_minus_one_and_no_length)
{
    const RefuseCase& c = GetParam();
    dcb* truck = make(kTruck);
    net_OwnsSimulation = c.owns;
    // The callback belongs to the item definition, not to the object, so that is where it is
    // removed.
    if (!c.callback)
        truck->itemDef->netState = nullptr;
    seen().result = c.result;
    uint8_t buf[64];
    // A non-zero start shows that the packer itself clears the length when it refuses.
    int32_t n = 99;
    EXPECT_EQ(objdata_PackServer(truck, buf, sizeof buf, 0, &n), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(objdata_PackProjectile(truck, buf, sizeof buf, 0, &n), -1);
    // This packer returns the length directly, so its refusal is 0 rather than -1.
    EXPECT_EQ(server_PackObjectData(buf, sizeof buf, truck, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackRefused,
                         ::testing::Values(RefuseCase{"not_the_host", 0, 1, 0}, RefuseCase{"no_network_state", 1, 0, 0},
                                           RefuseCase{"the_class_refuses", 1, 1, -1}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(ObjData, fields_that_do_not_fit_are_not_sent_and_are_logged)
{
    errlog_Enable(1);
    dcb* truck = make(kTruck);
    uint8_t buf[32];
    int32_t n = 0;
    seen().writeLen = 27; // exactly the 27 bytes behind the header
    ASSERT_EQ(objdata_PackServer(truck, buf, sizeof buf, 0, &n), 0);
    EXPECT_EQ(n, 32);
    // One byte more than the room: 32 - 5 leaves 27, and 28 is refused whole instead of being cut
    // short. The length goes back to 0, and both the counter and the log record it.
    seen().writeLen = 28;
    EXPECT_EQ(objdata_PackServer(truck, buf, sizeof buf, 0, &n), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(objdata_Counters.tooLarge, 1u);
    errlog_Enable(0);
    EXPECT_NE(nettest::fileText("_errlog.txt").find("needs 28 bytes, room 27"), std::string::npos);
}

TEST_F(ObjData, the_scratch_packers_copy_only_what_fits_the_callers_buffer)
{
    dcb* truck = make(kTruck);
    uint8_t buf[16] = {};
    EXPECT_EQ(server_PackObjectData(buf, 12, truck, 0), 12);
    EXPECT_EQ(buf[5], 0xD4);
    // The packed object needs 12 bytes; with room for 11 the result is 0, not a partial copy.
    EXPECT_EQ(server_PackObjectData(buf, 11, truck, 0), 0);
    EXPECT_EQ(client_PackObjectData(buf, 12, truck, 0), 12);
    // The server call above left its own mode in this byte, so finding the client's mode proves
    // the buffer was written again.
    EXPECT_EQ(buf[11], OBJNET_CLIENT_WRITES);
    EXPECT_EQ(client_PackObjectData(buf, 11, truck, 0), 0);
}

TEST_F(ObjData, server_applies_a_clients_data_to_that_clients_own_player_in_mode_4)
{
    ClientSlot& slot = server_Slots[3];
    slot.inUse = 1;
    slot.player = make(kSoldier);
    // The index must name the slot's own player and the item id must match that player's, or the
    // callback is not reached.
    const auto p = payloadFor(dcb_Index(slot.player), kSoldier, 1);
    objdata_UnpackFromClient(&slot, p.data(), static_cast<int32_t>(p.size()));
    EXPECT_EQ(seen().calls, 1);
    EXPECT_EQ(seen().mode, OBJNET_SERVER_READS);
    EXPECT_EQ(seen().slot, &slot);
    // The reader gets only the state behind the header: 12 - 5 = 7 bytes.
    EXPECT_EQ(seen().length, 7);
    EXPECT_EQ(seen().word, 0x11223344u);
    EXPECT_EQ(seen().half, 0x0102);
    EXPECT_EQ(seen().byte, 9);
    EXPECT_EQ(seen().flags, 1u);
}

// Three refusals share one check at the end: a valid object that is not the slot's player, a null
// slot, and a machine that does not own the simulation. One callback from any of them would make
// the count non-zero.
TEST_F(ObjData, server_ignores_data_naming_another_players_object)
{
    ClientSlot& slot = server_Slots[3];
    slot.inUse = 1;
    slot.player = make(kSoldier);
    dcb* other = make(kSoldier);
    const auto p = payloadFor(dcb_Index(other), kSoldier, 0);
    objdata_UnpackFromClient(&slot, p.data(), static_cast<int32_t>(p.size()));
    objdata_UnpackFromClient(nullptr, p.data(), static_cast<int32_t>(p.size()));
    net_OwnsSimulation = 0;
    // The sender's own player is named this time, so only the cleared ownership flag can stop the
    // call.
    const auto own = payloadFor(dcb_Index(slot.player), kSoldier, 0);
    objdata_UnpackFromClient(&slot, own.data(), static_cast<int32_t>(own.size()));
    EXPECT_EQ(seen().calls, 0);
}

TEST_F(ObjData, server_logs_and_drops_data_of_another_item_type)
{
    errlog_Enable(1);
    ClientSlot& slot = server_Slots[2];
    slot.inUse = 1;
    slot.player = make(kSoldier);
    const int32_t index = dcb_Index(slot.player);
    // The index is right and only the item id differs, so the data passes the check on whose
    // object it is and fails on type. The log gives the local id first, 3001 for the soldier, then
    // the one received, 3002.
    const auto p = payloadFor(index, kTruck, 0);
    objdata_UnpackFromClient(&slot, p.data(), static_cast<int32_t>(p.size()));
    errlog_Enable(0);
    EXPECT_EQ(seen().calls, 0);
    const std::string want = "Error, dcb type mismatch (" + std::to_string(index) + "), here: 3001 there: 3002";
    EXPECT_NE(nettest::fileText("_errlog.txt").find(want), std::string::npos);
}

TEST_F(ObjData, short_payloads_and_indices_past_the_pools_are_counted_not_read)
{
    ClientSlot& slot = server_Slots[1];
    slot.inUse = 1;
    slot.player = make(kSoldier);
    // Four bytes are one short of the header, so even the flags byte is absent.
    const auto shortOne = bytes({0, 0, 0xB9, 0x0B});
    objdata_UnpackFromClient(&slot, shortOne.data(), 4);
    objdata_UnpackByIndex(shortOne.data(), 4);
    // DCB_TOTAL is the first index past the end, the smallest value that must be refused.
    const auto past = payloadFor(DCB_TOTAL, kSoldier, 0);
    objdata_UnpackFromClient(&slot, past.data(), static_cast<int32_t>(past.size()));
    objdata_UnpackByIndex(past.data(), static_cast<int32_t>(past.size()));
    // Two bad payloads through two unpackers make four refusals on one shared counter.
    EXPECT_EQ(objdata_Counters.refused, 4u);
    EXPECT_EQ(seen().calls, 0);
}

TEST_F(ObjData, a_reader_that_runs_past_the_data_reads_zeros_and_is_counted)
{
    ClientSlot& slot = server_Slots[1];
    slot.inUse = 1;
    slot.player = make(kSoldier);
    // Makes the test state read 200 bytes beyond its fields, though the payload holds only the 7
    // it needs.
    seen().overread = 200;
    const auto p = payloadFor(dcb_Index(slot.player), kSoldier, 0);
    objdata_UnpackFromClient(&slot, p.data(), static_cast<int32_t>(p.size()));
    EXPECT_EQ(seen().word, 0x11223344u); // 200 bytes of zeros added nothing
    // The overrun counts once for the payload, not once for each byte read too far.
    EXPECT_EQ(objdata_Counters.overrun, 1u);
}

TEST_F(ObjData, client_applies_the_servers_data_to_the_object_it_names_in_mode_2)
{
    dcb* truck = make(kTruck);
    const auto p = payloadFor(dcb_Index(truck), kTruck, 3);
    objdata_UnpackByIndex(p.data(), static_cast<int32_t>(p.size()));
    EXPECT_EQ(seen().calls, 1);
    EXPECT_EQ(seen().mode, OBJNET_CLIENT_READS);
    EXPECT_EQ(seen().object, truck);
    // Data from the server belongs to no client slot, so the callback receives null and finds its
    // target through the object alone.
    EXPECT_EQ(seen().slot, nullptr);
}

TEST_F(ObjData, client_does_not_apply_the_servers_data_to_its_own_player)
{
    dcb* me = make(kSoldier);
    // The index and item id both match a live object, so being the local player is the only reason
    // left to skip it.
    obj_Player = me;
    const auto p = payloadFor(dcb_Index(me), kSoldier, 0);
    objdata_UnpackByIndex(p.data(), static_cast<int32_t>(p.size()));
    EXPECT_EQ(seen().calls, 0);
    EXPECT_EQ(client_Queue.sendList.count, 0u); // nor does it ask for the record
}

// Two ways of not holding an object, a different item at the index and no object there, must each
// queue a request for that index instead of reaching the callback.
TEST_F(ObjData, client_asks_for_the_full_record_of_an_object_it_does_not_hold)
{
    netmsg_ResetQueue(&client_Queue, 0);
    dcb* bunker = make(kBunker);
    const int32_t index = dcb_Index(bunker);
    const auto other = payloadFor(index, kTruck, 0);     // another item in that slot
    const auto empty = payloadFor(index + 1, kTruck, 0); // nothing in that slot
    objdata_UnpackByIndex(other.data(), static_cast<int32_t>(other.size()));
    objdata_UnpackByIndex(empty.data(), static_cast<int32_t>(empty.size()));
    EXPECT_EQ(seen().calls, 0);
    // An assertion, because the entries read below exist only if both requests were queued; the
    // second is found through the first one's next link.
    ASSERT_EQ(client_Queue.sendList.count, 2u);
    const NetMsgEntry& first = client_Queue.entries[client_Queue.sendList.first];
    EXPECT_EQ(first.type, 13);
    // Reliable messages are queued with a send count of -1, which keeps them in the list until
    // they are acknowledged.
    EXPECT_EQ(first.sendCount, -1);
    ASSERT_EQ(first.length, 2);
    // The request carries nothing but the wanted index, low byte first.
    EXPECT_EQ(first.payload[0] | (first.payload[1] << 8), index);
    const NetMsgEntry& second = client_Queue.entries[first.next];
    EXPECT_EQ(second.payload[0] | (second.payload[1] << 8), index + 1);
    // The client queue is a global, so the two requests are cleared before another test looks at
    // it.
    netmsg_ResetQueue(&client_Queue, 0);
}

TEST_F(ObjData, nothing_is_unpacked_by_a_machine_without_a_local_player)
{
    // The payload names a live truck with the right item id, so the cleared flag alone must stop
    // the unpacker by index.
    net_LocalPlayerExists = 0;
    dcb* truck = make(kTruck);
    const auto p = payloadFor(dcb_Index(truck), kTruck, 0);
    objdata_UnpackByIndex(p.data(), static_cast<int32_t>(p.size()));
    objdata_UnpackById(p.data(), static_cast<int32_t>(p.size()));
    EXPECT_EQ(seen().calls, 0);
    net_LocalPlayerExists = 1;
}

} // namespace
