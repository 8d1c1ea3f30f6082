// The client's handlers of server messages. Each reads its payload through the message
// catalogue, which bounds every count, text and object index by its table and by the
// payload; a malformed payload is dropped whole. On the hosting machine the handlers that
// change the world return at once: the server already changed it.
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/math/fixmath.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/client_world.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/roster.h"
#include "net/server.h"
#include "net/server_check.h"
#include "platform/clock.h"
#include "render/models/model.h"
#include "ui/hud/overlay.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/classes/mount.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/weapons/charattr.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xFFAFAFAFu, kRed = 0xFFFF0000u, kBlue = 0xFF00AFFFu,
                   kYellow = 0xFFFFFF00u, kCyan = 0xFF008CEEu, kStandard = 0xFFFFFFFFu;
// onChat picks from this by message kind: entry 0 for kinds 1, 4 and 5, entry 1 for kind 2, entry
// 2 for kind 3.
constexpr uint32_t kChatColour[3] = {0xFF00FF00u, 0xFFFFFF00u, 0xFF00AFFFu};

bool hosting() { return net_OwnsSimulation != 0; }

// Sends a message on the type number its own struct carries, so the struct and the number cannot
// drift apart. The buffer holds the largest payload, and the length that gmsg_Write returns goes
// straight to client_Send.
template <class T> void ask(const T& m)
{
    uint8_t buf[NETMSG_MAX_PAYLOAD];
    client_Send(T::kType, 1, -1, buf, gmsg_Write(buf, sizeof buf, m));
}
// The slot is narrowed to one byte, so callers pass a slot below CLIENT_SLOTS. The answer arrives
// in onRosterRow.
void askRow(int32_t slot)
{
    CmRosterAsk m{};
    m.slot = static_cast<uint8_t>(slot);
    m.mask = 7;
    ask(m);
}
// The stage moves upward alone: settings or names that arrive again later cannot set a further
// loading stage back.
void raiseStage(uint32_t stage)
{
    if (client_State.loadingStage < stage)
        client_State.loadingStage = stage;
}
// Limits the index to 0 to 255 but does not ask for an item, so the record may be an empty one.
// client_ExpandNames tests the item itself before it uses the name.
dcb* person(int32_t index) { return index >= 0 && index < 256 ? dcb_FromIndex(index) : nullptr; }
// Null for a record without an item, so a message about an object that is already gone here falls
// through its caller's null test.
dcb* object(int32_t index)
{
    dcb* o = dcb_FromIndex(index);
    return o && o->item ? o : nullptr;
}

// Declares a zeroed m and leaves the enclosing handler when the payload does not parse. It relies
// on the parameter names p and n, and it stands before the first change of state, so a bad payload
// leaves nothing half written.
#define READ(T)                                                                                                        \
    T m{};                                                                                                             \
    if (gmsg_Read(p, n, &m) != 0)                                                                                      \
    return

void onSettings(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmSettings);
    ClientGameSettings& s = client_Settings;
    std::memcpy(s.mission, m.mission, sizeof s.mission);
    std::memcpy(s.mission2, m.mission2, sizeof s.mission2);
    // The copies take the whole arrays, so byte 31 is set to zero to end the text even when the
    // payload filled every byte.
    s.mission[31] = s.mission2[31] = 0;
    s.timeLimit = m.timeLimit;
    s.kothLimit = m.kothLimit;
    s.maxPlayers = m.maxPlayers;
    s.replay = m.replay;
    s.gameType = m.gameType;
    s.maxTeamLives = m.maxTeamLives;
    s.maxKills = m.maxKills;
    s.timeout = m.timeout;
    s.startDelay = m.startDelay;
    s.destroyBuildings = m.destroyBuildings;
    s.deathMessages = m.deathMessages;
    s.attribOptions = m.attribOptions;
    std::memcpy(s.allow, m.allow, sizeof s.allow);
    s.difficulty = m.difficulty;
    // These globals repeat part of the settings for code that does not look at client_Settings:
    // flagKey and onCanned, for instance, choose text and colour by net_GameType.
    net_GameType = static_cast<int32_t>(m.gameType);
    net_Difficulty = m.difficulty;
    game_StartSettings.optionWord = m.attribOptions;
    // A joining machine plays the server's mission: its start reads that file's header and
    // texts from its own data (and would read none, clearing the header, without the name).
    if (!hosting())
        std::snprintf(game_StartSettings.missionFile, sizeof game_StartSettings.missionFile, "%s", s.mission);
    // onNames raises the same stage, so the two messages may come in either order.
    raiseStage(1);
}

// bms_ParseHeader is given no length, so the message's byte array must be exactly as long as a
// header. A change to either size stops the build here.
static_assert(static_cast<uint32_t>(GMSG_MISSION_HEADER) == BMS_HEADER_SIZE);

// The server's mission header over the local one: the joining machine builds its terrain
// from it before the world arrives. The host's header is the server's already.
void onMissionHeader(ClientSlot*, const uint8_t* p, int32_t n)
{
    if (hosting())
        return;
    READ(SmMissionHeader);
    bms_ParseHeader(m.bytes, &bms_Header);
    // The variant comes from the header just parsed, so this has to follow bms_ParseHeader.
    model_SetPartVariant(bms_Header.camo);
}

void onStatus(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmStatus);
    client_State.hitPoints = m.hitPoints;
    client_State.mana = m.mana;
    client_State.status[0] = m.t1;
    client_State.status[1] = m.t2;
    client_State.status[2] = m.t3;
    // The cast to 16 signed bits makes 65535 into -1 before it is stored. Unlike onTimeLeft, this
    // handler leaves timeLeftKnown as it was.
    client_State.timeLeft = static_cast<int16_t>(m.timeLeft);
}

// The arrival is the whole message; a payload would be ignored.
void onGoOn(ClientSlot*, const uint8_t*, int32_t) { client_State.goOn = 1; }

void onRemove(ClientSlot*, const uint8_t* p, int32_t n)
{
    if (hosting())
        return;
    READ(SmRemove);
    if (dcb* o = object(m.index))
        dcb_Free(o);
}

void onDestroyed(ClientSlot*, const uint8_t* p, int32_t n)
{
    if (hosting())
        return;
    READ(SmDestroyed);
    client_KillObject(m.index, 0, 0);
}

} // namespace

// Removes each byte 7 and the up to two hexadecimal digits behind it.
void client_StripChatCodes(char* text)
{
    if (!text)
        return;
    // The text is rewritten in place. The write position cannot overtake the read position,
    // because each step writes at most one byte for each byte read.
    char* out = text;
    for (const char* in = text; *in;) {
        if (*in != 7) {
            *out++ = *in++;
            continue;
        }
        ++in;
        // Stops at the first character that is no hexadecimal digit and at the end of the text.
        // Byte 7 before "4Go" takes the 4 and leaves "Go"; before "Bed" it takes "Be" and leaves
        // "d", since digits and letters of the text look alike here.
        for (int k = 0; k < 2 && *in && str_HexDigit(*in) >= 0; ++k)
            ++in;
    }
    *out = 0;
}

namespace {
void onChat(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmChat);
    // The codes go before the kind is looked at, so no branch below can show them.
    client_StripChatCodes(m.text);
    switch (m.kind) {
    case 0:
    case 7:
        msg_AddLine(m.text, kStandard);
        break;
    case 1:
    case 4:
    case 5:
        msg_AddChatLine(m.text, static_cast<int32_t>(kChatColour[0]));
        break;
    case 2:
        msg_AddChatLine(m.text, static_cast<int32_t>(kChatColour[1]));
        break;
    case 3:
        msg_AddChatLine(m.text, static_cast<int32_t>(kChatColour[2]));
        break;
    default:
        msg_AddLine(m.text, 255);
        break;
    }
}

// Rebuilds the kill list and the team list from empty on each message. Names do not travel with
// the scores: they come from the roster, which must know the slot before its row can be shown.
void onScoreBoard(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmScoreBoard);
    ClientNetState& c = client_State;
    c.boardFlags = m.flags;
    c.killCount = 0;
    for (int32_t i = 0; i < m.rows && i < CLIENT_KILL_ROWS; ++i) {
        const SmBoardRow& r = m.row[i];
        RosterRow* row = roster_Get(client_Roster, r.slot);
        if (!row) {
            // An unknown slot is left off this board and its roster row is asked for, so a later
            // board can show it. A slot beyond the table is skipped without asking.
            if (r.slot < CLIENT_SLOTS)
                askRow(r.slot);
            continue;
        }
        // The count grows for kept rows alone, so the list has no gaps, and it cannot pass the
        // loop index that is held below CLIENT_KILL_ROWS.
        ClientKillRow& k = c.kills[c.killCount++];
        client_RowName(k.name, sizeof k.name, row->clan, row->name);
        k.score = r.score;
        k.counter = r.counter;
        k.object = k.object2 = static_cast<uint16_t>(r.index);
    }
    c.teamCount = 0;
    // The field holds the number of teams less one, hence the <=: a value of 1 copies teams 0 and
    // 1, a value of 0 copies one team.
    for (int32_t i = 0; i <= m.teamsLess1 && i < CLIENT_TEAMS; ++i)
        c.teams[c.teamCount++] = {m.team[i].a, m.team[i].b, m.team[i].c, m.team[i].d};
}

void onReadyTick(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmReadyTick);
    // Kept for later: onClientEntered and onRemovedList send it back as the position in their
    // requests for removed objects.
    client_State.startValue = m.tick;
}
void onStart(ClientSlot*, const uint8_t* p, int32_t n)
{
    // Nothing is taken from m, but the payload still has to parse before the flag is set.
    READ(SmStart);
    client_State.startFlag = 1;
}
void onDelay(ClientSlot*, const uint8_t* p, int32_t n)
{
    if (hosting())
        return;
    READ(SmDelay);
    client_State.delayMs = m.ms;
}
void onAttribOptions(ClientSlot*, const uint8_t* p, int32_t n)
{
    if (hosting())
        return;
    READ(SmAttribOptions);
    // Overwrites the same word that onSettings stored, so whichever message came last counts.
    game_StartSettings.optionWord = m.word;
}

void onReport(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmReport);
    ClientNetState& c = client_State;
    // Set before the test for a local player, so a joining machine without one still learns that
    // the game has ended.
    if (!hosting())
        c.gameEnded = 1;
    if (!net_LocalPlayerExists)
        return;
    c.winner = m.winningTeam;
    c.localTeam = static_cast<int8_t>(obj_Player ? obj_Player->team : 0);
    c.reportCount = 0;
    // Stays -1 when no row belongs to the local player.
    c.reportOwnRow = -1;
    for (int32_t i = 0; i < m.count && i < CLIENT_REPORT_ROWS; ++i) {
        const SmReportRow& r = m.row[i];
        ClientReportRow& o = c.report[c.reportCount];
        client_RowName(o.name, sizeof o.name, r.clan, r.name);
        o.team = r.team;
        o.score = r.score;
        o.points = r.points;
        o.kills = r.kills;
        o.deaths = r.deaths;
        o.flagsSaved = r.flagsSaved;
        // obj_Player is tested first because object() can return null too; two nulls would compare
        // equal and mark a stranger's row as the player's own.
        if (obj_Player && object(r.index) == obj_Player)
            c.reportOwnRow = c.reportCount;
        ++c.reportCount;
    }
    // Comes last, when the winner, the local team and all rows are in place.
    client_WriteScores();
}

struct Canned {
    uint8_t first, last;
    const char* key;  // "%02i" takes the code's offset from first plus base
    int8_t base;      // -1: the same key for every code
    uint8_t persons;  // 0, 1 (A), 2 (A, B)
    // The value 2, used for codes 32 to 34, is shown under the same condition as 0 but keeps the
    // row's colour instead of turning grey for others.
    uint8_t audience; // 0 own white, others grey when all shown; 1 everyone
    uint32_t colour;
};
// clang-format off
const Canned kCanned[] = {
    {1, 3, "STRCND%02i", 1, 1, 0, kWhite},      {4, 6, "STRCND%02i", 4, 2, 0, kWhite},
    {7, 9, "STRCND07", -1, 2, 1, kWhite},       {10, 12, "STRCND08", -1, 2, 0, kWhite},
    {13, 13, "STRCND09", -1, 2, 0, kWhite},     {14, 14, "STRCND10", -1, 2, 0, kWhite},
    {15, 15, "STRCND11", -1, 2, 0, kWhite},     {16, 18, "STRCND12", -1, 1, 1, kStandard},
    {22, 22, "STRCND19", -1, 1, 0, kWhite},     {23, 23, "STRCND21", -1, 1, 0, kWhite},
    {24, 24, "STRCND22", -1, 2, 0, kWhite},     {25, 25, "STRCND28", -1, 1, 0, kWhite},
    {26, 26, "STRCND29", -1, 1, 0, kWhite},     {27, 27, "STRCND33", -1, 1, 1, kWhite},
    {28, 28, "STRCND34", -1, 1, 1, kWhite},     {29, 29, "STRCND31", -1, 1, 1, kWhite},
    {30, 30, "STRCND32", -1, 1, 1, kWhite},     {31, 31, "STRCND35", -1, 0, 1, kWhite},
    {32, 34, "STRCND%02i", 36, 2, 2, kYellow},  {35, 37, "STRCND%02i", 39, 0, 1, kWhite},
    {38, 39, "STRCND%02i", 42, 2, 1, kCyan},    {40, 40, "STRCND44", -1, 0, 1, kRed},
    {41, 41, "STRCND_PSP_BLUEWARNING", -1, 0, 1, kBlue}, {42, 42, "STRCND_PSP_REDWARNING", -1, 0, 1, kRed},
    {43, 43, "STRCND_PSP_BLUETAKEN", -1, 0, 1, kBlue},   {44, 44, "STRCND_PSP_REDTAKEN", -1, 0, 1, kRed},
};
// clang-format on

const char* flagKey(int32_t code, int32_t team)
{
    // Code 19 has a text for each of the teams 1 to 4. Any other team, such as the 0 passed for a
    // missing person, gives null, and onCanned then shows nothing.
    if (code == 19)
        return team == 2 ? "STRCND13"
            : team == 1  ? "STRCND14"
            : team == 3  ? "STRCND25"
            : team == 4  ? "STRCND26"
                         : nullptr;
    if (code == 20) {
        // In this game type one text serves every team; onCanned tells the teams apart by colour
        // instead.
        if (net_GameType == 8)
            return "STRCND27";
        return team == 2 ? "STRCND15" : team == 1 ? "STRCND16" : nullptr;
    }
    // Reached for code 21, the last of the three codes that onCanned passes in.
    return team == 2 ? "STRCND17" : team == 1 ? "STRCND18" : nullptr;
}
} // namespace

// Copies text to out with $A and $B replaced by the names of a and b. size counts the closing
// zero, so at most size - 1 characters are written and longer text is cut. A null text gives an
// empty line. Inserted names are not scanned again, so a name that contains "$B" stays as it is.
void client_ExpandNames(char* out, int32_t size, const char* text, const dcb* a, const dcb* b)
{
    if (!out || size <= 0)
        return;
    int32_t k = 0;
    for (const char* t = text ? text : ""; *t && k + 1 < size; ++t) {
        if (t[0] == '$' && (t[1] == 'A' || t[1] == 'B')) {
            const dcb* who = t[1] == 'A' ? a : b;
            const char* name = who && who->item ? who->name : text_GetLocalized("Client", "STRCLI01");
            // Takes 16 characters of a name at most, and stops earlier at its end or when the line
            // is full.
            for (int32_t i = 0; name && name[i] && i < 16 && k + 1 < size; ++i)
                out[k++] = name[i];
            // Steps over the letter; the loop's own step then leaves the pair behind. A $ before
            // any other character is copied like plain text.
            ++t;
            continue;
        }
        out[k++] = *t;
    }
    out[k] = 0;
}

namespace {
// Turns a message code and up to two persons into one localized line. The code picks the text key
// and colour, then the row's audience and the death message setting decide whether this player
// sees it.
void onCanned(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmCanned);
    if (!net_MultiplayerGame || m.code < 1 || m.code > 44)
        return;
    const dcb* a = person(m.personA);
    const dcb* b = person(m.personB);
    char key[32];
    uint32_t colour = kStandard;
    bool own = false, everyone = true;
    // These three codes choose their text by the team of person A, so they stand outside kCanned
    // and are shown to everyone.
    if (m.code >= 19 && m.code <= 21) {
        const char* k = flagKey(m.code, a ? a->team : 0);
        if (!k)
            return;
        std::snprintf(key, sizeof key, "%s", k);
        if (m.code == 20 && net_GameType == 8 && a) {
            static const uint32_t kTeamColour[5] = {kStandard, kBlue, kRed, kYellow, 0xFFFF027Fu};
            // The table covers teams 0 to 4; a higher number falls back to entry 0, which keeps
            // the index inside it.
            colour = kTeamColour[a->team < 5 ? a->team : 0];
        }
    } else {
        const Canned* c = nullptr;
        // The ranges in kCanned do not overlap, so at most one row matches. Together with codes 19
        // to 21 above they cover 1 to 44; a new range must keep clear of the others, or the later
        // row would win.
        for (const Canned& r : kCanned)
            if (m.code >= r.first && m.code <= r.last)
                c = &r;
        if (!c)
            return;
        // For code 33 the row starts at 32 with base 36, so the number is 36 + (33 - 32) = 37 and
        // the key is STRCND37.
        if (c->base >= 0)
            std::snprintf(key, sizeof key, c->key, c->base + (m.code - c->first));
        else
            std::snprintf(key, sizeof key, "%s", c->key);
        // The line is the player's own if he is person A, or person B in a row that names two. In
        // a row with no persons it is nobody's own, whatever the message carries in those fields.
        own = obj_Player && ((c->persons >= 1 && a == obj_Player) || (c->persons == 2 && b == obj_Player));
        colour = c->colour;
        if (c->audience != 1) {
            // With death messages switched off the player still sees the lines that concern him.
            everyone = own || (client_Settings.deathMessages != 0);
            if (c->audience == 0 && !own)
                colour = kGrey;
        }
    }
    if (!everyone)
        return;
    char line[160];
    client_ExpandNames(line, sizeof line, text_GetLocalized("Canned Msg", key), a, b);
    msg_AddLine(line, colour);
}

void onVerdict(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmVerdict);
    ClientNetState& c = client_State;
    c.verdict = m.verdict;
    // A verdict below 1 is recorded and nothing else is touched: no slot is taken and no roster is
    // made.
    if (m.verdict < 1)
        return;
    net_Difficulty = static_cast<int8_t>(m.difficulty);
    // A slot outside the table becomes 0 and the row count is capped at CLIENT_SLOTS, so later
    // code can use both as bounds. onRosterRow relies on that count to end its chain of requests.
    c.ownSlot = m.slot < CLIENT_SLOTS ? m.slot : uint8_t{0};
    c.rosterRows = m.rows < CLIENT_SLOTS ? m.rows : static_cast<uint8_t>(CLIENT_SLOTS);
    client_LocalSlot = c.ownSlot;
    // Made once: a second verdict keeps the roster and the rows already in it.
    if (!client_Roster)
        client_Roster = roster_Create(c.rosterRows, 16, 16);
}

void onTimeLeft(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmTimeLeft);
    client_State.timeLeft = m.seconds;
    // Marks the time as told by this message, which lets a stored zero be told from no answer yet.
    client_State.timeLeftKnown = 1;
}

void onWord(ClientSlot*, const uint8_t* p, int32_t n)
{
    if (hosting())
        return;
    READ(SmWord);
    ClientWord* to = nullptr;
    // An entry that already has this code is looked for first, so a repeated word replaces its old
    // form instead of filling a second entry.
    for (ClientWord& w : client_State.words)
        if (w.length && w.code == m.code)
            to = &w;
    // Otherwise the first entry of length 0 is taken, as length 0 means free. Once to is set the
    // test fails, so later free entries are left alone.
    for (ClientWord& w : client_State.words)
        if (!to && !w.length)
            to = &w;
    if (!to)
        return;
    to->code = m.code;
    // A word sent with length 0 leaves its entry free for the next code.
    to->length = m.length > 8 ? uint8_t{8} : m.length;
    std::memcpy(to->chars, m.chars, sizeof to->chars);
}

void onNames(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmNames);
    std::memcpy(client_State.gameName, m.game, sizeof client_State.gameName);
    std::memcpy(client_State.gameName2, m.second, sizeof client_State.gameName2);
    client_State.gameName[31] = client_State.gameName2[31] = 0;
    raiseStage(1);
}

void onFlagMoved(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmFlagPosition);
    // The message counts from the start of pool 1, so the pool's base is added to get the index
    // that dcb_FromIndex expects.
    dcb* o = object(DCB_POOL_BASE[1] + m.index);
    if (!o || !o->itemDef)
        return;
    const int32_t id = o->itemDef->id;
    // Objects of any other item definition are left where they are, even if the index points to a
    // live one.
    if (id != 4091 && id != 4093 && id != 4095)
        return;
    // Replaces the low eight bits and keeps the rest: flags 0x1234 with a message value of 5
    // become 0x1205.
    o->flags = (o->flags & ~0xFFu) | m.flags;
    o->pos.pos = {static_cast<int32_t>(m.x), static_cast<int32_t>(m.y), static_cast<int32_t>(m.z)};
}

// Leave the mission (39, 58) or a kick notice (42): the "exit" command.
void onLeave(ClientSlot*, const uint8_t*, int32_t)
{
    if (!hosting())
        cmd_QueueInternal(CLIENT_EXIT_COMMAND, 0, 0, 0, 0);
}

void onDropWeapon(ClientSlot*, const uint8_t* p, int32_t n)
{
    // The payload is parsed as a check; the handler uses none of its fields.
    READ(SmDropWeapon);
    client_State.hold = 0;
}

void onClearMarkers(ClientSlot*, const uint8_t*, int32_t) { overlay_ClearMarkers(); }
void onPersonMarker(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmPersonMarker);
    // Turn and pitch are moved to the top byte of a 32-bit angle: 64 becomes 0x40000000, a quarter
    // of the full range.
    overlay_AddObjectMarker(m.person, m.kind, m.flags, static_cast<int32_t>(m.x), static_cast<int32_t>(m.y),
                            static_cast<int32_t>(m.z), static_cast<uint32_t>(m.turn) << 24,
                            static_cast<uint32_t>(m.pitch) << 24);
}
void onMapMarker(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmMapMarker);
    overlay_AddMarkerAtObject(m.index, m.kind, m.flags);
}

void onOptions(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmOptions);
    client_State.options = m.bits;
}

void onRosterRow(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmRosterRow);
    ClientNetState& c = client_State;
    if (m.slot >= CLIENT_SLOTS)
        return;
    // A negative field mask means that the slot is empty now.
    if (m.fields < 0) {
        roster_Release(roster_Get(client_Roster, m.slot));
    } else if (RosterRow* row = roster_Acquire(client_Roster, m.slot)) {
        // Each bit says that its field is present: 1 name, 2 clan, 4 team, 8 countdown. A mask of
        // 5 changes name and team and keeps the rest. The person and its record are set whatever
        // the mask.
        if (m.fields & 1)
            roster_SetName(row, m.name);
        if (m.fields & 2)
            roster_SetClan(row, m.clan);
        if (m.fields & 4)
            row->team = m.team;
        if (m.fields & 8)
            row->countdown = m.countdown;
        row->person = static_cast<int8_t>(m.person);
        row->object = person(m.person);
    }
    // Fetches the whole roster one row at a time: the answer for the awaited row asks for the
    // next. With three rows, the answers for 0 and 1 ask for 1 and 2, and the answer for 2 ends
    // the chain. A released row moves it on too, while rows that came for other reasons do not.
    if (c.pullIndex != CLIENT_NO_PULL && m.slot == c.pullIndex) {
        const int32_t next = m.slot + 1;
        if (next < c.rosterRows) {
            c.pullIndex = static_cast<uint8_t>(next);
            askRow(next);
        } else {
            c.pullIndex = CLIENT_NO_PULL;
        }
    }
}

// For another client's entry this refreshes that one roster row. For the machine's own slot it
// starts the catching up: removed objects, changed teams and the full roster.
void onClientEntered(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmClientEntered);
    ClientNetState& c = client_State;
    if (m.slot >= CLIENT_SLOTS)
        return;
    if (RosterRow* row = roster_Get(client_Roster, m.slot))
        row->countdown = 0;
    if (m.slot != c.ownSlot) {
        askRow(m.slot);
        client_Send(35, 1, -1, nullptr, 0);
        return;
    }
    // Stored because onRemovedList has to repeat it in each further request.
    c.lateJoinValue = m.tick;
    // The host skips both requests, as its world is the server's own. The zeroed count and index
    // ask for the start of each list.
    if (!hosting()) {
        CmRemovedAsk r{};
        r.position = c.startValue;
        r.second = m.tick;
        ask(r);
        ask(CmTeamChangeAsk{});
    }
    askRow(0);
    client_Send(35, 1, -1, nullptr, 0);
    // Without this the answer for row 0 would fill that row and onRosterRow would ask for no more.
    c.pullIndex = 0;
}

void onRemovedList(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmRemovedList);
    for (int32_t i = 0; i < m.count && i < GMSG_REMOVED; ++i) {
        dcb* o = object(m.index[i]);
        // An object already dead here is passed over, so it is not killed a second time.
        if (o && !(o->flags & DCB_DEAD))
            client_KillObject(m.index[i], 0, 1);
    }
    // Asks for the next part with the same two values and the server's own continuation mark in
    // count. There is no end test here: each list that parses leads to another request. The host
    // does not send the first one.
    CmRemovedAsk r{};
    r.position = client_State.startValue;
    r.second = client_State.lateJoinValue;
    r.count = m.next;
    ask(r);
}

void onStats(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmStats);
    if (!m.present) {
        client_FreeGameStats();
        return;
    }
    // The block is made at the first statistics and reused after that. If memory runs out the
    // pointer stays null and the message is dropped.
    if (!client_Stats)
        client_Stats = new (std::nothrow) SmStats{};
    if (client_Stats)
        *client_Stats = m;
}

void onTeamChangeEntry(ClientSlot*, const uint8_t* p, int32_t n)
{
    if (hosting())
        return;
    READ(SmTeamChangeEntry);
    if (dcb* o = object(m.object))
        o->team = m.team;
    // Asks for the following entry even when the object is missing here, so one gap does not stop
    // the list. Entry 4 leads to a request for entry 5.
    CmTeamChangeAsk a{};
    a.index = static_cast<uint16_t>(m.index + 1);
    ask(a);
}

// Follows one countdown at a time. News about the followed object updates it; another object takes
// its place if it is at least as near to the player and within 20 * 65536.
void onTeamPending(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmTeamPending);
    ClientTeamCountdown& t = client_State.teamChange;
    dcb* o = object(m.object);
    if (!o)
        return;
    const int32_t waited = m.waited * 64, toWait = m.toWait * 64;
    if (t.object == o) {
        // While the same object is followed, a repeated message changes nothing. A changed request
        // flag moves the shown value to the server's at once; target and end keep their first
        // values.
        if (t.requested != m.requested) {
            t.requested = m.requested;
            t.shown = waited;
        }
        return;
    }
    // With nothing followed yet, or with no local player to measure from, the new object is taken
    // without a distance test.
    if (t.object && obj_Player) {
        const int32_t dNew = math_ApproxDistance(&o->pos.pos, &obj_Player->pos.pos);
        const int32_t dOld = math_ApproxDistance(&t.object->pos.pos, &obj_Player->pos.pos);
        if (dNew > dOld || dNew > 20 * 65536)
            return;
    }
    t.object = o;
    t.team = m.team;
    t.requested = m.requested;
    // The display starts at zero with the server's value as its target: a waited of 30 gives shown
    // 0 and target 30 * 64 = 1920.
    t.shown = 0;
    t.target = waited;
    t.end = toWait;
}

void onRosterCountdown(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmRosterCountdown);
    if (RosterRow* row = roster_FindObject(client_Roster, object(m.object)))
        row->countdown = m.seconds;
}

// A stance change the host relayed: the local player's requests make the state word's
// prone and crouch bits at the next input step.
void onStance(ClientSlot*, const uint8_t* p, int32_t n)
{
    READ(SmStance);
    if (!obj_Player || object(m.person) != obj_Player)
        return;
    PlayerState& s = player_State;
    // Both requests are written each time, so one stance cancels the other, and a command other
    // than 170 or 171 clears both.
    s.crouchRequest = m.command == 170 ? 1 : 0;
    s.proneRequest = m.command == 171 ? 1 : 0;
}

// The server counts every challenge left unanswered and sends the client away at the
// eighth, some three minutes into a game.
void onChallenge(ClientSlot*, const uint8_t* p, int32_t n, int32_t type)
{
    // Before the player object exists the class chosen for the start is used. If that is 0,
    // client_AnswerChallenge puts the default class in its place.
    const int32_t charClass = obj_Player ? obj_Player->charClass : game_StartSettings.charClass;
    uint8_t buf[16];
    int32_t length = 0;
    const int32_t answer = client_AnswerChallenge(type, p, n, charClass, plat_GetTickCount(), buf, sizeof buf, &length);
    // The result is the type of the answer to send; 0 (nothing to answer) and -1 (failure) send
    // nothing.
    if (answer > 0)
        client_Send(answer, 1, -1, buf, length);
}
void onCharChallenge(ClientSlot* s, const uint8_t* p, int32_t n) { onChallenge(s, p, n, SmCharChallenge::kType); }
void onClockRequest(ClientSlot* s, const uint8_t* p, int32_t n) { onChallenge(s, p, n, SmClockRequest::kType); }
// The host's tables are the server's own: its client owes no answer.
void onWeaponChallenge(ClientSlot* s, const uint8_t* p, int32_t n)
{
    if (!hosting())
        onChallenge(s, p, n, SmWeaponChallenge::kType);
}
void onAmmoChallenge(ClientSlot* s, const uint8_t* p, int32_t n)
{
    if (!hosting())
        onChallenge(s, p, n, SmAmmoChallenge::kType);
}

// A message whose payload is checked and that changes nothing here yet.
template <class T> void onChecked(ClientSlot*, const uint8_t* p, int32_t n)
{
    T m{};
    (void)gmsg_Read(p, n, &m);
}
void onEmpty(ClientSlot*, const uint8_t*, int32_t) {}

const int kContext = 1;
} // namespace

// Builds the answer to one challenge in out and leaves the sending to the caller. Returns the
// answer's message type, 0 for another type or a malformed payload, and -1 when an output pointer
// is null or the answer could not be written. outLength is set on success alone.
int32_t client_AnswerChallenge(int32_t type, const uint8_t* payload, int32_t length, int32_t charClass, uint32_t nowMs,
                               uint8_t* out, int32_t room, int32_t* outLength)
{
    if (!out || !outLength)
        return -1;
    int32_t n = -1, answer = 0;
    if (type == SmCharChallenge::kType) {
        SmCharChallenge m{};
        if (gmsg_Read(payload, length, &m) != 0)
            return 0;
        const int32_t c = charClass ? charClass : server_DefaultClass();
        n = gmsg_Write(out, room, CmCharCheck{charattr_Checksum(c, m.value)});
        answer = CmCharCheck::kType;
    } else if (type == SmClockRequest::kType) {
        SmClockRequest m{};
        if (gmsg_Read(payload, length, &m) != 0)
            return 0;
        // Echoes the server's value beside this machine's clock, so the answer can be matched to
        // its request.
        n = gmsg_Write(out, room, CmClockAnswer{m.value, nowMs});
        answer = CmClockAnswer::kType;
    } else if (type == SmWeaponChallenge::kType) {
        SmWeaponChallenge m{};
        if (gmsg_Read(payload, length, &m) != 0)
            return 0;
        // The table value is mixed with the challenge by exclusive or, so the same weapon gives a
        // different answer for each challenge: 0x12 with challenge 0x0F gives 0x1D, and applying
        // 0x0F again gives back 0x12.
        n = gmsg_Write(out, room, CmWeaponCheck{m.index, server_WeaponCheckValue(m.index) ^ m.challenge});
        answer = CmWeaponCheck::kType;
    } else if (type == SmAmmoChallenge::kType) {
        SmAmmoChallenge m{};
        if (gmsg_Read(payload, length, &m) != 0)
            return 0;
        // Built like the weapon answer, but it carries the challenge along as well.
        n = gmsg_Write(out, room, CmAmmoCheck{m.index, server_AmmoCheckValue(m.index) ^ m.challenge, m.challenge});
        answer = CmAmmoCheck::kType;
    } else {
        return 0;
    }
    if (n < 0)
        return -1;
    *outLength = n;
    return answer;
}

#define ROW(type, fn)                                                                                                  \
    {                                                                                                                  \
        type, &kContext, fn, 0                                                                                         \
    }
// Maps each server message type to its handler, in ascending order; type 9 has no row. The row of
// type 0 closes the table, so new rows belong above it.
const MsgHandlerRow client_Handlers[] = {
    ROW(1, onEmpty),
    ROW(2, onSettings),
    ROW(3, client_OnRound),
    ROW(4, onChecked<SmPong>),
    ROW(5, onStatus),
    ROW(6, onMissionHeader),
    ROW(7, client_OnPerson),
    ROW(8, client_OnItem),
    ROW(10, client_OnEntry),
    ROW(11, client_OnBuildings),
    ROW(12, onGoOn),
    ROW(13, onRemove),
    ROW(14, onDestroyed),
    ROW(15, onChat),
    ROW(16, client_OnRespawn),
    ROW(17, onScoreBoard),
    ROW(18, client_OnObjectData),
    ROW(19, client_OnFullRecord),
    ROW(20, onReadyTick),
    ROW(21, onStart),
    ROW(22, onDelay),
    ROW(23, onAttribOptions),
    ROW(24, onReport),
    ROW(25, onCanned),
    ROW(26, onVerdict),
    ROW(27, onTimeLeft),
    ROW(28, client_OnMarkers),
    ROW(29, onChecked<SmBlast>),
    ROW(30, onChecked<SmAnnouncedItem>),
    ROW(31, onChecked<SmFireVerdict>),
    ROW(32, onChecked<SmFireCount>),
    ROW(33, onEmpty),
    ROW(34, onChecked<SmObjectState>),
    ROW(35, onChecked<SmEffect>),
    ROW(36, onChecked<SmDialogLine>),
    ROW(37, onChecked<SmTeamColour>),
    ROW(38, onWord),
    ROW(39, onLeave),
    ROW(40, onNames),
    ROW(41, onChecked<SmChoiceSound>),
    ROW(42, onLeave),
    ROW(43, onFlagMoved),
    ROW(44, onWeaponChallenge),
    ROW(45, onAmmoChallenge),
    ROW(46, onChecked<SmTeamTag>),
    ROW(47, onChecked<SmPlayerNotice>),
    ROW(48, onChecked<SmMarkRelay>),
    ROW(49, onChecked<SmSound>),
    ROW(50, onChecked<SmWeaponMove>),
    ROW(51, onDropWeapon),
    ROW(52, client_OnDoorState),
    ROW(53, onChecked<SmDropAnswer>),
    ROW(54, onCharChallenge),
    ROW(55, client_OnRevived),
    ROW(56, onEmpty),
    ROW(57, onStance),
    ROW(58, onLeave),
    ROW(59, onClearMarkers),
    ROW(60, onPersonMarker),
    ROW(61, onMapMarker),
    ROW(62, onChecked<SmAttribOff>),
    ROW(63, onOptions),
    ROW(64, onClockRequest),
    ROW(65, client_OnProjectileData),
    ROW(66, client_OnTileChunk),
    ROW(67, onRosterRow),
    ROW(68, onChecked<SmGoto>),
    ROW(69, onChecked<SmTriples>),
    ROW(70, onChecked<SmWeaponState>),
    ROW(71, mount_OnAttached),
    ROW(72, mount_OnReleased),
    ROW(73, onChecked<SmRowList>),
    ROW(74, onClientEntered),
    ROW(75, onRemovedList),
    ROW(76, onStats),
    ROW(77, onChecked<SmTeamChanged>),
    ROW(78, onTeamChangeEntry),
    ROW(79, onChecked<SmDeathPoint>),
    ROW(80, onTeamPending),
    ROW(81, onRosterCountdown),
    ROW(82, mount_OnLinkState),
    {0, nullptr, nullptr, 0},
};
#undef ROW
