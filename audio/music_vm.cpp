/*
 * Loads compiled music scripts and interprets them one instruction at a time on a single thread
 * record. A script is read and bounds-checked once, a thread is started at one of its entries, and
 * each run then steps from the saved program counter until an instruction yields or the stack
 * settles. Addresses that a script computes are tagged 32-bit words, resolved against the image or
 * the thread's data when used. The thread points into the script's memory, so the script must
 * outlive it.
 */
#include "audio/music_vm.h"

#include "audio/music.h"
#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/errlog.h"

#include <climits>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Addresses on the data stack are 32-bit words: a region tag and an offset,
// resolved and checked on every use.
constexpr uint32_t kRegionMask = 0xF0000000;
// The low 28 bits are the offset and the top four the region: 0x20000010 is byte 16 of the
// thread's data block.
constexpr uint32_t kOffsetMask = 0x0FFFFFFF;
constexpr uint32_t kScriptRegion = 0x10000000;
constexpr uint32_t kDataRegion = 0x20000000;
// resolve() knows no such region: a script can push and compare this value, but an access through
// it breaks the thread.
constexpr uint32_t kThreadAddress = 0x30000000;
constexpr uint32_t kMaxScript = kOffsetMask; // so that every offset has an address
// Globals and locals together stay within 16 MB, far below the 28-bit limit, so a data offset
// cannot spill into the region bits.
constexpr uint32_t kMaxData = 0x01000000;

// Decoded from a 72-byte record. The tables and codeBase are offsets from the start of the image,
// while paramOffset counts from the start of the locals.
struct Entry {
    uint32_t start; // the record's own offset: calls are relative to it
    char name[MUSIC_ENTRY_NAME];
    uint32_t globals, locals;
    uint32_t codeBase;
    uint32_t stateTable, stateCount, startState;
    uint32_t constTable, constCount;
    uint32_t paramOffset;
};

using HostFn = int32_t (*)(const uint32_t* stack, uint32_t depth, bool* broken);

struct Import {
    HostFn fn; // null: unbound, calls push 0
};

} // namespace

// Owns three blocks: the file image, the entry array and the import array. Entries hold offsets
// into the image, so it stays in memory as long as the script does.
struct MusicScript {
    uint8_t* image;
    uint32_t size;
    Entry* entries;
    uint32_t entryCount;
    Import* imports;
    uint32_t importCount;
};

namespace {

// pc, state and the data block carry over from run to run; both stacks start each run empty. The
// data block is owned here, the script and entry are borrowed.
struct Thread {
    MusicScript* script;
    const Entry* entry;
    uint8_t* data; // globals, then locals
    uint32_t pc;
    uint32_t state;
    bool running;
    uint32_t stack[MUSIC_STACK_WORDS];
    uint32_t sp;
    uint32_t rstack[MUSIC_STACK_WORDS];
    uint32_t rsp;
};
Thread g_t = {};
uint32_t g_random = 0xBABEFACE;

uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Host functions read their arguments from the top of the stack (b the top, a the one below).
bool args(uint32_t depth, uint32_t need, bool* broken)
{
    // Callers read s[d - 1] and s[d - 2] only after this has returned true.
    if (depth < need)
        *broken = true;
    return !*broken;
}

uint8_t* resolve(uint32_t address, uint32_t len, bool write);

int32_t hostEcho(const uint32_t* s, uint32_t d, bool* broken)
{
    if (args(d, 1, broken))
        music_HostEcho(int32_t(s[d - 1]));
    return 0;
}

// Draws from low to high inclusive. For 3 and 6 the span is 4; if the low 16 bits of the generator
// are 10, the result is 3 + 10 % 4 = 5.
int32_t hostRandom(const uint32_t* s, uint32_t d, bool* broken)
{
    if (!args(d, 2, broken))
        return 0;
    uint32_t low = s[d - 2], high = s[d - 1];
    g_random = rotl(rotl(g_random, 11) + g_random, 2);
    uint32_t span = high - low + 1;
    // The span wraps to 0 when high is low - 1, which includes the full range 0 to 0xFFFFFFFF; the
    // remainder below would then divide by zero.
    if (span == 0)
        return int32_t(low);
    return int32_t(low + (g_random & 0xFFFF) % span);
}

int32_t hostSetVolume(const uint32_t* s, uint32_t d, bool* broken)
{
    if (args(d, 1, broken))
        music_HostVolume(int32_t(s[d - 1]), 1);
    return 0;
}

int32_t hostFadeVolume(const uint32_t* s, uint32_t d, bool* broken)
{
    if (args(d, 1, broken))
        music_HostVolume(int32_t(s[d - 1]), 0);
    return 0;
}

// The flag word (top) and the mask (below it).
uint8_t* flagWord(const uint32_t* s, uint32_t d, bool write, bool* broken)
{
    if (!args(d, 2, broken))
        return nullptr;
    // With write set, an address in the script image is refused, so FSet and FClear can change
    // only the thread's data.
    uint8_t* w = resolve(s[d - 1], 4, write);
    if (!w)
        *broken = true;
    return w;
}

// Copied through memcpy because a script may place a word at an offset that is not a multiple of
// four.
uint32_t getWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void putWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

int32_t hostFSet(const uint32_t* s, uint32_t d, bool* broken)
{
    if (uint8_t* w = flagWord(s, d, true, broken))
        putWord(w, getWord(w) | s[d - 2]);
    return 0;
}
int32_t hostFClear(const uint32_t* s, uint32_t d, bool* broken)
{
    if (uint8_t* w = flagWord(s, d, true, broken))
        putWord(w, getWord(w) & ~s[d - 2]);
    return 0;
}
// Needs every bit of the mask: with the word at 6, mask 2 gives -1 and mask 5 gives 0. A zero mask
// passes both this test and FIsClear.
int32_t hostFIsSet(const uint32_t* s, uint32_t d, bool* broken)
{
    const uint8_t* w = flagWord(s, d, false, broken);
    return w && (getWord(w) & s[d - 2]) == s[d - 2] ? -1 : 0;
}
int32_t hostFIsClear(const uint32_t* s, uint32_t d, bool* broken)
{
    const uint8_t* w = flagWord(s, d, false, broken);
    return w && (getWord(w) & s[d - 2]) == 0 ? -1 : 0;
}

struct HostRow {
    const char* name;
    HostFn fn;
};
const HostRow kHost[] = {{"GEcho", hostEcho},      {"GGRnd", hostRandom},     {"GSV", hostSetVolume},
                         {"GSDV", hostFadeVolume}, {"FSet", hostFSet},        {"FClear", hostFClear},
                         {"FIsSet", hostFIsSet},   {"FIsClear", hostFIsClear}};

uint32_t dataSize() { return g_t.entry ? g_t.entry->globals + g_t.entry->locals : 0; }

// Turns a tagged address into a pointer to len bytes, or null. The 64-bit sum cannot wrap, and an
// access ending exactly at the limit is accepted.
uint8_t* resolve(uint32_t address, uint32_t len, bool write)
{
    uint32_t off = address & kOffsetMask;
    switch (address & kRegionMask) {
    case kScriptRegion:
        // The program is read-only.
        if (write || !g_t.script || uint64_t(off) + len > g_t.script->size)
            return nullptr;
        return g_t.script->image + off;
    case kDataRegion:
        if (!g_t.data || uint64_t(off) + len > dataSize())
            return nullptr;
        return g_t.data + off;
    default:
        return nullptr;
    }
}

enum class Step { Next, Yield, Broken };

// The interpreter's view of the thread for one run. Helpers report trouble by setting broken,
// which stays set; step() checks it at its end, so most of their return values can be ignored.
struct Machine {
    Thread& t;
    const uint8_t* code;
    uint32_t size;
    bool broken = false;

    bool push(uint32_t v)
    {
        if (t.sp >= MUSIC_STACK_WORDS)
            return !(broken = true);
        t.stack[t.sp++] = v;
        return true;
    }
    // On an empty stack the 0 is only a filler; code that would store or jump with the value tests
    // broken first.
    uint32_t pop()
    {
        if (t.sp == 0) {
            broken = true;
            return 0;
        }
        return t.stack[--t.sp];
    }
    // Operands of the instruction at pc (the opcode's byte excluded).
    bool operands(uint32_t n)
    {
        if (uint64_t(t.pc) + n > size)
            broken = true;
        return !broken;
    }
    // u8(), u16() and u32() read without a bounds check, so operands() must have approved the byte
    // count before.
    uint32_t u8() { return code[t.pc++]; }
    uint32_t u16()
    {
        uint32_t v = bytes_GetU16(code + t.pc);
        t.pc += 2;
        return v;
    }
    uint32_t u32()
    {
        uint32_t v = bytes_GetU32(code + t.pc);
        t.pc += 4;
        return v;
    }
    uint8_t* global(uint32_t off, uint32_t len)
    {
        if (uint64_t(off) + len > t.entry->globals) {
            broken = true;
            return nullptr;
        }
        return t.data + off;
    }
    // Locals lie directly behind the globals in the same block. Each part is checked against its
    // own size, so an access to a global cannot run on into the locals.
    uint8_t* local(uint32_t off, uint32_t len)
    {
        if (uint64_t(off) + len > t.entry->locals) {
            broken = true;
            return nullptr;
        }
        return t.data + t.entry->globals + off;
    }
    // The 64-bit target lets a base plus a large operand be refused instead of wrapping: 0x100 +
    // 0xFFFFFFF0 would come out as 0xF0 in 32 bits.
    bool jumpTo(uint64_t target)
    {
        if (target >= size)
            return !(broken = true);
        t.pc = uint32_t(target);
        return true;
    }
    // Puts pc at the first instruction of state n. A zero in the state table marks a state without
    // code, and entering it breaks the script.
    bool toState(uint32_t n)
    {
        const Entry* e = t.entry;
        if (n >= e->stateCount)
            return !(broken = true);
        uint32_t at = bytes_GetU32(code + e->stateTable + 4 * n);
        if (at == 0)
            return !(broken = true);
        t.state = n;
        return jumpTo(at);
    }
    bool binary(int op);
    Step step(uint32_t depth);
};

bool Machine::binary(int op)
{
    // The right operand is on top: 7, then 2, then opcode 17 gives 5.
    uint32_t b = pop(), a = pop();
    if (broken)
        return false;
    int32_t sa = int32_t(a), sb = int32_t(b);
    uint32_t r = 0;
    switch (op) {
    case 16:
        r = a + b;
        break;
    case 17:
        r = a - b;
        break;
    case 18:
        r = a * b;
        break;
    case 19:
    case 20:
        // C++ leaves both cases undefined. Otherwise division truncates toward zero: -7 by 2 gives
        // -3 with remainder -1.
        if (sb == 0 || (sa == INT_MIN && sb == -1))
            return !(broken = true);
        r = uint32_t(op == 19 ? sa / sb : sa % sb);
        break;
    case 21:
        // True is all bits set, so the bitwise opcodes also work on the results of tests.
        r = (a && b) ? ~0u : 0;
        break;
    case 22:
        r = (a || b) ? ~0u : 0;
        break;
    case 23:
        r = a & b;
        break;
    case 24:
        r = a | b;
        break;
    case 25:
        r = a ^ b;
        break;
    case 28:
    case 29:
        if (sb < 0 || sb >= 32)
            return !(broken = true);
        r = op == 28 ? a << sb : uint32_t(sa >> sb);
        break;
    case 32:
        r = sa == sb ? ~0u : 0;
        break;
    case 33:
        r = sa != sb ? ~0u : 0;
        break;
    case 34:
        r = sa >= sb ? ~0u : 0;
        break;
    case 35:
        r = sa <= sb ? ~0u : 0;
        break;
    case 36:
        r = sa > sb ? ~0u : 0;
        break;
    case 37:
        r = sa < sb ? ~0u : 0;
        break;
    default:
        return !(broken = true);
    }
    return push(r);
}

// Executes the instruction at pc. Operands are consumed as they are read, so pc already stands
// behind them when a jump, call or yield is carried out. depth counts switch cases nested in one
// another.
Step Machine::step(uint32_t depth)
{
    if (t.pc >= size) {
        broken = true;
        return Step::Broken;
    }
    const uint32_t at = t.pc;
    const uint32_t op = code[t.pc++];
    const Entry* e = t.entry;
    switch (op) {
    // These opcodes do nothing and take no operands. Opcode 0 also marks an empty case in a
    // switch.
    case 0:
    case 13:
    case 14:
    case 31:
    case 38:
    case 39:
    case 44:
    case 45:
    case 46:
    case 47:
    case 54:
    case 55:
    case 60:
        break;
    case 1:
        if (operands(1))
            push(u8());
        break;
    case 2:
        if (operands(4))
            push(u32());
        break;
    case 3:
    case 4:
        if (operands(1)) {
            uint32_t off = u8();
            if (uint8_t* p = op == 3 ? global(off, 4) : local(off, 4))
                push(getWord(p));
        }
        break;
    case 5:
    case 6:
        if (operands(2)) {
            // Two bytes are consumed but only the low one counts. The address is not checked here;
            // resolve() does that when it is used.
            uint32_t off = u16() & 0xFF;
            push(kDataRegion | (op == 5 ? off : e->globals + off));
        }
        break;
    case 7:
        if (operands(1)) {
            // The table holds image offsets that readEntry() has checked against the file size, so
            // they fit below the region tag.
            uint32_t n = u8();
            if (n >= e->constCount)
                broken = true;
            else
                push(kScriptRegion | bytes_GetU32(code + e->constTable + 4 * n));
        }
        break;
    case 8:
    case 9:
        if (operands(1)) {
            uint32_t off = u8();
            uint32_t v = pop();
            if (uint8_t* p = broken ? nullptr : op == 8 ? global(off, 4) : local(off, 4))
                putWord(p, v);
        }
        break;
    case 10:
    case 11:
        if (operands(2)) {
            uint32_t off = u8(), count = u8();
            uint32_t from = pop();
            // The destination lies in the globals or locals, the source anywhere resolve()
            // accepts. Both may overlap within the data block, hence memmove.
            uint8_t* dst = broken ? nullptr : op == 10 ? global(off, count) : local(off, count);
            const uint8_t* src = dst ? resolve(from, count, false) : nullptr;
            if (!src)
                broken = true;
            else
                std::memmove(dst, src, count);
        }
        break;
    case 12:
        push(kThreadAddress);
        break;
    case 15:
        // Host calls leave their arguments on the stack; this clears them, and an empty stack is
        // also what lets a long run settle.
        t.sp = 0;
        break;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 28:
    case 29:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
        binary(int(op));
        break;
    case 26:
        push(0u - pop());
        break;
    case 27:
        push(~pop());
        break;
    case 30:
        push(pop() == 0 ? ~0u : 0);
        break;
    case 40:
    case 41:
    case 42:
    case 43:
        if (operands(1)) {
            uint32_t off = u8();
            if (uint8_t* p = op < 42 ? global(off, 1) : local(off, 1))
                *p = uint8_t(*p + ((op & 1) ? 0xFF : 1));
        }
        break;
    case 48:
        if (operands(4))
            jumpTo(uint64_t(e->codeBase) + u32());
        break;
    case 49:
    case 50:
        if (operands(4)) {
            uint32_t target = u32();
            uint32_t v = pop();
            // Opcode 49 jumps when the value is zero, opcode 50 when it is not.
            if (!broken && ((op == 49) == (v == 0)))
                jumpTo(uint64_t(e->codeBase) + target);
        }
        break;
    case 51:
        if (operands(1)) {
            u8();
            push(0);
        }
        break;
    case 52:
        if (operands(4)) {
            uint32_t target = u32();
            if (t.rsp >= MUSIC_STACK_WORDS)
                broken = true;
            else {
                // pc is already past the operand, so the return continues behind the call. Call
                // targets count from the entry's start, jump targets from codeBase.
                t.rstack[t.rsp++] = kScriptRegion | t.pc;
                jumpTo(uint64_t(e->start) + target);
            }
        }
        break;
    // The operands are the case count, an ignored byte, the bytes per case and the length of the
    // whole switch. With the switch at 100, stride 5, length 20 and value 1, the case lies at 110;
    // if its instruction ends at 115, pc goes on to 120.
    case 53: {
        if (!operands(4))
            break;
        uint32_t n = u8();
        u8();
        uint32_t stride = u8(), length = u8();
        uint32_t v = pop();
        if (broken)
            break;
        // This may lie past the program; the test at the top of the next step() refuses it then.
        uint32_t after = at + length;
        if (v >= n) {
            t.pc = after;
            break;
        }
        uint64_t start = uint64_t(at) + 5 + uint64_t(v) * stride;
        // The case runs in a nested step(), so this limit bounds the recursion when cases are
        // themselves switches.
        if (start >= size || depth >= MUSIC_SWITCH_DEPTH) {
            broken = true;
            break;
        }
        if (code[start] == 0) {
            t.pc = after;
            break;
        }
        t.pc = uint32_t(start);
        Step s = step(depth + 1);
        if (s == Step::Broken)
            return s;
        // A case that ends where it began plus its stride goes on after the switch.
        if (uint64_t(t.pc) == start + stride)
            t.pc = after;
        return s;
    }
    case 56:
        if (operands(1)) {
            uint32_t n = u8();
            uint8_t* p = local(e->paramOffset, 4 * n);
            if (!p || t.sp < n) {
                broken = true;
                break;
            }
            // The top n words keep their order: the deepest lands at paramOffset, the last pushed
            // highest.
            std::memcpy(p, t.stack + (t.sp - n), 4 * n);
            t.sp -= n;
        }
        break;
    case 57: {
        // A return outside any call ends the run. Runs start with an empty return stack, so a
        // routine that yielded and returns in a later run ends up here too.
        if (t.rsp == 0)
            return Step::Yield;
        uint32_t r = t.rstack[--t.rsp];
        if (int32_t(r) <= 0)
            return Step::Yield;
        jumpTo(r & kOffsetMask);
        break;
    }
    case 58:
        return Step::Yield;
    case 59:
        if (operands(1) && toState(u8()))
            return Step::Yield;
        break;
    case 61:
    case 62:
        if (operands(op == 61 ? 2 : 1)) {
            // Selecting a track ends the run, so one run picks at most one.
            music_SelectTrack(int32_t(op == 61 ? u16() : u8()));
            return Step::Yield;
        }
        break;
    case 63:
        if (toState(e->startState))
            return Step::Yield;
        break;
    case 64:
        if (operands(1)) {
            uint32_t n = u8();
            // An import number past the table and an unbound name both push 0. The result goes on
            // top of the arguments, which are not popped.
            HostFn fn = n < t.script->importCount ? t.script->imports[n].fn : nullptr;
            int32_t r = fn ? fn(t.stack, t.sp, &broken) : 0;
            if (!broken)
                push(uint32_t(r));
        }
        break;
    default:
        broken = true;
        break;
    }
    return broken ? Step::Broken : Step::Next;
}

bool within(uint64_t offset, uint64_t len, uint32_t size) { return offset + len <= size; }

// The caller has checked that the 72 bytes lie in the file. After this passes, the state and
// constant tables can be indexed without testing the image size again.
bool readEntry(MusicScript* s, uint32_t at, Entry* e)
{
    const uint8_t* b = s->image + at;
    uint32_t n = s->size;
    e->start = at;
    std::memcpy(e->name, b + 8, MUSIC_ENTRY_NAME);
    e->globals = bytes_GetU32(b + 24);
    e->locals = bytes_GetU32(b + 28);
    e->codeBase = bytes_GetU32(b + 32);
    e->stateTable = bytes_GetU32(b + 36);
    e->stateCount = bytes_GetU32(b + 40);
    e->startState = bytes_GetU32(b + 44);
    e->constTable = bytes_GetU32(b + 48);
    e->constCount = bytes_GetU32(b + 52);
    e->paramOffset = bytes_GetU32(b + 60);
    if (e->codeBase >= n || !within(e->stateTable, uint64_t(e->stateCount) * 4, n) ||
        !within(e->constTable, uint64_t(e->constCount) * 4, n))
        return false;
    // The trace display's tables and the event code: only their offsets are checked.
    for (uint32_t field : {56u, 64u, 68u}) {
        uint32_t off = bytes_GetU32(b + field);
        if (off != 0 && off >= n)
            return false;
    }
    for (uint32_t i = 0; i < e->stateCount; ++i) {
        // A state without code is accepted here and refused only when it is entered.
        uint32_t code = bytes_GetU32(s->image + e->stateTable + 4 * i);
        if (code != 0 && code >= n)
            return false;
    }
    for (uint32_t i = 0; i < e->constCount; ++i)
        if (bytes_GetU32(s->image + e->constTable + 4 * i) >= n)
            return false;
    return uint64_t(e->globals) + e->locals <= kMaxData;
}

bool readImports(MusicScript* s, uint32_t count, uint32_t names, uint32_t table)
{
    uint32_t n = s->size;
    if (count == 0)
        return true;
    if (!within(table, uint64_t(count) * 4, n))
        return false;
    s->imports = static_cast<Import*>(mem_GetMemEx(count * uint32_t(sizeof(Import)), 8, 0, "Script Imports"));
    if (!s->imports)
        return false;
    s->importCount = count;
    // Names are packed records whose length byte counts itself: length 5 holds GSV and a
    // terminator, and the next record starts 5 bytes on. Length 0 is refused because len - 1 would
    // wrap.
    uint64_t at = names;
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= n)
            return false;
        uint32_t len = s->image[at];
        if (len == 0 || !within(at, len, n))
            return false;
        const char* text = reinterpret_cast<const char*>(s->image + at + 1);
        uint32_t chars = 0;
        while (chars < len - 1 && text[chars])
            ++chars;
        s->imports[i].fn = nullptr;
        for (const HostRow& h : kHost)
            if (std::strlen(h.name) == chars && std::memcmp(h.name, text, chars) == 0)
                s->imports[i].fn = h.fn;
        at += len;
    }
    return true;
}

} // namespace

MusicScript* music_LoadScript(const char* name)
{
    void* block = name ? file_LoadFileEx(name) : nullptr;
    if (!block)
        return nullptr;
    uint32_t size = file_GetLastSize();
    uint8_t* b = static_cast<uint8_t*>(block);
    if (size < MUSIC_SCRIPT_HEADER || std::memcmp(b, "SCR0", 4) != 0) {
        mem_FreeMem(block);
        return nullptr;
    }
    void* rec = mem_GetMemEx(sizeof(MusicScript), 8, 0, "Music Script");
    if (!rec) {
        mem_FreeMem(block);
        return nullptr;
    }
    // The script owns the file block from here on, so later failures clean up through
    // music_FreeScript().
    MusicScript* s = new (rec) MusicScript{b, size, nullptr, 0, nullptr, 0};
    uint32_t count = bytes_GetU32(b + 8), table = bytes_GetU32(b + 12);
    // Fitting the table into the file also bounds count, which keeps the byte size of the entry
    // array within 32 bits.
    bool ok = size <= kMaxScript && within(table, uint64_t(count) * 4, size);
    if (ok && count) {
        s->entries = static_cast<Entry*>(mem_GetMemEx(count * uint32_t(sizeof(Entry)), 8, 0, "Script Entries"));
        ok = s->entries != nullptr;
        for (uint32_t i = 0; ok && i < count; ++i) {
            uint32_t at = bytes_GetU32(b + table + 4 * i);
            ok = within(at, MUSIC_ENTRY_BYTES, size) && readEntry(s, at, &s->entries[i]);
            s->entryCount = i + 1;
        }
    }
    ok = ok && readImports(s, bytes_GetU32(b + 16), bytes_GetU32(b + 20), bytes_GetU32(b + 24));
    if (!ok) {
        errlog_Printf("music_LoadScript(): %s is damaged", name);
        music_FreeScript(s);
        return nullptr;
    }
    return s;
}

void music_FreeScript(MusicScript* script)
{
    if (!script)
        return;
    // The thread's entry and code lie in the memory freed below, so it has to stop first.
    if (g_t.script == script)
        music_ResetThread();
    if (script->entries)
        mem_FreeMem(script->entries);
    if (script->imports)
        mem_FreeMem(script->imports);
    mem_FreeMem(script->image);
    mem_FreeMem(script);
}

int32_t music_StartThread(MusicScript* script, const char* entry)
{
    // The old thread goes even if the new one cannot start; a failed call leaves none running.
    music_ResetThread();
    if (!script || script->entryCount == 0)
        return 0;
    const Entry* e = &script->entries[0];
    for (uint32_t i = 0; entry && i < script->entryCount; ++i) {
        // A stored name may fill all 16 bytes without a terminator; the extra zero byte ends it
        // for strcmp.
        char name[MUSIC_ENTRY_NAME + 1] = {};
        std::memcpy(name, script->entries[i].name, MUSIC_ENTRY_NAME);
        if (std::strcmp(name, entry) == 0) {
            e = &script->entries[i];
            break;
        }
    }
    if (e->startState >= e->stateCount)
        return 0;
    uint32_t pc = bytes_GetU32(script->image + e->stateTable + 4 * e->startState);
    if (pc == 0)
        return 0;
    uint32_t bytes = e->globals + e->locals;
    // An entry without data still gets 4 bytes, so a non-null data pointer marks a started thread.
    uint8_t* data = static_cast<uint8_t*>(mem_GetMemEx(bytes ? bytes : 4, 4, 0, "Script Data Block"));
    if (!data)
        return 0;
    std::memset(data, 0, bytes ? bytes : 4);
    g_t.script = script;
    g_t.entry = e;
    g_t.data = data;
    g_t.pc = pc;
    g_t.state = e->startState;
    g_t.running = true;
    return 1;
}

void music_ResetThread()
{
    if (g_t.data)
        mem_FreeMem(g_t.data);
    g_t.script = nullptr;
    g_t.entry = nullptr;
    g_t.data = nullptr;
    g_t.running = false;
    g_t.pc = g_t.state = 0;
    g_t.sp = g_t.rsp = 0;
}

int32_t music_RunScript()
{
    if (!g_t.running)
        return 0;
    // Values and return addresses of the last run are dropped; what must last belongs in globals
    // or locals.
    g_t.sp = g_t.rsp = 0;
    Machine m{g_t, g_t.script->image, g_t.script->size};
    for (uint32_t steps = 1;; ++steps) {
        // Kept for the log, since step() moves pc before it finds a fault.
        uint32_t at = g_t.pc;
        Step s = m.step(0);
        if (s == Step::Yield)
            return 1;
        if (s == Step::Broken || steps >= MUSIC_RUN_STEPS) {
            errlog_Printf("music_RunScript(): the script broke at offset %u", at);
            // Only running is cleared. The data block stays, so global words remain reachable
            // until the thread is reset.
            g_t.running = false;
            return -1;
        }
        if (steps >= MUSIC_MIN_STEPS && g_t.sp == 0)
            return 1;
    }
}

// Locals are out of reach: with 12 bytes of globals, words 0 to 2 pass and word 3 gives null. The
// pointer goes stale when the thread is reset.
int32_t* music_ThreadGlobal(int32_t n)
{
    if (!g_t.data || n < 0 || uint64_t(n) * 4 + 4 > g_t.entry->globals)
        return nullptr;
    return reinterpret_cast<int32_t*>(g_t.data + uint64_t(n) * 4);
}
