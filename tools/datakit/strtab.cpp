/*
 * Compiles a text of [group] lines and KEY = text lines into a binary string table. dkstr_Parse()
 * turns the source into groups of key and text pairs, and dkstr_Build() lays them out as header,
 * entry records, texts and a group table with the names. dkstr_CompileFile() adds the file reading
 * and writing around both. Groups and keys keep their source order, which gives them their numbers
 * in the table, and repeated names are not merged.
 */
#include "tools/datakit/strtab.h"

#include "tools/datakit/pff.h"

namespace {

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Strips one pair of outer quotes, which lets a text keep blanks at its ends, then replaces the
// escapes. An unknown escape or a backslash at the very end fails and leaves out half filled. in
// and out must be different strings, as out is cleared first.
bool unescape(const std::string& in, std::string& out)
{
    out.clear();
    std::string s = in;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size())
            return false;
        switch (s[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        default:
            return false;
        }
    }
    return true;
}

void appendText(std::vector<uint8_t>& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

} // namespace

// Entry records are 16 bytes each and start at 16, so 2 keys put the text area at 48. Text offsets
// count from there: with "Hi" first, the second text has offset 3.
std::vector<uint8_t> dkstr_Build(const std::vector<DkStrGroup>& groups)
{
    uint32_t n = 0;
    for (const DkStrGroup& g : groups)
        n += static_cast<uint32_t>(g.keys.size());
    std::vector<uint8_t> out;
    dk_AppendU32(out, 1); // format version; not read by the game
    dk_AppendU32(out, 0); // group table offset, set below
    dk_AppendU32(out, 0);
    dk_AppendU32(out, n);
    out.resize(16 + 16 * static_cast<size_t>(n), 0);
    const uint32_t textArea = static_cast<uint32_t>(out.size());
    uint32_t e = 0;
    for (uint32_t gi = 0; gi < groups.size(); ++gi) {
        // e runs on across the groups while ki restarts: with groups of 2 and 3 keys, entry 3 is
        // group 1, key 1.
        for (uint32_t ki = 0; ki < groups[gi].keys.size(); ++ki, ++e) {
            // The offset is taken before the text is appended, so it marks the start of that text.
            dk_PutU32(out, 16 + 16 * e, static_cast<uint32_t>(out.size()) - textArea);
            dk_PutU32(out, 16 + 16 * e + 4, gi);
            dk_PutU32(out, 16 + 16 * e + 8, ki);
            appendText(out, groups[gi].keys[ki].second);
        }
    }
    while (out.size() % 4)
        out.push_back(0);
    const uint32_t gto = static_cast<uint32_t>(out.size());
    dk_PutU32(out, 4, gto);
    dk_AppendU32(out, static_cast<uint32_t>(groups.size()));
    const uint32_t records = static_cast<uint32_t>(out.size());
    out.resize(out.size() + 8 * groups.size(), 0);
    for (const DkStrGroup& g : groups)
        appendText(out, g.name);
    for (uint32_t gi = 0; gi < groups.size(); ++gi) {
        // Counts from the first group record, not from the text area or the file start. It leads
        // to the first key name of the group; the other keys follow, each closed by a null.
        dk_PutU32(out, records + 8 * gi, static_cast<uint32_t>(out.size()) - records);
        dk_PutU32(out, records + 8 * gi + 4, static_cast<uint32_t>(groups[gi].keys.size()));
        for (const auto& kv : groups[gi].keys)
            appendText(out, kv.first);
    }
    return out;
}

// Stops at the first bad line, with the groups read so far left in groups. *error is written only
// on failure.
bool dkstr_Parse(const std::string& source, std::vector<DkStrGroup>& groups, std::string* error)
{
    groups.clear();
    size_t pos = 0;
    int number = 0;
    auto fail = [&](const char* what) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    // A last line without a newline is handled like the others; pos then passes the end and stops
    // the loop.
    while (pos <= source.size()) {
        size_t eol = source.find('\n', pos);
        if (eol == std::string::npos)
            eol = source.size();
        std::string line = trim(source.substr(pos, eol - pos));
        pos = eol + 1;
        ++number;
        // A # opens a comment only at the start of a line; later in a line it belongs to the text.
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3)
                return fail("bad group line");
            groups.push_back(DkStrGroup{line.substr(1, line.size() - 2), {}});
            continue;
        }
        // The first = splits the line, so a text may contain = but a key cannot. An empty text is
        // allowed.
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("expected KEY = text");
        if (groups.empty())
            return fail("key before the first [group]");
        std::string key = trim(line.substr(0, eq));
        std::string text;
        if (key.empty())
            return fail("empty key");
        if (!unescape(trim(line.substr(eq + 1)), text))
            return fail("bad escape");
        groups.back().keys.emplace_back(key, text);
    }
    return true;
}

// A source without groups still yields 20 bytes, so an empty result means a parse failure;
// dkstr_CompileFile() relies on this.
std::vector<uint8_t> dkstr_Compile(const std::string& source, std::string* error)
{
    std::vector<DkStrGroup> groups;
    if (!dkstr_Parse(source, groups, error))
        return {};
    return dkstr_Build(groups);
}

// Returns 0 on success and -1 on failure. out is not touched unless the source compiled.
int dkstr_CompileFile(const std::string& src, const std::string& out, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (dk_ReadFile(src, bytes) != 0) {
        if (error)
            *error = "cannot read " + src;
        return -1;
    }
    std::string why;
    std::vector<uint8_t> table = dkstr_Compile(std::string(bytes.begin(), bytes.end()), &why);
    if (table.empty()) {
        if (error)
            *error = src + ": " + why;
        return -1;
    }
    if (dk_WriteFile(out, table) != 0) {
        if (error)
            *error = "cannot write " + out;
        return -1;
    }
    return 0;
}
