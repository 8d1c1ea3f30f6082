#include "ai/heli/heli_pose.h"

#include "world/classes/pose.h"

// STANDIN(heli): the helicopter draws as one plain object at its placement.
void heli_PoseDraw(const RenderPart* mesh, int32_t word, dcb* object, int32_t level)
{
    gnrc_PoseDraw(mesh, word, object, level);
}
void heli_SetChannels(dcb*) {} // STANDIN(heli): no rotor or gear channels
// STANDIN(heli): every part at the object's matrix.
GameMatrix* heli_PoseMatrices(const RenderPart* mesh, dcb* object) { return gnrc_PoseMatrices(mesh, object); }
