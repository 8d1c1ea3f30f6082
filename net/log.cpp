/*
 * Opens, appends to and closes the file on each call, so no buffered text waits between lines.
 */
#include "net/log.h"

#include <cstdio>
#include <cstring>

int32_t log_AppendLine(const char* fileName, const char* text)
{
    if (!fileName)
        return -1;
    FILE* f = std::fopen(fileName, "ab");
    if (!f)
        return -1;
    if (text)
        std::fwrite(text, 1, std::strlen(text), f);
    std::fwrite("\r\n", 1, 2, f);
    return std::fclose(f);
}
