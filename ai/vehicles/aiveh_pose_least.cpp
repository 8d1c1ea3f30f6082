#include "ai/vehicles/aiveh_pose.h"

#include "world/classes/pose.h"

// STANDIN(aivehicles): an AI vehicle draws as one plain object at its placement.
void aiveh_PoseDraw(const RenderPart* mesh, int32_t word, dcb* object, int32_t level)
{
    gnrc_PoseDraw(mesh, word, object, level);
}
void aiveh_SetChannels(dcb*) {} // STANDIN(aivehicles): no wheel, rotor or turret channels
