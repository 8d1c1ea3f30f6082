/*
 * Links and unlinks nodes between two sentinels built into the list, so neither end needs special
 * handling, and leaves the items themselves to the caller.
 */
#include "terrain_fx/particles/ptrlist.h"

PtrList::PtrList()
    : head{1, nullptr, &tail, nullptr, this}
    , tail{1, nullptr, nullptr, &head, this}
    , cursor(&head)
    , count(0)
{}

PtrList::~PtrList() { Clear(); }

void PtrList::InsertBefore(void* item, PtrListNode* pos)
{
    // Inserting before the head would put a node outside the sentinels, so the tail is used
    // instead.
    if (!pos || count == 0 || pos == &head)
        pos = &tail;
    PtrListNode* n = new PtrListNode{0, item, pos, pos->prev, this};
    pos->prev->next = n;
    pos->prev = n;
    if (!cursor)
        cursor = n;
    ++count;
}

void* PtrList::Remove(PtrListNode* node)
{
    // The owner test keeps another list's node from upsetting this count. The node is freed below,
    // so a caller that is iterating must fetch next first.
    if (!node || node->sentinel || node->owner != this)
        return nullptr;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    if (cursor == node)
        cursor = nullptr;
    void* item = node->item;
    delete node;
    --count;
    return item;
}

void PtrList::Clear()
{
    PtrListNode* n = head.next;
    while (n && !n->sentinel) {
        PtrListNode* next = n->next;
        delete n;
        n = next;
    }
    head.next = &tail;
    tail.prev = &head;
    count = 0;
    cursor = nullptr;
}

PtrListNode* PtrList::GetNth(int32_t index) const
{
    if (index >= count)
        return nullptr;
    PtrListNode* n = head.next;
    for (int32_t i = 0; i < index; ++i)
        n = n->next;
    return n;
}

PtrListNode* PtrList::Find(const void* item) const
{
    for (PtrListNode* n = head.next; n && !n->sentinel; n = n->next)
        if (n->item == item)
            return n;
    return nullptr;
}
