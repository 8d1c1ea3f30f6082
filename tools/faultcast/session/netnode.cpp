#include "tools/faultcast/session/netnode.h"

#include "tools/faultcast/session/qjmem.h"

namespace {

QjNode* s_head = nullptr;
QjNode* s_tail = nullptr;
int32_t s_count = 0;

} // namespace

void netnode_Destroy(QjNode* n)
{
    if (!n)
        return;
    if (n->prev)
        n->prev->next = n->next;
    else
        s_head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        s_tail = n->prev;
    s_count--;
    qjmem_Free(n);
}

QjNode* netnode_First() { return s_head; }

int32_t netnode_Count() { return s_count; }
