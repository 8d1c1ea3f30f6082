/*
 * Hands out player rows by client slot and threads each row onto one of two lists, used or free,
 * by its inUse mark. Acquiring a free row and releasing a row go through the same reset, which
 * then relinks both lists from the row array. The object search and the countdown walk the used
 * list only, while access by index goes straight to the array.
 */
#include "net/roster.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Relinks everything in index order: of four rows with 0 and 2 in use, used runs 0, 2 and free
// runs 1, 3. A loop over a list must take next before it acquires or releases a row.
void rebuild(PlayerRoster* r)
{
    r->used = RosterList{};
    r->free = RosterList{};
    for (int32_t i = 0; i < r->rows; ++i) {
        RosterRow* row = &r->row[i];
        RosterList& l = row->inUse ? r->used : r->free;
        row->prev = l.last;
        row->next = nullptr;
        if (l.last)
            l.last->next = row;
        else
            l.first = row;
        l.last = row;
        ++l.count;
    }
}
void clearRow(RosterRow* row, uint8_t inUse)
{
    row->inUse = inUse;
    row->name[0] = row->clan[0] = 0;
    row->object = nullptr;
    row->countdown = 0;
    row->team = 0;
    row->person = -1;
    // Has to come last, as it sorts the row by the inUse value set above.
    rebuild(row->roster);
}
void copyCut(char* to, int32_t width, const char* from)
{
    // One byte is kept for the terminator: width 8 holds 7 characters, width 1 none.
    int32_t n = 0;
    if (from)
        for (; n < width - 1 && from[n]; ++n)
            to[n] = from[n];
    to[n] = 0;
}
} // namespace

PlayerRoster* roster_Create(int32_t rows, int32_t nameWidth, int32_t clanWidth)
{
    rows = rows < 1 ? 1 : rows;
    nameWidth = nameWidth < 1 ? 1 : nameWidth;
    clanWidth = clanWidth < 1 ? 1 : clanWidth;
    auto* r = new (std::nothrow) PlayerRoster{};
    if (!r)
        return nullptr;
    const size_t texts = static_cast<size_t>(rows) * static_cast<size_t>(nameWidth + clanWidth);
    // Zeroed memory makes every row free and every text empty. With widths 16 and 8, the name of
    // row 2 starts 48 bytes into the texts.
    r->row = static_cast<RosterRow*>(std::calloc(1, sizeof(RosterRow) * static_cast<size_t>(rows) + texts));
    if (!r->row) {
        delete r;
        return nullptr;
    }
    r->rows = rows;
    r->nameWidth = nameWidth;
    r->clanWidth = clanWidth;
    char* text = reinterpret_cast<char*>(r->row + rows);
    for (int32_t i = 0; i < rows; ++i) {
        RosterRow& row = r->row[i];
        row.roster = r;
        row.index = i;
        row.person = -1;
        row.name = text;
        text += nameWidth;
        row.clan = text;
        text += clanWidth;
    }
    rebuild(r);
    return r;
}

void roster_Free(PlayerRoster* roster)
{
    if (!roster)
        return;
    std::free(roster->row);
    delete roster;
}

RosterRow* roster_Acquire(PlayerRoster* roster, int32_t index)
{
    if (!roster || index < 0 || index >= roster->rows)
        return nullptr;
    RosterRow* row = &roster->row[index];
    // A row already in use keeps its name, object and countdown.
    if (!row->inUse)
        clearRow(row, 1);
    return row;
}

void roster_Release(RosterRow* row)
{
    if (row)
        clearRow(row, 0);
}

RosterRow* roster_Get(PlayerRoster* roster, int32_t index)
{
    if (!roster || index < 0 || index >= roster->rows || !roster->row[index].inUse)
        return nullptr;
    return &roster->row[index];
}

RosterRow* roster_FindObject(PlayerRoster* roster, const dcb* object)
{
    if (!roster || !object)
        return nullptr;
    for (RosterRow* r = roster->used.first; r; r = r->next)
        if (r->object == object)
            return r;
    return nullptr;
}

void roster_SetName(RosterRow* row, const char* name)
{
    if (row)
        copyCut(row->name, row->roster->nameWidth, name);
}
void roster_SetClan(RosterRow* row, const char* clan)
{
    if (row)
        copyCut(row->clan, row->roster->clanWidth, clan);
}

void roster_CountDown(PlayerRoster* roster)
{
    if (!roster)
        return;
    // The test for 0 keeps the unsigned byte from wrapping to 255.
    for (RosterRow* r = roster->used.first; r; r = r->next)
        if (r->object && r->countdown)
            --r->countdown;
}
