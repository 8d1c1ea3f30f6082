/*
 * Gives the tool its own family of file records while leaving the record handling to the library.
 * Only opening names the family; later calls pass the record straight through. Reading a line is
 * built on single-byte reads, and replacing a whole file goes to the platform layer without a
 * record.
 */
#include "tools/faultcast/toolfile.h"

#include <cstring>

#include "platform/files.h"
#include "platform/userdata.h"
#include "tools/faultcast/toolmem.h"

namespace {

QJFILE s_static;

const QjFileFamily* toolFamily()
{
    static const QjFileFamily family = {toolmem_Family(), "ToolFile", "ToolFile memory buffer", &s_static};
    return &family;
}

} // namespace

ToolFile* toolfile_Open(const char* name, uint32_t mode) { return qjfile_OpenIn(toolFamily(), name, mode); }

int32_t toolfile_Close(ToolFile* f) { return qjfile_Close(f); }

int32_t toolfile_Read(ToolFile* f, void* buffer, int32_t count) { return qjfile_Read(f, buffer, count); }

int32_t toolfile_Write(ToolFile* f, const void* data, int32_t count) { return qjfile_Write(f, data, count); }

int32_t toolfile_WriteLine(ToolFile* f, const char* text) { return qjfile_WriteLine(f, text); }

int32_t toolfile_Seek(ToolFile* f, int32_t offset, int32_t origin) { return qjfile_Seek(f, offset, origin); }

int32_t toolfile_SetCapacity(ToolFile* f, int32_t capacity) { return qjfile_SetCapacity(f, capacity); }

int32_t toolfile_ReadLine(ToolFile* f, char* buffer, int32_t size)
{
    if (!f || !buffer || size < 1)
        return -1;
    int32_t n = 0;
    bool any = false;
    // Stops with one byte left for the terminator. A line of exactly size - 1 characters leaves
    // its line feed unread, so the next call returns an empty line.
    while (n < size - 1) {
        char c;
        if (qjfile_Read(f, &c, 1) != 1)
            break;
        any = true;
        if (c == '\n')
            break;
        if (c == '\r' || c == '\f')
            continue;
        buffer[n++] = c;
    }
    buffer[n] = 0;
    // A lone CR sets any but stores nothing, giving 0 rather than -1.
    return any ? n : -1;
}

int32_t toolfile_WriteWhole(const char* name, const void* data, int32_t count)
{
    if (!name || !data || count < 1)
        return -1;
    char path[4096];
    if (!plat_ResolvePath(name, path, sizeof path)) {
        // Without a resolved path the name itself is used, backslashes turned to slashes; the loop
        // includes len to copy the terminator.
        const size_t len = std::strlen(name);
        if (len >= sizeof path)
            return -1;
        for (size_t i = 0; i <= len; ++i)
            path[i] = name[i] == '\\' ? '/' : name[i];
    }
    return plat_WriteFileReplace(path, data, (uint32_t)count, 0644);
}
