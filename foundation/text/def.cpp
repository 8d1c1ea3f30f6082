#include "foundation/text/def.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "platform/files.h"

#include <cstdio>
#include <cstring>

namespace {

char g_line[DEF_LINE_MAX + 1]; // the tokenizer's line buffer
char g_empty[1];               // tokens 0..2 of a short line
DefTokens g_tokens;            // the readers' record
uint32_t g_seed = DEF_PROGRAM_SEED;

uint32_t rotl(uint32_t v, int n) { return v << n | v >> (32 - n); }

// Steps 5 and 6 of both readers: 0 to go on, else the callback's stop value.
int32_t feedLine(const char* line, DefLineProc proc, int32_t number)
{
    def_Tokenize(&g_tokens, line);
    if (g_tokens.count == 0 || g_tokens.token[0][0] == '/')
        return 0;
    return proc(&g_tokens, number);
}

} // namespace

DefTokens* def_Tokenize(DefTokens* out, const char* line)
{
    if (!out)
        return out;
    out->count = 0;
    out->token[0] = out->token[1] = out->token[2] = g_empty;
    if (!line)
        return out;
    while (*line == ' ' || *line == '\t')
        ++line;
    if (!*line)
        return out;
    uint32_t n = 0;
    while (n < DEF_LINE_MAX && line[n] && line[n] != ';') {
        g_line[n] = line[n];
        ++n;
    }
    g_line[n] = 0;
    // A line that is only a comment has no tokens (not one empty token).
    if (n == 0)
        return out;
    bool newToken = true, quoted = false;
    for (uint32_t i = 0; i <= n; ++i) {
        char c = g_line[i];
        bool separator = c == '"' || (!quoted && (c == ' ' || c == ',' || c == '\t'));
        if (separator) {
            g_line[i] = 0;
            if (c == '"')
                quoted = !quoted;
            newToken = true;
            // The thirtieth token ends at its own end, not at the line's.
            if (out->count == DEF_MAX_TOKENS)
                break;
        } else if (newToken) {
            if (out->count == DEF_MAX_TOKENS)
                break;
            out->token[out->count++] = &g_line[i];
            newToken = false;
        }
    }
    return out;
}

void def_Unscramble(void* buffer, uint32_t length, uint32_t seed)
{
    auto* p = static_cast<uint8_t*>(buffer);
    if (!p || !length)
        return;
    for (uint32_t i = 0, j = length - 1; i < j; ++i, --j) {
        uint8_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
    uint32_t state = seed;
    for (uint32_t i = 0; i < length; ++i) {
        state = rotl(rotl(state, 11) + state, 4) ^ 1u;
        p[i] ^= static_cast<uint8_t>(state);
    }
}

int32_t def_LoadFile(const char* name, DefLineProc proc, uint32_t seed)
{
    if (!name || !proc || !file_Exists(name))
        return 1;
    int32_t size = file_FileSizeEx(name);
    if (size < 0)
        return 1;
    // One byte more than the file so that a last line without CR LF ends in a NUL.
    auto* buf = static_cast<char*>(mem_GetMem(static_cast<uint32_t>(size) + 1, 16, 0));
    if (!buf)
        return 2;
    if (file_RawLoaderEx(name, buf) != size) {
        mem_FreeMem(buf);
        return 1;
    }
    buf[size] = 0;
    char* text = buf;
    uint32_t length = static_cast<uint32_t>(size);
    if (seed) {
        // The first 4 bytes are not text.
        length = length > 4 ? length - 4 : 0;
        text = buf + (size > 4 ? 4 : size);
        def_Unscramble(text, length, seed);
    }
    char* end = text + length;
    int32_t number = 1;
    for (char* p = text; p < end;) {
        char* eol = p;
        while (eol < end && !(eol[0] == '\r' && eol + 1 < end && eol[1] == '\n'))
            ++eol;
        char* next = eol < end ? eol + 2 : end;
        *eol = 0;
        int32_t r = feedLine(p, proc, number);
        ++number;
        if (r) {
            mem_FreeMem(buf);
            return r;
        }
        p = next;
    }
    int32_t r = proc(nullptr, number);
    mem_FreeMem(buf);
    return r;
}

int32_t def_ReadPlainFile(const char* name, DefLineProc proc)
{
    if (!name || !proc)
        return 1;
    FILE* f = plat_FileOpenStream(name, "rt");
    if (!f)
        return 1;
    char line[DEF_PLAIN_LINE_MAX + 1];
    int32_t number = 1;
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        // Text mode: the line end is LF, or CR LF as the stream would have read it.
        if (n && line[n - 1] == '\n') {
            line[--n] = 0;
            if (n && line[n - 1] == '\r')
                line[--n] = 0;
        }
        int32_t r = feedLine(line, proc, number);
        ++number;
        if (r) {
            std::fclose(f);
            return r;
        }
    }
    int32_t r = proc(nullptr, number);
    std::fclose(f);
    return r;
}

uint32_t def_GetSeed() { return g_seed; }

void def_SetSeed(uint32_t seed) { g_seed = seed; }
