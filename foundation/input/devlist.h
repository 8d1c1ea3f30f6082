#pragma once
// The lists of controllers and force-feedback devices: records linked through
// their own next and prev fields, in the order they were added, with a count.
#include <cstdint>

template <class T> struct DevList {
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;
};

template <class T> void devlist_Append(DevList<T>& list, T* d)
{
    d->next = nullptr;
    d->prev = list.tail;
    if (list.tail)
        list.tail->next = d;
    else
        list.head = d;
    list.tail = d;
    ++list.count;
}

template <class T> void devlist_Unlink(DevList<T>& list, T* d)
{
    if (d->prev)
        d->prev->next = d->next;
    else
        list.head = d->next;
    if (d->next)
        d->next->prev = d->prev;
    else
        list.tail = d->prev;
    d->next = d->prev = nullptr;
    --list.count;
}
