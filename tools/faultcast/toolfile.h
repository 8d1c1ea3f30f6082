#pragma once
// The error-report tool's file records: the library's records (session/qjfile) in the
// tool's own family ("ToolFile" records and buffers from toolmem), plus reading a line
// and replacing a whole file.
#include <cstdint>

#include "tools/faultcast/session/qjfile.h"

using ToolFile = QJFILE;

// As qjfile_Open, in the tool's family.
[[nodiscard]] ToolFile* toolfile_Open(const char* name, uint32_t mode);
int32_t toolfile_Close(ToolFile* f);
int32_t toolfile_Read(ToolFile* f, void* buffer, int32_t count);
int32_t toolfile_Write(ToolFile* f, const void* data, int32_t count);
int32_t toolfile_WriteLine(ToolFile* f, const char* text);
int32_t toolfile_Seek(ToolFile* f, int32_t offset, int32_t origin);
int32_t toolfile_SetCapacity(ToolFile* f, int32_t capacity);
// The next line, a byte at a time: LF ends it, CR and form feed are dropped, at most
// size - 1 characters are kept (the rest is the next line). The characters kept; -1 at
// the end of the file when not a byte could be read, or for bad arguments.
int32_t toolfile_ReadLine(ToolFile* f, char* buffer, int32_t size);
// Replaces the file with the bytes, through a temporary file renamed over it (an
// existing spelling of the name in another case is the one replaced). 0; -1 for a
// count below 1 or when the bytes could not all be written (the old file then stays).
int32_t toolfile_WriteWhole(const char* name, const void* data, int32_t count);
