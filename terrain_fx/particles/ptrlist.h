#pragma once
// A doubly linked list of untyped item pointers between two sentinel nodes,
// with a count and a cursor that the list's owners iterate with. The list
// never frees its items.
#include <cstdint>

class PtrList;

struct PtrListNode {
    uint32_t sentinel; // 1 for head and tail
    void* item;
    PtrListNode* next;
    PtrListNode* prev;
    PtrList* owner;
};

class PtrList {
public:
    PtrList();
    ~PtrList();
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Links a new node before pos (the tail when pos is none or the list is
    // empty); a cursor of none moves to the new node.
    void InsertBefore(void* item, PtrListNode* pos);
    void Append(void* item) { InsertBefore(item, &tail); }
    // Unlinks and frees the node; its item.
    void* Remove(PtrListNode* node);
    // Frees every item node; count 0, cursor none.
    void Clear();
    int32_t GetCount() const { return count; }
    // The index-th item node (below 1: the first); none past the end.
    PtrListNode* GetNth(int32_t index) const;
    // The first node holding item, or none.
    PtrListNode* Find(const void* item) const;
    PtrListNode* First() const { return head.next; }

    PtrListNode head;
    PtrListNode tail;
    PtrListNode* cursor;
    int32_t count;
};
