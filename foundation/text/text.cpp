/*
 * Loads string tables and looks texts up inside the loaded block, without copying or converting
 * anything. text_LoadTable reads the file and lets text_CheckTable prove that each offset, count
 * and terminator stays inside it. The look-ups then recompute the layout from the header on each
 * call and follow offsets with no bounds checks of their own, so they need a table that passed the
 * check. text_GetString joins two steps: text_FindEntry turns group and key into an entry number,
 * and text_GetEntry turns that into a text.
 */
#include "foundation/text/text.h"

#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"

#include <cstring>
#include <span>

namespace {

const uint8_t* bytes(const TextTable* t) { return reinterpret_cast<const uint8_t*>(t); }

// Where the parts of a checked table lie, all as offsets from its start.
struct Layout {
    uint32_t count;      // N
    uint32_t textArea;   // 16 + 16 N
    uint32_t groups;     // G
    uint32_t records;    // first group record
    uint32_t groupNames; // first group name
};

// Plain 32-bit sums are enough here, since text_CheckTable has already shown in 64 bits that these
// offsets do not exceed the table's size. With N = 5 the text area starts at 16 + 80 = 96.
Layout layoutOf(const uint8_t* b)
{
    Layout l;
    l.count = bytes_GetU32(b + 12);
    l.textArea = 16 + 16 * l.count;
    uint32_t gto = bytes_GetU32(b + 4);
    l.groups = bytes_GetU32(b + gto);
    l.records = gto + 4;
    l.groupNames = l.records + 8 * l.groups;
    return l;
}

// Offset just past the NUL of the text at pos, or 0 when it is not
// terminated inside the table.
uint64_t pastText(std::span<const uint8_t> b, uint64_t pos)
{
    if (pos >= b.size())
        return 0;
    // A found NUL gives at least 1, which leaves 0 free to mean failure.
    const void* nul = std::memchr(b.data() + pos, 0, static_cast<size_t>(b.size() - pos));
    return nul ? static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - b.data()) + 1 : 0;
}

// True when count names follow one another from pos, all inside the table.
bool namesInside(std::span<const uint8_t> b, uint64_t pos, uint64_t count)
{
    // Each name takes at least its NUL, so more names than bytes cannot fit.
    if (count > b.size())
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        pos = pastText(b, pos);
        if (!pos)
            return false;
    }
    return true;
}

// Needs a terminated name; the result may point just past the last name and must not be read then.
const char* nextName(const char* s) { return s + std::strlen(s) + 1; }

// The table's layout, when the table is there and has an entry n.
bool hasEntry(const TextTable* table, uint32_t n, Layout& l)
{
    if (!table)
        return false;
    // l is filled only for a non-null table, so callers use it only after a true result.
    l = layoutOf(bytes(table));
    return n < l.count;
}

} // namespace

int32_t text_CheckTable(const void* data, uint32_t size)
{
    if (!data || size < 16)
        return 0;
    const std::span<const uint8_t> t(static_cast<const uint8_t*>(data), size);
    const uint8_t* b = t.data();
    // Kept in 64 bits so that a huge count cannot wrap: N = 0x10000000 gives 16 N = 2^32, which 32
    // bits would turn into 0.
    const uint64_t n = bytes_GetU32(b + 12);
    const uint64_t textArea = 16 + 16 * n;
    if (textArea > size)
        return 0;
    const uint64_t gto = bytes_GetU32(b + 4);
    // Must precede the read of the group count, which takes the four bytes at gto.
    if (gto + 4 > size)
        return 0;
    const uint64_t g = bytes_GetU32(b + gto);
    const uint64_t records = gto + 4;
    const uint64_t groupNames = records + 8 * g;
    // Also proves that all G records lie inside, which the record reads below depend on.
    if (groupNames > size || !namesInside(t, groupNames, g))
        return 0;
    // Key names are walked both per group and across the whole table.
    if (n > 0 && (g == 0 || !namesInside(t, records + bytes_GetU32(b + records), n)))
        return 0;
    for (uint64_t i = 0; i < g; ++i) {
        const uint8_t* rec = b + records + 8 * i;
        if (!namesInside(t, records + bytes_GetU32(rec), bytes_GetU32(rec + 4)))
            return 0;
    }
    for (uint64_t i = 0; i < n; ++i)
        if (!pastText(t, textArea + bytes_GetU32(b + 16 + 16 * i)))
            return 0;
    return 1;
}

TextTable* text_LoadTable(const char* name, uint32_t id)
{
    MemBlock<void> block(file_LoadFileEx(name));
    if (!block)
        return nullptr;
    // The size is that of the latest load, so no other file may be loaded in between.
    if (!text_CheckTable(block.get(), file_GetLastSize())) {
        errlog_Printf("text_LoadTable(): Damaged string table %s", name);
        return nullptr;
    }
    mem_SetBlockId(block.get(), id);
    mem_SetBlockName(block.get(), "TEXTMGR Resource");
    // Ownership passes to the caller only here; on the refusal above the block stays with
    // MemBlock.
    return static_cast<TextTable*>(block.release());
}

int32_t text_FindEntry(const TextTable* table, const char* group, const char* key)
{
    if (!table || !group || !key)
        return -1;
    const uint8_t* b = bytes(table);
    const Layout l = layoutOf(b);
    const char* gname = reinterpret_cast<const char*>(b + l.groupNames);
    // Counts the keys of the groups passed over, in 64 bits because unrelated key counts may add
    // up beyond 32.
    uint64_t sum = 0;
    for (uint32_t g = 0; g < l.groups; ++g, gname = nextName(gname)) {
        const uint8_t* rec = b + l.records + 8 * g;
        uint32_t keyCount = bytes_GetU32(rec + 4);
        if (str_CompareNoCase(gname, group) != 0) {
            sum += keyCount;
            continue;
        }
        const char* k = reinterpret_cast<const char*>(b + l.records + bytes_GetU32(rec));
        for (uint32_t i = 0; i < keyCount; ++i, k = nextName(k)) {
            if (str_CompareNoCase(k, key) == 0) {
                uint64_t entry = sum + i;
                // Key counts may promise more entries than exist, hence the test against N. The
                // cast fits, as N entries of 16 bytes lie within a 32-bit size.
                return entry < l.count ? static_cast<int32_t>(entry) : -1;
            }
        }
        // The first group with a matching name decides; a later group of the same name is not
        // searched.
        return -1;
    }
    return -1;
}

const char* text_GetString(const TextTable* table, const char* group, const char* key)
{
    int32_t n = text_FindEntry(table, group, key);
    // The sign is tested before the cast, which would turn -1 into a huge entry number.
    return n < 0 ? nullptr : text_GetEntry(table, static_cast<uint32_t>(n));
}

const char* text_GetEntry(const TextTable* table, uint32_t n)
{
    Layout l;
    if (!hasEntry(table, n, l))
        return nullptr;
    const uint8_t* b = bytes(table);
    // The first word of the 16-byte entry is the text's offset. The pointer leads into the table's
    // block and lasts only as long as it.
    return reinterpret_cast<const char*>(b + l.textArea + bytes_GetU32(b + 16 + 16 * n));
}

const char* text_GetKeyName(const TextTable* table, uint32_t n)
{
    Layout l;
    if (!hasEntry(table, n, l))
        return nullptr;
    const uint8_t* b = bytes(table);
    // Starts at the first group's names and steps over n of them, ignoring group borders, so the
    // cost grows with n. The result matches text_FindEntry's numbering only while the groups'
    // names are stored back to back in group order.
    const char* k = reinterpret_cast<const char*>(b + l.records + bytes_GetU32(b + l.records));
    for (uint32_t i = 0; i < n; ++i)
        k = nextName(k);
    return k;
}

uint32_t text_GetCount(const TextTable* table) { return table ? bytes_GetU32(bytes(table) + 12) : 0; }
