#pragma once
// The single-player screens: the campaign and archive lists, the scrollable
// briefing of the chosen mission, and its start into "Game Loop".
#include <cstdint>

#include "ui/menulib/mnu.h"

struct MenuListEntry;

// A row of the built-in campaign table.
struct CampaignRow {
    char file[32];
    int32_t campaign, mission, reserved;
};
// Read until the row of empty name.
extern const CampaignRow menus_CampaignTable[];

// Builds the single-player list from the campaign table; the count.
int32_t menus_BuildCampaignList();
// Fills the 10 row buttons prefix0..prefix9 from the entries from first on.
void menus_FillListRows(int32_t first, const char* prefix);
// The chosen entry (its campaign and mission numbers), or null.
const MenuListEntry* menus_ChosenEntry();
// The selection routine for a row: briefing shown in the TEXT element named
// by button's PARAM2, the game-start settings' mission set.
void menus_SelectRow(MnuButton* button, int32_t row);

// Screen callbacks.
void initcampaign(MnuScreenEntry* entry);
void initarchive(MnuScreenEntry* entry);
void uninitnewgame(MnuScreenEntry* entry);
// Buttons.
int32_t newgame_SelMisson(MnuButton* button, int32_t arg);
int32_t newgame_HoverOut(MnuButton* button, int32_t arg);
int32_t newgame_Start(MnuButton* button, int32_t arg);
int32_t QuickHoverIn(MnuButton* button, int32_t arg);
int32_t QuickHoverOut(MnuButton* button, int32_t arg);
// ScrollMisUp (-1) and ScrollMisDown (1): the list's scroll bar moved by the argument.
int32_t newgame_ScrollRows(MnuButton* button, int32_t arg);
int32_t briefing_adjust(MnuButton* button, int32_t arg);
// Scroll bars.
int32_t newgame_scroll(MnuScrollBar* bar, int32_t position);
int32_t briefing_scroll(MnuScrollBar* bar, int32_t position);
