/*
 * Turns a mission held in plain structs into the bytes of a mission file, and builds the sample
 * mission that other code can write or load. A small appending writer emits little-endian values,
 * so the order of calls is the file layout and nothing is patched afterwards. Records, event block
 * and whole file each have a function returning a fresh byte vector, and the whole file reuses the
 * record and event code. Overrides in the structs replace written counts or start indices without
 * changing which records follow, so a file can disagree with itself on purpose.
 */
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dkaiveh.h"
#include "tools/datakit/sample.h"

#include "tools/datakit/dkterrain.h"

#include <cstring>

namespace {

// Appends to a vector it only refers to, so the vector must outlive it. Two writers on one vector
// would continue each other's output.
struct Out {
    std::vector<uint8_t>& b;
    // Keeps the low 8 bits only; u16 and u32 rely on this when they pass a shifted value without
    // masking it.
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(v >> (8 * i));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // A text in a fixed field, zero-padded, cut to the field.
    void text(const std::string& s, size_t n)
    {
        // A text as long as its field or longer gets no closing zero: "BMS" in 3 bytes is just the
        // three letters.
        for (size_t i = 0; i < n; ++i)
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void zero(size_t n) { b.insert(b.end(), n, 0); }
    void bytes(const uint8_t* v, size_t n) { b.insert(b.end(), v, v + n); }
};

// Writes exactly 176 bytes: 52 of leading words, 14 of angles and times, 11 of single bytes, then
// the rest with its zero gaps. The later words are not aligned (markerWord starts at byte 97), so
// the struct cannot be copied in one piece. A field added here must take its bytes from a
// neighbouring zero run.
void object(Out& o, const DkBmsObject& r)
{
    o.i32(r.itemId);
    o.i32(r.nameNumber);
    o.u32(r.missionId);
    o.u32(r.placeFlags);
    o.i32(r.x);
    o.i32(r.y);
    o.i32(r.z);
    o.i32(r.radius);
    o.i32(r.aiPercent);
    o.i32(r.aiSight);
    o.i32(r.aiValue2);
    o.i32(r.aiRange2);
    o.i32(r.aiBaseRange);
    o.u16(static_cast<uint16_t>(r.heading));
    o.u16(static_cast<uint16_t>(r.pitch));
    o.u16(static_cast<uint16_t>(r.aiFov));
    for (int16_t t : r.aiTime)
        o.u16(static_cast<uint16_t>(t));
    o.u8(r.alert);
    o.u8(r.team);
    for (int8_t v :
         {r.maxPlayers, r.minPlayers, r.aiByte1, r.aiByte2, r.group, r.path, r.pathPoint, r.aiAngle, r.missionValue})
        o.u8(static_cast<uint8_t>(v));
    o.zero(7);
    o.i32(r.aiTime5);
    o.i32(r.waypoint);
    o.zero(5);
    o.u32(r.markerWord);
    o.zero(8);
    o.u32(r.aiWordA);
    o.u32(r.aiWordB);
    o.text(r.markerText, 31);
    o.zero(1);
    o.u8(r.link);
    o.u8(r.scoreTarget);
    o.zero(5);
    o.i32(r.aiRange1);
    o.zero(16);
}

// -1 means no override, so -1 itself cannot be written as a damaged count, while 0 and other
// negative values can.
int32_t count(int32_t override, size_t n) { return override != -1 ? override : static_cast<int32_t>(n); }

} // namespace

// Goes through the same object() as the full file, so a lone record and one in a mission cannot
// differ in layout.
std::vector<uint8_t> dkbms_Object(const DkBmsObject& r)
{
    std::vector<uint8_t> b;
    Out o{b};
    object(o, r);
    return b;
}

std::vector<uint8_t> dkbms_EventBlock(const std::vector<DkBmsEvent>& events)
{
    std::vector<uint8_t> b;
    Out o{b};
    // The totals stand before the records, so they are summed in a pass of their own. They count
    // the real lists and ignore the per-event overrides.
    size_t triggers = 0, actions = 0;
    for (const DkBmsEvent& e : events) {
        triggers += e.triggers.size();
        actions += e.actions.size();
    }
    o.u32(static_cast<uint32_t>(events.size()));
    o.u32(static_cast<uint32_t>(triggers));
    o.u32(static_cast<uint32_t>(actions));
    // Running starts of each event's share in the two flat lists. Events with 0, 1 and 0 triggers
    // get the starts 0, 0 and 1, so an event without triggers still carries a valid-looking start.
    // An override changes only the written value; the running start advances by the real size,
    // which keeps later events right.
    size_t t = 0, a = 0;
    for (const DkBmsEvent& e : events) {
        o.u8(e.flags);
        o.zero(3);
        o.u32(static_cast<uint32_t>(e.firstTrigger >= 0 ? e.firstTrigger : int64_t(t)));
        o.u32(static_cast<uint32_t>(e.firstAction >= 0 ? e.firstAction : int64_t(a)));
        o.u16(e.rearmCountdown);
        o.u16(e.rearmInterval);
        o.u16(e.delayCountdown);
        o.u16(e.delay);
        o.u8(e.fired);
        // The count is cut to one byte, so 300 would be written as 44.
        o.u8(static_cast<uint32_t>(e.triggerCount >= 0 ? e.triggerCount : int32_t(e.triggers.size())));
        o.u8(static_cast<uint32_t>(e.actionCount >= 0 ? e.actionCount : int32_t(e.actions.size())));
        o.u8(0);
        t += e.triggers.size();
        a += e.actions.size();
    }
    for (const DkBmsEvent& e : events)
        for (const DkBmsTrigger& r : e.triggers) {
            o.u32(r.flags);
            o.i32(r.kind);
            o.i32(r.sub);
            o.i32(r.a);
            o.i32(r.b);
            o.i32(r.t);
            o.zero(8);
        }
    for (const DkBmsEvent& e : events)
        for (const DkBmsAction& r : e.actions) {
            o.u32(0);
            o.i32(r.type);
            o.i32(r.sub);
            for (int32_t v : r.op)
                o.i32(v);
        }
    return b;
}

// The paths, groups and skipped block have fixed sizes whatever the mission holds. A default
// mission comes to 616 + 128 * 136 + 64 * 32 + 640 + 12 + 4 = 20728 bytes.
std::vector<uint8_t> dkbms_Build(const DkBmsMission& m)
{
    std::vector<uint8_t> b;
    Out o{b};
    o.text("BMS", 3);
    o.u8(static_cast<uint8_t>(m.version));
    o.text(m.name, 64);
    o.text(m.terrain, 16);
    o.text(m.sound, 32);
    o.text(m.loadout, 16);
    o.i32(m.camo);
    o.u32(m.flags);
    o.zero(8);
    o.i32(m.fireMissions);
    o.i32(m.terrainValue);
    o.i32(m.fogLevel);
    o.u32(m.fogColour);
    // These four counts stand in the same order as the lists are written after the header;
    // changing one order needs the other changed too.
    o.i32(count(m.countOverride[0], m.items.size()));
    o.i32(count(m.countOverride[1], m.decorations.size()));
    o.i32(count(m.countOverride[2], m.markers.size()));
    o.i32(count(m.countOverride[3], m.organics.size()));
    o.i32(m.tuneMax);
    o.i32(m.precip);
    o.bytes(m.winMsg, 8);
    o.bytes(m.loseMsg, 8);
    o.zero(16);
    o.text(m.terrain2, 31);
    o.u8(m.quorum);
    o.i32(m.windSpeed);
    o.i32(m.windHeading);
    o.zero(2);
    o.u8(m.winMask);
    o.u8(m.loseMask);
    o.i32(m.hpRate);
    o.i32(m.manaRate);
    o.i32(m.music1);
    o.i32(m.reverb);
    o.text(m.mapImage, 32);
    o.zero(244);
    o.bytes(m.winPoints, 8);
    o.zero(52);
    for (const auto* list : {&m.items, &m.decorations, &m.markers, &m.organics})
        for (const DkBmsObject& r : *list)
            object(o, r);
    for (size_t i = 0; i < 128; ++i) {
        // A missing path becomes a default one, which gives 136 zero bytes, and entries from index
        // 128 on are not written.
        DkBmsPath p = i < m.paths.size() ? m.paths[i] : DkBmsPath{};
        o.u32(p.flags);
        o.u32(static_cast<uint32_t>(count(p.countOverride, p.markers.size())));
        for (size_t k = 0; k < 32; ++k)
            o.u32(k < p.markers.size() ? p.markers[k] : 0);
    }
    for (size_t g = 0; g < 64; ++g) {
        // The three word lists may differ in length or be empty; a group beyond the end of one
        // gets 0 for that word only.
        auto word = [&](int n) { return g < m.groupWords[n].size() ? m.groupWords[n][g] : 0u; };
        o.u32(word(0));
        o.zero(4);
        o.u32(word(1));
        o.u32(word(2));
        o.zero(16);
    }
    o.zero(32 * 20);
    // A non-empty event list wins, and the three plain counts are then ignored.
    if (!m.eventList.empty()) {
        const std::vector<uint8_t> block = dkbms_EventBlock(m.eventList);
        o.bytes(block.data(), block.size());
    } else {
        o.u32(m.events);
        o.u32(m.triggers);
        o.u32(m.actions);
        // Uses the record sizes of dkbms_EventBlock: 2 events, 1 trigger and 1 action give 48 + 32
        // + 32 = 112 zero bytes. Widening before the multiplication keeps large counts from
        // wrapping at 32 bits.
        o.zero(size_t(m.events) * 24 + size_t(m.triggers) * 32 + size_t(m.actions) * 32);
    }
    o.u32(static_cast<uint32_t>(m.boxes.size()));
    for (const DkBmsBox& box : m.boxes) {
        for (int32_t v : box.min)
            o.i32(v);
        for (int32_t v : box.max)
            o.i32(v);
        o.u32(box.kind);
        o.u32(box.value[0]);
        o.u32(box.value[1]);
    }
    return b;
}

// Shorter names are padded with zeros and longer ones cut at 8 characters. The first letter goes
// into the lowest byte, so u32 later puts the letters into the file in reading order: "mission2"
// becomes 0x7373696D and 0x326E6F69.
void dkbms_SetBoxMission(DkBmsBox& box, const std::string& name)
{
    uint8_t bytes[8] = {};
    std::memcpy(bytes, name.data(), name.size() < 8 ? name.size() : 8);
    for (int w = 0; w < 2; ++w)
        box.value[w] = uint32_t(bytes[w * 4]) | uint32_t(bytes[w * 4 + 1]) << 8 | uint32_t(bytes[w * 4 + 2]) << 16 |
            uint32_t(bytes[w * 4 + 3]) << 24;
}

DkBmsObject dkbms_SamplePlaced(int32_t itemId, uint32_t missionId, int32_t x, int32_t y)
{
    DkBmsObject o;
    o.itemId = itemId;
    o.missionId = missionId;
    // Whole units become 16.16 fixed point, so 500 gives 32768000; a distance of 32768 or more
    // would overflow. The height lookup below takes the unscaled values, with the southward
    // distance first.
    o.x = x * 65536;
    o.y = -y * 65536;
    o.z = dkterrain_SampleHeight(y, x);
    return o;
}

DkBmsMission dkbms_Sample()
{
    constexpr int32_t U = 65536;
    DkBmsMission m;
    m.name = "Sample Mission";
    m.terrain = "sample.trn";
    m.mapImage = "samplemap.tga";
    m.windHeading = 135;
    m.windSpeed = 4;
    DkBmsObject jeep = dkbms_SamplePlaced(2000, 10, 520, 500);
    jeep.group = 6;
    jeep.team = 2;
    jeep.aiPercent = 80;
    jeep.aiSight = 100;
    jeep.aiBaseRange = 150;
    m.items.push_back(jeep);
    for (int i = 0; i < 3; ++i) {
        // Gives items 4091, 4093 and 4095 with mission ids 11 to 13, at x 480, 490 and 500, for
        // teams 1 to 3.
        DkBmsObject flag = dkbms_SamplePlaced(4091 + 2 * i, 11 + i, 480 + 10 * i, 470);
        flag.team = static_cast<uint8_t>(i + 1);
        m.items.push_back(flag);
    }
    // Weapon crates in a row west of the player's start: rifle, pistol, grenades, launcher.
    for (int i = 0; i < 4; ++i)
        m.items.push_back(dkbms_SamplePlaced(4600 + i, 40 + static_cast<uint32_t>(i), 490, 497 + 2 * i));
    // The scoped marksman's rifle, in a crate just ahead of the start.
    m.items.push_back(dkbms_SamplePlaced(4604, 147, 493, 500));
    // The attack helicopter on its pad north-east of the player's start, with the loadout "sample.ldo".
    DkBmsObject heli = dkbms_SamplePlaced(2900, 90, 512, 490);
    heli.team = 1;
    m.items.push_back(heli);
    m.loadout = "sample";
    DkBmsObject bunker = dkbms_SamplePlaced(3000, 20, 500, 520);
    bunker.heading = 0;
    m.decorations.push_back(bunker);
    // Markers 0 and 1 span the box; 2 and 3 are the patrol path.
    for (int i = 0; i < 4; ++i) {
        DkBmsObject mark =
            dkbms_SamplePlaced(i < 2 ? 6013 : 6005, 30 + i, i < 2 ? 490 + 30 * i : 505 + 10 * i, i < 2 ? 490 + 30 * i : 505);
        mark.pathPoint = static_cast<int8_t>(i);
        mark.waypoint = i;
        mark.aiTime[0] = 2;
        m.markers.push_back(mark);
    }
    // Mission id 1 is the number that the reach and lose triggers below name.
    DkBmsObject start = dkbms_SamplePlaced(5305, 1, 500, 500);
    start.placeFlags = 0x40;
    m.organics.push_back(start);
    for (int i = 0; i < 3; ++i) {
        DkBmsObject soldier = dkbms_SamplePlaced(4200, 2 + i, 505 + 2 * i, 510);
        // The patrol's action and the win trigger both refer to group 5, so the number must change
        // in all three places.
        soldier.group = 5;
        soldier.team = 2;
        soldier.path = 1;
        soldier.aiPercent = 50;
        soldier.aiSight = 100;
        soldier.aiFov = 120;
        soldier.aiTime[0] = 3;
        soldier.placeFlags = 0x1 | 0x100;
        m.organics.push_back(soldier);
    }
    // Box 7 by the bunker, which an event asks the player to reach.
    for (int i = 0; i < 2; ++i) {
        // The corners (495, 515) and (505, 525) put the bunker at (500, 520) in the middle. The
        // shared pathPoint 7 is the box number in the reach trigger.
        DkBmsObject mark = dkbms_SamplePlaced(6013, 50 + static_cast<uint32_t>(i), 495 + 10 * i, 515 + 10 * i);
        mark.pathPoint = 7;
        m.markers.push_back(mark);
    }
    m.paths.resize(2);
    // Positions in m.markers, not mission ids: the patrol markers were pushed third and fourth, so
    // a marker inserted before them would bend the path. Path 0 stays empty.
    m.paths[1].markers = {2, 3};
    // The events: a text at the start, a goal for reaching the box, the patrol
    // set on its path after five seconds, a win once it is dead, a loss when the
    // player (mission id 1) dies.
    m.winMsg[0] = 3;
    m.winMsg[1] = 2;
    m.winPoints[0] = 1;
    m.winPoints[1] = 5;
    // Two bits for the two actions of type 14, with operands 1 and 2; the lose mask has one bit
    // for the single action of type 15.
    m.winMask = 0b11;
    m.loseMsg[0] = 1;
    m.loseMask = 0b1;
    auto trigger = [](int32_t kind, int32_t sub, int32_t a, int32_t b) {
        DkBmsTrigger t;
        t.kind = kind;
        t.sub = sub;
        t.a = a;
        t.b = b;
        return t;
    };
    auto action = [](int32_t type, int32_t a, int32_t b = 0) {
        DkBmsAction x;
        x.type = type;
        x.op[0] = a;
        x.op[1] = b;
        return x;
    };
    DkBmsEvent intro;
    intro.flags = 2;
    intro.actions = {action(6, 4)};
    DkBmsEvent reach;
    reach.triggers = {trigger(2, 10, 1, 7)};
    reach.actions = {action(14, 1)};
    DkBmsEvent patrol;
    patrol.delay = 5000;
    patrol.actions = {action(1, 5, 1), action(6, 5)};
    DkBmsEvent win;
    win.triggers = {trigger(1, 4, 5, 0)};
    win.actions = {action(14, 2), action(8, 0)};
    DkBmsEvent lose;
    lose.triggers = {trigger(2, 4, 1, 0)};
    lose.actions = {action(15, 1), action(9, 0)};
    // Copies the events, so each must be complete by here. Their order sets the starts in the
    // file: triggers at 0, 0, 1, 1, 2 and actions at 0, 1, 2, 4, 6.
    m.eventList = {intro, reach, patrol, win, lose};
    DkBmsBox box;
    box.min[0] = 520 * U; // swapped on purpose: the loader puts it in order
    box.max[0] = 490 * U;
    // Southward distances are negated, so the larger one is the minimum.
    box.min[1] = -520 * U;
    box.max[1] = -490 * U;
    box.max[2] = 50 * U;
    box.kind = 1;
    box.value[0] = 2;
    m.boxes.push_back(box);
    DkBmsBox exit;
    exit.min[0] = 600 * U;
    exit.max[0] = 610 * U;
    exit.min[1] = -610 * U;
    exit.max[1] = -600 * U;
    exit.max[2] = 50 * U;
    exit.kind = 3;
    dkbms_SetBoxMission(exit, "mission2");
    m.boxes.push_back(exit);
    dkaiveh_AddSampleVehicles(m);
    sample_LampMission(m);
    sample_WorldFramesMission(m);
    return m;
}
