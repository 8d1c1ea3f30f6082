/*
 * Text helpers that work on NUL-terminated strings in buffers the caller owns. Case folding, blank
 * and digit tests are done by three small ASCII helpers, so results do not depend on the locale.
 * The other compare and copy functions are thin wrappers or variants that end in the same rules.
 * The two splitters write into caller storage and rely on it being large enough.
 */
#include "foundation/text/str.h"

#include <cstring>

namespace {

constexpr int32_t kListSlots = 25;
constexpr size_t kListSlotBytes = 33;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// Takes an unsigned char so bytes from 0x80 up stay positive and unchanged; 'A' (65) becomes 97.
unsigned lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32u : c; }

} // namespace

int32_t str_SetExtension(char* name, const char* ext)
{
    if (!name || !ext)
        return 0;
    char* dot = std::strchr(name, '.');
    if (!dot) {
        // The point overwrites the NUL; the copy below terminates the name again.
        dot = name + std::strlen(name);
        *dot = '.';
    }
    std::strcpy(dot + 1, ext);
    return static_cast<int32_t>(std::strlen(name));
}

int str_HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int str_CompareNoCase(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    // Testing x alone is enough: if y ends first, its 0 differs from *x and stops the loop.
    while (*x && lower(*x) == lower(*y)) {
        ++x;
        ++y;
    }
    return static_cast<int>(lower(*x)) - static_cast<int>(lower(*y));
}

int str_CompareNoCaseN(const char* a, const char* b, uint32_t n)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (; n; --n, ++x, ++y)
        if (!*x || lower(*x) != lower(*y))
            return static_cast<int>(lower(*x)) - static_cast<int>(lower(*y));
    return 0;
}

int32_t str_EqualNoCase(const char* a, const char* b) { return a && b && str_CompareNoCase(a, b) == 0 ? 1 : 0; }

void str_CopyCut(char* dst, const char* src, uint32_t size)
{
    if (!dst || !size)
        return;
    uint32_t n = 0;
    // Testing n + 1 first keeps one byte for the NUL: size 4 turns "abcdef" into "abc".
    if (src)
        for (; n + 1 < size && src[n]; ++n)
            dst[n] = src[n];
    dst[n] = 0;
}

void str_CopyN(char* dst, const char* src, int32_t size)
{
    // Checked before the cast, since -1 would become 4294967295.
    if (size >= 1)
        str_CopyCut(dst, src, static_cast<uint32_t>(size));
}

int32_t str_IsNumber(const char* text)
{
    if (!text || !text[0])
        return 0;
    const char* p = text;
    bool sign = false, dot = false;
    // Lead-in before the first digit. "- 5" passes, but a blank after the point, as in ". 5",
    // fails.
    for (; *p && !isDigit(*p); ++p) {
        if (*p == ' ') {
            if (dot)
                return 0;
        } else if (*p == '+' || *p == '-') {
            if (sign)
                return 0;
            sign = true;
        } else if (*p == '.') {
            if (dot)
                return 0;
            dot = true;
        } else {
            return 0;
        }
    }
    if (!*p)
        return 0;
    for (; *p; ++p) {
        if (isDigit(*p))
            continue;
        if (*p == '.' && !dot) {
            dot = true;
            continue;
        }
        break;
    }
    // Stopping before the NUL means something followed the number: "5." gives 2, "1.2.3" and "5 "
    // give 0.
    return *p ? 0 : (dot ? 2 : 1);
}

int32_t str_SplitWords(const char* text, char* words, char** table, int32_t maxWords)
{
    if (!text || !words || !table || maxWords < 1)
        return 0;
    int32_t count = 0;
    bool open = false, keep = false, quoted = false;
    char* out = words;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (!quoted && isBlank(c)) {
            if (open && keep)
                *out++ = 0;
            open = false;
            continue;
        }
        if (!open) {
            open = true;
            // Words beyond maxWords are still scanned, so quotes stay paired, but nothing of them
            // is stored.
            keep = count < maxWords;
            if (keep)
                table[count++] = out;
        }
        // The word is opened before the quote is dropped, which is how "" becomes an empty word.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (keep)
            *out++ = c;
    }
    if (open && keep)
        *out = 0;
    return count;
}

void str_SplitList(uint8_t* slots, const char* nameList)
{
    std::memset(slots, 0, kListSlots * kListSlotBytes + 1);
    if (!nameList)
        return;
    const char* n = nameList;
    for (int32_t i = 0; i < kListSlots && *n; ++i) {
        size_t len = std::strlen(n);
        slots[kListSlotBytes * i] = 1;
        // Byte 0 of the slot is the used flag. A name of 32 or more characters fills the rest and
        // leaves no NUL inside the slot.
        std::memcpy(slots + kListSlotBytes * i + 1, n, len > 32 ? 32 : len);
        n += len + 1;
    }
}
