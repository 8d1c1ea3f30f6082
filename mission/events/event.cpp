#include "mission/events/event.h"

#include "foundation/platform/standin.h"

// STANDIN(events): no mission events yet; each call is only noted.
void mission_RunStartEvents() { standin_Note("mission_RunStartEvents"); }
void mission_RunEndEvents() { standin_Note("mission_RunEndEvents"); }
// STANDIN(events): no mission events are evaluated; the call is noted
void event_UpdateQuarter() { standin_Note("event_UpdateQuarter"); }
// STANDIN(events): no hit triggers yet; each hit note is only noted (with the target's group or id).
void event_NoteGroupHitGroup(int32_t, int32_t target) { standin_Note("event_NoteGroupHitGroup", target); }
void event_NoteObjectHitGroup(uint32_t, int32_t target) { standin_Note("event_NoteObjectHitGroup", target); }
void event_NoteGroupHitObject(int32_t, uint32_t target)
{
    standin_Note("event_NoteGroupHitObject", static_cast<int32_t>(target));
}
void event_NoteObjectHitObject(uint32_t, uint32_t target)
{
    standin_Note("event_NoteObjectHitObject", static_cast<int32_t>(target));
}
