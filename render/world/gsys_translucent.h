#pragma once
// The translucent list: batches queued by the model drawer, drawn and emptied
// where the frame needs them. Main thread only.
#include "foundation/types.h"
#include "render/models/model_file.h"

#include <cstdint>

struct VbSlotBlock;

enum : int32_t { GSYS_TRANSLUCENT_MAX = 4096 };

// Queues one batch with its node matrix and view depth; 0, or -1 when the list is full.
int32_t gsys_QueueTranslucent(const D3DMATRIX* node, const VbSlotBlock* slots, const RenderPart* part,
                              const IndexBatch* batch, float depth, int32_t shaderNode);
// Draws and empties the list, farthest first (equal depths in queue order).
void gsys_DrawTranslucentList();
// Empties it without drawing (the frame reset).
void gsys_ClearTranslucent();
int32_t gsys_TranslucentCount();
