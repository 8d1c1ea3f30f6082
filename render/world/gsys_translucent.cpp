/*
 * Collects translucent batches in a fixed array and, when asked to draw, sorts an index array by
 * depth and passes each batch to gsys_DrawTranslucentBatch; g_count alone says which entries are
 * live, so resetting it empties the list.
 */
#include "render/world/gsys_translucent.h"

#include "render/world/gsys_draw.h"

#include <algorithm>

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
int32_t g_order[GSYS_TRANSLUCENT_MAX];
int32_t g_count = 0;

} // namespace

int32_t gsys_QueueTranslucent(const D3DMATRIX* node, const VbSlotBlock* slots, const RenderPart* part,
                              const IndexBatch* batch, float depth, int32_t shaderNode)
{
    if (g_count >= GSYS_TRANSLUCENT_MAX || !node || !batch)
        return -1;
    // The matrix is copied, so the caller may reuse its own at once; slots, part and batch stay
    // pointers and must live until the list is drawn or cleared.
    g_items[g_count++] = Item{*node, slots, part, batch, depth, shaderNode};
    return 0;
}

void gsys_DrawTranslucentList()
{
    // Farthest first; equal depths keep their queue order. The items themselves never move.
    for (int32_t i = 0; i < g_count; i++)
        g_order[i] = i;
    // Depths 5, 9, 5 give the order 1, 0, 2. Sorting indices avoids moving whole items with their
    // matrices.
    std::stable_sort(g_order, g_order + g_count,
                     [](int32_t a, int32_t b) { return g_items[a].depth > g_items[b].depth; });
    for (int32_t k = 0; k < g_count; k++) {
        const Item& it = g_items[g_order[k]];
        gsys_DrawTranslucentBatch(&it.node, it.slots, it.part, it.batch, it.shaderNode);
    }
    g_count = 0;
}

void gsys_ClearTranslucent() { g_count = 0; }
int32_t gsys_TranslucentCount() { return g_count; }
