#pragma once
// Impacts: a round's kill zone, a blast, a knife or a medic's touch acting on
// everything around a point. Producers queue ImpactEvents during an update
// (at most 30; later ones are dropped); once per update, after the rounds,
// impact_ProcessQueue applies each to the persons, items and vehicles, and
// buildings within its reach and empties the queue. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct AmmoDef;

struct ImpactEvent {
    GameVector point;
    BinAngle ang[3];     // 0 when queued by impact_Queue
    int32_t kind;        // KillZoneType
    const AmmoDef* ammo; // none for events of impact_Queue
    dcb* owner;          // the shooter or the cause; may be none
    dcb* hit;            // the object the round struck; none when none
};

enum : int32_t { IMPACT_QUEUE_SIZE = 30 };

// Appends an event with angles 0, no ammunition and no object hit, unless 30 are queued.
void impact_Queue(int32_t kind, Fixed16 x, Fixed16 y, Fixed16 z, dcb* owner);
// Appends a whole event unless 30 are queued; 1 when it was queued.
int32_t impact_Append(const ImpactEvent* event);
// Processes the queue in order and empties it.
void impact_ProcessQueue();
// Empties the queue (mission start).
void impact_ResetQueue();
// Events queued now, and event i of them (none past the count).
int32_t impact_QueueCount();
const ImpactEvent* impact_QueuedEvent(int32_t i);

// The reaction and reach of a kind for the event (reach 0: the event is skipped).
using ImpactReaction = void (*)(dcb* object, const ImpactEvent* event, Fixed16 distance, Fixed16 reach);
ImpactReaction impact_ReactionOf(const ImpactEvent* event, Fixed16* reach);

// The reactions, each called as (object, event, distance, reach).
void impact_ReactBlast(dcb* object, const ImpactEvent* event, Fixed16 distance, Fixed16 reach);
void impact_ReactKnife(dcb* object, const ImpactEvent* event, Fixed16 distance, Fixed16 reach);
void impact_ReactMedic(dcb* object, const ImpactEvent* event, Fixed16 distance, Fixed16 reach);
void impact_ReactKillZone(dcb* object, const ImpactEvent* event, Fixed16 distance, Fixed16 reach);
