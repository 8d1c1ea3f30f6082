/*
 * Turns the text of a music script into its binary image in two passes over one Assembler. parse()
 * reads the lines into entries, each a list of items with its own names, and notes a label as an
 * item index because instruction sizes are not settled yet. build() sizes the items, turns labels
 * into code offsets, lays out header, imports and entries, and has emit() write the code bytes.
 * size() and emit() must agree on the length of an instruction, or the labels behind it point to
 * wrong places. The first fault is kept in error, and dkscr_Assemble() then returns an empty
 * program.
 */
#include "tools/datakit/scr.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// The form of the bytes after an opcode. The order matters: size() uses the value as an index into
// its table of lengths, so a new kind needs its length at the same position there. Jump and Call
// are both four bytes wide but measure a label from different bases.
enum class Operand { None, U8, U16, U32, Jump, Call, Copy };

struct Op {
    const char* name;
    uint8_t code;
    Operand operand;
};

// Instructions with one fixed opcode and operand form. push, track, switch and .bytes are absent
// because their length depends on their operands; size() and emit() handle them by name before
// they look here. find() searches by name, so the rows may stand in any order.
const Op kOps[] = {
    {"nop", 0, Operand::None},     {"pushb", 1, Operand::U8},      {"pushw", 2, Operand::U32},
    {"ldg", 3, Operand::U8},       {"ldl", 4, Operand::U8},        {"leag", 5, Operand::U16},
    {"leal", 6, Operand::U16},     {"const", 7, Operand::U8},      {"stg", 8, Operand::U8},
    {"stl", 9, Operand::U8},       {"copyg", 10, Operand::Copy},   {"copyl", 11, Operand::Copy},
    {"self", 12, Operand::None},   {"clear", 15, Operand::None},   {"add", 16, Operand::None},
    {"sub", 17, Operand::None},    {"mul", 18, Operand::None},     {"div", 19, Operand::None},
    {"mod", 20, Operand::None},    {"land", 21, Operand::None},    {"lor", 22, Operand::None},
    {"and", 23, Operand::None},    {"or", 24, Operand::None},      {"xor", 25, Operand::None},
    {"neg", 26, Operand::None},    {"inv", 27, Operand::None},     {"shl", 28, Operand::None},
    {"shr", 29, Operand::None},    {"lnot", 30, Operand::None},    {"eq", 32, Operand::None},
    {"ne", 33, Operand::None},     {"ge", 34, Operand::None},      {"le", 35, Operand::None},
    {"gt", 36, Operand::None},     {"lt", 37, Operand::None},      {"incg", 40, Operand::U8},
    {"decg", 41, Operand::U8},     {"incl", 42, Operand::U8},      {"decl", 43, Operand::U8},
    {"jmp", 48, Operand::Jump},    {"jz", 49, Operand::Jump},      {"jnz", 50, Operand::Jump},
    {"native", 51, Operand::U8},   {"call", 52, Operand::Call},    {"args", 56, Operand::U8},
    {"ret", 57, Operand::None},    {"yield", 58, Operand::None},   {"state", 59, Operand::U8},
    {"track16", 61, Operand::U16}, {"restart", 63, Operand::None}, {"host", 64, Operand::U8},
};

// One instruction of an entry, or one case of a switch. The operands stay text until emit(), since
// a label, state or constant may be defined further down. line is kept so that a fault found after
// parsing still names its source line.
struct Item {
    int line;
    std::string mnem;
    std::vector<std::string> args;
    std::vector<Item> cases; // switch; a case with an empty mnem is "-"
    uint32_t at = 0;         // offset in the code
};

// One entry as read from the source. Names belong to their entry, so two entries may use the same
// label or variable name. The position in consts and states is the number the code refers to,
// which makes the order of those directives part of the result.
struct EntrySrc {
    std::string name;
    uint32_t globals = 0, locals = 0, params = 0;
    // labels changes its meaning: parse() stores the index of the item after the label, and
    // build() replaces it with a byte offset from the start of the entry's code, the form emit()
    // relies on.
    std::map<std::string, uint32_t> vars, localVars, labels, constIndex;
    std::vector<std::string> consts, states;
    std::string start;
    std::vector<Item> items;
    uint32_t codeSize = 0;
};

// The state of one run: parse() once, then build() once. A second build() would take the label
// offsets left by the first for item indexes. imports is shared by the entries, while the other
// names are kept per entry.
struct Assembler {
    std::vector<std::string> imports;
    std::vector<EntrySrc> entries;
    std::string error;
    int line = 0;

    // Keeps only the first fault, with the line being handled at that moment, and returns false so
    // that a caller can leave with "return fail(...)".
    bool fail(const std::string& what)
    {
        if (error.empty())
            error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // Accepts a word only if all of it is a number, and otherwise leaves *v alone so that the
    // caller can try the word as a name. Base 0 makes strtoll read 0x10 as 16 and 010 as 8.
    static bool number(const std::string& t, int64_t* v)
    {
        // Without the empty test an empty word would pass as 0, since strtoll stops at once on the
        // closing null.
        if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-'))
            return false;
        char* end = nullptr;
        long long x = std::strtoll(t.c_str(), &end, 0);
        // Characters left over mean a name such as 2nd. A lone minus ends here too, as strtoll
        // consumes nothing of it.
        if (*end)
            return false;
        *v = x;
        return true;
    }

    const Op* find(const std::string& m)
    {
        for (const Op& o : kOps)
            if (m == o.name)
                return &o;
        return nullptr;
    }

    // Finds the name or appends it, so repeated uses share one index. Names from .import lines are
    // added during parsing and therefore come ahead of those that only a host instruction brings
    // in.
    uint32_t importIndex(const std::string& name)
    {
        for (size_t i = 0; i < imports.size(); ++i)
            if (imports[i] == name)
                return uint32_t(i);
        imports.push_back(name);
        return uint32_t(imports.size() - 1);
    }

    // Works out the length of an item without writing it, and checks the mnemonic and the operand
    // count. Names are not looked up here, as labels have no offsets yet. emit() depends on these
    // checks: it uses the result of find() and reads args without testing them again.
    bool size(const Item& it, uint32_t* out)
    {
        line = it.line;
        if (it.mnem.empty()) {
            *out = 1;
            return true;
        }
        if (it.mnem == ".bytes") {
            *out = uint32_t(it.args.size());
            return true;
        }
        // The value picks the form: push 255 takes opcode 1 and one byte, 2 in all, while push 256
        // or push -1 takes opcode 2 and four bytes, 5 in all. track grows from 2 bytes to 3 in the
        // same way. emit() repeats this test and must stay in step.
        if (it.mnem == "push" || it.mnem == "track") {
            int64_t v;
            if (it.args.size() != 1 || !number(it.args[0], &v))
                return fail(it.mnem + " takes a number");
            *out = it.mnem == "push" ? (v >= 0 && v <= 255 ? 2 : 5) : (v >= 0 && v <= 255 ? 2 : 3);
            return true;
        }
        // Cases become slots of equal width, the stride, set by the longest one. Three label cases
        // are jumps of 5 bytes, so the stride is 5 and the whole takes 5 + 3 * 5 = 20 bytes; the
        // leading 5 are opcode, count, a zero, stride and total.
        if (it.mnem == "switch") {
            uint32_t stride = 1;
            for (const Item& c : it.cases) {
                uint32_t s;
                if (!size(c, &s))
                    return false;
                stride = s > stride ? s : stride;
            }
            // This needs the final stride, hence a second loop. A jmp may be shorter than its slot
            // because control leaves before it reaches the padding.
            for (const Item& c : it.cases) {
                uint32_t s;
                size(c, &s);
                if (!c.mnem.empty() && c.mnem != "jmp" && s != stride)
                    return fail("a switch case shorter than the others would run into the next");
            }
            line = it.line;
            // Count, stride and total are written as one byte each, so the total with its 5
            // leading bytes must not pass 255. With 5-byte jumps that allows 50 cases.
            if (it.cases.empty() || it.cases.size() > 255 || 5 + stride * it.cases.size() > 255)
                return fail("a switch of 1 to 255 cases, 255 bytes at most");
            *out = uint32_t(5 + stride * it.cases.size());
            return true;
        }
        const Op* o = find(it.mnem);
        if (!o)
            return fail("unknown instruction " + it.mnem);
        // Lengths with the opcode byte included, indexed by Operand: ldg is 1 + 1 = 2, copyg with
        // its two single bytes is 3, jmp with a 32-bit offset is 5.
        static const uint32_t sizes[] = {1, 2, 3, 5, 5, 5, 3};
        *out = sizes[int(o->operand)];
        size_t want = o->operand == Operand::None ? 0 : o->operand == Operand::Copy ? 2 : 1;
        if (it.args.size() != want)
            return fail(it.mnem + " takes " + std::to_string(want) + " operand(s)");
        return true;
    }

    // Resolves an operand to a number. A literal is tried first; otherwise the mnemonic selects
    // the table to search, so one word can be a global for ldg and a local for ldl. Instructions
    // without a table, such as args and native, take numbers only.
    bool value(EntrySrc& e, const Item& it, const std::string& t, int64_t* v)
    {
        if (number(t, v))
            return true;
        const std::string& m = it.mnem;
        const std::map<std::string, uint32_t>* names = nullptr;
        if (m == "ldg" || m == "stg" || m == "incg" || m == "decg" || m == "leag" || m == "copyg")
            names = &e.vars;
        else if (m == "ldl" || m == "stl" || m == "incl" || m == "decl" || m == "leal" || m == "copyl")
            names = &e.localVars;
        else if (m == "const")
            names = &e.constIndex;
        else if (m == "host") {
            *v = importIndex(t);
            return true;
        } else if (m == "state") {
            // The operand is the number of the state, not its address: after .state a and .state
            // b, "state b" gives 1. A label listed twice resolves to its first position.
            for (size_t i = 0; i < e.states.size(); ++i)
                if (e.states[i] == t) {
                    *v = int64_t(i);
                    return true;
                }
            return fail("no state " + t);
        }
        if (names) {
            auto f = names->find(t);
            if (f != names->end()) {
                *v = f->second;
                return true;
            }
        }
        return fail("unknown name " + t);
    }

    // Appends the low n bytes of v, lowest byte first. A negative value arrives in two's
    // complement, so -1 in four bytes becomes FF FF FF FF.
    void put(std::vector<uint8_t>& b, uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }

    // Writes the bytes of one item. It may run only after size() has accepted the item and the
    // labels have become offsets. codeBase and entryStart are positions in the whole image and
    // serve the call targets. After a failure b holds a partial item, and build() drops the image.
    bool emit(EntrySrc& e, const Item& it, uint32_t codeBase, uint32_t entryStart, std::vector<uint8_t>& b)
    {
        line = it.line;
        if (it.mnem.empty()) {
            b.push_back(0);
            return true;
        }
        int64_t v = 0;
        if (it.mnem == ".bytes") {
            for (const std::string& t : it.args) {
                if (!number(t, &v))
                    return fail("a byte value");
                b.push_back(uint8_t(v));
            }
            return true;
        }
        if (it.mnem == "push" || it.mnem == "track") {
            number(it.args[0], &v);
            bool small = v >= 0 && v <= 255;
            b.push_back(it.mnem == "push" ? (small ? 1 : 2) : (small ? 62 : 61));
            put(b, uint64_t(v), it.mnem == "push" ? (small ? 1 : 4) : (small ? 1 : 2));
            return true;
        }
        if (it.mnem == "switch") {
            uint32_t total;
            // The item has passed size() before, so the result needs no test. The stride is
            // recovered from the total: (20 - 5) / 3 = 5.
            size(it, &total);
            uint32_t stride = (total - 5) / uint32_t(it.cases.size());
            b.push_back(53);
            b.push_back(uint8_t(it.cases.size()));
            b.push_back(0);
            b.push_back(uint8_t(stride));
            b.push_back(uint8_t(total));
            for (const Item& c : it.cases) {
                size_t at = b.size();
                if (!emit(e, c, codeBase, entryStart, b))
                    return false;
                // Fills a short case with zero bytes, which are nop, so that case i starts i *
                // stride bytes after the 5 leading ones.
                b.resize(at + stride, 0);
            }
            return true;
        }
        const Op* o = find(it.mnem);
        b.push_back(o->code);
        if (o->operand == Operand::Jump || o->operand == Operand::Call) {
            const std::string& t = it.args[0];
            if (!number(t, &v)) {
                auto f = e.labels.find(t);
                if (f == e.labels.end())
                    return fail("no label " + t);
                // A jump counts from the start of the entry's code, a call from the start of the
                // entry's record. With the record at 40, its code at 116 and the label 10 bytes
                // into the code, jmp gets 10 and call gets 116 + 10 - 40 = 86. A literal operand
                // bypasses this and is written as it stands.
                v = o->operand == Operand::Jump ? int64_t(f->second) : int64_t(codeBase + f->second) - entryStart;
            }
            put(b, uint64_t(v), 4);
            return true;
        }
        if (o->operand == Operand::Copy) {
            int64_t n;
            if (!value(e, it, it.args[0], &v) || !number(it.args[1], &n))
                return false;
            put(b, uint64_t(v), 1);
            put(b, uint64_t(n), 1);
            return true;
        }
        if (o->operand != Operand::None) {
            if (!value(e, it, it.args[0], &v))
                return false;
            put(b, uint64_t(v), o->operand == Operand::U8 ? 1 : o->operand == Operand::U16 ? 2 : 4);
        }
        return true;
    }

    // Splits a line into words; commas and blanks separate, "..." and {...} stay whole.
    static std::vector<std::string> words(const std::string& s)
    {
        std::vector<std::string> out;
        std::string cur;
        int brace = 0;
        bool quote = false;
        // Empty words are dropped, so a run of blanks and commas counts as one separator.
        auto flush = [&]() {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        };
        for (char c : s) {
            // Inside quotes blanks, commas, braces and semicolons are plain text. There are no
            // escapes: the next quote closes the string.
            if (quote) {
                cur += c;
                quote = c != '"';
            } else if (c == '"') {
                cur += c;
                quote = true;
            } else if (c == '{') {
                ++brace;
                cur += c;
            } else if (c == '}') {
                --brace;
                cur += c;
            } else if (brace == 0 && (c == ',' || c == ' ' || c == '\t')) {
                // Separators inside braces are kept, so {push 5} reaches parseInstruction() as one
                // word and is split there by a second call.
                flush();
            } else if (brace == 0 && c == ';') {
                break;
            } else {
                cur += c;
            }
        }
        flush();
        return out;
    }

    // Fills an item from its words without judging mnemonic or operand count, which is left to
    // size(). A case in braces is split again and parsed by a call to itself; a switch inside a
    // case is refused, so this goes one level deep.
    bool parseInstruction(const std::vector<std::string>& w, Item* it)
    {
        it->line = line;
        it->mnem = w[0];
        if (it->mnem == "switch") {
            for (size_t i = 1; i < w.size(); ++i) {
                Item c;
                c.line = line;
                if (w[i] == "-") {
                } else if (w[i].front() == '{' && w[i].back() == '}') {
                    std::vector<std::string> inner = words(w[i].substr(1, w[i].size() - 2));
                    if (inner.empty() || inner[0] == "switch")
                        return fail("a case holds one instruction");
                    parseInstruction(inner, &c);
                } else {
                    // A bare word is short for a jump: "switch a, -" holds a jmp to a and an empty
                    // case.
                    c.mnem = "jmp";
                    c.args = {w[i]};
                }
                it->cases.push_back(c);
            }
            return true;
        }
        it->args.assign(w.begin() + 1, w.end());
        return true;
    }

    // Reads the source line by line; directives and instructions go to the latest .entry, and of
    // the directives only .import may stand before the first one. State and start labels are
    // stored unchecked, since their definitions may follow later.
    bool parse(const std::string& source)
    {
        std::istringstream in(source);
        std::string text;
        EntrySrc* e = nullptr;
        while (std::getline(in, text)) {
            ++line;
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            std::vector<std::string> w = words(text);
            // A loop, so that several labels can share a line with the instruction after them.
            // Each label is removed from w, which leaves the directive or mnemonic as the first
            // word.
            while (!w.empty() && w[0].size() > 1 && w[0].back() == ':' && w[0][0] != '"') {
                if (!e)
                    return fail("a label outside an entry");
                std::string label = w[0].substr(0, w[0].size() - 1);
                if (e->labels.count(label))
                    return fail("label " + label + " twice");
                e->labels[label] = uint32_t(e->items.size()); // an item index until sizes are known
                w.erase(w.begin());
            }
            if (w.empty())
                continue;
            const std::string& d = w[0];
            if (d == ".import") {
                if (w.size() != 2)
                    return fail(".import NAME");
                importIndex(w[1]);
                continue;
            }
            if (d == ".entry") {
                // 15 characters leave room for a closing null in the 16-byte name field that
                // build() writes.
                if (w.size() != 2 || w[1].size() > 15)
                    return fail(".entry NAME of up to 15 characters");
                entries.emplace_back();
                // Taken anew after each emplace_back(), because a growing vector can move its
                // entries and leave the old pointer dangling.
                e = &entries.back();
                e->name = w[1];
                continue;
            }
            if (!e)
                return fail("outside an entry");
            int64_t v = 0;
            if (d == ".globals" || d == ".locals" || d == ".params") {
                if (w.size() != 2 || !number(w[1], &v) || v < 0)
                    return fail(d + " N");
                (d == ".globals" ? e->globals : d == ".locals" ? e->locals : e->params) = uint32_t(v);
            } else if (d == ".var" || d == ".local") {
                // Offsets end at 255 because instructions such as ldg and stl hold them in one
                // byte.
                if (w.size() != 3 || !number(w[2], &v) || v < 0 || v > 255)
                    return fail(d + " NAME OFFSET");
                (d == ".var" ? e->vars : e->localVars)[w[1]] = uint32_t(v);
            } else if (d == ".const") {
                // words() leaves the quotes on, so they are checked and cut off here. The length
                // test refuses a lone quote, which would count as both the front and the back.
                if (w.size() != 3 || w[2].size() < 2 || w[2].front() != '"' || w[2].back() != '"')
                    return fail(".const NAME \"text\"");
                e->constIndex[w[1]] = uint32_t(e->consts.size());
                e->consts.push_back(w[2].substr(1, w[2].size() - 2));
            } else if (d == ".state") {
                if (w.size() != 2)
                    return fail(".state LABEL");
                e->states.push_back(w[1]);
            } else if (d == ".start") {
                if (w.size() != 2)
                    return fail(".start LABEL");
                e->start = w[1];
            } else {
                Item it;
                if (!parseInstruction(w, &it))
                    return false;
                e->items.push_back(it);
            }
        }
        return true;
    }

    // Lays out a 28-byte header, the table of entry offsets, the import names, the import address
    // table and then the entries. Offsets in the header and in the entry records count from the
    // start of the image.
    std::vector<uint8_t> build()
    {
        // Code offsets of the items, then of the labels.
        for (EntrySrc& e : entries) {
            uint32_t at = 0;
            std::vector<uint32_t> offsets;
            for (Item& it : e.items) {
                uint32_t s;
                if (!size(it, &s))
                    return {};
                it.at = at;
                offsets.push_back(at);
                at += s;
            }
            // One offset more than there are items, for a label behind the last instruction. Items
            // of 2, 5 and 1 bytes give 0, 2, 7 and this final 8.
            offsets.push_back(at);
            for (auto& [name, index] : e.labels)
                index = offsets[index];
            e.codeSize = at;
            // Must precede the writing of the state table, where labels[s] would quietly create a
            // missing label with offset 0.
            for (const std::string& s : e.states)
                if (!e.labels.count(s)) {
                    line = 0;
                    fail("state " + s + " names no label");
                    return {};
                }
        }
        // Imports may still be added by "host": resolve every operand before the layout.
        for (EntrySrc& e : entries)
            for (const Item& it : e.items)
                if (it.mnem == "host" && !it.args.empty())
                    importIndex(it.args[0]);

        std::vector<uint8_t> b;
        for (char c : {'S', 'C', 'R', '0'})
            b.push_back(uint8_t(c));
        put(b, 0, 4);
        put(b, entries.size(), 4);
        put(b, 28, 4);
        put(b, imports.size(), 4);
        uint32_t names = uint32_t(28 + 4 * entries.size());
        put(b, names, 4);
        uint32_t namesSize = 0;
        for (const std::string& s : imports)
            namesSize += uint32_t(s.size() + 2);
        put(b, names + namesSize, 4); // the import address table
        // An entry's position is known only once the entries before it are written, so the table
        // is reserved as zeros and filled in by the loop below.
        size_t table = b.size();
        b.resize(b.size() + 4 * entries.size(), 0);
        for (const std::string& s : imports) {
            // The length byte counts itself and the closing null, so a name of 4 letters is stored
            // with 6. namesSize adds up the same size + 2.
            b.push_back(uint8_t(s.size() + 2));
            b.insert(b.end(), s.begin(), s.end());
            b.push_back(0);
        }
        b.resize(b.size() + 4 * imports.size(), 0);
        for (size_t n = 0; n < entries.size(); ++n) {
            EntrySrc& e = entries[n];
            while (b.size() % 4)
                b.push_back(0);
            uint32_t start = uint32_t(b.size());
            for (int i = 0; i < 4; ++i)
                b[table + 4 * n + i] = uint8_t(start >> (8 * i));
            // The fixed part of a record is 72 bytes: 8 zeros, 16 of name and 12 words. The
            // positions are computed ahead because the record itself holds them, so the writes
            // below must keep this order: states, constant addresses, texts, code.
            uint32_t states = start + 72, consts = states + 4 * uint32_t(e.states.size());
            uint32_t texts = consts + 4 * uint32_t(e.consts.size());
            uint32_t textBytes = 0;
            for (const std::string& c : e.consts)
                textBytes += uint32_t(c.size() + 1);
            // Rounds up to a multiple of 4: texts that end at 123 put the code at 124.
            uint32_t codeBase = (texts + textBytes + 3) & ~3u;
            uint32_t startState = 0;
            for (size_t i = 0; i < e.states.size(); ++i)
                if (e.states[i] == e.start)
                    startState = uint32_t(i);
            // Without .start the entry begins in state 0. The search also leaves 0 when nothing
            // matched, so the name found there is compared again; testing for no states first
            // avoids reading states[0] of an empty list.
            if (!e.start.empty() && (e.states.empty() || e.states[startState] != e.start)) {
                line = 0;
                fail("start " + e.start + " is no state");
                return {};
            }
            b.resize(b.size() + 8, 0);
            char name[16] = {};
            std::memcpy(name, e.name.data(), e.name.size());
            b.insert(b.end(), name, name + 16);
            for (uint32_t v : {e.globals, e.locals, codeBase, states, uint32_t(e.states.size()), startState, consts,
                               uint32_t(e.consts.size()), 0u, e.params, 0u, 0u})
                put(b, v, 4);
            for (const std::string& s : e.states)
                put(b, codeBase + e.labels[s], 4);
            uint32_t t = texts;
            for (const std::string& c : e.consts) {
                put(b, t, 4);
                t += uint32_t(c.size() + 1);
            }
            for (const std::string& c : e.consts) {
                b.insert(b.end(), c.begin(), c.end());
                b.push_back(0);
            }
            b.resize(codeBase, 0);
            for (const Item& it : e.items)
                if (!emit(e, it, codeBase, start, b))
                    return {};
        }
        return b;
    }
};

} // namespace

// Even a source without entries yields the 28-byte header, so an empty result means a fault.
// *error is written only in that case and may be null.
std::vector<uint8_t> dkscr_Assemble(const std::string& source, std::string* error)
{
    Assembler a;
    std::vector<uint8_t> out;
    if (a.parse(source))
        out = a.build();
    if (!a.error.empty()) {
        out.clear();
        if (error)
            *error = a.error;
    }
    return out;
}
