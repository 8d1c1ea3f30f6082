// The network code takes its buffers from the memory manager's heaps.
#include <gtest/gtest.h>

#include "foundation/memory/mem.h"

namespace {
class NetEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        ASSERT_EQ(mem_InitAux2(), 0);
    }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new NetEnvironment);
} // namespace
