#include "ai/heli/heli.h"
#include "foundation/platform/standin.h"

// STANDIN(heli): the helicopter takes no command yet; each offer is noted with its id.
int32_t heli_PilotInput(int32_t id, int32_t, int32_t, int32_t, int32_t)
{
    standin_Note("heli_PilotInput", id);
    return 0;
}
