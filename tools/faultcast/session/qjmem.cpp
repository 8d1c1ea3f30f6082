#include "tools/faultcast/session/qjmem.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Header, caller's bytes and the tag's copy in one allocation.
struct QjMemBlock {
    void* handle; // the allocation
    int32_t size;
    uint32_t serial;
    const char* tag; // the copy behind the caller's bytes
    QjMemBlock* prev;
    QjMemBlock* next;
    QjMemFamily* family;
};

namespace {

QjMemFamily s_library;
// A worker thread takes blocks too (queue entries it receives) while the application
// thread takes others: the live lists are changed under this.
std::mutex s_listLock;

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kHeader = (sizeof(QjMemBlock) + kAlign - 1) / kAlign * kAlign;

QjMemBlock* blockOf(const void* bytes) { return (QjMemBlock*)((const char*)bytes - kHeader); }

} // namespace

void* qjmem_FamilyAlloc(QjMemFamily* family, int32_t size, uint32_t flags, const char* tag)
{
    if (!family || size < 0)
        return nullptr;
    if (!tag)
        tag = "???";
    const size_t tagLen = std::strlen(tag);
    const size_t total = kHeader + (size_t)size + tagLen + 1;
    char* mem = (char*)std::malloc(total);
    if (!mem)
        return nullptr;
    QjMemBlock* b = (QjMemBlock*)mem;
    char* bytes = mem + kHeader;
    char* tagCopy = bytes + size;
    std::memcpy(tagCopy, tag, tagLen + 1);
    b->handle = mem;
    b->size = size;
    b->tag = tagCopy;
    b->family = family;
    if (flags & QJMEM_ZERO)
        std::memset(bytes, 0, (size_t)size);
    std::lock_guard<std::mutex> hold(s_listLock);
    b->serial = family->serial++;
    qjlist_Append(&family->blocks, b);
    family->bytes += size;
    return bytes;
}

void qjmem_FamilyFree(QjMemFamily* family, void* bytes)
{
    if (!family || !bytes)
        return;
    QjMemBlock* b = blockOf(bytes);
    if (b->family != family)
        return;
    {
        std::lock_guard<std::mutex> hold(s_listLock);
        qjlist_Unlink(&family->blocks, b);
        family->bytes -= b->size;
    }
    if (family->freeFill >= 0)
        std::memset(bytes, family->freeFill, (size_t)b->size);
    std::free(b->handle);
}

void* qjmem_Alloc(int32_t size, uint32_t flags, const char* tag)
{
    return qjmem_FamilyAlloc(&s_library, size, flags, tag);
}

void qjmem_Free(void* bytes) { qjmem_FamilyFree(&s_library, bytes); }

int32_t qjmem_SetText(char** field, const char* tag, const char* text)
{
    if (!field)
        return -1;
    if (!text) {
        qjmem_Free(*field);
        *field = nullptr;
        return 0;
    }
    const size_t len = std::strlen(text);
    if (*field && std::strlen(*field) == len) {
        std::memmove(*field, text, len + 1);
        return 0;
    }
    if (len > (size_t)INT32_MAX - 1)
        return -1;
    char* copy = (char*)qjmem_Alloc((int32_t)len + 1, 0, tag);
    if (!copy)
        return -1;
    std::memcpy(copy, text, len + 1);
    qjmem_Free(*field);
    *field = copy;
    return 0;
}

QjMemFamily* qjmem_Library() { return &s_library; }

const char* qjmem_Tag(const void* bytes) { return blockOf(bytes)->tag; }

int32_t qjmem_Size(const void* bytes) { return blockOf(bytes)->size; }

uint32_t qjmem_Serial(const void* bytes) { return blockOf(bytes)->serial; }
