/*
 * Keeps the tool's blocks in one family of their own, with allocation and release left to the
 * library's functions.
 */
#include "tools/faultcast/toolmem.h"

#include "tools/faultcast/session/qjmem.h"

namespace {

QjMemFamily s_tool = {{}, 0, 0, 0xDD};

} // namespace

void* toolmem_Alloc(const char* tag, int32_t size) { return qjmem_FamilyAlloc(&s_tool, size, QJMEM_ZERO, tag); }

void toolmem_Free(void* bytes) { qjmem_FamilyFree(&s_tool, bytes); }

QjMemFamily* toolmem_Family() { return &s_tool; }
