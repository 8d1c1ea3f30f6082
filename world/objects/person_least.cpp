#include "world/objects/person.h"

#include "foundation/platform/standin.h"

// STANDIN(persons): no animation maps: every death takes animation 0; the mode is noted
int32_t dcb_PickDeathAnim(dcb*, int32_t, int32_t, int32_t mode)
{
    standin_Note("dcb_PickDeathAnim", mode);
    return 0;
}
