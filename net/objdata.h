#pragma once
// Object network data: a 5-byte header {u16 object index (a projectile's: its
// owner's), u16 item id (a projectile's: its network id), u8 flags} and behind
// it the fields that the object's item class writes and reads through its
// network-state function, which gets a bounded stream (ObjNetContext).
//
// Packers return 0 and the written length (header + the class's fields), or -1:
// not the machine they are for, no network-state function, the function refused,
// or the fields did not fit (told in the error log; nothing is sent then).
// Unpackers act on the payload of messages 10, 18 and 65 and do nothing with a
// payload that is short or names an object outside the pools (counted in
// objdata_Refused).
#include <cstdint>

struct dcb;
struct ClientSlot;

enum { OBJDATA_HEADER = 5, OBJDATA_SCRATCH = 1024 };

// Modes of the stream: who writes or reads.
enum : uint32_t {
    OBJNET_SERVER_WRITES = 1, // the host writes for the clients
    OBJNET_CLIENT_READS = 2,  // a client reads the host's data
    OBJNET_CLIENT_WRITES = 3, // a client writes its own player
    OBJNET_SERVER_READS = 4,  // the host reads a client's player
};

// The stream handed to a class's network-state function. A writer advances the
// cursor by every field and stores the field only while it lies before end; a
// reader takes its fields from start on. Readers get a copy of the payload with
// zeros behind end, so a reader that runs past it reads zeros, never foreign memory.
struct ObjNetContext {
    uint8_t* start;  // first byte behind the header
    int32_t length;  // room (writing) or bytes present (reading)
    uint8_t* end;    // start + length
    uint8_t* cursor; // advanced by the function
    dcb* object;
    uint32_t mode;
    uint32_t flags;   // the header's flag byte ("section")
    ClientSlot* slot; // the sender (mode 4), else none
};
using ObjNetStream = ObjNetContext;

struct ObjDataHeader {
    uint16_t index;  // object index, or a projectile's owner
    uint16_t itemId; // item id, or a projectile's network id
    uint8_t flags;
};
// 0 and the header; -1 when the payload is shorter than 5 bytes.
int32_t objdata_ReadHeader(const uint8_t* payload, int32_t length, ObjDataHeader* out);

struct ObjDataCounters {
    uint32_t refused;  // payloads dropped: short, or an index outside the pools
    uint32_t overrun;  // class readers that read past the data they were given
    uint32_t tooLarge; // class writers whose fields did not fit
};
extern ObjDataCounters objdata_Counters;

// Host only: header {index, item id, flags}, mode 1.
int32_t objdata_PackServer(dcb* object, uint8_t* buf, int32_t capacity, int32_t flags, int32_t* outLen);
// Host only: header {the owner's (user's) index, the projectile's network id, flags}, mode 1.
int32_t objdata_PackProjectile(dcb* projectile, uint8_t* buf, int32_t capacity, int32_t flags, int32_t* outLen);
// Only where a local player exists: header {index, item id, flags}, mode 3.
int32_t objdata_PackClient(dcb* object, uint8_t* buf, int32_t capacity, int32_t flags, int32_t* outLen);

// Packs with the packer through a 1024-byte scratch buffer and copies the result when it
// fits size: the byte count, 0 on failure or when it does not fit.
using ObjDataPacker = int32_t (*)(dcb* object, uint8_t* buf, int32_t capacity, int32_t flags, int32_t* outLen);
int32_t objdata_PackCopy(ObjDataPacker packer, uint8_t* buf, int32_t size, dcb* object, int32_t flags);

// Server handler of client message 10 (host only, with a slot): the data must name the
// slot's own player object; an item id other than the object's is logged
// ("Error, dcb type mismatch (%i), here: %i there: %i") and dropped.
void objdata_UnpackFromClient(ClientSlot* slot, const uint8_t* payload, int32_t length);
// Client handler of server message 18 (where a local player exists): applies the data to the
// object at the index when it holds the item named; the local player's own object is skipped;
// any other object in that slot (or none) is asked for in full (client message 13).
void objdata_UnpackByIndex(const uint8_t* payload, int32_t length);
// Client handler of server message 65: the live round with the network id reads its state.
void objdata_UnpackById(const uint8_t* payload, int32_t length);
