#pragma once
// The attack helicopter's pose callbacks (pose class "tlvk").
#include "world/objects/items.h"

void heli_PoseDraw(const RenderPart* mesh, int32_t word, dcb* object, int32_t level);
void heli_SetChannels(dcb* object);
// Its part matrices for hit tests; also those of the AI helicopters ("aicm").
GameMatrix* heli_PoseMatrices(const RenderPart* mesh, dcb* object);
