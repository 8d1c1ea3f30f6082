// The script compiler: one pass over the text, words into code words.
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/platform/msgbox.h"
#include "foundation/platform/window.h"
#include "foundation/text/str.h"
#include "mission/script/script_state.h"
#include "terrain_fx/particles/part.h"
#include "world/anim/animmap.h"
#include "world/weapons/ammodef.h"

#include <cstdio>
#include <cstring>
#include <string_view>

int32_t script_ErrorBoxes = 0;

namespace {
constexpr uint32_t kWordMax = 64;
constexpr uint32_t kStringMax = 63;
constexpr uint32_t kIfDepth = 50;
// The last word that may be written: the one after it is kept for the end word.
constexpr uint32_t kLastWord = SCRIPT_CODE_WORDS - 2;

// The values go unchanged into bits 24-30 of a call word. They differ from the rule, THEN and jump
// codes, so the top byte alone tells a call from a marker, with or without the NOT bit.
enum class Join : uint32_t { None = 0, And = SCRIPT_JOIN_AND, Or = SCRIPT_JOIN_OR, Xor = SCRIPT_JOIN_XOR };

struct FileState {
    const char* name;
    int32_t line = 1;
    // Each entry is the word index of a THEN, or after an ELSE of its jump, that still needs a
    // target.
    uint32_t ifStack[kIfDepth];
    uint32_t ifDepth = 0;
    uint32_t ifOverflow = 0; // IFs opened past the stack: their ENDIFs are counted off
    bool inCondition = false;
    Join join = Join::None;
    bool pendingNot = false;
    uint32_t expected = 0;
    uint32_t* pos = nullptr;
    uint32_t limitWords = 0;
    bool full = false; // stopped at the output limit: nothing more is written
};

ScriptState& S = script_State;

uint32_t ref(uint32_t kind, uint32_t index) { return (kind << 24) | (index & 0xFFFFFF); }

void report(FileState& f, const char* message)
{
    // The first error of a load is the one kept, since later ones often follow from it;
    // script_LoadTexts clears it.
    if (S.firstError[0])
        return;
    std::snprintf(S.firstError, sizeof S.firstError, "%s (%d) %s", f.name ? f.name : "", int(f.line), message);
    if (script_ErrorBoxes && sys_MessageBox(S.firstError, "Script Error", PLAT_MB_OKCANCEL) != PLAT_ID_OK)
        sys_Exit();
}

void reportWord(FileState& f, std::string_view word)
{
    // The fixed text takes 13 characters and a word at most 64, so with the terminator 78 of the
    // 80 bytes are used.
    char text[kWordMax + 16];
    std::snprintf(text, sizeof text, "Unexpected '%.*s'", int(word.size()), word.data());
    report(f, text);
}

void emit(FileState& f, uint32_t word)
{
    // A refused word leaves *pos where it is, so *pos never passes 2047 and the end word still has
    // its place.
    if (!S.code || *f.pos > kLastWord)
        return;
    S.code[(*f.pos)++] = word;
}

void patch(uint32_t at, uint32_t target)
{
    // The top byte, which holds the kind of word, stays; the low 24 bits take the target.
    if (S.code && at <= kLastWord)
        S.code[at] = (S.code[at] & 0xFF000000u) | (target & 0xFFFFFF);
}

// Equal values share one cell, so 512 is the limit on different values, not on uses. Cell 0 is set
// to 0 before compiling, which makes it a valid fallback when the pool is full.
uint32_t constant(FileState& f, int32_t value)
{
    for (uint32_t i = 0; i < S.constantCount; ++i)
        if (S.constants[i] == value)
            return ref(SCRIPT_REF_CONST, i);
    if (S.constantCount >= SCRIPT_CONSTANTS) {
        report(f, "Out of num space");
        return ref(SCRIPT_REF_CONST, 0);
    }
    S.constants[S.constantCount] = value;
    return ref(SCRIPT_REF_CONST, S.constantCount++);
}

// Decimal digits after an optional '-', up to the first other byte; clamped
// into 32 bits rather than overflowing.
int32_t number(std::string_view w, size_t from = 0)
{
    bool neg = from < w.size() && w[from] == '-';
    int64_t v = 0;
    for (size_t i = from + (neg ? 1 : 0); i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i)
        if (v < (int64_t(1) << 32))
            v = v * 10 + (w[i] - '0');
    v = neg ? -v : v;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

bool isDigit(std::string_view w, size_t i) { return i < w.size() && w[i] >= '0' && w[i] <= '9'; }

// A name cut from the word into a terminated buffer.
struct Name {
    char text[kWordMax + 1];
    // The word must be no longer than kWordMax. A start past its end gives an empty name.
    explicit Name(std::string_view w, size_t from = 0)
    {
        std::string_view rest = from < w.size() ? w.substr(from) : std::string_view();
        if (!rest.empty())
            std::memcpy(text, rest.data(), rest.size());
        text[rest.size()] = 0;
    }
};

// A sound set as a constant: 0 none, else file number << 16 | set index + 1.
int32_t soundSetConstant(const char* name)
{
    // The mission's file is searched first, so its set wins when both files have the name. The + 1
    // keeps the first set of the first file apart from 0, "none"; index 4 of the second file gives
    // 65536 + 5 = 65541.
    SndTrigFile* files[2] = {sound_MissionTriggerFile(), sound_SecondTriggerFile()};
    for (int32_t k = 0; k < 2; ++k) {
        SoundSet* s = files[k] ? sndtrig_FindSet(name, files[k]) : nullptr;
        if (s)
            return (k << 16) | int32_t(s - files[k]->sets + 1);
    }
    return 0;
}

uint32_t globalCell(FileState& f, std::string_view w, uint32_t kind, const char* bad, const char* big)
{
    // Asking for a digit right after the letter also rules out a minus sign, so n cannot be
    // negative. G600 is reported and becomes G511.
    if (!isDigit(w, 1)) {
        report(f, bad);
        return ref(kind, 0);
    }
    int32_t n = number(w, 1);
    if (n >= int32_t(SCRIPT_GLOBALS)) {
        report(f, big);
        return ref(kind, SCRIPT_GLOBALS - 1); // kept inside the cells
    }
    return ref(kind, uint32_t(n));
}

uint32_t operand(FileState& f, std::string_view w)
{
    // Named variables are tried before the first letter decides, because MANA would otherwise be
    // taken for a bad M variable and NEARID for a missing parameter.
    const Name whole(w);
    for (uint32_t i = 0; i < SV_COUNT; ++i)
        if (str_CompareNoCase(whole.text, script_VarNames[i]) == 0)
            return ref(SCRIPT_REF_VAR, i);
    const char c0 = w.empty() ? 0 : w[0], c1 = w.size() > 1 ? w[1] : 0;
    switch (c0) {
    case 'A':
        if (c1 != 'N') {
            // The five characters of "AMMO_" are cut off before the lookup; an animation name is
            // looked up whole.
            int32_t a = ammodef_FindByName(Name(w, 5).text);
            if (!a)
                report(f, "Unknown ammo_???");
            return constant(f, a);
        } else {
            int32_t a = animmap_NameToId(Name(w).text);
            if (a < 0) {
                report(f, "Unknown anim_???");
                a = 0;
            }
            return constant(f, a);
        }
    case 'E':
    case 'F': {
        int32_t e = part_FindEffect(Name(w, c0 == 'E' ? 0 : 3).text);
        if (!e)
            report(f, "Unknown effect");
        return constant(f, e);
    }
    case 'G':
        return globalCell(f, w, SCRIPT_REF_G, "Bad 'G' Var", "G# too big");
    case 'V':
        return globalCell(f, w, SCRIPT_REF_V, "Bad 'V' Var", "V# too big");
    case 'M':
        if (!isDigit(w, 1)) {
            report(f, "Bad 'M' Var");
            // This index is above 0xFFFF, so script_Cell answers it with the spare cell. Valid
            // numbers are cut to 16 bits: M70000 becomes M4464.
            return ref(SCRIPT_REF_MUSIC, 0xFFFFFF);
        }
        return ref(SCRIPT_REF_MUSIC, uint32_t(number(w, 1)) & 0xFFFF);
    case 'S': {
        const bool prefixed = w.size() >= 3 && w.substr(0, 3) == "SS_";
        int32_t s = soundSetConstant(Name(w, prefixed ? 3 : 1).text);
        if (!s)
            report(f, "Unknown Soundset");
        return constant(f, s);
    }
    default:
        if (!isDigit(w, 0) && c0 != '-') {
            report(f, "Missing Parameter");
            return constant(f, 0);
        }
        return constant(f, number(w));
    }
}

uint32_t stringOperand(FileState& f, std::string_view s)
{
    // The terminator counts towards the space. When the text does not fit, the operand refers to
    // constant 0, and script_Text gives the handler null for it.
    if (S.stringUsed + s.size() + 1 > SCRIPT_STRING_BYTES) {
        report(f, "Out of string space");
        return ref(SCRIPT_REF_CONST, 0);
    }
    const uint32_t at = S.stringUsed;
    std::memcpy(S.strings + at, s.data(), s.size());
    S.strings[at + s.size()] = 0;
    S.stringUsed += uint32_t(s.size() + 1);
    return ref(SCRIPT_REF_STRING, at);
}

// The first four bytes, a shorter word padded with '-'.
bool head4(std::string_view w, const char (&key)[5])
{
    for (size_t i = 0; i < 4; ++i)
        if ((i < w.size() ? w[i] : '-') != key[i])
            return false;
    return true;
}

bool control(FileState& f, std::string_view w)
{
    if (head4(w, "IF--")) {
        if (f.inCondition) {
            report(f, "Unexpected IF");
            return true;
        }
        // Rule numbers run on through all texts of a load. Rules from 1024 up are still compiled
        // and run, but script_Execute keeps no stamp for them.
        emit(f, (SCRIPT_WORD_RULE << 24) | (S.ruleCount & 0xFFFFFF));
        if (S.ruleCount < 0xFFFFFF)
            ++S.ruleCount;
        if (S.ruleCount >= SCRIPT_RULES)
            report(f, "Out of IF space");
        f.inCondition = true;
        return true;
    }
    if (head4(w, "THEN")) {
        if (!f.inCondition || f.pendingNot) {
            report(f, "Unexpected THEN");
            return true;
        }
        if (f.ifDepth < kIfDepth)
            f.ifStack[f.ifDepth++] = *f.pos;
        else {
            report(f, "IF nesting too deep");
            ++f.ifOverflow;
        }
        emit(f, SCRIPT_WORD_THEN << 24);
        f.inCondition = false;
        return true;
    }
    if (head4(w, "ELSE")) {
        if (f.inCondition)
            report(f, "ELSE before THEN");
        else if (!f.ifDepth && !f.ifOverflow)
            report(f, "Unexpected ELSE");
        else if (!f.ifOverflow) {
            // The false branch has to start after the jump, so the jump is written before THEN is
            // patched. With THEN at word 4 and the jump at word 10, THEN gets target 11; an ENDIF
            // reached at word 13 then patches word 10 to 13.
            const uint32_t jump = *f.pos;
            emit(f, SCRIPT_WORD_JUMP << 24);
            patch(f.ifStack[f.ifDepth - 1], *f.pos);
            f.ifStack[f.ifDepth - 1] = jump;
        }
        return true;
    }
    if (head4(w, "ENDI")) {
        if (!f.ifDepth && !f.ifOverflow)
            report(f, "Unexpected ENDIF");
        else if (f.ifOverflow)
            --f.ifOverflow;
        else
            patch(f.ifStack[--f.ifDepth], *f.pos);
        return true;
    }
    if (head4(w, "NOT-")) {
        if (f.pendingNot)
            report(f, "Unexpected NOT");
        f.pendingNot = true;
        return true;
    }
    static constexpr struct {
        char key[5];
        Join join;
        const char* error;
    } kJoins[] = {{"AND-", Join::And, "Unexpected AND"},
                  {"OR--", Join::Or, "Unexpected OR"},
                  {"XOR-", Join::Xor, "Unexpected XOR"}};
    for (const auto& j : kJoins)
        if (head4(w, j.key)) {
            // A join must come before its NOT: "AND NOT x" is accepted, "NOT AND x" is reported.
            // Both wait here for the next keyword.
            if (f.join != Join::None || f.pendingNot)
                report(f, j.error);
            else
                f.join = j.join;
            return true;
        }
    return false;
}

bool keyword(FileState& f, std::string_view w)
{
    const Name n(w);
    for (uint32_t table = 0; table < 2; ++table) {
        const ScriptKeyword* rows = table ? script_Actions : script_Conditions;
        const uint32_t count = table ? SCRIPT_ACTION_COUNT : SCRIPT_CONDITION_COUNT;
        for (uint32_t i = 0; i < count; ++i) {
            if (str_CompareNoCase(n.text, rows[i].name) != 0)
                continue;
            // Conditions are searched before actions, so a name in both tables means the
            // condition. As an example, condition 3 with one operand after "AND NOT" becomes
            // 0x80000000 + 0x41000000 + 0x10000 + 3 = 0xC1010003.
            uint32_t call = (f.pendingNot ? uint32_t(SCRIPT_CALL_NOT) : 0u) | (uint32_t(f.join) << 24) |
                (rows[i].operands << 16) | (table ? uint32_t(SCRIPT_CALL_ACTION) : 0u) | i;
            emit(f, call);
            f.pendingNot = false;
            f.join = Join::None;
            f.expected = rows[i].operands;
            return true;
        }
    }
    return false;
}

void word(FileState& f, std::string_view w)
{
    // Operands come first, so a control word in an operand's place is used up as one: if a keyword
    // lacks its last operand, the THEN after it is taken instead and reported as "Missing
    // Parameter".
    if (f.expected) {
        --f.expected;
        emit(f, operand(f, w));
        return;
    }
    if (control(f, w) || keyword(f, w))
        return;
    reportWord(f, w);
}

bool overLimit(FileState& f)
{
    // The test comes before each word or string, and either adds at most one code word. With 8180
    // bytes the limit is word 2045, so compiling stops once *pos is 2046.
    if (*f.pos <= f.limitWords)
        return false;
    report(f, "Over Buffersize");
    f.full = true;
    return true;
}

// The signed cast makes bytes from 128 up negative, so they separate words just as blanks and
// control bytes do.
bool separator(uint8_t b) { return static_cast<int8_t>(b) < 33 || b == ',' || b == '(' || b == ')'; }
} // namespace

int32_t script_Compile(const char* file, uint32_t* pos, uint32_t limitBytes, const char* text, uint32_t length)
{
    if (!pos)
        return 0;
    FileState f;
    f.name = file;
    f.pos = pos;
    f.limitWords = limitBytes / 4;
    const auto* t = reinterpret_cast<const uint8_t*>(text ? text : "");
    uint32_t i = 0;
    while (i < length && !f.full) {
        const uint8_t b = t[i];
        // Lines are counted by carriage return alone; a line feed is an ordinary separator.
        // Comments and strings stop before the carriage return, so it is still counted here.
        if (b == 13) {
            ++f.line;
            ++i;
        } else if (b == ';' || b == '/') {
            while (i < length && t[i] != 13)
                ++i;
        } else if (separator(b)) {
            ++i;
        } else if (b == '"') {
            if (overLimit(f))
                break;
            ++i;
            const uint32_t start = i;
            while (i < length && t[i] != '"' && t[i] >= 32 && t[i] < 128)
                ++i;
            // A longer string is read to its end but cut to 63 characters.
            const uint32_t n = i - start < kStringMax ? i - start : kStringMax;
            if (i < length && t[i] == '"')
                ++i;
            std::string_view s(reinterpret_cast<const char*>(t + start), n);
            if (f.expected) {
                --f.expected;
                emit(f, stringOperand(f, s));
            } else {
                reportWord(f, s);
            }
        } else {
            if (overLimit(f))
                break;
            char w[kWordMax];
            uint32_t n = 0;
            // The first byte always passes these tests, so each turn of the outer loop moves on. A
            // run of more than 64 bytes continues as a new word.
            while (i < length && n < kWordMax && !separator(t[i]) && t[i] != ';' && t[i] != '/') {
                const uint8_t c = t[i++];
                // control(), head4() and the letters in operand() compare with capitals, so case
                // is removed here once.
                w[n++] = char(c >= 97 && c <= 127 ? c - 32 : c);
            }
            word(f, std::string_view(w, n));
        }
    }
    if (!f.full) {
        // The file's end: every operand still expected, every IF still open.
        for (; f.expected; --f.expected) {
            report(f, "Missing Parameter");
            // Zero operands fill up the last call, so its operand count still matches the words
            // behind it and the next text's code is not read as operands.
            emit(f, ref(SCRIPT_REF_CONST, 0));
        }
        if (f.ifDepth || f.ifOverflow)
            report(f, "Missing ENDIF");
    }
    // This is done after a stop at the limit too. An IF left open in one text jumps to the end of
    // that text's code, which is where the next text's code begins.
    while (f.ifDepth)
        patch(f.ifStack[--f.ifDepth], *f.pos);
    return f.full ? 1 : 0;
}
