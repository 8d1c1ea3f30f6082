/*
 * Keeps the library's single list of nodes; a node is unlinked from it before its memory is freed.
 */
#include "tools/faultcast/session/netnode.h"

#include "tools/faultcast/session/qjlist.h"
#include "tools/faultcast/session/qjmem.h"

namespace {

QjList<QjNode> s_nodes;

} // namespace

void netnode_Destroy(QjNode* n)
{
    if (!n)
        return;
    qjlist_Unlink(&s_nodes, n);
    qjmem_Free(n);
}

QjNode* netnode_First() { return s_nodes.head; }

int32_t netnode_Count() { return s_nodes.count; }
