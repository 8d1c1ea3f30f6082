// Scoring: the default table, "score.ini" written when missing and read back with
// its rules, the record operations and the points of score events.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "net/score.h"
#include "net/server.h"
#include "net/tests/net_world.h"
#include "tools/datakit/scoreini.h"

namespace {

using nettest::kSoldier;

// Binary mode keeps the line ends as the test wrote them, so CR LF and a lone LF reach the parser
// unchanged on every platform. An existing file of that name is replaced.
void writeText(const char* name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary);
    out << text;
}

class Score : public nettest::NetWorld {
protected:
    // googletest runs this after a failed ASSERT too, so the score table is released before the
    // world beneath it in that case as well.
    void TearDown() override
    {
        score_Shutdown();
        nettest::NetWorld::TearDown();
    }
};

struct DefaultRow {
    int32_t type;
    const char* name;
    int32_t value[16];
};
// The type doubles as the row index in score_Table, and the position in value is the SCORE_V_
// index. The tests below also take their expected untouched values from here.
const DefaultRow kDefaults[] = {
    {0, "DM", {0, 0, 0, -1, -1, -4, 1, 0, 0, 0, 0, 1, 4, 1, 2, 4}},
    {1, "TDM", {0, 0, 0, -1, -1, -4, 1, 0, 0, 0, 0, 1, 4, 1, 2, 4}},
    {2, "COOP", {0, 0, 0, -1, -1, -4, 1, 0, 0, 0, 0, 1, 4, 1, 2, 4}},
    {3, "TKOTH", {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {4, "KOTH", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {5, "SD", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {6, "AD", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {7, "CTF", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {8, "FB", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST_F(Score, init_without_a_file_keeps_the_defaults_and_writes_them_to_score_ini)
{
    // A score.ini left by another test would be loaded in place of the defaults.
    std::remove("score.ini");
    ASSERT_EQ(score_Init(), 0);
    for (const DefaultRow& d : kDefaults) {
        EXPECT_STREQ(score_Table->row[d.type].name, d.name);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(score_Table->row[d.type].value[i], d.value[i]) << d.name << " " << i;
    }
    const std::string text = nettest::fileText("score.ini");
    // rfind with position 0 can match at the very start alone, so this asks whether the text
    // begins with the rule line.
    EXPECT_EQ(text.rfind("//---------------------------------------------------\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nVERSION 1\r\n\r\n\r\n\r\nGAMETYPE \"DM\"\r\n\r\nCAPTUREDFLAG 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("GAMETYPE \"FB\"\r\n\r\nCAPTUREDFLAG 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("FRATRICIDE -4\r\n"), std::string::npos);
    // Read back: the same table.
    score_Table->row[1].value[SCORE_V_SUICIDE] = 99;
    // The 99 set just before must be overwritten by the -1 in the written file, which proves that
    // loading really stores values.
    EXPECT_EQ(score_LoadIni("score.ini"), 0);
    EXPECT_EQ(score_Table->row[1].value[SCORE_V_SUICIDE], -1);
}

TEST_F(Score, a_file_s_rules_select_rows_and_skip_comments_and_strays)
{
    writeText("score.ini",
              "VERSION 1\r\n"
              "ENEMYKILL 50\r\n"     // before any row: nothing
              "GAMETYPE \"ctf\"\r\n" // lower case selects CTF
              "capturedflag 7\r\n"
              "x/ENEMYKILL 8\r\n" // a slash second: a comment
              "NOSUCHKEY 9\r\n"
              "GAMETYPE \"NONE\"\r\n" // an unknown row selects none
              "ENEMYKILL 60\n"        // LF alone ends a line too
              "GAMETYPE DM\n"
              "SUICIDE -3\n");
    ASSERT_EQ(score_Init(), 0);
    EXPECT_EQ(score_Table->row[7].value[SCORE_V_CAPTURED_FLAG], 7);
    // CTF keeps its 0 although two ENEMYKILL lines follow its row: the 8 is commented out, and the
    // 60 comes after the unknown row has ended the CTF selection.
    EXPECT_EQ(score_Table->row[7].value[SCORE_V_ENEMY_KILL], 0);
    for (const DefaultRow& d : kDefaults) {
        if (d.type != 7 && d.type != 0) {
            EXPECT_EQ(score_Table->row[d.type].value[SCORE_V_ENEMY_KILL], d.value[SCORE_V_ENEMY_KILL]) << d.name;
        }
    }
    EXPECT_EQ(score_Table->row[0].value[SCORE_V_SUICIDE], -3);
    // The 50 and the 60 both stand before the DM row is selected, so the default of 1 remains.
    EXPECT_EQ(score_Table->row[0].value[SCORE_V_ENEMY_KILL], 1);
}

TEST_F(Score, a_file_of_another_version_changes_nothing)
{
    writeText("score.ini", "VERSION 2\r\nGAMETYPE DM\r\nSUICIDE -9\r\n");
    ASSERT_EQ(score_Init(), 0);
    EXPECT_EQ(score_Table->row[0].value[SCORE_V_SUICIDE], -1);
    // Loading a missing file by name fails, whereas score_Init returns 0 without one and writes
    // it.
    EXPECT_EQ(score_LoadIni("missing.ini"), -1);
}

TEST_F(Score, the_sample_set_s_file_reads_back)
{
    const std::vector<DkScoreRow> rows = dkscore_SampleRows();
    writeText("score.ini", dkscore_Write(rows));
    ASSERT_EQ(score_Init(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_STREQ(score_Table->row[r].name, rows[r].name);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(score_Table->row[r].value[i], rows[r].value[i]) << rows[r].name << " " << i;
    }
}

struct OpCase {
    int32_t op, value;
    // A pointer to member lets one test body set and read whichever counter the case names.
    uint32_t ScoreRecord::*field;
    uint32_t start, want;
    int32_t result;
};
class RecordOp : public ::testing::TestWithParam<OpCase> {};
TEST_P(RecordOp, changes_its_counter_and_never_goes_below_0)
{
    const OpCase& k = GetParam();
    ScoreRecord r{};
    r.*k.field = k.start;
    EXPECT_EQ(score_RecordOp(&r, k.op, k.value), k.result);
    EXPECT_EQ(r.*k.field, k.want);
    // The changed mark is expected when the operation succeeded and the counter moved. Taking 20
    // from 5 stops at 0 and still counts as a change, while a refused code leaves the mark at 0.
    EXPECT_EQ(r.changed, k.result == 0 && k.want != k.start ? 1u : 0u);
}
// Codes 1, 3 and 10 add one even with a value of 0. Codes 5, 11 and 12 add the value, so 5 + 10
// gives 15 and 2 - 3 stops at 0. Code 6 clears. Codes 0 and 13 lie just outside the range and
// return -1.
INSTANTIATE_TEST_SUITE_P(
    Codes, RecordOp,
    ::testing::Values(OpCase{1, 0, &ScoreRecord::suicides, 0, 1, 0}, OpCase{3, 0, &ScoreRecord::enemyKills, 4, 5, 0},
                      OpCase{5, 10, &ScoreRecord::zoneSeconds, 5, 15, 0},
                      OpCase{5, -20, &ScoreRecord::zoneSeconds, 5, 0, 0},
                      OpCase{6, 0, &ScoreRecord::zoneSeconds, 5, 0, 0},
                      OpCase{10, 0, &ScoreRecord::shotsFired, 0, 1, 0}, OpCase{11, -3, &ScoreRecord::points, 2, 0, 0},
                      OpCase{12, 7, &ScoreRecord::hitValue, 1, 8, 0}, OpCase{0, 1, &ScoreRecord::points, 2, 2, -1},
                      OpCase{13, 1, &ScoreRecord::points, 2, 2, -1}));

TEST_F(Score, a_suicide_and_a_team_kill_in_team_deathmatch)
{
    host(1);
    ASSERT_EQ(score_Init(), 0);
    ClientSlot& a = inGame(1, 1);
    ClientSlot& b = inGame(2, 1);
    for (ClientSlot* s : {&a, &b}) {
        s->player = make(kSoldier);
        s->player->flags |= DCB_NETPLAYER;
        s->player->team = 1;
    }
    // Starting at 10 leaves room to see each deduction before the floor at 0 hides it.
    a.score.points = 10;
    server_Teams[1].score = ScoreRecord{};
    server_Teams[1].score.points = 10;
    // Shooter and victim are the same body, which makes the kill a suicide worth -1: 10 becomes 9.
    EXPECT_EQ(score_Award(1, a.player, SCORE_KILL, a.player, 0), 0);
    EXPECT_EQ(a.score.suicides, 1u);
    EXPECT_EQ(a.score.points, 9u);
    // Both players are on team 1, so each kill of b costs 4: 9, 5, 1, and then 0 where the sum
    // would be -3. The team's own record counts the kill too.
    EXPECT_EQ(score_Award(1, a.player, SCORE_KILL, b.player, 0), 0);
    EXPECT_EQ(a.score.friendlyKills, 1u);
    EXPECT_EQ(a.score.points, 5u);
    EXPECT_EQ(server_Teams[1].score.friendlyKills, 1u);
    EXPECT_EQ(score_Award(1, a.player, SCORE_KILL, b.player, 0), 0);
    EXPECT_EQ(a.score.points, 1u);
    EXPECT_EQ(score_Award(1, a.player, SCORE_KILL, b.player, 0), 0);
    EXPECT_EQ(a.score.points, 0u); // never below 0
    // The last two awards are refused, one for a game type without a row and one for an event code
    // out of range.
    EXPECT_EQ(score_Award(9, a.player, SCORE_KILL, b.player, 0), -1);
    EXPECT_EQ(score_Award(1, a.player, 10, b.player, 0), -1);
}

struct Displayed {
    int32_t type;
    uint32_t want;
};
class ScoreDisplayed : public ::testing::TestWithParam<Displayed> {};
TEST_P(ScoreDisplayed, is_the_counter_the_game_type_ranks_by)
{
    // Each counter holds a different number, so the returned value tells which one was read.
    ScoreRecord r{};
    r.enemyKills = 1;
    r.points = 2;
    r.zoneSeconds = 3;
    r.targetsDestroyed = 4;
    r.flagsCaptured = 5;
    EXPECT_EQ(score_GetDisplayed(&r, GetParam().type), static_cast<int32_t>(GetParam().want));
}
// Type 9 still shows captured flags although score_Award refuses it; type 10 falls through to 0.
INSTANTIATE_TEST_SUITE_P(Types, ScoreDisplayed,
                         ::testing::Values(Displayed{0, 1}, Displayed{1, 1}, Displayed{2, 2}, Displayed{3, 3},
                                           Displayed{4, 3}, Displayed{5, 4}, Displayed{6, 4}, Displayed{7, 5},
                                           Displayed{8, 5}, Displayed{9, 5}, Displayed{10, 0}));

} // namespace
