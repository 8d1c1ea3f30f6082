/*
 * Keeps a fixed table of HUD markers, at most one for each object reached through the normal path.
 * Both add functions pass through mark, which refreshes the marker already held under the object's
 * key or hands a new one to overlay_StoreMarker. Key 0 means a free entry, and entry 0 is set
 * aside for markers that carry OVERLAY_MARKER_ENTRY0.
 */
#include <cstring>

#include "ui/hud/overlay.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

HudMarker overlay_Markers[OVERLAY_MARKERS];

namespace {
constexpr uint32_t kAge = 248;

// Only the low 16 bits of an index name the object. The key covers the whole object range
// (the persons pool comes first), so item markers the server sends are kept too.
uint32_t keyOf(int32_t object) { return (static_cast<uint32_t>(object) & 0xFFFF) + 1; }

// Keys are the low 16 bits of the index plus 1, so a search never matches a free entry: index
// 0x00030005 has key 6.
HudMarker* findKey(uint32_t key)
{
    for (HudMarker& m : overlay_Markers)
        if (m.key == key)
            return &m;
    return nullptr;
}

void mark(int32_t object, int32_t kind, int32_t flags, const int32_t pos[3], const uint32_t ang[3])
{
    const uint32_t key = keyOf(object);
    // Taking 1 off the key gives back the masked index, so the high bits of object never reach the
    // lookup.
    const uint32_t colour = overlay_MarkerColour(dcb_FromIndex(static_cast<int32_t>(key - 1)));
    // A refresh writes position, colour, kind, flags and age but leaves lastSeen as it was; only a
    // newly stored marker resets it.
    HudMarker* m = (flags & OVERLAY_MARKER_ENTRY0) ? &overlay_Markers[0] : findKey(key);
    if (!m) {
        overlay_StoreMarker(object, kind, flags, colour, pos, ang, key);
        return;
    }
    m->x = pos[0];
    m->y = pos[1];
    m->z = pos[2];
    std::memcpy(m->ang, ang, sizeof m->ang);
    m->colour = colour;
    m->kind = static_cast<uint8_t>(kind);
    m->flags = static_cast<uint8_t>(flags);
    m->age = kAge;
}
} // namespace

// The tests run from special to general. A net player on the local player's team 2 gets 0xFF00AFFF
// and not the table's 0xFFFF0000, and a team of 5 or more shares the colour of a missing object.
uint32_t overlay_MarkerColour(const dcb* o)
{
    if (!o)
        return 0xFFFF8000u;
    if (o == obj_Player)
        return 0xFF00FF00u;
    if ((o->flags & DCB_NETPLAYER) && obj_Player && o->team == obj_Player->team)
        return 0xFF00AFFFu;
    static const uint32_t kTeam[5] = {0xFF00FF00u, 0xFF00AFFFu, 0xFFFF0000u, 0xFFFFFF00u, 0xFFFF027Fu};
    return o->team < 5 ? kTeam[o->team] : 0xFFFF8000u;
}

// Zeroed keys are what makes the entries free again.
void overlay_ClearMarkers() { std::memset(overlay_Markers, 0, sizeof overlay_Markers); }

void overlay_AddObjectMarker(int32_t object, int32_t kind, int32_t flags, int32_t x, int32_t y, int32_t z,
                             uint32_t turn, uint32_t pitch)
{
    const int32_t pos[3] = {x, y, z};
    const uint32_t ang[3] = {turn, pitch, 0};
    mark(object, kind, flags, pos, ang);
}

void overlay_AddMarkerAtObject(int32_t object, int32_t kind, int32_t flags)
{
    const dcb* o = dcb_FromIndex(static_cast<int32_t>(keyOf(object) - 1));
    // The position is read from the object itself, so one that is missing or has no item gets no
    // marker.
    if (!o || !o->item)
        return;
    const int32_t pos[3] = {o->pos.pos.x, o->pos.pos.y, o->pos.pos.z};
    mark(object, kind, flags, pos, o->pos.ang);
}

// Looks for a free entry without checking for a duplicate key; mark does that search before it
// calls here.
void overlay_StoreMarker(int32_t, int32_t kind, int32_t flags, uint32_t colour, const int32_t pos[3],
                         const uint32_t ang[3], uint32_t key)
{
    HudMarker* m = nullptr;
    if (flags & OVERLAY_MARKER_ENTRY0)
        m = &overlay_Markers[0];
    else
        for (int32_t i = 1; i < OVERLAY_MARKERS && !m; ++i)
            if (!overlay_Markers[i].key)
                m = &overlay_Markers[i];
    if (!m)
        return; // a full table drops new markers
    m->key = key;
    m->x = pos[0];
    m->y = pos[1];
    m->z = pos[2];
    std::memcpy(m->ang, ang, sizeof m->ang);
    m->flags = static_cast<uint8_t>(flags);
    m->kind = static_cast<uint8_t>(kind);
    m->colour = colour;
    m->age = kAge;
    m->lastSeen = 0;
}

void overlay_SetMarkerField(int32_t object, uint32_t value)
{
    // An object without a marker is ignored.
    if (HudMarker* m = findKey(keyOf(object)))
        m->lastSeen = value;
}
