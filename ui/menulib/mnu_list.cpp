// The element registries: growable slot arrays searched by name in any case.
#include "ui/menulib/mnu_internal.h"

#include <cstring>

// Keeps elements in slot arrays that grow in fixed steps and finds them by a linear search on the
// name. An add that answers 0 leaves the list as it was and the element with the caller. Duplicate
// names are accepted, and the search runs from the front, so the earliest one added is found.
// Clearing gives back only the slots, while destroying also ends and frees the elements.
int32_t mnu_ListAdd(MnuList* list, const char* name, void* element, int32_t kind, void (*destroy)(void*))
{
    if (!list)
        return 0;
    if (list->count >= list->capacity) {
        int32_t capacity = list->capacity + MNU_LIST_STEP;
        auto* slots = static_cast<MnuListSlot*>(mnu_Alloc(size_t(capacity) * sizeof(MnuListSlot)));
        if (!slots)
            return 0;
        // Growing moves the slots, so a pointer to a slot must not be kept across an add.
        if (list->slots) {
            std::memcpy(slots, list->slots, size_t(list->count) * sizeof(MnuListSlot));
            mnu_Free(list->slots);
        }
        list->slots = slots;
        list->capacity = capacity;
    }
    MnuListSlot& s = list->slots[list->count++];
    s.owner = list;
    mnu_CopyField(s.name, name);
    s.element = element;
    s.kind = kind;
    s.destroy = destroy;
    return 1;
}

void* mnu_ListFind(const MnuList* list, const char* name)
{
    if (!list || mnu_IsNone(name))
        return nullptr;
    // Slot names are cut at 31 characters: a longer name finds its cut form.
    char key[MNU_NAME_SIZE];
    mnu_CopyField(key, name);
    for (int32_t i = 0; i < list->count; ++i)
        if (mnu_Equal(list->slots[i].name, key))
            return list->slots[i].element;
    return nullptr;
}

void mnu_ListClear(MnuList* list)
{
    if (!list)
        return;
    mnu_Free(list->slots);
    *list = MnuList{};
}

int32_t mnu_ListDestroyAll(MnuList* list)
{
    if (!list)
        return 0;
    // Saved for the return, since clearing replaces the whole list.
    int32_t n = list->count;
    for (int32_t i = 0; i < n; ++i) {
        MnuListSlot& s = list->slots[i];
        // The hook releases only what the element owns; the element itself is freed right after
        // it.
        if (s.destroy)
            s.destroy(s.element);
        mnu_Free(s.element);
    }
    mnu_ListClear(list);
    return n;
}

// An unknown kind answers null, which mnu_ListFind accepts as a list where nothing is found.
const MnuList* mnu_GetRegistry(int32_t kind)
{
    switch (kind) {
    case MNU_KIND_COLOR:
        return &g_mnu.colors;
    case MNU_KIND_FONT:
        return &g_mnu.fonts;
    case MNU_KIND_STRING:
        return &g_mnu.strings;
    case MNU_KIND_TEXT:
        return &g_mnu.texts;
    case MNU_KIND_WINDOW:
        return &g_mnu.windows;
    case MNU_KIND_IMAGE:
        return &g_mnu.images;
    case MNU_KIND_SPRITE:
        return &g_mnu.sprites;
    case MNU_KIND_CURSOR:
        return &g_mnu.cursors;
    case MNU_KIND_BUTTON:
        return &g_mnu.buttons;
    case MNU_KIND_SCROLLBAR:
        return &g_mnu.scrollBars;
    case MNU_KIND_SCREEN:
        return &g_mnu.screens;
    case MNU_KIND_LISTITEM:
        return &g_mnu.listItems;
    default:
        return nullptr;
    }
}
