#pragma once
// Loose files on the host file system. Data names are matched case-insensitively
// against each folder's entries (the data set was made on a file system that
// ignores case), and both '\' and '/' separate folders. A name that exists with
// its exact spelling is taken as it is, without a folder scan.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Open modes of plat_FileOpen.
enum : int { PLAT_OF_READ = 0, PLAT_OF_WRITE = 1, PLAT_OF_READWRITE = 2 };
// Seek origins: from the start, the current position, the end.
enum : int { PLAT_SEEK_SET = 0, PLAT_SEEK_CUR = 1, PLAT_SEEK_END = 2 };

// Opens an existing file; result: its handle (3 or more) or -1.
int plat_FileOpen(const char* name, int mode);
// Creates or truncates a file for writing; result: its handle or -1. An existing
// file of the same name in another case is reused, so no second spelling appears.
int plat_FileCreate(const char* name);
// Bytes read (0 at the end) or -1.
int32_t plat_FileRead(int handle, void* buffer, uint32_t count);
// Reads at an absolute offset without moving the position; bytes read or -1.
int32_t plat_FileReadAt(int handle, void* buffer, uint32_t count, int64_t offset);
// Bytes written or -1.
int32_t plat_FileWrite(int handle, const void* buffer, uint32_t count);
// New absolute position, or -1 (also for a position beyond 2 GB).
int32_t plat_FileSeek(int handle, int32_t offset, int origin);
// Size of the open file in bytes, or -1.
int64_t plat_FileSize(int handle);
// 0, or -1 for a handle that is not open.
int plat_FileClose(int handle);

// fopen on the matched name; for "w"/"a" modes a missing file is created under
// the folder that matches. Result: the stream or null.
FILE* plat_FileOpenStream(const char* name, const char* mode);
// Flushes the stream and has the system write it to the disk; 0, or -1.
int plat_FileSyncStream(FILE* stream);
// Deletes a file; 0, or -1 when it is not there or cannot be deleted.
int plat_FileDelete(const char* name);
// Writes the host path of an existing file or folder into out; false when the
// name matches nothing or out is too small.
bool plat_ResolvePath(const char* name, char* out, size_t outSize);

// Folder search over a pattern such as "saves\\*.SAV": '*' and '?' in the last
// part, matched without regard to case. Entries "." and ".." are not returned.
struct PlatFindData {
    char name[256]; // entry name as stored, no folder
    int64_t size;   // bytes; 0 for a folder
    uint32_t isFolder;
    int64_t writeTime; // last write, nanoseconds since 1970
};
// Result: a search handle (non-negative) with the first match in out, or -1
// when nothing matches. At most 8 searches are open at a time.
int plat_FindFirst(const char* pattern, PlatFindData* out);
// 1 with the next match in out, 0 when there is none.
int plat_FindNext(int search, PlatFindData* out);
void plat_FindClose(int search);
