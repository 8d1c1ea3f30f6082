#pragma once
// The AI vehicles' pose callbacks (pose classes "chel", "cveh", "cpln", "aicm").
#include "world/objects/items.h"

void aiveh_PoseDraw(const RenderPart* mesh, int32_t word, dcb* object, int32_t level);
void aiveh_SetChannels(dcb* object);
