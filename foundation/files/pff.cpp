/*
 * Mounts PFF archives and reads their entries. Opening checks the header and directory against the
 * file's size, then upper-cases and sorts the names so that lookups can use a binary search. An
 * operation that opens, loads or measures makes its entry the archive's current one, and
 * sequential reads and seeks work on that entry and a position, so each archive has one reading
 * place shared by its callers. The two archives mounted by name also go into file slots 0 and 1,
 * and closing an archive takes it out of the slots before it is freed.
 */
#include "foundation/files/pff.h"

#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/errlog.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The archives mounted by pff_OpenArchives. They are owned here; the file slots hold plain copies
// of the pointers.
PffArchive* g_first = nullptr;
PffArchive* g_second = nullptr;
// Why the last mount failed, for the caller to tell; "" after a success.
char g_failure[1200] = "";
// True when the file was not there at all, as opposed to damaged or not openable. mountFrom uses
// it to choose which of two failures to tell.
bool g_failureMissing = false;

void setFailure(bool missing, const char* format, const char* path, const char* why = "")
{
    // A format with a single %s ignores the extra argument, and a long path is cut to fit the
    // buffer.
    std::snprintf(g_failure, sizeof g_failure, format, path, why);
    g_failureMissing = missing;
}

// Changes ASCII letters only, so the result does not depend on the locale.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The caller's name as the directory holds it: cut, upper-cased, no trailing blanks.
void lookupKey(const char* name, char* key)
{
    // For example "map1.bms  " becomes "MAP1.BMS". The buffer must hold PFF_LOOKUP_MAX characters
    // and the NUL.
    uint32_t n = 0;
    for (; name[n] && n < PFF_LOOKUP_MAX; ++n)
        key[n] = upperAscii(name[n]);
    while (n > 0 && key[n - 1] == ' ')
        --n;
    key[n] = 0;
}

// Binary search of the sorted directory; sets lastFailed and nothing else.
PffEntry* find(const char* name, PffArchive* archive)
{
    if (!archive)
        return nullptr;
    // Set before the first exit, so a null name counts as a failed lookup too; only a match clears
    // it.
    archive->lastFailed = 1;
    if (!name)
        return nullptr;
    char key[PFF_LOOKUP_MAX + 1];
    lookupKey(name, key);
    uint32_t lo = 0, hi = archive->header.entryCount;
    // The match, if there is one, lies in lo up to but not including hi. With 5 entries the first
    // probe is 2; a key that sorts later moves lo to 3 and the next probe is 4. An empty directory
    // never enters the loop.
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        int c = pff_CompareNames(archive->entries[mid].name, key);
        if (c == 0) {
            archive->lastFailed = 0;
            return &archive->entries[mid];
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

// A lookup of the operations that open, load or measure: the entry found
// becomes current (none when not found).
PffEntry* lookup(const char* name, PffArchive* archive)
{
    PffEntry* e = find(name, archive);
    // A miss clears the current entry as well, so a pff_Read after it gives -1 and not bytes of
    // the entry before.
    if (archive)
        archive->current = e;
    return e;
}

// Reads the whole entry as stored; false on a short read.
bool readEntry(const PffArchive* archive, const PffEntry* e, void* buffer)
{
    // An empty entry has nothing to read and counts as read in full.
    if (e->dataSize == 0)
        return true;
    return plat_FileReadAt(archive->handle, buffer, e->dataSize, e->dataOffset) == static_cast<int32_t>(e->dataSize);
}

void freeArchive(PffArchive* a)
{
    if (a->handle >= 0)
        plat_FileClose(a->handle);
    // The entries go first because their pointer lives in the block freed last. They are null for
    // an empty archive or a mount that failed early.
    if (a->entries)
        mem_FreeMemAux2(a->entries);
    mem_FreeMemAux2(a);
}

// An archive being mounted: closed and freed unless it is handed out.
struct ArchiveFree {
    void operator()(PffArchive* a) const { freeArchive(a); }
};
using ArchiveOwner = std::unique_ptr<PffArchive, ArchiveFree>;

PffArchive* refuse(const char* path, const char* why)
{
    // Returns null so that pff_Open can log, record and give up in one statement; the owner there
    // then frees the half-mounted archive.
    errlog_Printf("pff_Open(): Damaged archive %s: %s", path, why);
    setFailure(false, "%s is damaged: %s", path, why);
    return nullptr;
}

// Reads and checks the directory into a->entries.
const char* readDirectory(PffArchive* a)
{
    // Gives null when the directory is good, else the reason as text for refuse. The caller has
    // already checked the record size and that the directory lies within the file.
    const PffHeader& h = a->header;
    const uint64_t stride = h.recordSize;
    uint8_t chunk[8192];
    // Records may be longer or shorter than the known layout: longer ones are cut to it, and the
    // missing fields of shorter ones stay 0 from the cleared slot below.
    const uint32_t keep = std::min(h.recordSize, PFF_RECORD_SIZE);
    // Records of 32 bytes would come 256 to a read. One larger than the chunk is read singly, and
    // then only its first bytes. The count is at least 1, so the loop moves on.
    const uint32_t perChunk = stride <= sizeof chunk ? static_cast<uint32_t>(sizeof chunk / stride) : 1;
    for (uint32_t i = 0; i < h.entryCount;) {
        uint32_t n = std::min(perChunk, h.entryCount - i);
        uint64_t at = h.directoryOffset + stride * i;
        uint32_t want = stride <= sizeof chunk ? static_cast<uint32_t>(stride * n) : keep;
        if (plat_FileReadAt(a->handle, chunk, want, static_cast<int64_t>(at)) != static_cast<int32_t>(want))
            return "directory cannot be read";
        for (uint32_t r = 0; r < n; ++r) {
            uint8_t slot[PFF_RECORD_SIZE] = {};
            std::memcpy(slot, chunk + (stride <= sizeof chunk ? stride * r : 0), keep);
            PffEntry& e = a->entries[i + r];
            std::memset(&e, 0, sizeof e);
            e.flags = bytes_GetU32(slot);
            e.dataOffset = bytes_GetU32(slot + 4);
            e.dataSize = bytes_GetU32(slot + 8);
            e.word12 = bytes_GetU32(slot + 12);
            // A name that fills its slot has no NUL of its own; e.name ends one later.
            std::memcpy(e.name, slot + 16, PFF_NAME_SIZE);
            e.name[PFF_NAME_SIZE] = 0;
            // Stored names get the same upper-casing as lookup keys, since they are compared byte
            // by byte.
            for (char* c = e.name; *c; ++c)
                *c = upperAscii(*c);
            // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
            // pass. Later reads rely on this check.
            if (static_cast<uint64_t>(e.dataOffset) + e.dataSize > a->fileSize)
                return "entry passes the end of the file";
        }
        i += n;
    }
    return nullptr;
}

PffArchive* mountFrom(const char* name, const char* folder)
{
    if (PffArchive* a = pff_Open(name))
        return a;
    if (!folder)
        return nullptr;
    char path[512];
    int n = std::snprintf(path, sizeof path, "%s\\%s", folder, name);
    // A path that does not fit is not tried, and the failure text of the first attempt stays.
    if (n < 0 || n >= static_cast<int>(sizeof path))
        return nullptr;
    // A damaged archive here says more than a missing one in the other folder.
    char first[sizeof g_failure];
    const bool firstMissing = g_failureMissing;
    // Copied because the second pff_Open writes its own result over it.
    std::memcpy(first, g_failure, sizeof first);
    PffArchive* a = pff_Open(path);
    if (!a && g_failureMissing) {
        // With both missing, the text names both places. With the first damaged and the second
        // missing, the first text comes back. If the second is there but fails, its own text
        // stands and this block is skipped.
        if (firstMissing)
            setFailure(true, "%s is missing: neither here nor as %s", name, path);
        else
            std::memcpy(g_failure, first, sizeof first);
        g_failureMissing = g_failureMissing && firstMissing;
    }
    return a;
}

// Mounts name into the file slot in place of what keep held; false when it
// cannot be mounted (keep is then left as it was).
bool mountInto(const char* name, const char* folder, PffArchive*& keep, int32_t slot)
{
    // The new archive is mounted before the old one is closed, so a failure leaves the old one
    // working; for a moment both are open.
    PffArchive* a = mountFrom(name, folder);
    if (!a)
        return false;
    // Must come before keep is overwritten, or the new archive would be the one closed.
    pff_Close(keep);
    keep = a;
    file_SetArchiveSlot(slot, a);
    return true;
}

} // namespace

int pff_CompareNames(const char* a, const char* b)
{
    // Compared as unsigned bytes, so characters above 127 sort after ASCII whatever the sign of
    // char. Sorting and searching both use this order and must change together.
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

void pff_Unscramble(void* data, uint32_t length, uint32_t key)
{
    auto* p = static_cast<uint8_t*>(data);
    if (!p)
        return;
    for (uint32_t i = 0; i < length; ++i) {
        // The key turns left by 7 bits before each byte and its low byte is applied: key 1 gives
        // 0x80, then 0x00. The same call scrambles and unscrambles. The key depends on the
        // distance from the start, so data must be passed from an entry's first byte.
        key = key << 7 | key >> 25;
        p[i] ^= static_cast<uint8_t>(key);
    }
}

PffArchive* pff_Open(const char* path)
{
    if (!path)
        return nullptr;
    int32_t handle = plat_FileOpen(path, PLAT_OF_READ);
    if (handle < 0) {
        char host[1024];
        // A path that resolves belongs to a file that exists but would not open; otherwise it is
        // reported as missing.
        if (plat_ResolvePath(path, host, sizeof host))
            setFailure(false, "%s cannot be opened", path);
        else
            setFailure(true, "%s is missing", path);
        return nullptr;
    }
    auto* block = static_cast<PffArchive*>(mem_GetMemAux2Named(sizeof(PffArchive), "PFF STRUCT"));
    if (!block) {
        // Closed by hand, because the owner that would do it is created only further down.
        plat_FileClose(handle);
        setFailure(false, "%s cannot be mounted: no memory for it", path);
        return nullptr;
    }
    // The zeros end the path copied below and leave entries null, which freeArchive needs if the
    // mount fails early.
    std::memset(block, 0, sizeof *block);
    // From here on, each failing return closes the file and frees the memory through this owner.
    ArchiveOwner a(block);
    a->handle = handle;
    std::strncpy(a->path, path, sizeof a->path - 1);
    file_LogLoad(path, 0);

    int64_t size = plat_FileSize(handle);
    if (size < 0 || size > UINT32_MAX)
        return refuse(path, "file size out of range");
    a->fileSize = static_cast<uint32_t>(size);

    uint8_t raw[PFF_HEADER_SIZE];
    if (plat_FileReadAt(handle, raw, sizeof raw, 0) != static_cast<int32_t>(sizeof raw))
        return refuse(path, "header shorter than 20 bytes");
    PffHeader& h = a->header;
    h.headerSize = bytes_GetU32(raw);
    h.word4 = bytes_GetU32(raw + 4);
    h.entryCount = bytes_GetU32(raw + 8);
    h.recordSize = bytes_GetU32(raw + 12);
    h.directoryOffset = bytes_GetU32(raw + 16);
    if (h.headerSize < PFF_HEADER_SIZE || h.headerSize > a->fileSize)
        return refuse(path, "bad header size");
    if (h.recordSize < PFF_MIN_RECORD_SIZE)
        return refuse(path, "bad record size");
    // Multiplied in 64 bits: 0x10000000 records of 32 bytes would come to 0 in 32 bits and pass.
    if (static_cast<uint64_t>(h.directoryOffset) + static_cast<uint64_t>(h.entryCount) * h.recordSize > a->fileSize)
        return refuse(path, "directory passes the end of the file");

    // An archive without entries is valid; its entries stay null and lookups in it find nothing.
    if (h.entryCount) {
        uint64_t bytes = static_cast<uint64_t>(h.entryCount) * sizeof(PffEntry);
        // Entries in memory can take more room than their records in the file, so the size is
        // checked again. Too large a directory is left null and reported below as lack of memory.
        if (bytes <= UINT32_MAX)
            a->entries = static_cast<PffEntry*>(mem_GetMemAux2Named(static_cast<uint32_t>(bytes), "PFF ENTRIES"));
        if (!a->entries) {
            setFailure(false, "%s cannot be mounted: no memory for its directory", path);
            return nullptr;
        }
        if (const char* why = readDirectory(a.get()))
            return refuse(path, why);
        // find depends on this order. Among entries of equal name, which one a lookup meets is not
        // defined.
        std::sort(a->entries, a->entries + h.entryCount,
                  [](const PffEntry& x, const PffEntry& y) { return pff_CompareNames(x.name, y.name) < 0; });
    }
    a->lastFailed = 0;
    g_failure[0] = 0;
    g_failureMissing = false;
    // Hands the archive to the caller, who closes it with pff_Close.
    return a.release();
}

const char* pff_GetOpenFailure() { return g_failure; }

void pff_Close(PffArchive* archive)
{
    if (!archive)
        return;
    // The slots are cleared first, which also makes the file manager drop an entry open in this
    // archive. The loop goes on after a match, as one archive may sit in several slots.
    for (int32_t i = 0; i < FILE_ARCHIVE_SLOTS; ++i)
        if (file_GetArchiveSlot(i) == archive)
            file_SetArchiveSlot(i, nullptr);
    // Forgotten here, so that pff_CloseArchives does not free it a second time.
    if (g_first == archive)
        g_first = nullptr;
    if (g_second == archive)
        g_second = nullptr;
    freeArchive(archive);
}

// Leaves current alone, so that asking for another name does not disturb the
// entry being read.
int32_t pff_FileExists(const char* name, PffArchive* archive) { return find(name, archive) ? 1 : 0; }

int32_t pff_OpenFile(const char* name, PffArchive* archive)
{
    if (!lookup(name, archive))
        return 0;
    file_LogLoad(name, 1);
    // Reading starts at the entry's beginning, even when the same entry was already current and
    // partly read.
    archive->position = 0;
    return 1;
}

int32_t pff_Read(void* buffer, uint32_t count, PffArchive* archive)
{
    if (!archive || !archive->current)
        return -1;
    const PffEntry* e = archive->current;
    // The min keeps the subtraction from wrapping if the position is past the end. With size 100
    // and position 90, a request for 50 bytes gets 10.
    uint32_t left = e->dataSize - std::min(archive->position, e->dataSize);
    uint32_t n = std::min(count, left);
    if (n == 0)
        return 0;
    // Read at an absolute offset, so other reads through the same handle do not matter. The bytes
    // come as stored, without unscrambling.
    int32_t got = plat_FileReadAt(archive->handle, buffer, n, static_cast<int64_t>(e->dataOffset) + archive->position);
    if (got > 0)
        archive->position += static_cast<uint32_t>(got);
    return got;
}

int32_t pff_Seek(int32_t offset, int32_t origin, PffArchive* archive)
{
    if (!archive || !archive->current)
        return -1;
    int64_t base = origin == 1 ? archive->position : origin == 2 ? archive->current->dataSize : 0;
    // Held within the entry instead of failing: in one of 100 bytes, -150 from the end gives 0 and
    // +20 from the end gives 100.
    int64_t pos = std::clamp<int64_t>(base + offset, 0, archive->current->dataSize);
    archive->position = static_cast<uint32_t>(pos);
    return static_cast<int32_t>(pos);
}

void* pff_LoadFile(const char* name, PffArchive* archive)
{
    PffEntry* e = lookup(name, archive);
    if (!e)
        return nullptr;
    file_LogLoad(name, 1);
    void* block = mem_GetMemEx(e->dataSize, 4, 0, "PFF LOADED FILE");
    if (!block)
        return nullptr;
    if (!readEntry(archive, e, block)) {
        mem_FreeMem(block);
        return nullptr;
    }
    if (e->flags & PFF_FLAG_SCRAMBLED)
        pff_Unscramble(block, e->dataSize, PFF_ARCHIVE_KEY);
    // Left at the end, so a pff_Read after the load gives 0 until a seek or an open.
    archive->position = e->dataSize;
    return block;
}

int32_t pff_RawLoader(const char* name, void* buffer, PffArchive* archive)
{
    PffEntry* e = lookup(name, archive);
    // The size is also the result, so one above INT32_MAX cannot be told to the caller and is
    // refused.
    if (!e || e->dataSize > INT32_MAX)
        return -1;
    file_LogLoad(name, 1);
    // A null buffer skips the read and the unscrambling and just gives the size.
    if (buffer) {
        if (!readEntry(archive, e, buffer))
            return -1;
        if (e->flags & PFF_FLAG_SCRAMBLED)
            pff_Unscramble(buffer, e->dataSize, PFF_ARCHIVE_KEY);
    }
    archive->position = e->dataSize;
    return static_cast<int32_t>(e->dataSize);
}

int32_t pff_RawLoadBlock(const char* name, void* buffer, int32_t offset, uint32_t count, PffArchive* archive)
{
    PffEntry* e = lookup(name, archive);
    if (!e)
        return -1;
    file_LogLoad(name, 1);
    // An offset equal to the size is allowed and reads 0 bytes; past this test the subtraction
    // below cannot wrap.
    if (offset < 0 || static_cast<uint32_t>(offset) > e->dataSize)
        return -1;
    uint32_t n = std::min(count, e->dataSize - static_cast<uint32_t>(offset));
    if (n == 0)
        return 0;
    return plat_FileReadAt(archive->handle, buffer, n, static_cast<int64_t>(e->dataOffset) + offset);
}

int32_t pff_FileSize(const char* name, PffArchive* archive)
{
    PffEntry* e = lookup(name, archive);
    if (!e || e->dataSize > INT32_MAX)
        return -1;
    // Measuring is logged like a load and moves the archive's reading place to the end of this
    // entry.
    file_LogLoad(name, 1);
    archive->position = e->dataSize;
    return static_cast<int32_t>(e->dataSize);
}

int32_t pff_OpenArchives(const char* name, const char* secondName, const char* folder)
{
    if (!name)
        return 1;
    // Result 1 means the first archive failed and 2 the second. After a 2 the first stays mounted
    // in slot 0, and an earlier second archive stays as it was.
    if (!mountInto(name, folder, g_first, 0))
        return 1;
    if (secondName && !mountInto(secondName, folder, g_second, 1))
        return 2;
    return 0;
}

void pff_CloseArchives()
{
    // A null archive is passed over, so this may be called with one or none mounted.
    pff_Close(g_first);
    pff_Close(g_second);
    g_first = g_second = nullptr;
}
