#include "render/world/gsys_translucent.h"

#include "render/world/gsys_draw.h"

namespace {

struct Item {
    D3DMATRIX node;
    const VbSlotBlock* slots;
    const RenderPart* part;
    const IndexBatch* batch;
    float depth;
    int32_t shaderNode;
};

Item g_items[GSYS_TRANSLUCENT_MAX];
int32_t g_count = 0;

} // namespace

// STANDIN(worldrender): batches are drawn in the order queued, with pass 0 under the state at the flush; no sorting.
int32_t gsys_QueueTranslucent(const D3DMATRIX* node, const VbSlotBlock* slots, const RenderPart* part,
                              const IndexBatch* batch, float depth, int32_t shaderNode)
{
    if (g_count >= GSYS_TRANSLUCENT_MAX || !node || !batch)
        return -1;
    g_items[g_count++] = Item{*node, slots, part, batch, depth, shaderNode};
    return 0;
}

void gsys_DrawTranslucentList()
{
    for (int32_t i = 0; i < g_count; i++)
        gsys_DrawTranslucentBatch(&g_items[i].node, g_items[i].slots, g_items[i].part, g_items[i].batch,
                                  g_items[i].shaderNode);
    g_count = 0;
}

void gsys_ClearTranslucent() { g_count = 0; }
int32_t gsys_TranslucentCount() { return g_count; }
