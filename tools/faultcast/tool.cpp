/*
 * Edits text and bytes in place and splits a duration by integer division; missing pointers and
 * counts of 0 or less leave memory untouched.
 */
#include "tools/faultcast/tool.h"

#include <cstring>

void tool_TrimLeft(char* text)
{
    if (!text)
        return;
    size_t skip = 0;
    while (text[skip] == ' ')
        ++skip;
    // The two ranges overlap, hence memmove; the extra byte carries the terminator along.
    if (skip)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void tool_TrimRight(char* text)
{
    if (!text)
        return;
    size_t n = std::strlen(text);
    if (n < 2)
        return;
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = 0;
}

// 3723004 gives 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4 milliseconds.
void tool_SplitMs(int32_t ms, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* millis)
{
    if (hours)
        *hours = ms / 3600000;
    if (minutes)
        *minutes = (ms / 60000) % 60;
    if (seconds)
        *seconds = (ms / 1000) % 60;
    if (millis)
        *millis = ms % 1000;
}

void tool_Zero(void* bytes, int32_t count) { tool_Fill(bytes, 0, count); }

void tool_Fill(void* bytes, uint8_t value, int32_t count)
{
    if (bytes && count > 0)
        std::memset(bytes, value, (size_t)count);
}

void tool_Copy(void* dst, const void* src, int32_t count)
{
    if (dst && src && count > 0)
        std::memmove(dst, src, (size_t)count);
}
