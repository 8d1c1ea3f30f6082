/*
 * Joins a symbol listing with the linker's memory map into one text line per function, naming the
 * object that holds it. textRanges turns the link map into address ranges sorted by start, and
 * objectAt searches them for each symbol. dkmap_Build works on strings alone, while
 * dkmap_WriteFile adds the file access and derives the module name. Text from the listings goes
 * through wordSafe, so that a quote or line break in it cannot split a line of the output.
 */
#include "tools/datakit/mapfile.h"

#include "tools/datakit/pff.h"
#include "tools/datakit/sample.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// Names are cut so a line stays well inside what the reader keeps of it.
constexpr size_t kMaxName = 1500;

struct Range {
    uint64_t start, size;
    std::string object;
};

// Takes hex digits with or without "0x" and fails unless the whole word is used up: "0x1f" gives
// 31, while "1fg" and a bare "0x" are refused.
bool parseHex(const std::string& word, uint64_t* out)
{
    const char* p = word.c_str();
    if (!std::strncmp(p, "0x", 2))
        p += 2;
    if (!*p)
        return false;
    char* end = nullptr;
    *out = std::strtoull(p, &end, 16);
    return end && *end == 0;
}

// "libengine.a(errlog.cpp.o)" names its member; a path names its file.
std::string objectName(const std::string& path)
{
    size_t open = path.rfind('(');
    if (open != std::string::npos && path.back() == ')')
        return path.substr(open + 1, path.size() - open - 2);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text input sections of the link: " .text..." lines, with the address,
// size and object on the same line or on the next.
std::vector<Range> textRanges(const std::string& linkMap)
{
    std::vector<Range> ranges;
    // GNU ld lists discarded sections ahead of this heading in much the same form, so reading
    // starts here to keep them out. Without the heading there are no ranges.
    size_t start = linkMap.find("Linker script and memory map");
    if (start == std::string::npos)
        return ranges;
    std::istringstream in(linkMap.substr(start));
    std::string line;
    bool pending = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        // Exactly one leading blank marks an input section. The output section's own ".text" line
        // starts in the first column and is passed over.
        bool opens = line.size() > 1 && line[0] == ' ' && !std::strncmp(line.c_str() + 1, ".text", 5);
        size_t first = 0;
        if (opens) {
            first = 1;
            // A long section name stands alone on its line, and the linker puts the address, size
            // and object on the next one. That line has no section name, so its words count from 0
            // instead of 1.
            pending = w.size() == 1;
        } else if (pending) {
            // Cleared before the line is parsed, so a name waits for one line only, whether or not
            // that line fits.
            pending = false;
        } else {
            continue;
        }
        if (w.size() < first + 3)
            continue;
        uint64_t address = 0, size = 0;
        // An empty section holds no address, yet in objectAt it could hide a real range with the
        // same start.
        if (!parseHex(w[first], &address) || !parseHex(w[first + 1], &size) || size == 0)
            continue;
        // A path with blanks was split into words, so it is joined again with single blanks.
        std::string path = w[first + 2];
        for (size_t i = first + 3; i < w.size(); ++i)
            path += " " + w[i];
        ranges.push_back(Range{address, size, objectName(path)});
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    return ranges;
}

// Needs ranges sorted by start. The last range starting at or below the address is the only
// candidate, and its end is exclusive: with start 0x1000 and size 0x40, 0x103f is inside and
// 0x1040 gives "?".
std::string objectAt(const std::vector<Range>& ranges, uint64_t address)
{
    auto it =
        std::upper_bound(ranges.begin(), ranges.end(), address, [](uint64_t a, const Range& r) { return a < r.start; });
    if (it == ranges.begin())
        return "?";
    --it;
    return address < it->start + it->size ? it->object : "?";
}

// Quoted text keeps its blanks and has quotes turned into apostrophes. Unquoted text must stay one
// word, so "my prog" becomes "my_prog".
std::string wordSafe(std::string text, bool quoted)
{
    if (text.size() > kMaxName)
        text.resize(kMaxName);
    for (char& c : text)
        if (c == '"' || c == '\r' || c == '\n' || (!quoted && (c == ' ' || c == '\t')))
            c = quoted ? '\'' : '_';
    return text;
}

} // namespace

std::string dkmap_Build(const std::string& symbols, const std::string& linkMap, const std::string& module)
{
    std::vector<Range> ranges = textRanges(linkMap);
    struct Fn {
        uint64_t address;
        std::string name;
    };
    std::vector<Fn> fns;
    std::istringstream in(symbols);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // "<address> <type> <name>", the name possibly with blanks.
        size_t a = line.find(' ');
        if (a == std::string::npos || a + 3 > line.size() || line[a + 2] != ' ')
            continue;
        char type = line[a + 1];
        // With no ranges to check against, weak symbols are all kept.
        bool weak = type == 'W' || type == 'w';
        if (type != 'T' && type != 't' && !weak)
            continue;
        uint64_t address = 0;
        if (!parseHex(line.substr(0, a), &address))
            continue;
        // A weak symbol may be data: it counts only inside the code the link lists.
        if (weak && !ranges.empty() && objectAt(ranges, address) == "?")
            continue;
        fns.push_back(Fn{address, line.substr(a + 3)});
    }
    // Symbols that share an address keep the order of the listing.
    std::stable_sort(fns.begin(), fns.end(), [](const Fn& x, const Fn& y) { return x.address < y.address; });
    // Base of the offset column: if the lowest is 0x401000, a function at 0x401136 is listed at
    // 0001:00000136 with its full address further on.
    uint64_t lowest = fns.empty() ? 0 : fns.front().address;

    std::string out = " " + wordSafe(module.empty() ? "program" : module, false) + "\n\n";
    out += "  Address          Name                                Value             Kind  Object\n\n";
    char head[64];
    for (const Fn& f : fns) {
        std::snprintf(head, sizeof head, " 0001:%08" PRIx64 "  ", f.address - lowest);
        out += head;
        out += "\"" + wordSafe(f.name, true) + "\"";
        std::snprintf(head, sizeof head, "  %016" PRIx64 " f  ", f.address);
        out += head;
        out += wordSafe(objectAt(ranges, f.address), false);
        out += "\n";
    }
    return out;
}

int dkmap_WriteFile(const std::string& symbolsPath, const std::string& linkMapPath, const std::string& out,
                    std::string* error)
{
    std::string symbols, linkMap;
    if (!sample_ReadSource(symbolsPath, symbols)) {
        if (error)
            *error = "cannot read " + symbolsPath;
        return -1;
    }
    // Without the linker's map the functions are still listed, without objects.
    sample_ReadSource(linkMapPath, linkMap);
    // "build/game.map" gives "game". A name without a dot is kept whole, and an empty result makes
    // dkmap_Build use "program".
    size_t slash = out.rfind('/');
    std::string module = out.substr(slash == std::string::npos ? 0 : slash + 1);
    module = module.substr(0, module.find('.'));
    std::string text = dkmap_Build(symbols, linkMap, module);
    if (dk_WriteFile(out, std::vector<uint8_t>(text.begin(), text.end())) != 0) {
        if (error)
            *error = "cannot write " + out;
        return -1;
    }
    return 0;
}
