#include "foundation/platform/standin.h"
#include "world/player/person_input.h"

// STANDIN(persons): the body takes no command yet; each offer is noted with its id.
int32_t person_InputCommand(int32_t id, int32_t, int32_t, int32_t, int32_t)
{
    standin_Note("person_InputCommand", id);
    return 0;
}
