/*
 * Turns the command table into pages of help text and draws them over the game. help_Init copies
 * and sorts the table, cuts it into pages and formats the first one; help_ChangePage moves current
 * and formats again; help_Draw only reads the finished lines in help_State. Any change to current
 * therefore needs help_BuildPageText before the next draw.
 */
#include "ui/frontend/help.h"

#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

HelpState help_State;
KeyCommand help_Rows[KEYS_ROWS];

namespace {

// A text of the key-help table: "!" in front means shown as written.
const char* keyText(const char* section, const char* key, const char* def)
{
    const char* t = text_GetKeyText(section, key, def);
    // "!Movement" is shown as "Movement"; a text without the mark is returned unchanged.
    return t[0] == '!' ? t + 1 : t;
}

// A translated format is used only when its conversions are exactly the ones
// expected ("s", "ii"); anything else takes the built-in default.
bool formatFits(const char* format, const char* expected)
{
    // With "ii" expected, "Page %d of %i" fits because d counts as i, and "%%" is passed over as
    // plain text. "Page %i" fails for lack of a second number, and "%5d" fails because the
    // character after the percent sign is a digit.
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        char c = p[1] == 'd' ? 'i' : p[1];
        if (*expected != c)
            return false;
        ++expected;
        ++p;
    }
    return *expected == 0;
}

const char* checkedFormat(const char* key, const char* def, const char* expected)
{
    const char* t = keyText("Text", key, def);
    // The default is returned without its first character, so def must begin with "!".
    return formatFits(t, expected) ? t : def + 1;
}

const char* categoryTitle(int32_t category)
{
    static const char* const kKeys[][2] = {
        {"NULL", "!Null"},     {"MOVEMENT", "!Movement"}, {"WEAPONS", "!Weapons"},
        {"CAMERA", "!Camera"}, {"MAP", "!Map"},           {"COMMUNICATIONS", "!Communications"},
        {"SERVER", "!Server"}, {"QUORVEX", "!Quorvex"},   {"FARP", "!FARP Menu"},
        {"CHEAT", "!Cheat"},   {"SYSTEM", "!System"},     {"DEBUG", "!Debug"}};
    if (category < 0 || category > 11)
        return keyText("Text", "UNKNOWN", "!Unknown Type");
    return keyText("Text", kKeys[category][0], kKeys[category][1]);
}

} // namespace

void help_Init()
{
    HelpState& h = help_State;
    std::memset(&h, 0, sizeof h); // a new game starts with the pages closed
    std::memcpy(help_Rows, keys_Commands, sizeof help_Rows);
    // Commands without a key or mouse button, and those of category 11, move to category 0, which
    // gets no page. Only the copy changes; keys_Commands keeps its categories.
    for (KeyCommand& r : help_Rows)
        if ((!r.key && !r.mouse) || r.category == 11)
            r.category = 0;
    // The paging loop compares each row with the page before it, so the rows of one category must
    // lie together.
    std::stable_sort(help_Rows, help_Rows + KEYS_ROWS, [](const KeyCommand& a, const KeyCommand& b) {
        if (a.category != b.category)
            return a.category < b.category;
        return str_CompareNoCase(a.name, b.name) < 0;
    });
    int32_t inPage = 0;
    for (int32_t i = 0; i < KEYS_ROWS; ++i) {
        const KeyCommand& r = help_Rows[i];
        if (r.category == 0)
            continue;
        // A category of 30 rows gives two pages with the same title, one of 24 rows and one of 6.
        bool fresh = h.pageCount == 0 || r.category != h.page[h.pageCount - 1].category || inPage == HELP_PAGE_ROWS;
        if (fresh) {
            if (h.pageCount == HELP_PAGES)
                break; // no room for more pages: the rest is not listed
            if (h.pageCount)
                h.page[h.pageCount - 1].last = i - 1;
            HelpPage& p = h.page[h.pageCount++];
            p.category = r.category;
            p.first = i;
            // Provisional end: the next page sets it back to the row before its own first, and the
            // final page keeps the end of the table.
            p.last = KEYS_ROWS - 1;
            std::snprintf(p.title, sizeof p.title, "%s", categoryTitle(r.category));
            inPage = 0;
        }
        ++inPage;
    }
    help_BuildPageText();
}

void help_BuildPageText()
{
    HelpState& h = help_State;
    std::memset(h.line, 0, sizeof h.line);
    h.lines = 0;
    h.titleLine[0] = h.pageLine[0] = 0;
    if (h.pageCount == 0)
        return;
    const HelpPage& p = h.page[h.current];
    // The format may come from a translation, so its conversions are checked against the arguments
    // passed here.
    std::snprintf(h.titleLine, sizeof h.titleLine, checkedFormat("HELPTITLE", "!Help - %s", "s"), p.title);
    std::snprintf(h.pageLine, sizeof h.pageLine, checkedFormat("PAGE", "!Page %i of %i", "ii"), h.current + 1,
                  h.pageCount);
    for (int32_t i = p.first; i <= p.last && h.lines < HELP_PAGE_ROWS; ++i) {
        const KeyCommand& r = help_Rows[i];
        auto& l = h.line[h.lines++];
        std::snprintf(l[0], sizeof l[0], "%s", r.name);
        keys_ComboText(&r, l[1], sizeof l[1]);
        std::snprintf(l[2], sizeof l[2], "%s", keyText("Text", r.name, r.display));
    }
}

void help_ChangePage(int32_t forward)
{
    HelpState& h = help_State;
    if (h.pageCount == 0)
        return;
    // With three pages, forward from index 2 goes to 0 and back from 0 goes to 2.
    if (forward)
        h.current = h.current + 1 >= h.pageCount ? 0 : h.current + 1;
    else
        h.current = h.current == 0 ? h.pageCount - 1 : h.current - 1;
    help_BuildPageText();
}

void help_Toggle() { help_State.visible = help_State.visible ? 0 : 1; }

void help_Draw()
{
    const HelpState& h = help_State;
    if (!h.visible || h.pageCount == 0)
        return;
    const FontRecord* font = &game_Fonts[0];
    const uint32_t colour = 0xFFFFFFFFu;
    ScreenRect screen;
    draw2d_FullViewport(&screen);
    draw2d_Rect(&screen, 16, 16, 16 + 1008, 768 - 16, 0, colour);
    font_DrawCenteredV(font, 512, 40, h.titleLine, colour, 0);
    // A full page of 24 lines ends at y 690, which puts the page number at 700 and the hint at
    // 725, inside the frame that ends at 752. Another row or a wider step would push the hint
    // towards the edge.
    int32_t y = 90;
    for (int32_t i = 0; i < h.lines; ++i, y += 25) {
        // Description and key combination stand either side of a 40-unit gap; the command name in
        // column 0 is not drawn.
        font_DrawLeftV(font, 512, y, h.line[i][2], colour, 0);
        font_DrawRightV(font, 472, y, h.line[i][1], colour, 0);
    }
    y += 10;
    font_DrawCenteredV(font, 472, y, h.pageLine, colour, 0);
    font_DrawCenteredV(font, 472, y + 25, keyText("Text", "CHANGE_SCREEN", "!PgUp and PgDn to change pages"), colour,
                       0);
}
