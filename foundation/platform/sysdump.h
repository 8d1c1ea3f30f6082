#pragma once
// The crash dump "SYSDUMP.TXT": the exception, the registers, the code bytes
// around the faulting instruction, the stack words and a trace that names
// every stack word lying in a function of the program, from the map file the
// build writes beside the program. Everything here runs inside the crash
// filter: no game memory manager, no file manager, no C heap, and every read
// of the faulting context is guarded (a bad address ends its section with an
// error line). Lines end in CR LF.
//
// The machine is 64-bit: the registers are the x86-64 ones (RAX in place of
// EAX and so on, RFlags for EFlags), and addresses and stack words are written
// with 16 hex digits.
#include <cstddef>
#include <cstdint>

#include "platform/crash.h"

// The name the crash filter writes the dump to (the text is kept, not copied).
void sys_SetDumpFileName(const char* name);
// The stack position the entry recorded: the top of the stack that is dumped.
void sys_SetEntryStack(uint64_t position);
// Writes the dump of a fault into the file (null: "SYSDUMP.TXT"); a file that
// cannot be opened gets the box "System Dump file could not be opened.".
void sys_DumpException(const PlatCrashInfo* info, const char* fileName);

// The symbolic part of the dump for count stack words from stack, with the
// map file found beside the program (sys_MapFileName of the program's own
// path, then its upper-case spelling) and the program's load base. Without a
// readable map nothing is written.
void sys_DumpStackTrace(PlatCrashFile* file, uint64_t stack, uint32_t count, uint64_t eip);
// The same with a named map file whose addresses are moved by base.
void sys_WriteStackTrace(PlatCrashFile* file, const char* mapName, uint64_t base, uint64_t stack, uint32_t count,
                         uint64_t eip);
// The map file of a program: its folder, its file name cut before the first
// ".", and ".map" (upper: the file name and extension in upper case, ".MAP").
// false when it does not fit.
bool sys_MapFileName(const char* programPath, bool upper, char* out, size_t outSize);

// A whole file in a new crash block with a terminating zero byte, its size
// through size; null when it cannot be opened, sized or read completely.
// Freed with sys_FreeMapFile.
char* sys_LoadMapFile(const char* name, size_t* size);
void sys_FreeMapFile(char* text, size_t size);

// One symbol of the map: name and object point into the map text.
struct SysSymbol {
    const char* name;
    uint64_t address; // as loaded: the map's address plus the load base
    const char* object;
};
struct SysSymbolList {
    const char* mapName;
    const char* module; // "" until a one-word line names it
    SysSymbol* symbols; // in file order
    uint32_t count;
    uint32_t* byAddress; // indices ordered by address, then file order
    char* text;          // the map text, owned
    size_t textSize;
    size_t blockSize; // of the block holding symbols and index
};
// Parses a map text (taking it over: it is cut into words in place and freed
// with the list). Lines end at LF, CR LF or the end and are cut at 2047
// characters; blanks separate words, double quotes group and are removed. A
// one-word line names the module; a line whose first word is "Address" (any
// case) and that has more words starts the symbols; after it a line of 4 or 5
// words whose first word holds ":" is a symbol: name word 2, address word 3 in
// hex, object the last word. Null (the text freed) when no memory is left.
SysSymbolList* sys_ParseMapFile(char* text, size_t size, const char* mapName, uint64_t base);
// The symbol nearest at or below value (the first in file order on a tie) and
// its distance; null when none lies below or the distance is 0x4000 or more.
const SysSymbol* sys_FindSymbol(const SysSymbolList* list, uint64_t value, uint64_t* distance);
void sys_FreeSymbols(SysSymbolList* list);
