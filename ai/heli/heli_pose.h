#pragma once
// The attack helicopter's render row (pose class "tlvk"): model channels for
// rotors, gear, bays, heads and gun, the parts shown, and the loaded stores.
#include "world/objects/items.h"

void heli_Draw(const RenderPart* mesh, int32_t word, dcb* object, int32_t level);
void heli_SetModelChannels(dcb* object);
// Texture frame 1 (the muzzle flash): the update number mod 4 (0 as 1) while the cannon fired this update, else 0.
void heli_SetFlashFrame(const dcb* object);
// Its part matrices for hit tests; also those of the AI helicopters ("aicm").
GameMatrix* heli_PartMatrices(const RenderPart* mesh, dcb* object);

// The names the pose table binds.
inline void heli_PoseDraw(const RenderPart* mesh, int32_t word, dcb* object, int32_t level)
{
    heli_Draw(mesh, word, object, level);
}
inline void heli_SetChannels(dcb* object) { heli_SetModelChannels(object); }
inline GameMatrix* heli_PoseMatrices(const RenderPart* mesh, dcb* object) { return heli_PartMatrices(mesh, object); }
