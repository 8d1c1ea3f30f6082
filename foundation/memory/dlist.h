#pragma once
// Doubly linked list of fixed-size nodes from auxiliary heap 1. Removed nodes
// go to the list's own free list and are reused, so a list that has grown to
// its working size no longer calls the memory manager.
#include <cstdint>

// Every node begins with these two links; the caller's payload follows.
struct DListNode {
    DListNode* prev; // null for the head
    DListNode* next; // null for the tail; links the free list too
};

struct DList {
    DListNode* head;
    DListNode* tail;
    DListNode* free;
    uint32_t nodeSize; // bytes of every node, links included
};

// Clears the list and stores the node size (at least the two links). Frees nothing.
void dlist_Init(DList* list, uint32_t nodeSize);
// Returns every node of the list and of the free list to auxiliary heap 1.
void dlist_Clear(DList* list);
// New zeroed node as head / tail. Null, with the list unchanged, when the free
// list is empty and the heap has no room.
void* dlist_AddHead(DList* list);
void* dlist_AddTail(DList* list);
// Node with its payload as it was (a reused node keeps its old bytes), before
// `before`, or at the tail for null. Null as above.
void* dlist_InsertBefore(DList* list, void* before);
// Unlinks the node onto the free list; returns the node that followed it.
// A null node does nothing and returns null.
void* dlist_Remove(DList* list, void* node);
// Links a node the caller holds (from dlist_PopHead) at the tail.
void dlist_AppendNode(DList* list, void* node);
// Unlinks the head and hands it to the caller (its links left as they were); null when empty.
void* dlist_PopHead(DList* list);
int dlist_Count(const DList* list);
