#include "mission/events/event.h"

#include "foundation/platform/standin.h"

// STANDIN(events): no mission events yet; each call is only noted.
void mission_RunStartEvents() { standin_Note("mission_RunStartEvents"); }
void mission_RunEndEvents() { standin_Note("mission_RunEndEvents"); }
// STANDIN(events): no mission events are evaluated; the call is noted
void event_UpdateQuarter() { standin_Note("event_UpdateQuarter"); }
