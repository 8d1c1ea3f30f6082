// The class network states: which fields of an object cross the network, in
// what order and width. Writers follow the stream rule (every field moves the
// cursor, a field is stored only while it fits); readers check first that the
// whole layout lies within the bytes received and change nothing otherwise.
#include <cstdint>

#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "world/classes/classfn.h"
#include "world/classes/classwords.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj_move.h"
#include "world/objects/person.h"
#include "world/weapons/weapon.h"

namespace {

// Multiplies by a sine or cosine with 22 fraction bits, where 1.0 is 4194304. The product is
// formed in 64 bits because a position times such a factor does not fit in 32. The shift rounds
// down, so turning into a frame and back can be off by a few of the smallest units.
int32_t mul22(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) * b) >> 22); }
// Received positions can be anything: sums and differences wrap as the 32-bit words they are.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
int32_t add(int32_t a, int32_t b) { return wrap(int64_t(a) + b); }
int32_t sub(int32_t a, int32_t b) { return wrap(int64_t(a) - b); }

// Moves the context's own cursor, so the caller sees how long the layout was even when it did not
// fit. Once one field is dropped, the later ones are too: with 3 bytes left, a 4-byte field is
// skipped, the cursor stands 1 past the end, and a following single byte finds no room.
struct Writer {
    ObjNetContext* c;
    // The low byte goes first, and bits above n bytes are cut off.
    void put(uint32_t v, int n)
    {
        // A field that ends exactly at the end fits.
        if (c->cursor + n <= c->end)
            for (int i = 0; i < n; ++i)
                c->cursor[i] = static_cast<uint8_t>(v >> (8 * i));
        c->cursor += n;
    }
    void u8(uint32_t v) { put(v, 1); }
    void u16(uint32_t v) { put(v, 2); }
    void i32(uint32_t v) { put(v, 4); }
};

// Takes fields in the order Writer puts them. It tests no bounds itself, so holds() must have
// accepted the whole layout before the first get.
struct Reader {
    ObjNetContext* c;
    uint32_t get(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(c->cursor[i]) << (8 * i);
        c->cursor += n;
        return v;
    }
    uint8_t u8() { return static_cast<uint8_t>(get(1)); }
    uint16_t u16() { return static_cast<uint16_t>(get(2)); }
    // Sign-extends, so a sent 0xFFFF comes back as -1; vertical velocity and the class speeds
    // depend on this.
    int16_t i16() { return static_cast<int16_t>(get(2)); }
    int32_t i32() { return static_cast<int32_t>(get(4)); }
};

// The received state must hold the whole layout; a short one is refused.
bool holds(const ObjNetContext* c, int32_t bytes)
{
    // A cursor already past the end is refused before the difference is looked at.
    return c->cursor && c->end && c->cursor <= c->end && c->end - c->cursor >= bytes;
}

bool isWriter(uint32_t mode) { return mode == OBJNET_SERVER_WRITES || mode == OBJNET_CLIENT_WRITES; }

// Record 0 travels as 1 so that 0 can mean none, and recordFrom takes the 1 off again. A negative
// index, which names no record, becomes 0 as well.
uint16_t recordRef(const dcb* o)
{
    const int32_t i = dcb_Index(o);
    return static_cast<uint16_t>(i < 0 ? 0 : i + 1);
}
// A received record number + 1: none for 0 and for anything past the pools.
dcb* recordFrom(uint32_t ref) { return ref == 0 ? nullptr : dcb_FromIndex(static_cast<int32_t>(ref) - 1); }

struct Angles {
    Fixed22 sy, cy, sp, cp, sr, cr;
};
Angles anglesOf(const dcb* o)
{
    Angles a;
    math_SinCos(o->pos.ang[0], &a.sy, &a.cy);
    math_SinCos(o->pos.ang[1], &a.sp, &a.cp);
    math_SinCos(o->pos.ang[2], &a.sr, &a.cr);
    return a;
}

// Position as sent: the world position, or the offset in the frame of the object stood on.
GameVector sentPosition(const dcb* o)
{
    const dcb* on = o->parent;
    if (!on || !on->item)
        return o->pos.pos;
    const Angles a = anglesOf(on);
    const int32_t dx = sub(o->pos.pos.x, on->pos.pos.x), dy = sub(o->pos.pos.y, on->pos.pos.y),
                  dz = sub(o->pos.pos.z, on->pos.pos.z);
    // Undoes the parent's yaw, then its pitch, then its roll. With the parent at (100, 0) and
    // turned a quarter turn, an object at (100, 5) has dx 0 and dy 5, so x1 is 5 and y1 is 0: it
    // is sent as five units straight ahead of the parent.
    const int32_t x1 = add(mul22(a.cy, dx), mul22(a.sy, dy)), y1 = sub(mul22(a.cy, dy), mul22(a.sy, dx));
    const int32_t x = add(mul22(a.cp, x1), mul22(a.sp, dz)), z2 = sub(mul22(a.cp, dz), mul22(a.sp, x1));
    const int32_t y = add(mul22(a.cr, y1), mul22(a.sr, z2)), z = sub(mul22(a.cr, z2), mul22(a.sr, y1));
    return {x, y, z};
}

// Turns an offset by roll, pitch and yaw, the opposite order to sentPosition, then adds the
// parent's position on this machine. The offset (5, 0) on a parent at (100, 0) with a quarter turn
// of yaw gives (100, 5) again. The rider thus keeps its place on the parent even where two
// machines have the parent at slightly different spots.
GameVector worldPosition(const GameVector& p, const dcb* on)
{
    if (!on)
        return p;
    const Angles a = anglesOf(on);
    const int32_t y1 = sub(mul22(a.cr, p.y), mul22(a.sr, p.z)), z1 = add(mul22(a.sr, p.y), mul22(a.cr, p.z));
    const int32_t x2 = sub(mul22(a.cp, p.x), mul22(a.sp, z1)), z = add(mul22(a.sp, p.x), mul22(a.cp, z1));
    const int32_t X = sub(mul22(a.cy, x2), mul22(a.sy, y1)), Y = add(mul22(a.sy, x2), mul22(a.cy, y1));
    return {add(on->pos.pos.x, X), add(on->pos.pos.y, Y), add(on->pos.pos.z, z)};
}

void putPosition(Writer& w, const dcb* o)
{
    const GameVector p = sentPosition(o);
    w.i32(static_cast<uint32_t>(p.x));
    w.i32(static_cast<uint32_t>(p.y));
    w.i32(static_cast<uint32_t>(p.z));
}
GameVector getPosition(Reader& r)
{
    GameVector p;
    p.x = r.i32();
    p.y = r.i32();
    p.z = r.i32();
    return p;
}

// The answer decides between the 16-byte and the 25-byte layout, so both machines must agree on
// the object's definition or the reader would take the wrong bytes.
bool isPerson(const dcb* o) { return o->itemDef && o->itemDef->type == ITEM_PERSON; }

// The common head of the small classes: position, yaw >> 24, flags low byte.
// Their layouts carry no standing-on object, so the position is the world one.
void putHead(Writer& w, const dcb* o)
{
    w.i32(static_cast<uint32_t>(o->pos.pos.x));
    w.i32(static_cast<uint32_t>(o->pos.pos.y));
    w.i32(static_cast<uint32_t>(o->pos.pos.z));
    // The top byte keeps the yaw in steps of 1/256 turn, about 1.4 degrees; applyHead puts it back
    // with the low 24 bits zero.
    w.u8(o->pos.ang[0] >> 24);
    w.u8(o->flags & 0xFF);
}
struct Head {
    GameVector pos;
    uint8_t yaw, flags;
};
Head getHead(Reader& r)
{
    Head h;
    h.pos = getPosition(r);
    h.yaw = r.u8();
    h.flags = r.u8();
    return h;
}
// A small class's head applied: position, yaw, and the flags byte on clients only.
void applyHead(dcb* o, const Head& h)
{
    // The old position has to be saved before the received one replaces it.
    o->prevPos.pos = o->pos.pos;
    o->pos.pos = h.pos;
    o->pos.ang[0] = static_cast<uint32_t>(h.yaw) << 24;
    if (!net_OwnsSimulation)
        o->flags = (o->flags & ~0xFFu) | h.flags;
}

// Byte counts that must match the put calls. An object has position 12, yaw 1, flags 1 and parent
// 2, which makes 16; a person adds 4 + 4 + 1 for 25. A player from the host takes 26; one from a
// client lacks the flags byte and the 2-byte used object, so 23. Change a layout and its count
// together, since Reader relies on the count.
enum : int32_t { kHead = 14, kObjectBase = 16, kObjectPerson = 25, kPlayerHost = 26, kPlayerClient = 23 };

// A weapon number that names no record is refused: the number stays as it was.
void setWeaponNumber(dcb* o, uint32_t number)
{
    if (number < WEAPON_RECORDS)
        dcb_WeaponNumber(o) = number;
}

// The result is mixed into the sent flags byte as bit 0x10; the player's own flags are left alone.
bool carriesFlag(const dcb* o)
{
    const dcb* c = o->carried;
    if (!c || !c->item || !c->itemDef)
        return false;
    const int32_t id = c->itemDef->id;
    return id == 4091 || id == 4093 || id == 4095;
}

} // namespace

// Section 0 is the object's state, section 1 the AI target alone. The host writes and a client
// reads; other modes and refused states give -1.
int32_t objclass_NetStateObject(ObjNetContext* c)
{
    dcb* o = c ? c->object : nullptr;
    if (!o || (c->flags != 0 && c->flags != 1))
        return -1;
    const bool person = isPerson(o);
    if (c->mode == OBJNET_SERVER_WRITES) {
        // A dead object, one without AI data, or a machine that does not run the simulation writes
        // nothing, and the cursor stays put.
        if (!o->aidata || !net_OwnsSimulation || (o->flags & DCB_DEAD))
            return -1;
        Writer w{c};
        if (c->flags == 1) {
            // The target goes as a plain index, unlike the +1 references elsewhere, so the reader
            // takes a negative number as none.
            const int32_t t = dcb_Index(o->aidata->target);
            w.i32(static_cast<uint32_t>(t));
            return 0;
        }
        putPosition(w, o);
        w.u8(o->pos.ang[0] >> 24);
        w.u8(o->flags & 0xFF);
        if (person) {
            w.i32(o->desiredHeading);
            w.i32(person_DesiredPitch(o));
            w.u8(static_cast<uint32_t>(o->moveState));
        }
        w.u16(recordRef(o->parent));
        return 0;
    }
    if (c->mode != OBJNET_CLIENT_READS)
        return -1;
    Reader r{c};
    if (c->flags == 1) {
        if (!holds(c, 4))
            return -1;
        const int32_t t = r.i32();
        if (o->aidata)
            o->aidata->target = t < 0 ? nullptr : dcb_FromIndex(t);
        return 0;
    }
    if (!holds(c, person ? kObjectPerson : kObjectBase))
        return -1;
    // The values are held in locals because the position cannot be used until the parent, the last
    // field, has been read.
    const GameVector p = getPosition(r);
    r.u8(); // the yaw is sent and not applied
    const uint8_t flags = r.u8();
    uint32_t dh = 0, dp = 0, anim = 0;
    if (person) {
        dh = static_cast<uint32_t>(r.i32());
        dp = static_cast<uint32_t>(r.i32());
        anim = r.u8();
    }
    // The parent is linked even for a dead object; the test below then keeps its position, flags
    // and pose from changing.
    o->parent = recordFrom(r.u16());
    const GameVector world = worldPosition(p, o->parent);
    if (o->flags & DCB_DEAD)
        return 0;
    o->pos.pos = world;
    // Setting both positions alike leaves no step between the previous and the current place.
    o->prevPos.pos = world;
    o->flags &= ~DCB_INACTIVE;
    if (person) {
        o->desiredHeading = dh;
        person_DesiredPitch(o) = dp;
        o->moveState = static_cast<int32_t>(anim);
        o->classNumber = 0;
        obj_BuildingContacts(o);
    }
    if (!net_OwnsSimulation)
        o->flags = (o->flags & ~0xFFu) | flags;
    return 0;
}

// One layout serves both directions. The host adds the flags byte and the used object, which a
// client's state leaves out. A client takes over the whole state; the host takes a client's
// movement under conditions.
int32_t objclass_NetStatePlayer(ObjNetContext* c)
{
    dcb* o = c ? c->object : nullptr;
    if (!o || c->flags != 0)
        return -1;
    if (isWriter(c->mode)) {
        const bool host = c->mode == OBJNET_SERVER_WRITES;
        Writer w{c};
        putPosition(w, o);
        w.u16(o->pos.ang[0] >> 16);
        w.u16(o->pos.ang[1] >> 16);
        // The low 16 bits are sent, so a vertical velocity outside -32768 to 32767 would wrap.
        w.u16(static_cast<uint32_t>(o->velocity.z) & 0xFFFF);
        w.u8((person_StateWord(o) >> 16) & 0xFF);
        if (host)
            w.u8((o->flags & 0xFF) | (carriesFlag(o) ? 0x10u : 0u));
        w.u8(static_cast<uint32_t>(o->moveState));
        w.u8(dcb_WeaponNumber(o));
        w.u16(recordRef(o->parent));
        if (host)
            w.u16(recordRef(o->used));
        // Writing has a side effect: the carried object is marked as moved, whether or not the
        // fields fitted.
        if (o->carried)
            o->carried->flags |= DCB_MOVED;
        return 0;
    }
    if (c->mode != OBJNET_CLIENT_READS && c->mode != OBJNET_SERVER_READS)
        return -1;
    const bool fromHost = c->mode == OBJNET_CLIENT_READS;
    if (!holds(c, fromHost ? kPlayerHost : kPlayerClient))
        return -1;
    Reader r{c};
    const GameVector p = getPosition(r);
    // Sixteen bits restore the angle to within 1/65536 turn, much finer than the single byte other
    // classes send.
    const uint32_t yaw = static_cast<uint32_t>(r.u16()) << 16;
    const uint32_t pitch = static_cast<uint32_t>(r.u16()) << 16;
    const int32_t vz = r.i16();
    const uint32_t state = r.u8();
    const uint8_t flags = fromHost ? r.u8() : 0;
    const uint8_t anim = r.u8();
    const uint8_t weapon = r.u8();
    dcb* on = recordFrom(r.u16());
    const uint16_t used = fromHost ? r.u16() : 0;
    // Replaces bits 16 to 23 of the state word and keeps the rest as this machine has it.
    const uint32_t word = (person_StateWord(o) & ~0xFF0000u) | (state << 16);
    if (fromHost) {
        o->parent = on;
        o->pos.pos = worldPosition(p, on);
        o->pos.ang[0] = yaw;
        o->pos.ang[1] = pitch;
        o->velocity.z = vz;
        person_SetStateWord(o, word);
        o->flags = (o->flags & ~0xFFu) | flags;
        o->moveState = anim;
        o->classNumber = 0;
        // From the host the low six bits count as the weapon number, so 0x45 selects 5; the
        // client's byte further down is taken whole.
        setWeaponNumber(o, weapon & 0x3F);
        o->used = recordFrom(used);
        o->desiredHeading = yaw;
        obj_BuildingContacts(o);
        return 0;
    }
    // Vertical velocity and the state byte are taken even when the test below turns the rest away.
    o->velocity.z = vz;
    person_SetStateWord(o, word);
    const ClientSlot* slot = c->slot;
    // The host accepts a client's movement for a living player whose slot is in the game, while
    // the game is not over and no start delay is running. Otherwise it keeps its own position and
    // still returns 0.
    if ((o->flags & DCB_DEAD) || server_GameOver || !slot || slot->state != SLOT_IN_GAME || server_StartDelay != 0)
        return 0;
    // The parent named by the client serves to work out the world position and is not linked to
    // the player here.
    o->pos.pos = worldPosition(p, on);
    o->pos.ang[0] = yaw;
    o->pos.ang[1] = pitch;
    ClientSlot* s = c->slot;
    // The last height moves to prevHeight before it is overwritten; the two then hold the heights
    // of the two latest accepted states.
    s->checks.prevHeight = s->checks.lastHeight;
    s->checks.lastHeight = o->pos.pos.z;
    o->moveState = anim;
    o->classNumber = 0;
    setWeaponNumber(o, weapon);
    obj_BuildingContacts(o);
    return 0;
}

namespace {

// The frame the small classes share: section 0 only, the host writes the head
// and the class's fields, a client reads them when the whole layout is there.
template <class Put, class Get> int32_t smallState(ObjNetContext* c, int32_t fieldBytes, Put put, Get get)
{
    dcb* o = c ? c->object : nullptr;
    if (!o || c->flags != 0)
        return -1;
    if (c->mode == OBJNET_SERVER_WRITES) {
        Writer w{c};
        putHead(w, o);
        put(w, o);
        return 0;
    }
    // fieldBytes must equal what the get function reads, as this is the one length test before
    // both the head and the class fields.
    if (c->mode != OBJNET_CLIENT_READS || !holds(c, kHead + fieldBytes))
        return -1;
    Reader r{c};
    // The head goes first because a class's get function may use the new yaw, as the one in
    // objclass_NetStateSgul does.
    applyHead(o, getHead(r));
    get(r, o);
    return 0;
}

} // namespace

// The 12 bytes are 2 + 2 + 4 + 2 + 1 + 1. Speeds lose their low 8 bits and the vertical speed its
// low 4: a vertical speed of 1000 is sent as 62 and comes back as 992.
int32_t objclass_NetStateSgul(ObjNetContext* c)
{
    return smallState(
        c, 12,
        [](Writer& w, dcb* o) {
            w.u16(static_cast<uint32_t>(cls_Speed(o) >> 8));
            w.u16(static_cast<uint32_t>(static_cast<int32_t>(cls_TargetSpeed(o)) >> 8));
            w.i32(gull_BaseHeight(o));
            w.u16(static_cast<uint32_t>(static_cast<int32_t>(gull_VerticalSpeed(o)) >> 4));
            w.u8(cls_TargetHeading(o) >> 24);
            w.u8(gull_Glide(o));
        },
        [](Reader& r, dcb* o) {
            cls_Speed(o) = r.i16() * 256;
            cls_TargetSpeed(o) = static_cast<uint32_t>(r.i16() * 256);
            gull_BaseHeight(o) = static_cast<uint32_t>(r.i32());
            gull_VerticalSpeed(o) = static_cast<uint32_t>(r.i16() * 16);
            cls_TargetHeading(o) = static_cast<uint32_t>(r.u8()) << 24;
            gull_Glide(o) = r.u8();
            // The bird flies on along the received heading.
            Fixed22 s, co;
            math_SinCosFast(o->pos.ang[0], &s, &co);
            // Velocity is not sent but rebuilt from speed and yaw. A speed of 6400 with a cosine
            // of 1.0 gives 6400 >> 6, or 100, along x.
            o->velocity.x = mul22(cls_Speed(o), co) >> 6;
            o->velocity.y = mul22(cls_Speed(o), s) >> 6;
        });
}

int32_t objclass_NetStatePrnh(ObjNetContext* c)
{
    return smallState(
        c, 5,
        [](Writer& w, dcb* o) {
            w.u16(fish_Phase(o) & 0xFFFF);
            w.u16(fish_PhaseStep(o) & 0xFFFF);
            w.u8(fish_Level(o));
        },
        [](Reader& r, dcb* o) {
            // The low 16 bits come back sign-extended: 0x9000 becomes 0xFFFF9000, so the upper
            // half of the sender's value is not kept.
            fish_Phase(o) = static_cast<uint32_t>(static_cast<int32_t>(r.i16()));
            fish_PhaseStep(o) = static_cast<uint32_t>(static_cast<int32_t>(r.i16()));
            fish_Level(o) = r.u8();
        });
}

int32_t objclass_NetStateSlgt(ObjNetContext* c)
{
    return smallState(
        c, 4,
        [](Writer& w, dcb* o) {
            w.u8(cls_TargetHeading(o) >> 24);
            w.u8(slgt_TargetPitch(o) >> 24);
            w.u16(static_cast<uint32_t>(static_cast<int32_t>(slgt_TurnSpeed(o)) >> 8));
        },
        [](Reader& r, dcb* o) {
            cls_TargetHeading(o) = static_cast<uint32_t>(r.u8()) << 24;
            slgt_TargetPitch(o) = static_cast<uint32_t>(r.u8()) << 24;
            // The speed returns in steps of 256 with its sign, so turns in either direction
            // survive.
            slgt_TurnSpeed(o) = static_cast<uint32_t>(r.i16() * 256);
        });
}

int32_t objclass_NetStatePeng(ObjNetContext* c)
{
    return smallState(
        c, 2,
        [](Writer& w, dcb* o) {
            w.u8(cls_TargetHeading(o) >> 24);
            w.u8(peng_Mode(o) & 0xFF);
        },
        [](Reader& r, dcb* o) {
            cls_TargetHeading(o) = static_cast<uint32_t>(r.u8()) << 24;
            // One byte is sent, so a mode must stay within 0 to 255 to arrive unchanged.
            peng_Mode(o) = r.u8();
        });
}
