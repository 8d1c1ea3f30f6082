/*
 * Checks the memory manager at two levels. The SmallHeap tests run on a 4096-byte arena of their
 * own, where addresses can be worked out by hand from the 16-byte headers; the others use mostly
 * the program-wide heaps and call the init functions again to start from an empty arena. Several
 * tests read or overwrite header fields directly below the data pointer, so they depend on the
 * header layout as well as on the functions. The listing is tested through its text, on intact
 * heaps and on ones damaged on purpose.
 */
#include "foundation/memory/mem.h"
#include "foundation/platform/sysblock.h"
#include "testsupport/case_name.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A small caller-owned heap per test keeps the cases independent of the main arena.
class SmallHeap : public ::testing::Test {
protected:
    // Zeroed, because mem_InitHeap requires a record that is either zeroed or already set up.
    MemHeap heap{};
    // The sentinel takes id 0x1000, so the first block gets 0x1001. The 4096 bytes include the
    // headers, the sentinel's too.
    void SetUp() override { ASSERT_EQ(mem_InitHeap(&heap, 0x1000, 4096, "test base"), 0); }
    void TearDown() override { mem_ReleaseHeap(&heap); }
    // One past the last byte of the arena, where an exactly fitting block must end.
    uintptr_t end() const { return addr(heap.base) + heap.size; }
};

// Returns the listing as one string. The stream is flushed and rewound between writing and
// reading, as a stdio stream open for both needs a reposition before it changes direction.
std::string dumpMainHeap()
{
    FILE* f = std::tmpfile();
    module_CheckMem(f);
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

} // namespace

TEST_F(SmallHeap, sentinel_has_first_id_and_name_and_counter_moves_on)
{
    EXPECT_EQ(heap.nextId, 0x1001u);
    void* p = mem_GetMemHeap(&heap, 8, 1, 0, "blk");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mem_GetBlockId(p), 0x1001u);
    EXPECT_STREQ(mem_GetBlockName(p), "blk");
    // The sentinel's header is at offset 0, so its empty data starts at 16. Comparing with a
    // std::string tests the text and not the pointer.
    EXPECT_EQ(mem_GetBlockName(heap.base + 16), std::string("test base"));
}

TEST_F(SmallHeap, zero_byte_requests_give_distinct_blocks_16_bytes_apart)
{
    void* a = mem_GetMemHeap(&heap, 0, 1, 0, nullptr);
    void* b = mem_GetMemHeap(&heap, 0, 1, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // 16 bytes of sentinel header plus 16 of the block's own header give offset 32. With no data
    // in between, the next header starts right at a, which puts b 16 further on.
    EXPECT_EQ(addr(a), addr(heap.base) + 32);
    EXPECT_EQ(addr(b), addr(a) + 16);
}

TEST_F(SmallHeap, freed_block_size_asked_again_gives_same_address)
{
    void* a = mem_GetMemHeap(&heap, 100, 1, 0, nullptr);
    void* b = mem_GetMemHeap(&heap, 100, 1, 0, nullptr);
    void* c = mem_GetMemHeap(&heap, 100, 1, 0, nullptr);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(mem_FreeMemHeap(&heap, b), 0);
    EXPECT_EQ(mem_GetMemHeap(&heap, 100, 1, 0, nullptr), b);
    // A smaller request takes the first gap that holds it, in address order.
    EXPECT_EQ(mem_FreeMemHeap(&heap, a), 0);
    // The gap at a spans offsets 32 to 132 for data, so 50 bytes fit there and the search goes no
    // further.
    EXPECT_EQ(mem_GetMemHeap(&heap, 50, 1, 0, nullptr), a);
}

TEST_F(SmallHeap, request_fitting_exactly_to_arena_end_succeeds_and_one_more_byte_fails)
{
    void* a = mem_GetMemHeap(&heap, 10, 1, 0, nullptr);
    ASSERT_NE(a, nullptr);
    // The data of a ends at offset 42 and the next header takes 42 to 58, which leaves 4096 - 58 =
    // 4038 bytes.
    uint32_t room = static_cast<uint32_t>(end() - (addr(a) + 10 + 16));
    EXPECT_EQ(mem_GetMemHeap(&heap, room + 1, 1, 0, nullptr), nullptr);
    void* b = mem_GetMemHeap(&heap, room, 1, 0, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(addr(b) + room, end());
    // Even an empty block needs 16 bytes for its header, and none are left.
    EXPECT_EQ(mem_GetMemHeap(&heap, 0, 1, 0, nullptr), nullptr);
}

TEST_F(SmallHeap, alignment_32_gives_data_multiple_of_32_with_header_16_below)
{
    // Ends at offset 35, so the next data could start at 51 without alignment; the aligned
    // requests below then have something to round up.
    EXPECT_NE(mem_GetMemHeap(&heap, 3, 1, 0, nullptr), nullptr);
    for (int i = 0; i < 5; ++i) {
        void* p = mem_GetMemHeap(&heap, 7, 32, 0, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(addr(p) % 32, 0u);
        MemBlockHeader h;
        std::memcpy(&h, static_cast<uint8_t*>(p) - 16, sizeof h);
        // The header records the 7 bytes asked for; padding spent on alignment is not added to it.
        EXPECT_EQ(h.size, 7u);
    }
}

TEST_F(SmallHeap, double_free_and_foreign_pointers_return_minus_one)
{
    void* a = mem_GetMemHeap(&heap, 20, 1, 0, nullptr);
    int local = 0;
    EXPECT_EQ(mem_FreeMemHeap(&heap, a), 0);
    EXPECT_EQ(mem_FreeMemHeap(&heap, a), -1);
    EXPECT_EQ(mem_FreeMemHeap(&heap, nullptr), -1);
    EXPECT_EQ(mem_FreeMemHeap(&heap, &local), -1);
    EXPECT_EQ(mem_FreeMemHeap(&heap, heap.base + 16), -1); // the sentinel
    void* b = mem_GetMemHeap(&heap, 20, 1, 0, nullptr);
    // One byte into a live block is refused as well: the pointer must be exactly the block's data
    // start.
    EXPECT_EQ(mem_FreeMemHeap(&heap, static_cast<uint8_t*>(b) + 1), -1);
}

TEST_F(SmallHeap, realloc_keeps_id_name_and_content)
{
    uint8_t* a = static_cast<uint8_t*>(mem_GetMemHeap(&heap, 16, 1, 0, "grow me"));
    mem_SetBlockId(a, 0x4000);
    // Stands directly behind a, so a cannot grow from 16 to 200 bytes where it is.
    void* wall = mem_GetMemHeap(&heap, 8, 1, 0, nullptr);
    ASSERT_NE(wall, nullptr);
    for (int i = 0; i < 16; ++i)
        a[i] = static_cast<uint8_t>(i * 7);
    uint8_t* b = static_cast<uint8_t*>(mem_ReallocMemHeap(&heap, a, 200, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a); // the block behind it forces a move
    EXPECT_EQ(mem_GetBlockId(b), 0x4000u);
    EXPECT_STREQ(mem_GetBlockName(b), "grow me");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b[i], static_cast<uint8_t>(i * 7));
    // Shrinking stays in place when no lower gap holds the new size.
    EXPECT_EQ(mem_ReallocMemHeap(&heap, b, 100, 1), b);
}

TEST_F(SmallHeap, realloc_that_cannot_grow_keeps_old_block_allocated_and_intact)
{
    uint8_t* a = static_cast<uint8_t*>(mem_GetMemHeap(&heap, 64, 1, 0, "keep"));
    std::memset(a, 0x5A, 64);
    uint32_t count0, used0, gaps0;
    mem_GetStatsHeap(&heap, &count0, &used0, &gaps0);
    // More than the whole arena, so the request fails even if the old block's own space is counted
    // as free.
    EXPECT_EQ(mem_ReallocMemHeap(&heap, a, 100000, 1), nullptr);
    uint32_t count1, used1, gaps1;
    mem_GetStatsHeap(&heap, &count1, &used1, &gaps1);
    EXPECT_EQ(count1, count0);
    EXPECT_EQ(used1, used0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(a[i], 0x5A);
    EXPECT_EQ(mem_FreeMemHeap(&heap, a), 0);
}

TEST_F(SmallHeap, realloc_of_a_freed_block_returns_null)
{
    void* a = mem_GetMemHeap(&heap, 10, 1, 0, nullptr);
    mem_FreeMemHeap(&heap, a);
    EXPECT_EQ(mem_ReallocMemHeap(&heap, a, 20, 1), nullptr);
}

TEST_F(SmallHeap, realloc_into_lower_overlapping_gap_moves_content_intact)
{
    void* low = mem_GetMemHeap(&heap, 40, 1, 0, nullptr);
    uint8_t* a = static_cast<uint8_t*>(mem_GetMemHeap(&heap, 60, 1, 0, nullptr));
    // Closes the space above a, so the room for growing can come only from below.
    EXPECT_NE(mem_GetMemHeap(&heap, 8, 1, 0, nullptr), nullptr);
    for (int i = 0; i < 60; ++i)
        a[i] = static_cast<uint8_t>(200 - i);
    mem_FreeMemHeap(&heap, low);
    // The low data started at 32 and the data of a spans 88 to 148. Joined, the gap runs from 16
    // to 148, room for a header and 116 bytes, so 90 fit at 32. The 60 bytes kept then move to 32
    // to 92, overlapping the source by 4 bytes; a copy that cannot handle overlap could damage
    // them.
    uint8_t* b = static_cast<uint8_t*>(mem_ReallocMemHeap(&heap, a, 90, 1));
    ASSERT_EQ(b, static_cast<uint8_t*>(low)); // the freed gap joined with the old block
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(b[i], static_cast<uint8_t>(200 - i));
}

TEST_F(SmallHeap, free_from_first_block_as_mark_empties_heap_but_sentinel)
{
    void* mark = mem_GetMemHeap(&heap, 10, 1, 0, nullptr);
    EXPECT_NE(mem_GetMemHeap(&heap, 20, 8, 0, nullptr), nullptr);
    EXPECT_NE(mem_GetMemHeap(&heap, 30, 1, 0, nullptr), nullptr);
    // The mark has id 0x1001 and the other two follow, so three go. The sentinel's 0x1000 is below
    // the mark and it stays.
    EXPECT_EQ(mem_FreeFromMarkHeap(&heap, mark), 3);
    uint32_t count, used, gaps;
    mem_GetStatsHeap(&heap, &count, &used, &gaps);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(mem_FreeFromMarkHeap(nullptr, mark), 0);
}

TEST_F(SmallHeap, free_from_mark_keeps_older_blocks_even_above_the_mark)
{
    void* a = mem_GetMemHeap(&heap, 10, 1, 0, nullptr);
    void* b = mem_GetMemHeap(&heap, 10, 1, 0, nullptr);
    mem_FreeMemHeap(&heap, a);
    // The ids are now b 0x1002 and mark 0x1003; the block made next gets 0x1004. Freeing goes by
    // id and not by address, so b survives although it lies above the mark.
    void* mark = mem_GetMemHeap(&heap, 10, 1, 0, nullptr); // newer id, lower address
    ASSERT_EQ(mark, a);
    EXPECT_NE(mem_GetMemHeap(&heap, 10, 1, 0, nullptr), nullptr);
    EXPECT_EQ(mem_FreeFromMarkHeap(&heap, mark), 2);
    EXPECT_EQ(mem_FreeMemHeap(&heap, b), 0);
}

// One id offered by a caller, and whether it is expected to take the place of the automatic one.
struct IdCase {
    uint32_t id;
    bool replaced;
};
class BlockIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(BlockIds, caller_ids_below_0x1000000_replace_the_automatic_one)
{
    ASSERT_EQ(mem_Init(), 0);
    void* p = mem_GetMemId(32, 1, 0, "id", GetParam().id);
    ASSERT_NE(p, nullptr);
    // The sentinel holds 0x1000000 after mem_Init, so the first block's automatic id is 0x1000001
    // and the second's 0x1000002. An id that is refused leaves these in place.
    uint32_t want = GetParam().replaced ? GetParam().id : 0x1000001u;
    EXPECT_EQ(mem_GetBlockId(p), want);
    void* q = mem_GetMem(32, 1, 0);
    mem_SetBlockId(q, GetParam().id);
    EXPECT_EQ(mem_GetBlockId(q), GetParam().replaced ? GetParam().id : 0x1000002u);
}

// The values bracket the limit: 0xFFFFFF is the last id accepted and 0x1000000 the first refused.
// Zero counts as a caller's id and not as "none given".
INSTANTIATE_TEST_SUITE_P(Ids, BlockIds,
                         ::testing::Values(IdCase{0, true}, IdCase{0xB000, true}, IdCase{0xFFFFFF, true},
                                           IdCase{0x1000000, false}, IdCase{0xBAD00000, false}),
                         [](const ::testing::TestParamInfo<IdCase>& i) {
                             return test_CaseText(i.index, "id_%x", i.param.id);
                         });

TEST(MainHeap, arenas_take_the_platform_record_sizes_and_aux_blocks_are_32_aligned)
{
    // The init functions read their sizes from this record, so it is filled in first; the result
    // then does not hang on what it held before.
    sys_Block.mainHeapSize = MEM_MAIN_HEAP_SIZE;
    sys_Block.aux1HeapSize = MEM_AUX1_HEAP_SIZE;
    sys_Block.aux2HeapSize = MEM_AUX2_HEAP_SIZE;
    ASSERT_EQ(mem_Init(), 0);
    ASSERT_EQ(mem_InitAux1(), 0);
    ASSERT_EQ(mem_InitAux2(), 0);
    EXPECT_EQ(mem_MainHeap()->size, 0x3000000u);
    EXPECT_EQ(mem_Aux1Heap()->size, 0x200000u);
    EXPECT_EQ(mem_Aux2Heap()->size, 0x100000u);
    void* a = mem_GetMemAux1(5);
    void* b = mem_GetMemAux2Named(5, "PFF STRUCT");
    EXPECT_EQ(addr(a) % 32, 0u);
    EXPECT_EQ(addr(b) % 32, 0u);
    EXPECT_STREQ(mem_GetBlockName(b), "PFF STRUCT");
    mem_FreeMemAux1(a);
    mem_FreeMemAux2(b);
}

TEST(MainHeap, heap_without_arena_refuses_every_request)
{
    MemHeap h{};
    EXPECT_EQ(mem_GetMemHeap(&h, 1, 1, 0, nullptr), nullptr);
    EXPECT_EQ(mem_FreeMemHeap(&h, &h), -1);
    // Eight bytes cannot hold even the sentinel's 16-byte header, so the init fails and the record
    // stays without an arena.
    EXPECT_EQ(mem_InitHeap(&h, 1, 8, "too small"), -1);
    EXPECT_EQ(h.base, nullptr);
}

TEST(MainHeap, stats_count_blocks_sizes_and_inner_gaps)
{
    ASSERT_EQ(mem_Init(), 0);
    void* a = mem_GetMemEx(100, 1, 0, "a");
    EXPECT_NE(mem_GetMemEx(50, 1, 0, "b"), nullptr);
    EXPECT_NE(mem_GetMemEx(7, 1, 0, "c"), nullptr);
    mem_FreeMem(a);
    uint32_t count, used, gaps;
    mem_GetStats(&count, &used, &gaps);
    EXPECT_EQ(count, 3u);
    // The sentinel counts as a block of size 0, so three blocks hold 0 + 50 + 7 bytes. The gap
    // runs from the sentinel's end at 16 to the header of "b" at 132, which is 116.
    EXPECT_EQ(used, 57u);
    EXPECT_EQ(gaps, 116u); // the freed block's header and data
}

TEST(MainHeap, dump_of_empty_heap_lists_only_the_sentinel)
{
    ASSERT_EQ(mem_Init(), 0);
    std::string s = dumpMainHeap();
    EXPECT_NE(s.find("size =       0"), std::string::npos);
    // Ids are listed in hexadecimal without a prefix: 1000000 is MEM_FIRST_ID, the sentinel's.
    EXPECT_NE(s.find("next =      10, id = 1000000, \"MemMgr Base\"\n"), std::string::npos);
    EXPECT_NE(s.find("\nMax Pointers used = 1. Total Memory used = 0 bytes (0.00 megs)\n"
                     "Bytes Wasted = 0 bytes (0.00k)\n"),
              std::string::npos);
}

TEST(MainHeap, dump_stops_at_a_link_outside_the_arena)
{
    ASSERT_EQ(mem_Init(), 0);
    uint8_t* p = static_cast<uint8_t*>(mem_GetMemEx(4, 1, 0, "victim"));
    EXPECT_NE(mem_GetMemEx(4, 1, 0, nullptr), nullptr);
    uint32_t bad = 0x7FFFFFF0;
    // The link is the last of the four header fields, 12 bytes into a header that starts 16 below
    // the data. The offset written lies far past the arena's end.
    std::memcpy(p - 16 + 12, &bad, 4);
    std::string s = dumpMainHeap();
    EXPECT_NE(s.find(" **** Corrupt PTR"), std::string::npos);
    EXPECT_EQ(s.find("\"victim\""), std::string::npos); // a corrupt block's name is not shown
    EXPECT_NE(s.find("Max Pointers used = 0. Total Memory used = 0 bytes"), std::string::npos);
    // The main heap is shared by the tests, so the broken link must not be left in it.
    ASSERT_EQ(mem_Init(), 0);
}

TEST(MainHeap, dump_to_file_writes_listing_and_unwritable_path_writes_nothing)
{
    ASSERT_EQ(mem_Init(), 0);
    EXPECT_NE(mem_GetMemEx(64, 1, 0, "LOADED FILE"), nullptr);
    namespace fs = std::filesystem;
    TempDir tmp("memdump", false);
    const fs::path dir = tmp.path;
    fs::path file = dir / "_audovr.txt";
    {
        // Gives the dump something to overwrite; finding this text afterwards would mean the file
        // was appended to and not truncated.
        std::ofstream(file) << "old content that must go\n";
    }
    mem_DumpStatsToFile(file.string().c_str());
    std::stringstream ss;
    ss << std::ifstream(file).rdbuf();
    EXPECT_NE(ss.str().find("\"LOADED FILE\""), std::string::npos);
    EXPECT_EQ(ss.str().find("old content"), std::string::npos);
    EXPECT_NE(ss.str().find("Max Pointers used = 2. Total Memory used = 64 bytes"), std::string::npos);
    // The parent folders do not exist, so opening the file for writing has to fail.
    fs::path missing = dir / "no" / "such" / "x.txt";
    mem_DumpStatsToFile(missing.string().c_str()); // the box goes to stderr headless
    EXPECT_FALSE(fs::exists(missing));
}

TEST(MainHeap, dump_shows_the_overlap_box_and_goes_on_listing)
{
    ASSERT_EQ(mem_Init(), 0);
    uint8_t* p = static_cast<uint8_t*>(mem_GetMemEx(8, 1, 0, "grown"));
    EXPECT_NE(mem_GetMemEx(8, 1, 0, "behind"), nullptr);
    uint32_t size = 64; // the data now runs over the next header
    // The size is the first header field. The next header starts 8 bytes into the data, so a size
    // of 64 reaches well past it, while the links stay intact.
    std::memcpy(p - 16, &size, 4);
    ::testing::internal::CaptureStderr();
    std::string s = dumpMainHeap();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("module_CheckMem: Memory Overlap"), std::string::npos);
    EXPECT_NE(s.find("\"behind\""), std::string::npos);
    // The altered size is what gets summed: 0 + 64 + 8 = 72. The walk follows the links and not
    // the sizes, so it still reaches three blocks.
    EXPECT_NE(s.find("Max Pointers used = 3. Total Memory used = 72 bytes"), std::string::npos);
    ASSERT_EQ(mem_Init(), 0);
}

TEST_F(SmallHeap, shrinking_moves_down_only_when_a_lower_gap_now_holds_it)
{
    void* low = mem_GetMemHeap(&heap, 40, 1, 0, nullptr);
    // Keeps the gap left by low apart from the block to be shrunk; without it the two would join
    // and even 100 bytes could move down.
    EXPECT_NE(mem_GetMemHeap(&heap, 8, 1, 0, nullptr), nullptr);
    uint8_t* a = static_cast<uint8_t*>(mem_GetMemHeap(&heap, 200, 1, 0, "shrink"));
    EXPECT_NE(mem_GetMemHeap(&heap, 8, 1, 0, nullptr), nullptr);
    std::memset(a, 0x33, 200);
    mem_FreeMemHeap(&heap, low);
    uint8_t* b = static_cast<uint8_t*>(mem_ReallocMemHeap(&heap, a, 100, 1));
    EXPECT_EQ(b, a); // 100 bytes do not fit the 40-byte gap
    uint8_t* c = static_cast<uint8_t*>(mem_ReallocMemHeap(&heap, b, 30, 1));
    EXPECT_EQ(c, low); // 30 do
    EXPECT_STREQ(mem_GetBlockName(c), "shrink");
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(c[i], 0x33);
}
