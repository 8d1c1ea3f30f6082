#pragma once
// PFF archives: a 20-byte header, entry data anywhere in the file, and a
// directory of records read once at mount time and kept sorted by name.
//   header (u32 LE): headerSize (>= 20), word, entryCount, recordSize (17 or
//   more; of longer records the first 36 bytes are kept), directoryOffset.
//   record: flags (bit 0 scrambled), dataOffset, dataSize, word (0 = unused in
//   directory scans), name (NUL-terminated unless it fills the record).
// Mounting checks the directory and every entry against the file's size; a
// damaged archive is refused with a line in the error log. Reads never pass an
// entry's end. Names are looked up upper-cased, trailing blanks removed, at most
// 31 characters, by binary search.
#include <cstdint>

constexpr uint32_t PFF_HEADER_SIZE = 20;
constexpr uint32_t PFF_RECORD_SIZE = 36;     // the largest record kept
constexpr uint32_t PFF_MIN_RECORD_SIZE = 17; // four words and at least one name byte
constexpr uint32_t PFF_NAME_SIZE = 20;       // name bytes of a 36-byte record
constexpr uint32_t PFF_FLAG_SCRAMBLED = 1;
constexpr uint32_t PFF_LOOKUP_MAX = 31; // characters of a name that count
constexpr uint32_t PFF_ARCHIVE_KEY = SWA_ARCHIVE_KEY;

struct PffHeader {
    uint32_t headerSize, word4, entryCount, recordSize, directoryOffset;
};

// One directory record, name upper-cased and always terminated.
struct PffEntry {
    uint32_t flags;
    uint32_t dataOffset;
    uint32_t dataSize;
    uint32_t word12;
    char name[PFF_NAME_SIZE + 1];
};

struct PffArchive {
    int32_t handle; // open for reading while mounted
    char path[128];
    PffHeader header;
    PffEntry* entries;   // header.entryCount entries, sorted by name
    PffEntry* current;   // found by the last successful open, load or size
    uint32_t position;   // read position within current
    uint32_t lastFailed; // 1 when the last lookup found nothing
    uint32_t fileSize;
};

// Mounts the archive. Null when it cannot be opened, is damaged (error-log
// line) or its blocks cannot be had from auxiliary heap 2.
[[nodiscard]] PffArchive* pff_Open(const char* path);
// Closes the file and frees directory and record; null is ignored.
void pff_Close(PffArchive* archive);
// 1 when the directory holds the name, else 0; sets lastFailed. No log line;
// current (the entry being read) stays as it was.
int32_t pff_FileExists(const char* name, PffArchive* archive);
// Makes the entry current at position 0 and logs it. 1, or 0 when not found.
int32_t pff_OpenFile(const char* name, PffArchive* archive);
// Reads from the current entry at position, cut at the entry's end; flagged
// data come back as stored. Result: bytes read (0 at the end), -1 on error.
int32_t pff_Read(void* buffer, uint32_t count, PffArchive* archive);
// origin 0 entry start, 1 position, 2 entry end; the result is clamped to
// 0..dataSize and becomes position. -1 with no current entry.
int32_t pff_Seek(int32_t offset, int32_t origin, PffArchive* archive);
// Whole entry into a new main-heap block "PFF LOADED FILE" (alignment 4),
// unscrambled when flagged; free with mem_FreeMem. Null when not found.
[[nodiscard]] void* pff_LoadFile(const char* name, PffArchive* archive);
// Whole entry into buffer (nothing read for null), unscrambled when flagged.
// Result: dataSize, -1 when not found.
int32_t pff_RawLoader(const char* name, void* buffer, PffArchive* archive);
// count bytes from offset within the entry, as stored, cut at the entry's end
// (the rest of buffer is left as it was). Result: the bytes read (count unless
// cut); -1 when not found or offset outside the entry.
int32_t pff_RawLoadBlock(const char* name, void* buffer, int32_t offset, uint32_t count, PffArchive* archive);
// dataSize, -1 when not found; the entry becomes current, position at its end.
int32_t pff_FileSize(const char* name, PffArchive* archive);
// Mounts name from the working folder, else from "folder\name", into file
// slot 0; a second name likewise into slot 1. 0 all mounted, 1 the first
// failed, 2 the second failed (the first stays mounted).
int32_t pff_OpenArchives(const char* name, const char* secondName, const char* folder);
// Why the last pff_Open (or pff_OpenArchives) failed, as a sentence naming the
// file: "... is missing", "... cannot be opened", "... is damaged: <why>",
// "... cannot be mounted: no memory ..."; "" after a success. A damaged archive
// in the working folder is named before a missing one in the second folder.
const char* pff_GetOpenFailure();
// Closes both archives of pff_OpenArchives and empties their slots.
void pff_CloseArchives();

// The key-register stream applied to flagged entries (its own inverse).
void pff_Unscramble(void* data, uint32_t length, uint32_t key);
// Name order of the directory: unsigned bytes up to the first difference.
int pff_CompareNames(const char* a, const char* b);
