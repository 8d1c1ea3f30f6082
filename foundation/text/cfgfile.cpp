/*
 * Loads a file of labels, keys and values into arrays and answers lookups by label, key and value
 * position. cfgfile_Load reads the whole file into one block and hands it to binary_Parse when it
 * starts with "CBIN", otherwise to text_Parse; both build the same label, element and value
 * arrays, which the CfgFile owns until cfgfile_Free. A caller selects a label first and then asks
 * for keys. The label remembers the last element found and where the next search starts, so
 * lookups run forward through its keys. The functions ending in G work on one shared CfgFile.
 */
#include "foundation/text/cfgfile.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/str.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Shared by all callers of the G functions: selecting a label or searching a key through one of
// them moves the position the others continue from.
CfgFile g_global;

// Slots of CfgFile::blocks. The text form fills all six. The binary form needs only the label,
// element and data slots, because its keys and texts stay in the loaded file and its label names
// sit behind the label records.
enum Block { B_LABELS, B_LABEL_STR, B_ELEMS, B_ELEM_STR, B_DATA, B_DATA_STR };

// Allocates a cleared block and records it in the given slot, so cfgfile_Free finds it even when
// the parse fails later. The parsers rely on the clearing: counts start at 0 and an untouched
// element has the null key that ends a label's list.
void* block_Take(CfgFile* ctx, int slot, uint64_t size, const char* name)
{
    if (size > 0x7FFFFFFF)
        return nullptr;
    // A zero-sized request still gives a distinct block, so every slot is freed alike.
    void* p = mem_GetMemAux2Named(static_cast<uint32_t>(size), name);
    if (p) {
        std::memset(p, 0, static_cast<size_t>(size));
        ctx->blocks[slot] = p;
    }
    return p;
}

// Lower-case letters do not count, so a label name stops at the first one, as it does at a blank
// or bracket: "[MAP 1]" gives the name "MAP".
bool isLabelChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

int32_t toInt(const char* s)
{
    // strtoll itself stops at the 64-bit limits, so longer digit strings end up clamped too:
    // "3000000000" gives 2147483647.
    long long v = std::strtoll(s, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// Decimal text to float as the hardware rounds it: too large gives infinity.
float toFloat(const char* s)
{
    // The range is tested on the double, since converting one beyond float range is undefined in
    // C++. "1e39" gives infinity.
    double d = std::strtod(s, nullptr);
    if (d > FLT_MAX)
        return HUGE_VALF;
    if (d < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(d);
}

// Truncated toward zero; out of range (and NaN) gives 0x80000000, the x86
// conversion's answer.
int32_t floatToInt(float f)
{
    // -2147483904 is the next float below -2147483648, so the strict comparison still lets the
    // lowest int32 through. NaN fails both comparisons and takes the same exit as an overflow.
    if (!(f > -2147483904.0f && f < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

void lower(char* s)
{
    for (; *s; ++s)
        *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

// ---- text form ----

struct ElementLine {
    // key and vals point into the loaded text and have no terminator of their own, hence the
    // lengths. line counts from 1.
    const char* key;
    uint32_t keyLen;
    const char* vals;
    uint32_t valsLen;
    int32_t line;
};

// Calls onLabel(name, len) for every label line, onEnd() for a "[" line that
// starts none, and onElement(ElementLine) for element lines under a label.
template <class L, class E, class X> void text_Walk(const CfgFile* ctx, L onLabel, E onElement, X onEnd)
{
    const char* p = ctx->text;
    // Covers the file, the line feed stored behind it and the closing zero byte, so strlen on the
    // last line stops inside the block.
    const char* end = ctx->text + ctx->textSize + 2;
    bool inLabel = false;
    int32_t number = 0;
    while (p < end) {
        const char* line = p;
        size_t n = std::strlen(p);
        p += n + 1;
        ++number;
        // Content ends at the first line feed (the stored line end, or a lone LF).
        size_t len = 0;
        while (len < n && line[len] != '\n' && line[len] != '\r')
            ++len;
        // The bracket must be the first character of the line. A closing bracket is not required.
        if (len && line[0] == '[') {
            size_t k = 1;
            while (k < len && isLabelChar(line[k]))
                ++k;
            if (k > 1) {
                onLabel(line + 1, static_cast<uint32_t>(k - 1));
                inLabel = true;
            } else {
                // A line such as "[]" closes the current label, and the element lines after it are
                // skipped until the next valid label.
                onEnd();
                inLabel = false;
            }
            continue;
        }
        if (!inLabel)
            continue;
        size_t k = 0;
        // A semicolon before the equals sign makes the whole line a comment: "A ; B = 3" holds no
        // element.
        while (k < len && line[k] != ';' && line[k] != '=')
            ++k;
        if (k == 0 || k >= len || line[k] != '=')
            continue;
        size_t v = k + 1, ve = v;
        while (ve < len && line[ve] != ';')
            ++ve;
        // "KEY=" with nothing behind it is dropped, but "KEY= " with a blank is kept as an element
        // that has no values.
        if (ve == v)
            continue;
        size_t ks = 0, ke = k;
        while (ks < ke && line[ks] == ' ')
            ++ks;
        while (ke > ks && line[ke - 1] == ' ')
            --ke;
        onElement(
            ElementLine{line + ks, static_cast<uint32_t>(ke - ks), line + v, static_cast<uint32_t>(ve - v), number});
    }
}

// Calls fn(token, len) for the value part's tokens (commas and blanks separate).
template <class F> void tokens_Each(const char* s, uint32_t len, F fn)
{
    // Runs of separators collapse, so "1,, 2" gives two tokens and no empty one. Quotes have no
    // special meaning here: a quoted text with a blank is split.
    uint32_t i = 0;
    while (i < len) {
        while (i < len && (s[i] == ',' || s[i] == ' '))
            ++i;
        uint32_t st = i;
        while (i < len && s[i] != ',' && s[i] != ' ')
            ++i;
        if (i > st)
            fn(s + st, i - st);
    }
}

// Walks the text three times: first to count labels, then to store names and count elements, then
// to store keys and count values; a fourth walk fills the values. Each block is sized exactly from
// the walk before it, so every walk must see the same lines and tokens, and the text must not
// change between them.
bool text_Parse(CfgFile* ctx)
{
    // Lines end only at CR LF: each becomes "...\n\0"; tabs count as blanks.
    char* t = ctx->text;
    // Counting the stored line feed lets a file that ends in a lone CR still finish with a proper
    // CR LF pair.
    uint32_t total = ctx->textSize + 1; // the stored LF included
    uint32_t lines = 1;
    for (uint32_t i = 0; i < total; ++i) {
        if (t[i] == '\t')
            t[i] = ' ';
        else if (t[i] == '\r' && i + 1 < total && t[i + 1] == '\n') {
            // The zero byte is what separates lines for text_Walk. With "A=1\nB=2\r\n" both parts
            // share one line, and B is never seen because the content ends at the lone line feed.
            t[i] = '\n';
            t[i + 1] = 0;
            ++lines;
            ++i;
        }
    }
    ctx->lineCount = lines;

    uint64_t labelCount = 0, labelBytes = 0;
    text_Walk(
        ctx,
        [&](const char*, uint32_t len) {
            ++labelCount;
            labelBytes += len + 1;
        },
        [](const ElementLine&) {}, [] {});
    CfgLabel* labels =
        static_cast<CfgLabel*>(block_Take(ctx, B_LABELS, labelCount * sizeof(CfgLabel), "config labels"));
    char* labelStr = static_cast<char*>(block_Take(ctx, B_LABEL_STR, labelBytes, "label strings"));
    if (!labels || !labelStr)
        return false;

    // Names, and the element count and key bytes of every label.
    CfgLabel* cur = nullptr;
    // Starts before the first label because the callback advances it before use.
    int64_t li = -1;
    uint64_t elemCount = 0, keyBytes = 0;
    text_Walk(
        ctx,
        [&](const char* name, uint32_t len) {
            cur = &labels[++li];
            std::memcpy(labelStr, name, len);
            labelStr[len] = 0;
            lower(labelStr);
            cur->name = labelStr;
            labelStr += len + 1;
            ++elemCount; // the empty element
        },
        [&](const ElementLine& e) {
            if (!cur)
                return;
            ++cur->elementCount;
            ++elemCount;
            keyBytes += e.keyLen + 1;
        },
        [&] { cur = nullptr; });
    ctx->labels = labels;
    ctx->labelCount = static_cast<int32_t>(labelCount);

    CfgElement* elems =
        static_cast<CfgElement*>(block_Take(ctx, B_ELEMS, elemCount * sizeof(CfgElement), "element structs"));
    char* keyStr = static_cast<char*>(block_Take(ctx, B_ELEM_STR, keyBytes, "element strings"));
    if (!elems || !keyStr)
        return false;
    CfgElement* e = elems;
    // Every label gets one slot more than its element count; that slot stays cleared and ends the
    // search. With counts 2 and 3, the second label starts at index 3 and seven elements are
    // allocated.
    for (int32_t i = 0; i < ctx->labelCount; ++i) {
        labels[i].elements = e;
        e += labels[i].elementCount + 1;
    }

    // Keys, and the value count and text bytes of every element.
    cur = nullptr;
    li = -1;
    CfgElement* ce = nullptr;
    uint64_t valueCount = 0, dataBytes = 0;
    std::string tok;
    text_Walk(
        ctx,
        [&](const char*, uint32_t) {
            cur = &labels[++li];
            ce = cur->elements;
        },
        [&](const ElementLine& el) {
            if (!cur)
                return;
            // Keys keep their case, unlike label names; key_Match ignores case when comparing.
            std::memcpy(keyStr, el.key, el.keyLen);
            keyStr[el.keyLen] = 0;
            ce->key = keyStr;
            ce->line = el.line;
            keyStr += el.keyLen + 1;
            tokens_Each(el.vals, el.valsLen, [&](const char* s, uint32_t n) {
                ++ce->valueCount;
                ++valueCount;
                // The token is copied to get a terminated string. Only tokens that are not numbers
                // need room in the string block, since numbers are stored in the value itself.
                tok.assign(s, n);
                if (str_IsNumber(tok.c_str()) == 0)
                    dataBytes += n + 1;
            });
            ++ce;
        },
        [&] { cur = nullptr; });

    CfgValue* vals = static_cast<CfgValue*>(block_Take(ctx, B_DATA, valueCount * sizeof(CfgValue), "data structs"));
    char* dataStr = static_cast<char*>(block_Take(ctx, B_DATA_STR, dataBytes, "data strings"));
    if (!vals || !dataStr)
        return false;
    // Values lie in file order, so each element takes the next valueCount entries. An element
    // without values gets a pointer too, and only its count tells that nothing may be read there.
    for (int32_t i = 0; i < ctx->labelCount; ++i) {
        for (int32_t j = 0; j < labels[i].elementCount; ++j) {
            CfgElement& el = labels[i].elements[j];
            el.values = vals;
            vals += el.valueCount;
        }
    }

    // The values, typed.
    cur = nullptr;
    li = -1;
    text_Walk(
        ctx,
        [&](const char*, uint32_t) {
            cur = &labels[++li];
            ce = cur->elements;
        },
        [&](const ElementLine& el) {
            if (!cur)
                return;
            int32_t pos = 0;
            tokens_Each(el.vals, el.valsLen, [&](const char* s, uint32_t n) {
                // The slot is picked with the old pos and then numbered with the raised one: index
                // 0 has position 1, as value_Give expects.
                CfgValue& v = ce->values[pos];
                v.position = ++pos;
                v.label = cur->name;
                v.element = ce->key;
                tok.assign(s, n);
                int32_t kind = str_IsNumber(tok.c_str());
                if (kind == 1) {
                    v.type = CFG_INT;
                    v.i = toInt(tok.c_str());
                } else if (kind == 2) {
                    v.type = CFG_FLOAT;
                    v.f = toFloat(tok.c_str());
                } else {
                    v.type = CFG_TEXT;
                    std::memcpy(dataStr, s, n);
                    dataStr[n] = 0;
                    v.text = dataStr;
                    dataStr += n + 1;
                }
            });
            ++ce;
        },
        [&] { cur = nullptr; });
    return true;
}

// ---- binary form ----

uint32_t get32(const uint8_t* p)
{
    // Assembled byte by byte, lowest first, so neither the alignment of p nor the machine's byte
    // order matters.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Offsets 4, 8, 12 and 16 hold the string area's start, its size, the string count and the start
// value of the XOR register. The label count is at 20 and the label records at 24, followed by
// element records, value records and strings. Records are 8 bytes. Everything is checked in one
// walk before the second one builds the arrays, and keys and texts keep pointing into ctx->text.
bool binary_Parse(CfgFile* ctx)
{
    uint8_t* b = reinterpret_cast<uint8_t*>(ctx->text);
    const uint64_t size = ctx->textSize;
    if (size < 24)
        return false;
    const uint64_t strOff = get32(b + 4), strSize = get32(b + 8), strCount = get32(b + 12);
    // The sum is formed in 64 bits, so two large 32-bit numbers cannot wrap round and pass.
    if (strOff < 24 || strOff + strSize > size)
        return false;
    uint32_t reg = get32(b + 16);
    // Decodes in place, and must run before the label count at 20 is read. The register rotates
    // left by 7 before each byte: from 1 it becomes 0x80, which is applied to byte 20, then
    // 0x4000, whose low byte 0 leaves byte 21 as it is.
    for (uint64_t i = 20; i < strOff + strSize; ++i) {
        reg = (reg << 7) | (reg >> 25);
        b[i] ^= static_cast<uint8_t>(reg);
    }
    const uint64_t labelCountNow = get32(b + 20);
    if (labelCountNow > (strOff - 24) / 8)
        return false;

    // String table: number n (from 1) is the n-th string of the area.
    if (strCount > strSize)
        return false;
    const char** strs = static_cast<const char**>(
        mem_GetMemAux2Named(static_cast<uint32_t>((strCount + 1) * sizeof(char*)), "string table"));
    if (!strs)
        return false;
    bool ok = true;
    // Number 0 means no string; looking it up gives null without counting as an error.
    strs[0] = nullptr;
    {
        uint64_t p = strOff;
        for (uint64_t n = 1; n <= strCount && ok; ++n) {
            uint64_t q = p;
            while (q < strOff + strSize && b[q] != 0)
                ++q;
            // A string that runs to the end of the area without a zero byte rejects the file.
            if (q >= strOff + strSize)
                ok = false;
            else {
                strs[n] = reinterpret_cast<const char*>(b + p);
                p = q + 1;
            }
        }
    }
    auto str = [&](uint32_t n, bool* good) -> const char* {
        if (n > strCount) {
            *good = false;
            return nullptr;
        }
        return strs[n];
    };

    // Walk the tables once to check the counts against the bytes.
    uint64_t pos = 24 + labelCountNow * 8;
    uint64_t elemTotal = 0, valTotal = 0, nameBytes = 0;
    for (uint64_t i = 0; ok && i < labelCountNow; ++i) {
        const char* name = str(get32(b + 24 + i * 8), &ok);
        uint64_t ec = get32(b + 24 + i * 8 + 4);
        nameBytes += (name ? std::strlen(name) : 0) + 1;
        elemTotal += ec + 1;
        // A label without elements has no records in the file, not even a closing one, though it
        // still gets its empty element in memory.
        if (ec == 0)
            continue;
        // The count is tested before its records are read. Three elements need four records with
        // the closing one, so 32 bytes must be left ahead of the string area.
        if (ec > (strOff - pos) / 8 || (ec + 1) * 8 > strOff - pos) {
            ok = false;
            break;
        }
        for (uint64_t j = 0; j <= ec; ++j) {
            str(get32(b + pos + j * 8), &ok);
            valTotal += get32(b + pos + j * 8 + 4);
        }
        if (get32(b + pos + ec * 8) != 0 || get32(b + pos + ec * 8 + 4) != 0)
            ok = false; // the closing record must be the empty element
        pos += (ec + 1) * 8;
    }
    const uint64_t valPos = pos;
    // Value records must also end before the string area; this bounds the sum of all value counts
    // and with it the loop below.
    if (ok && valTotal > (strOff - valPos) / 8)
        ok = false;
    for (uint64_t k = 0; ok && k < valTotal; ++k) {
        // Type 0 is accepted as well: such a value formats as no text and reads as the number 0.
        uint32_t type = get32(b + valPos + k * 8 + 4);
        if (type == CFG_TEXT)
            str(get32(b + valPos + k * 8), &ok);
        else if (type != 0 && type != CFG_INT && type != CFG_FLOAT)
            ok = false;
    }

    CfgLabel* labels = nullptr;
    CfgElement* elems = nullptr;
    CfgValue* vals = nullptr;
    if (ok) {
        // One block holds the label records and, right behind them, the names. They are copied
        // because they get lower-cased, and the same table string may also serve as a key or a
        // text.
        labels = static_cast<CfgLabel*>(
            block_Take(ctx, B_LABELS, labelCountNow * sizeof(CfgLabel) + nameBytes, "config labels"));
        elems = static_cast<CfgElement*>(block_Take(ctx, B_ELEMS, elemTotal * sizeof(CfgElement), "config elements"));
        vals = static_cast<CfgValue*>(block_Take(ctx, B_DATA, valTotal * sizeof(CfgValue), "config elements"));
        ok = labels && elems && vals;
    }
    if (ok) {
        char* names = reinterpret_cast<char*>(labels + labelCountNow);
        uint64_t ep = 24 + labelCountNow * 8, vp = valPos;
        CfgElement* e = elems;
        CfgValue* v = vals;
        for (uint64_t i = 0; i < labelCountNow; ++i) {
            CfgLabel& L = labels[i];
            // The result is not looked at again here, since the first walk has already rejected
            // every string number out of range.
            bool good = true;
            const char* name = str(get32(b + 24 + i * 8), &good);
            size_t nl = name ? std::strlen(name) : 0;
            std::memcpy(names, name ? name : "", nl);
            names[nl] = 0;
            lower(names);
            L.name = names;
            names += nl + 1;
            L.elementCount = static_cast<int32_t>(get32(b + 24 + i * 8 + 4));
            L.elements = e;
            for (int32_t j = 0; j < L.elementCount; ++j, ++e) {
                e->key = str(get32(b + ep + j * 8), &good);
                if (!e->key)
                    e->key = ""; // a key that names no string still is an element
                e->valueCount = static_cast<int32_t>(get32(b + ep + j * 8 + 4));
                e->values = v;
                for (int32_t k = 0; k < e->valueCount; ++k, ++v, vp += 8) {
                    uint32_t raw = get32(b + vp), type = get32(b + vp + 4);
                    v->type = static_cast<int32_t>(type);
                    v->position = k + 1;
                    v->label = L.name;
                    v->element = e->key;
                    if (type == CFG_INT)
                        v->i = static_cast<int32_t>(raw);
                    else if (type == CFG_FLOAT)
                        std::memcpy(&v->f, &raw, sizeof raw);
                    else if (type == CFG_TEXT)
                        v->text = raw ? str(raw, &good) : "";
                }
            }
            ++e; // the empty element, left cleared
            // Steps over the closing record too, matching the way the first walk advanced pos.
            if (L.elementCount > 0)
                ep += (static_cast<uint64_t>(L.elementCount) + 1) * 8;
        }
        ctx->labels = labels;
        ctx->labelCount = static_cast<int32_t>(labelCountNow);
    }
    // Only the table of pointers goes; the strings belong to ctx->text. All exits after its
    // allocation pass through here.
    mem_FreeMemAux2(strs);
    return ok;
}

// ---- queries ----

void out_Clear(char* buf, int32_t size, void* number, int32_t numberType)
{
    // Run before a lookup, so a miss leaves an empty text and a zero instead of old contents.
    // numberType 2 means number points to a float; otherwise it points to an int32_t.
    if (buf && size > 0)
        buf[0] = 0;
    if (number) {
        if (numberType == 2) {
            float z = 0.0f;
            std::memcpy(number, &z, sizeof z);
        } else {
            int32_t z = 0;
            std::memcpy(number, &z, sizeof z);
        }
    }
}

// Appends rather than replaces, which lets cfgfile_GetString join several values. Floats get six
// decimals, so 1.5 becomes "1.500000".
void value_Format(const CfgValue& v, std::string* out)
{
    char tmp[64];
    if (v.type == CFG_INT) {
        std::snprintf(tmp, sizeof tmp, "%d", v.i);
        *out += tmp;
    } else if (v.type == CFG_FLOAT) {
        std::snprintf(tmp, sizeof tmp, "%f", static_cast<double>(v.f));
        *out += tmp;
    } else if (v.type == CFG_TEXT && v.text) {
        *out += v.text;
    }
}

void text_Put(const std::string& s, char* buf, int32_t size)
{
    if (!buf || size <= 0)
        return;
    size_t n = s.size();
    // Blanks are trimmed after the cut, so a cut that lands behind a word leaves none: "abc def"
    // in a buffer of 5 is first "abc " and then "abc".
    if (n > static_cast<size_t>(size - 1))
        n = static_cast<size_t>(size - 1);
    std::memcpy(buf, s.data(), n);
    while (n > 0 && buf[n - 1] == ' ')
        --n;
    buf[n] = 0;
}

// Floats lose their fraction (2.9 gives 2), and text gives 0.
int32_t value_Int(const CfgValue& v) { return v.type == CFG_INT ? v.i : (v.type == CFG_FLOAT ? floatToInt(v.f) : 0); }

bool value_Give(const CfgElement* e, char* buf, int32_t size, void* number, int32_t numberType, int32_t position)
{
    // Positions count from 1. On failure nothing is written here; callers have cleared the outputs
    // beforehand.
    if (position < 1 || position > e->valueCount)
        return false;
    const CfgValue& v = e->values[position - 1];
    std::string s;
    value_Format(v, &s);
    text_Put(s, buf, size);
    if (number) {
        if (numberType == 2) {
            float f = v.type == CFG_FLOAT ? v.f : (v.type == CFG_INT ? static_cast<float>(v.i) : 0.0f);
            std::memcpy(number, &f, sizeof f);
        } else {
            int32_t i = value_Int(v);
            std::memcpy(number, &i, sizeof i);
        }
    }
    return true;
}

bool key_Match(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Equal only when both strings ended together, so "res" does not match "resx".
    return *a == *b;
}

// Searches from where the last hit left off, not from the label's start. Repeated calls with one
// key therefore step through its duplicates, while a key that stands before the last hit is not
// found until the label is selected again.
const CfgElement* element_Search(CfgFile* ctx, const char* key)
{
    CfgLabel* L = ctx ? ctx->current : nullptr;
    if (!L || !L->next)
        return nullptr;
    CfgElement* e = L->next;
    for (; e->key; ++e) {
        if (key_Match(e->key, key)) {
            L->found = e;
            L->next = e + 1;
            return e;
        }
    }
    L->found = nullptr;
    L->next = e; // the label's end: later searches find nothing until reselected
    return nullptr;
}

} // namespace

CfgFile* cfgfile_Global() { return &g_global; }

int32_t cfgfile_Free(CfgFile* ctx)
{
    if (!ctx)
        return 0;
    // Empty slots are skipped, so a parse that stopped halfway is released the same way as a
    // finished one.
    for (void* b : ctx->blocks)
        if (b)
            mem_FreeMemAux2(b);
    if (ctx->text)
        mem_FreeMemAux1(ctx->text);
    // Clears the pointers just freed, which makes a second call harmless and resets parsed, so no
    // label can be selected until the next load.
    std::memset(ctx, 0, sizeof *ctx);
    return 1;
}

int32_t cfgfile_FreeG() { return cfgfile_Free(&g_global); }

int32_t cfgfile_Load(const char* name, CfgFile* ctx)
{
    if (!ctx || !name)
        return 0;
    // The context must be zeroed or hold an earlier load, because its pointers are freed here. The
    // old contents are gone even if the new file cannot be read, and name must not point into
    // them.
    cfgfile_Free(ctx);
    if (!file_Exists(name))
        return 0;
    int32_t size = file_RawLoaderEx(name, nullptr);
    // The upper limit leaves room for the two bytes added below.
    if (size < 0 || size > 0x7FFFFFF0)
        return 0;
    char* text = static_cast<char*>(mem_GetMemAux1(static_cast<uint32_t>(size) + 2));
    if (!text)
        return 0;
    mem_SetBlockName(text, name);
    std::memset(text, 0, static_cast<size_t>(size) + 2);
    // Read at most the size asked for, so a file that grew meanwhile cannot overrun the block.
    int32_t got = size ? file_RawLoadBlockEx(name, text, 0, static_cast<uint32_t>(size)) : 0;
    if (got != size) {
        mem_FreeMemAux1(text);
        return 0;
    }
    // Gives the last line an end even if the file has none; the byte after it stays zero from the
    // memset.
    text[size] = '\n';
    // Handed over before parsing, so the cfgfile_Free on failure releases the text as well.
    ctx->text = text;
    ctx->textSize = static_cast<uint32_t>(size);
    bool ok;
    if (size >= 4 && std::memcmp(text, "CBIN", 4) == 0) {
        ctx->binary = 1;
        ok = binary_Parse(ctx);
    } else {
        ok = text_Parse(ctx);
    }
    if (!ok) {
        cfgfile_Free(ctx);
        return 0;
    }
    ctx->parsed = 1;
    return 1;
}

int32_t cfgfile_LoadG(const char* name) { return cfgfile_Load(name, &g_global); }

// Takes the first label whose name matches, ignoring case, and rewinds it to its first element.
// Selecting the same label again is how a caller restarts its key search.
int32_t cfgfile_SelectLabel(const char* label, CfgFile* ctx)
{
    if (!ctx)
        return 0;
    // Cleared first, so after a failed selection lookups find nothing rather than reading the
    // previous label.
    ctx->current = nullptr;
    if (!label || !ctx->parsed)
        return 0;
    for (int32_t i = 0; i < ctx->labelCount; ++i) {
        CfgLabel& L = ctx->labels[i];
        if (key_Match(L.name, label)) {
            ctx->current = &L;
            L.found = nullptr;
            L.next = L.elements;
            return 1;
        }
    }
    return 0;
}

int32_t cfgfile_SelectLabelG(const char* label) { return cfgfile_SelectLabel(label, &g_global); }

int32_t cfgfile_GetValue(const char* key, char* buf, int32_t size, void* number, int32_t numberType, int32_t position,
                         CfgFile* ctx)
{
    out_Clear(buf, size, number, numberType);
    const CfgElement* e = element_Search(ctx, key);
    if (!e)
        return 0;
    // The search position has already moved on, even when the element lacks this value position
    // and the call returns 0.
    return value_Give(e, buf, size, number, numberType, position) ? 1 : 0;
}

// Reads another position of the element found last, without searching. For "COLOR = 10, 20",
// cfgfile_GetValue fetches position 1 and this call position 2; a second cfgfile_GetValue would
// look for a later COLOR line instead.
int32_t cfgfile_GetNextValue(const char* key, char* buf, int32_t size, void* number, int32_t numberType,
                             int32_t position, CfgFile* ctx)
{
    out_Clear(buf, size, number, numberType);
    CfgLabel* L = ctx ? ctx->current : nullptr;
    if (!L || !L->found || !key_Match(L->found->key, key))
        return 0;
    return value_Give(L->found, buf, size, number, numberType, position) ? 1 : 0;
}

// Joins all values of the element, so "a b,c" comes back as "a, b, c" whatever separators the file
// used. number receives the first value alone. An element without values still counts as found and
// gives an empty text.
int32_t cfgfile_GetString(const char* key, char* buf, int32_t size, int32_t* number, CfgFile* ctx)
{
    out_Clear(buf, size, number, 1);
    const CfgElement* e = element_Search(ctx, key);
    if (!e)
        return 0;
    std::string s;
    for (int32_t i = 0; i < e->valueCount; ++i) {
        if (i)
            s += ", ";
        value_Format(e->values[i], &s);
    }
    text_Put(s, buf, size);
    if (number)
        *number = e->valueCount ? value_Int(e->values[0]) : 0;
    return 1;
}

// Each call selects the label anew and so finds the first element with that key. Later duplicates
// are reached by following up with cfgfile_GetValue, further positions with cfgfile_GetNextValue.
int32_t cfgfile_GetLabelValue(const char* label, const char* key, char* buf, int32_t size, void* number,
                              int32_t numberType, int32_t position, CfgFile* ctx)
{
    if (!cfgfile_SelectLabel(label, ctx)) {
        out_Clear(buf, size, number, numberType);
        return 0;
    }
    return cfgfile_GetValue(key, buf, size, number, numberType, position, ctx);
}

int32_t cfgfile_GetLabelValueG(const char* label, const char* key, char* buf, int32_t size, void* number,
                               int32_t numberType, int32_t position)
{
    return cfgfile_GetLabelValue(label, key, buf, size, number, numberType, position, &g_global);
}

int32_t cfgfile_GetValueG(const char* key, char* buf, int32_t size, void* number, int32_t numberType, int32_t position)
{
    return cfgfile_GetValue(key, buf, size, number, numberType, position, &g_global);
}

int32_t cfgfile_GetNextValueG(const char* key, char* buf, int32_t size, void* number, int32_t numberType,
                              int32_t position)
{
    return cfgfile_GetNextValue(key, buf, size, number, numberType, position, &g_global);
}

// Leaves the label selected in the shared context, so cfgfile_GetValueG can go on from the element
// after this one.
int32_t cfgfile_GetLabelStringG(const char* label, const char* key, char* buf, int32_t size, int32_t* number)
{
    if (!cfgfile_SelectLabel(label, &g_global)) {
        out_Clear(buf, size, number, 1);
        return 0;
    }
    return cfgfile_GetString(key, buf, size, number, &g_global);
}
