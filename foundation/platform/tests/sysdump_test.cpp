/*
 * Checks the crash dump from its parts up to a real crash: reading a map file into symbols,
 * finding the symbol for an address, deriving the map's name, writing the stack trace, and the
 * whole dump text. The parts get made-up input, such as an invented map and a filled-in
 * PlatCrashInfo, so their output can be compared letter by letter. The last tests crash a child
 * process on purpose and read the dump it left. Output files are opened by relative names, so the
 * current folder must be the one the test later reads from.
 */
#include "foundation/platform/sysdump.h"

#include "foundation/platform/sysblock.h"
#include "foundation/platform/winmain.h"
#include "platform/crash.h"
#include "testsupport/case_name.h"
#include "testsupport/maptext.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The crashing functions of the child processes: plain names, so the dump's
// trace shows them as they are written here.
volatile uintptr_t g_nullAddress = 0;
// Because the flag is volatile the compiler cannot know its value, and so cannot treat the
// recursion as endless and change it.
volatile int g_keepRecursing = 1;
extern "C" {
// C linkage keeps the name unmangled, and noinline gives the function its own address, so the map
// can name it. The sanitizer's null check is off because it would step in before the write faults.
[[gnu::noinline]] __attribute__((no_sanitize("null"))) void crashtest_WriteToNull()
{
    *reinterpret_cast<volatile int*>(g_nullAddress) = 1;
}
[[gnu::noinline]] void crashtest_Trap() { __builtin_trap(); }
// pad is written and read after the inner call, so the call cannot be turned into a jump that
// reuses the frame. Each level thus takes at least 256 bytes until the stack runs out.
[[gnu::noinline]] int crashtest_Recurse(int depth)
{
    volatile char pad[256];
    pad[0] = char(depth);
    int r = g_keepRecursing ? crashtest_Recurse(depth + 1) : 0;
    pad[1] = char(r);
    return pad[0] + pad[1];
}
}

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// base is added to the addresses in the map: with 0x40000, alpha at 0x1000 is found at 0x41000.
SysSymbolList* parse(const std::string& text, uint64_t base = 0) { return test_ParseMapText(text, base); }

// The odd lines each probe a rule. before_section comes ahead of the Address header; beta has
// blanks inside quotes and no f; 0000120Ag is read as hex up to the g, giving 0x120A; the twins
// share an address. The 0002 lines have too many or too few words, and the delta line has no colon
// in its first word, so they are left out. Line ends are mixed, and the last line has none.
const char kMap[] = " swa\r\n"
                    "\r\n"
                    " Timestamp is 5f3a (Mon Aug 17 2020)\r\n"
                    " 0001:00000000 before_section 00001000 f early.o\r\n"
                    "  Address         Publics by Value              Rva+Base       Lib:Object\r\n"
                    "\r\n"
                    " 0001:00000000       alpha                      00001000 f   a.o\r\n"
                    " 0001:00000100       \"beta (int, char)\"         00001100     b.o\n"
                    " 0001:00000200       gamma                      0000120Ag f   c.o\r\n"
                    " 0001:00000300       twin_first                 00002000 f   d.o\r\n"
                    " 0001:00000300       twin_second                00002000 f   e.o\r\n"
                    " 0002:00000000       too many words here        00003000 f   x.o\r\n"
                    " 0002:00000010       short                      00003010\r\n"
                    "   no_colon          delta                      00003020 f   y.o\r\n"
                    " 0001:00000400       last                       00004000 f   z.o";

TEST(MapFile, parse_keeps_the_module_and_the_symbol_lines_of_the_section_in_file_order)
{
    SysSymbolList* list = parse(kMap);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->module, "swa");
    test_ExpectSymbols(list,
                       {
                           {"alpha", 0x1000, "a.o"},
                           {"beta (int, char)", 0x1100, "b.o"},
                           {"gamma", 0x120A, "c.o"},
                           {"twin_first", 0x2000, "d.o"},
                           {"twin_second", 0x2000, "e.o"},
                           {"last", 0x4000, "z.o"},
                       });
    sys_FreeSymbols(list);
}

TEST(MapFile, the_header_word_is_matched_without_case_and_a_one_word_line_renames_the_module)
{
    // A one-word line counts on either side of the header: first names the module, and second
    // renames it while the symbols already read stay. Addresses are hexadecimal, so 20 means 0x20,
    // with or without an f before the object.
    SysSymbolList* list = parse("first\nADDRESS of things\n 0001:0 one 10 f o.o\nsecond\n 0001:0 two 20 o.o\n");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->module, "second");
    ASSERT_EQ(list->count, 2u);
    EXPECT_STREQ(list->symbols[1].name, "two");
    EXPECT_EQ(list->symbols[1].address, 0x20u);
    sys_FreeSymbols(list);
}

TEST(MapFile, a_long_line_is_cut_at_2047_characters)
{
    // The object word starts at column 2040: its first seven characters are kept.
    std::string head = " 0001:0 longname 1000 f ";
    // The padding makes the head exactly 2040 characters long, so the limit of 2040 + 7 = 2047
    // falls inside the object word, after objectf.
    std::string line = head + std::string(2040 - head.size(), ' ') + "objectfile.o";
    SysSymbolList* list = parse(std::string("Address x\n") + line + "\n");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1u);
    EXPECT_STREQ(list->symbols[0].object, "objectf");
    sys_FreeSymbols(list);
}

TEST(MapFile, no_address_line_gives_no_symbols)
{
    SysSymbolList* list = parse(" mod\n 0001:00000000 alpha 00001000 f a.o\n");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(sys_FindSymbol(list, 0x1000, nullptr), nullptr);
    sys_FreeSymbols(list);
}

struct LookupCase {
    uint64_t value;
    const char* name; // null: not named
    uint64_t distance;
};

class MapLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(MapLookup, names_the_nearest_symbol_below_within_16_kb)
{
    const LookupCase& c = GetParam();
    SysSymbolList* list = parse(kMap, 0x40000);
    ASSERT_NE(list, nullptr);
    // Starts at a value no case expects, so a distance of 0 proves that it was written.
    uint64_t distance = 99;
    const SysSymbol* s = sys_FindSymbol(list, c.value, &distance);
    if (!c.name) {
        EXPECT_EQ(s, nullptr);
    } else {
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->name, c.name);
        EXPECT_EQ(distance, c.distance);
    }
    sys_FreeSymbols(list);
}

// With the base, last lies at 0x44000. 0x47FFF is 0x3FFF = 16383 bytes past it and still named;
// 0x48000 is 16384 past it and not. 0x41209 is one byte below gamma, so it still belongs to beta,
// at 0x41209 - 0x41100 = 0x109.
INSTANTIATE_TEST_SUITE_P(Values, MapLookup,
                         ::testing::Values(LookupCase{0x40FFF, nullptr, 0}, // below the first symbol
                                           LookupCase{0x41000, "alpha", 0}, // on it, with the load base
                                           LookupCase{0x410FF, "alpha", 0xFF},
                                           LookupCase{0x41100, "beta (int, char)", 0},
                                           LookupCase{0x41209, "beta (int, char)", 0x109},
                                           LookupCase{0x42010, "twin_first", 0x10}, // first of a tie
                                           LookupCase{0x47FFF, "last", 0x3FFF},
                                           LookupCase{0x48000, nullptr, 0},          // 16 KB past
                                           LookupCase{0x44000 + 20000, nullptr, 0}), // 20000 past the last
                         [](const auto& info) { return test_CaseText(info.index, "%llx", info.param.value); });

struct MapNameCase {
    const char* program;
    bool upper;
    const char* map;
};

class MapName : public ::testing::TestWithParam<MapNameCase> {};

TEST_P(MapName, comes_from_the_program_path_cut_at_the_first_dot_of_its_file_name)
{
    const MapNameCase& c = GetParam();
    char out[256];
    ASSERT_TRUE(sys_MapFileName(c.program, c.upper, out, sizeof out));
    EXPECT_STREQ(out, c.map);
}

// Only dots after the last slash count: swa.bin.old is cut to swa, while my.games and the leading
// ./ stay whole. The upper flag changes the file name and its extension, not the folders before
// it.
INSTANTIATE_TEST_SUITE_P(Values, MapName,
                         ::testing::Values(MapNameCase{"/opt/game/swa", false, "/opt/game/swa.map"},
                                           MapNameCase{"/opt/game/swa", true, "/opt/game/SWA.MAP"},
                                           MapNameCase{"/opt/my.games/swa.bin.old", false, "/opt/my.games/swa.map"},
                                           MapNameCase{"/opt/my.games/swa_lan", true, "/opt/my.games/SWA_LAN.MAP"},
                                           MapNameCase{"./swa", false, "./swa.map"},
                                           MapNameCase{"swa.exe", true, "SWA.MAP"}),
                         [](const auto& info) { return test_CaseName(info.index, info.param.map); });

TEST(MapName, too_small_a_buffer_is_refused)
{
    char out[8];
    EXPECT_FALSE(sys_MapFileName("/opt/game/swa", false, out, sizeof out));
}

class StackTrace : public ::testing::Test {
protected:
    std::string trace(const char* mapName, const uint64_t* stack, uint32_t count, uint64_t eip, uint64_t base)
    {
        PlatCrashFile f;
        // EXPECT, not ASSERT, because a fatal check needs a void function. The file is closed
        // before it is read so that its whole text is there.
        EXPECT_TRUE(plat_CrashFileCreate(&f, "trace.txt"));
        sys_WriteStackTrace(&f, mapName, base, uint64_t(uintptr_t(stack)), count, eip);
        plat_CrashFileClose(&f);
        return readFile(dir_.path / "trace.txt");
    }
    TempDir dir_{"sysdump"};
};

TEST_F(StackTrace, names_the_instruction_and_every_stack_word_near_a_symbol)
{
    dir_.write("game.map", std::string(kMap));
    // With base 0x10000, beta lies at 0x11100 and the instruction is 8 bytes into it. The second
    // word is 0x18e20, 20000 bytes past last and so beyond the 16 KB limit; 0x500 lies below the
    // first symbol. Both still get a line, only without a name.
    const uint64_t stack[] = {0x11010, 0x14000 + 20000, 0x500, 0x12001};
    std::string got = trace("game.map", stack, 4, 0x11108, 0x10000);
    EXPECT_EQ(got,
              "EIP = $0000000000011108 : $0000000000011100 beta (int, char) (b.o) (8 bytes [$8])\r\n"
              "\r\n"
              "Stack:\r\n"
              "$0000000000011010 : $0000000000011000 alpha (a.o) (16 bytes [$10])\r\n"
              "$0000000000018e20 :\r\n"
              "$0000000000000500 :\r\n"
              "$0000000000012001 : $0000000000012000 twin_first (d.o) (1 bytes [$1])\r\n");
}

TEST_F(StackTrace, a_map_without_an_address_line_names_nothing)
{
    dir_.write("plain.map", std::string(" swa\r\n 0001:00000000 alpha 00001000 f a.o\r\n"));
    const uint64_t stack[] = {0x1000};
    EXPECT_EQ(trace("plain.map", stack, 1, 0x1004, 0),
              "EIP = $0000000000001004 :\r\n\r\nStack:\r\n"
              "$0000000000001000 :\r\n");
}

TEST_F(StackTrace, no_map_file_writes_nothing)
{
    const uint64_t stack[] = {0x1000};
    EXPECT_EQ(trace("missing.map", stack, 1, 0x1004, 0), "");
}

TEST_F(StackTrace, an_unreadable_stack_word_ends_the_trace_with_its_error_line)
{
    dir_.write("game.map", std::string(kMap));
    // Two readable words at the end of a page followed by a wide hole (new
    // mappings take the top of a hole, so its start stays unmapped).
    constexpr size_t kHole = 1 << 20;
    auto* pages = static_cast<char*>(plat_CrashAlloc(4096 + kHole));
    ASSERT_NE(pages, nullptr);
    plat_CrashFree(pages + 4096, kHole);
    // Two 8-byte words end exactly at the page end, so the third of the five words asked for is
    // the first one read from the hole.
    auto* words = reinterpret_cast<uint64_t*>(pages + 4096 - 16);
    words[0] = 0x1000;
    words[1] = 0x2000;
    std::string got = trace("game.map", words, 5, 0x1000, 0);
    plat_CrashFree(pages, 4096);
    EXPECT_EQ(got,
              "EIP = $0000000000001000 : $0000000000001000 alpha (a.o) (0 bytes [$0])\r\n\r\nStack:\r\n"
              "$0000000000001000 : $0000000000001000 alpha (a.o) (0 bytes [$0])\r\n"
              "$0000000000002000 : $0000000000002000 twin_first (d.o) (0 bytes [$0])\r\n"
              "\r\nSTACK ERROR\r\n");
}

// The dump of a made-up fault: every section in its layout.
class DumpFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys_ClearBlock();
        // The block refers to the fixture's own arrays, so TearDown has to clear it before they go
        // away.
        sys_Block.title = title_;
        sys_Block.version = version_;
    }
    void TearDown() override
    {
        sys_SetEntryStack(0);
        sys_ClearBlock();
    }
    static std::string today()
    {
        std::time_t t = std::time(nullptr);
        std::tm tm = *std::gmtime(&t);
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d/%d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
        return text;
    }
    static std::string hexLines(const uint8_t* bytes, size_t n)
    {
        std::string out;
        char b[8];
        for (size_t i = 0; i < n; ++i) {
            // Every 16th byte is followed by a line end instead of a blank, so 128 bytes make 8
            // lines with nothing left over.
            std::snprintf(b, sizeof b, i % 16 == 15 ? "%02x\r\n" : "%02x ", bytes[i]);
            out += b;
        }
        return out;
    }
    TempDir dir_{"sysdump"};
    char title_[32] = "Stonewatch, Demo";
    char version_[16] = "V0.0.3.11";
};

TEST_F(DumpFile, access_violation_writing_address_0_has_every_section_in_order)
{
    alignas(16) static uint8_t code[256];
    // 7 is odd, so the 256 values all differ, and a dump that starts a byte too early or too late
    // shows other text.
    for (size_t i = 0; i < sizeof code; ++i)
        code[i] = uint8_t(i * 7 + 3);
    const uint64_t stack[3] = {0x1122334455667788ull, 0x0000000000000042ull, 0xFFFFFFFFFFFFFFFFull};
    PlatCrashInfo info{};
    info.signal = SIGSEGV;
    info.code = PLAT_EXC_ACCESS_VIOLATION;
    info.paramCount = 2;
    // For an access violation the first parameter tells the kind, 1 for a write, and the second
    // the address touched.
    info.params[0] = 1;
    info.params[1] = 0;
    PlatCrashRegs& r = info.regs;
    // The order is RAX, RBX, RCX, RDX, RSI, RDI, RBP, RSP, RIP, flags, CS, SS. The values all
    // differ, so two swapped registers show. RIP lies in the middle of code, which leaves 128
    // readable bytes before it and 128 from it on.
    r = PlatCrashRegs{
        0x1,     0x2,  0x3, 0x4, 0x5, 0x6, 0x7, uint64_t(uintptr_t(stack)), uint64_t(uintptr_t(code + 128)),
        0x10246, 0x33, 0x2b};
    info.address = r.rip;
    // The entry stack is the upper end of the stack dump: three words of 8 bytes above RSP,
    // exactly the array.
    sys_SetEntryStack(r.rsp + 3 * 8);
    sys_DumpException(&info, "dump.txt");
    std::string got = readFile(dir_.path / "dump.txt");

    char rip[24], rsp[24];
    std::snprintf(rip, sizeof rip, "%016llx", (unsigned long long)r.rip);
    std::snprintf(rsp, sizeof rsp, "%016llx", (unsigned long long)r.rsp);
    std::string want = "Context dump of Stonewatch, Demo (V0.0.3.11) on " + today() + " \r\n\r\n" +
        "This program has caused an access violation exception at " + rip + "h\r\n" +
        "Attempting to write from 0000000000000000h\r\n\r\n" +
        "RAX: 0000000000000001h\tRBX:0000000000000002h\r\n"
        "RCX: 0000000000000003h\tRDX:0000000000000004h\r\n"
        "RSI: 0000000000000005h\tRDI:0000000000000006h\r\n\r\n"
        "RBP: 0000000000000007h\tRSP:" +
        rsp + "h\r\n" + "RIP: " + rip + "h\tRFlags:0000000000010246h\r\n" +
        "SegCS: 00000033h\r\nSegSs: 0000002bh\r\n\r\n" + "Message = \"---\"\r\n\r\n" + "Code bytes before EIP:\r\n" +
        hexLines(code, 128) + "\r\n" + "Code bytes at EIP:\r\n" + hexLines(code + 128, 128) + "\r\n\r\n" +
        "Stack:\r\n" + "1122334455667788 0000000000000042 ffffffffffffffff \r\n\r\n" + "EIP = $" + rip;
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(got.substr(0, want.size()), want);
    // The trace (this program's own map) lists the three words, then the end.
    size_t stackAt = got.find("\r\n\r\nStack:\r\n", want.size());
    ASSERT_NE(stackAt, std::string::npos);
    EXPECT_NE(got.find("$1122334455667788 :", stackAt), std::string::npos);
    EXPECT_NE(got.find("$ffffffffffffffff :", stackAt), std::string::npos);
    EXPECT_EQ(got.substr(got.size() - 7), ":\r\n\r\n\r\n");
}

struct CodeNameCase {
    uint32_t code;
    const char* text;
};

class DumpExceptionName : public ::testing::TestWithParam<CodeNameCase> {};

TEST_P(DumpExceptionName, other_exceptions_have_their_name_and_no_access_line)
{
    TempDir dir("sysdump");
    PlatCrashInfo info{};
    info.code = GetParam().code;
    info.address = 0x10;
    // Address 0x10 cannot be read, so both code sections give up with the error line. RAX right
    // after the blank line shows that no access line was written.
    info.regs.rip = 0x10;
    sys_DumpException(&info, "dump.txt");
    std::string got = readFile(dir.path / "dump.txt");
    std::string line =
        std::string("This program has caused ") + GetParam().text + " exception at 0000000000000010h\r\n\r\nRAX: ";
    EXPECT_NE(got.find(line), std::string::npos) << got.substr(0, 200);
    // Code around an address that cannot be read: the error line at once.
    EXPECT_NE(
        got.find("Code bytes before EIP:\r\n<IP ERROR>\r\nCode bytes at EIP:\r\n<IP ERROR>\r\n\r\nStack:\r\n\r\n"),
        std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Values, DumpExceptionName,
                         ::testing::Values(CodeNameCase{0x80000002, "a datatype misalignment"},
                                           CodeNameCase{0xC0000026, "an invalid dispostion"},
                                           CodeNameCase{0xC0000094, "an integer divide by zero"},
                                           CodeNameCase{0xC00000FD, "a stack overflow"},
                                           CodeNameCase{6, "an unknown exception: (00000006h)"},
                                           CodeNameCase{0xE06D7363, "an unknown exception: (e06d7363h)"}),
                         [](const auto& info) { return test_CaseName(info.index, info.param.text); });

TEST(DumpOpen, a_file_that_cannot_be_opened_gets_its_box)
{
    PlatCrashInfo info{};
    testing::internal::CaptureStderr();
    // The folder does not exist, so the open fails. The whole of stderr is compared: one box and
    // nothing else.
    sys_DumpException(&info, "no/such/folder/SYSDUMP.TXT");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[box] SysMgr sys_DumpException: System Dump file could not be opened.\n");
}

// A child process crashes on purpose; its dump names the function it crashed in
// from the map file the build wrote beside this program.
struct ChildCase {
    const char* what;
    void (*crash)();
    int signal;
    const char* exception;
    const char* access; // the line after the exception line, "" for none
    const char* function;
};

void recurse() { crashtest_Recurse(0); }

class CrashChild : public ::testing::TestWithParam<ChildCase> {};

TEST_P(CrashChild, dump_names_the_fault_and_the_function)
{
    const ChildCase& c = GetParam();
    // The child runs this body again from the start: it takes the parent's folder.
    std::unique_ptr<TempDir> own;
    fs::path dir;
    // If the variable is set this is the child, which uses the folder but does not own it; own
    // stays empty, so the child cannot delete the dump the parent is about to read.
    if (const char* inherited = std::getenv("SWA_CRASH_DIR")) {
        dir = inherited;
    } else {
        own = std::make_unique<TempDir>("crashchild", false);
        dir = own->path;
        setenv("SWA_CRASH_DIR", dir.c_str(), 1);
    }
    std::string oldStyle = GTEST_FLAG_GET(death_test_style);
    // This style starts the program again for the child instead of only forking, so the child
    // learns of the folder through its environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sanitizer must leave the fault to our filter.
    std::string oldAsan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    // The sanitizer reads this when a process starts, so it has to be set before the child is.
    // Options already there are kept in front, joined by a colon.
    setenv("ASAN_OPTIONS", (oldAsan + (oldAsan.empty() ? "" : ":") + "handle_segv=0:detect_leaks=0").c_str(), 1);
    // The block runs in the child only. The entry stack is set to the frame address here, so the
    // dump covers the stack from the crash up to this point, and the filter goes in last, once
    // everything it uses is ready. KilledBySignal also demands that the filter does not swallow
    // the fault.
    EXPECT_EXIT(
        {
            fs::current_path(std::getenv("SWA_CRASH_DIR"));
            sys_ClearBlock();
            static char title[] = "Stonewatch, Demo";
            static char version[] = "V0.0.3.11";
            sys_Block.title = title;
            sys_Block.version = version;
            sys_Block.dumpEnabled = 1;
            sys_SetDumpFileName("SYSDUMP.TXT");
            sys_SetEntryStack(uint64_t(uintptr_t(__builtin_frame_address(0))));
            plat_InstallCrashFilter(sys_CrashFilter);
            c.crash();
        },
        ::testing::KilledBySignal(c.signal), "");
    setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
    // Left set, it would make the next case take itself for a child and use this case's folder.
    unsetenv("SWA_CRASH_DIR");
    GTEST_FLAG_SET(death_test_style, oldStyle);

    std::string got = readFile(dir / "SYSDUMP.TXT");
    ASSERT_FALSE(got.empty());
    size_t at = got.find(std::string("This program has caused ") + c.exception + " exception at ");
    ASSERT_NE(at, std::string::npos) << got.substr(0, 300);
    size_t lineEnd = got.find("\r\n", at);
    // lineEnd + 2 skips the line break. Where no access line is expected, c.access holds the blank
    // line and the start of the registers, so an unwanted line would fail here.
    EXPECT_EQ(got.substr(lineEnd + 2, std::strlen(c.access)), c.access);
    size_t eip = got.find("EIP = $");
    ASSERT_NE(eip, std::string::npos);
    std::string eipLine = got.substr(eip, got.find("\r\n", eip) - eip);
    EXPECT_NE(eipLine.find(std::string(" ") + c.function + " (sysdump_test.cpp.o) ("), std::string::npos) << eipLine;
    // The stack below the entry is dumped and traced, some words named.
    EXPECT_NE(got.find("\r\nStack:\r\n$"), std::string::npos) << got.substr(0, 2500);
    // The search starts behind the EIP line, so the match is a named stack word and not the
    // instruction.
    EXPECT_NE(got.find(" bytes [$", eip + eipLine.size()), std::string::npos);
}

// write_to_null and stack_overflow both end in SIGSEGV, so the exception text in the dump has to
// tell them apart. The overflow case also needs a filter that can work when the normal stack is
// used up.
INSTANTIATE_TEST_SUITE_P(
    Faults, CrashChild,
    ::testing::Values(
        ChildCase{"write_to_null", crashtest_WriteToNull, SIGSEGV, "an access violation",
                  "Attempting to write from 0000000000000000h\r\n\r\n", "crashtest_WriteToNull"},
        ChildCase{"trap", crashtest_Trap, SIGILL, "an illegal instruction", "\r\nRAX: ", "crashtest_Trap"},
        ChildCase{"stack_overflow", recurse, SIGSEGV, "a stack overflow", "\r\nRAX: ", "crashtest_Recurse"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
