/*
 * Draws the list, weapon and mission pages of the command map, along with the selection panel and
 * the waypoint recipient list. Text is drawn anew each frame, while buttons are control slots that
 * persist, so each page creates its buttons once and rebuilds them by removing their group. Player
 * rows come from pool 0 through cmap_BuildPlayerRows; a button carries its meaning in the
 * control's owner value, which the click functions decode before changing cmap_State or sending a
 * message. g_tabs holds the plan, the mission texts and the key of the rows last built. The
 * mission page's enter function has to run before its draw function, because drawing only copies
 * the text prepared there.
 */
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "ui/cmap/cmap.h"
#include "ui/input/msg.h"
#include "world/classes/classthink.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/weapons/weapon.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr uint32_t kSelected = 0x00FF00, kListed = 0x009600;
constexpr int32_t kRowH = 24; // virtual units between list rows

// Entry 0 stands for "nothing chosen". sendPlan tests for zero before it looks up a text, and the
// team tab offers entries 1 to 4.
const char* const kRoles[5] = {"-", "!Runner", "!Defender", "!Assault", "!Recon"};
const char* const kPositions[5] = {"-", "!Left", "!Right", "!Front", "!Back"};
const char* const kReplay[3] = {"!None", "!Infinite", "!Cycle"};

// The default values are the reset state, which cmap_ResetTabs restores by assigning a fresh
// object. The plan outlives a change of tab, since the enter functions here leave it alone.
struct Tabs {
    int32_t role = 0, position = 0;
    char plan[72] = {};
    char settings[2048] = {};
    char briefing[2048] = {};
    int32_t loadout[6] = {};
    // A key folded from the row count and the pool indexes. An empty list gives 0, so -1 marks
    // controls that have to be built again even when nobody is listed.
    int32_t rowsShown = -1; // the list's contents the controls were built for
};
Tabs g_tabs;

// The colour constants carry no alpha, so it is added here: 0x009600 becomes 0xFF009600.
uint32_t opaque(uint32_t c) { return 0xFF000000u | c; }

const FontRecord* font() { return &game_Fonts[0]; }

// Hands x and y to draw2d_Text unscaled, whereas button has to scale its point first.
void textV(const ScreenRect* s, int32_t x, int32_t y, const char* text, uint32_t colour)
{
    draw2d_Text(s, x, y, 0, text, font(), opaque(colour), DRAW2D_LEFT);
}

// A text button at a virtual point; -1 when no slot was free.
int32_t button(const ScreenRect* s, const char* label, int32_t x, int32_t y, CmapClickProc click, int32_t owner,
               int32_t group)
{
    // cmap_CreateControl works in screen pixels, so the virtual point is converted here. x and y
    // are the function's own copies and the caller's values stay as they were.
    draw2d_ScaleXY(s, &x, &y);
    const int32_t c = cmap_CreateControl(s, label, x, y, click);
    // With no free slot c is -1, and writing owner or group would land in front of the array.
    if (c >= 0) {
        cmap_Controls[c].owner = owner;
        cmap_Controls[c].group = group;
    }
    return c;
}

bool isPerson(const dcb* o) { return o && o->itemDef && o->itemDef->type == ITEM_PERSON; }
// The player is not his own team-mate, and without a player object nobody is.
bool teamMate(const dcb* o) { return o && obj_Player && o != obj_Player && o->team == obj_Player->team; }
// Either the item type or one of two item ids qualifies an object. The selection panel tests id
// 0x17C9 again, to decide whether to name an owner.
bool waypoint(const dcb* o)
{
    return o && o->itemDef && (o->itemDef->type == 7 || o->itemDef->id == 0x1775 || o->itemDef->id == 0x17C9);
}

void sendPlan()
{
    // Index 0 yields an empty string instead of the "-" of the table, which lets the tests below
    // tell a missing half from a chosen one.
    const char* role = g_tabs.role ? cmap_Text(kRoles[g_tabs.role]) : "";
    const char* pos = g_tabs.position ? cmap_Text(kPositions[g_tabs.position]) : "";
    // Both halves are joined with a comma; with one half missing the other stands alone. Role 1
    // with position 0 therefore sends just the role's text, and with neither chosen an empty plan
    // goes out, one byte long because the length counts the terminator.
    if (role[0] && pos[0])
        std::snprintf(g_tabs.plan, sizeof g_tabs.plan, "%s, %s", role, pos);
    else
        std::snprintf(g_tabs.plan, sizeof g_tabs.plan, "%s", role[0] ? role : pos);
    (void)client_Send(21, 1, -1, g_tabs.plan, static_cast<int32_t>(std::strlen(g_tabs.plan) + 1));
}

void roleClick(int32_t c, int32_t repeat)
{
    // A held button calls again with a growing repeat count. Acting on count 0 alone sends one
    // plan message per press instead of one per repeat.
    if (!repeat)
        cmap_ChooseRole(cmap_Controls[c].owner);
}
void positionClick(int32_t c, int32_t repeat)
{
    if (!repeat)
        cmap_ChoosePosition(cmap_Controls[c].owner);
}
void orderClick(int32_t c, int32_t repeat)
{
    // The owner is the order number 0 to 3 given by the button loop in cmap_TeamTabDraw. The
    // selection is looked at again here because it may have been cleared since the button was
    // made.
    if (!repeat && cmap_State.selected)
        organic_SetTeamOrder(cmap_State.selected, cmap_Controls[c].owner);
}
void rowClick(int32_t c, int32_t repeat)
{
    if (repeat)
        return;
    // The row stores a pool index, not a pointer, and it is resolved at click time. A slot whose
    // object has gone since the row was built has no item and leaves the selection unchanged.
    if (dcb* o = dcb_FromIndex(cmap_Controls[c].owner); o && o->item)
        cmap_State.selected = o;
}
void receiveClick(int32_t c, int32_t repeat)
{
    // The owner packs two values: the player slot in the low byte and the filter bit above it.
    // Slot 5 with filter 2 is stored as 0x205 and comes apart as 5 and 2. A slot number has to fit
    // in eight bits for this to work.
    if (!repeat)
        client_ToggleReceive(cmap_Controls[c].owner & 0xFF, cmap_Controls[c].owner >> 8);
}
void noEffect(int32_t, int32_t) {}
void requestWeapons(int32_t, int32_t repeat)
{
    if (!repeat)
        client_SendLoadall();
}

// Copies the bar's position into the tab's entry of listScroll, which is what the draw functions
// read; the bar itself is removed when the tab changes.
void scrollChanged(int32_t bar)
{
    const int32_t tab = cmap_State.tab;
    if (tab >= 0 && tab < CMAP_TABS)
        cmap_State.listScroll[tab] = cmap_Scrolls[bar].position;
    // Scrolling moves other players under the same screen rows, so the row controls have to be
    // made anew with new owners.
    g_tabs.rowsShown = -1;
}

// The list tabs keep one bar; it is made once per tab visit.
void listScroll(const ScreenRect* s, int32_t x, int32_t y, int32_t height, int32_t maximum, int32_t page)
{
    // Called every frame by some tabs, so a bar already in use, whichever it is, ends the call.
    for (const CmapScroll& b : cmap_Scrolls)
        if (b.inUse)
            return;
    // draw2d_ScaleXY converts a pair. The height goes through its y half together with a dummy x,
    // separately from the position.
    int32_t px = x, py = y, ph = height, ignore = 0;
    draw2d_ScaleXY(s, &px, &py);
    draw2d_ScaleXY(s, &ignore, &ph);
    const int32_t bar = cmap_CreateScroll(s, px, py, ph, scrollChanged);
    const int32_t tab = cmap_State.tab >= 0 && cmap_State.tab < CMAP_TABS ? cmap_State.tab : 0;
    // The new bar starts at the tab's saved position, so bar and list agree from the first frame.
    cmap_SetScrollRange(bar, 0, maximum, page, cmap_State.listScroll[tab]);
}

// A null name leaves its column without a heading. The fixed height of 208 leaves room for a
// second heading line at 224 above the first row at 240.
void headings(const ScreenRect* s, const char* const* names, const int32_t* xs, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (names[i])
            textV(s, xs[i], 208, cmap_Text(names[i]), kListed);
}

// Group 0 keeps these buttons apart from the row controls in group 1, which drawPlayerList removes
// on each rebuild. The callers create them once, guarded by cmap_State.built.
void talkButtons(const ScreenRect* s)
{
    button(s, "!Talk", 64, 680, noEffect, -1, 0);
    button(s, "!Mute All", 160, 680, noEffect, -1, 0);
    button(s, "!Unmute All", 288, 680, noEffect, -1, 0);
}

// Rows of a player list; the controls are rebuilt when the rows change.
int32_t drawPlayerList(const ScreenRect* s, int32_t netOnly, int32_t teamOnly, bool receiveButtons)
{
    dcb* rows[CMAP_LIST_ROWS];
    const int32_t tab = cmap_State.tab >= 0 && cmap_State.tab < CMAP_TABS ? cmap_State.tab : 0;
    const int32_t n = cmap_BuildPlayerRows(rows, cmap_State.listScroll[tab], netOnly, teamOnly, 0);
    // The key depends on the order of the rows as well as on who is in them. Two rows with indexes
    // 3 and 7 give (2 * 31 + 3) * 31 + 7 = 2022, and swapped they give 2142. It covers up to 32
    // rows, so a change below the 18 drawn rows also causes a rebuild.
    int32_t key = n;
    for (int32_t i = 0; i < n; ++i)
        key = key * 31 + dcb_Index(rows[i]);
    const bool rebuild = key != g_tabs.rowsShown;
    if (rebuild) {
        // The old row controls go before new ones are made; otherwise both sets would occupy slots
        // and overlap.
        cmap_RemoveGroup(1);
        g_tabs.rowsShown = key;
    }
    // Eighteen rows of 24 units from 240 put the last one at 648, clear of the talk buttons at
    // 680.
    for (int32_t i = 0; i < n && i < 18; ++i) {
        const dcb* o = rows[i];
        const int32_t y = 240 + i * kRowH;
        char line[48];
        // Numbers count from the top of the whole list: with a scroll position of 5 the first
        // visible row is number 6.
        std::snprintf(line, sizeof line, "%ld %s", static_cast<long>(i + 1 + cmap_State.listScroll[tab]),
                      o->name[0] ? o->name : cmap_Text("CMAP_ITEM_UNKNOWN"));
        textV(s, 64, y, line, o == cmap_State.selected ? kSelected : kListed);
        // The slot indexes client_State.filters, hence the range test. The player gets no buttons
        // for himself, and slot 0 is left out too.
        if (rebuild && receiveButtons && o != obj_Player && o->playerSlot > 0 && o->playerSlot < CLIENT_SLOTS) {
            const int32_t slot = o->playerSlot;
            // A set filter bit means blocked: bit 2 for waypoints, bit 1 for chat. With a filter
            // value of 2 the waypoint button reads "!No Recv" and the chat button "!Recv".
            const bool way = !(client_State.filters[slot] & 2), chat = !(client_State.filters[slot] & 1);
            const int32_t a = button(s, way ? "!Recv" : "!No Recv", 420, y, receiveClick, slot | 2 << 8, 1);
            const int32_t b = button(s, chat ? "!Recv" : "!No Recv", 560, y, receiveClick, slot | 1 << 8, 1);
            (void)a;
            (void)b;
        }
    }
    return n;
}

// Edits the text in place, so callers pass a copy they can spare. The corners are virtual units
// and are scaled here before the font code gets them.
void wrapColumn(const ScreenRect* s, char* text, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t first)
{
    if (!text[0])
        return;
    draw2d_ScaleXY(s, &x0, &y0);
    draw2d_ScaleXY(s, &x1, &y1);
    // "~" breaks a line as a line end does.
    for (char* p = text; *p; ++p)
        if (*p == '~')
            *p = '\r';
    (void)font_DrawWrapped(text, font(), x0, y0, x1, y1, 0, opaque(kListed), first);
}

// Appends one line at *used in one of three shapes: a null format gives a title line, isNumber
// prints the label with number, and otherwise the label goes with text. The format has to match
// isNumber, since the last argument is a long in one case and a string in the other.
void settingLine(char* out, size_t size, size_t* used, const char* format, const char* label, const char* text,
                 long number, bool isNumber)
{
    if (*used >= size)
        return;
    int n;
    if (!format)
        n = std::snprintf(out + *used, size - *used, " %s\r", label);
    else if (isNumber)
        n = std::snprintf(out + *used, size - *used, format, label, number);
    else
        n = std::snprintf(out + *used, size - *used, format, label, text);
    // snprintf returns the length it wanted to write, not what fitted. On a cut line *used
    // therefore stops at the terminator: with size 2048, *used 2040 and n 20 it becomes 2047.
    // Later calls then have room for the terminator alone and add nothing.
    if (n > 0)
        *used = *used + static_cast<size_t>(n) < size ? *used + static_cast<size_t>(n) : size - 1;
}

} // namespace

// ---- shared pieces

const char* cmap_TeamKey(int32_t team)
{
    // The HUD's names of teams 0..4, so that both screens call a team alike.
    static const char* const kKeys[5] = {"strcli19", "strcli05", "strcli06", "strcli17", "strcli18"};
    // These are keys for text_GetLocalized, not display text. Team 1 gives "strcli05", while team
    // 5 or -1 falls back to "strcli01".
    return team >= 0 && team < 5 ? kKeys[team] : "strcli01";
}

// Fills rows in pool order and returns how many were found, at most CMAP_LIST_ROWS. The array must
// have that many entries even for a short list, because the unused tail is set to null.
int32_t cmap_BuildPlayerRows(dcb** rows, int32_t skip, int32_t netOnly, int32_t teamOnly, int32_t exceptPlayer)
{
    int32_t n = 0;
    for (int32_t i = 0; dcb_Pools.pool[0] && i < dcb_Pools.count[0] && n < CMAP_LIST_ROWS; ++i) {
        dcb* o = &dcb_Pools.pool[0][i];
        // Empty pool slots and inactive objects are passed over before the other filters look at
        // them.
        if (!o->item || !o->itemDef || (o->flags & DCB_INACTIVE))
            continue;
        // The local player stays in a network list even without the network flag on his object.
        if (netOnly && !(o->flags & DCB_NETPLAYER) && o != obj_Player)
            continue;
        // Without a player object there is no team to compare with, so a team list comes out
        // empty.
        if (teamOnly && !(obj_Player && o->team == obj_Player->team))
            continue;
        if (exceptPlayer && o == obj_Player)
            continue;
        // Counted after the filters, so skip is a number of matching rows rather than of pool
        // slots. A scroll position of 2 drops the first two players who would have been listed.
        if (skip > 0) {
            --skip;
            continue;
        }
        rows[n++] = o;
    }
    for (int32_t i = n; i < CMAP_LIST_ROWS; ++i)
        rows[i] = nullptr;
    return n;
}

// Clears the stored data and sets the row key back to -1. Controls already on the page are not
// touched.
void cmap_ResetTabs() { g_tabs = Tabs{}; }

void cmap_ChooseRole(int32_t role)
{
    // The value later indexes kRoles, so anything outside 0 to 4 becomes 0, no role. The plan is
    // still sent in that case, which lets the choice be withdrawn.
    g_tabs.role = role >= 0 && role < 5 ? role : 0;
    sendPlan();
}

void cmap_ChoosePosition(int32_t position)
{
    g_tabs.position = position >= 0 && position < 5 ? position : 0;
    sendPlan();
}

const char* cmap_PlanText() { return g_tabs.plan; }

// Compacts the text in place. The write position never overtakes the read position, so no second
// buffer is needed: "a{b}c" becomes "ac". A brace with no partner in reach is copied like any
// other character.
void cmap_StripBraces(char* text)
{
    char* out = text;
    for (char* p = text; *p;) {
        if (*p == '{') {
            const char* close = nullptr;
            // The closing brace may be at most 36 places after the opening one, which leaves 35
            // characters between them. The search also stops at the end of the text, and the first
            // closing brace found ends the group.
            for (int32_t i = 1; i <= 36 && p[i]; ++i)
                if (p[i] == '}') {
                    close = p + i;
                    break;
                }
            if (close) {
                p = const_cast<char*>(close) + 1;
                continue;
            }
        }
        *out++ = *p++;
    }
    *out = 0;
}

void cmap_SendWaypoint(int32_t slot)
{
    const dcb* w = cmap_State.selected;
    if (!w || !w->item)
        return;
    uint8_t payload[64];
    // The message is the recipient slot, then the name, then the object reference, each placed
    // where the previous one ended. The value 65535 for everyone just fits the 16 bits of the slot
    // field.
    int32_t n = client_PutU16(payload, sizeof payload, static_cast<uint16_t>(slot));
    n += client_PutText(payload + n, static_cast<int32_t>(sizeof payload) - n, w->name);
    n += client_PutObjectRef(payload + n, static_cast<int32_t>(sizeof payload) - n, w);
    // A message that came out longer than the buffer is dropped, not sent in part.
    if (n <= static_cast<int32_t>(sizeof payload))
        (void)client_Send(23, 1, -1, payload, n);
}

// ---- the selection panel and the recipient list

namespace {

void panelButton(int32_t c, int32_t repeat)
{
    if (repeat)
        return;
    dcb* o = cmap_State.selected;
    // The owner is the position in the kButtons table of cmap_BuildSelectionPanel, so that table
    // and these cases have to change together. The team-mate panel uses case 0 as well.
    switch (cmap_Controls[c].owner) {
    case 0: // set as the player's target
        player_SetMarkedObject(o);
        break;
    case 1: // send to
        // The recipient list is drawn at the same place as the panel, so the panel's buttons have
        // to go when the list takes over.
        cmap_State.waypointList = 1;
        cmap_RemoveGroup(3);
        break;
    case 2: // delete
        // Only a waypoint may be deleted from here. dcb_ClearNew gets the object while its fields
        // are still filled, before the pool slot is overwritten.
        if (o && o->item && waypoint(o)) {
            dcb_ClearNew(o);
            *o = dcb{};
        }
        // Dropped whether or not something was deleted, so the panel does not go on reading a slot
        // that has just been wiped.
        cmap_State.selected = nullptr;
        cmap_RemoveGroup(3);
        break;
    case 3: // rename
        // The callback captures nothing and looks up cmap_State.selected when it runs, checking
        // that the object still exists. An empty entry keeps the old name.
        input_BeginTextEntry(
            cmap_Text("CMAP_WPNAME"), "",
            [](const char* text) {
                if (dcb* w = cmap_State.selected; w && w->item && text && text[0])
                    std::snprintf(w->name, sizeof w->name, "%s", text);
            },
            16);
        break;
    case 4: // make permanent
        // The panel compares this field with obj_Player and shows an owner line when it names
        // somebody else.
        if (o && o->item)
            o->user = obj_Player;
        break;
    default:
        break;
    }
}

void recipientClick(int32_t c, int32_t repeat)
{
    if (repeat)
        return;
    // The owner is read first because cmap_RemoveGroup(2) below removes the very control that was
    // clicked. Clearing waypointList brings the selection panel back on the next draw.
    cmap_SendWaypoint(cmap_Controls[c].owner);
    cmap_State.waypointList = 0;
    cmap_RemoveGroup(2);
}

} // namespace

// Runs every frame and prints the text each time, but adds buttons only when the panel has none.
// Persons, waypoints and other objects get different lines; the last kind has no buttons.
void cmap_BuildSelectionPanel(const ScreenRect* s)
{
    dcb* o = cmap_State.selected;
    if (!o || !o->item || !o->itemDef)
        return;
    // Looks for live group 3 controls instead of keeping a flag, so removing the group is enough
    // to have the buttons made again. Until that happens, buttons made for an earlier selection
    // stay in place.
    bool built = false;
    for (const CmapControl& c : cmap_Controls)
        built = built || (c.inUse && c.group == 3);
    const int32_t x = 684;
    int32_t y = 200;
    char grid[8];
    cmap_GridLabel(o->pos.pos.x, o->pos.pos.y, grid, sizeof grid);
    // Each line moves y down by 24, so the buttons placed after the text follow however many lines
    // were printed.
    auto line = [&](const char* text, uint32_t colour) {
        textV(s, x, y, text, colour);
        y += kRowH;
    };
    if (isPerson(o)) {
        line(cmap_Text("CMAP_HEADING_SELECTED"), kSelected);
        line(o->name[0] ? o->name : cmap_Text("CMAP_ITEM_UNKNOWN"), kListed);
        line(text_GetLocalized("Client", cmap_TeamKey(o->team)), kListed);
        // Four more lines for a team-mate move y from 272 to 368.
        if (teamMate(o)) {
            line(cmap_Text("CMAP_HEADING_PLAN"), kSelected);
            line(cmap_Text("CMAP_PLANNONE"), kListed);
            line(cmap_Text("CMAP_HEADING_WEAPONS"), kSelected);
            line(o->weapon && o->weapon->def ? o->weapon->def->name : "-", kListed);
        }
        // The target button keeps its distance of 32 below y even when the first button is absent.
        // For a team-mate it therefore sits at 400.
        if (!built) {
            if (o->flags & DCB_NETPLAYER)
                button(s, "CMAP_BTN_BOZO", x, y, noEffect, -1, 3);
            if (teamMate(o))
                button(s, "CMAP_BTN_SETWAY", x, y + kRowH + 8, panelButton, 0, 3);
        }
        return;
    }
    if (waypoint(o)) {
        line(cmap_Text("CMAP_ITEM_WAYPOINT"), kSelected);
        line(o->name, kListed);
        line(grid, kListed);
        // Naming the owner takes two lines and pushes the buttons down by 48.
        if (o->itemDef->id == 0x17C9 && o->user && o->user != obj_Player) {
            line(cmap_Text("CMAP_HEADING_OWNER"), kSelected);
            line(o->user->name[0] ? o->user->name : cmap_Text("CMAP_ITEM_UNKNOWN"), kListed);
        }
        if (!built) {
            static const char* const kButtons[5] = {"CMAP_BTN_SETWAY", "CMAP_BTN_SENDTO", "CMAP_BTN_DELETE",
                                                    "CMAP_BTN_RENAME", "CMAP_BTN_MAKEPERM"};
            // The index becomes the owner value that panelButton switches on. Without an owner
            // line y is 272 here, so the buttons stand at 280, 312, 344, 376 and 408.
            for (int32_t i = 0; i < 5; ++i)
                button(s, kButtons[i], x, y + 8 + i * (kRowH + 8), panelButton, i, 3);
        }
        return;
    }
    const uint32_t type = o->itemDef->type;
    line(cmap_Text(type == ITEM_BUILDING      ? "CMAP_ITEM_BUILDING"
                       : type == ITEM_VEHICLE ? "CMAP_ITEM_VEHICLE"
                                              : "CMAP_ITEM_UNKNOWN"),
         kSelected);
    // The object's own name is preferred, then that of its item definition. With neither, an empty
    // line is still printed and the grid label keeps its place.
    line(o->name[0] ? o->name : (o->itemDef->name[0] ? o->itemDef->name : ""), kListed);
    line(grid, kListed);
}

void cmap_DrawRecipients(const ScreenRect* s)
{
    dcb* rows[CMAP_LIST_ROWS];
    // Network players of the player's own team, without the player himself, and from the top
    // whatever the list's scroll position is.
    const int32_t n = cmap_BuildPlayerRows(rows, 0, 1, 1, 1);
    bool built = false;
    for (const CmapControl& c : cmap_Controls)
        built = built || (c.inUse && c.group == 2);
    textV(s, 684, 200, cmap_Text("CMAP_BTN_SENDTO"), kSelected);
    // The names appear solely as button labels, and those are made when the list opens. Players
    // who join or leave while it is open do not change it.
    for (int32_t i = 0; i < n && i < 16; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%ld %s", static_cast<long>(i + 1), rows[i]->name);
        if (!built)
            button(s, line, 684, 232 + i * kRowH, recipientClick, rows[i]->playerSlot, 2);
    }
    // Placed below the last row: three recipients put it at 312, a full list of 16 at 624. It is
    // created even with no recipients, which also makes the group count as built on the next
    // frame.
    if (!built)
        button(s, "CMAP_BTN_SENDTOALL", 684, 232 + (n < 16 ? n : 16) * kRowH + 8, recipientClick, 65535, 2);
}

// ---- the tabs

void cmap_VoiceTabDraw(const ScreenRect* s)
{
    static const char* const kHeads[4] = {"CMAP_HEADING_NAME", "CMAP_COL_VIOCECHAT", "CMAP_COL_PLAYER",
                                          "CMAP_COL_PLAYER"};
    static const int32_t kXs[4] = {64, 300, 440, 560};
    headings(s, kHeads, kXs, 4);
    static const char* const kUnder[4] = {nullptr, "CMAP_COL_RECIPIENT", "CMAP_COL_MUTED", "CMAP_COL_LISTENING"};
    // Starts at 1 because the name column has no second heading line.
    for (int32_t i = 1; i < 4; ++i)
        textV(s, kXs[i], 224, cmap_Text(kUnder[i]), kListed);
    listScroll(s, 640, 240, 420, 64, 24);
    drawPlayerList(s, 1, 0, false);
    if (!cmap_State.built) {
        talkButtons(s);
        cmap_State.built = 1;
    }
    // Controls are drawn after the list, so a button created earlier in this call already shows in
    // the same frame.
    cmap_DrawControls(s);
    cmap_DrawScrolls(s);
    // Both share one screen area, so one replaces the other. They run after cmap_DrawControls, and
    // buttons they create appear from the next frame on.
    if (cmap_State.waypointList)
        cmap_DrawRecipients(s);
    else
        cmap_BuildSelectionPanel(s);
}

void cmap_PlayerTabDraw(const ScreenRect* s)
{
    static const char* const kHeads[3] = {"CMAP_HEADING_NAME", "CMAP_RECEIVE", "CMAP_MUTE"};
    static const int32_t kXs[3] = {64, 420, 560};
    headings(s, kHeads, kXs, 3);
    // These two headings stand over the button columns that drawPlayerList places at 420 and 560;
    // the positions have to move together.
    textV(s, 420, 224, cmap_Text("CMAP_WAYPOINTS"), kListed);
    textV(s, 560, 224, cmap_Text("CMAP_TEXT_CHAT"), kListed);
    drawPlayerList(s, 1, 0, true);
    if (!cmap_State.built) {
        talkButtons(s);
        cmap_State.built = 1;
    }
    cmap_DrawControls(s);
    cmap_DrawScrolls(s);
}

void cmap_TeamTabDraw(const ScreenRect* s)
{
    static const char* const kHeads[3] = {"CMAP_HEADING_NAME", "CMAP_HEADING_WEAPON", "CMAP_HEADING_PLAN"};
    static const int32_t kXs[3] = {64, 300, 480};
    headings(s, kHeads, kXs, 3);
    listScroll(s, 640, 240, 420, 64, 18);
    dcb* rows[CMAP_LIST_ROWS];
    // Feeds both the rows skipped and the numbers printed, so number and player stay matched while
    // scrolling.
    const int32_t first = cmap_State.listScroll[CMAP_TAB_TEAM];
    // The whole team is listed, computer-controlled members and the player included.
    const int32_t n = cmap_BuildPlayerRows(rows, first, 0, 1, 0);
    int32_t key = n;
    for (int32_t i = 0; i < n; ++i)
        key = key * 31 + dcb_Index(rows[i]);
    const bool rebuild = key != g_tabs.rowsShown;
    if (rebuild) {
        cmap_RemoveGroup(1);
        g_tabs.rowsShown = key;
    }
    for (int32_t i = 0; i < n && i < 18; ++i) {
        dcb* o = rows[i];
        const int32_t y = 240 + i * kRowH;
        char number[16], name[24];
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(i + 1 + first));
        const bool sel = o == cmap_State.selected;
        // The selected row is marked by brackets as well as by colour. A long name is cut to the
        // 23 characters of the buffer.
        std::snprintf(name, sizeof name, sel ? "[%s]" : "%s", o->name[0] ? o->name : cmap_Text("CMAP_ITEM_UNKNOWN"));
        textV(s, 40, y, number, kListed);
        textV(s, 64, y, name, sel ? kSelected : kListed);
        textV(s, 300, y, o->weapon && o->weapon->def ? o->weapon->def->name : "-", kListed);
        const char* plan = "-";
        if (obj_Player && o->team == obj_Player->team) {
            // Computer-controlled team-mates show the order they follow, with numbers above 3
            // shown as order 0. The player's own row shows the plan from g_tabs, and other network
            // players get the "no plan" text.
            if (!(o->flags & DCB_NETPLAYER) && o != obj_Player && o->aidata) {
                static const char* const kOrders[4] = {"S_NONE", "S_HPHF", "S_HPCM", "S_HP"};
                const uint32_t order = aidata_TeamOrder(o->aidata);
                plan = text_GetLocalized("TeamOrders", kOrders[order <= 3 ? order : 0]);
            } else {
                plan = o == obj_Player && g_tabs.plan[0] ? g_tabs.plan : cmap_Text("CMAP_PLANNONE");
            }
        }
        textV(s, 480, y, plan && plan[0] ? plan : cmap_Text("CMAP_PLANNONE"), kListed);
        if (rebuild) {
            // An unlabelled control without outline lies over the name and makes the row
            // clickable; the visible text is drawn separately.
            const int32_t c = button(s, "", 64, y, rowClick, dcb_Index(o), 1);
            if (c >= 0) {
                // cmap_SizeControl gets pixels, so the virtual size is scaled first. A height of
                // 22 in rows of 24 leaves a gap between neighbours.
                int32_t w = 220, h = kRowH - 2;
                draw2d_ScaleXY(s, &w, &h);
                cmap_SizeControl(c, w, h);
                cmap_Controls[c].flags |= CMAPF_NOOUTLINE;
            }
        }
    }
    dcb* sel = cmap_State.selected;
    // The second test matters when there is no player and nothing is selected: two null pointers
    // compare equal.
    const bool own = sel == obj_Player && sel;
    // Orders are offered for computer-controlled team-mates; a network player is excluded by his
    // flag.
    const bool mate = sel && !(sel->flags & DCB_NETPLAYER) && teamMate(sel) && isPerson(sel);
    if (rebuild || !cmap_State.built) {
        cmap_RemoveGroup(3);
        if (own) {
            // Starts at 1, so the "-" entry is never a button. The four buttons stand 84 units
            // apart, at 684, 768, 852 and 936.
            for (int32_t i = 1; i < 5; ++i)
                button(s, kRoles[i], 684 + (i - 1) * 84, 264, roleClick, i, 3);
            for (int32_t i = 1; i < 5; ++i)
                button(s, kPositions[i], 684 + (i - 1) * 84, 300, positionClick, i, 3);
        } else if (mate) {
            static const char* const kOrders[4] = {"CMAP_BTN_NOORDER", "CMAP_BTN_HPHF", "CMAP_BTN_HPCM", "CMAP_BTN_HP"};
            // The position in the table is the order number that orderClick passes on, and it runs
            // parallel to the order texts used in the rows above.
            for (int32_t i = 0; i < 4; ++i)
                button(s, kOrders[i], 684, 264 + i * 36, orderClick, i, 3);
        }
        cmap_State.built = 1;
    }
    if (own)
        textV(s, 684, 232, cmap_Text("CMAP_SETPLAN"), kSelected);
    else if (mate)
        textV(s, 684, 232, cmap_Text("CMAP_SETTEAMMATE"), kSelected);
    cmap_DrawControls(s);
    cmap_DrawScrolls(s);
}

void cmap_WeaponTabEnter()
{
    // The six loadout numbers shown and requested: the weapons the player carries now.
    for (int32_t& n : g_tabs.loadout)
        n = 0;
}

void cmap_WeaponTabDraw(const ScreenRect* s)
{
    // Open while the player's flag is set or a start delay is reported. When closed the function
    // returns after one line of text, and no control is created or drawn.
    const bool open = (obj_Player && (obj_Player->flags & 0x1000000u)) || client_GetStartDelay() != 0;
    if (!open) {
        textV(s, 64, 240, cmap_Text("CMAP_WEAPONS_CLOSED"), kListed);
        return;
    }
    if (!cmap_State.built) {
        // Six rows 80 units apart end at 640, above the request button at 680.
        for (int32_t i = 0; i < 6; ++i) {
            button(s, "!<", 64, 240 + i * 80, noEffect, i, 0);
            button(s, "!>", 420, 240 + i * 80, noEffect, i, 0);
        }
        button(s, "CMAP_BTN_REQUESTWEAP", 684, 680, requestWeapons, -1, 0);
        cmap_State.built = 1;
    }
    for (int32_t i = 0; i < 6; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%ld: %ld", static_cast<long>(i + 1), static_cast<long>(g_tabs.loadout[i]));
        textV(s, 120, 240 + i * 80, line, kListed);
    }
    cmap_DrawControls(s);
}

void cmap_BuildSettingsText(int32_t gameType, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    // Terminated at once, so the caller gets a valid string even if nothing is appended.
    out[0] = 0;
    size_t used = 0;
    char head[64];
    std::snprintf(head, sizeof head, "%s\r", cmap_Text("CMAP_SETTINGS"));
    // The format takes one string; the surplus null argument is ignored, as C allows for
    // printf-style calls.
    settingLine(out, size, &used, "%s", head, nullptr, 0, false);
    static const char* const kTitles[9] = {"CMAP_SS_DM",    "CMAP_SS_TDM",  "CMAP_SS_COOP",
                                           "CMAP_SS_TKOTH", "CMAP_SS_KOTH", "CMAP_SS_SANDD",
                                           "CMAP_SS_AANDD", "CMAP_SS_CTF",  "CMAP_SS_FBALL"};
    static const char* const kDm[] = {"TIMELIMIT", "MAXPLRS",  "REPLAY",  "MAXKILLS",     "TIMEOUT", "STARTDELAY",
                                      "DSTRYBLD",  "DEATHMSG", "TRACERS", "EXTERNALVIEW", "BLTSPRD", nullptr};
    static const char* const kTdm[] = {"TIMELIMIT",  "MAXPLRS",      "REPLAY",   "MAXLIVES", "MAXKILLS", "TIMEOUT",
                                       "STARTDELAY", "DSTRYBLD",     "DEATHMSG", "TRACERS",  "IFF",      "CHOOSETEAMS",
                                       "BREAKX",     "EXTERNALVIEW", "FFIRE",    "FTAGS",    "BLTSPRD",  nullptr};
    static const char* const kCoop[] = {"REPLAY",       "TIMEOUT", "STARTDELAY", "TRACERS", "IFF",  "BREAKX",
                                        "EXTERNALVIEW", "FFIRE",   "FTAGS",      "BLTSPRD", nullptr};
    static const char* const kTkoth[] = {"TIMELIMIT",  "KOTHTIME",     "MAXPLRS",  "REPLAY",  "MAXLIVES", "TIMEOUT",
                                         "STARTDELAY", "DSTRYBLD",     "DEATHMSG", "TRACERS", "IFF",      "CHOOSETEAMS",
                                         "BREAKX",     "EXTERNALVIEW", "FFIRE",    "FTAGS",   "BLTSPRD",  nullptr};
    static const char* const kKoth[] = {"TIMELIMIT",    "KOTHTIME",   "MAXPLRS",  "REPLAY",   "MAXLIVES",
                                        "TIMEOUT",      "STARTDELAY", "DSTRYBLD", "DEATHMSG", "TRACERS",
                                        "EXTERNALVIEW", "BLTSPRD",    nullptr};
    // Indexed by game type in step with kTitles. Types 5 to 8 have their own titles but share the
    // list of type 1.
    static const char* const* const kPages[9] = {kDm, kTdm, kCoop, kTkoth, kKoth, kTdm, kTdm, kTdm, kTdm};
    if (gameType < 0 || gameType > 8)
        return;
    const ClientGameSettings& c = client_Settings;
    settingLine(out, size, &used, nullptr, cmap_Text(kTitles[gameType]), nullptr, 0, false);
    char mission[40];
    // The start settings supply the mission name when the client settings have none.
    std::snprintf(mission, sizeof mission, "%.31s", c.mission[0] ? c.mission : game_StartSettings.missionFile);
    // The extension is cut when it is entirely upper or entirely lower case; a mixed-case one
    // stays visible.
    if (char* dot = std::strrchr(mission, '.'); dot && (std::strcmp(dot, ".BMS") == 0 || std::strcmp(dot, ".bms") == 0))
        *dot = 0;
    settingLine(out, size, &used, " %s %s\r", cmap_Text("CMAP_SS_GAME"), mission, 0, false);
    settingLine(out, size, &used, " %s %s\r", cmap_Text("CMAP_SS_HOST"), client_State.gameName, 0, false);
    // Some options are stored as "off" switches. Bits 0x2, 0x4, 0x200 and 0x2000 read as yes when
    // clear, the other bits tested here when set. A value of 0x3 gives yes for TRACERS and no for
    // IFF.
    const uint32_t bits = c.attribOptions;
    auto yesNo = [](bool yes) { return cmap_Text(yes ? "!Yes" : "!No"); };
    // Each word serves twice: appended to "CMAP_SS_" it finds the label, and compared below it
    // picks the value. A new word needs a branch as well, or its line prints the number 0.
    for (const char* const* w = kPages[gameType]; *w; ++w) {
        char key[32];
        std::snprintf(key, sizeof key, "CMAP_SS_%s", *w);
        const char* label = cmap_Text(key);
        const std::string_view word = *w;
        long number = 0;
        const char* text = nullptr;
        if (word == "TIMELIMIT")
            number = static_cast<long>(c.timeLimit);
        else if (word == "MAXPLRS")
            number = static_cast<long>(c.maxPlayers);
        else if (word == "MAXLIVES")
            number = static_cast<long>(c.maxTeamLives);
        else if (word == "MAXKILLS")
            number = static_cast<long>(c.maxKills);
        else if (word == "KOTHTIME")
            number = static_cast<long>(c.kothLimit);
        else if (word == "TIMEOUT")
            number = static_cast<long>(c.timeout);
        else if (word == "STARTDELAY")
            number = static_cast<long>(c.startDelay);
        else if (word == "REPLAY")
            text = cmap_Text(kReplay[c.replay < 3 ? c.replay : 0]);
        else if (word == "DSTRYBLD")
            text = yesNo(c.destroyBuildings == 0);
        else if (word == "DEATHMSG")
            text = yesNo(c.deathMessages == 0);
        else if (word == "TRACERS")
            text = yesNo(bits & 0x1);
        else if (word == "BREAKX")
            text = yesNo(bits & 0x8);
        else if (word == "EXTERNALVIEW")
            text = yesNo(bits & 0x40);
        else if (word == "FTAGS")
            text = yesNo(bits & 0x400);
        else if (word == "IFF")
            text = yesNo(!(bits & 0x2));
        else if (word == "CHOOSETEAMS")
            text = yesNo(!(bits & 0x4));
        else if (word == "FFIRE")
            text = yesNo(!(bits & 0x200));
        else if (word == "BLTSPRD")
            text = yesNo(!(bits & 0x2000));
        // A text left null means the branch above filled in a number instead.
        if (text)
            settingLine(out, size, &used, " %s %s\r", label, text, 0, false);
        else
            settingLine(out, size, &used, " %s %ld\r", label, nullptr, number, true);
    }
}

const char* cmap_SettingsText() { return g_tabs.settings; }

// Both texts are prepared once on entry, so a setting that changes while the page is open shows
// after the tab is entered again.
void cmap_MissionTabEnter()
{
    cmap_BuildSettingsText(static_cast<int32_t>(client_Settings.gameType), g_tabs.settings, sizeof g_tabs.settings);
    char key[8] = {};
    // The mission text is looked up by the first six characters of the mission's file name.
    std::snprintf(key, sizeof key, "%.6s", game_StartSettings.missionFile);
    // A missing or empty briefing falls back to the general "info" entry, and if that is missing
    // too the page stays blank.
    const char* text = text_GetMissionText("MBBRIEF", key);
    if (!text || !text[0])
        text = text_GetMissionText("info", "briefing");
    std::snprintf(g_tabs.briefing, sizeof g_tabs.briefing, "%s", text ? text : "");
    // Done on the private copy, because the stripping writes into the text it is given.
    cmap_StripBraces(g_tabs.briefing);
}

void cmap_MissionTabDraw(const ScreenRect* s)
{
    if (!cmap_State.built) {
        listScroll(s, 620, 216, 488, 64, 18);
        cmap_State.built = 1;
    }
    const int32_t first = cmap_State.listScroll[CMAP_TAB_MISSION];
    // wrapColumn replaces "~" in the text it draws, so it works on a fresh copy each frame and the
    // prepared text stays unchanged.
    char text[sizeof g_tabs.briefing];
    std::memcpy(text, g_tabs.briefing, sizeof text);
    wrapColumn(s, text, 64, 216, 608, 704, first);
    char settings[sizeof g_tabs.settings];
    std::memcpy(settings, g_tabs.settings, sizeof settings);
    // The settings column always starts at its first line; the scroll bar moves the briefing
    // alone.
    wrapColumn(s, settings, 704, 216, 960, 704, 0);
    cmap_DrawControls(s);
    cmap_DrawScrolls(s);
}
