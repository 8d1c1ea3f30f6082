#include "foundation/platform/standin.h"
#include "mission/events/event.h"

// STANDIN(events): no path-point facts yet; each note is only noted (with the point).
void event_SetGroupFlag(int32_t, int32_t, int32_t point) { standin_Note("event_SetGroupFlag", point); }
void event_SetObjectFlag(uint32_t, int32_t, int32_t point) { standin_Note("event_SetObjectFlag", point); }
