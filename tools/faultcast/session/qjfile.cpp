/*
 * Gives disk files and memory buffers one kind of record with a length, a position and an end
 * flag. The family passed at opening supplies the record's memory and tags, and closing gives the
 * memory back to it. Reads, writes and seeks choose disk or buffer by the memory flag, move the
 * position and then refresh the end flag. The helpers for whole files and single lines are built
 * on these calls and close the record they open.
 */
#include "tools/faultcast/session/qjfile.h"

#include <climits>
#include <cstring>

#include "platform/files.h"
#include "tools/faultcast/session/qjmem.h"

namespace {

QJFILE s_static;

const QjFileFamily* libraryFamily()
{
    // Built on the first call, not at program start, so qjmem_Library is not called during static
    // initialisation.
    static const QjFileFamily family = {qjmem_Library(), "_QJFILE", "_QJFILE memory buffer", &s_static};
    return &family;
}

bool isOpen(const QJFILE* f) { return f && (f->flags & QJFILE_F_OPEN); }

// The flag depends on position and length alone, so whatever changes either must call this
// afterwards. A new empty file is at its end at once.
void updateEnd(QJFILE* f)
{
    if (f->position >= f->length)
        f->flags |= QJFILE_F_END;
    else
        f->flags &= ~QJFILE_F_END;
}

// Opens a disk file for the access bits; -1 on failure.
int openDisk(const char* name, uint32_t mode)
{
    const bool rd = mode & QJFILE_READ, wr = mode & QJFILE_WRITE;
    // Tested first, so a call without an access bit neither empties nor creates a file.
    if (!rd && !wr)
        return -1;
    const int access = rd && wr ? PLAT_OF_READWRITE : wr ? PLAT_OF_WRITE : PLAT_OF_READ;
    // The result is not needed: a missing file is left to the create step below.
    if (mode & QJFILE_TRUNCATE)
        qjfile_Truncate(name);
    int h = plat_FileOpen(name, access);
    if (h < 0 && (mode & QJFILE_CREATE)) {
        // Made empty, then opened again for the access asked for.
        const int c = plat_FileCreate(name);
        if (c < 0)
            return -1;
        plat_FileClose(c);
        h = plat_FileOpen(name, access);
    }
    return h;
}

} // namespace

QJFILE* qjfile_OpenIn(const QjFileFamily* family, const char* name, uint32_t mode)
{
    if (!family)
        return nullptr;
    // Refused before the disk is touched, so a busy static record does not cost a file its
    // contents through TRUNCATE.
    if ((mode & QJFILE_STATIC) && (family->staticRecord->flags & QJFILE_F_OPEN))
        return nullptr;
    int handle = -1;
    int32_t length = 0;
    if (!(mode & QJFILE_MEMORY)) {
        if (!name)
            return nullptr;
        handle = openDisk(name, mode);
        if (handle < 0)
            return nullptr;
        // The length is where a seek to the end lands; the handle then goes back to the start to
        // agree with position 0.
        const int32_t end = plat_FileSeek(handle, 0, PLAT_SEEK_END);
        if (end < 0 || plat_FileSeek(handle, 0, PLAT_SEEK_SET) != 0) {
            plat_FileClose(handle);
            return nullptr;
        }
        length = end;
    }
    QJFILE* f;
    if (mode & QJFILE_STATIC) {
        f = family->staticRecord;
    } else {
        f = (QJFILE*)qjmem_FamilyAlloc(family->mem, (int32_t)sizeof(QJFILE), QJMEM_ZERO, family->recordTag);
        if (!f) {
            // A memory file has handle -1 and nothing to close.
            if (handle >= 0)
                plat_FileClose(handle);
            return nullptr;
        }
    }
    // Every field is set, because the static record does not come zeroed from the allocator as the
    // others do.
    f->handle = handle;
    f->flags = QJFILE_F_OPEN;
    if (mode & QJFILE_MEMORY)
        f->flags |= QJFILE_F_MEMORY;
    if (mode & QJFILE_STATIC)
        f->flags |= QJFILE_F_STATIC;
    f->length = length;
    f->position = 0;
    f->buffer = nullptr;
    f->capacity = 0;
    f->family = family;
    updateEnd(f);
    return f;
}

QJFILE* qjfile_Open(const char* name, uint32_t mode) { return qjfile_OpenIn(libraryFamily(), name, mode); }

int32_t qjfile_Close(QJFILE* f)
{
    if (!isOpen(f))
        return -1;
    if (f->flags & QJFILE_F_MEMORY) {
        qjmem_FamilyFree(f->family->mem, f->buffer);
        f->buffer = nullptr;
        f->capacity = 0;
    } else if (plat_FileClose(f->handle) != 0) {
        return -1;
    }
    // The static record is not an allocated block, so it is cleared, not freed; its zero flags let
    // the next open take it.
    if (f->flags & QJFILE_F_STATIC)
        std::memset(f, 0, sizeof *f);
    else
        qjmem_FamilyFree(f->family->mem, f);
    return 0;
}

int32_t qjfile_Read(QJFILE* f, void* buffer, int32_t count)
{
    if (!isOpen(f) || (!buffer && count > 0))
        return -1;
    if (count < 0)
        count = 0;
    int32_t n = 0;
    if (f->flags & QJFILE_F_MEMORY) {
        const int32_t held = f->length < f->capacity ? f->length : f->capacity;
        // After a seek the position may lie past the held bytes, and then nothing is read. With
        // length 10 and position 8, a request for 5 bytes gives 2.
        if (f->buffer && f->position < held) {
            n = held - f->position;
            if (n > count)
                n = count;
            std::memcpy(buffer, f->buffer + f->position, (size_t)n);
        }
    } else if (count > 0) {
        n = plat_FileRead(f->handle, buffer, (uint32_t)count);
        if (n < 0)
            return -1;
    }
    f->position += n;
    updateEnd(f);
    return n;
}

int32_t qjfile_Write(QJFILE* f, const void* data, int32_t count)
{
    if (!isOpen(f))
        return -1;
    if (count < 0)
        count = 0;
    if (count > 0 && !data)
        return -1;
    // Compared by subtraction, because position + count could itself overflow.
    if (f->position > INT32_MAX - count)
        return -1;
    const int32_t end = f->position + count;
    int32_t n = count;
    if (f->flags & QJFILE_F_MEMORY) {
        if (end > f->capacity) {
            // Steps of 512 until the end fits: capacity 512 and end 1100 give 1024, then 1536. The
            // sum is 64 bits wide so that it can pass INT32_MAX and be refused below.
            int64_t cap = (int64_t)f->capacity + 512;
            while (cap < end)
                cap += 512;
            if (cap > INT32_MAX || qjfile_SetCapacity(f, (int32_t)cap) != 0)
                return -1;
        }
        // A gap left by seeking past the length reads as zeros, since the buffer is allocated
        // zeroed.
        if (count > 0)
            std::memcpy(f->buffer + f->position, data, (size_t)count);
    } else if (count > 0) {
        n = plat_FileWrite(f->handle, data, (uint32_t)count);
        if (n < 0)
            return -1;
    }
    // Moves by what was written, which for a disk file may be less than count.
    f->position += n;
    // Overwriting inside the file leaves the length alone; only writing past it makes it grow.
    if (f->position > f->length)
        f->length = f->position;
    updateEnd(f);
    return n;
}

int32_t qjfile_WriteLine(QJFILE* f, const char* text)
{
    if (!isOpen(f))
        return -1;
    const size_t len = text ? std::strlen(text) : 0;
    // Leaves room for CR LF, so the returned sum fits: "ab" gives 4. No text at all writes an
    // empty line.
    if (len > (size_t)INT32_MAX - 2)
        return -1;
    const int32_t a = qjfile_Write(f, text, (int32_t)len);
    if (a != (int32_t)len)
        return -1;
    const int32_t b = qjfile_Write(f, "\r\n", 2);
    return b == 2 ? a + b : -1;
}

int32_t qjfile_Seek(QJFILE* f, int32_t offset, int32_t origin)
{
    if (!isOpen(f) || origin < 0 || origin > 2)
        return -1;
    if (f->flags & QJFILE_F_MEMORY) {
        // Worked out in 64 bits and then clamped: position 5 with offset -9 ends at 0, and a sum
        // too large ends at INT32_MAX.
        const int64_t base = origin == 0 ? 0 : origin == 1 ? f->position : f->length;
        int64_t p = base + offset;
        if (p < 0)
            p = 0;
        if (p > INT32_MAX)
            p = INT32_MAX;
        f->position = (int32_t)p;
    } else {
        const int32_t p = plat_FileSeek(f->handle, offset, origin);
        if (p < 0)
            return -1;
        f->position = p;
    }
    updateEnd(f);
    return f->position;
}

int32_t qjfile_Size(const QJFILE* f) { return isOpen(f) ? f->length : -1; }

int32_t qjfile_SetCapacity(QJFILE* f, int32_t capacity)
{
    if (!isOpen(f) || !(f->flags & QJFILE_F_MEMORY) || capacity < 0)
        return -1;
    if (capacity == f->capacity)
        return 0;
    uint8_t* grown = nullptr;
    if (capacity > 0) {
        // The new block is obtained before the old one is released, so a failed allocation leaves
        // the file as it was.
        grown = (uint8_t*)qjmem_FamilyAlloc(f->family->mem, capacity, QJMEM_ZERO, f->family->bufferTag);
        if (!grown)
            return -1;
        if (f->buffer)
            std::memcpy(grown, f->buffer, (size_t)(capacity < f->capacity ? capacity : f->capacity));
    }
    // Capacity 0 comes here with no new block, which leaves the record without a buffer.
    qjmem_FamilyFree(f->family->mem, f->buffer);
    f->buffer = grown;
    f->capacity = capacity;
    // Bytes past the buffer are gone: the length may not claim them.
    if (f->length > capacity)
        f->length = capacity;
    updateEnd(f);
    return 0;
}

char* qjfile_LoadWhole(const char* name, int32_t* size)
{
    QJFILE* f = qjfile_Open(name, QJFILE_READ);
    if (!f)
        return nullptr;
    const int32_t length = f->length;
    // One byte more than the file for the closing zero; a length of INT32_MAX would overflow that
    // sum.
    char* data = length < INT32_MAX ? (char*)qjmem_Alloc(length + 1, 0, "_QJFILE buffer") : nullptr;
    if (!data) {
        qjfile_Close(f);
        return nullptr;
    }
    int32_t got = 0;
    // A read may return less than asked, so it repeats until all is there. An early end or an
    // error leaves got short, and the caller gets none instead of a part.
    while (got < length) {
        const int32_t n = qjfile_Read(f, data + got, length - got);
        if (n <= 0)
            break;
        got += n;
    }
    qjfile_Close(f);
    if (got != length) {
        qjmem_Free(data);
        return nullptr;
    }
    data[length] = 0;
    // Counts the closing zero too: a file of 10 bytes reports 11.
    if (size)
        *size = length + 1;
    return data;
}

int32_t qjfile_Exists(const char* name)
{
    if (!name)
        return 0;
    PlatFindData fd;
    const int s = plat_FindFirst(name, &fd);
    if (s < 0)
        return 0;
    // Taken before the next search call, which writes into the same fd.
    const bool folder = fd.isFolder != 0;
    const bool second = plat_FindNext(s, &fd) != 0;
    plat_FindClose(s);
    return !second && !folder ? 1 : 0;
}

int32_t qjfile_AppendLine(const char* name, const char* text)
{
    QJFILE* f = qjfile_Open(name, QJFILE_CREATE | QJFILE_WRITE);
    if (!f)
        return -1;
    // A new record stands at position 0, where the line would overwrite the start of the file.
    int32_t rc = qjfile_Seek(f, 0, 2) < 0 ? -1 : 0;
    if (rc == 0 && qjfile_WriteLine(f, text) < 0)
        rc = -1;
    // Closed even after a failed write, and a failed close also fails the call.
    if (qjfile_Close(f) != 0)
        rc = -1;
    return rc;
}

int32_t qjfile_Delete(const char* name) { return name && plat_FileDelete(name) == 0 ? 0 : -1; }

int32_t qjfile_Truncate(const char* name)
{
    // Needed because plat_FileCreate would make a missing file instead of failing.
    if (!qjfile_Exists(name))
        return -1;
    const int h = plat_FileCreate(name);
    if (h < 0)
        return -1;
    plat_FileClose(h);
    return 0;
}
