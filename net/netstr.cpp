/*
 * Thin text helpers passing to the shared text routines, plus a log append that opens and closes
 * its file on each call.
 */
#include "net/netstr.h"

#include <cstdio>
#include <cstring>

#include "net/gateway/txt.h"

// The multiplayer code's helpers behave as the shared text routines do.
void str_CopyN(char* dst, const char* src, int32_t size) { txt_CopyN(dst, src, size); }

int32_t str_SplitWords(const char* text, char* words, char** table, int32_t maxWords)
{
    return txt_SplitWords(text, words, table, maxWords);
}

int32_t str_EqualNoCase(const char* a, const char* b) { return txt_EqualNoCase(a, b); }

int32_t log_AppendLine(const char* fileName, const char* text)
{
    if (!fileName)
        return -1;
    // Binary mode keeps the CR LF below as written; a null text still adds an empty line.
    FILE* f = std::fopen(fileName, "ab");
    if (!f)
        return -1;
    if (text)
        std::fwrite(text, 1, std::strlen(text), f);
    std::fwrite("\r\n", 1, 2, f);
    return std::fclose(f);
}
