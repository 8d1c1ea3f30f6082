#include "net/gateway/txt.h"

#include "foundation/text/str.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

int digitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    const char l = lower(c);
    if (l >= 'a' && l <= 'f')
        return l - 'a' + 10;
    return 99;
}

constexpr int kMaxDigits = 255;

// Digits of the base from p; count of them, -1 when the run is too long.
int readDigits(const char* p, int base, uint32_t* value)
{
    uint32_t v = 0;
    int n = 0;
    while (digitValue(p[n]) < base) {
        if (n >= kMaxDigits)
            return -1;
        v = v * (uint32_t)base + (uint32_t)digitValue(p[n]);
        ++n;
    }
    *value = v;
    return n;
}

// One form: prefix (may be empty), digits of base, suffix letter.
// withPrefix: suffix optional, no other letter (and for octal/binary no other digit) after.
// Without prefix the suffix is required. Decimal passes requireSuffix false and no prefix.
int tryForm(const char* t, int prefixLen, int base, char suffix, bool suffixRequired, bool allowNoDigits,
            uint32_t* value)
{
    const char* p = t + prefixLen;
    uint32_t v = 0;
    const int n = readDigits(p, base, &v);
    if (n < 0 || (n == 0 && !allowNoDigits))
        return 0;
    const char after = p[n];
    // A full stop right after a digit (the octal prefix "0" is one) makes a fraction or an address.
    if (after == '.' && (n > 0 || (prefixLen > 0 && isDigit(t[prefixLen - 1]))))
        return 0;
    int used = prefixLen + n;
    if (lower(after) == suffix) {
        ++used;
    } else {
        if (suffixRequired)
            return 0;
        if (isLetter(after))
            return 0;
        if ((base == 8 || base == 2) && isDigit(after))
            return 0;
    }
    *value = v;
    return used;
}

} // namespace

int32_t txt_ReadLine(const char* pos, const char** next, char* buf, int32_t size)
{
    if (!pos || !buf || size < 1)
        return -1;
    if (*pos == 0) {
        if (next)
            *next = pos;
        return -1;
    }
    int32_t n = 0;
    const char* p = pos;
    while (n < size - 1 && *p && *p != '\n' && *p != '\r')
        buf[n++] = *p++;
    buf[n] = 0;
    if (*p == '\n')
        ++p;
    else if (*p == '\r') {
        ++p;
        if (*p == '\n')
            ++p;
    }
    if (next)
        *next = p;
    return n;
}

// One implementation of these three for the game and the tool: the shared text routines.
int32_t txt_SplitWords(const char* line, char* words, char** table, int32_t tableSize)
{
    return str_SplitWords(line, words, table, tableSize);
}

int32_t txt_EqualNoCase(const char* a, const char* b) { return str_EqualNoCase(a, b); }

void txt_CopyN(char* dst, const char* src, int32_t size) { str_CopyN(dst, src, size); }

int32_t txt_ParseNumber(const char* t, int32_t* value, int32_t* used)
{
    if (!t || !value)
        return 0;
    uint32_t v = 0;
    int n = 0;
    if (t[0] == '\'' && t[1] != 0 && t[2] == '\'') {
        v = (uint32_t)(int32_t)(int8_t)t[1];
        n = 3;
    }
    // Hexadecimal.
    if (!n && t[0] == '$')
        n = tryForm(t, 1, 16, 'h', false, false, &v);
    if (!n && t[0] == '0' && lower(t[1]) == 'x')
        n = tryForm(t, 2, 16, 'h', false, false, &v);
    if (!n)
        n = tryForm(t, 0, 16, 'h', true, false, &v);
    // Octal.
    if (!n && t[0] == '0')
        n = tryForm(t, 1, 8, 'o', false, true, &v);
    if (!n)
        n = tryForm(t, 0, 8, 'o', true, false, &v);
    // Binary.
    if (!n && t[0] == '%')
        n = tryForm(t, 1, 2, 'b', false, false, &v);
    if (!n)
        n = tryForm(t, 0, 2, 'b', true, false, &v);
    // Decimal: the suffix is optional and any other letter after the digits fails.
    if (!n)
        n = tryForm(t, 0, 10, 'd', false, false, &v);
    if (!n)
        return 0;
    *value = (int32_t)v;
    if (used)
        *used = n;
    return 1;
}

int32_t txt_ParseDigits(const char* text, uint32_t* value, const char** next)
{
    if (!text || !value)
        return 0;
    uint32_t v = 0;
    const char* p = text;
    while (isDigit(*p))
        v = v * 10u + (uint32_t)(*p++ - '0');
    if (p == text)
        return 0;
    *value = v;
    if (next)
        *next = p;
    return 1;
}

int32_t txt_ParseIPv4(const char* text, uint32_t* address, const char** next)
{
    if (!text || !address)
        return 0;
    uint32_t a = 0;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.')
                return 0;
            ++p;
        }
        uint32_t part = 0;
        if (!txt_ParseDigits(p, &part, &p))
            return 0;
        a |= (part & 0xFF) << (8 * i);
    }
    *address = a;
    if (next)
        *next = p;
    return 1;
}
