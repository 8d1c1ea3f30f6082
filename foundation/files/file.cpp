/*
 * Serves named files from loose files on disk or from the archives in the slots, behind one set of
 * calls. Opening picks the source by the search order and records it in the shared state; reads,
 * seeks and the close then follow that record to the platform file or to the archive. The
 * whole-file, block and size calls run the same search with a handle of their own and leave a
 * loose current file alone. The state is global and unlocked, and the slots only point to
 * archives, which are opened and freed elsewhere.
 */
#include "foundation/files/file.h"

#include "foundation/files/pff.h"
#include "foundation/memory/mem.h"
#include "platform/files.h"

#include <cstdio>

namespace {

struct FileState {
    int32_t handle = -1; // current loose file
    // Written only by whole-file loads that succeed, so a failed load leaves the earlier size
    // here.
    uint32_t lastSize = 0;
    uint32_t looseFirst = 0;
    // Result of the last loose open that was tried; a search that skips the loose step leaves it
    // as it was.
    bool failed = false;
    PffArchive* slot[FILE_ARCHIVE_SLOTS] = {};
    int32_t slotsUsed = 0;
    bool inArchive = false; // the current file is an entry of slotArchive
    int32_t slotIndex = 0;
    PffArchive* slotArchive = nullptr;
};

FileState g_file;
uint32_t g_logOn = 0;
bool g_logFirst = true;

const char kLogName[] = "_filelog.txt";

void recountSlots()
{
    // Counted afresh instead of adjusted, so replacing an archive or clearing an empty slot cannot
    // put the count out.
    g_file.slotsUsed = 0;
    for (PffArchive* a : g_file.slot)
        if (a)
            ++g_file.slotsUsed;
}

// Drops the current file, closing a loose one that was left open.
void dropCurrent()
{
    // Only a loose file has a handle to close here. An archive entry is read through its archive's
    // handle, which must stay open for the other entries.
    if (g_file.handle >= 0)
        plat_FileClose(g_file.handle);
    g_file.handle = -1;
    g_file.inArchive = false;
    g_file.slotArchive = nullptr;
}

// With no archive in use, loose files are the only source and are tried whatever the flag says.
bool tryLooseFirst() { return g_file.looseFirst || g_file.slotsUsed == 0; }

// Step 1 of the search order: opens the loose file when it is to be tried.
int32_t openLoose(const char* name)
{
    if (!tryLooseFirst())
        return -1;
    int32_t h = plat_FileOpen(name, PLAT_OF_READ);
    g_file.failed = h < 0;
    return h;
}

// Step 2: the first slot whose archive holds the name, or null.
PffArchive* findArchive(const char* name, int32_t* slotOut)
{
    for (int32_t i = 0; i < FILE_ARCHIVE_SLOTS; ++i) {
        PffArchive* a = g_file.slot[i];
        // Asks with pff_FileExists because that leaves the archive's current entry alone, so a
        // search does not disturb an entry being read.
        if (a && pff_FileExists(name, a)) {
            if (slotOut)
                *slotOut = i;
            return a;
        }
    }
    return nullptr;
}

// Size of an open loose file, -1 past what the 32-bit interface can carry.
int32_t looseSize(int32_t h)
{
    int64_t size = plat_FileSize(h);
    // A size above INT32_MAX becomes -1 instead of wrapping to a wrong value; file_LoadFileEx then
    // gives null.
    return size < 0 || size > INT32_MAX ? -1 : static_cast<int32_t>(size);
}

} // namespace

int32_t file_Init()
{
    // Must come before the reset, which would otherwise forget an open handle. The archives in the
    // slots are forgotten too, but not closed.
    dropCurrent();
    g_file = FileState{};
    g_logFirst = true; // once a run in the game: the next log line starts a fresh log
    return 0;
}

void file_EnableLog(uint32_t on) { g_logOn = on; }

uint32_t file_SetLooseFirst(uint32_t on)
{
    uint32_t old = g_file.looseFirst;
    g_file.looseFirst = on;
    return old;
}

void file_SetArchiveSlot(int32_t slot, PffArchive* archive)
{
    if (slot < 0 || slot >= FILE_ARCHIVE_SLOTS)
        return;
    // When the archive behind the current entry leaves its slot, the entry is dropped with it,
    // since pff_Close frees the archive right after and a later read would follow a dead pointer.
    // Setting the same archive again keeps the entry open.
    if (g_file.inArchive && g_file.slotArchive == g_file.slot[slot] && archive != g_file.slot[slot]) {
        g_file.inArchive = false;
        g_file.slotArchive = nullptr;
    }
    g_file.slot[slot] = archive;
    recountSlots();
}

PffArchive* file_GetArchiveSlot(int32_t slot)
{
    if (slot < 0 || slot >= FILE_ARCHIVE_SLOTS)
        return nullptr;
    return g_file.slot[slot];
}

int32_t file_OpenEx(const char* name)
{
    if (!name)
        return -1;
    // Dropped before the search, so after a failed open there is no current file and the previous
    // one is closed.
    dropCurrent();
    int32_t h = openLoose(name);
    if (h >= 0) {
        g_file.handle = h;
        // Only loose files are logged here; the pff calls log their own entries.
        file_LogLoad(name, 0);
        return h;
    }
    int32_t slot = 0;
    if (PffArchive* a = findArchive(name, &slot)) {
        if (pff_OpenFile(name, a)) {
            g_file.inArchive = true;
            g_file.slotIndex = slot;
            // Later reads use this pointer and not the slot number.
            g_file.slotArchive = a;
            return 1;
        }
    }
    return -1;
}

int32_t file_Read(void* buffer, uint32_t count)
{
    if (g_file.inArchive)
        return pff_Read(buffer, count, g_file.slotArchive);
    return plat_FileRead(g_file.handle, buffer, count);
}

int32_t file_Seek(int32_t offset, int32_t origin)
{
    if (g_file.inArchive)
        return pff_Seek(offset, origin, g_file.slotArchive);
    return plat_FileSeek(g_file.handle, offset, origin);
}

int32_t file_Close()
{
    if (g_file.inArchive) {
        g_file.inArchive = false;
        g_file.slotArchive = nullptr;
        return 0;
    }
    int32_t r = plat_FileClose(g_file.handle);
    // Cleared even when the close fails, so that dropCurrent does not close the same number again
    // later.
    g_file.handle = -1;
    return r;
}

int32_t file_Exists(const char* name)
{
    if (!name)
        return 0;
    if (tryLooseFirst()) {
        int32_t h = plat_FileOpen(name, PLAT_OF_READ);
        g_file.failed = h < 0;
        // The probe handle is closed at once and never becomes the current file.
        if (h >= 0) {
            plat_FileClose(h);
            return 1;
        }
    }
    return findArchive(name, nullptr) ? 1 : 0;
}

int32_t file_FileSizeEx(const char* name)
{
    if (!name)
        return -1;
    int32_t h = openLoose(name);
    if (h >= 0) {
        int32_t size = looseSize(h);
        plat_FileClose(h);
        file_LogLoad(name, 0);
        return size;
    }
    if (PffArchive* a = findArchive(name, nullptr))
        return pff_FileSize(name, a);
    return -1;
}

void* file_LoadFileEx(const char* name)
{
    if (!name)
        return nullptr;
    int32_t h = openLoose(name);
    if (h >= 0) {
        int32_t size = looseSize(h);
        // Size 0 still asks for a block, so an empty file can be told from a missing one; only the
        // read is skipped.
        void* block = size >= 0 ? mem_GetMemEx(static_cast<uint32_t>(size), 4, 0, "LOADED FILE") : nullptr;
        if (block && size > 0 && plat_FileReadAt(h, block, static_cast<uint32_t>(size), 0) != size) {
            mem_FreeMem(block);
            block = nullptr;
        }
        plat_FileClose(h);
        if (!block)
            return nullptr;
        g_file.lastSize = static_cast<uint32_t>(size);
        file_LogLoad(name, 0);
        return block;
    }
    if (PffArchive* a = findArchive(name, nullptr)) {
        void* block = pff_LoadFile(name, a);
        // pff_LoadFile made the loaded entry current, so its size is the number of bytes in the
        // block.
        if (block && a->current)
            g_file.lastSize = a->current->dataSize;
        return block;
    }
    return nullptr;
}

uint32_t file_GetLastSize() { return g_file.lastSize; }

int32_t file_RawLoaderEx(const char* name, void* buffer)
{
    if (!name)
        return -1;
    int32_t h = openLoose(name);
    if (h >= 0) {
        int32_t size = looseSize(h);
        // With a null buffer the call just measures the file; a short read turns the result into
        // -1.
        if (size > 0 && buffer && plat_FileReadAt(h, buffer, static_cast<uint32_t>(size), 0) != size)
            size = -1;
        plat_FileClose(h);
        file_LogLoad(name, 0);
        return size;
    }
    if (PffArchive* a = findArchive(name, nullptr))
        return pff_RawLoader(name, buffer, a);
    return -1;
}

int32_t file_RawLoadBlockEx(const char* name, void* buffer, int32_t offset, uint32_t count)
{
    if (!name)
        return -1;
    int32_t h = openLoose(name);
    if (h >= 0) {
        // A negative offset is turned away before the platform call; the count is not cut here.
        int32_t n = offset < 0 ? -1 : plat_FileReadAt(h, buffer, count, offset);
        plat_FileClose(h);
        file_LogLoad(name, 0);
        return n;
    }
    if (PffArchive* a = findArchive(name, nullptr))
        return pff_RawLoadBlock(name, buffer, offset, count, a);
    return -1;
}

int32_t file_Create(const char* name)
{
    dropCurrent();
    g_file.handle = name ? plat_FileCreate(name) : -1;
    return g_file.handle;
}

int32_t file_RawExists(const char* name)
{
    int32_t h = name ? plat_FileOpen(name, PLAT_OF_READ) : -1;
    g_file.failed = h < 0;
    if (h < 0)
        return 0;
    plat_FileClose(h);
    return 1;
}

int32_t file_RawOpen(const char* name)
{
    // The previous file is closed even when the new name is null or cannot be opened.
    dropCurrent();
    int32_t h = name ? plat_FileOpen(name, PLAT_OF_READ) : -1;
    g_file.failed = h < 0;
    g_file.handle = h;
    if (h >= 0)
        file_LogLoad(name, 0);
    return h;
}

int32_t file_RawRead(void* buffer, uint32_t count) { return plat_FileRead(g_file.handle, buffer, count); }

int32_t file_RawWrite(const void* buffer, uint32_t count) { return plat_FileWrite(g_file.handle, buffer, count); }

int32_t file_RawSeek(int32_t offset, int32_t origin) { return plat_FileSeek(g_file.handle, offset, origin); }

int32_t file_RawClose()
{
    int32_t r = plat_FileClose(g_file.handle);
    g_file.handle = -1;
    return r;
}

uint32_t file_LastOpenFailed() { return g_file.failed ? 1 : 0; }

void file_LogLoad(const char* name, uint32_t fromArchive)
{
    if (!g_logOn)
        return;
    // The old log is deleted at the first line written, not when logging is switched on, so a run
    // that logs nothing leaves it in place.
    if (g_logFirst) {
        g_logFirst = false;
        plat_FileDelete(kLogName);
    }
    // Opened and closed for each line, so the lines already written survive if the program stops
    // early.
    FILE* f = plat_FileOpenStream(kLogName, "ab");
    if (!f)
        return;
    std::fprintf(f, fromArchive ? "PFF LOADED FILE: %s\n" : "LOADED FILE: %s\n", name ? name : "");
    std::fclose(f);
}
