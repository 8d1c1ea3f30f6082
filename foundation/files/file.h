#pragma once
// File manager: one interface over loose files and the PFF archives in the 16
// archive slots. One current file at a time; an open of another file replaces
// it. Search order of every named operation but the raw ones:
//   - loose file first when the loose-first flag is set or no slot is in use;
//   - else (or when the loose file is missing) slots 0..15 in order;
//   - with an archive mounted and the flag clear, loose files are not seen.
// Data names match loose files in any case, '\' and '/' both separate folders;
// inside archives only the bare name counts (see pff.h). Main thread only.
#include <cstdint>

struct PffArchive;

constexpr int32_t FILE_ARCHIVE_SLOTS = 16;

// Clears the state: no slots, no current file, flags 0; the next load-log line
// starts a fresh log. Result 0.
int32_t file_Init();
// Load log "_filelog.txt" on (non-zero) or off; the first line of a run starts
// a fresh log.
void file_EnableLog(uint32_t on);
// Sets the loose-first flag; returns the previous value for restoring.
uint32_t file_SetLooseFirst(uint32_t on);
// Puts an archive (or null) into slot 0..15; other slot numbers are ignored.
void file_SetArchiveSlot(int32_t slot, PffArchive* archive);
// The archive in slot 0..15, null for an empty slot or another number.
PffArchive* file_GetArchiveSlot(int32_t slot);

// Opens by the search order as the current file. Result: the loose file's
// handle (never 1), 1 for an archive entry, -1 when not found.
int32_t file_OpenEx(const char* name);
// Reads from the current file; an archive entry's read ends at the entry's end.
// Result: bytes read, -1 on error or with no current file.
int32_t file_Read(void* buffer, uint32_t count);
// origin 0 start, 1 current, 2 end. Result: the new position (within the entry
// for an archive entry), -1 on error.
int32_t file_Seek(int32_t offset, int32_t origin);
// Closes a current loose file (its close result, 0 or -1); 0 and nothing done
// for an archive entry, whose archive stays open.
int32_t file_Close();

// 1 when found by the search order, else 0. No current file, no log line.
int32_t file_Exists(const char* name);
// Size in bytes of the file found, -1 when not found.
int32_t file_FileSizeEx(const char* name);
// Whole file into a new main-heap block (alignment 4) "LOADED FILE" (loose) or
// "PFF LOADED FILE" (entry, unscrambled when flagged). Exactly the file's bytes,
// no terminator; the size is file_GetLastSize(). An empty file gives a block
// of size 0, not null. Null when not found or no block; free with mem_FreeMem.
[[nodiscard]] void* file_LoadFileEx(const char* name);
// Byte count of the last whole-file load.
uint32_t file_GetLastSize();
// Whole file into the caller's buffer (large enough; null reads nothing).
// Result: the file's size, -1 when not found.
int32_t file_RawLoaderEx(const char* name, void* buffer);
// count bytes from offset into buffer. Result: bytes read (an archive entry's
// as stored and cut at its end), -1 when not found or the offset lies outside
// an entry.
int32_t file_RawLoadBlockEx(const char* name, void* buffer, int32_t offset, uint32_t count);

// Raw loose-file operations on the current handle (archives not consulted).
// Creates or truncates for writing as the current file: handle or -1.
int32_t file_Create(const char* name);
// 1 when the loose file opens for reading, else 0; sets the failed flag.
int32_t file_RawExists(const char* name);
// Opens a loose file for reading as the current file and logs it: handle or -1.
int32_t file_RawOpen(const char* name);
// Bytes moved or -1.
int32_t file_RawRead(void* buffer, uint32_t count);
int32_t file_RawWrite(const void* buffer, uint32_t count);
// New absolute position or -1.
int32_t file_RawSeek(int32_t offset, int32_t origin);
// Closes the current loose handle: 0 or -1.
int32_t file_RawClose();
// 1 after a loose open that failed, 0 after one that worked.
uint32_t file_LastOpenFailed();

// One load-log line when the log is on: "LOADED FILE: %s\n" or, with
// fromArchive, "PFF LOADED FILE: %s\n". A log that cannot be opened is skipped.
void file_LogLoad(const char* name, uint32_t fromArchive);
