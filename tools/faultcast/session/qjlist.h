#pragma once
// The doubly linked lists of the session library: head, tail and count, over records that
// carry their own prev and next links.
#include <cstdint>

template <class T> struct QjList {
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;
};

// Links the record at the tail.
template <class T> void qjlist_Append(QjList<T>* list, T* e)
{
    e->next = nullptr;
    e->prev = list->tail;
    if (list->tail)
        list->tail->next = e;
    else
        list->head = e;
    list->tail = e;
    list->count++;
}

// Unlinks a record of the list.
template <class T> void qjlist_Unlink(QjList<T>* list, T* e)
{
    if (e->prev)
        e->prev->next = e->next;
    else
        list->head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        list->tail = e->prev;
    e->prev = e->next = nullptr;
    list->count--;
}
