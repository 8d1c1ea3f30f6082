/*
 * Expands a template in one pass into a static buffer; text that comes from an argument is not
 * searched for macros again.
 */
#include "foundation/platform/textmacro.h"

namespace {
char g_out[TEXT_MACRO_BUFFER];
}

const char* text_ExpandMacros(const char* tmpl, const char* a, const char* b, const char* c)
{
    unsigned n = 0;
    const unsigned room = TEXT_MACRO_BUFFER - 1;
    auto put = [&](char ch) {
        if (n < room)
            g_out[n++] = ch;
    };
    for (const char* p = tmpl; p && *p; ++p) {
        // For a '$' at the end, p[1] is the closing zero and the '$' is kept.
        if (p[0] == '$' && (p[1] == 'A' || p[1] == 'B' || p[1] == 'C')) {
            const char* arg = p[1] == 'A' ? a : (p[1] == 'B' ? b : c);
            for (const char* q = arg; q && *q; ++q)
                put(*q);
            ++p;
            continue;
        }
        put(*p);
    }
    g_out[n] = 0;
    return g_out;
}
