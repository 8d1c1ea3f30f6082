// The music-script assembler and the music-bank writer against bytes worked out
// by hand; the trigger-file writer is read back by the game's loader in the
// audio tests.
#include "testsupport/case_name.h"
#include "tools/datakit/sbf.h"
#include "tools/datakit/scr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void le(std::vector<uint8_t>& b, uint32_t v, int n = 4)
{
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

TEST(Assembler, ASmallProgramGivesItsBytes)
{
    std::string error;
    std::vector<uint8_t> got = dkscr_Assemble(".entry e\n.globals 8\n.locals 4\n.state s\n.start s\n"
                                              "s:\n    push 5\n    host GEcho\n    jmp s\n",
                                              &error);
    ASSERT_FALSE(got.empty()) << error;
    std::vector<uint8_t> want = {'S', 'C', 'R', '0'};
    le(want, 0);
    le(want, 1);  // entries
    le(want, 28); // entry table
    le(want, 1);  // imports
    le(want, 32); // import names
    le(want, 39); // import table: behind the name record of 7 bytes
    le(want, 44); // the entry, aligned to 4 behind the 4 table bytes
    want.insert(want.end(), {7, 'G', 'E', 'c', 'h', 'o', 0});
    le(want, 0);
    want.push_back(0); // alignment
    le(want, 0);
    le(want, 0);
    want.push_back('e');
    want.resize(want.size() + 15, 0);
    le(want, 8);   // globals
    le(want, 4);   // locals
    le(want, 120); // code base: 44 + 72 + 4 (one state)
    le(want, 116); // state table
    le(want, 1);
    le(want, 0);   // start state
    le(want, 120); // constant table (empty)
    le(want, 0);
    le(want, 0);
    le(want, 0); // parameter offset
    le(want, 0);
    le(want, 0);
    le(want, 120); // state 0
    want.insert(want.end(), {1, 5, 64, 0, 48, 0, 0, 0, 0});
    EXPECT_EQ(got, want);
}

TEST(Assembler, OperandsTakeTheirNamesAndWidths)
{
    std::string error;
    std::vector<uint8_t> got = dkscr_Assemble(".entry e\n.globals 16\n.locals 8\n.var w 12\n.local p 4\n"
                                              ".const t \"hi\"\n.state a\n.state b\n.start b\n"
                                              "a:\n    ldg w\n    stl p\n    const t\n    push 300\n    track 7\n"
                                              "    track 300\n    leag w\n    copyl p 4\nb:\n    state a\n"
                                              "    switch a, -, {pushw 1}\n    call a\n",
                                              &error);
    ASSERT_FALSE(got.empty()) << error;
    // code base: entry at 28 + 4 = 32, record 72, two states, one constant, "hi" + 0, aligned: 32 + 72 + 8 + 4 + 4 =
    // 120
    std::vector<uint8_t> code(got.begin() + 120, got.end());
    std::vector<uint8_t> want = {3, 12, 9, 4, 7, 0, 2, 44, 1, 0, 0, 62, 7, 61, 44, 1, 5, 12, 0, 11, 4, 4, 59, 0,
                                 // switch: 3 cases of 5 bytes, 20 bytes in all
                                 53, 3, 0, 5, 20, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0};
    // call a: relative to the entry record at 32, a at the code base 120
    want.insert(want.end(), {52, 88, 0, 0, 0});
    EXPECT_EQ(code, want);
    EXPECT_EQ(got[32 + 44], 1); // the start state is "b", the second
}

struct ErrorCase {
    const char* name;
    const char* source;
    const char* error;
};
const ErrorCase kErrors[] = {
    {"UnknownInstruction", ".entry e\n.state s\ns:\n    jump s\n", "line 4: unknown instruction jump"},
    {"LabelTwice", ".entry e\ns:\ns:\n", "line 3: label s twice"},
    {"NoLabel", ".entry e\n    jmp away\n", "line 2: no label away"},
    {"OutsideAnEntry", "    nop\n", "line 1: outside an entry"},
    {"UnknownName", ".entry e\n    ldg level\n", "line 2: unknown name level"},
    {"OperandCount", ".entry e\n    add 1\n", "line 2: add takes 0 operand(s)"},
    {"ShortSwitchCase", ".entry e\nl:\n    switch l, {push 1}\n", "line 3: a switch case shorter than the others"},
    {"StateWithoutLabel", ".entry e\n.state nowhere\n", "line 0: state nowhere names no label"},
    {"StartThatIsNoState", ".entry e\n.state s\n.start t\ns:\n", "line 0: start t is no state"},
    {"LongEntryName", ".entry sixteen_letters_\n", "line 1: .entry NAME of up to 15 characters"},
};
class AssemblerError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AssemblerError, NamesTheLine)
{
    std::string error;
    EXPECT_TRUE(dkscr_Assemble(GetParam().source, &error).empty());
    EXPECT_EQ(error.substr(0, std::string(GetParam().error).size()), GetParam().error);
}
INSTANTIATE_TEST_SUITE_P(Sources, AssemblerError, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return test_CaseName(i.index, i.param.name); });

TEST(BankWriter, AHeaderTheTrackTableAndEightBitBlocks)
{
    DkSbfTrack t = dksbf_Pcm8Track({1, 2, 3, 4, 5, 6}, 2, 3, 4);
    std::vector<uint8_t> got = dksbf_Write(1, {t, dksbf_SilentTrack()});
    std::vector<uint8_t> want = {'S', 'B', 'F', '0'};
    le(want, 0);
    le(want, 1); // format
    le(want, 0);
    le(want, 24); // track table
    le(want, 2);
    want.resize(want.size() + 16, 0);
    le(want, 88); // data offset
    le(want, 24); // two blocks of 12
    le(want, 12); // block size: 8 + 2 frames
    le(want, 3);  // frames
    want.resize(want.size() + 16, 0);
    le(want, 112);
    le(want, 0);
    le(want, 65536);
    le(want, 0);
    le(want, 4);
    want.insert(want.end(), {3, 4, 0, 0, 1, 2, 3, 4});
    le(want, 2);
    want.insert(want.end(), {3, 4, 0, 0, 5, 6, 0x80, 0x80});
    EXPECT_EQ(got, want);
}

} // namespace
