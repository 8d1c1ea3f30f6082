/*
 * Keeps the end-of-game results and draws them as pages. Rows arrive through
 * overlay_SetEndGameTable, either from a caller or from the client's copy of the game report,
 * which is checked for changes before the table is counted, paged or drawn. Team game types get
 * four pages of team sections; the others get a plain list of 16 rows a page. Headings and values
 * are placed by separate functions at the same x positions, so a column must be moved in both.
 */
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "ui/hud/hud_internal.h"
#include "ui/hud/overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kGreen = 0x0000FF00u;

EndGameRow g_rows[OVERLAY_ENDGAME_ROWS];
int32_t g_rowCount = 0, g_localRow = -1, g_winningTeam = 0;

int32_t visibleTop() { return 0; }
int32_t visibleBottom() { return 768; }

// The lookup may give null, so the fallback is applied once more; with the default fallback a
// missing text is empty and textAt draws nothing.
const char* overlayText(const char* key, const char* fallback = "")
{
    const char* t = text_GetLocalizedOr("Overlays", key, fallback);
    return t ? t : fallback;
}

void textAt(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t align)
{
    if (text && text[0])
        overlay_DrawTextAt(x, y, text, colour, align);
}

uint32_t teamColour(int32_t team)
{
    switch (team) {
    case 1:
        return 0xFF00AFFFu;
    case 2:
        return 0xFFFF0000u;
    case 3:
        return 0xFFFFFF00u;
    case 4:
        return 0xFFFF027Fu;
    default:
        return kGreen;
    }
}

// The local player's row: halved, then brightened with the frame counter's wave.
uint32_t pulsed(uint32_t colour)
{
    // The shift halves all channels at once, and the mask drops the bit each one passes to its
    // neighbour: 0xFFFF0000 becomes 0xFF7F0000. Alpha is kept apart and unchanged.
    return hud_Brighten((colour & 0xFF000000u) | ((colour >> 1) & 0x007F7F7Fu), hud_FramePulse());
}

void drawFrame()
{
    const char* title = overlayText("REVUDIZ_ENDGAME", "!End Game");
    // A leading "!" is not part of the shown text: the fallback "!End Game" appears as "End Game".
    if (title[0] == '!')
        ++title;
    overlay_DrawBox(8, visibleTop() + 8, 1015, visibleBottom() - 8, title);
}

void columnHeaders(int32_t y, bool teamPages)
{
    const int32_t type = game_StartSettings.gameType;
    textAt(130, y, overlayText("REVUDIZ36"), kGreen, 0);
    if (type == 7) {
        textAt(400, y, overlayText("REVUDIZ37"), kGreen, 2);
        textAt(500, y, overlayText("REVUDIZ65"), kGreen, 2);
    } else if (teamPages ? type == 3 : type == 4) {
        textAt(400, y, overlayText("REVUDIZ38"), kGreen, 2);
    } else {
        textAt(400, y, overlayText("REVUDIZ39"), kGreen, 2);
    }
    textAt(600, y, overlayText("REVUDIZ40"), kGreen, 2);
    textAt(700, y, overlayText("REVUDIZ41"), kGreen, 2);
}

// One row: number and name, the score (or value B on team pages), value E in type 7, kills, deaths.
void drawRow(int32_t n, const EndGameRow& row, int32_t y, bool teamPages, uint32_t colour)
{
    const int32_t type = game_StartSettings.gameType;
    char text[48];
    char name[17];
    // The name may fill all 16 bytes without a terminator, so the copy has one byte more for it.
    std::memcpy(name, row.name, 16);
    name[16] = 0;
    std::snprintf(text, sizeof text, "%2i %s", n + 1, name);
    textAt(130, y, text, colour, 0);
    // Type 3 is a team type and type 4 is not, so this agrees with the choice of heading in
    // columnHeaders. A clock value of 125 prints as " 2:05"; a negative one prints as a plain
    // number, since its remainder would be negative too.
    const bool clock = teamPages ? type == 3 : (type == 3 || type == 4);
    const int32_t value = teamPages && !clock ? row.valueB : row.score;
    if (clock && value >= 0)
        std::snprintf(text, sizeof text, "%2i:%02i", value / 60, value % 60);
    else
        std::snprintf(text, sizeof text, "%i", value);
    textAt(400, y, text, colour, 2);
    if (type == 7) {
        std::snprintf(text, sizeof text, "%i", row.valueE);
        textAt(500, y, text, colour, 2);
    }
    std::snprintf(text, sizeof text, "%i", row.kills);
    textAt(600, y, text, colour, 2);
    std::snprintf(text, sizeof text, "%i", row.deaths);
    textAt(700, y, text, colour, 2);
}

// Decides between the four team pages and the plain list, for drawing and for page turning alike,
// so both must use this test.
bool teamType(int32_t type) { return type == 1 || type == 3 || type == 5 || type == 6 || type == 7 || type == 8; }

uint32_t rowColour(int32_t i, bool pulseLocal)
{
    const int32_t type = game_StartSettings.gameType;
    // In these types the team number has no influence on the colour.
    uint32_t c = (type == 0 || type == 4 || type == 9) ? kGreen : teamColour(g_rows[i].team);
    if (pulseLocal && i == g_localRow)
        c = pulsed(c);
    return c;
}

// A section of the team pages: a header, the column headers 30 units down, then the team's rows.
int32_t drawSection(int32_t y, const char* header, int32_t team, int32_t limit, int32_t step)
{
    if (header) {
        textAt(512, y, header, kGreen, 2);
        y += 30;
    }
    columnHeaders(y, true);
    y += 30;
    // The limit counts rows shown, not rows looked at, and rows keep the table's order; a "Top
    // Players" section therefore relies on the table being sorted already.
    for (int32_t i = 0, shown = 0; i < g_rowCount && shown < limit; ++i) {
        if (team >= 0 && g_rows[i].team != team)
            continue;
        // The number printed is the place within this section, not the index in the table, while
        // colour and pulse go by the table index i.
        drawRow(shown++, g_rows[i], y, true, rowColour(i, true));
        y += step;
    }
    // The next free y lets a second section follow. With two rows, a section begun at 90 has its
    // headings at 120 and rows at 150 and 170, and returns 190.
    return y;
}

const char* teamName(int32_t team)
{
    static const char* const kKeys[5] = {"strcli19", "strcli05", "strcli06", "strcli17", "strcli18"};
    const char* t = text_GetLocalized("client", team >= 0 && team < 5 ? kKeys[team] : "strcli01");
    return t ? t : "";
}

void drawTeamPages()
{
    drawFrame();
    static const char* const kTitles[5] = {"REVUDIZ34", "REVUDIZ32", "REVUDIZ33", "REVUDIZ61", "REVUDIZ62"};
    const int32_t w = g_winningTeam;
    // A winner outside 1 to 4 takes the first title.
    textAt(512, 20, overlayText(kTitles[w >= 1 && w <= 4 ? w : 0]), kGreen, 2);
    const int32_t page = std::clamp(overlay_Pages.endGamePage, 0, 3);
    // Without a known local row the own team counts as 0.
    const int32_t mine = g_localRow >= 0 && g_localRow < g_rowCount ? g_rows[g_localRow].team : 0;
    char header[96];
    switch (page) {
    case 0:
        drawSection(60, nullptr, -1, 32, 19);
        break;
    case 1: {
        textAt(512, 60, "Game Summary", kGreen, 2);
        std::snprintf(header, sizeof header, "%s Top Players", teamName(1));
        // Ten rows of 20 units per section keep both sections above the page line: the second
        // starts at 370 at the latest, and its last row is at 610.
        const int32_t y = drawSection(90, header, 1, 10, 20);
        std::snprintf(header, sizeof header, "%s Top Players", teamName(2));
        drawSection(y + 20, header, 2, 10, 20);
        break;
    }
    default: {
        // Page 2 shows the player's own team. Page 3 shows team 2 to a player of team 1, and team
        // 1 to everyone else.
        const int32_t team = page == 2 ? mine : (mine == 1 ? 2 : 1);
        drawSection(60, teamName(team), team, 32, 20);
        break;
    }
    }
    // The page line's text takes two numbers; a table text that asks for more shows the default.
    const char* format = text_GetKeyText("Text", "PAGE", "!Page %i of %i");
    if (!overlay_FormatFits(format[0] == '!' ? format + 1 : format, "dd"))
        format = "!Page %i of %i";
    char text[96];
    std::snprintf(text, sizeof text, format[0] == '!' ? format + 1 : format, page + 1, 4);
    textAt(512, 670, text, kGreen, 2);
    // This text is drawn as it is and never used as a format, so it needs no check of its
    // conversions.
    const char* change = text_GetKeyText("Text", "CHANGE_SCREEN", "!PgUp and PgDn to change pages");
    textAt(512, 690, change[0] == '!' ? change + 1 : change, kGreen, 2);
    textAt(512, 720, overlayText("REVUDIZ42"), kGreen, 2);
}

// The client's copy of the game report (server message 24), taken into the table whenever it
// holds rows that differ from those last taken.
struct Taken {
    // A count of -1 matches no report, because reports with no rows are left out before the
    // comparison; the first one is therefore always taken.
    int32_t count = -1, ownRow = -1, winner = 0;
    ClientReportRow rows[CLIENT_REPORT_ROWS];
};
Taken g_taken;

// The names are compared up to their terminator or full length, so leftover bytes after a short
// name do not count as a change.
bool sameRow(const ClientReportRow& a, const ClientReportRow& b)
{
    return std::strncmp(a.name, b.name, sizeof a.name) == 0 && a.team == b.team && a.score == b.score &&
        a.points == b.points && a.kills == b.kills && a.deaths == b.deaths && a.flagsSaved == b.flagsSaved;
}

void takeClientReport()
{
    const ClientNetState& c = client_State;
    const int32_t count = std::clamp(c.reportCount, 0, static_cast<int32_t>(CLIENT_REPORT_ROWS));
    // An empty report leaves the table alone, so rows set by another caller stay.
    if (count == 0)
        return;
    bool same = count == g_taken.count && c.reportOwnRow == g_taken.ownRow && c.winner == g_taken.winner;
    // Stored rows are compared only when the counts agree, since just that many of them are
    // filled.
    for (int32_t i = 0; same && i < count; ++i)
        same = sameRow(c.report[i], g_taken.rows[i]);
    if (same)
        return;
    EndGameRow rows[OVERLAY_ENDGAME_ROWS];
    const int32_t n = std::min(count, static_cast<int32_t>(OVERLAY_ENDGAME_ROWS));
    // All report rows are remembered for the next comparison, even those beyond the 64 that the
    // table can hold.
    for (int32_t i = 0; i < count; ++i)
        g_taken.rows[i] = c.report[i];
    for (int32_t i = 0; i < n; ++i) {
        const ClientReportRow& r = c.report[i];
        EndGameRow& o = rows[i];
        std::memcpy(o.name, r.name, sizeof o.name);
        o.team = r.team;
        o.score = r.score;
        o.valueB = r.points;
        o.valueE = r.flagsSaved;
        o.kills = r.kills;
        o.deaths = r.deaths;
    }
    g_taken.count = count;
    g_taken.ownRow = c.reportOwnRow;
    g_taken.winner = c.winner;
    overlay_SetEndGameTable(rows, n, c.reportOwnRow, c.winner);
}

} // namespace

void overlay_SetEndGameTable(const EndGameRow* rows, int32_t count, int32_t localRow, int32_t winningTeam)
{
    // Null rows empty the table whatever the count says, and a count above 64 is cut.
    g_rowCount = rows ? std::clamp(count, 0, static_cast<int32_t>(OVERLAY_ENDGAME_ROWS)) : 0;
    if (g_rowCount)
        std::memcpy(g_rows, rows, sizeof(EndGameRow) * static_cast<size_t>(g_rowCount));
    // Tested against the cut count, so a local row that did not fit marks none.
    g_localRow = localRow >= 0 && localRow < g_rowCount ? localRow : -1;
    g_winningTeam = winningTeam;
}

void overlay_ClearEndGameTable()
{
    overlay_SetEndGameTable(nullptr, 0, -1, 0);
    // Forgetting the taken report means that one still held in client_State is taken again at the
    // next check, even if unchanged.
    g_taken.count = -1;
}

// Asking for the count can itself replace the table, as a new report is taken first.
int32_t overlay_EndGameRowCount()
{
    takeClientReport();
    return g_rowCount;
}

void overlay_TurnEndGamePage(int32_t direction)
{
    takeClientReport();
    int32_t& page = overlay_Pages.endGamePage;
    if (teamType(game_StartSettings.gameType)) {
        // For team types the direction is a step: 0 on page 0 goes back to page 3, and any other
        // value on page 3 goes forward to page 0.
        page += direction == 0 ? -1 : 1;
        if (page < 0)
            page = 3;
        else if (page > 3)
            page = 0;
    } else if (g_rowCount > 16) {
        // Here the direction is the page itself, not a step: 0 or less picks the first page, 1 or
        // more the second.
        page = std::clamp(direction, 0, 1);
    } else {
        page = 0;
    }
}

void overlay_DrawEndGamePages()
{
    takeClientReport();
    const int32_t type = game_StartSettings.gameType;
    if (teamType(type)) {
        drawTeamPages();
        return;
    }
    drawFrame();
    textAt(512, 20, overlayText("REVUDIZ35"), kGreen, 2);
    columnHeaders(60, false);
    // The page number is shared with the team pages and may be as high as 3, so it is limited
    // again before use.
    const int32_t page = std::clamp(overlay_Pages.endGamePage, 0, 1);
    for (int32_t n = 0; n < 16; ++n) {
        // Page 1 starts at index 16, which drawRow numbers 17. The sixteenth row of a page is at
        // 90 + 25 * 15 = 465, above the closing line at 500.
        const int32_t i = page * 16 + n;
        if (i >= g_rowCount)
            break;
        drawRow(i, g_rows[i], 90 + 25 * n, false, rowColour(i, false));
    }
    textAt(512, 500, overlayText("REVUDIZ42"), kGreen, 2);
}
