/*
 * Builds a map text from a symbol listing and a linker map, then checks which functions it lists,
 * in what order and with which object file. The first two tests share the two constant inputs
 * below; the last makes its own listing and passes an empty linker map. The text is either parsed
 * back into a symbol list, which the test must free with sys_FreeSymbols, or searched for exact
 * lines.
 */
#include "tools/datakit/mapfile.h"

#include "foundation/platform/sysdump.h"
#include "testsupport/maptext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A symbol listing as the link's nm gives it: data, code, weak code, one
// function outside every text section, a weak symbol in the data, listed out
// of order.
const char kSymbols[] = "0000000000004000 D some_data\n"
                        "0000000000001200 t (anonymous namespace)::helper(int, char const*)\n"
                        "0000000000001000 T main\n"
                        "0000000000001100 W std::vector<int, std::allocator<int> >::size() const\n"
                        "0000000000000800 T _init\n"
                        "0000000000003000 b some_bss\n"
                        "0000000000005000 W data_start\n"
                        "garbage line\n";

// The part of a linker map that matters: text input sections on one line or two.
const char kLinkMap[] = "Discarded input sections\n"
                        " .text.dropped  0x0000000000000000       0x21 libengine.a(dropped.cpp.o)\n"
                        "\n"
                        "Linker script and memory map\n"
                        "\n"
                        ".text           0x0000000000001000     0x2000\n"
                        " *(.text.unlikely .text.*_unlikely .text.unlikely.*)\n"
                        " .text          0x0000000000001000       0x80 CMakeFiles/swa.dir/main_full.cpp.o\n"
                        "                0x0000000000001000                main\n"
                        " .text._ZNKSt6vectorIiSaIiEE4sizeEv\n"
                        "                0x0000000000001100       0x10 libengine.a(items.cpp.o)\n"
                        " .text          0x0000000000001180      0x100 /work/build/libengine.a(gamerun.cpp.o)\n";

// An object is found by address range: helper at 0x1200 lies in the section from 0x1180 to 0x1280,
// so it belongs to gamerun.cpp.o, and the archive's path is dropped. _init lies before every input
// section and gets "?". Weak symbols count as functions just inside the text section (0x1000 to
// 0x3000), so size() stays and data_start goes, as do the data symbols and the garbage line.
TEST(MapFileWriter, lists_the_functions_in_address_order_with_their_objects_and_reads_back)
{
    std::string text = dkmap_Build(kSymbols, kLinkMap, "swa");
    SysSymbolList* list = test_ParseMapText(text);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->module, "swa");
    test_ExpectSymbols(list,
                       {
                           {"_init", 0x800, "?"},
                           {"main", 0x1000, "main_full.cpp.o"},
                           {"std::vector<int, std::allocator<int> >::size() const", 0x1100, "items.cpp.o"},
                           {"(anonymous namespace)::helper(int, char const*)", 0x1200, "gamerun.cpp.o"},
                       });
    sys_FreeSymbols(list);
}

TEST(MapFileWriter, section_offsets_count_from_the_lowest_function)
{
    std::string text = dkmap_Build(kSymbols, kLinkMap, "swa");
    EXPECT_NE(text.find(" 0001:00000000  \"_init\"  0000000000000800 f  ?\n"), std::string::npos) << text;
    // _init at 0x800 is the lowest function, so main at 0x1000 has the offset 0x1000 - 0x800 =
    // 0x800.
    EXPECT_NE(text.find(" 0001:00000800  \"main\"  0000000000001000 f  main_full.cpp.o\n"), std::string::npos);
}

TEST(MapFileWriter, a_name_too_long_for_a_line_is_cut_and_a_quote_in_it_is_replaced)
{
    std::string longName(3000, 'x');
    // The second symbol shows that the cut name still ends its line properly. Its double quotes
    // must become single ones, since names stand between double quotes in the map.
    std::string symbols = "0000000000001000 T " + longName + "\n0000000000001010 T say\"hi\"\n";
    SysSymbolList* list = test_ParseMapText(dkmap_Build(symbols, "", "m"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2u);
    // 1500 of the 3000 characters are kept.
    EXPECT_EQ(std::strlen(list->symbols[0].name), 1500u);
    EXPECT_STREQ(list->symbols[0].object, "?");
    EXPECT_STREQ(list->symbols[1].name, "say'hi'");
    sys_FreeSymbols(list);
}

} // namespace
