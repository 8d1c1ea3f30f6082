/*
 * Tests the decoding of processor identification and the filling of host figures. The decoding
 * tests put register answers into g_leaves, hand fakeCpuId to sys_ReadCpuInfo and compare the
 * fields of a zeroed SystemInfo, while the last two tests ask the real machine. g_leaves outlives
 * a test, so each decoding test assigns the whole map before it reads.
 */
#include "foundation/text/sysinfo.h"
#include "platform/sysinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// A processor made of fixed identification answers.
std::map<uint32_t, PlatCpuId> g_leaves;
int g_leaf2Calls = 0;

bool fakeCpuId(uint32_t leaf, PlatCpuId* out)
{
    if (leaf == 2)
        ++g_leaf2Calls;
    // A leaf absent from the map answers zeros and still reports success, so a test lists just the
    // leaves it cares about.
    auto it = g_leaves.find(leaf);
    *out = it == g_leaves.end() ? PlatCpuId{} : it->second;
    return true;
}

PlatCpuId vendorLeaf(uint32_t maxLeaf, const char* vendor)
{
    PlatCpuId r{maxLeaf, 0, 0, 0};
    // The twelve letters go to EBX, EDX, ECX in that order: "GenuineIntel" splits into "Genu",
    // "ineI", "ntel".
    std::memcpy(&r.ebx, vendor, 4);
    std::memcpy(&r.edx, vendor + 4, 4);
    std::memcpy(&r.ecx, vendor + 8, 4);
    return r;
}

// family 6, model 8, stepping 3, type 0; MMX, SSE and serial number.
const PlatCpuId kLeaf1{0x00000683, 0, 0, (1u << 23) | (1u << 25) | (1u << 18)};

TEST(SystemInfo, intel_reads_leaf_1_and_cache_descriptors_of_leaf_2)
{
    g_leaves = {{0, vendorLeaf(2, "GenuineIntel")},
                {1, kLeaf1},
                // One round; EAX's low byte is the count and no descriptor.
                // ECX has bit 31 set: its bytes are ignored.
                {2, PlatCpuId{0x0A080601, 0x00004300, 0x800C0C0C, 0x00000000}}};
    g_leaf2Calls = 0;
    SystemInfo info{};
    sys_ReadCpuInfo(&info, fakeCpuId);
    EXPECT_STREQ(info.vendor, "GenuineIntel");
    EXPECT_EQ(info.family, 6u);
    EXPECT_EQ(info.model, 8u);
    EXPECT_EQ(info.stepping, 3u);
    EXPECT_EQ(info.mmx, 1u);
    EXPECT_EQ(info.simd, 1u);
    EXPECT_EQ(info.serialNumber, 1u);
    EXPECT_EQ(info.threeDNow, 0u);
    EXPECT_EQ(info.cacheInfo, 1u);
    EXPECT_EQ(info.l1Code, 16u); // 0x06 then 0x08
    EXPECT_EQ(info.l1Data, 8u);  // 0x0A; the 0x0C of ECX is ignored
    // From byte 0x43 in leaf 2's EBX.
    EXPECT_EQ(info.l2, 512u);
    // A count byte of 1 means one round, so leaf 2 must not be asked again.
    EXPECT_EQ(g_leaf2Calls, 1);
}

TEST(SystemInfo, amd_reads_3dnow_and_extended_cache_leaves)
{
    g_leaves = {{0, vendorLeaf(1, "AuthenticAMD")},
                {1, kLeaf1},
                {0x80000000u, PlatCpuId{0x80000006u, 0, 0, 0}},
                {0x80000001u, PlatCpuId{0, 0, 0, 1u << 31}},
                {0x80000005u, PlatCpuId{0, 0, 64u << 24, 32u << 24}},
                {0x80000006u, PlatCpuId{0, 0, 256u << 16, 0}}};
    SystemInfo info{};
    sys_ReadCpuInfo(&info, fakeCpuId);
    EXPECT_EQ(info.threeDNow, 1u);
    EXPECT_EQ(info.cacheInfo, 1u);
    // Data size is the top byte of ECX and code size that of EDX; unequal values expose a swap.
    EXPECT_EQ(info.l1Data, 64u);
    EXPECT_EQ(info.l1Code, 32u);
    EXPECT_EQ(info.l2, 256u);
}

TEST(SystemInfo, other_vendor_sets_only_the_vendor)
{
    // Leaf 1 is present, so a family of 0 shows that it was not decoded.
    g_leaves = {{0, vendorLeaf(5, "SomeOtherCPU")}, {1, kLeaf1}};
    SystemInfo info{};
    sys_ReadCpuInfo(&info, fakeCpuId);
    EXPECT_STREQ(info.vendor, "SomeOtherCPU");
    EXPECT_EQ(info.family, 0u);
    EXPECT_EQ(info.mmx, 0u);
    EXPECT_EQ(info.cacheInfo, 0u);
}

TEST(SystemInfo, host_figures_are_filled)
{
    SystemInfo info;
    // Junk instead of zeros: a field left unwritten, such as osPlatform, cannot pass by luck.
    std::memset(&info, 0xAB, sizeof info);
    sys_GetSystemInfo(&info);
    EXPECT_GE(info.cpuCount, 1u);
    EXPECT_GT(info.totalPhys, 0u);
    EXPECT_LE(info.availPhys, info.totalPhys);
    EXPECT_GE(info.totalPageFile, info.totalPhys);
    EXPECT_EQ(info.osPlatform, 2u);
    EXPECT_LT(std::strlen(info.servicePack), sizeof info.servicePack);
    EXPECT_LT(std::strlen(info.vendor), sizeof info.vendor);
}

TEST(SystemInfo, memory_used_is_never_negative)
{
    sys_SampleMemoryStatus();
    sys_SampleMemoryStatus();
    // A negative result compared with this unsigned bound would count as nearly 2^64 and fail.
    EXPECT_LT(sys_GetMemoryUsed(), 1ull << 40);
}

} // namespace
