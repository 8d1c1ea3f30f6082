/*
 * Moves fixed-size nodes between a live doubly linked chain and a singly linked free chain. Adding
 * a node tries the free chain before the heap; dlist_Remove pushes it back there, while
 * dlist_PopHead leaves it with the caller, on neither chain. dlist_Init must come first, because
 * the other functions read the pointers it sets.
 */
#include "foundation/memory/dlist.h"

#include "foundation/memory/mem.h"

#include <cstring>

namespace {

DListNode* node_Take(DList* list)
{
    DListNode* n = list->free;
    if (n) {
        list->free = n->next;
        return n;
    }
    return static_cast<DListNode*>(mem_GetMemAux1(list->nodeSize));
}

// before must belong to this list; when the list is empty it is ignored.
void link_Before(DList* list, DListNode* n, DListNode* before)
{
    if (!list->head) {
        n->prev = n->next = nullptr;
        list->head = list->tail = n;
    } else if (!before) {
        n->prev = list->tail;
        n->next = nullptr;
        list->tail->next = n;
        list->tail = n;
    } else if (before == list->head) {
        n->prev = nullptr;
        n->next = before;
        before->prev = n;
        list->head = n;
    } else {
        n->prev = before->prev;
        n->next = before;
        // Has to run before the next line, which overwrites the old before->prev used here.
        before->prev->next = n;
        before->prev = n;
    }
}

void unlink(DList* list, DListNode* n)
{
    if (n->prev)
        n->prev->next = n->next;
    else
        list->head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        list->tail = n->prev;
}

} // namespace

void dlist_Init(DList* list, uint32_t nodeSize)
{
    list->head = list->tail = list->free = nullptr;
    list->nodeSize = nodeSize < sizeof(DListNode) ? static_cast<uint32_t>(sizeof(DListNode)) : nodeSize;
}

void dlist_Clear(DList* list)
{
    // Nodes taken with dlist_PopHead are on neither chain and so are not freed.
    DListNode* chains[2] = {list->head, list->free};
    for (DListNode* chain : chains) {
        while (chain) {
            DListNode* next = chain->next;
            mem_FreeMemAux1(chain);
            chain = next;
        }
    }
    list->head = list->tail = list->free = nullptr;
}

void* dlist_AddHead(DList* list)
{
    DListNode* n = node_Take(list);
    if (!n)
        return nullptr;
    // Zeroing covers the links too, so it must precede linking.
    std::memset(n, 0, list->nodeSize);
    link_Before(list, n, list->head);
    return n;
}

void* dlist_AddTail(DList* list)
{
    DListNode* n = node_Take(list);
    if (!n)
        return nullptr;
    std::memset(n, 0, list->nodeSize);
    link_Before(list, n, nullptr);
    return n;
}

void* dlist_InsertBefore(DList* list, void* before)
{
    DListNode* n = node_Take(list);
    if (!n)
        return nullptr;
    link_Before(list, n, static_cast<DListNode*>(before));
    return n;
}

void* dlist_Remove(DList* list, void* node)
{
    if (!node)
        return nullptr;
    DListNode* n = static_cast<DListNode*>(node);
    // Saved first because n->next is about to become the free link; a loop can remove nodes and
    // carry on from the return value.
    DListNode* next = n->next;
    unlink(list, n);
    n->next = list->free;
    list->free = n;
    return next;
}

void dlist_AppendNode(DList* list, void* node)
{
    // The node must not still be linked anywhere, as both its links are overwritten.
    if (node)
        link_Before(list, static_cast<DListNode*>(node), nullptr);
}

void* dlist_PopHead(DList* list)
{
    DListNode* n = list->head;
    if (!n)
        return nullptr;
    list->head = n->next;
    if (list->head)
        list->head->prev = nullptr;
    else
        list->tail = nullptr;
    return n;
}

int dlist_Count(const DList* list)
{
    int n = 0;
    for (const DListNode* p = list->head; p; p = p->next)
        ++n;
    return n;
}
