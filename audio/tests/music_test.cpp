/*
 * Drives the music player and its script machine with small scripts assembled on the spot, and
 * checks what they select, queue and compute. A test takes one of two routes: open() writes a
 * track bank and a script and lets music_Update run both, while startAlone() loads a script by
 * itself and steps it with music_RunScript. On both routes two hooks fill file-level vectors that
 * SetUp empties, so a test reads back the order of tracks and echoed values. The streaming tests
 * compare mixed output with blocks queued by hand, and the last tests play the sample set's music
 * through a run of variable changes.
 */
#include "audio/tests/audio_sets.h"

#include "audio/music.h"
#include "audio/music_vm.h"
#include "testsupport/case_name.h"
#include "tools/datakit/sample.h"
#include "tools/datakit/sbf.h"
#include "tools/datakit/scr.h"

#include <climits>
#include <cstring>

namespace {

// Kept at file level because the hooks are plain functions without a context argument. SetUp
// empties them; a test that checks several runs in a row clears g_echoes itself between them.
std::vector<int32_t> g_tracks, g_echoes;
std::vector<uint32_t> g_trackOffsets;

void onTrack(int32_t n, const MusicTrack* t)
{
    g_tracks.push_back(n);
    g_trackOffsets.push_back(t->dataOffset);
}
void onEcho(int32_t v) { g_echoes.push_back(v); }

// Unsigned stereo frames of a pattern of their own.
std::vector<uint8_t> frames(uint32_t count, uint32_t seed)
{
    // The sums stay inside a byte, so nothing wraps: the left side runs from 28 to 227 and the
    // right from 48 to 207. With seed 0 the left byte of frame 1 is 128 + 37 - 100 = 65. Another
    // seed shifts the pattern, so a block taken from the wrong track gives other samples.
    std::vector<uint8_t> f(2 * count);
    for (uint32_t i = 0; i < count; ++i) {
        f[2 * i] = uint8_t(128 + ((i * 37 + seed * 11) % 200) - 100);
        f[2 * i + 1] = uint8_t(128 + ((i * 53 + seed * 7) % 160) - 80);
    }
    return f;
}

class Music : public AudioSets {
protected:
    void SetUp() override
    {
        // The base comes first because it starts the mixer, without which music_Open fails.
        AudioSets::SetUp();
        g_tracks.clear();
        g_echoes.clear();
        g_trackOffsets.clear();
        // The fourth hook receives each selected track with its number as the script gave it; the
        // fifth is where a script's "host GEcho" ends up, with the value on top of the stack.
        MusicHooks h{nullptr, nullptr, nullptr, onTrack, onEcho};
        music_SetHooks(&h);
    }
    void TearDown() override
    {
        // The music is closed and its thread reset before the base takes its own set-up down, and
        // the hooks are removed so that a later test outside this fixture does not report into
        // these vectors.
        music_Close();
        music_ResetThread();
        music_SetHooks(nullptr);
        AudioSets::TearDown();
    }
    std::vector<uint8_t> assemble(const std::string& source)
    {
        std::string error;
        std::vector<uint8_t> b = dkscr_Assemble(source, &error);
        // EXPECT and not ASSERT, since the fatal form only compiles in a function that returns
        // void. A source that does not assemble is reported with the assembler's message and goes
        // on as an empty file.
        EXPECT_FALSE(b.empty()) << error;
        return b;
    }
    void writeBank(const std::vector<DkSbfTrack>& tracks, uint32_t format = MUSIC_FORMAT_PCM8)
    {
        save("m.SBF", dksbf_Write(format, tracks));
    }
    int32_t open(const std::string& source, const std::vector<DkSbfTrack>& tracks, uint32_t format = MUSIC_FORMAT_PCM8)
    {
        // Both files have fixed names, so a second open() in one test overwrites the first pair.
        // The result is that of music_Open: 1 when the music is open, 0 when it was refused.
        writeBank(tracks, format);
        save("m.BIN", assemble(source));
        return music_Open("m.SBF", "m.BIN", "swamusic");
    }
    // A script of one entry whose start state runs the body.
    static std::string script(const std::string& body, const std::string& extra = "")
    {
        // The sizes are in bytes: 32 of globals are words 0 to 7, 16 of locals are four words. The
        // bounds in kFaults and in the test of the global words are worked out from them, so a
        // change here moves those too. The label s stands before the body, which lets a body
        // repeat itself with "jmp s"; extra takes further directives such as .params or .const.
        return ".entry swamusic\n.globals 32\n.locals 16\n" + extra + ".state s\n.start s\ns:\n" + body;
    }
    // The machine alone on a script, its thread started.
    void startAlone(const std::string& source)
    {
        save("v.BIN", assemble(source));
        vm = music_LoadScript("v.BIN");
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_NE(vm, nullptr);
        ASSERT_EQ(music_StartThread(vm, "swamusic"), 1);
    }
    // The same, and the result of one run.
    int32_t runAlone(const std::string& source)
    {
        startAlone(source);
        // The result is 1 when the run ended in good order (a yield, or settling on an empty
        // stack), -1 when the program broke its thread, and 0 when there is no thread left to run.
        return music_RunScript();
    }
    MusicScript* vm = nullptr;
    void freeVm()
    {
        // TearDown knows nothing of vm, so a test that loads a script by itself ends with this
        // call. The pointer is nulled for tests that load several scripts in turn.
        music_FreeScript(vm);
        vm = nullptr;
    }
    static DkSbfTrack pcmTrack(uint32_t blocks, uint32_t seed, uint32_t perBlock = 64)
    {
        // A frame is two bytes, so the default block of 64 frames carries 128 bytes of samples.
        return dksbf_Pcm8Track(frames(blocks * perBlock, seed), perBlock, 0, 0);
    }
};

TEST_F(Music, TheStartStateSelectsATrackAndTheScriptGoesOnWhenItIsUsedUp)
{
    ASSERT_EQ(open(script("    track 2\n    push 7\n    host GEcho\n    clear\n    track 1\n    jmp s\n"),
                   {pcmTrack(2, 0), pcmTrack(2, 1), pcmTrack(3, 2)}),
              1);
    // The first update only runs the script, which stops at its track instruction: the 7 that
    // follows it is not echoed yet. Blocks are queued from the next update on.
    music_Update();
    EXPECT_EQ(g_tracks, std::vector<int32_t>({2}));
    // Three blocks of track 2, then the script runs again.
    for (int i = 0; i < 3; ++i) {
        music_Update();
        mix(64);
    }
    EXPECT_EQ(g_tracks.size(), 1u);
    music_Update();
    // The 7 shows that the script went on behind "track 2" and did not start over; from its start
    // it would have selected track 2 a second time.
    EXPECT_EQ(g_echoes, std::vector<int32_t>({7}));
    EXPECT_EQ(g_tracks, std::vector<int32_t>({2, 1}));
}

TEST_F(Music, ATrackStreamsItsBlocksAtTheScriptsFadingVolume)
{
    std::vector<DkSbfTrack> tracks = {pcmTrack(10, 3)};
    const DkSbfTrack& t = tracks[0];
    ASSERT_EQ(open(script("    push 0\n    host GSDV\n    clear\n    track 0\n    jmp s\n"), tracks), 1);
    std::vector<int16_t> streamed;
    // Each half begins with a fresh mixer and the same reverb preset, so a difference in the
    // output can only come from the blocks and volumes queued.
    audio_Init();
    audio_SetReverb(kPreset);
    music_Update(); // the script: a fade to 0 over track 0
    for (int i = 0; i < 10; ++i) {
        music_Update();
        std::vector<int16_t> m = mix(40);
        streamed.insert(streamed.end(), m.begin(), m.end());
    }
    // The same blocks queued at the volumes worked out: 255 x (255 - 25.5 k) / 256, in whole steps.
    const uint32_t volumes[10] = {254, 228, 203, 177, 152, 126, 101, 75, 50, 24};
    std::vector<int16_t> want;
    audio_Init();
    audio_SetReverb(kPreset);
    // The fading level is cut to a whole number before it is scaled, and the product is cut again.
    // At k = 9 the level 25.5 becomes 25, and 255 x 25 / 256 gives 24; scaling 25.5 itself would
    // give 25.
    for (uint32_t k = 0; k < 10; ++k) {
        audio_SetStreamVolume(volumes[k]);
        const uint8_t* block = t.data.data() + size_t(k) * t.blockSize;
        // The samples start 8 bytes into a block, and 128 bytes are its 64 stereo frames.
        audiomgr_QueueStreamPcm8(128, block + 8, 0, 0);
        std::vector<int16_t> m = mix(40);
        want.insert(want.end(), m.begin(), m.end());
    }
    EXPECT_EQ(streamed, want);
}

TEST_F(Music, AnAdpcmTrackPlaysWhatItsBlocksDecodeTo)
{
    std::vector<int16_t> l = dksound_Tone(44100, 5000, 300.0, 9000), r = dksound_Tone(44100, 5000, 500.0, 7000);
    DkSbfTrack t = dksbf_AdpcmTrack(l, r);
    ASSERT_EQ(open(script("    track 0\n    jmp s\n"), {t}, 2), 1);
    std::vector<int16_t> streamed;
    audio_Init();
    music_Update();
    for (int i = 0; i < 2; ++i) {
        music_Update();
        std::vector<int16_t> m = mix(2100);
        streamed.insert(streamed.end(), m.begin(), m.end());
    }
    std::vector<int16_t> want;
    audio_Init();
    // 254 is the full volume of a track that does not fade: 255 x 255 / 256, cut to a whole
    // number.
    audio_SetStreamVolume(254);
    // The 5000 frames take two blocks: 4068 in the first 4096 bytes, and the remaining 932 in the
    // 1024 bytes after them. The frame count is passed apart from the byte count, so the short
    // last block does not play on past its end.
    audiomgr_QueueStreamAdpcm(4068, t.data.data(), 4096);
    std::vector<int16_t> m = mix(2100);
    want.insert(want.end(), m.begin(), m.end());
    audiomgr_QueueStreamAdpcm(5000 - 4068, t.data.data() + 4096, 1024);
    m = mix(2100);
    want.insert(want.end(), m.begin(), m.end());
    EXPECT_EQ(streamed, want);
}

TEST_F(Music, NoMoreThanSixBlocksWaitAhead)
{
    ASSERT_EQ(open(script("    track 0\n    jmp s\n"), {pcmTrack(20, 0)}), 1);
    // Nothing is mixed between the updates, so no block is used up, and a track of 20 blocks
    // cannot run out before the limit is reached.
    for (int i = 0; i < 20; ++i)
        music_Update();
    // One playing and seven queued: the read stops once more than six wait.
    EXPECT_EQ(audiomgr_GetStreamFill(), 7u);
}

TEST_F(Music, ATrackNumberPastTheBankPlaysTrackZeroAndIsReportedAsGiven)
{
    std::vector<DkSbfTrack> tracks = {pcmTrack(1, 0), pcmTrack(1, 1)};
    ASSERT_EQ(open(script("    track 9\n    jmp s\n"), tracks), 1);
    music_Update();
    // Fatal, because the next line reads the first element of a vector filled by the same hook.
    ASSERT_EQ(g_tracks, std::vector<int32_t>({9}));
    // Two table entries of 32 bytes behind 24 bytes of header put the first data at 88. Track 1's
    // data lies behind track 0's, so the offset tells which of the two was really taken.
    EXPECT_EQ(g_trackOffsets[0], 24u + 2 * 32u); // track 0's data follows the table
}

struct NoAudio {
    const char* name;
    DkSbfTrack track;
};
DkSbfTrack withBlock(uint32_t blockSize)
{
    DkSbfTrack t = dksbf_Pcm8Track(frames(64, 0), 64, 0, 0);
    // Changed only after the track is built, so the audio itself is sound and the block size alone
    // makes the track unplayable.
    t.blockSize = blockSize;
    return t;
}
DkSbfTrack longerThanTheBank()
{
    DkSbfTrack t = dksbf_Pcm8Track(frames(64, 0), 64, 0, 0);
    // One byte more than the data there is. As the only track it is also the last in the bank, so
    // that byte lies past the end of the file.
    t.dataLength = uint32_t(t.data.size()) + 1;
    return t;
}
const NoAudio kNoAudio[] = {
    {"MarkedWithoutAudio", dksbf_SilentTrack()},
    {"BlockSizeZero", withBlock(0)},
    {"BlockLargerThanTheBuffer", withBlock(MUSIC_BLOCK_BUFFER + 1)},
    {"DataPastTheBank", longerThanTheBank()},
};
class MusicNoAudio : public Music, public ::testing::WithParamInterface<NoAudio> {};

TEST_P(MusicNoAudio, QueuesNothingAndTheScriptRunsAgainAtOnce)
{
    ASSERT_EQ(open(script("    track 0\n    jmp s\n"), {GetParam().track}), 1);
    music_Update();
    music_Update();
    EXPECT_EQ(audiomgr_GetStreamFill(), 0u);
    // One selection for each update: with nothing to stream, the track counts as used up straight
    // away and the next update runs the script again.
    EXPECT_EQ(g_tracks, std::vector<int32_t>({0, 0}));
    for (int16_t v : mix(200))
        ASSERT_EQ(v, 0);
}
INSTANTIATE_TEST_SUITE_P(Tracks, MusicNoAudio, ::testing::ValuesIn(kNoAudio),
                         [](const auto& i) { return test_CaseName(i.index, i.param.name); });

TEST_F(Music, ABankOfNoTracksSelectsNothing)
{
    ASSERT_EQ(open(script("    track 0\n    jmp s\n"), {}), 1);
    music_Update();
    music_Update();
    EXPECT_TRUE(g_tracks.empty());
}

TEST_F(Music, FiveHundredTracksOpenAndMoreAreRefused)
{
    std::vector<DkSbfTrack> tracks(500, dksbf_SilentTrack());
    EXPECT_EQ(open(script("    track 499\n    jmp s\n"), tracks), 1);
    music_Update();
    EXPECT_EQ(g_tracks, std::vector<int32_t>({499}));
    // open() is about to write the same two files again, so the first pair is closed beforehand.
    music_Close();
    tracks.push_back(dksbf_SilentTrack());
    EXPECT_EQ(open(script("    track 0\n    jmp s\n"), tracks), 0);
}

TEST_F(Music, OpeningFailsWithoutAudioOrFiles)
{
    // A good pair is written first, and each attempt up to the shutdown replaces one half of it,
    // so a failure can be put down to that half. The last attempt uses the good pair, where only
    // the mixer is gone.
    writeBank({pcmTrack(1, 0)});
    save("m.BIN", assemble(script("    track 0\n")));
    EXPECT_EQ(music_Open("none.SBF", "m.BIN", "swamusic"), 0);
    EXPECT_EQ(music_Open("m.SBF", "none.BIN", "swamusic"), 0);
    save("bad.SBF", {'S', 'B', 'F', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(music_Open("bad.SBF", "m.BIN", "swamusic"), 0);
    save("bad.BIN", {'S', 'C', 'R', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(music_Open("m.SBF", "bad.BIN", "swamusic"), 0);
    audio_Shutdown();
    EXPECT_EQ(music_Open("m.SBF", "m.BIN", "swamusic"), 0);
}

TEST_F(Music, GlobalWordsAreSetWhilePlayingAndWithinTheGlobals)
{
    EXPECT_EQ(music_GetVarAddr(1), nullptr);
    music_SetVar(1, 5); // nothing plays: nothing happens
    // The script reads byte offset 4, which is word 1 in the numbering of music_SetVar and
    // music_GetVarAddr.
    ASSERT_EQ(open(script("    ldg 4\n    host GEcho\n    clear\n    track 0\n    jmp s\n"), {dksbf_SilentTrack()}), 1);
    int32_t* w = music_GetVarAddr(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(*w, 0);
    music_SetVar(1, 42);
    EXPECT_EQ(*w, 42);
    // 32 bytes of globals: words 0 to 7.
    EXPECT_NE(music_GetVarAddr(7), nullptr);
    EXPECT_EQ(music_GetVarAddr(8), nullptr);
    EXPECT_EQ(music_GetVarAddr(-1), nullptr);
    music_SetVar(8, 1);
    // Four times INT_MIN wraps to 0 in 32 bits, so an index has to be checked before it is turned
    // into a byte offset.
    music_SetVar(INT_MIN, 1);
    music_Update();
    EXPECT_EQ(g_echoes, std::vector<int32_t>({42}));
    music_Stop();
    // Stopping ends access to the globals, so an address obtained earlier, such as w, is not to be
    // used past this point.
    EXPECT_EQ(music_GetVarAddr(1), nullptr);
}

TEST_F(Music, AScriptWithoutEntriesStartsNothing)
{
    writeBank({pcmTrack(1, 0)});
    // A header of 28 bytes with the right tag and every count zero. It is well formed, so opening
    // succeeds; there is just no entry to start a thread on, hence no globals either.
    std::vector<uint8_t> b = {'S', 'C', 'R', '0'};
    b.resize(28, 0);
    save("empty.BIN", b);
    ASSERT_EQ(music_Open("m.SBF", "empty.BIN", "swamusic"), 1);
    music_Update();
    EXPECT_TRUE(g_tracks.empty());
    EXPECT_EQ(music_GetVarAddr(0), nullptr);
}

TEST_F(Music, TheEntryIsFoundByItsExactNameElseTheFirstIsTaken)
{
    std::string src = ".entry first\n.globals 4\n.state a\n.start a\na:\n    push 1\n    host GEcho\n    yield\n"
                      ".entry second\n.globals 4\n.state b\n.start b\nb:\n    push 2\n    host GEcho\n    yield\n";
    save("two.BIN", assemble(src));
    vm = music_LoadScript("two.BIN");
    ASSERT_NE(vm, nullptr);
    // One loaded script serves all three names, since starting a thread again replaces the one
    // before. "SECOND" differs only in case and falls back to the first entry, which echoes 1.
    for (auto [name, expect] : {std::pair{"second", 2}, {"SECOND", 1}, {"missing", 1}}) {
        g_echoes.clear();
        ASSERT_EQ(music_StartThread(vm, name), 1);
        music_RunScript();
        EXPECT_EQ(g_echoes, std::vector<int32_t>({expect})) << name;
    }
    freeVm();
}

// Two values, an operation, and the result echoed.
struct OpCase {
    const char* op;
    // a is pushed first and is the left operand: "sub" with 2 and 5 gives -3.
    int32_t a, b;
    int32_t expect;
};
// Truth is -1 and falsehood 0. "land" of 1 and 2 is therefore -1, although the two share no bit.
// Division cuts toward zero and the remainder takes the sign of the left operand (-7 mod 2 is -1),
// "shr" keeps the sign, and "add" and "mul" wrap at 32 bits: 65536 x 65536 is 2^32 and leaves 0.
const OpCase kOps[] = {
    {"add", 2, 3, 5},
    {"sub", 2, 5, -3},
    {"mul", -4, 5, -20},
    {"div", -7, 2, -3},
    {"mod", -7, 2, -1},
    {"mod", 7, -2, 1},
    {"land", 1, 2, -1},
    {"land", 1, 0, 0},
    {"lor", 0, 0, 0},
    {"lor", 0, 3, -1},
    {"and", 12, 10, 8},
    {"or", 12, 10, 14},
    {"xor", 12, 10, 6},
    {"shl", 1, 31, INT_MIN},
    {"shr", -8, 1, -4},
    {"shr", INT_MIN, 31, -1},
    {"eq", 4, 4, -1},
    {"ne", 4, 4, 0},
    {"ge", -1, 0, 0},
    {"le", -1, 0, -1},
    {"gt", 3, -3, -1},
    {"lt", 3, -3, 0},
    {"add", INT_MAX, 1, INT_MIN},
    {"mul", 65536, 65536, 0},
};
class MusicOp : public Music, public ::testing::WithParamInterface<OpCase> {};

TEST_P(MusicOp, GivesItsResult)
{
    const OpCase& c = GetParam();
    std::string body = "    pushw " + std::to_string(c.a) + "\n    pushw " + std::to_string(c.b) + "\n    " + c.op +
        "\n    host GEcho\n    yield\n";
    EXPECT_EQ(runAlone(script(body)), 1);
    EXPECT_EQ(g_echoes, std::vector<int32_t>({c.expect}));
    freeVm();
}
INSTANTIATE_TEST_SUITE_P(Binary, MusicOp, ::testing::ValuesIn(kOps),
                         [](const auto& i) { return test_CaseName(i.index, i.param.op); });

struct UnaryCase {
    const char* op;
    int32_t a, expect;
};
// "lnot" asks whether the value is zero, while "inv" flips each bit. Negating INT_MIN wraps to
// itself and does not break the thread, unlike dividing it by -1 in kFaults.
const UnaryCase kUnary[] = {{"lnot", 5, 0}, {"lnot", 0, -1}, {"neg", 5, -5}, {"neg", INT_MIN, INT_MIN}, {"inv", 0, -1}};
class MusicUnary : public Music, public ::testing::WithParamInterface<UnaryCase> {};

TEST_P(MusicUnary, GivesItsResult)
{
    const UnaryCase& c = GetParam();
    std::string body = "    pushw " + std::to_string(c.a) + "\n    " + c.op + "\n    host GEcho\n    yield\n";
    EXPECT_EQ(runAlone(script(body)), 1);
    EXPECT_EQ(g_echoes, std::vector<int32_t>({c.expect}));
    freeVm();
}
INSTANTIATE_TEST_SUITE_P(Unary, MusicUnary, ::testing::ValuesIn(kUnary),
                         [](const auto& i) { return test_CaseName(i.index, i.param.op); });

// Programs that must break the thread, not the program.
struct FaultCase {
    const char* name;
    const char* body;
};
// The offsets sit right at the edges set by script(): the word at global 29 would need byte 32,
// copying 4 bytes to global 30 reaches byte 33, and five arguments need 20 bytes of the 16 of
// locals. INT_MIN over -1 is 2^31, which does not fit, and shifts are allowed from 0 to 31. The
// loop under "l:" keeps at least one value on the stack, so it cannot settle as an endless loop
// with an empty stack does, and has to be broken.
const FaultCase kFaults[] = {
    {"DivideByZero", "    push 1\n    push 0\n    div\n    yield\n"},
    {"RemainderOfZero", "    push 1\n    push 0\n    mod\n    yield\n"},
    {"MinimumOverMinusOne", "    pushw -2147483648\n    pushw -1\n    div\n    yield\n"},
    {"RemainderOfMinimumOverMinusOne", "    pushw -2147483648\n    pushw -1\n    mod\n    yield\n"},
    {"ShiftOfThirtyTwo", "    push 1\n    push 32\n    shl\n    yield\n"},
    {"NegativeShift", "    push 1\n    pushw -1\n    shr\n    yield\n"},
    {"PopOfAnEmptyStack", "    add\n    yield\n"},
    {"StackOverflow", "    push 1\n    jmp s\n"},
    {"ReturnStackOverflow", "    push 1\nt:\n    call t\n"},
    {"JumpPastTheProgram", "    jmp 100000\n"},
    {"CallPastTheProgram", "    call 100000\n"},
    {"UnknownOpcode", "    .bytes 65\n"},
    {"GlobalPastTheGlobals", "    ldg 29\n    yield\n"},
    {"LocalPastTheLocals", "    push 1\n    stl 16\n    yield\n"},
    {"ByteOfGlobalsPastThem", "    incg 32\n    yield\n"},
    {"CopyFromPastTheData", "    pushw 536870960\n    copyg 0 8\n    yield\n"},
    {"CopyIntoPastTheGlobals", "    leag 0\n    copyg 30 4\n    yield\n"},
    {"FlagWordInTheProgram", "    push 1\n    const t\n    host FSet\n    yield\n"},
    {"FlagWordOfNoRegion", "    push 1\n    pushw 1234\n    host FIsSet\n    yield\n"},
    {"HostWithoutItsArguments", "    host GGRnd\n    yield\n"},
    {"ArgumentsBeyondTheStack", "    push 1\n    args 2\n    yield\n"},
    {"ArgumentsPastTheLocals", "    push 1\n    push 2\n    push 3\n    push 4\n    push 5\n    args 5\n    yield\n"},
    {"ConstantPastTheTable", "    const 3\n    yield\n"},
    {"StateWithoutCode", "    state 5\n"},
    {"NoYieldAndAStackThatNeverEmpties", "    push 1\nl:\n    push 1\n    add\n    jmp l\n"},
    {"RunningOffTheEnd", "    push 1\n"},
    {"SwitchCasePastTheProgram", "    pushw 200\n    .bytes 53 255 0 255 0\n"},
};
class MusicFault : public Music, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MusicFault, StopsTheThread)
{
    // Each program gets the one constant t, which the flag-word case needs for an address outside
    // the globals and which leaves index 3 past the table.
    EXPECT_EQ(runAlone(script(GetParam().body, ".const t \"text\"\n")), -1);
    // The first run reports the fault with -1; after it the thread is gone, and running again does
    // nothing and gives 0.
    EXPECT_EQ(music_RunScript(), 0);
    freeVm();
}
INSTANTIATE_TEST_SUITE_P(Programs, MusicFault, ::testing::ValuesIn(kFaults),
                         [](const auto& i) { return test_CaseName(i.index, i.param.name); });

TEST_F(Music, ARunThatEmptiesItsStackSettlesAfterThirtyTwoInstructions)
{
    // Two instructions a turn: 32 instructions give 16 turns.
    EXPECT_EQ(runAlone(script("    incg 0\n    jmp s\n")), 1);
    EXPECT_EQ(*music_ThreadGlobal(0), 16);
    // Settling is no fault: the thread lives on with its globals, and the next run gets 32
    // instructions of its own, which take the counter from 16 to 32.
    EXPECT_EQ(music_RunScript(), 1);
    EXPECT_EQ(*music_ThreadGlobal(0), 32);
    freeVm();
}

TEST_F(Music, ByteCountersWrap)
{
    EXPECT_EQ(runAlone(script("    decg 1\n    incl 0\n    incl 0\n    ldg 0\n    host GEcho\n    clear\n"
                              "    ldl 0\n    host GEcho\n    yield\n")),
              1);
    // Byte 1 drops from 0 to 0xFF without borrowing from its neighbours, so the little-endian word
    // 0 reads 0xFF00.
    EXPECT_EQ(g_echoes, std::vector<int32_t>({0xFF00, 2}));
    freeVm();
}

TEST_F(Music, ASwitchRunsOneCaseAndGoesOnAfterIt)
{
    std::string body = "    push 99\n"
                       "    ldg 0\n"
                       "    switch {pushw 10}, -, {pushw 1000}\n"
                       "    host GEcho\n"
                       "    yield\n";
    // Cases 0 and 2 push and go on after the switch; case 1 does nothing; 3 is past the cases.
    const int32_t echoed[4] = {10, 99, 1000, 99};
    for (int32_t v = 0; v < 4; ++v) {
        g_echoes.clear();
        // Starting does not run anything yet, which leaves room to set the selector in word 0
        // before the first run. A new load for each value also gives zeroed globals.
        startAlone(script(body));
        *music_ThreadGlobal(0) = v;
        EXPECT_EQ(music_RunScript(), 1);
        EXPECT_EQ(g_echoes, std::vector<int32_t>({echoed[v]})) << v;
        freeVm();
    }
}

TEST_F(Music, ASwitchCaseThatJumpsContinuesWhereItLeads)
{
    std::string body = "    ldg 0\n    switch one, two\n    push 0\n    host GEcho\n    yield\n"
                       "one:\n    push 1\n    host GEcho\n    yield\n"
                       "two:\n    push 2\n    host GEcho\n    yield\n";
    for (int32_t v = 0; v < 3; ++v) {
        g_echoes.clear();
        startAlone(script(body));
        *music_ThreadGlobal(0) = v;
        music_RunScript();
        // Selectors 0 and 1 echo 1 and 2 from the labelled code and do not come back to the "push
        // 0" behind the switch. Selector 2 is past the two cases and falls through to it.
        EXPECT_EQ(g_echoes, std::vector<int32_t>({v == 2 ? 0 : v + 1})) << v;
        freeVm();
    }
}

TEST_F(Music, ACallReturnsAfterItselfAndAnEmptyReturnStackYields)
{
    // The code of sub stands behind the yield, so it is reached only by the call. The second "ret"
    // has no call to return to and ends the run there.
    std::string body = "    call sub\n    push 2\n    host GEcho\n    clear\n    ret\n    push 3\n    host GEcho\n"
                       "    yield\nsub:\n    push 1\n    host GEcho\n    clear\n    ret\n";
    EXPECT_EQ(runAlone(script(body)), 1);
    EXPECT_EQ(g_echoes, std::vector<int32_t>({1, 2}));
    // The run went on after the return that yielded.
    g_echoes.clear();
    music_RunScript();
    EXPECT_EQ(g_echoes, std::vector<int32_t>({3}));
    freeVm();
}

TEST_F(Music, StatesYieldAndTheNextRunStartsInThem)
{
    std::string src = ".entry swamusic\n.globals 4\n.state a\n.state b\n.start a\n"
                      "a:\n    push 1\n    host GEcho\n    clear\n    state b\n"
                      "b:\n    push 2\n    host GEcho\n    clear\n    restart\n";
    EXPECT_EQ(runAlone(src), 1);
    EXPECT_EQ(g_echoes, std::vector<int32_t>({1}));
    music_RunScript();
    music_RunScript();
    // "state b" ends the first run, the second echoes 2 in b and ends at "restart", and the third
    // is back in the start state and echoes 1.
    EXPECT_EQ(g_echoes, std::vector<int32_t>({1, 2, 1}));
    freeVm();
}

TEST_F(Music, ArgumentsGoIntoTheLocalsDeepestFirst)
{
    std::string body = "    push 7\n    push 8\n    push 9\n    args 3\n    ldl 4\n    host GEcho\n    clear\n"
                       "    ldl 8\n    host GEcho\n    clear\n    ldl 12\n    host GEcho\n    yield\n";
    EXPECT_EQ(runAlone(script(body, ".params 4\n")), 1);
    // The 7 was pushed first and so lies deepest; with ".params 4" it lands at local byte 4,
    // followed by 8 at byte 8 and 9 at byte 12, which fills the 16 bytes of locals exactly.
    EXPECT_EQ(g_echoes, std::vector<int32_t>({7, 8, 9}));
    freeVm();
}

TEST_F(Music, ConstantsAreAddressesOfTheirTexts)
{
    std::string body = "    const t\n    copyg 4 4\n    ldg 4\n    host GEcho\n    yield\n";
    EXPECT_EQ(runAlone(script(body, ".const t \"ABCD\"\n")), 1);
    // The four bytes copied from the constant's address are read back as one little-endian word,
    // so the A (0x41) is the lowest byte.
    EXPECT_EQ(g_echoes, std::vector<int32_t>({0x44434241}));
    freeVm();
}

TEST_F(Music, FlagWordsAreSetClearedAndAsked)
{
    std::string body = "    push 6\n    leag 8\n    host FSet\n    clear\n"
                       "    push 2\n    leag 8\n    host FClear\n    clear\n"
                       "    push 4\n    leag 8\n    host FIsSet\n    host GEcho\n    clear\n"
                       "    push 6\n    leag 8\n    host FIsSet\n    host GEcho\n    clear\n"
                       "    push 2\n    leag 8\n    host FIsClear\n    host GEcho\n    clear\n"
                       "    ldg 8\n    host GEcho\n    yield\n";
    EXPECT_EQ(runAlone(script(body)), 1);
    // The word goes from 0 to 6 and, with bit 2 cleared, to 4. Asking for 4 gives -1, but asking
    // for 6 gives 0: FIsSet wants all the bits of its mask, not just one of them.
    EXPECT_EQ(g_echoes, std::vector<int32_t>({-1, 0, -1, 4}));
    freeVm();
}

TEST_F(Music, RandomNumbersStayWithinTheirBounds)
{
    std::string body = "    push 3\n    push 5\n    host GGRnd\n    host GEcho\n    clear\n"
                       "    push 9\n    pushw 8\n    host GGRnd\n    host GEcho\n    clear\n"
                       "    pushw 1\n    pushw 0\n    host GGRnd\n    host GEcho\n    clear\n    jmp s\n";
    startAlone(script(body));
    bool seen[3] = {};
    for (int run = 0; run < 40; ++run) {
        g_echoes.clear();
        music_RunScript();
        // A run can hold more than three echoes. One turn of the loop is 16 instructions, so the
        // 32 after which a run settles are two whole turns and the next run begins at s again.
        // That keeps the draw from 3 to 5 in g_echoes[0]; an added instruction would shift it.
        ASSERT_GE(g_echoes.size(), 3u);
        ASSERT_GE(g_echoes[0], 3);
        ASSERT_LE(g_echoes[0], 5);
        seen[g_echoes[0] - 3] = true;
        // high - low + 1 = 0: low itself
        EXPECT_EQ(g_echoes[2], 1);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    freeVm();
}

TEST_F(Music, UnboundImportsAndReservedCallsPushZero)
{
    // Import names match by exact case, so "gecho" is not bound. Its 0 lies above the 5 on the
    // stack, which is why the echo gives 0 and not 5.
    std::string body = "    push 5\n    host gecho\n    host GEcho\n    clear\n    native 3\n    host GEcho\n"
                       "    yield\n";
    EXPECT_EQ(runAlone(script(body)), 1);
    EXPECT_EQ(g_echoes, std::vector<int32_t>({0, 0}));
    freeVm();
}

// Scripts whose tables do not fit them are refused whole.
struct DamagedScript {
    const char* name;
    // A byte offset into the file, or from 1000 on an offset into the first entry's record: 1032
    // means 32 bytes into it.
    size_t at;
    uint32_t value;
};
class MusicDamagedScript : public Music, public ::testing::WithParamInterface<DamagedScript> {};

TEST_P(MusicDamagedScript, IsRefused)
{
    std::vector<uint8_t> b = assemble(script("    push 1\n    host GEcho\n    track 0\n", ".const t \"x\"\n"));
    const DamagedScript& d = GetParam();
    // The first word of the entry table holds the place of the entry's record. Its low 16 bits are
    // enough for a script this small.
    uint32_t entry = b[28] | b[29] << 8;
    size_t at = d.at >= 1000 ? entry + (d.at - 1000) : d.at;
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(d.value >> (8 * i));
    save("bad.BIN", b);
    EXPECT_EQ(music_LoadScript("bad.BIN"), nullptr);
}
const DamagedScript kDamagedScripts[] = {
    {"EntryCountPastTheFile", 8, 1000},      {"EntryTablePastTheFile", 12, 0xFFFFFF00},
    {"ImportNamesPastTheFile", 20, 100000},  {"ImportTablePastTheFile", 24, 100000},
    {"EntryPastTheFile", 28, 100000},        {"CodeBasePastTheFile", 1032, 100000},
    {"StateTablePastTheFile", 1036, 100000}, {"StateCountPastTheFile", 1040, 0x40000000},
    {"ConstantsPastTheFile", 1052, 100000},  {"ListingPastTheFile", 1068, 100000},
    {"GlobalsTooLarge", 1024, 0x7FFFFFFF},
};
INSTANTIATE_TEST_SUITE_P(Fields, MusicDamagedScript, ::testing::ValuesIn(kDamagedScripts),
                         [](const auto& i) { return test_CaseName(i.index, i.param.name); });

TEST_F(Music, AStateEntryOrAConstantPastTheFileIsRefused)
{
    std::vector<uint8_t> b = assemble(script("    track 0\n", ".const t \"x\"\n"));
    uint32_t entry = b[28] | b[29] << 8;
    uint32_t states = b[entry + 36] | b[entry + 37] << 8, consts = b[entry + 48] | b[entry + 49] << 8;
    for (uint32_t table : {states, consts}) {
        std::vector<uint8_t> c = b;
        // Setting the low two bytes makes the first offset in the table at least 65535, far past
        // the end of this short script. The tables themselves still fit, so it is their contents
        // that must be checked.
        c[table] = 0xFF;
        c[table + 1] = 0xFF;
        save("bad.BIN", c);
        EXPECT_EQ(music_LoadScript("bad.BIN"), nullptr) << table;
    }
}

// The sample set's music as the front end and a mission open it.
class SampleMusic : public Music {
protected:
    void SetUp() override
    {
        Music::SetUp();
        saveSampleAudio();
    }
    // Streams until the script has chosen that many tracks (or gives up).
    void playUntil(size_t tracks)
    {
        // The count is a total since SetUp, not a number of further tracks. Giving up is silent,
        // so the tests assert the size before they index g_tracks.
        for (int i = 0; i < 4000 && g_tracks.size() < tracks; ++i) {
            music_Update();
            // The samples are thrown away, but mixing is what uses up the queued blocks. With
            // updates alone the queue would fill to its limit and the track would not end.
            mix(2100);
        }
    }
};

TEST_F(SampleMusic, TheMenusScreenValueChoosesTheFrontEndTrack)
{
    ASSERT_EQ(music_Open("mpdmmn.SBF", "mpdmmn.BIN", "swamusic"), 1);
    music_SetVolume(200);
    playUntil(1);
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_LE(g_tracks[0], 1); // a title arrangement
    // The value is set while the first track is still playing and takes effect at the script's
    // next choice, so the following playUntil has to wait out that track.
    music_SetVar(1, 2);
    playUntil(2);
    music_SetVar(1, 1);
    playUntil(3);
    ASSERT_EQ(g_tracks.size(), 3u);
    EXPECT_EQ(g_tracks[1], 3);
    EXPECT_EQ(g_tracks[2], 2);
}

TEST_F(SampleMusic, ThePlayersWordsChooseTheMissionTrack)
{
    ASSERT_EQ(music_Open("rizova.SBF", "rizova.BIN", "swamusic"), 1);
    playUntil(2);
    music_SetVar(2, 1);
    playUntil(3);
    music_SetVar(2, 2);
    playUntil(4);
    // Word 2 still holds 2 from the combat step, yet track 4 is chosen twice: word 4 takes
    // precedence in this script.
    music_SetVar(4, 1);
    playUntil(6);
    music_SetVar(4, 0);
    music_SetVar(2, 0);
    playUntil(8);
    // Calm tracks take turns, then alert, combat, rests without audio, and calm again.
    ASSERT_EQ(g_tracks.size(), 8u);
    EXPECT_EQ(g_tracks[0], 1);
    EXPECT_EQ(g_tracks[1], 0);
    EXPECT_EQ(g_tracks[2], 2);
    EXPECT_EQ(g_tracks[3], 3);
    EXPECT_EQ(g_tracks[4], 4);
    EXPECT_EQ(g_tracks[5], 4);
    EXPECT_LE(g_tracks[7], 1);
}

} // namespace
