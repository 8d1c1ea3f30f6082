/*
 * Turns game events into counters and points for a player's slot and team, priced by a table with
 * one row per game type. Start-up fills the table with defaults before score.ini is read over it
 * or written from it. score_Award finds the slot and team, gathers the records an event counts
 * for, and sends them a counter operation and a points operation through score_RecordOp, which
 * clamps the sums and marks changed records. Team zone time enters through score_AwardTeamZone
 * instead, and both award functions copy the team's zone seconds to net_TeamZoneTimes.
 */
#include "net/score.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory/mem.h"
#include "foundation/text/str.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/files.h"
#include "platform/userdata.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

ScoreTable* score_Table = nullptr;
ScoreReport score_Report = {};

namespace {

constexpr char kIniName[] = "score.ini";
// The position is the game type's number; the name is what a GAMETYPE line is matched with.
constexpr const char* kTypeNames[SCORE_GAME_TYPES] = {"DM", "TDM", "COOP", "TKOTH", "KOTH", "SD", "AD", "CTF", "FB"};
// Must keep the order of the SCORE_V_ values: loading and saving use a key's position as its index
// into ScoreRow::value.
constexpr const char* kKeys[SCORE_VALUES] = {
    "CAPTUREDFLAG",    "SAVEDFLAG",         "DESTROYEDTARGET", "DIED",           "SUICIDE",    "FRATRICIDE",
    "ENEMYKILL",       "INTHEZONE",         "TEAMINTHEZONE",   "SHOTFIRED",      "POINTSCORE", "FLAGCARRIERKILLBONUS",
    "DOUBLEKILLBONUS", "HEADSHOTKILLBONUS", "KNIFEKILLBONUS",  "INZONEKILLBONUS"};

// With this row a knife kill on a victim in the zone earns 1 + 2 + 4 = 7 points, and a death takes
// 1 away unless the points are already 0.
constexpr int32_t kKillBonusRow[SCORE_VALUES] = {0, 0, 0, -1, -1, -4, 1, 0, 0, 0, 0, 1, 4, 1, 2, 4};
constexpr int32_t kTeamZoneRow[SCORE_VALUES] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr int32_t kZoneRow[SCORE_VALUES] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int32_t kTargetRow[SCORE_VALUES] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int32_t kFlagRow[SCORE_VALUES] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Types 0 to 2 pay for kills, 3 and 4 for zone time, 5 and 6 for destroyed targets, 7 and 8 for
// captured flags.
constexpr const int32_t* kDefaultRows[SCORE_GAME_TYPES] = {
    kKillBonusRow, kKillBonusRow, kKillBonusRow, kTeamZoneRow, kZoneRow, kTargetRow, kTargetRow, kFlagRow, kFlagRow};

// Tested in the victim's flags, not the killer's.
constexpr uint32_t kDoubleKill = 0x10000000, kHeadshot = 0x8000, kKnife = 0x10000;

bool isFlagId(int32_t id) { return id == 4091 || id == 4093 || id == 4095; }
int32_t itemIdOf(const dcb* o) { return o && o->itemDef ? o->itemDef->id : 0; }
// COOP (2) counts as a team game, so its events reach the team record too.
bool teamGame(int32_t type) { return type != 0 && type != 4 && type != 9; }

// Adds without passing below 0 (or above the counter's range).
bool addClamped(uint32_t& field, int32_t value)
{
    // 64 bits hold every sum of the two ranges: 3 with -5 becomes 0 and reports a change, 0 with
    // -1 stays 0 and reports none.
    int64_t v = static_cast<int64_t>(field) + value;
    if (v < 0)
        v = 0;
    if (v > UINT32_MAX)
        v = UINT32_MAX;
    const bool changed = static_cast<uint32_t>(v) != field;
    field = static_cast<uint32_t>(v);
    return changed;
}

// Null for a number outside the records, which callers treat as having no team.
ServerTeam* teamRecord(int32_t team) { return team >= 0 && team < SERVER_TEAMS ? &server_Teams[team] : nullptr; }

// The zone times that the zone rules read.
void mirrorTeamZone(int32_t team)
{
    // Team 1 goes to entry 0 and team 4 to entry 3; other teams are left out.
    if (team >= 1 && team <= 4)
        net_TeamZoneTimes[team - 1] = static_cast<int32_t>(server_Teams[team].score.zoneSeconds);
}

// Every record an event counts for: the slot's and the team's.
struct Targets {
    // Room for two, with no check in add: an event may add the slot and one team, no more.
    ScoreRecord* rec[2];
    int32_t n;
    void add(ScoreRecord* r)
    {
        if (r)
            rec[n++] = r;
    }
    void op(int32_t code, int32_t value)
    {
        for (int32_t i = 0; i < n; ++i)
            score_RecordOp(rec[i], code, value);
    }
};

// A decimal number of a line, cut into the 32-bit range; not a number gives 0.
int32_t number(const char* text)
{
    errno = 0;
    // strtoll stops at its own limits for longer numbers, so these end at the 32-bit limit of
    // their sign as well.
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The file's lines (LF or CR LF), each cut to the longest line the reader takes.
std::vector<std::string> splitLines(const std::vector<uint8_t>& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    // Goes one step past the last byte so that a final line without LF is kept; an empty file
    // gives one empty line.
    for (size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() > SCORE_INI_LINE)
                line.resize(SCORE_INI_LINE);
            lines.push_back(line);
            line.clear();
            if (i == bytes.size())
                break;
            continue;
        }
        line.push_back(static_cast<char>(bytes[i]));
    }
    return lines;
}

// A line's words; fewer than two (and comment lines) give none.
int32_t words(const std::string& line, std::vector<char>& buf, char** table, int32_t max)
{
    if ((line.size() > 0 && line[0] == '/') || (line.size() > 1 && line[1] == '/'))
        return 0;
    // buf belongs to the caller because the words in table are used after the return; the next
    // line overwrites it.
    buf.assign(line.begin(), line.end());
    buf.push_back(0);
    std::vector<char> text = buf;
    const int32_t n = str_SplitWords(text.data(), buf.data(), table, max);
    return n < 2 ? 0 : n;
}

bool readWhole(const char* file, std::vector<uint8_t>* out)
{
    const int h = plat_FileOpen(file, PLAT_OF_READ);
    if (h < 0)
        return false;
    const int64_t size = plat_FileSize(h);
    // Refuses 64 MiB and more before taking memory. A short read fails as well, so half a file is
    // never parsed.
    bool ok = size >= 0 && size < (64 << 20);
    if (ok) {
        out->resize(static_cast<size_t>(size));
        ok = size == 0 || plat_FileRead(h, out->data(), static_cast<uint32_t>(size)) == size;
    }
    plat_FileClose(h);
    return ok;
}

// How many plain files answer to the name (0, 1, or more with other spellings).
int32_t plainFiles(const char* name, bool* other)
{
    *other = false;
    PlatFindData d{};
    const int search = plat_FindFirst(name, &d);
    if (search < 0)
        return 0;
    int32_t n = 0;
    do {
        if (d.isFolder)
            *other = true;
        else
            ++n;
    } while (plat_FindNext(search, &d));
    plat_FindClose(search);
    return n;
}

} // namespace

// The value counts for operations 5, 11 and 12 only; callers pass 0 for the others.
int32_t score_RecordOp(ScoreRecord* r, int32_t op, int32_t value)
{
    if (!r || op < 1 || op > 12)
        return -1;
    bool changed = false;
    switch (op) {
    case 1:
        changed = addClamped(r->suicides, 1);
        break;
    case 2:
        changed = addClamped(r->friendlyKills, 1);
        break;
    case 3:
        changed = addClamped(r->enemyKills, 1);
        break;
    case 4:
        changed = addClamped(r->deaths, 1);
        break;
    case 5:
        changed = addClamped(r->zoneSeconds, value);
        break;
    case 6:
        // Has to be taken before the field is zeroed; clearing a time that is already 0 is no
        // change.
        changed = r->zoneSeconds != 0;
        r->zoneSeconds = 0;
        break;
    case 7:
        changed = addClamped(r->flagsCaptured, 1);
        break;
    case 8:
        changed = addClamped(r->flagsSaved, 1);
        break;
    case 9:
        changed = addClamped(r->targetsDestroyed, 1);
        break;
    case 10:
        changed = addClamped(r->shotsFired, 1);
        break;
    case 11:
        changed = addClamped(r->points, value);
        break;
    default:
        changed = addClamped(r->hitValue, value);
        break;
    }
    // The flag is only raised here, never lowered: adding 0 points leaves it as it was.
    if (changed)
        r->changed = 1;
    return 0;
}

void score_ClearRecord(ScoreRecord* r)
{
    // The changed flag goes to 0 with the counters, so a clear by itself asks for no score update.
    if (r)
        *r = ScoreRecord{};
}

void score_MakeDefaults(ScoreTable* t)
{
    std::memset(t, 0, sizeof *t);
    for (int32_t i = 0; i < SCORE_GAME_TYPES; ++i) {
        str_CopyN(t->row[i].name, kTypeNames[i], sizeof t->row[i].name);
        std::memcpy(t->row[i].value, kDefaultRows[i], sizeof t->row[i].value);
    }
}

int32_t score_Init()
{
    score_Shutdown();
    score_Table = static_cast<ScoreTable*>(mem_GetMemEx(sizeof(ScoreTable), 4, 0, "Score Table"));
    if (!score_Table)
        return -1;
    // The defaults come first, so a key or game type that the file lacks keeps its default, as
    // does the whole table when loading fails. A failed read or write of the file still gives 0.
    score_MakeDefaults(score_Table);
    bool other = false;
    const int32_t n = plainFiles(kIniName, &other);
    if (n == 1 && !other)
        score_LoadIni(kIniName);
    else if (n == 0 && !other)
        score_SaveIni(score_Table, kIniName);
    // Two spellings or a folder of that name: neither is read nor written over.
    return 0;
}

void score_Shutdown()
{
    if (score_Table)
        mem_FreeMem(score_Table);
    score_Table = nullptr;
}

int32_t score_LoadIni(const char* file)
{
    std::vector<uint8_t> bytes;
    if (!score_Table || !file || !readWhole(file, &bytes))
        return -1;
    const std::vector<std::string> lines = splitLines(bytes);
    std::vector<char> buf;
    char* w[64];

    int32_t version = 0;
    // The version gets a pass of its own so that a refused file changes nothing. The last VERSION
    // line counts; without one the version stays 0 and is refused.
    for (const std::string& line : lines)
        if (words(line, buf, w, 64) && str_EqualNoCase(w[0], "VERSION"))
            version = number(w[1]);
    if (version != 1)
        return -2;

    // Keys apply to the latest GAMETYPE line: after TDM, "ENEMYKILL 3" sets value[6] of row 1.
    // Keys before the first such line are skipped.
    ScoreRow* row = nullptr;
    for (const std::string& line : lines) {
        // Past this test there are at least two words, so w[1] can be read.
        if (!words(line, buf, w, 64))
            continue;
        if (str_EqualNoCase(w[0], "GAMETYPE")) {
            // Reset first, so that the keys of an unknown game type are skipped and do not land in
            // the previous type's row.
            row = nullptr;
            for (ScoreRow& r : score_Table->row)
                if (str_EqualNoCase(r.name, w[1]))
                    row = &r;
            continue;
        }
        if (!row)
            continue;
        for (int32_t k = 0; k < SCORE_VALUES; ++k)
            if (str_EqualNoCase(w[0], kKeys[k]))
                row->value[k] = number(w[1]);
    }
    return 0;
}

int32_t score_SaveIni(const ScoreTable* t, const char* file)
{
    if (!t || !file)
        return -1;
    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\r\n"; };
    line("//---------------------------------------------------");
    line("// Quorvex Score INI file");
    line("//---------------------------------------------------");
    line("");
    line("VERSION 1");
    line("");
    for (const ScoreRow& r : t->row) {
        line("");
        line("");
        // The length is bounded because a name that fills all 16 bytes has no terminator.
        line(std::string("GAMETYPE \"") + std::string(r.name, strnlen(r.name, sizeof r.name)) + "\"");
        line("");
        for (int32_t k = 0; k < SCORE_VALUES; ++k)
            line(std::string(kKeys[k]) + " " + std::to_string(r.value[k]));
    }
    char path[1024];
    // A new file goes into the folder the name resolves to; the working folder otherwise.
    if (!plat_ResolvePath(file, path, sizeof path))
        str_CopyN(path, file, sizeof path);
    return plat_WriteFileReplace(path, s.data(), static_cast<uint32_t>(s.size()), 0644) == 0 ? 0 : -1;
}

int32_t score_Award(int32_t type, dcb* obj, int32_t event, dcb* other, int32_t value)
{
    if (type < 0 || type >= SCORE_GAME_TYPES || !score_Table || event < 1 || event > 9)
        return -1;
    if (!obj)
        return 0;
    const int32_t* v = score_Table->row[type].value;
    // An object without a slot can still score for its team; in a game without teams only the slot
    // is left.
    ClientSlot* slot = (obj->flags & DCB_NETPLAYER) ? server_FindClient(obj) : nullptr;
    ServerTeam* team = teamGame(type) ? teamRecord(obj->team) : nullptr;
    Targets t{};
    t.add(slot ? &slot->score : nullptr);

    switch (event) {
    case SCORE_FLAG_CAPTURED: {
        // The team credited is the one the captured flag's colour stands against.
        const int32_t id = itemIdOf(other);
        // Taking flag 4091 credits team 2 whatever team the player is in, while 4095 credits the
        // player's own. With any other id only the slot scores.
        ServerTeam* credited = nullptr;
        if (teamGame(type)) {
            if (id == 4091)
                credited = teamRecord(2);
            else if (id == 4093)
                credited = teamRecord(1);
            else if (id == 4095)
                credited = team;
        }
        t.add(credited ? &credited->score : nullptr);
        t.op(7, 0);
        t.op(11, v[SCORE_V_CAPTURED_FLAG]);
        break;
    }
    case SCORE_FLAG_SAVED:
        t.add(team ? &team->score : nullptr);
        t.op(8, 0);
        t.op(11, v[SCORE_V_SAVED_FLAG]);
        break;
    case SCORE_TARGET_DESTROYED:
        t.add(team ? &team->score : nullptr);
        t.op(9, 0);
        t.op(11, v[SCORE_V_DESTROYED_TARGET]);
        break;
    case SCORE_SHOT_FIRED:
        t.add(team ? &team->score : nullptr);
        t.op(10, 0);
        t.op(11, v[SCORE_V_SHOT_FIRED]);
        break;
    case SCORE_HIT: {
        if (!other || !other->itemDef)
            break;
        const int32_t worth = other->itemDef->score;
        t.add(team ? &team->score : nullptr);
        // An item worth 10 with POINTSCORE 2 adds 10 to the hit value and 20 to the points. The
        // default rows have 0 there, so only the hit value grows.
        t.op(12, worth);
        t.op(11, worth * v[SCORE_V_POINT_SCORE]);
        break;
    }
    case SCORE_DIED:
        t.add(team ? &team->score : nullptr);
        t.op(4, 0);
        t.op(11, v[SCORE_V_DIED]);
        break;
    case SCORE_KILL: {
        // A victim that is no player with a slot leaves all records alone. The victim's own death
        // is not counted here but by SCORE_DIED.
        if (!other || !(other->flags & DCB_NETPLAYER))
            break;
        ClientSlot* victimSlot = server_FindClient(other);
        if (!victimSlot)
            break;
        t.add(team ? &team->score : nullptr);
        // Without teams both pointers are null and would compare equal, so the fratricide branch
        // also asks for a team; otherwise each such kill would be fratricide.
        const ServerTeam* victimTeam = teamGame(type) ? teamRecord(other->team) : nullptr;
        // Comes before the team comparison, which a suicide would also pass.
        if (obj == other) {
            t.op(1, 0);
            t.op(11, v[SCORE_V_SUICIDE]);
        } else if (team && team == victimTeam) {
            t.op(2, 0);
            t.op(11, v[SCORE_V_FRATRICIDE]);
        } else {
            // Bonuses add up: in the default kill row a headshot on a flag carrier pays 1 + 1 + 1
            // = 3, yet counts as one enemy kill.
            int32_t points = v[SCORE_V_ENEMY_KILL];
            if (isFlagId(itemIdOf(other->carried)))
                points += v[SCORE_V_FLAG_CARRIER_KILL];
            if (other->flags & kDoubleKill)
                points += v[SCORE_V_DOUBLE_KILL];
            if (other->flags & kHeadshot)
                points += v[SCORE_V_HEADSHOT_KILL];
            if (other->flags & kKnife)
                points += v[SCORE_V_KNIFE_KILL];
            if (victimSlot->inZone)
                points += v[SCORE_V_IN_ZONE_KILL];
            t.op(3, 0);
            t.op(11, points);
        }
        break;
    }
    case SCORE_IN_ZONE:
        // Only the slot's record takes this time; the team's grows through score_AwardTeamZone.
        t.op(5, value);
        t.op(11, v[SCORE_V_IN_THE_ZONE] * value);
        if (slot)
            slot->zoneTime = static_cast<int32_t>(slot->score.zoneSeconds);
        break;
    default:
        break;
    }
    // The distance from the start of the array gives back the team's number.
    if (team)
        mirrorTeamZone(static_cast<int32_t>(team - server_Teams));
    return 0;
}

int32_t score_AwardTeamZone(int32_t type, int32_t team, int32_t operation, int32_t value)
{
    ServerTeam* t = teamRecord(team);
    if (!score_Table || type < 0 || type >= SCORE_GAME_TYPES || !teamGame(type) || operation != 1 || !t)
        return -1;
    // In type 3 with default values, 5 seconds add 5 to the zone seconds and 5 to the points. The
    // mirror follows so that it copies the new total.
    score_RecordOp(&t->score, 5, value);
    score_RecordOp(&t->score, 11, value * score_Table->row[type].value[SCORE_V_TEAM_IN_THE_ZONE]);
    mirrorTeamZone(team);
    return 0;
}

int32_t score_GetDisplayed(const ScoreRecord* r, int32_t type)
{
    if (!r)
        return 0;
    // Apart from COOP the ranking reads counters, not points, so other values in score.ini do not
    // alter it. Type 9 is answered although the table has no row for it.
    switch (type) {
    case 0:
    case 1:
        return static_cast<int32_t>(r->enemyKills);
    case 2:
        return static_cast<int32_t>(r->points);
    case 3:
    case 4:
        return static_cast<int32_t>(r->zoneSeconds);
    case 5:
    case 6:
        return static_cast<int32_t>(r->targetsDestroyed);
    case 7:
    case 8:
    case 9:
        return static_cast<int32_t>(r->flagsCaptured);
    default:
        return 0;
    }
}
