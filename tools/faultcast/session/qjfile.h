#pragma once
// File records over disk files or memory, for the session library and the error-report
// tool (two families of one design: the library's "_QJFILE" records here, the tool's
// in tools/faultcast/toolfile). Names are matched without regard to case, as the
// platform's files are. Application thread only.
#include <cstdint>

struct QjMemFamily;
struct QJFILE;

// Open mode bits.
enum : uint32_t {
    QJFILE_MEMORY = 1, // a memory file: no disk file, the name is not used
    QJFILE_CREATE = 2, // create the file when it does not exist
    QJFILE_READ = 4,   // at least one of READ and WRITE for a disk file
    QJFILE_WRITE = 8,
    QJFILE_SHARED = 16,   // others may read and write meanwhile (files here are never locked)
    QJFILE_STATIC = 32,   // use the family's one static record (one open at a time)
    QJFILE_TRUNCATE = 64, // empty an existing file first
};

// Record flags.
enum : uint32_t { QJFILE_F_OPEN = 1, QJFILE_F_MEMORY = 2, QJFILE_F_END = 4, QJFILE_F_STATIC = 8 };

// A family: where its blocks come from, the tags of its records and memory buffers,
// and its static record.
struct QjFileFamily {
    QjMemFamily* mem;
    const char* recordTag;
    const char* bufferTag;
    QJFILE* staticRecord;
};

struct QJFILE {
    int32_t handle;   // disk file; -1 for none
    uint32_t flags;   // QJFILE_F_*
    int32_t length;   // bytes
    int32_t position; // may stand past the length
    uint8_t* buffer;  // a memory file's bytes (none until written)
    int32_t capacity; // size of that buffer
    const QjFileFamily* family;
};

// A new open record of the library family, or none (missing file without CREATE, no
// access bit for a disk file, the static record in use, a system failure).
[[nodiscard]] QJFILE* qjfile_Open(const char* name, uint32_t mode);
// The same for any family.
[[nodiscard]] QJFILE* qjfile_OpenIn(const QjFileFamily* family, const char* name, uint32_t mode);
// Closes and releases the record: 0; -1 for no record or when the handle would not
// close (the record is then kept).
int32_t qjfile_Close(QJFILE* f);
// Bytes read (0 at the end), or -1; the position moves by what was read.
int32_t qjfile_Read(QJFILE* f, void* buffer, int32_t count);
// Bytes written (a negative count writes nothing), or -1; a memory file grows its
// buffer by steps of 512 bytes.
int32_t qjfile_Write(QJFILE* f, const void* data, int32_t count);
// Writes text and CR LF; the bytes written, or -1.
int32_t qjfile_WriteLine(QJFILE* f, const char* text);
// Moves to offset from the start (0), the position (1) or the end (2), never below 0;
// the new position, or -1 for a bad origin or record or a failed disk seek.
int32_t qjfile_Seek(QJFILE* f, int32_t offset, int32_t origin);
// The length, or -1.
int32_t qjfile_Size(const QJFILE* f);
// Resizes a memory file's buffer, keeping what fits and zero behind; 0 releases it.
// A length beyond the new capacity is cut to it. 0, or -1.
int32_t qjfile_SetCapacity(QJFILE* f, int32_t capacity);

// The whole file and a terminating zero in a new block "_QJFILE buffer" (free with
// qjmem_Free); *size (may be none) = length + 1. None on failure.
[[nodiscard]] char* qjfile_LoadWhole(const char* name, int32_t* size);
// 1 when the name (a pattern may hold * and ?) matches exactly one entry and that is
// not a folder; else 0.
int32_t qjfile_Exists(const char* name);
// Opens (creating it when needed), writes text and CR LF at the end, closes; 0 or -1.
int32_t qjfile_AppendLine(const char* name, const char* text);
// 0, or -1 when the file is not there or cannot be deleted.
int32_t qjfile_Delete(const char* name);
// Empties an existing file; 0, or -1 when it does not exist or cannot be opened.
int32_t qjfile_Truncate(const char* name);
