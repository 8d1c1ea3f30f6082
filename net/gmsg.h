/*
 * Declares a plain struct for each message, functions to write, read and check them, and the list
 * that ties both together. The record's type selects the gmsg_Write or gmsg_Read overload; kType
 * is not in the payload, so it has to travel beside it. gmsg_QueueArgs turns a kQueue form into a
 * flag and count for sending. The wire order is set by the io functions in net/gmsg.cpp, not by
 * the members' order here. A new message needs a struct, an io function there and an entry in
 * GMSG_RECORDS.
 */
#pragma once
// The game message catalogue: the payload of every message type in both
// directions as a record, written and read field by field (little-endian, no
// padding, texts zero-terminated in place). Client-to-server records are Cm*,
// server-to-client records Sm*; the numbers count separately per direction.
//
// gmsg_Write(buf, room, record): the payload length, or -1 when it does not fit
// the room or a count is beyond its table (nothing usable was written; the
// error log tells it and gmsg_Counters.oversize counts it). A failed write's
// -1 handed on as a length is refused by the queues, so the message is dropped.
// gmsg_Read(payload, length, record): 0, or -1 for a malformed payload (short,
// an unterminated text, a count or object index outside its table); the record
// is then cleared and gmsg_Counters.malformed counts it. Bytes behind the
// fields are ignored. Texts longer than their field are cut on reading.
#include <cstdint>

// A type number has a meaning only together with its direction: 10 is CmObjectData to the server
// and SmEntry to a client.
enum GmsgDir : int32_t { GMSG_TO_SERVER = 0, GMSG_TO_CLIENT = 1 };

// How a sender queues a type (the reliable flag and the send count):
// once = not reliable, count 0; reliable = until acknowledged; repeated = the
// reliable flag with a count of n / P packets (P = the packet interval).
enum class GmsgQueue : uint8_t { once, reliable, repeat62, repeat310 };
// The reliable flag and send count of a queueing form for packet interval P
// (a repeat count is 0 when P is not above 0).
void gmsg_QueueArgs(GmsgQueue q, int32_t interval, int32_t* reliable, int32_t* sendCount);
// n / P for P above 0, else 0.
int32_t gmsg_Repeat(int32_t n, int32_t interval);

// Text sizes include the terminating zero. Arrays that travel without a count, such as those sized
// by GMSG_CARRIED and GMSG_STAT_COUNTERS, fix the length of their message, so both ends must use
// the same value.
enum {
    GMSG_NAME = 16,      // player and object names: 15 characters kept
    GMSG_LONG_NAME = 32, // mission, game, sound-set and team-tag texts: 31 kept
    GMSG_FILE_NAME = 64, // mission file names
    GMSG_LINE = 256,     // chat and command lines
    // Also the largest payload of the three object data messages; 1025 bytes are refused, not cut.
    GMSG_OBJDATA = 1024, // object network data: header and class fields
    // Sent whole and without a length; a payload of 615 bytes is malformed.
    GMSG_MISSION_HEADER = 616,
    GMSG_TILE_CHUNK = 200, // map tile data per message
    GMSG_BUILDING_RUN = 8,
    GMSG_MARKER_RUN = 5,
    // 4 bytes for first and count and 5 records of 28 bytes make 144; the other 140 are zeros.
    GMSG_MARKER_RUN_BYTES = 284, // the marker message's size on the wire, padded
    GMSG_ENTRY_POINTS = 16,
    GMSG_BOARD_ROWS = 64,
    // Sixteen entries travel as a count byte of 15, since that byte is one less than the number of
    // teams.
    GMSG_BOARD_TEAMS = 16,
    GMSG_REPORT_ROWS = 64,
    GMSG_STAT_COUNTERS = 11,
    GMSG_CARRIED = 21,
    // The largest value that the int8_t count of SmRowList can hold.
    GMSG_ROW_PAIRS = 127,
    // 170 triples of 12 bytes and the 2-byte count come to 2042 bytes.
    GMSG_TRIPLES = 170,
    // 1023 indices of 2 bytes and the 2-byte next field come to 2048 bytes.
    GMSG_REMOVED = 1023,
    // Valid slots are therefore 0 to 16.
    GMSG_CLIENT_SLOTS = 17,
};

// Each refused call adds 1 to its counter, whatever the message type; the log line for a refused
// write names the type, while a refused read leaves only this count.
struct GmsgCounters {
    uint32_t oversize;  // writes refused
    uint32_t malformed; // reads refused
};
extern GmsgCounters gmsg_Counters;

// 0 when a payload of that type and direction reads; -1 malformed; -2 no such
// type in that direction. Types without payload take any bytes.
int32_t gmsg_Check(GmsgDir dir, int32_t type, const uint8_t* payload, int32_t length);

// ---------------------------------------------------------------- client to server

struct CmPing { // 2: keep-alive, or the answer to server message 4
    // kType, kDir and kQueue are constants of the type: they take no room in the record or the
    // payload. The first two are the keys by which gmsg_Check finds the record; kQueue is the form
    // to hand to gmsg_QueueArgs.
    static constexpr uint8_t kType = 2;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint32_t tick;
    uint8_t flag; // 1 please answer, 0 answer
    // Compares each member, which includes the bytes behind a text's terminator and unused rows of
    // a table. A record compared with one that was read should start out zeroed, as reading zeroes
    // its record first.
    bool operator==(const CmPing&) const = default;
};

// Reading refuses a shooter or target of 3296 or more and lets negative ones pass as none.
struct CmFiredRound { // 3: the local player fired (35 bytes)
    static constexpr uint8_t kType = 3;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    // With a packet interval of 4 the send count becomes 62 / 4 = 15.
    static constexpr GmsgQueue kQueue = GmsgQueue::repeat62;
    int16_t shooter; // object index; negative = none
    uint8_t fireFlags;
    uint16_t weapon;
    // All 32 bits travel, and SmRound has a field of the same width, so the value can be passed on
    // without loss.
    uint32_t random; // the main random stream's state when fired
    uint32_t x, y, z;
    // Each takes a full 32-bit word here, against 16 bits for the fields of the same names in
    // SmRound.
    uint32_t heading, pitch; // upper halves of the angles in the low 16 bits
    int16_t target;          // object index, -1 none
    uint16_t roundId;
    uint8_t weaponSelection;
    uint8_t scope;
    bool operator==(const CmFiredRound&) const = default;
};

// At most 257 bytes: the code and a text of up to 255 characters with its terminator.
struct CmWord { // 4: a typed word of the server's word table and the rest of the text
    static constexpr uint8_t kType = 4;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::repeat310;
    uint8_t code;
    // The text ends at its first 0 on the wire, so a 0 among the scrambled bytes would lose the
    // rest.
    char text[GMSG_LINE]; // scrambled bytes, none of them 0
    bool operator==(const CmWord&) const = default;
};

// Eight bytes; both words pass through without a range check.
struct CmClockAnswer { // 5: answer to server message 64
    static constexpr uint8_t kType = 5;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t value;
    uint32_t tick;
    bool operator==(const CmClockAnswer&) const = default;
};

// 24 bytes. Reading checks only that all six words are there; what they hold is for the receiver
// to judge.
struct CmJoinRequest { // 6: {1, 1, 1, 0, 6, the session's option word}
    static constexpr uint8_t kType = 6;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t word[6];
    bool operator==(const CmJoinRequest&) const = default;
};

// Between 10 and 136 bytes, as each name takes only its own length and a terminator. The two check
// words stand behind the names, so their offset varies.
struct CmMapCheck { // 9: entering the game
    static constexpr uint8_t kType = 9;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char mission[GMSG_FILE_NAME];
    char mission2[GMSG_FILE_NAME];
    uint32_t crc1, crc2;
    bool operator==(const CmMapCheck&) const = default;
};

// Object network data (the header and the class fields, read by objdata).
struct GmsgObjectData {
    // Not sent as a field: reading sets it to the size of the payload, writing sends that many
    // bytes of data. More than 1024 makes a write fail.
    uint16_t length;
    uint8_t data[GMSG_OBJDATA];
    bool operator==(const GmsgObjectData&) const = default;
};
// Adds no members to its base, only the message's constants, so that the overloads can tell the
// client's data from the server's two forms.
struct CmObjectData : GmsgObjectData { // 10: the local player's state
    static constexpr uint8_t kType = 10;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::once; // repeated 310 / P with header flags 1
    bool operator==(const CmObjectData&) const = default;
};

// A line longer than 255 characters without a terminator is cut on writing. Kind is passed on
// without a check.
struct CmChat { // 11
    static constexpr uint8_t kType = 11;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::repeat310;
    uint8_t kind;
    char text[GMSG_LINE];
    bool operator==(const CmChat&) const = default;
};

// The index is tested as an object index only, so 0 passes like the rest; whether the object is a
// spawn is not decided here.
struct CmStartOver { // 12: respawn request
    static constexpr uint8_t kType = 12;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t spawn; // the chosen spawn object's index, 0 the default spawn
    bool operator==(const CmStartOver&) const = default;
};

// Two bytes. The server's reply, SmFullRecord, has an index of its own, so the two can be matched.
struct CmFullRecordAsk { // 13: object data came for an unknown object
    static constexpr uint8_t kType = 13;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t index;
    bool operator==(const CmFullRecordAsk&) const = default;
};

// 17 bytes: 2 + 4 + 4 + 4 + 1 + 1 + 1. Nothing in it is range-checked on reading, not even the two
// item ids.
struct CmThrownItem { // 15
    static constexpr uint8_t kType = 15;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int16_t itemId; // 4126 or 4133
    uint32_t word;
    uint32_t x, y;
    // Signed here, while CmDroppedItem has unsigned fields of these names: a byte of 255 reads as
    // -1 here and as 255 there.
    int8_t heading, pitch; // upper 8 bits of the angles
    uint8_t flags;         // bit 0 on a building, bit 1 slow
    bool operator==(const CmThrownItem&) const = default;
};

// Four bytes. The signed 16-bit fields hold -32768 to 32767, so a larger value loses its upper
// bits when it is put into the record.
struct CmMapPoint { // 17: whole world units
    static constexpr uint8_t kType = 17;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int16_t x, y;
    bool operator==(const CmMapPoint&) const = default;
};

// Sent once and not repeated, so a lost packet loses the choice. Reading takes any 16-bit value.
struct CmChoice { // 19: audio macro choice 1-10
    static constexpr uint8_t kType = 19;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint16_t choice;
    bool operator==(const CmChoice&) const = default;
};

// Two bytes. Reading refuses slots of 17 and above; it lets 0 pass and does not look at kind.
struct CmReceiveFilter { // 20
    static constexpr uint8_t kType = 20;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t slot; // 1-16
    uint8_t kind; // 1 or 2
    bool operator==(const CmReceiveFilter&) const = default;
};

// Up to 31 characters travel here, but the field in SmTeamTag keeps only 30.
struct CmTeamTag { // 21
    static constexpr uint8_t kType = 21;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char tag[GMSG_LONG_NAME];
    bool operator==(const CmTeamTag&) const = default;
};

// The payload is one word that reading does not test; the message itself is the request.
struct CmLoadall { // 22: reload all weapon slots
    static constexpr uint8_t kType = 22;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t zero;
    bool operator==(const CmLoadall&) const = default;
};

// 15 to 46 bytes, depending on the name.
struct CmMarkRelay { // 23
    static constexpr uint8_t kType = 23;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // Reading refuses 17 to 65534, so the receiver has to tell only two cases apart: a slot, or
    // 65535.
    uint16_t target; // slot 0-16, 65535 the whole team
    char name[GMSG_LONG_NAME];
    uint32_t x, y, z;
    bool operator==(const CmMarkRelay&) const = default;
};

struct CmDroppedItem { // 24: the dead local player's weapon (47 bytes)
    static constexpr uint8_t kType = 24;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t itemId;
    uint16_t weaponId;
    // The fields are signed and travel as raw 16 bits, so replacing negative values by 0 is the
    // sender's work, not done by gmsg_Write.
    int16_t ammo[6];       // negative values travel as 0
    // Must be a real object below 3296; there is no value for "none".
    uint32_t owner;        // object index of the dead player
    // A -1 goes out as FFFFFFFF and reads back as -1.
    int32_t category;      // the owner's current weapon category, or -1
    uint32_t weaponObject; // non-zero random value when a category is set
    uint32_t x, y, z;
    uint8_t heading, pitch; // upper 8 bits
    uint8_t flags;          // bit 0 on a building, bit 1 slow
    uint32_t lifetime;      // updates
    bool operator==(const CmDroppedItem&) const = default;
};

// The index takes 32 bits here, against 16 in most other messages, but the same limit of 3296
// applies.
struct CmPickUp { // 25
    static constexpr uint8_t kType = 25;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t index;
    bool operator==(const CmPickUp&) const = default;
};

// Five bytes, laid out like SmDoorState. Reading checks the building only.
struct CmDoor { // 26
    static constexpr uint8_t kType = 26;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t building;
    uint16_t state;
    // Door 1 is the first one, so 0 names no door.
    uint8_t door; // 1-based
    bool operator==(const CmDoor&) const = default;
};

// Four bytes without a check of the value, as comparing it with the expected answer is up to the
// server.
struct CmCharCheck { // 28: answer to server message 54
    static constexpr uint8_t kType = 28;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t value;
    bool operator==(const CmCharCheck&) const = default;
};

// Two bytes. Reading accepts other numbers than these three as well.
struct CmStance { // 29: 170 crouch, 171 prone, 173 stand
    static constexpr uint8_t kType = 29;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t command;
    bool operator==(const CmStance&) const = default;
};

// Just the text, so an empty one is a payload of a single 0 byte; a payload of no bytes at all is
// malformed.
struct CmStat { // 30: the text after "STAT"
    static constexpr uint8_t kType = 30;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char text[GMSG_LINE];
    bool operator==(const CmStat&) const = default;
};

// Five bytes. The index repeats the one of the request, so an answer can be matched to it.
struct CmWeaponCheck { // 32: answer to server message 44
    static constexpr uint8_t kType = 32;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t index; // 255 = the whole weapon table
    uint32_t value;
    bool operator==(const CmWeaponCheck&) const = default;
};

// Nine bytes, four more than CmWeaponCheck, because the challenge is sent back with the value.
struct CmAmmoCheck { // 33: answer to server message 45
    static constexpr uint8_t kType = 33;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t index;
    uint32_t value;
    // 32 bits wide, while the challenge in SmAmmoChallenge has 16.
    uint32_t challenge;
    bool operator==(const CmAmmoCheck&) const = default;
};

// Slots of 17 and above are refused on reading.
struct CmRosterAsk { // 34
    static constexpr uint8_t kType = 34;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t slot; // 0-16
    // The bits are those of SmRosterRow.fields: 7 = 1 + 2 + 4 asks for name, clan and team.
    uint8_t mask; // 7 all, 4 team only
    bool operator==(const CmRosterAsk&) const = default;
};

// Same payload form as CmStat; the type number alone tells the receiver which of the two texts it
// holds.
struct CmServerText { // 36: chat text after the word "SERVER"
    static constexpr uint8_t kType = 36;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char text[GMSG_LINE];
    bool operator==(const CmServerText&) const = default;
};

// Three bytes, with the same layout as SmWeaponState. The index must name a real object.
struct CmWeaponState { // 37
    static constexpr uint8_t kType = 37;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t index;
    uint8_t state; // 255 for emplaced weapons
    bool operator==(const CmWeaponState&) const = default;
};

// The six bytes of the mount messages (client 38 and 39, server 71 and 72).
struct GmsgMount {
    // Rider and object are both plain indices, not index + 1, and reading refuses the message when
    // either is 3296 or more.
    uint16_t rider;
    uint16_t object;
    // Not tested on reading: neither the point nor the kind is compared with the model.
    uint8_t point; // 1-based model point; 0 in a release
    uint8_t kind;  // 0 seat, 1 control, 2 gun
    bool operator==(const GmsgMount&) const = default;
};
// The four mount messages differ from their base in constants only; a separate type for each
// selects its overload and number.
struct CmMountAttach : GmsgMount { // 38
    static constexpr uint8_t kType = 38;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    bool operator==(const CmMountAttach&) const = default;
};
// Carries the same six bytes as the attach message, so the receiver still learns which rider and
// object are meant.
struct CmMountRelease : GmsgMount { // 39
    static constexpr uint8_t kType = 39;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    bool operator==(const CmMountRelease&) const = default;
};

// Ten bytes. The three numbers have no range check here, so count is not limited to the 1023 that
// one SmRemovedList can carry.
struct CmRemovedAsk { // 40: late-join sync
    static constexpr uint8_t kType = 40;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t position;
    uint32_t second;
    uint16_t count;
    bool operator==(const CmRemovedAsk&) const = default;
};

// Two bytes. The index is not tested as an object index, unlike the one in CmLinkAsk.
struct CmTeamChangeAsk { // 41: late-join sync
    static constexpr uint8_t kType = 41;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t index;
    bool operator==(const CmTeamChangeAsk&) const = default;
};

// Two bytes; an index of 3296 or more is malformed.
struct CmLinkAsk { // 42: a mounted object's links
    static constexpr uint8_t kType = 42;
    static constexpr GmsgDir kDir = GMSG_TO_SERVER;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t object;
    bool operator==(const CmLinkAsk&) const = default;
};

// ---------------------------------------------------------------- server to client

struct SmSettings { // 2: the session settings
    static constexpr uint8_t kType = 2;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char mission[GMSG_LONG_NAME];
    char mission2[GMSG_LONG_NAME];
    // Twelve words, sent in this order as 48 bytes. With the two names, the permissions and the
    // difficulty, the message has 58 to 120 bytes.
    uint32_t timeLimit, kothLimit, maxPlayers, replay, gameType, maxTeamLives, maxKills, timeout, startDelay,
        destroyBuildings, deathMessages, attribOptions;
    uint8_t allow[7]; // the weapon permissions
    int8_t difficulty;
    bool operator==(const SmSettings&) const = default;
};

// Eight bytes shorter than CmFiredRound: weapon saves 1, heading and pitch 4, and the missing
// target and weapon selection 3.
struct SmRound { // 3: a round to show (27 bytes)
    static constexpr uint8_t kType = 3;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint8_t fireFlags;
    // One byte, against two in CmFiredRound, so numbers above 255 do not fit.
    uint8_t weapon; // weapon or ammunition number
    uint32_t random;
    uint32_t x, y, z;
    uint16_t heading, pitch;
    // Negative means no shooter; 3296 and above are refused on reading.
    int16_t shooter;
    uint16_t roundId;
    uint8_t scope;
    bool operator==(const SmRound&) const = default;
};

// Five bytes, laid out like CmPing, so tick and flag can be handed back in the same form.
struct SmPong { // 4: answer to client message 2
    static constexpr uint8_t kType = 4;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint32_t tick;
    uint8_t flag;
    bool operator==(const SmPong&) const = default;
};

struct SmStatus { // 5: the player's own status (15 bytes)
    static constexpr uint8_t kType = 5;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint8_t flags;
    // The + 1 leaves 0 for "none" in an unsigned field: object 0 travels as 1 and object 3295 as
    // 3296, the largest value that reading accepts.
    uint16_t carried1; // object index + 1
    uint16_t used1;
    uint8_t t1, t2, t3;
    // Dividing by 64 lets a counter of up to 16383 fit the byte.
    uint8_t underwater; // the counter / 64
    uint16_t hitPoints, mana;
    // Unsigned, as 65535 has a meaning of its own; in an int16_t it would read as -1.
    uint16_t timeLeft; // seconds; 65535 during the start delay or without a limit
    bool operator==(const SmStatus&) const = default;
};

// Exactly 616 bytes are copied without a look at their content, so byte order inside the header is
// the file's own.
struct SmMissionHeader { // 6: the mission file's header as it stands
    static constexpr uint8_t kType = 6;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t bytes[GMSG_MISSION_HEADER];
    bool operator==(const SmMissionHeader&) const = default;
};

// 3 bytes for a cleared slot, else 44 to 59 depending on the name. After a clearing message the
// other members of the record read are 0.
struct SmPerson { // 7: a person slot; item type 0 clears it and ends the record
    static constexpr uint8_t kType = 7;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // Signed, so reading tests both ends of the pool.
    int16_t index; // person slot 0-255
    uint8_t itemType;
    int16_t itemId;
    uint32_t netId;
    char name[GMSG_NAME];
    uint16_t flags;
    uint32_t x, y, z;
    uint32_t heading; // a whole angle
    uint8_t team;
    int8_t colour;
    int8_t charClass;
    uint8_t ai[7]; // one AI value and six squad values
    // Has no use in the record but takes its byte; dropping it would shift all that follows.
    uint8_t spare; // travels as 0
    uint8_t playerSlot;
    uint8_t link, link2;
    uint16_t used1;
    bool operator==(const SmPerson&) const = default;
};

// 46 to 61 bytes, depending on the name. There is no short form for an empty slot as in SmPerson.
struct SmItem { // 8: an item or vehicle
    static constexpr uint8_t kType = 8;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // Not the same numbering as user1 and ref1 below, which count over all objects and are shifted
    // by one.
    int16_t index; // within the item pool
    int16_t itemId;
    char name[GMSG_NAME];
    uint32_t flags;
    uint32_t x, y, z;
    uint32_t doorBits;
    int16_t heading, pitch;
    uint8_t team;
    uint16_t user1, ref1; // object index + 1
    // Travels for every item, so the payload has the same layout whether or not the value is
    // meant.
    uint8_t typeValue;    // item 4114 only
    int8_t markerKind;
    uint32_t pending[2]; // two words of the AI data's pending position
    uint8_t link, link2;
    bool operator==(const SmItem&) const = default;
};

struct SmEntryPoint {
    // Must lie inside the marker pool; waypoint is not checked.
    int16_t marker; // index within the marker pool
    int16_t waypoint;
    bool operator==(const SmEntryPoint&) const = default;
};
struct SmEntry { // 10: answer to the map check
    static constexpr uint8_t kType = 10;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t x, y, z;
    int16_t heading, pitch, roll;
    // 21 words without a count, 84 bytes, also where a value is 0.
    uint32_t rounds[GMSG_CARRIED];
    // Signed, so a negative count is caught by the range check. Only this many entries of points
    // travel; the rest of the table reads as 0.
    int16_t count;
    SmEntryPoint points[GMSG_ENTRY_POINTS];
    bool operator==(const SmEntry&) const = default;
};

// 27 bytes for a used slot. The id stands first because it decides whether the rest follows.
struct SmBuildingRec { // item id 0: an empty slot of 2 bytes
    int16_t itemId;
    uint32_t x, y, z;
    int16_t heading, pitch;
    uint32_t doorBits;
    uint8_t team;
    int8_t flags;
    uint8_t markerKind;
    uint8_t link, link2;
    bool operator==(const SmBuildingRec&) const = default;
};
// From 4 bytes for an empty run to 4 + 8 * 27 = 220.
struct SmBuildings { // 11: a run of the building pool
    static constexpr uint8_t kType = 11;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // The slot that rec[0] belongs to: rec[i] describes slot first + i, and the last of them must
    // still be inside the pool.
    int16_t first;
    int16_t count;
    SmBuildingRec rec[GMSG_BUILDING_RUN];
    bool operator==(const SmBuildings&) const = default;
};

// Two bytes. Reading proves only that the index is below 3296, not that an object is there.
struct SmRemove { // 13
    static constexpr uint8_t kType = 13;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t index;
    bool operator==(const SmRemove&) const = default;
};

// Has the same payload as SmRemove; the type number is what separates the two events.
struct SmDestroyed { // 14
    static constexpr uint8_t kType = 14;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t index;
    bool operator==(const SmDestroyed&) const = default;
};

// One queueing form cannot suit both uses, so a sender of console lines has to override kQueue.
struct SmChat { // 15: a chat line (repeated 310 / P) or a console line (reliable)
    static constexpr uint8_t kType = 15;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::repeat310;
    uint8_t kind;
    char text[GMSG_LINE];
    bool operator==(const SmChat&) const = default;
};

// 2 + 2 + 12 + 12 = 28 bytes. The index is signed, and a negative one is refused, since a respawn
// needs an object.
struct SmRespawn { // 16 (28 bytes)
    static constexpr uint8_t kType = 16;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int16_t index;
    int16_t moveState;
    uint32_t x, y, z;
    uint32_t ang[3]; // whole angles
    bool operator==(const SmRespawn&) const = default;
};

// Seven bytes. The slot must be below 17; a negative index passes as none.
struct SmBoardRow {
    uint8_t slot;
    int16_t index;
    int16_t score;
    int16_t counter;
    bool operator==(const SmBoardRow&) const = default;
};
struct SmBoardTeam {
    int16_t a, b;
    int8_t c, d;
    bool operator==(const SmBoardTeam&) const = default;
};
// 3 bytes for an empty board, 2 + 64 * 7 + 1 + 16 * 6 = 547 for a full one.
struct SmScoreBoard { // 17
    static constexpr uint8_t kType = 17;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint8_t flags; // bit 0 team game, bit 1 king of the hill
    // A count of 0 to 64; just that many rows travel.
    int8_t rows;
    SmBoardRow row[GMSG_BOARD_ROWS];
    // -1 means no team entry at all. A record left at zero therefore still sends one entry.
    int8_t teamsLess1; // m: m + 1 team entries follow
    SmBoardTeam team[GMSG_BOARD_TEAMS];
    bool operator==(const SmScoreBoard&) const = default;
};

// Uses the payload form of CmObjectData in the other direction; 0 to 1024 bytes that reading does
// not interpret.
struct SmObjectData : GmsgObjectData { // 18: object data by index
    static constexpr uint8_t kType = 18;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    bool operator==(const SmObjectData&) const = default;
};

// 5 bytes when present is 0, else 47 to 62 depending on the name.
struct SmFullRecord { // 19: answer to client message 13; present 0 frees the object
    static constexpr uint8_t kType = 19;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int16_t index;
    int16_t itemId;
    // Reading takes every value but 0 as present.
    uint8_t present;
    uint8_t team;
    uint16_t flags;
    uint32_t netId;
    char name[GMSG_NAME];
    // Each is an object index + 1, with 0 for none; 3297 and above are refused.
    uint16_t user1, ref1, used1;
    uint32_t x, y, z;
    int16_t heading, pitch;
    int8_t colour;
    int8_t charClass;
    uint8_t squad[6];
    // Its byte still travels between the squad values and the player slot and has to stay for the
    // fields behind it.
    uint8_t spare; // not read
    uint8_t playerSlot;
    uint8_t link, link2;
    bool operator==(const SmFullRecord&) const = default;
};

// Four bytes, the tick alone.
struct SmReadyTick { // 20: the client entered state 3
    static constexpr uint8_t kType = 20;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t tick;
    bool operator==(const SmReadyTick&) const = default;
};

// One word, passed on without a check.
struct SmStart { // 21
    static constexpr uint8_t kType = 21;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t value;
    bool operator==(const SmStart&) const = default;
};

// One 32-bit word; a payload of fewer than 4 bytes is malformed.
struct SmDelay { // 22: the simulated delay setting
    static constexpr uint8_t kType = 22;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t ms;
    bool operator==(const SmDelay&) const = default;
};

// The word has the width of attribOptions in SmSettings, so all its bits can travel here as well.
struct SmAttribOptions { // 23
    static constexpr uint8_t kType = 23;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t word;
    bool operator==(const SmAttribOptions&) const = default;
};

// 17 to 47 bytes, since both names have their own length. The index must be a real object.
struct SmReportRow {
    int16_t index;
    char name[GMSG_NAME];
    char clan[GMSG_NAME];
    int16_t score, points, hitValue, kills, deaths, flagsSaved;
    int8_t team;
    bool operator==(const SmReportRow&) const = default;
};
// With 64 rows of full-length names the message reaches 2 + 64 * 47 = 3010 bytes, so the writer's
// room has to allow for that.
struct SmReport { // 24: the game end report, best first
    static constexpr uint8_t kType = 24;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int8_t winningTeam;
    // Checked against 0 to 64 before a row is read.
    int8_t count;
    SmReportRow row[GMSG_REPORT_ROWS];
    bool operator==(const SmReport&) const = default;
};

// Seven bytes. A code of 0 or above 44 is refused on reading, so it can index a table of the 44
// messages.
struct SmCanned { // 25: a canned game message
    static constexpr uint8_t kType = 25;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t code; // 1-44
    uint8_t personA, personB;
    int16_t x, y; // whole units
    bool operator==(const SmCanned&) const = default;
};

struct SmVerdict { // 26: the join verdict; the three bytes only for a verdict of 1 or more
    static constexpr uint8_t kType = 26;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // Signed: 0 and negative values end the message after 4 bytes, and slot, difficulty and rows
    // then read as 0. A slot of 0 is thus no proof of a successful join.
    int32_t verdict;
    uint8_t difficulty;
    uint8_t slot;
    // At most 17, one more than the largest slot number.
    uint8_t rows;
    bool operator==(const SmVerdict&) const = default;
};

// Signed, so values above 32767 do not fit; SmStatus.timeLeft is unsigned.
struct SmTimeLeft { // 27
    static constexpr uint8_t kType = 27;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int16_t seconds;
    bool operator==(const SmTimeLeft&) const = default;
};

// 28 bytes whether used or not. With equal sizes, record i starts at byte 4 + 28 * i of the
// message.
struct SmMarkerRec {
    int16_t itemId; // 0 for an unused record
    uint32_t x, y, z;
    uint32_t heading; // upper half of the angle in the low 16 bits
    uint8_t team;     // the server sends 0
    uint32_t radius;
    uint8_t markerKind;
    uint32_t missionId;
    bool operator==(const SmMarkerRec&) const = default;
};
struct SmMarkers { // 28: five records (28 bytes each), zero-padded to 284 bytes; count of them read
    static constexpr uint8_t kType = 28;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int16_t first;
    // 0 to 5. It limits what is read, not what is sent: with a count of 2 the writer still sends
    // five records, so the unused ones should be zeroed.
    int16_t count;
    SmMarkerRec rec[GMSG_MARKER_RUN];
    bool operator==(const SmMarkers&) const = default;
};

// 18 bytes. Kinds other than 0, 1 and 2 are malformed.
struct SmBlast { // 29
    static constexpr uint8_t kType = 29;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int8_t kind; // 0, 1, 2
    int8_t strength;
    // Signed for the sake of the -1; reading refuses 3296 and above.
    int16_t source; // object index, -1 none
    uint32_t x, y, z;
    int16_t radius; // whole units
    bool operator==(const SmBlast&) const = default;
};

// Three bytes on the wire. The struct itself may be larger through padding, so it cannot be copied
// as a block.
struct SmAmmoPair {
    uint16_t amount;
    uint8_t count;
    bool operator==(const SmAmmoPair&) const = default;
};
// 41 bytes with the empty name, of which the name takes one.
struct SmAnnouncedItem { // 30: an item the server made for a player
    static constexpr uint8_t kType = 30;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // An index over all objects, not within the item pool as in SmItem.
    uint16_t index;
    uint16_t itemId;
    char name[GMSG_NAME]; // sent empty
    uint32_t flags;
    uint32_t x, y, z;
    uint16_t heading, pitch;
    uint8_t team;
    // Both are object index + 1, with 0 for none.
    uint16_t owner1, ref1;
    SmAmmoPair ammo[3];
    uint16_t weaponId;
    bool operator==(const SmAnnouncedItem&) const = default;
};

// One byte; reading passes other values than 0 and 1 through unchanged.
struct SmFireVerdict { // 31
    static constexpr uint8_t kType = 31;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t granted;
    bool operator==(const SmFireVerdict&) const = default;
};

// Not reliable, so a packet can be lost; the message holds the whole count, not a change, and the
// next one puts it right.
struct SmFireCount { // 32: fire missions available (cooperative games)
    static constexpr uint8_t kType = 32;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint8_t count;
    bool operator==(const SmFireCount&) const = default;
};

// Four bytes. The signed index must not be negative; state is passed on without a check.
struct SmObjectState { // 34
    static constexpr uint8_t kType = 34;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int16_t index;
    int16_t state;
    bool operator==(const SmObjectState&) const = default;
};

// 15 to 46 bytes; the sound name comes last and may be empty.
struct SmEffect { // 35
    static constexpr uint8_t kType = 35;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint32_t x, y, z;
    uint16_t effect;
    char sound[GMSG_LONG_NAME];
    bool operator==(const SmEffect&) const = default;
};

// 3 to 34 bytes. The number follows the name, so it can be read only after the name's terminator
// was found.
struct SmDialogLine { // 36
    static constexpr uint8_t kType = 36;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char name[GMSG_LONG_NAME];
    int16_t id;
    bool operator==(const SmDialogLine&) const = default;
};

// Three bytes without a range check. One byte for the person is enough for slots 0 to 255.
struct SmTeamColour { // 37
    static constexpr uint8_t kType = 37;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t person, team, colour;
    bool operator==(const SmTeamColour&) const = default;
};

struct SmWord { // 38: a word of the server's word table (10 bytes)
    static constexpr uint8_t kType = 38;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t code;
    uint8_t length; // 0-8
    // Raw bytes without a terminator: a word of eight characters fills the array, so length has to
    // be used to find its end.
    uint8_t chars[8];
    bool operator==(const SmWord&) const = default;
};

// Two texts one behind the other, 2 to 64 bytes. The terminator of the first is what separates
// them.
struct SmNames { // 40: the session names
    static constexpr uint8_t kType = 40;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char game[GMSG_LONG_NAME];
    char second[GMSG_LONG_NAME];
    bool operator==(const SmNames&) const = default;
};

// 41: the relay of an audio macro choice as the client reads it: a sound set
// played at the player's object (the server keeps to this form).
struct SmChoiceSound {
    static constexpr uint8_t kType = 41;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    // The index must be a real object, as the sound is played at its place.
    int16_t index;
    char sound[GMSG_LONG_NAME];
    bool operator==(const SmChoiceSound&) const = default;
};

// One byte that reading does not test; the arrival of the message is what counts.
struct SmKick { // 42
    static constexpr uint8_t kType = 42;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t one;
    bool operator==(const SmKick&) const = default;
};

// 15 bytes. The index is below the item pool's size and not an index over all objects.
struct SmFlagPosition { // 43
    static constexpr uint8_t kType = 43;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint16_t index; // within the item pool
    uint8_t flags;
    uint32_t x, y, z;
    bool operator==(const SmFlagPosition&) const = default;
};

// Three bytes; the client answers with CmWeaponCheck, which holds the same index.
struct SmWeaponChallenge { // 44
    static constexpr uint8_t kType = 44;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint8_t index; // 255 = the whole weapon table
    uint16_t challenge;
    bool operator==(const SmWeaponChallenge&) const = default;
};

// Laid out like SmWeaponChallenge, but the answer, CmAmmoCheck, also returns the challenge.
struct SmAmmoChallenge { // 45
    static constexpr uint8_t kType = 45;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint8_t index;
    uint16_t challenge;
    bool operator==(const SmAmmoChallenge&) const = default;
};

struct SmTeamTag { // 46: 30 characters kept
    static constexpr uint8_t kType = 46;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t person;
    // One byte shorter than the tag in CmTeamTag: a tag of 31 characters loses its last one in
    // this message.
    char tag[31];
    bool operator==(const SmTeamTag&) const = default;
};

// 3 to 18 bytes. Other kinds than 1 and 2 are not refused on reading.
struct SmPlayerNotice { // 47: 1 joined, 2 left
    static constexpr uint8_t kType = 47;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t kind;
    char name[GMSG_NAME];
    int8_t team;
    bool operator==(const SmPlayerNotice&) const = default;
};

// 15 to 46 bytes. Its text is as long as the name in CmMarkRelay, so a relayed one is not cut.
struct SmMarkRelay { // 48
    static constexpr uint8_t kType = 48;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char text[GMSG_LONG_NAME];
    uint32_t x, y, z;
    // A negative sender passes the check as none.
    int16_t sender; // the sender's player object
    bool operator==(const SmMarkRelay&) const = default;
};

// 2 to 33 bytes, and 6 more for kind 1. With other kinds the three words read as 0.
struct SmSound { // 49: kind 1 carries a point in whole units
    static constexpr uint8_t kType = 49;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int8_t kind;
    char sound[GMSG_LONG_NAME];
    int16_t x, y, z;
    bool operator==(const SmSound&) const = default;
};

// Eight bytes. Both are 32-bit indices over all objects, and one bad index refuses the whole
// message.
struct SmWeaponMove { // 50
    static constexpr uint8_t kType = 50;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t taker;
    uint32_t item;
    bool operator==(const SmWeaponMove&) const = default;
};

// Four bytes; the index has the 32-bit form also used by SmWeaponMove and CmPickUp.
struct SmDropWeapon { // 51
    static constexpr uint8_t kType = 51;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t index;
    bool operator==(const SmDropWeapon&) const = default;
};

struct SmDoorState { // 52
    static constexpr uint8_t kType = 52;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t building;
    // Signed here and unsigned in CmDoor: the same bits FF FF are -1 here and 65535 there.
    int16_t state;
    uint8_t door;
    bool operator==(const SmDoorState&) const = default;
};

struct SmDropAnswer { // 53
    static constexpr uint8_t kType = 53;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // Unsigned, while the category in CmDroppedItem is signed: a -1 sent back from there shows as
    // 4294967295.
    uint32_t category;
    // Not checked as an object index, so a receiver that uses it as one must test it first.
    uint32_t object;
    bool operator==(const SmDropAnswer&) const = default;
};

// Four bytes; CmCharCheck brings the client's answer as a word of the same size.
struct SmCharChallenge { // 54
    static constexpr uint8_t kType = 54;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t value;
    bool operator==(const SmCharChallenge&) const = default;
};

// Four bytes. CmStance has no person, as the server knows the sender; here the client has to be
// told whose stance changes.
struct SmStance { // 57
    static constexpr uint8_t kType = 57;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // An index within the person pool, checked against that pool's size.
    uint16_t person;
    uint16_t command;
    bool operator==(const SmStance&) const = default;
};

struct SmLeave { // 58: replaces the queue of a slot being removed
    static constexpr uint8_t kType = 58;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    // Sent once without an acknowledgement, which suits a slot that is about to go away.
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint32_t value;
    bool operator==(const SmLeave&) const = default;
};

// 18 bytes: 2 + 1 + 1 + 12 + 1 + 1.
struct SmPersonMarker { // 60
    static constexpr uint8_t kType = 60;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t person;
    uint8_t kind, flags;
    uint32_t x, y, z;
    uint8_t turn, pitch; // upper 8 bits
    bool operator==(const SmPersonMarker&) const = default;
};

// Four bytes; the index may name any kind of object, not just a person as in SmPersonMarker.
struct SmMapMarker { // 61
    static constexpr uint8_t kType = 61;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint16_t index;
    uint8_t kind, flags;
    bool operator==(const SmMapMarker&) const = default;
};

// A single byte, passed on without a check against the known attributes.
struct SmAttribOff { // 62
    static constexpr uint8_t kType = 62;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t attribute;
    bool operator==(const SmAttribOff&) const = default;
};

// Two bytes, sent without waiting for an acknowledgement.
struct SmOptions { // 63
    static constexpr uint8_t kType = 63;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::once;
    uint16_t bits;
    bool operator==(const SmOptions&) const = default;
};

// CmClockAnswer has a value field of the same width, next to a tick of the client's own message.
struct SmClockRequest { // 64
    static constexpr uint8_t kType = 64;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t value;
    bool operator==(const SmClockRequest&) const = default;
};

// The network id is inside the data bytes, not a member here, so this layer cannot check it.
struct SmProjectileData : GmsgObjectData { // 65: object data by network id
    static constexpr uint8_t kType = 65;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::repeat62; // 62, 124 or 310 / P by the sender
    bool operator==(const SmProjectileData&) const = default;
};

// 0 to 200 bytes. No position or total is kept here, so the data itself has to say where it
// belongs.
struct SmTileChunk { // 66
    static constexpr uint8_t kType = 66;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t length;
    uint8_t data[GMSG_TILE_CHUNK];
    bool operator==(const SmTileChunk&) const = default;
};

// 3 bytes for an empty row, up to 37 with all four parts.
struct SmRosterRow { // 67: fields by bit (1 name, 2 clan, 4 team, 8 countdown); negative: an empty row
    static constexpr uint8_t kType = 67;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint8_t slot;
    uint8_t person;
    // Signed so that one test for below 0 tells an empty row. Parts whose bit is clear read as 0
    // or as empty texts, so the receiver has to look at the bits before it stores them.
    int8_t fields;
    char name[GMSG_NAME];
    char clan[GMSG_NAME];
    uint8_t team;
    uint8_t countdown;
    bool operator==(const SmRosterRow&) const = default;
};

// One text of up to 255 characters; an empty one is a single 0 byte.
struct SmGoto { // 68
    static constexpr uint8_t kType = 68;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    char text[GMSG_LINE];
    bool operator==(const SmGoto&) const = default;
};

struct SmTriples { // 69
    static constexpr uint8_t kType = 69;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // Signed, and checked to be 0 to 170 before a triple is read.
    int16_t count;
    uint32_t v[GMSG_TRIPLES][3];
    bool operator==(const SmTriples&) const = default;
};

// Three bytes. The state byte has no range check, so 255 passes.
struct SmWeaponState { // 70
    static constexpr uint8_t kType = 70;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t index;
    uint8_t state;
    bool operator==(const SmWeaponState&) const = default;
};

// The server's form of CmMountAttach, with the same six bytes and the same checks on rider and
// object.
struct SmMountAttached : GmsgMount { // 71
    static constexpr uint8_t kType = 71;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    bool operator==(const SmMountAttached&) const = default;
};
// The server's form of CmMountRelease.
struct SmMountReleased : GmsgMount { // 72
    static constexpr uint8_t kType = 72;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    bool operator==(const SmMountReleased&) const = default;
};

// Three bytes. The signed slot must be 0 to 16.
struct SmRowPair {
    int8_t slot;
    int16_t index; // -1 none
    bool operator==(const SmRowPair&) const = default;
};
// From 1 byte for an empty list to 1 + 127 * 3 = 382.
struct SmRowList { // 73: the object-to-row list
    static constexpr uint8_t kType = 73;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int8_t count;
    SmRowPair pair[GMSG_ROW_PAIRS];
    bool operator==(const SmRowList&) const = default;
};

// Five bytes; the slot must be below 17.
struct SmClientEntered { // 74
    static constexpr uint8_t kType = 74;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t tick;
    uint8_t slot;
    bool operator==(const SmClientEntered&) const = default;
};

struct SmRemovedList { // 75: object indices to the end of the payload
    static constexpr uint8_t kType = 75;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t next;
    // Not on the wire. Reading finds it from the payload's size, so bytes added behind the list
    // would be taken for more indices, unlike in most other messages.
    uint16_t count;
    uint16_t index[GMSG_REMOVED];
    bool operator==(const SmRemovedList&) const = default;
};

struct SmStats { // 76: an empty payload (present 0) frees the client's record
    static constexpr uint8_t kType = 76;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    // Not on the wire either: reading sets it to 1 when the payload has at least one byte, and
    // writing 0 gives a payload of no bytes.
    uint8_t present;
    int8_t player;
    // Without the team part the message has 48 to 110 bytes, depending on this name and the rank.
    char name[GMSG_LONG_NAME];
    char rank[GMSG_LONG_NAME];
    uint32_t counters[GMSG_STAT_COUNTERS];
    // Travels as a byte that must be 0 or 1; with 1 another 45 bytes follow, the team and its
    // eleven counters.
    uint8_t teamPresent;
    int8_t team;
    uint32_t teamCounters[GMSG_STAT_COUNTERS];
    bool operator==(const SmStats&) const = default;
};

// Three bytes; a negative index is refused.
struct SmTeamChanged { // 77
    static constexpr uint8_t kType = 77;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    int16_t index;
    uint8_t team;
    bool operator==(const SmTeamChanged&) const = default;
};

// Five bytes. Only object is checked; index is a number of another kind, like the one in
// CmTeamChangeAsk.
struct SmTeamChangeEntry { // 78
    static constexpr uint8_t kType = 78;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t index;
    uint16_t object;
    uint8_t team;
    bool operator==(const SmTeamChangeEntry&) const = default;
};

// Twelve bytes without a check of their values.
struct SmDeathPoint { // 79: where the killer stood (the client reads nothing)
    static constexpr uint8_t kType = 79;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint32_t x, y, z;
    bool operator==(const SmDeathPoint&) const = default;
};

// Six bytes. The two teams and the two waiting values are single bytes without a range check.
struct SmTeamPending { // 80: a pending team change
    static constexpr uint8_t kType = 80;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t object;
    uint8_t team;
    uint8_t requested;
    uint8_t waited;
    uint8_t toWait;
    bool operator==(const SmTeamPending&) const = default;
};

// Three bytes; one byte of seconds reaches up to 255.
struct SmRosterCountdown { // 81
    static constexpr uint8_t kType = 81;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t object;
    uint8_t seconds;
    bool operator==(const SmRosterCountdown&) const = default;
};

// Eight bytes. The object is a plain index that must exist, the three links are index + 1, so all
// three can be 0 for an object without links.
struct SmLinkState { // 82: object, used object + 1, parent + 1, user + 1
    static constexpr uint8_t kType = 82;
    static constexpr GmsgDir kDir = GMSG_TO_CLIENT;
    static constexpr GmsgQueue kQueue = GmsgQueue::reliable;
    uint16_t object;
    uint16_t used1, parent1, user1;
    bool operator==(const SmLinkState&) const = default;
};

// Every record of the catalogue, for code that walks them all.
#define GMSG_RECORDS(X)                                                                                                \
    X(CmPing)                                                                                                          \
    X(CmFiredRound)                                                                                                    \
    X(CmWord)                                                                                                          \
    X(CmClockAnswer)                                                                                                   \
    X(CmJoinRequest)                                                                                                   \
    X(CmMapCheck)                                                                                                      \
    X(CmObjectData)                                                                                                    \
    X(CmChat)                                                                                                          \
    X(CmStartOver)                                                                                                     \
    X(CmFullRecordAsk)                                                                                                 \
    X(CmThrownItem)                                                                                                    \
    X(CmMapPoint)                                                                                                      \
    X(CmChoice)                                                                                                        \
    X(CmReceiveFilter)                                                                                                 \
    X(CmTeamTag)                                                                                                       \
    X(CmLoadall)                                                                                                       \
    X(CmMarkRelay)                                                                                                     \
    X(CmDroppedItem)                                                                                                   \
    X(CmPickUp)                                                                                                        \
    X(CmDoor)                                                                                                          \
    X(CmCharCheck)                                                                                                     \
    X(CmStance)                                                                                                        \
    X(CmStat)                                                                                                          \
    X(CmWeaponCheck)                                                                                                   \
    X(CmAmmoCheck)                                                                                                     \
    X(CmRosterAsk)                                                                                                     \
    X(CmServerText)                                                                                                    \
    X(CmWeaponState)                                                                                                   \
    X(CmMountAttach)                                                                                                   \
    X(CmMountRelease)                                                                                                  \
    X(CmRemovedAsk)                                                                                                    \
    X(CmTeamChangeAsk)                                                                                                 \
    X(CmLinkAsk)                                                                                                       \
    X(SmSettings)                                                                                                      \
    X(SmRound)                                                                                                         \
    X(SmPong)                                                                                                          \
    X(SmStatus)                                                                                                        \
    X(SmMissionHeader)                                                                                                 \
    X(SmPerson)                                                                                                        \
    X(SmItem)                                                                                                          \
    X(SmEntry)                                                                                                         \
    X(SmBuildings)                                                                                                     \
    X(SmRemove)                                                                                                        \
    X(SmDestroyed)                                                                                                     \
    X(SmChat)                                                                                                          \
    X(SmRespawn)                                                                                                       \
    X(SmScoreBoard)                                                                                                    \
    X(SmObjectData)                                                                                                    \
    X(SmFullRecord)                                                                                                    \
    X(SmReadyTick)                                                                                                     \
    X(SmStart)                                                                                                         \
    X(SmDelay)                                                                                                         \
    X(SmAttribOptions)                                                                                                 \
    X(SmReport)                                                                                                        \
    X(SmCanned)                                                                                                        \
    X(SmVerdict)                                                                                                       \
    X(SmTimeLeft)                                                                                                      \
    X(SmMarkers)                                                                                                       \
    X(SmBlast)                                                                                                         \
    X(SmAnnouncedItem)                                                                                                 \
    X(SmFireVerdict)                                                                                                   \
    X(SmFireCount)                                                                                                     \
    X(SmObjectState)                                                                                                   \
    X(SmEffect)                                                                                                        \
    X(SmDialogLine)                                                                                                    \
    X(SmTeamColour)                                                                                                    \
    X(SmWord)                                                                                                          \
    X(SmNames)                                                                                                         \
    X(SmChoiceSound)                                                                                                   \
    X(SmKick)                                                                                                          \
    X(SmFlagPosition)                                                                                                  \
    X(SmWeaponChallenge)                                                                                               \
    X(SmAmmoChallenge)                                                                                                 \
    X(SmTeamTag)                                                                                                       \
    X(SmPlayerNotice)                                                                                                  \
    X(SmMarkRelay)                                                                                                     \
    X(SmSound)                                                                                                         \
    X(SmWeaponMove)                                                                                                    \
    X(SmDropWeapon)                                                                                                    \
    X(SmDoorState)                                                                                                     \
    X(SmDropAnswer)                                                                                                    \
    X(SmCharChallenge)                                                                                                 \
    X(SmStance)                                                                                                        \
    X(SmLeave)                                                                                                         \
    X(SmPersonMarker)                                                                                                  \
    X(SmMapMarker)                                                                                                     \
    X(SmAttribOff)                                                                                                     \
    X(SmOptions)                                                                                                       \
    X(SmClockRequest)                                                                                                  \
    X(SmProjectileData)                                                                                                \
    X(SmTileChunk)                                                                                                     \
    X(SmRosterRow)                                                                                                     \
    X(SmGoto)                                                                                                          \
    X(SmTriples)                                                                                                       \
    X(SmWeaponState)                                                                                                   \
    X(SmMountAttached)                                                                                                 \
    X(SmMountReleased)                                                                                                 \
    X(SmRowList)                                                                                                       \
    X(SmClientEntered)                                                                                                 \
    X(SmRemovedList)                                                                                                   \
    X(SmStats)                                                                                                         \
    X(SmTeamChanged)                                                                                                   \
    X(SmTeamChangeEntry)                                                                                               \
    X(SmDeathPoint)                                                                                                    \
    X(SmTeamPending)                                                                                                   \
    X(SmRosterCountdown)                                                                                               \
    X(SmLinkState)

// Declares the two overloads of one record. Only reading is marked nodiscard: after a failed read
// the record is all zeros, which looks like a valid one, so the result has to be tested.
#define GMSG_DECLARE(T)                                                                                                \
    int32_t gmsg_Write(uint8_t* buf, int32_t room, const T& m);                                                        \
    [[nodiscard]] int32_t gmsg_Read(const uint8_t* payload, int32_t length, T* m);
GMSG_RECORDS(GMSG_DECLARE)
#undef GMSG_DECLARE

// Types that carry no payload: client 7, 8, 14, 16, 27, 31, 35; server 1, 12, 33, 39, 55, 56, 59.
bool gmsg_IsEmptyType(GmsgDir dir, int32_t type);
