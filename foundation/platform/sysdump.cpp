/*
 * Turns a fault record into a text report: sys_DumpException writes the heading, registers, code
 * bytes and raw stack words, then hands the same stack range to sys_DumpStackTrace for the
 * symbolic part. That path derives a map file name from the program path, loads the text, parses
 * it into a SysSymbolList and looks up each stack word by binary search. The list takes over the
 * text, so one sys_FreeSymbols releases both. The faulting context's memory is read through
 * plat_CrashReadMemory, whose short count ends a section early. The entry stack position must be
 * set before a fault, or no stack words are written.
 */
#include "foundation/platform/sysdump.h"

#include "foundation/platform/msgbox.h"
#include "foundation/platform/sysblock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Deeper stacks are cut: a fault on another thread's stack must not dump the address space.
constexpr uint32_t kMaxStackWords = 0x10000;
// A value this far above its nearest lower symbol gets no name: with the last symbol at 0x401000,
// 0x404fff is named and 0x405000 is not.
constexpr uint64_t kNameReach = 0x4000;
constexpr uint64_t kOverflowSkip = 64 * 1024;
// Also sizes the buffer in putf: name and object of a symbol come from one map line, so together
// they stay below this and the 256 extra bytes hold the numbers around them.
constexpr size_t kMaxLine = 2047;
constexpr uint32_t kMaxWords = 6; // a symbol line has at most 5; one more tells it is longer

uint64_t g_entryStack = 0;

struct ExceptionName {
    uint32_t code;
    const char* name;
};
// Each text carries its own article because it is set into "This program has caused %s exception
// at".
const ExceptionName kExceptionNames[] = {
    {0x80000002, "a datatype misalignment"},
    {0x80000003, "a breakpoint"},
    {0x80000004, "a single step"},
    {0xC0000005, "an access violation"},
    {0xC0000006, "an in page error"},
    {0xC000001D, "an illegal instruction"},
    {0xC0000025, "a noncontinuable"},
    {0xC0000026, "an invalid dispostion"},
    {0xC000008C, "an array bounds exceeded"},
    {0xC000008D, "a denormal float operand"},
    {0xC000008E, "a floating-point divide by zero"},
    {0xC000008F, "a floating-point inexact result"},
    {0xC0000090, "a floating-point invalid operation"},
    {0xC0000091, "a floating-point overflow"},
    {0xC0000092, "a floating-point stack check"},
    {0xC0000093, "a floating-point underflow"},
    {0xC0000094, "an integer divide by zero"},
    {0xC0000095, "an integer overflow"},
    {0xC0000096, "a priv instruction"},
    {0xC00000FD, "a stack overflow"},
};

void put(PlatCrashFile* f, const char* text) { plat_CrashFileWrite(f, text, std::strlen(text)); }

[[gnu::format(printf, 2, 3)]] void putf(PlatCrashFile* f, const char* format, ...)
{
    char line[kMaxLine + 256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so a text that is too long is
    // written as the 2302 characters that fit. A negative result is a formatting error and writes
    // nothing.
    if (n > 0)
        plat_CrashFileWrite(f, line, std::min(size_t(n), sizeof line - 1));
}

// Stack words read through the guard a window at a time.
class WordReader {
public:
    explicit WordReader(uint64_t base)
        : base_(base)
    {}
    // A refill starts at word i itself, so ascending calls cost one guarded read per 64 words.
    // After a short read the window covers just the words obtained; asking for the next one reads
    // again from there and returns false if no whole word comes.
    bool get(uint32_t i, uint64_t* out)
    {
        if (i < first_ || i >= first_ + have_) {
            first_ = i;
            uint64_t bytes[kWindow];
            size_t got = plat_CrashReadMemory(base_ + uint64_t(i) * 8, bytes, sizeof bytes);
            // Drops a partial word at the end: 20 bytes read give two words.
            have_ = uint32_t(got / 8);
            std::memcpy(words_, bytes, have_ * 8);
            if (have_ == 0)
                return false;
        }
        *out = words_[i - first_];
        return true;
    }

private:
    static constexpr uint32_t kWindow = 64;
    uint64_t base_;
    uint64_t words_[kWindow] = {};
    uint32_t first_ = 0;
    // Zero at the start, so the first get always reads.
    uint32_t have_ = 0;
};

// 128 bytes from addr, sixteen to a line; a byte that cannot be read ends them.
void putCodeBytes(PlatCrashFile* f, uint64_t addr)
{
    uint8_t bytes[128];
    size_t got = plat_CrashReadMemory(addr, bytes, sizeof bytes);
    for (size_t i = 0; i < sizeof bytes; ++i) {
        // got counts the leading bytes obtained: with 40 readable, two full lines and eight more
        // bytes come out before the error mark.
        if (i >= got) {
            put(f, "<IP ERROR>");
            break;
        }
        putf(f, (i % 16) == 15 ? "%02x\r\n" : "%02x ", bytes[i]);
    }
}

// Both forms begin with the value, so a word without a symbol keeps its place in the trace. The
// distance is given in decimal and hex: 0x401234 against a symbol at 0x401200 ends in "(52 bytes
// [$34])".
void putNamed(PlatCrashFile* f, const char* lead, uint64_t value, const SysSymbolList* list)
{
    uint64_t distance = 0;
    const SysSymbol* s = sys_FindSymbol(list, value, &distance);
    if (s)
        putf(f, "%s$%16.16llx : $%16.16llx %s (%s) (%ld bytes [$%lx])\r\n", lead, (unsigned long long)value,
             (unsigned long long)s->address, s->name, s->object, long(distance), (unsigned long)distance);
    else
        putf(f, "%s$%16.16llx :\r\n", lead, (unsigned long long)value);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Cuts one line into words in place (quotes removed, each word ended by a zero
// byte); returns the word count, keeping the first kMaxWords.
uint32_t splitWords(char* line, size_t length, char** words)
{
    uint32_t count = 0;
    size_t in = 0;
    while (in < length) {
        while (in < length && isBlank(line[in]))
            ++in;
        if (in >= length)
            break;
        char* start = line + in;
        // out falls one behind in for each quote dropped, so the word closes up in place. A quote
        // left open runs to the end of the line, blanks included.
        char* out = start;
        bool quoted = false;
        while (in < length && (quoted || !isBlank(line[in]))) {
            if (line[in] == '"')
                quoted = !quoted;
            else
                *out++ = line[in];
            ++in;
        }
        // The zero lands on the blank that ended the word, or inside the
        // consumed text: never on a character still to be read.
        *out = 0;
        // Steps over the byte that ended the word. It may just have become zero, which isBlank
        // does not skip, so it would otherwise start a new empty word.
        ++in;
        if (count < kMaxWords)
            words[count] = start;
        ++count;
    }
    return count;
}

// Stops at the first character that is not a hex digit: "0040001aH" gives 0x40001a, and an empty
// text gives 0. Beyond 16 digits the leading ones are shifted out.
uint64_t readHex(const char* text)
{
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        uint64_t d;
        if (c >= '0' && c <= '9')
            d = uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = uint64_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = uint64_t(c - 'A' + 10);
        else
            break;
        v = (v << 4) | d;
    }
    return v;
}

bool equalsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? char(*b - 32) : *b;
        if (x != y)
            return false;
    }
    // The loop ends at the shorter text, so both must be at their zero here: "Addr" against
    // "Address" leaves zero against 'e' and is unequal.
    return *a == *b;
}

} // namespace

void sys_SetDumpFileName(const char* name) { sys_Block.dumpFileName = name; }

void sys_SetEntryStack(uint64_t position) { g_entryStack = position; }

char* sys_LoadMapFile(const char* name, size_t* size) { return plat_CrashLoadFile(name, size); }

// The block holds the text and its terminating zero, so size must be the value sys_LoadMapFile
// gave.
void sys_FreeMapFile(char* text, size_t size) { plat_CrashFree(text, size + 1); }

SysSymbolList* sys_ParseMapFile(char* text, size_t size, const char* mapName, uint64_t base)
{
    if (!text)
        return nullptr;
    // Every line can hold at most one symbol: the line count bounds the table.
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        if (text[i] == '\n')
            ++lines;
    // One block holds the list, then the symbols, then the index. The 16 spare bytes cover the
    // padding of up to 7 that rounds the start of the symbols to a multiple of 8. One block also
    // means one call frees all three.
    size_t blockSize = sizeof(SysSymbolList) + lines * (sizeof(SysSymbol) + sizeof(uint32_t)) + 16;
    auto* block = static_cast<char*>(plat_CrashAlloc(blockSize));
    if (!block) {
        sys_FreeMapFile(text, size);
        return nullptr;
    }
    auto* list = reinterpret_cast<SysSymbolList*>(block);
    list->mapName = mapName ? mapName : "";
    list->module = "";
    list->symbols = reinterpret_cast<SysSymbol*>(block + ((sizeof(SysSymbolList) + 7) & ~size_t(7)));
    list->byAddress = reinterpret_cast<uint32_t*>(list->symbols + lines);
    list->count = 0;
    list->text = text;
    list->textSize = size;
    list->blockSize = blockSize;

    bool inSymbols = false;
    size_t pos = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n')
            ++end;
        // Taken from the real end of the line before length is shortened, so the tail of an
        // overlong line is skipped and not parsed as a line of its own. It also comes before
        // splitWords may write a zero over the line feed.
        size_t next = end + 1;
        size_t length = end - pos;
        if (length > 0 && text[pos + length - 1] == '\r')
            --length;
        if (length > kMaxLine)
            length = kMaxLine;
        char* words[kMaxWords];
        // A last word that reaches the end of the line gets its zero at text[pos + length]. On a
        // final line without a line feed that is text[size], so the text needs size + 1 writable
        // bytes.
        uint32_t n = splitWords(text + pos, length, words);
        if (n == 1) {
            list->module = words[0];
        } else if (n >= 2 && equalsNoCase(words[0], "Address")) {
            inSymbols = true;
        } else if (inSymbols && (n == 4 || n == 5) && std::strchr(words[0], ':')) {
            // With base 0x10000, "0001:00000030 start 00401030 f main.obj" gives the name start,
            // the address 0x411030 and the object main.obj. Without the f the object is the fourth
            // word. The count cannot pass the table, which has an entry per line.
            SysSymbol& s = list->symbols[list->count++];
            s.name = words[1];
            s.address = readHex(words[2]) + base;
            s.object = words[n - 1];
        }
        pos = next;
    }
    for (uint32_t i = 0; i < list->count; ++i)
        list->byAddress[i] = i;
    const SysSymbol* sym = list->symbols;
    // Sorts the indices and leaves the symbols in file order. The tie rule a < b is needed because
    // std::sort does not keep the order of equal elements, and sys_FindSymbol relies on the first
    // in the file coming first.
    std::sort(list->byAddress, list->byAddress + list->count, [sym](uint32_t a, uint32_t b) {
        return sym[a].address != sym[b].address ? sym[a].address < sym[b].address : a < b;
    });
    return list;
}

const SysSymbol* sys_FindSymbol(const SysSymbolList* list, uint64_t value, uint64_t* distance)
{
    if (!list || list->count == 0)
        return nullptr;
    const SysSymbol* sym = list->symbols;
    // The last entry at or below the value, then back to the first of that address.
    uint32_t lo = 0, hi = list->count;
    // Entries before lo are at or below value, entries from hi on are above it. For addresses
    // 0x100, 0x200, 0x200, 0x300 and value 0x210 it ends with lo = 3; the step back then goes from
    // entry 2 to entry 1, at distance 0x10.
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (sym[list->byAddress[mid]].address <= value)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return nullptr;
    uint32_t at = lo - 1;
    uint64_t address = sym[list->byAddress[at]].address;
    while (at > 0 && sym[list->byAddress[at - 1]].address == address)
        --at;
    uint64_t d = value - address;
    if (d >= kNameReach)
        return nullptr;
    if (distance)
        *distance = d;
    return &sym[list->byAddress[at]];
}

void sys_FreeSymbols(SysSymbolList* list)
{
    if (!list)
        return;
    // The text goes first: its pointer and size are stored in the block that the next call frees.
    sys_FreeMapFile(list->text, list->textSize);
    plat_CrashFree(list, list->blockSize);
}

bool sys_MapFileName(const char* programPath, bool upper, char* out, size_t outSize)
{
    if (!programPath || !out || outSize == 0)
        return false;
    const char* slash = std::strrchr(programPath, '/');
    const char* name = slash ? slash + 1 : programPath;
    // Searched after the last slash, so a dot in a folder name does not cut the path:
    // "/opt/game.d/spine.x.bin" becomes "/opt/game.d/spine.map", which needs 17 + 5 = 22 bytes.
    const char* dot = std::strchr(name, '.');
    size_t keep = size_t((dot ? dot : name + std::strlen(name)) - programPath);
    if (keep + 5 > outSize)
        return false;
    std::memcpy(out, programPath, keep);
    std::memcpy(out + keep, upper ? ".MAP" : ".map", 5);
    // Starts at the file name and leaves the folder's spelling alone, since paths can be
    // case-sensitive. The loop ends at the zero copied as the fifth byte of the extension.
    if (upper)
        for (char* p = out + (name - programPath); *p; ++p)
            if (*p >= 'a' && *p <= 'z')
                *p = char(*p - 32);
    return true;
}

namespace {
// Takes over text: sys_ParseMapFile frees it when it fails, sys_FreeSymbols otherwise, so callers
// must not free it.
void writeTrace(PlatCrashFile* file, char* text, size_t size, const char* mapName, uint64_t base, uint64_t stack,
                uint32_t count, uint64_t eip)
{
    SysSymbolList* list = sys_ParseMapFile(text, size, mapName, base);
    if (!list)
        return;
    putNamed(file, "EIP = ", eip, list);
    put(file, "\r\nStack:\r\n");
    WordReader words(stack);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t w;
        if (!words.get(i, &w)) {
            put(file, "\r\nSTACK ERROR\r\n");
            break;
        }
        putNamed(file, "", w, list);
    }
    sys_FreeSymbols(list);
}
} // namespace

void sys_WriteStackTrace(PlatCrashFile* file, const char* mapName, uint64_t base, uint64_t stack, uint32_t count,
                         uint64_t eip)
{
    size_t size = 0;
    if (char* text = sys_LoadMapFile(mapName, &size))
        writeTrace(file, text, size, mapName, base, stack, count, eip);
}

void sys_DumpStackTrace(PlatCrashFile* file, uint64_t stack, uint32_t count, uint64_t eip)
{
    char program[1024];
    char mapName[1040];
    if (!plat_CrashProgramPath(program, sizeof program))
        return;
    // The build writes the lower-case name; the upper-case one is the older spelling.
    for (bool upper : {false, true}) {
        // A name that does not fit and a file that does not load are handled alike, by trying the
        // next spelling. The first text loaded ends the search, even if parsing it then runs out
        // of memory.
        size_t size = 0;
        char* text =
            sys_MapFileName(program, upper, mapName, sizeof mapName) ? sys_LoadMapFile(mapName, &size) : nullptr;
        if (text) {
            writeTrace(file, text, size, mapName, plat_CrashLoadBase(), stack, count, eip);
            return;
        }
    }
}

void sys_DumpException(const PlatCrashInfo* info, const char* fileName)
{
    if (!info)
        return;
    PlatCrashFile f;
    if (!plat_CrashFileCreate(&f, fileName ? fileName : "SYSDUMP.TXT")) {
        sys_MessageBox(sys_Block.window, "System Dump file could not be opened.", "SysMgr sys_DumpException",
                       PLAT_MB_OK);
        return;
    }
    uint32_t month = 0, day = 0, year = 0;
    plat_CrashUtcDate(&month, &day, &year);
    const char* name = nullptr;
    for (const ExceptionName& e : kExceptionNames)
        if (e.code == info->code)
            name = e.name;
    // Declared outside the if because name may point into it until the heading is written.
    char unknown[48];
    if (!name) {
        std::snprintf(unknown, sizeof unknown, "an unknown exception: (%08xh)", info->code);
        name = unknown;
    }
    const PlatCrashRegs& r = info->regs;
    using ull = unsigned long long;

    putf(&f, "Context dump of %s (%s) on %u/%u/%u \r\n\r\n", sys_Block.title ? sys_Block.title : "",
         sys_Block.version ? sys_Block.version : "", month, day, year);
    putf(&f, "This program has caused %s exception at %016llxh\r\n", name, ull(info->address));
    // The parameters are read only when paramCount says both are there; other faults get just the
    // blank line.
    if (info->code == PLAT_EXC_ACCESS_VIOLATION && info->paramCount >= 2)
        putf(&f, "Attempting to %s from %016llxh\r\n\r\n", info->params[0] == 0 ? "read" : "write",
             ull(info->params[1]));
    else
        put(&f, "\r\n");
    putf(&f, "RAX: %016llxh\tRBX:%016llxh\r\n", ull(r.rax), ull(r.rbx));
    putf(&f, "RCX: %016llxh\tRDX:%016llxh\r\n", ull(r.rcx), ull(r.rdx));
    putf(&f, "RSI: %016llxh\tRDI:%016llxh\r\n\r\n", ull(r.rsi), ull(r.rdi));
    putf(&f, "RBP: %016llxh\tRSP:%016llxh\r\n", ull(r.rbp), ull(r.rsp));
    putf(&f, "RIP: %016llxh\tRFlags:%016llxh\r\n", ull(r.rip), ull(r.rflags));
    putf(&f, "SegCS: %08llxh\r\nSegSs: %08llxh\r\n\r\n", ull(r.cs), ull(r.ss));
    put(&f, "Message = \"---\"\r\n\r\n");

    put(&f, "Code bytes before EIP:\r\n");
    putCodeBytes(&f, r.rip - 128);
    put(&f, "\r\n");
    put(&f, "Code bytes at EIP:\r\n");
    putCodeBytes(&f, r.rip);
    put(&f, "\r\n\r\n");

    uint64_t from = r.rsp;
    if (info->code == PLAT_EXC_STACK_OVERFLOW) {
        // Here the stack pointer is left in the unmapped guard below the stack
        // (the system does not map it in for the handler): start at the first
        // page above it that can be read.
        uint64_t word;
        // Moves to the start of the next page, 0x7ffd1234 to 0x7ffd2000, until eight bytes can be
        // read. After 64 KiB it gives up, and if from is still unreadable the stack section ends
        // with its error line.
        while (from - r.rsp < kOverflowSkip && plat_CrashReadMemory(from, &word, 8) != 8)
            from = (from & ~uint64_t(4095)) + 4096;
    }
    uint64_t top = g_entryStack;
    // The test comes before the subtraction, which is unsigned and would wrap for a stack pointer
    // above the recorded top. With top 0x8000 and from 0x7f00 there are 32 words, printed as four
    // lines.
    uint64_t words = top > from ? (top - from) / 8 : 0;
    // The limit is applied in 64 bits: narrowing first would turn 0x100000000 words into 0.
    uint32_t count = uint32_t(std::min<uint64_t>(words, kMaxStackWords));
    put(&f, "Stack:");
    WordReader stack(from);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t w;
        if (!stack.get(i, &w)) {
            put(&f, "\r\nSTACK ERROR\r\n");
            break;
        }
        if (i % 8 == 0)
            put(&f, "\r\n");
        putf(&f, "%016llx ", ull(w));
    }
    put(&f, "\r\n\r\n");

    // Gets from and not the stack pointer, so the trace covers the words listed above. Coming
    // last, it leaves the raw words in the report even when no map is found.
    sys_DumpStackTrace(&f, from, count, r.rip);
    put(&f, "\r\n\r\n");
    plat_CrashFileClose(&f);
}
