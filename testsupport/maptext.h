#pragma once
// A map file's text parsed the way the crash dump parses the file it loads
// (the text copied into a crash block, which the list then owns).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/platform/sysdump.h"
#include "platform/crash.h"

inline SysSymbolList* test_ParseMapText(const std::string& text, uint64_t base = 0)
{
    auto* block = static_cast<char*>(plat_CrashAlloc(text.size() + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, text.data(), text.size());
    return sys_ParseMapFile(block, text.size(), "test.map", base);
}

struct TestSymbol {
    const char* name;
    uint64_t address;
    const char* object;
};

// The list holds exactly these symbols, in this order.
inline void test_ExpectSymbols(const SysSymbolList* list, const std::vector<TestSymbol>& want)
{
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_STREQ(list->symbols[i].name, want[i].name);
        EXPECT_EQ(list->symbols[i].address, want[i].address);
        EXPECT_STREQ(list->symbols[i].object, want[i].object);
    }
}
