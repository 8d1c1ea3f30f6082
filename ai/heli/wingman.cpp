/*
 * Runs the player's order menu from loading through key handling to drawing, with one global menu
 * record as the shared state. Loading must come first, since it fills in the texts that drawing
 * measures without checking for null. Opening and closing change the shown flag together with the
 * input mode, and both key handling and drawing do nothing while the flag is clear. A chosen line
 * becomes a sound and a queued command, so the order is carried out later, when the queue is
 * executed.
 */
#include "ai/heli/wingman.h"

#include "ai/core/ai.h"
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "mission/events/event.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "mission/session/text_local.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "render/gsys/uibox.h"
#include "ui/input/input.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

WingmanMenu wingman_Menu;

namespace {

// One menu line's effect: the sound set to play and the internal command to queue. The position in
// the table is the line number less one.
struct Order {
    const char* voice;
    int32_t command;
};
// Menu lines 1..7 (key commands 337..343).
constexpr Order kOrders[WINGMAN_LINES] = {
    {"WING_PATROL", 305}, {"WING_RTB", 306},       {"WING_ROGER", 302},     {"WING_ROGER", 303},
    {"WING_FOLLOWEVD", 301}, {"WING_MYTARGET", 304}, {"WING_FOLLOWENG", 300},
};

// Turns a missing text into an empty string, so the stored pointers can be measured and drawn
// without null checks.
const char* text(const char* key)
{
    const char* t = text_GetLocalized("hud", key);
    return t ? t : "";
}

// Handles one line of the file. Refused lines return 0 just like accepted ones and leave the
// position as it was.
int32_t readLine(DefTokens* t, int32_t)
{
    if (!t || t->count < 3 || str_CompareNoCase(t->token[0], "WINGMANMENU") != 0)
        return 0;
    // Decimal numbers, truncated to whole units; anything unreadable or far off-screen is refused.
    char* end = nullptr;
    const double x = std::strtod(t->token[1], &end);
    if (end == t->token[1])
        return 0;
    const double y = std::strtod(t->token[2], &end);
    // Written as negated range tests so that NaN, which fails every comparison, is refused too.
    // The range also keeps the casts below within 32 bits.
    if (end == t->token[2] || !(x > -100000.0 && x < 100000.0) || !(y > -100000.0 && y < 100000.0))
        return 0;
    // Stored only after both numbers have passed, so "WINGMANMENU 10 x" does not change x alone.
    wingman_Menu.x = static_cast<int32_t>(x);
    wingman_Menu.y = static_cast<int32_t>(y);
    return 0;
}

// The flag and the input mode change together here; setting one alone would leave a visible menu
// without its keys, or the reverse. Hiding sets the mode to 0, whatever it was before.
void setShown(int32_t shown)
{
    wingman_Menu.shown = shown;
    // The pilot controls' input mode: 8 lets the menu's key rows through.
    input_Context = static_cast<uint8_t>(shown ? 8 : 0);
}

const SoundSet* soundNamed(const char* name)
{
    SndTrigFile* f = sound_MissionTriggerFile();
    return f ? sndtrig_FindSet(name, f) : nullptr;
}

// Width and height on the virtual screen.
void measure(const FontRecord* font, const char* s, int32_t* w, int32_t* h)
{
    int32_t pw = 0, ph = 0;
    // The font measures in screen pixels. Converting back lets wingman_DrawMenu add these sizes to
    // its fixed virtual margins.
    font_TextSize(s, font, &pw, &ph);
    draw2d_UnscaleXY(&draw2d_Screen, &pw, &ph);
    *w = pw;
    *h = ph;
}

} // namespace

int32_t wingman_LoadMenu()
{
    wingman_Menu = {};
    setShown(0);
    wingman_Menu.name = text("wm_name");
    wingman_Menu.title = text("wm_title");
    for (int32_t i = 0; i < WINGMAN_LINES; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "wm_line%d", i + 1);
        wingman_Menu.line[i] = text(key);
    }
    wingman_Menu.bottom = text("wm_bottom");
    return def_LoadFile("wingpos.def", readLine, def_GetSeed());
}

int32_t wingman_OpenMenu(dcb* object)
{
    // The null test matters when there is no local player: a null object would otherwise match
    // obj_Player.
    if (!object || object != obj_Player)
        return 0;
    if (wingman_Menu.shown)
        return 1;
    setShown(1);
    sound_PlayPosVolume(soundNamed("FARP_SELECT"), &object->pos.pos, 255);
    return 0;
}

void wingman_CloseMenu(dcb* object)
{
    if (object && object == obj_Player && wingman_Menu.shown)
        setShown(0);
}

dcb* wingman_Object()
{
    for (int32_t i = 0; i < AI_MAX_BLOCKS; ++i) {
        const AiBlock* b = ai_GetBlock(i);
        // The first match in block order wins. Dead helicopters are returned too, so callers that
        // care must test DCB_DEAD.
        if (b && b->owner && b->wingman)
            return b->owner;
    }
    return nullptr;
}

int32_t wingman_IsAvailable()
{
    const dcb* w = wingman_Object();
    if (event_WingmanWithheld || !w)
        return 0;
    return (w->flags & DCB_DEAD) ? 0 : 1;
}

int32_t wingman_LineCommand(int32_t line)
{
    return line >= 1 && line <= WINGMAN_LINES ? kOrders[line - 1].command : 0;
}

const char* wingman_LineVoice(int32_t line)
{
    return line >= 1 && line <= WINGMAN_LINES ? kOrders[line - 1].voice : nullptr;
}

int32_t wingman_HandleKey(int32_t id, int32_t, int32_t, int32_t, int32_t)
{
    dcb* player = obj_Player;
    if (!player || !wingman_Menu.shown)
        return 0;
    if (id == 21) {
        setShown(0);
        return 1;
    }
    const int32_t line = id - WINGMAN_FIRST_KEY + 1;
    if (line < 1 || line > WINGMAN_LINES)
        return 0;
    sound_PlayPosVoice(soundNamed(kOrders[line - 1].voice), &player->pos.pos);
    cmd_QueueInternal(kOrders[line - 1].command, game_StartSettings.updateNumber, 0, 0, 0);
    // Both globals are read again after the sound and queue calls, and the menu is hidden only if
    // they still hold.
    if (obj_Player == player && wingman_Menu.shown)
        setShown(0);
    return 1;
}

// Lays the menu out in virtual units and scales to pixels last. The box is sized anew on each
// call, so changed texts need no other update.
int32_t wingman_DrawMenu()
{
    const WingmanMenu& m = wingman_Menu;
    if (!m.shown)
        return 0;
    const FontRecord* font = &game_Fonts[0];
    int32_t T = 0, P = 0, ph = 0, w = 0, h = 0;
    measure(font, m.title, &w, &T);
    // One prefix width serves all the lines, so their texts start in the same column whatever
    // digit precedes them.
    measure(font, "W) ", &P, &ph);
    const int32_t L = ph + 4;
    int32_t W = w;
    for (const char* s : m.line) {
        measure(font, s, &w, &h);
        W = std::max(W, w);
    }
    measure(font, m.bottom, &w, &h);
    W = std::max(W, w);
    // With T 16, P 20, L 20 and W 200, B is 260 and H is 236. The 40 in B gives the 20 units of
    // margin on each side; nine line steps leave room for seven orders and the bottom text.
    const int32_t B = W + P + 40, H = T + 9 * L + 40;
    const int32_t left = m.x - B / 2, top = m.y;
    int32_t r[4] = {left, top, left + B, top + H};
    draw2d_ScaleXY(&draw2d_Screen, &r[0], &r[1]);
    draw2d_ScaleXY(&draw2d_Screen, &r[2], &r[3]);
    // Already in pixels, unlike the sizes from measure, because it goes to uibox_Draw beside the
    // scaled rectangle. 0 means no name is drawn.
    const int32_t nameWidth = m.name && m.name[0] ? font_TextWidth(m.name, font) + 16 : 0;
    if (const UiBoxStyle* box = uibox_Find("stdbox"))
        uibox_Draw(box, r, nameWidth, static_cast<float>(draw2d_Screen.width) / 1024.0f);
    const int32_t i = config_Block.hud_color_index;
    // An index outside 0 to 8 falls back to the first colour instead of reading past the palette.
    const uint32_t colour = game_HudPalette[i >= 0 && i < 9 ? i : 0];
    if (nameWidth)
        font_DrawCentered(font, (r[0] + r[2]) / 2, r[1] + 4, m.name, colour, 0);
    auto at = [](int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
        *sx = x;
        *sy = y;
        draw2d_ScaleXY(&draw2d_Screen, sx, sy);
    };
    int32_t sx = 0, sy = 0;
    at(m.x, top + 28, &sx, &sy);
    font_DrawCentered(font, sx, sy, m.title, colour, 0);
    for (int32_t k = 1; k <= WINGMAN_LINES; ++k) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%d) ", k);
        at(left + 20, top + 28 + k * L, &sx, &sy);
        font_DrawLeft(font, sx, sy, prefix, colour, 0);
        at(left + 20 + P, top + 28 + k * L, &sx, &sy);
        font_DrawLeft(font, sx, sy, m.line[k - 1], colour, 0);
    }
    at(m.x, top + 28 + 8 * L, &sx, &sy);
    font_DrawCentered(font, sx, sy, m.bottom, colour, 0);
    return 1;
}
