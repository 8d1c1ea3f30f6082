#pragma once
// The doubly linked lists of the session library: head, tail and count, over records that
// carry their own links. A record on two lists at once (a connection on its node's list
// and on a state list) names the links of the second list through the ...Via forms.
#include <cstdint>
#include <type_traits>

template <class T> struct QjList {
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;
};

// Links the record before another of the list (none: at the tail), through the given links.
template <class T>
void qjlist_InsertBeforeVia(QjList<T>* list, T* e, std::type_identity_t<T>* before, T* T::*prev, T* T::*next)
{
    if (!before) {
        e->*next = nullptr;
        e->*prev = list->tail;
        if (list->tail)
            list->tail->*next = e;
        else
            list->head = e;
        list->tail = e;
    } else {
        e->*next = before;
        e->*prev = before->*prev;
        if (before->*prev)
            (before->*prev)->*next = e;
        else
            list->head = e;
        before->*prev = e;
    }
    list->count++;
}

// Unlinks a record of the list, through the given links.
template <class T> void qjlist_UnlinkVia(QjList<T>* list, T* e, T* T::*prev, T* T::*next)
{
    if (e->*prev)
        (e->*prev)->*next = e->*next;
    else
        list->head = e->*next;
    if (e->*next)
        (e->*next)->*prev = e->*prev;
    else
        list->tail = e->*prev;
    e->*prev = e->*next = nullptr;
    list->count--;
}

// Links the record at the tail.
template <class T> void qjlist_Append(QjList<T>* list, T* e)
{
    qjlist_InsertBeforeVia(list, e, nullptr, &T::prev, &T::next);
}

// Links the record before another of the list (none: at the tail).
template <class T> void qjlist_InsertBefore(QjList<T>* list, T* e, std::type_identity_t<T>* before)
{
    qjlist_InsertBeforeVia(list, e, before, &T::prev, &T::next);
}

// Unlinks a record of the list.
template <class T> void qjlist_Unlink(QjList<T>* list, T* e) { qjlist_UnlinkVia(list, e, &T::prev, &T::next); }
