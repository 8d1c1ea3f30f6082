#include "mission/events/event.h"

#include "foundation/platform/standin.h"

// STANDIN(events): no mission events yet; each call is only noted.
void mission_RunStartEvents() { standin_Note("mission_RunStartEvents"); }
void mission_RunEndEvents() { standin_Note("mission_RunEndEvents"); }
