// The MN2 reader: blocks of "type name { key value; ... }", read in place.
#include "ui/menulib/mnu_internal.h"

namespace {

// Reads menu text in one pass, cutting words out of the caller's buffer by writing a zero behind
// each. mnu_ParseMN2 sets up a Parser, and run takes it from type to name to keys and values,
// gathering pairs in one MnuBlock that goes to the callback at each closing brace. The state says
// what the grammar expects next, and the word says which text is being gathered. A syntax error is
// traced with a line number and ends the parse, but blocks already handed over are not taken back.
enum class State { Type, AfterType, AfterName, Key, Value };
// Inside the Value state: before the value, in a word, after the value.
enum class Phase { Before, Word, After };
// The word being read, if any.
enum class Word { None, Type, Name, Key, Value, Extra };

const char kEmpty[] = "";

// A zero byte counts as a blank, because the length and not a terminator bounds the text.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }
// Only a key's first character is held to this: x_pos passes, _x is refused.
bool isKeyStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

struct Parser {
    char* text;
    uint32_t length;
    MnuBlockFn callback;
    int32_t line = 1;
    State state = State::Type;
    Phase phase = Phase::Before;
    Word word = Word::None;
    char* start = nullptr; // of the word
    // Never ahead of the read position, so writing cannot spoil unread text; dropped quotes make
    // it lag.
    uint32_t out = 0;      // where the word's next character is written
    bool quoted = false;
    bool sawEquals = false, sawSpace = false;
    const char* key = nullptr;
    MnuBlock block{};

    // The format must take exactly one %d. The 0 lets a caller return the failure straight on.
    int32_t fail(const char* format)
    {
        mnu_Tracef(format, line);
        return 0;
    }
    int32_t failAt(const char* format, char c)
    {
        mnu_Tracef(format, int(uint8_t(c)), line);
        return 0;
    }

    // The word starts at its opening quote, if it has one. With the quote of "My Font" at offset
    // 10, M moves from 11 to 10 and the closing zero lands on 17.
    void begin(Word w, uint32_t at)
    {
        word = w;
        start = text + at;
        out = at;
        quoted = false;
    }
    // Ends the word in progress: a zero behind its last character.
    const char* end()
    {
        const char* w = start;
        // Words after the value are not kept, so nothing is written for them.
        if (word != Word::Extra)
            text[out] = 0;
        word = Word::None;
        quoted = false;
        return w;
    }

    // A key without a value gets an empty string, so the callback sees no null value. Repeated
    // keys are stored as separate pairs.
    int32_t pairDone(const char* value)
    {
        if (block.count >= MNU_MAX_PAIRS)
            return fail("Too many pairs in block at line %d\n");
        block.pairs[block.count++] = MnuPair{key, value ? value : kEmpty};
        state = State::Key;
        return 1;
    }

    // The same block is reused for the next one, so a callback that needs the pairs later must
    // copy them; the strings they point to lie in the text buffer.
    int32_t blockDone()
    {
        if (!callback(&block))
            return fail("Client halted parsing at line %d\n");
        block.count = 0;
        block.type = block.name = kEmpty;
        state = State::Type;
        return 1;
    }

    // A comment ends the word in progress, quoted or not, and takes its line end with it.
    uint32_t comment(uint32_t at)
    {
        // After a key, sawSpace is set, so an equals sign behind the comment is refused. As the
        // line end is swallowed too, a pair still open here waits for a later semicolon or line
        // end.
        if (word == Word::Type)
            block.type = end(), state = State::AfterType;
        else if (word == Word::Name)
            block.name = end(), state = State::AfterName;
        else if (word == Word::Key)
            key = end(), value = nullptr, state = State::Value, phase = Phase::Before, sawEquals = false,
            sawSpace = true;
        else if (word == Word::Value)
            valueEnd();
        else if (word == Word::Extra)
            end(), phase = Phase::After;
        while (at < length && text[at] != '\n')
            ++at;
        if (at < length) {
            ++at;
            ++line;
        }
        return at;
    }

    // Null from the end of the key until a value word has ended.
    const char* value = nullptr;
    void valueEnd()
    {
        value = end();
        phase = Phase::After;
    }

    int32_t run();
};

// The upper half of the loop extends or ends a word, the lower half acts on the state. Starting a
// word does not advance i, so its first character comes round again and is stored by the upper
// half.
int32_t Parser::run()
{
    block.type = block.name = kEmpty;
    uint32_t i = 0;
    while (i < length) {
        const char c = text[i];
        // Tested before quotes are looked at, so "a//b" gives a.
        if (c == '/' && i + 1 < length && text[i + 1] == '/') {
            i = comment(i);
            continue;
        }
        // Words of names and values: quotes group and are dropped.
        if (word == Word::Name || word == Word::Value || word == Word::Extra) {
            if (quoted) {
                if (c == '\n')
                    return fail("Unexpected new line in quoted string at line %d\n");
                if (c == '"')
                    quoted = false;
                else if (word != Word::Extra)
                    text[out++] = c;
                ++i;
                continue;
            }
            if (c == '"') {
                quoted = true;
                ++i;
                continue;
            }
            if (!isSpace(c) && c != '\n' && c != ';' && c != '=' && c != '{' && c != '}') {
                if (word != Word::Extra)
                    text[out++] = c;
                ++i;
                continue;
            }
            // The word ends here; the character is seen again by the state.
            if (word == Word::Name) {
                block.name = end();
                state = State::AfterName;
            } else if (word == Word::Value) {
                valueEnd();
            } else {
                end();
                phase = Phase::After;
            }
        } else if (word == Word::Type || word == Word::Key) {
            if (c == '"')
                return fail("Illegal quote at line %d\n");
            if (!isSpace(c) && c != '\n' && c != ';' && c != '=' && c != '{' && c != '}') {
                text[out++] = c;
                ++i;
                continue;
            }
            if (word == Word::Type) {
                block.type = end();
                state = State::AfterType;
                // No space between type word and brace: the type word is also the name.
                if (c == '{') {
                    // So font{ is named font, while font { has an empty name.
                    block.name = block.type;
                    state = State::Key;
                    ++i;
                    continue;
                }
            } else {
                key = end();
                state = State::Value;
                phase = Phase::Before;
                sawEquals = false;
                sawSpace = false;
                value = nullptr;
                if (c == '=') {
                    sawEquals = true;
                    ++i;
                    continue;
                }
            }
        }

        // Reached once per line end outside comments: one that ends a word falls through to here,
        // and one inside quotes has already failed.
        if (c == '\n')
            ++line;
        switch (state) {
        case State::Type:
            // Stray semicolons are skipped between blocks, so }; is accepted. Inside a block, a
            // second semicolon after a pair is an illegal character.
            if (isSpace(c) || c == '\n' || c == ';')
                break;
            if (c == '"')
                return fail("Illegal quote at line %d\n");
            if (c == '{' || c == '}' || c == '=')
                return failAt("Illegal character '%c' at line %d\n", c);
            begin(Word::Type, i);
            continue;
        case State::AfterType:
            if (isSpace(c) || c == '\n')
                break;
            if (c == '{') {
                block.name = kEmpty;
                state = State::Key;
                break;
            }
            if (c == ';' || c == '=' || c == '}')
                return failAt("Expected '{' got '%c' at line %d\n", c);
            begin(Word::Name, i);
            continue;
        case State::AfterName:
            if (isSpace(c) || c == '\n')
                break;
            if (c == '{') {
                state = State::Key;
                break;
            }
            if (c == '"')
                return fail("Illegal quote at line %d\n");
            return failAt("Expected '{' got '%c' at line %d\n", c);
        case State::Key:
            if (isSpace(c) || c == '\n')
                break;
            if (c == '}') {
                if (!blockDone())
                    return 0;
                break;
            }
            if (c == '"')
                return fail("Illegal quote at line %d\n");
            if (!isKeyStart(c))
                return failAt("Illegal character '%c' at line %d\n", c);
            begin(Word::Key, i);
            continue;
        case State::Value:
            // A line end closes a pair just as a semicolon does, so a value must stand on the same
            // line as its key.
            if (c == '\n' || c == ';') {
                if (!pairDone(value))
                    return 0;
                break;
            }
            // A closing brace does not end a pair: { x 1; } parses, { x 1 } fails. Values holding
            // these characters need quotes.
            if (c == '=' || c == '{' || c == '}') {
                // An equals sign may only stand right behind the key, once.
                if (c == '=' && phase == Phase::Before && !sawEquals && !sawSpace) {
                    sawEquals = true;
                    break;
                }
                return failAt("Expected ';' got '%c' at line %d\n", c);
            }
            if (isSpace(c)) {
                if (phase == Phase::Before && !sawEquals)
                    sawSpace = true;
                break;
            }
            // A value, or a word after it that is read and left out.
            begin(phase == Phase::Before ? Word::Value : Word::Extra, i);
            // In size 12 34; the first word becomes the value, and 34 is read as an extra and
            // dropped.
            phase = Phase::Word;
            continue;
        }
        ++i;
    }
    // Text that stops inside a block is only traced: the parse still answers 1, and the unfinished
    // block never reaches the callback.
    if (state != State::Type)
        mnu_Tracef("Unexpected end of file at line %d\n", line);
    return 1;
}

} // namespace

// The text must be writable and is changed even when the parse fails, so it cannot be parsed
// twice. It needs no terminator, as nothing at or past length is touched.
int32_t mnu_ParseMN2(char* text, uint32_t length, MnuBlockFn callback)
{
    if (!text || !callback)
        return 0;
    mnu_Tracef("Starting MN2 Parse\n");
    Parser p{text, length, callback};
    if (!p.run())
        return 0;
    mnu_Tracef("Ending MN2 Parse\n");
    return 1;
}
