// The mission script: texts compiled into code words, the compiler's messages,
// and what a run leaves in the variables, the world and the environment.
#include "mission/script/script.h"

#include "ai/persons/aiperson.h"
#include "foundation/text/config.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/case_name.h"
#include "testsupport/mission.h"
#include "ui/input/msg.h"
#include "world/anim/animmap.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Checks the script from source text to effect: the words the compiler emits, the first error it
// keeps, and what running those words changes. The fixture turns a text into a loaded script and
// advances it in whole script ticks; the parameter tables supply most texts and the results
// expected of them. Loading already makes one pass over the code, so a case with zero ticks still
// shows what its actions did. Expected code is built from small word makers, and the later tests
// add persons, zones and files to the test world.
constexpr uint32_t END = 0x78787878;
// Opens a rule. Its low part is the rule number, which counts up through all texts of a load.
uint32_t R(uint32_t n) { return 0x49000000u | n; }
// Its low part is the word index where the run goes on when the condition fails: the ELSE branch
// if there is one, otherwise the word after the rule's last action.
uint32_t T(uint32_t t) { return 0x54000000u | t; }
// Closes the THEN branch in front of an ELSE, and holds the index of the first word after the ELSE
// branch.
uint32_t E(uint32_t t) { return 0x45000000u | t; }
// A call word: keyword index, operand count, join letter, NOT.
uint32_t Cond(uint32_t i, uint32_t ops = 0, uint32_t join = 0, bool neg = false)
{
    // The join letter says how this condition combines with the result so far; the first condition
    // of a rule has none. NOT takes the top bit.
    return (neg ? 0x80000000u : 0) | (join << 24) | (ops << 16) | i;
}
// Bit 0x8000 marks an action. Without it, set and waveready, both index 17 in their tables, would
// give the same word.
uint32_t Act(uint32_t i, uint32_t ops = 0) { return (ops << 16) | 0x8000u | i; }
// Cell 0 holds the value 0, so the first new constant of a text lands in cell 1.
uint32_t K(uint32_t cell) { return 0x02000000u | cell; }
uint32_t Vn(uint32_t n) { return 0x04000000u | n; }

// Condition and action indices of the keyword tables.
enum : uint32_t { NEVER = 4, OUTSIDE = 7, ELAPSE = 3, WAVEREADY = 17, FLASH = 14, FARFLASH = 15, SET = 17 };

// Gives the texts CRLF line ends, so the compiler's line counting is tested on those. The input
// must use bare \n, since an existing \r would be doubled.
std::string crlf(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

class Script : public worldtest::World {
protected:
    // The base world comes first because the settings below go on top of it. carryOver 0 makes
    // each load clear the globals, and the fog distance of 100 units fixes the NearDist that is
    // read when nobody is near.
    void SetUp() override
    {
        World::SetUp();
        game_StartSettings.carryOver = 0;
        sky_Env.fogDistance.current = 100 * 65536;
        msg_ClearAll();
        // Effects off: no name is an effect, whatever particle system an earlier test left.
        particlesWere = part_Disabled;
        part_Disabled = 1;
    }
    // Unloads while the world still stands, as script_State holds object pointers. part_Disabled
    // is a global and goes back to what it was for the tests that follow.
    void TearDown() override
    {
        part_Disabled = particlesWere;
        script_Unload();
        World::TearDown();
    }
    void load(const std::string& text, const char* name = "t.wac")
    {
        // Kept in the fixture rather than in a local, so the bytes outlive the call.
        source = crlf(text);
        const char* names[] = {name};
        const char* texts[] = {source.c_str()};
        const uint32_t lengths[] = {uint32_t(source.size())};
        script_LoadTexts(names, texts, lengths);
    }
    void runTicks(int n)
    {
        // 64 calls of script_Tick advance SV_TICKS by one, which ScriptRun confirms for each of
        // its cases.
        for (int i = 0; i < n * 64; ++i)
            script_Tick();
    }
    std::vector<uint32_t> code()
    {
        auto c = script_Code();
        return {c.begin(), c.end()};
    }
    int32_t v(int n) { return *script_VCell(n); }
    std::string source;
    uint8_t particlesWere = 0;
};

struct CodeCase {
    const char* name;
    const char* text;
    std::vector<uint32_t> words;
};

class ScriptCode : public Script, public ::testing::WithParamInterface<CodeCase> {};

// A case passes only if the words match exactly, END included, and no error was noted.
TEST_P(ScriptCode, compiles_to_its_words)
{
    load(GetParam().text);
    EXPECT_EQ(code(), GetParam().words);
    EXPECT_STREQ(script_FirstError(), "");
}

// Must stand before kLong, which is built from it during start-up in order of definition.
const std::string k64x(64, 'X');
const std::string kLong = k64x + "ELAPSE 5";

// The numbers in T and E are word indices in the whole block. In the nested case the outer rule
// takes words 0 to 2, the inner one 3 to 5, flash is 6 and farflash 7: the inner THEN points to 7,
// the outer one to END at 8. With an ELSE, T(5) points to the first word of that branch and E(6)
// past it. Equal constants share a cell, so both fives are K(1) and -7 becomes K(2).
INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptCode,
    ::testing::Values(
        CodeCase{"joins_in_a_condition",
                 "IF never AND outside OR waveready THEN flash ENDIF",
                 {R(0), Cond(NEVER), Cond(OUTSIDE, 0, 'A'), Cond(WAVEREADY, 0, 'O'), T(6), Act(FLASH), END}},
        CodeCase{"else_branch",
                 "IF never THEN flash ELSE farflash ENDIF",
                 {R(0), Cond(NEVER), T(5), Act(FLASH), E(6), Act(FARFLASH), END}},
        CodeCase{"any_case_and_a_longer_endif",
                 "if NOT Never then FLASH endifx\nIf never THEN flash ENDI",
                 {R(0), Cond(NEVER, 0, 0, true), T(4), Act(FLASH), R(1), Cond(NEVER), T(8), Act(FLASH), END}},
        CodeCase{"nested_ifs_patch_their_own_words",
                 "IF never THEN IF outside THEN flash ENDIF farflash ENDIF",
                 {R(0), Cond(NEVER), T(8), R(1), Cond(OUTSIDE), T(7), Act(FLASH), Act(FARFLASH), END}},
        CodeCase{"constants_are_shared",
                 "set V1 5 set V2 5 set V3 -7",
                 {Act(SET, 2), Vn(1), K(1), Act(SET, 2), Vn(2), K(1), Act(SET, 2), Vn(3), K(2), END}},
        CodeCase{"comment_lines_make_nothing", "; a comment\n/ another\nflash ; and a tail\n", {Act(FLASH), END}},
        CodeCase{"separators", "set(V1,2)\tflash", {Act(SET, 2), Vn(1), K(1), Act(FLASH), END}},
        CodeCase{"nothing_at_all", "", {END}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Script, a_word_past_64_bytes_goes_on_as_the_next_word)
{
    // The first 64 bytes are reported as an unknown word; the rest reads as ELAPSE 5 and compiles,
    // so an error does not stop the compiler.
    load(kLong);
    EXPECT_EQ(code(), (std::vector<uint32_t>{Cond(ELAPSE, 1), K(1), END}));
    EXPECT_EQ(std::string(script_FirstError()), "t.wac (1) Unexpected '" + k64x + "'");
}

TEST_F(Script, missing_operands_at_the_end_take_cell_zero)
{
    load("flash\nsun 1");
    // The call keeps its full count of three and cell 0 fills the two missing places, so the words
    // after a call still agree with its count.
    EXPECT_EQ(code(), (std::vector<uint32_t>{Act(FLASH), Act(43, 3), K(1), K(0), K(0), END}));
    EXPECT_STREQ(script_FirstError(), "t.wac (2) Missing Parameter");
}

TEST_F(Script, both_files_share_one_block_and_the_first_error)
{
    const std::string a = crlf("IF never THEN flash ENDIF\nbogus"), b = crlf("IF never THEN farflash ENDIF\nworse");
    const char* names[] = {"game.wac", "m.wac"};
    const char* texts[] = {a.c_str(), b.c_str()};
    const uint32_t lengths[] = {uint32_t(a.size()), uint32_t(b.size())};
    script_LoadTexts(names, texts, lengths);
    // The second file continues the rule numbers and the word indices: its rule is R(1) and ends
    // at word 8 of the joint block.
    EXPECT_EQ(
        code(),
        (std::vector<uint32_t>{R(0), Cond(NEVER), T(4), Act(FLASH), R(1), Cond(NEVER), T(8), Act(FARFLASH), END}));
    // Each file has a bad second line; the one compiled first is kept.
    EXPECT_STREQ(script_FirstError(), "game.wac (2) Unexpected 'BOGUS'");
    load("flash");
    EXPECT_STREQ(script_FirstError(), "") << "a load clears the first error";
}

struct FaultCase {
    const char* name;
    // A std::string, unlike in the other case types, because some texts are generated.
    std::string text;
    const char* message;
};
class ScriptFault : public Script, public ::testing::WithParamInterface<FaultCase> {};

// Whatever the fault, the block must still exist and close with its end word, as the run relies on
// finding it.
TEST_P(ScriptFault, reports_its_message)
{
    load(GetParam().text);
    EXPECT_STREQ(script_FirstError(), GetParam().message);
    const auto c = script_Code();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.back(), END);
}

std::string repeat(const std::string& line, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}
// Starts at 1 because 0 already has a cell. Each value sits on the line of the same number, so the
// line in the error tells which constant was refused.
std::string distinctConstants(int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "set V1 " + std::to_string(i) + "\n";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptFault,
    ::testing::Values(FaultCase{"if_with_more", "IFX", "t.wac (1) Unexpected 'IFX'"},
                      FaultCase{"two_nots", "IF NOT NOT never THEN ENDIF", "t.wac (1) Unexpected NOT"},
                      FaultCase{"two_joins", "IF never AND OR outside THEN ENDIF", "t.wac (1) Unexpected OR"},
                      FaultCase{"join_after_not", "IF NOT AND never THEN ENDIF", "t.wac (1) Unexpected AND"},
                      FaultCase{"two_xors", "IF never XOR XOR outside THEN ENDIF", "t.wac (1) Unexpected XOR"},
                      FaultCase{"if_in_a_condition", "IF\nIF never THEN ENDIF", "t.wac (2) Unexpected IF"},
                      FaultCase{"then_alone", "THEN", "t.wac (1) Unexpected THEN"},
                      FaultCase{"then_after_not", "IF never NOT THEN ENDIF", "t.wac (1) Unexpected THEN"},
                      FaultCase{"else_alone", "ELSE", "t.wac (1) Unexpected ELSE"},
                      FaultCase{"else_in_a_condition", "IF never ELSE ENDIF", "t.wac (1) ELSE before THEN"},
                      FaultCase{"endif_alone", "\n\nENDIF", "t.wac (3) Unexpected ENDIF"},
                      FaultCase{"open_if", "IF never THEN flash\n\n", "t.wac (3) Missing ENDIF"},
                      FaultCase{"number_expected", "set V1 X", "t.wac (1) Missing Parameter"},
                      FaultCase{"g_too_big", "set G600 1", "t.wac (1) G# too big"},
                      FaultCase{"g_without_number", "set GX 1", "t.wac (1) Bad 'G' Var"},
                      FaultCase{"v_too_big", "set V512 1", "t.wac (1) V# too big"},
                      FaultCase{"v_without_number", "set V 1", "t.wac (1) Bad 'V' Var"},
                      FaultCase{"m_without_number", "set MX 1", "t.wac (1) Bad 'M' Var"},
                      FaultCase{"unknown_ammo", "ammo2tgt AMMO_NOPE 1", "t.wac (1) Unknown ammo_???"},
                      FaultCase{"short_ammo_word", "ammo2tgt A 1", "t.wac (1) Unknown ammo_???"},
                      FaultCase{"unknown_anim", "SSNanim 1 ANIM_NOPE", "t.wac (1) Unknown anim_???"},
                      FaultCase{"unknown_effect", "fx2tgt FX_NOPE 1", "t.wac (1) Unknown effect"},
                      FaultCase{"short_effect_word", "fx2tgt F 1", "t.wac (1) Unknown effect"},
                      FaultCase{"unknown_sound_set", "sound SS_NOPE 0 0", "t.wac (1) Unknown Soundset"},
                      FaultCase{"string_where_no_operand_is_due", "flash \"hello\"", "t.wac (1) Unexpected 'hello'"},
                      // 33 strings of 60 characters fill 2013 bytes; the 34th does not fit.
                      FaultCase{"string_pool_full", repeat("text \"" + std::string(60, 'x') + "\"\n", 40),
                                "t.wac (34) Out of string space"},
                      // Cell 0 holds 0: values 1..511 fill the pool, 512 finds no room.
                      FaultCase{"constant_pool_full", distinctConstants(520), "t.wac (512) Out of num space"},
                      // 2046 words fill the limit of 8180 bytes; the next word is refused.
                      FaultCase{"over_buffersize", repeat("flash\n", 3000), "t.wac (2047) Over Buffersize"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Script, after_over_buffersize_nothing_more_is_written)
{
    // The call of "sun" is the limit's last word: its operands, the end-of-file
    // fill and the open IF's patch would run past the block.
    load("IF never THEN\n" + repeat("flash\n", 2042) + "sun 1 2 3\nflash\n");
    const auto c = script_Code();
    ASSERT_EQ(c.size(), 2047u);
    EXPECT_EQ(c[2045], Act(43, 3));
    EXPECT_EQ(c[2046], END);
    EXPECT_EQ(c[2], T(2046)) << "the open IF ends where the code ends";
    EXPECT_STREQ(script_FirstError(), "t.wac (2044) Over Buffersize");
    const uint32_t sun = sky_Env.sun.base;
    runTicks(1); // the run stops at the call whose operands are not there
    EXPECT_EQ(sky_Env.sun.base, sun);
}

// What a run leaves: the script, the ticks run after the load, and V1, V2.
struct RunCase {
    const char* name;
    const char* text;
    // Ticks after the load; 0 leaves just the pass made by the load itself.
    int ticks;
    int32_t v1, v2;
};
class ScriptRun : public Script, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ScriptRun, leaves_its_state)
{
    const RunCase& c = GetParam();
    load(c.text);
    runTicks(c.ticks);
    EXPECT_EQ(v(1), c.v1);
    EXPECT_EQ(v(2), c.v2);
    // The load's own pass runs at tick 0 and does not count as a tick.
    EXPECT_EQ(script_Var(SV_TICKS), c.ticks);
}

// Passes run at tick 0 and at each tick after it. elapse 5 fires at 0, 5, 10 and 15, hence 4; past
// 3 fires at 3, 4 and 5. In the chain case the first rule fires at tick 2, the second in the same
// pass for 1, and the third at 2, 3 and 4 for 10 each, giving 31. link 1 0 fails because the later
// rule has not yet fired when the first one is judged.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptRun,
    ::testing::Values(
        RunCase{"arithmetic", "set V1 5 add V1 3 set V2 8 sub V2 3", 0, 8, 5},
        RunCase{"sub_and_dec_stop_at_zero", "set V1 3 sub V1 5 dec V2", 0, 0, 0},
        RunCase{"unguarded_actions_run_every_pass", "inc V1", 4, 5, 0},
        RunCase{"elapse_fires_at_load_then_every_fifth_tick", "IF elapse 5 THEN inc V1 ENDIF", 15, 4, 0},
        RunCase{"never_fires_once", "IF never THEN inc V1 ENDIF", 6, 1, 0},
        RunCase{"past_counts_from_its_tick", "IF past 3 THEN inc V1 ENDIF", 5, 3, 0},
        RunCase{"previous_and_chain_follow_the_rule_before",
                "IF past 2 AND never THEN inc V1 ENDIF\n"
                "IF chain 0 THEN inc V2 ENDIF\n"
                "IF previous THEN add V2 10 ENDIF",
                4, 1, 1 + 10 * 3},
        RunCase{"link_reaches_a_later_rule_and_not_past_the_stamps",
                "IF link 1 0 THEN set V1 1 ENDIF\nIF never THEN ENDIF\nIF link 5000 0 THEN set V2 1 ENDIF", 0, 0, 0},
        RunCase{
            "link_reaches_an_earlier_rule_but_not_rule_zero",
            "IF never THEN ENDIF\nIF never THEN ENDIF\nIF link -1 0 THEN inc V1 ENDIF\nIF link -3 0 THEN inc V2 ENDIF",
            2, 1, 0},
        RunCase{"not_and_else", "IF NOT true V1 THEN set V2 7 ELSE set V2 9 ENDIF", 0, 0, 7},
        RunCase{"an_action_lands_in_the_result", "set V1 1 IF XOR true V1 THEN set V2 1 ELSE set V2 2 ENDIF", 0, 1, 2},
        RunCase{"comparisons_are_signed",
                "IF lt -1 1 AND ge 3 3 AND ne 1 2 AND gt 0 -5 AND le -5 -5 AND eq 4 4 THEN set V1 1 ENDIF", 0, 1, 0},
        RunCase{"a_set_constant_changes_every_later_use", "set 5 6 set V1 5", 0, 6, 0},
        RunCase{"group_numbers_outside_the_table_are_neither", "IF groupdead 64 OR groupalive -1 THEN set V1 1 ENDIF",
                0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An independent model of the random word.
uint32_t stepRandom(uint32_t& r)
{
    // From the seed 0x12333333 the first step gives 0x66666624 with the top bit clear, so nothing
    // is added. The second rotates to 0xCCCC48CC, has the top bit set and ends as 0xCCE703D5.
    r = (r << 9) | (r >> 23);
    if (r & 0x80000000u)
        r += 0x1ABB09;
    return r;
}

TEST_F(Script, random_follows_its_fixed_seed_after_every_load)
{
    // The second round gives the same counts only if a load puts the seed back.
    for (int load_ = 0; load_ < 2; ++load_) {
        load("IF random 3 THEN inc V1 ENDIF IF random 0 AND random 1 THEN inc V2 ENDIF");
        // 99 ticks and the pass at load make the 100 runs of the model below.
        runTicks(99);
        // Every run steps the word three times, the first for "random 3".
        uint32_t model = 0x12333333;
        int32_t fired = 0;
        for (int run = 0; run < 100; ++run) {
            // Same arithmetic as the random condition. In the first run the low half is 0x6624,
            // above 0x5555, so random 3 does not hold.
            fired += ((uint64_t(uint32_t(stepRandom(model) << 16)) * 3) >> 32) == 0 ? 1 : 0;
            // random 0 and random 1 hold whatever the word is, but they still step it. Leaving
            // these out would shift every later draw of the model.
            stepRandom(model);
            stepRandom(model);
        }
        EXPECT_EQ(v(1), fired);
        EXPECT_EQ(v(2), 100) << "random 0 and random 1 always hold";
        // About a third of 100 runs should fire; the wide bounds catch a condition that is stuck
        // on or off, which the model alone might share.
        EXPECT_GT(v(1), 15);
        EXPECT_LT(v(1), 55);
    }
}

TEST_F(Script, globals_carry_into_a_linked_mission_only)
{
    load("IF never THEN set G7 42 set V7 42 ENDIF");
    EXPECT_EQ(*script_GCell(7), 42);
    // Read by the next load: with it set, the G cells survive while the V cells are cleared all
    // the same.
    game_StartSettings.carryOver = 1;
    load("");
    EXPECT_EQ(*script_GCell(7), 42);
    EXPECT_EQ(v(7), 0);
    game_StartSettings.carryOver = 0;
    load("");
    EXPECT_EQ(*script_GCell(7), 0);
}

TEST_F(Script, texts_environment_and_flashes)
{
    load("consol \"Fog ahead.\" consol# \"Wave\" 3 text \"Radio check.\" text# \"Score\" -2\n"
         "fogcolor 1 2 3 sun 255 0 16 fogdist 250 skyheight 40 fov 70 flash farflash quake 4");
    // consol lines go to the message history and text lines to the chat history, so each is looked
    // for in its own list.
    const MsgList* lines = msg_GetList(MsgListKind::MessageHistory);
    const MsgList* chat = msg_GetList(MsgListKind::ChatHistory);
    ASSERT_GE(lines->count, 2u);
    ASSERT_GE(chat->count, 2u);
    std::vector<std::string> texts, chats;
    for (uint32_t i = 0; i < lines->count; ++i)
        texts.push_back(lines->line[i].text);
    for (uint32_t i = 0; i < chat->count; ++i)
        chats.push_back(chat->line[i].text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Fog ahead."), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Wave 3"), texts.end());
    EXPECT_NE(std::find(chats.begin(), chats.end(), "Radio check."), chats.end());
    EXPECT_NE(std::find(chats.begin(), chats.end(), "Score -2"), chats.end());
    // Three operands pack as first, second, third from the high byte down: 255 0 16 gives
    // 0xFF0010.
    EXPECT_EQ(sky_Env.fog.base, 0x010203u);
    EXPECT_EQ(sky_Env.sun.base, 0xFF0010u);
    // Distances, heights and the field of view are given in whole units and stored as 16.16.
    EXPECT_EQ(sky_Env.fogDistance.base, 250 * 65536);
    EXPECT_EQ(sky_Env.cloudHeight.base, 40 * 65536);
    EXPECT_EQ(sky_Env.fov.base, 70 * 65536);
    EXPECT_EQ(sky_Weather.nearFlash, 16);
    EXPECT_EQ(sky_Weather.farFlash, 32);
    // The operand 4 times 6.
    EXPECT_EQ(sky_Weather.quake, 24);
}

TEST_F(Script, with_no_player_health_reads_zero_and_no_one_is_near)
{
    obj_Player = nullptr;
    // The final set health runs with no player there to receive it.
    load("set V1 health set V2 NearDist set V3 NearID set health 50");
    EXPECT_EQ(v(1), 0);
    EXPECT_EQ(v(2), 200) << "twice the fog distance of 100 units";
    EXPECT_EQ(v(3), 0);
}

TEST_F(Script, the_nearest_person_is_read_and_written_back)
{
    dcb* player = make(4999, 10, 10);
    ASSERT_NE(player, nullptr);
    player->hp = 80;
    player->mana = 9;
    obj_Player = player;
    dcb* far = make(1000, 60, 10);
    dcb* near = make(1000, 13, 14); // 3, 4 away: length 4 + 11/32 x 3 = 5.03 units
    dcb* outside = make(1000, 200, 10);
    ASSERT_TRUE(far && near && outside);
    // Marks this person with values that differ from the others, so the reads below show who was
    // picked.
    near->missionId = 33;
    near->hp = 17;
    near->moveState = 12;
    ASSERT_NE(near->aidata, nullptr);
    // The reads and the write-back below tie 0x1 to NearBlind, 0x2 to NearGuard and 0x40000 to
    // NearFlying.
    near->aidata->flags = 0x1 | 0x40000;
    load("set V1 NearDist set V2 NearSSN set V3 NearHP set V4 NearMove set V5 NearBlind set V6 NearFlying\n"
         "set V7 NearCoward set V8 health\n"
         "set NearMove 20 set NearBlind 0 set NearGuard 1 add health 5 set mana 70000");
    // The distance of 5.03 units arrives as the whole number 5.
    EXPECT_EQ(v(1), 5);
    EXPECT_EQ(v(2), 33);
    EXPECT_EQ(v(3), 17);
    EXPECT_EQ(v(4), 12);
    EXPECT_EQ(v(5), 1);
    EXPECT_EQ(v(6), 1);
    EXPECT_EQ(v(7), 0);
    // Copied before the add, so it is still 80 while the player ends with 85.
    EXPECT_EQ(v(8), 80);
    EXPECT_EQ(near->moveState, 20);
    // Clearing NearBlind and setting NearGuard changes just those two bits; the flying bit stays.
    EXPECT_EQ(near->aidata->flags, 0x40000u | 0x2u);
    EXPECT_EQ(player->hp, 85);
    // mana has 16 bits, so 70000 is stored as 70000 - 65536 = 4464.
    EXPECT_EQ(player->mana, int16_t(70000 & 0xFFFF));
    EXPECT_EQ(far->moveState, 0);
}

TEST_F(Script, values_from_cells_are_checked_where_they_index)
{
    dcb* player = make(4999, 10, 10);
    obj_Player = player;
    dcb* near = make(1000, 12, 10);
    dcb* other = make(1000, 40, 10);
    ASSERT_TRUE(player && near && other);
    near->missionId = 4;
    near->moveState = 7;
    other->missionId = 5;
    // Animation slots are 0..255; a NearID that names no person is not written through.
    load("set NearMove 256");
    EXPECT_EQ(near->moveState, 7);
    // NearID is itself a cell the script can set. After the run it must name a person, or NearMove
    // is dropped and the old state of 7 stays.
    load("set NearID 99999 set NearMove 3");
    EXPECT_EQ(near->moveState, 7);
    load("set NearID -4 set NearMove 3");
    EXPECT_EQ(near->moveState, 7);
    struct Row {
        const char* text;
        int32_t result;
    };
    // Each row leaves its last action's result: 1 for a refused operand, 0 otherwise. 131072 is 2
    // << 16, a file number that soundSet does not know, and SSNanim 6 names nobody. The group
    // actions in the last row skip their bad numbers and still give 0.
    for (const Row& r :
         {Row{"SSNanim 5 256", 1}, Row{"SSNanim 5 -1", 1}, Row{"forceanim 300", 1}, Row{"ammo2tgt 9999 1", 1},
          Row{"fx2tgt 9999 1", 1}, Row{"fxrain 70000", 1}, Row{"ammorain -3", 1}, Row{"sound2tgt 131072 1", 1},
          Row{"SSNanim 6 3", 1}, Row{"SSNanim 5 9", 0}, Row{"kill 900 GtoWP -2 1 opendoors 64", 0}}) {
        load(r.text);
        EXPECT_EQ(script_Var(SV_RESULT), r.result) << r.text;
        // Holds for the refused forceanim 300 too: a bad slot leaves the forced animation unset.
        EXPECT_EQ(script_ForcedAnim(), 0) << r.text;
    }
    // Comes from SSNanim 5 9, the only row that may change this person; 256 and -1 were refused.
    EXPECT_EQ(other->moveState, 9);
    EXPECT_EQ(near->moveState, 7) << "the nearest person takes NearMove back after every run";
}

TEST_F(Script, forced_animation_shows_its_line)
{
    load("forceanim 0");
    const MsgList* lines = msg_GetList(MsgListKind::MessageHistory);
    ASSERT_GE(lines->count, 1u);
    bool off = false;
    // Looks through all lines, since the message need not be the only one in the history.
    for (uint32_t i = 0; i < lines->count; ++i)
        off = off || std::strcmp(lines->line[i].text, "force anim OFF") == 0;
    EXPECT_TRUE(off);
    load("forceanim 2");
    EXPECT_EQ(script_ForcedAnim(), 2);
    load("");
    EXPECT_EQ(script_ForcedAnim(), 0) << "cleared at load";
}

// A stand-alone AI person's decision takes the forced animation as its request at once.
TEST_F(Script, a_forced_animation_is_requested_by_the_next_decision_of_an_ai_person)
{
    // A global shared with other tests, so it is saved here and put back at the end.
    const int32_t owns = net_OwnsSimulation;
    net_OwnsSimulation = 1;
    // Built by hand outside the object pools. data and state must live as long as p points to
    // them, and all fields not set below are zero.
    dcb p{};
    Aidata data{};
    AnimState state{};
    p.aidata = &data;
    p.anim = &state;
    p.moveState = 1;
    p.hp = 100;
    load("forceanim 230");
    aiperson_Think(&p, true, 16);
    EXPECT_EQ(p.moveState, 230);
    load("forceanim 0");
    aiperson_Think(&p, true, 32);
    EXPECT_EQ(p.classNumber ? p.classNumber : p.moveState, 1) << "without it the person chooses its idle again";
    net_OwnsSimulation = owns;
}

// A place is the building's number inside a building, else the last music zone holding
// the object strictly, else 0.
TEST_F(Script, location_numbers_come_from_the_building_else_the_last_music_zone)
{
    DkBmsMission m;
    DkBmsBox wide{{0, 0, -10 * 65536}, {40 * 65536, 40 * 65536, 10 * 65536}, 5, {7, 0}};
    DkBmsBox inner{{5 * 65536, 5 * 65536, -10 * 65536}, {15 * 65536, 15 * 65536, 10 * 65536}, 5, {9, 0}};
    // Covers the same ground as wide and comes last, but its kind is 4. If kinds were not told
    // apart, its 3 would win everywhere inside.
    DkBmsBox reverb{{0, 0, -10 * 65536}, {40 * 65536, 40 * 65536, 10 * 65536}, 4, {3, 0}};
    // The order is part of the test: inner follows wide, so 9 replaces 7 where both hold the
    // object.
    m.boxes = {wide, inner, reverb};
    ASSERT_EQ(loadMission(m), 1);
    dcb* player = make(4999, 10, 10);
    dcb* house = make(3000, 30, 30);
    dcb* walker = make(1000, 20, 20);
    ASSERT_TRUE(player && house && walker);
    obj_Player = player;
    walker->missionId = 4;
    ItemDef* houseItem = house->itemDef;
    // The item definition is changed in place, so its number is kept and restored after the rows.
    const int16_t music = houseItem->music;
    houseItem->music = 12;
    struct Row {
        GameVector at;
        bool inHouse;
        int32_t place;
    };
    // At 10, 10 both zones hold the object and the later one gives 9; at 20, 20 just the wide one
    // gives 7. The last two rows put it in the house, whose 12 wins both outside the zones and
    // within them.
    for (const Row& r : {Row{{10 * 65536, 10 * 65536, 0}, false, 9}, Row{{20 * 65536, 20 * 65536, 0}, false, 7},
                         Row{{15 * 65536, 10 * 65536, 0}, false, 7}, // on the inner box's edge: not inside
                         Row{{50 * 65536, 10 * 65536, 0}, false, 0}, Row{{50 * 65536, 10 * 65536, 0}, true, 12},
                         Row{{10 * 65536, 10 * 65536, 0}, true, 12}}) {
        // The player and the walker get the same place, so location and ssnloc must agree.
        for (dcb* o : {player, walker}) {
            o->pos.pos = r.at;
            // Packs the house's slot in pool 2 above bit 20. The 1 below it keeps the word nonzero
            // even for slot 0, as zero means outside.
            o->contact[0] = r.inHouse ? static_cast<uint32_t>(dcb_Index(house) - DCB_POOL_BASE[2]) << 20 | 1 : 0;
        }
        const std::string n = std::to_string(r.place);
        // Each load clears V1 and V2 and runs once, so a 1 cannot be left over from the row
        // before.
        load("IF location " + n + " THEN set V1 1 ENDIF IF ssnloc 4 " + n + " THEN set V2 1 ENDIF");
        EXPECT_EQ(v(1), 1) << n;
        EXPECT_EQ(v(2), 1) << n;
    }
    houseItem->music = music;
}

TEST_F(Script, the_mission_files_are_read_and_a_missing_one_is_skipped)
{
    std::strcpy(game_StartSettings.missionFile, "ridge.bms");
    // The script file takes the mission's name with its own ending. There is no game.wac yet, and
    // that must not count as an error.
    dir.write("ridge.wac", "set V1 4");
    script_Load();
    EXPECT_EQ(v(1), 4);
    EXPECT_STREQ(script_FirstError(), "");
    dir.write("game.wac", "bad");
    script_Load();
    EXPECT_STREQ(script_FirstError(), "game.wac (1) Unexpected 'BAD'");
    // The error in game.wac does not keep the mission's own file from being compiled and run.
    EXPECT_EQ(v(1), 4);
    // Clears the global mission name so that later tests do not pick up ridge.
    game_StartSettings.missionFile[0] = 0;
}

} // namespace
