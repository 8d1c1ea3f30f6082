/*
 * Parses text made of [name] { key = value, value; } sections and answers typed lookups on the
 * result. sectfile_Read moves one stream position forward through the text; readSection cuts out a
 * body, readBody splits it into statements and makeEntry splits each line into values. A value is
 * stored as text, integer and real at once, so the getters pick a form without parsing again. They
 * return 0 for a missing key and leave the output untouched, which lets a caller set defaults
 * beforehand.
 */
#include "terrain_fx/particles/sectfile.h"

#include <charconv>
#include <cstring>

namespace {

constexpr size_t kNameMax = 1023;
constexpr size_t kKeyMax = 511;
constexpr size_t kItemMax = 511;

// Keys and unquoted values both begin at such a character; others before it, such as tabs,
// newlines or underscores, are skipped.
bool isKeyStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+';
}

size_t skipToKeyStart(std::string_view s, size_t p)
{
    while (p < s.size() && !isKeyStart(s[p]))
        ++p;
    return p;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "%d": blanks, an optional sign, digits; saturates where the scan would overflow.
int32_t scanInt(std::string_view s)
{
    size_t p = 0;
    while (p < s.size() && isBlank(s[p]))
        ++p;
    bool neg = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+'))
        neg = s[p++] == '-';
    int64_t v = 0;
    // Further digits are consumed but no longer added once v passes the limit, so the 64-bit value
    // cannot overflow. 3000000000 ends as INT32_MAX, and 12abc gives 12.
    for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p)
        if (v <= int64_t(INT32_MAX) + 1)
            v = v * 10 + (s[p] - '0');
    if (neg)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// "%f" with "." as the decimal point whatever the locale.
float scanFloat(std::string_view s)
{
    size_t p = 0;
    while (p < s.size() && isBlank(s[p]))
        ++p;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first.
    if (p < s.size() && s[p] == '+')
        ++p;
    // Stays 0 when no number can be read, as std::from_chars leaves its target alone on failure.
    float v = 0.0f;
    std::from_chars(s.data() + p, s.data() + s.size(), v, std::chars_format::general);
    return v;
}

SectionValue makeValue(std::string text)
{
    SectionValue v;
    v.integer = scanInt(text);
    v.real = scanFloat(text);
    v.text = std::move(text);
    return v;
}

// Commas part the values outside quotes, while quoted text keeps its commas and its quote marks.
// The line rock.tga, "a, b" gives two values: rock.tga and "a, b". An empty pair of quotes adds
// none.
SectionEntry makeEntry(std::string_view key, std::string_view line)
{
    SectionEntry e;
    e.name = sectfile_Trim(key);
    size_t p = 0;
    while (p < line.size()) {
        size_t q = line.find('"', p);
        if (q == std::string_view::npos)
            q = line.size();
        std::string_view plain = line.substr(p, q - p);
        p = q;
        std::string_view quoted;
        if (p < line.size() && line[p] == '"') {
            ++p;
            size_t r = line.find('"', p);
            if (r == std::string_view::npos)
                r = line.size();
            quoted = line.substr(p, r - p);
            p = r;
        }
        for (size_t i = skipToKeyStart(plain, 0); i < plain.size(); i = skipToKeyStart(plain, i)) {
            size_t comma = plain.find(',', i);
            size_t n = (comma == std::string_view::npos ? plain.size() : comma) - i;
            // A longer item is not dropped: the rest is picked up as the next value, so 600
            // letters become 511 and 89.
            if (n > kItemMax)
                n = kItemMax;
            e.values.push_back(makeValue(sectfile_Trim(plain.substr(i, n))));
            i += n;
        }
        if (!quoted.empty()) {
            std::string text;
            text.reserve(quoted.size() + 2);
            text += '"';
            text += quoted;
            text += '"';
            e.values.push_back(makeValue(std::move(text)));
            if (p < line.size())
                ++p;
        }
        p = skipToKeyStart(line, p);
    }
    return e;
}

void readBody(Section& sec, std::string_view body)
{
    size_t p = skipToKeyStart(body, 0);
    for (;;) {
        size_t semi = body.find(';', p);
        if (semi == std::string_view::npos)
            semi = body.size();
        std::string_view stmt = body.substr(p, semi - p);
        std::string_view key, line;
        size_t eq = stmt.find('=');
        if (eq == std::string_view::npos) {
            key = stmt.substr(0, kKeyMax);
        } else {
            size_t k = eq < kKeyMax ? eq : kKeyMax;
            key = stmt.substr(0, k);
            line = stmt.substr(k + 1 < stmt.size() ? k + 1 : stmt.size());
            // A value ends with its line. If the semicolon is missing in a = 1, newline, b = 2;
            // then a is 1 and b is lost.
            line = line.substr(0, line.find('\n'));
        }
        SectionEntry e = makeEntry(key, line);
        std::string name = e.name;
        // A key that appears twice keeps its later entry.
        sec.entries.insert_or_assign(std::move(name), std::move(e));
        p = semi < body.size() ? semi + 1 : semi;
        p = skipToKeyStart(body, p);
        if (p >= body.size())
            return;
    }
}

std::unique_ptr<Section> readSection(std::string_view name, SectStream& s)
{
    auto sec = std::make_unique<Section>();
    sec->name = sectfile_Trim(name);
    if (s.AtEnd())
        return sec;
    // Everything up to the opening brace is skipped, even another [name].
    while (!s.AtEnd() && s.Get() != '{') {
    }
    size_t start = s.at;
    // The first closing brace ends the body, even inside quotes; without one the body runs to the
    // end of the text.
    while (!s.AtEnd() && s.Peek() != '}')
        ++s.at;
    std::string_view body = s.text.substr(start, s.at - start);
    if (!s.AtEnd())
        s.Get();
    readBody(*sec, body);
    return sec;
}

// Reading past the last value gives null or 0, so a key with too few values still counts as found.
const SectionValue* valueAt(const SectionEntry* e, size_t i) { return i < e->values.size() ? &e->values[i] : nullptr; }
int32_t intAt(const SectionEntry* e, size_t i) { return i < e->values.size() ? e->values[i].integer : 0; }
float floatAt(const SectionEntry* e, size_t i) { return i < e->values.size() ? e->values[i].real : 0.0f; }

} // namespace

std::string sectfile_Trim(std::string_view text)
{
    // Only spaces are cut in front, but spaces and tabs behind, which removes the tab that the
    // definition writers put before the equals sign.
    size_t b = 0;
    while (b < text.size() && text[b] == ' ')
        ++b;
    size_t e = text.size();
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return std::string(text.substr(b, e - b));
}

SectionList sectfile_Read(SectStream& s)
{
    SectionList list;
    while (!s.AtEnd()) {
        bool open = false;
        while (!s.AtEnd())
            if (s.Get() == '[') {
                open = true;
                break;
            }
        if (!open)
            break;
        size_t start = s.at;
        while (!s.AtEnd() && s.at - start < kNameMax && s.Peek() != ']')
            ++s.at;
        std::string_view name = s.text.substr(start, s.at - start);
        if (!s.AtEnd())
            s.Get();
        list.push_back(readSection(name, s));
    }
    return list;
}

const SectionEntry* Section::FindEntry(const char* key) const
{
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

int Section::GetFloat(const char* key, float* out) const
{
    const SectionEntry* e = FindEntry(key);
    if (!e)
        return 0;
    *out = floatAt(e, 0);
    return 1;
}

// Missing components become 0: the values 1, 2 give 1, 2, 0.
int Section::GetFloat3(const char* key, float* out) const
{
    const SectionEntry* e = FindEntry(key);
    if (!e)
        return 0;
    for (size_t i = 0; i < 3; ++i)
        out[i] = floatAt(e, i);
    return 1;
}

int Section::GetInt(const char* key, int32_t* out) const
{
    const SectionEntry* e = FindEntry(key);
    if (!e)
        return 0;
    *out = intAt(e, 0);
    return 1;
}

int Section::GetColor(const char* key, uint32_t* out) const
{
    const SectionEntry* e = FindEntry(key);
    if (!e)
        return 0;
    // The first value lands in the highest place: 255, 128, 64 gives 0xFF8040.
    uint32_t i0 = static_cast<uint32_t>(intAt(e, 0)), i1 = static_cast<uint32_t>(intAt(e, 1)),
             i2 = static_cast<uint32_t>(intAt(e, 2));
    *out = ((i0 << 8 | i1) << 8) | (i2 & 255);
    return 1;
}

// The text is cut to size - 1 characters and terminated: abcdef with size 4 gives abc. With size 0
// nothing is written and the result just tells whether the key exists.
int Section::GetString(const char* key, char* out, size_t size) const
{
    const SectionEntry* e = FindEntry(key);
    if (!e || size == 0)
        return e ? 1 : 0;
    const SectionValue* v = valueAt(e, 0);
    size_t n = v ? v->text.size() : 0;
    if (n > size - 1)
        n = size - 1;
    if (n)
        std::memcpy(out, v->text.data(), n);
    out[n] = 0;
    return 1;
}
