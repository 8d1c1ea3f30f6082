/*
 * Draws the command map's page with its row of tabs and runs the small set of buttons and scroll
 * bars the tabs use. Mouse events only move the stored cursor and note clicks; the frame call then
 * draws the current tab, lets it take map input, hit-tests the controls and lastly changes tab if
 * asked. Controls and bars live in fixed pools addressed by slot number, and a bar is five
 * ordinary controls tied together. Changing tab empties both pools, so slot numbers do not outlive
 * the tab that made them.
 */
#include "ui/cmap/cmap.h"

#include "audio/sound.h"
#include "foundation/input/mouse.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "ui/hud/hud.h"

#include <cstdio>
#include <cstring>

CmapState cmap_State;
// A new player sees the grid and every kind of object but the names.
CmapView cmap_View{0, 0, 0, 1, 0, 1, 1, 1, 1, 0};
CmapImage cmap_MapImages[2], cmap_ButtonImage, cmap_TabImage;

namespace {

using TabProc = void (*)();
using TabDrawProc = void (*)(const ScreenRect*);

// A tab's hooks, each of which may be null: enter runs once on opening and leave before another
// tab takes over, while draw and mapInput run each frame.
struct CmapTab {
    char name[48];
    TabProc enter;
    TabDrawProc draw;
    TabProc leave;
    TabDrawProc mapInput;
    uint32_t flags;
};

void recentre() { cmap_Recentre(); }

// Indexed by tab number; the empty row ends it.
const CmapTab kTabs[CMAP_TABS + 1] = {
    {"!Map", recentre, cmap_MapTabDraw, nullptr, cmap_MapTabInput, 0},
    {"VON", nullptr, cmap_VoiceTabDraw, nullptr, nullptr, 0},
    {"!Players", nullptr, cmap_PlayerTabDraw, nullptr, nullptr, 0},
    {"!Team", nullptr, cmap_TeamTabDraw, nullptr, nullptr, 0},
    {"!Weapons", cmap_WeaponTabEnter, cmap_WeaponTabDraw, nullptr, nullptr, 0},
    {"!Mission", cmap_MissionTabEnter, cmap_MissionTabDraw, nullptr, nullptr, 0},
    {"", nullptr, nullptr, nullptr, nullptr, 0},
};

// The tab row above the page, in virtual units.
constexpr int32_t kTabX = 48, kTabY = 150, kTabW = 150, kTabH = 36;
constexpr uint32_t kPageShade = 0xF0000C00u; // the mission shows faintly through the page

// The range check matters because tab is -1 after cmap_Init, when there is no table row to look
// up.
void leaveCurrent()
{
    const int32_t t = cmap_State.tab;
    if (t >= 0 && t < CMAP_TABS && kTabs[t].leave)
        kTabs[t].leave();
}

void releaseImage(CmapImage& image)
{
    if (image.material && Ghw.ReleaseMaterial) {
        // Read while the material still exists, because the texture is released after the material
        // that refers to it.
        GTexture* tex = image.material->layer[0];
        Ghw.ReleaseMaterial(image.material);
        if (tex && Ghw.ReleaseTexture)
            Ghw.ReleaseTexture(tex);
    }
    // Emptied afterwards, so releasing the same image twice does nothing the second time.
    image = CmapImage{};
}

void loadImage(const char* file, CmapImage* out)
{
    // The old picture goes first, so a failed load leaves an empty image, which the drawing code
    // tests for by its material.
    releaseImage(*out);
    if (!Ghw.CreateMaterial)
        return;
    int32_t w = 0, h = 0;
    GTexture* tex = hud_LoadTextureFile(file, &w, &h);
    if (!tex)
        return;
    GMaterial* mat = Ghw.CreateMaterial(tex, 0x651);
    if (!mat) {
        // No material took the texture over, so it is released here.
        Ghw.ReleaseTexture(tex);
        return;
    }
    *out = CmapImage{mat, w, h};
}

// The tab row: a picture button per tab, the current one lit.
void drawTabRow(const ScreenRect* s)
{
    for (int32_t t = 0; t < CMAP_TABS; ++t) {
        // Tabs step by width plus a gap of 4: tab 2 spans 48 + 2 * 154 = 356 to 506 in virtual
        // units before scaling to the screen.
        int32_t x0 = kTabX + t * (kTabW + 4), y0 = kTabY, x1 = x0 + kTabW, y1 = kTabY + kTabH;
        draw2d_ScaleXY(s, &x0, &y0);
        draw2d_ScaleXY(s, &x1, &y1);
        const bool current = t == cmap_State.tab;
        const bool hover = cmap_State.cursorX >= x0 && cmap_State.cursorX <= x1 && cmap_State.cursorY >= y0 &&
            cmap_State.cursorY <= y1;
        if (cmap_TabImage.material) {
            // The picture holds four cells side by side: 0 plain, 1 current, 2 hovered, 3 both.
            // Cell 3 covers u from 0.75 to 1.
            const float cell = static_cast<float>((current ? 1 : 0) + (hover ? 2 : 0));
            const float u0 = cell * 0.25f, u1 = u0 + 0.25f;
            const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0), fx1 = static_cast<float>(x1),
                        fy1 = static_cast<float>(y1);
            const GhwScreenVertex v[4] = {{fx0, fy0, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u0, 0, 0, 0},
                                          {fx1, fy0, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u1, 0, 0, 0},
                                          {fx0, fy1, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u0, 1, 0, 0},
                                          {fx1, fy1, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u1, 1, 0, 0}};
            Ghw.SelectMaterial(cmap_TabImage.material, 0x300000);
            Ghw.DrawPrimitive(5, v, 4);
        }
        draw2d_Rect(s, x0, y0, x1, y1, 0, 0xFF000000u | (current ? CMAP_ON_COLOUR : CMAP_TEXT_COLOUR));
        const uint32_t colour = current ? CMAP_ON_COLOUR : CMAP_TEXT_COLOUR;
        font_DrawCentered(&game_Fonts[0], (x0 + x1) / 2, (y0 + y1) / 2 - font_CharHeight('I', &game_Fonts[0]) / 2,
                          cmap_Text(kTabs[t].name), colour, 0);
        // The request is packed into the click word: clicking tab 4 turns 1 into 0x40101, with bit
        // 8 marking a request and the tab number from bit 16 up.
        if (cmap_State.click & 1 && hover && !current)
            cmap_State.click |= 0x100u | static_cast<uint32_t>(t) << 16; // taken after the tab's input
    }
}

// Lays one tinted rectangle over the whole screen before the page is drawn on top of it.
void shadePage(const ScreenRect* s)
{
    const float w = static_cast<float>(s->width), h = static_cast<float>(s->height);
    const GhwScreenVertex v[4] = {{0, 0, 0.5f, 1.0f, kPageShade, 0, 0, 0, 0, 0},
                                  {w, 0, 0.5f, 1.0f, kPageShade, 0, 0, 0, 0, 0},
                                  {0, h, 0.5f, 1.0f, kPageShade, 0, 0, 0, 0, 0},
                                  {w, h, 0.5f, 1.0f, kPageShade, 0, 0, 0, 0, 0}};
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
    Ghw.DrawPrimitive(5, v, 4);
}

} // namespace

// A leading '!' marks literal text, so "!Map" gives "Map" without a lookup; other ids are looked
// up and fall back to the id itself. The literal result points into the argument, so it lives no
// longer than that.
const char* cmap_Text(const char* id)
{
    if (!id)
        return "";
    if (id[0] == '!')
        return id + 1;
    return text_GetLocalizedOr("Cmap", id, id);
}

void cmap_Init()
{
    // Must run before the state is cleared, while the old tab number is still known.
    leaveCurrent();
    cmap_RemoveControls();
    const int32_t shape = 2;
    cmap_State = CmapState{};
    // No tab is open, so a following cmap_Open(0) is not mistaken for the tab already showing.
    cmap_State.tab = -1;
    cmap_State.lastHit = -1;
    cmap_State.cursorShape = shape;
    // Cursor and base start together at the centre, so the first motion is measured from there.
    cmap_State.cursorX = cmap_State.baseX = draw2d_Screen.width / 2;
    cmap_State.cursorY = cmap_State.baseY = draw2d_Screen.height / 2;
    // Only the offsets are reset here; the other view settings are left as they were.
    cmap_View.offsetX = cmap_View.offsetY = 0;
    cmap_ResetTabs();
}

// Does nothing for a bad number or the tab already open, so a repeated call does not rebuild the
// page. Otherwise the old tab leaves and its controls go before the number changes.
void cmap_Open(int32_t tab)
{
    if (tab < 0 || tab >= CMAP_TABS || tab == cmap_State.tab)
        return;
    leaveCurrent();
    cmap_RemoveControls();
    cmap_State.tab = tab;
    cmap_State.built = 0;
    cmap_State.lastHit = -1;
    cmap_State.repeat = 0;
    cmap_State.waypointList = 0;
    // Runs last, so the new tab's hook finds empty pools and a reset state.
    if (kTabs[tab].enter)
        kTabs[tab].enter();
}

void cmap_LoadTextures()
{
    loadImage("cmapimg0.tga", &cmap_MapImages[0]);
    loadImage("cmapimg1.tga", &cmap_MapImages[1]);
    loadImage("cmapbtn.tga", &cmap_ButtonImage);
    loadImage("cmaptab.tga", &cmap_TabImage);
}

void cmap_FreeTextures()
{
    for (CmapImage* i : {&cmap_MapImages[0], &cmap_MapImages[1], &cmap_ButtonImage, &cmap_TabImage})
        releaseImage(*i);
}

void cmap_OnMouse(uint32_t event, uint32_t)
{
    const ScreenRect& s = draw2d_Screen;
    if (event == MOUSE_MOVE) {
        // The game centres the mouse every frame: the cursor moves by the motion since then.
        int32_t x = cmap_State.baseX + (mouse_Block.x - 320) * s.width / 640;
        // Motion is scaled from a 640 by 480 space: on an 800-wide screen a mouse x of 336 puts
        // the cursor 16 * 800 / 640 = 20 pixels right of the base. The result is then held inside
        // the screen.
        int32_t y = cmap_State.baseY + (mouse_Block.y - 240) * s.height / 480;
        cmap_State.cursorX = x < 0 ? 0 : x >= s.width ? s.width - 1 : x;
        cmap_State.cursorY = y < 0 ? 0 : y >= s.height ? s.height - 1 : y;
    } else if (event == MOUSE_LDOWN) {
        // Remembered until the next frame, so a press released before then still counts.
        cmap_State.click |= 1;
    }
}

// Draws back to front and handles input on the way: shade, tab row, tab, map input, hit test, tab
// change, cursor. Hover set by the hit test therefore shows on the following frame.
void cmap_DrawScreen(const ScreenRect* screen)
{
    const int32_t tab = cmap_State.tab;
    if (tab < 0 || tab >= CMAP_TABS)
        return;
    shadePage(screen);
    drawTabRow(screen);
    if (kTabs[tab].draw)
        kTabs[tab].draw(screen);
    if (kTabs[tab].mapInput)
        kTabs[tab].mapInput(screen);
    cmap_HitTest();
    // Switching waits until here because cmap_Open empties the controls that the tab and the hit
    // test have just worked on.
    if (cmap_State.click & 0x100u)
        cmap_Open(static_cast<int32_t>((cmap_State.click >> 16) & 0xFF));
    // The cursor: a cross, a hand while dragging, a ring while placing a waypoint.
    const int32_t x = cmap_State.cursorX, y = cmap_State.cursorY;
    const uint32_t c = 0xFF000000u | CMAP_ON_COLOUR;
    if (cmap_State.cursorShape == 3)
        draw2d_Octagon(screen, x, y, 0, 6, c);
    else if (cmap_State.cursorShape == 1)
        draw2d_Diamond(screen, x, y, 0, 6, c);
    draw2d_Plus(screen, x, y, 0, 5, c);
    // Cleared at the end, so a press acts in one frame only; a held button is seen through the
    // mouse state instead.
    cmap_State.click = 0;
}

void cmap_DrawFrame()
{
    if (!game_StartSettings.commandMapOpen)
        return;
    cmap_DrawScreen(&draw2d_Screen);
    // The mouse was centred by this frame's drain; later motion starts from here.
    cmap_State.baseX = cmap_State.cursorX;
    cmap_State.baseY = cmap_State.cursorY;
}

// ---- controls

CmapControl cmap_Controls[CMAP_CONTROLS];
// Each bar stores the slot numbers of its controls in the pool above, so the two pools have to be
// cleared together.
CmapScroll cmap_Scrolls[CMAP_SCROLLS];

namespace {

constexpr int32_t kMargin = 4; // each side of a text control, in 800-wide units

// Scales by the screen's width, for heights too: 4 becomes 8 on a 1600-wide screen. The product is
// 64-bit to avoid overflow.
int32_t scaled800(const ScreenRect* s, int32_t v) { return static_cast<int32_t>(int64_t{v} * s->width / 800); }

// Uses the same four-cell layout as the tab picture. The caller has to make sure the control has
// an image with a material.
void drawImageCell(const CmapControl& c, int32_t cell)
{
    const float u0 = static_cast<float>(cell) * 0.25f, u1 = u0 + 0.25f;
    const float x0 = static_cast<float>(c.left), y0 = static_cast<float>(c.top), x1 = static_cast<float>(c.right),
                y1 = static_cast<float>(c.bottom);
    const GhwScreenVertex v[4] = {{x0, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u0, 0, 0, 0},
                                  {x1, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u1, 0, 0, 0},
                                  {x0, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u0, 1, 0, 0},
                                  {x1, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u1, 1, 0, 0}};
    Ghw.SelectMaterial(c.image->material, 0x300000);
    Ghw.DrawPrimitive(5, v, 4);
}

// The bar whose five controls include the control, or -1.
int32_t barOf(int32_t control)
{
    for (int32_t b = 0; b < CMAP_SCROLLS; ++b) {
        const CmapScroll& s = cmap_Scrolls[b];
        if (s.inUse &&
            (control == s.up || control == s.down || control == s.above || control == s.thumb || control == s.below))
            return b;
    }
    return -1;
}

// The one place where user input moves a bar. The highest position leaves a full page in view: for
// 0 to 20 with a page of 5 it is 15.
void setPosition(int32_t bar, int32_t position)
{
    CmapScroll& s = cmap_Scrolls[bar];
    const int32_t top = s.maximum - s.page > s.minimum ? s.maximum - s.page : s.minimum;
    position = position < s.minimum ? s.minimum : position > top ? top : position;
    // Pushing against an end changes nothing, so the change hook is not called.
    if (position == s.position)
        return;
    s.position = position;
    cmap_LayoutScroll(bar);
    if (s.change)
        s.change(bar);
}

} // namespace

int32_t cmap_CreateControl(const ScreenRect* screen, const char* label, int32_t x, int32_t y, CmapClickProc click)
{
    int32_t slot = -1;
    // Counts down and stops at the first free slot, so the highest one is taken. In a fresh pool a
    // control made earlier has the higher slot and wins in the hit test where two overlap.
    for (int32_t i = CMAP_CONTROLS - 1; i >= 0 && slot < 0; --i)
        if (!cmap_Controls[i].inUse)
            slot = i;
    if (slot < 0)
        return -1;
    CmapControl& c = cmap_Controls[slot];
    c = CmapControl{};
    c.inUse = 1;
    // The control keeps its own copy, cut to the field's size, so the caller's text need not stay
    // alive.
    std::snprintf(c.label, sizeof c.label, "%s", label ? cmap_Text(label) : "");
    c.flags = CMAPF_TEXT;
    c.click = click;
    // Belongs to no bar until cmap_CreateScroll says otherwise.
    c.owner = -1;
    const FontRecord* font = &game_Fonts[0];
    c.left = x;
    c.top = y;
    // Wide enough for the text plus a margin on both sides, matching the margins used when the
    // label is drawn.
    c.right = x + font_TextWidth(c.label, font) + 2 * scaled800(screen, kMargin);
    c.bottom = y + scaled800(screen, font_CharHeight('I', font) + 2);
    return slot;
}

// Keeps the top left corner and moves the other two edges, so left and top must be set first.
void cmap_SizeControl(int32_t control, int32_t width, int32_t height)
{
    if (control < 0 || control >= CMAP_CONTROLS)
        return;
    CmapControl& c = cmap_Controls[control];
    c.right = c.left + width;
    c.bottom = c.top + height;
}

void cmap_DrawControls(const ScreenRect* screen)
{
    const FontRecord* font = &game_Fonts[0];
    for (const CmapControl& c : cmap_Controls) {
        if (!c.inUse)
            continue;
        // Later choices override earlier ones: plain text colour, then a toggle's on or off
        // colour, then the lit colour for a hovered control that is not disabled.
        uint32_t colour = CMAP_TEXT_COLOUR;
        if (c.flags & CMAPF_TOGGLE)
            colour = c.state ? CMAP_ON_COLOUR : CMAP_OFF_COLOUR;
        if (c.hover && !(c.flags & CMAPF_DISABLED))
            colour = CMAP_ON_COLOUR;
        // State gives 0 or 1 and hover adds 2, so a set and hovered button uses cell 3.
        if ((c.flags & CMAPF_IMAGE) && c.image && c.image->material)
            drawImageCell(c, c.state + (c.hover ? 2 : 0));
        if (!(c.flags & CMAPF_NOOUTLINE))
            draw2d_Rect(screen, c.left, c.top, c.right, c.bottom, 0, 0xFF000000u | colour);
        if (c.label[0]) {
            const int32_t ty = (c.top + c.bottom) / 2 - font_CharHeight('I', font) / 2;
            if (c.flags & (CMAPF_CENTRE | CMAPF_IMAGE))
                font_DrawCentered(font, (c.left + c.right) / 2, ty, c.label, colour, 0);
            else if (c.flags & CMAPF_RIGHT)
                font_DrawRight(font, c.right - scaled800(screen, kMargin), ty, c.label, colour, 0);
            else
                font_DrawLeft(font, c.left + scaled800(screen, kMargin), ty, c.label, colour, 0);
        }
    }
}

// Finds the control under the cursor and drives its click and idle hooks. A control reacts only
// when it was also the hit on the previous pass; the first pass over it just sets hover and
// restarts the repeat count.
void cmap_HitTest()
{
    CmapState& s = cmap_State;
    int32_t hit = -1;
    for (int32_t i = 0; i < CMAP_CONTROLS; ++i) {
        const CmapControl& c = cmap_Controls[i];
        // Edges are inclusive and the search runs on, so the highest slot wins where controls
        // overlap.
        if (c.inUse && s.cursorX >= c.left && s.cursorX <= c.right && s.cursorY >= c.top && s.cursorY <= c.bottom)
            hit = i;
    }
    for (CmapControl& c : cmap_Controls)
        c.flags &= ~CMAPF_PRESSED;
    // The click bit catches a short press, the button state a held one.
    const bool leftDown = (s.click & 1) || (mouse_Block.buttons & 1);
    if (hit >= 0 && hit == s.lastHit) {
        CmapControl& c = cmap_Controls[hit];
        if (!(c.flags & CMAPF_DISABLED)) {
            c.hover = 1;
            if (leftDown) {
                // The sound belongs to the first pass of a press, not to its repeats.
                if (s.repeat == 0) {
                    const int32_t n = sound_NamedIndex("PU_CSCREEN_BUTN");
                    if (n >= 0)
                        sound_Play2D(sound_Named[n]);
                }
                c.flags |= CMAPF_PRESSED;
                // Counted up before the call, because the click may open another tab and reset the
                // count; adding afterwards would spoil that reset.
                const int32_t repeat = s.repeat++;
                if (c.click)
                    c.click(hit, repeat);
            } else {
                s.repeat = 0;
            }
        }
        return;
    }
    if (leftDown) {
        s.pressX = s.cursorX;
        s.pressY = s.cursorY;
    }
    if (s.lastHit >= 0 && s.lastHit < CMAP_CONTROLS) {
        CmapControl& old = cmap_Controls[s.lastHit];
        old.hover = 0;
        // Tells the control that the cursor has left it. A slot freed meanwhile is skipped.
        if (old.inUse && old.idle)
            old.idle(s.lastHit, 0);
    }
    if (hit >= 0)
        cmap_Controls[hit].hover = 1;
    s.lastHit = hit;
    s.repeat = 0;
}

void cmap_RemoveControls()
{
    // Clears every slot, including those owned by bars, so the bars are removed right after; left
    // in place they would point at empty or reused slots.
    for (CmapControl& c : cmap_Controls)
        c = CmapControl{};
    cmap_RemoveScrolls();
    cmap_State.lastHit = -1;
}

// Frees only the controls of one group; bar records are not touched.
void cmap_RemoveGroup(int32_t group)
{
    for (CmapControl& c : cmap_Controls)
        if (c.inUse && c.group == group)
            c = CmapControl{};
}

int32_t cmap_ControlCount()
{
    int32_t n = 0;
    for (const CmapControl& c : cmap_Controls)
        n += c.inUse;
    return n;
}

// ---- scroll bars

int32_t cmap_CreateScroll(const ScreenRect* screen, int32_t x, int32_t y, int32_t height, void (*change)(int32_t))
{
    int32_t bar = -1;
    for (int32_t b = 0; b < CMAP_SCROLLS && bar < 0; ++b)
        if (!cmap_Scrolls[b].inUse)
            bar = b;
    if (bar < 0)
        return -1;
    // Both the bar's width and the side of its square arrow buttons, kept at 4 pixels or more on
    // narrow screens.
    const int32_t w = scaled800(screen, 16) > 4 ? scaled800(screen, 16) : 4;
    int32_t slots[5];
    for (int32_t& s : slots) {
        s = cmap_CreateControl(screen, "", x, y, cmap_ScrollClick);
        if (s < 0) {
            for (int32_t& t : slots)
                if (&t != &s && t >= 0 && t < CMAP_CONTROLS)
                    cmap_Controls[t] = CmapControl{};
            return -1;
        }
        // Ties the control to its bar.
        cmap_Controls[s].owner = bar;
    }
    CmapScroll& s = cmap_Scrolls[bar];
    s = CmapScroll{1, x, y, x + w, y + height, slots[0], slots[1], slots[2], slots[3], slots[4], 0, 0, 1, 0, change};
    cmap_Controls[s.up].flags = cmap_Controls[s.down].flags = CMAPF_IMAGE | CMAPF_CENTRE;
    cmap_Controls[s.up].image = cmap_Controls[s.down].image = &cmap_ButtonImage;
    std::snprintf(cmap_Controls[s.up].label, sizeof cmap_Controls[s.up].label, "^");
    std::snprintf(cmap_Controls[s.down].label, sizeof cmap_Controls[s.down].label, "v");
    // The two page areas take clicks but draw nothing of their own.
    cmap_Controls[s.above].flags = cmap_Controls[s.below].flags = CMAPF_NOOUTLINE;
    cmap_Controls[s.thumb].flags = 0;
    cmap_SizeControl(s.up, w, w);
    cmap_Controls[s.down].left = x;
    // The arrow's top is set before its size, because cmap_SizeControl measures from the corner.
    cmap_Controls[s.down].top = y + height - w;
    cmap_SizeControl(s.down, w, w);
    cmap_LayoutScroll(bar);
    return bar;
}

// Accepts loose values and repairs them: a maximum below the minimum is raised to it, a page below
// 1 becomes 1, and the position is clamped. For 0 to 20 with a page of 5, a position of 18 becomes
// 15. The change hook is not called, unlike a move by the user.
void cmap_SetScrollRange(int32_t bar, int32_t minimum, int32_t maximum, int32_t page, int32_t position)
{
    if (bar < 0 || bar >= CMAP_SCROLLS || !cmap_Scrolls[bar].inUse)
        return;
    CmapScroll& s = cmap_Scrolls[bar];
    s.minimum = minimum;
    s.maximum = maximum > minimum ? maximum : minimum;
    s.page = page > 0 ? page : 1;
    const int32_t top = s.maximum - s.page > s.minimum ? s.maximum - s.page : s.minimum;
    s.position = position < s.minimum ? s.minimum : position > top ? top : position;
    cmap_LayoutScroll(bar);
}

// Places the page areas and the thumb between the two arrows, and has to run again whenever the
// range or position changes.
void cmap_LayoutScroll(int32_t bar)
{
    if (bar < 0 || bar >= CMAP_SCROLLS || !cmap_Scrolls[bar].inUse)
        return;
    const CmapScroll& s = cmap_Scrolls[bar];
    const int32_t w = s.right - s.left;
    const int32_t trackTop = s.top + w, trackBottom = s.bottom - w;
    const int64_t track = trackBottom > trackTop ? trackBottom - trackTop : 0;
    // An empty range shows the thumb over the whole track, never a division by zero.
    const int64_t range = s.maximum - s.minimum;
    int32_t t0 = trackTop, t1 = trackBottom;
    if (range > 0) {
        // The thumb's share of the track is the page's share of the range. With a 100-pixel track,
        // 0 to 20, a page of 5 and position 10, it runs from 50 to 75.
        t0 = trackTop + static_cast<int32_t>(int64_t{s.position - s.minimum} * track / range);
        t1 = trackTop + static_cast<int32_t>(int64_t{s.position - s.minimum + s.page} * track / range);
        // A page larger than the range would push the thumb into the lower arrow.
        if (t1 > trackBottom)
            t1 = trackBottom;
    }
    auto place = [&](int32_t c, int32_t y0, int32_t y1) {
        cmap_Controls[c].left = s.left;
        cmap_Controls[c].right = s.right;
        cmap_Controls[c].top = y0;
        cmap_Controls[c].bottom = y1 > y0 ? y1 : y0;
    };
    // Neighbours share their boundary, so the three areas cover the track without a gap.
    place(s.above, trackTop, t0);
    place(s.thumb, t0, t1);
    place(s.below, t1, trackBottom);
}

void cmap_DrawScrolls(const ScreenRect* screen)
{
    for (const CmapScroll& s : cmap_Scrolls) {
        if (!s.inUse)
            continue;
        draw2d_Rect(screen, s.left, s.top, s.right, s.bottom, 0, 0xFF000000u | CMAP_OFF_COLOUR);
        const CmapControl& t = cmap_Controls[s.thumb];
        // A thumb too thin to have an inside is not filled.
        if (t.bottom > t.top + 1)
            draw2d_FillRect(screen, t.left + 1, t.top + 1, t.right - 1, t.bottom - 1, 0,
                            0xFF000000u | (t.hover ? CMAP_ON_COLOUR : CMAP_TEXT_COLOUR));
    }
}

// Shared by the five controls of each bar. The repeat count is 0 on the first pass of a press,
// which lets a held arrow keep stepping while the page areas move once per press.
void cmap_ScrollClick(int32_t control, int32_t repeat)
{
    const int32_t bar = barOf(control);
    if (bar < 0)
        return;
    CmapScroll& s = cmap_Scrolls[bar];
    if (control == s.up) {
        setPosition(bar, s.position - 1);
    } else if (control == s.down) {
        if (s.position + s.page < s.maximum)
            setPosition(bar, s.position + 1);
    } else if (control == s.above) {
        if (repeat == 0)
            setPosition(bar, s.position - s.page);
    } else if (control == s.below) {
        if (repeat == 0)
            setPosition(bar, s.position + s.page);
    } else if (control == s.thumb) {
        if (repeat == 0) {
            // The first pass only marks where the drag starts; later passes measure from this
            // point.
            cmap_State.anchorY = cmap_State.cursorY;
            return;
        }
        const int32_t w = s.right - s.left;
        const int32_t track = (s.bottom - w) - (s.top + w);
        // A track of three pixels or less cannot be dragged along.
        if (track - 3 <= 0)
            return;
        // Turns pixels into positions: with a range of 20 and a track of 103, 5 pixels give 5 * 20
        // / 100 = 1.
        const int64_t moved = int64_t{cmap_State.cursorY - cmap_State.anchorY} * (s.maximum - s.minimum) / (track - 3);
        // The anchor stays put while the result rounds to 0, so slow movement adds up: 4 pixels
        // give 0 in that example, and one more gives a step.
        if (moved != 0) {
            setPosition(bar, s.position + static_cast<int32_t>(moved));
            cmap_State.anchorY = cmap_State.cursorY;
        }
    }
}

// Empties the five slots before the bar record that names them. Clearing a slot that is already
// empty does no harm, so this can follow the clearing in cmap_RemoveControls.
void cmap_RemoveScrolls()
{
    for (CmapScroll& s : cmap_Scrolls) {
        if (!s.inUse)
            continue;
        for (int32_t c : {s.up, s.down, s.above, s.thumb, s.below})
            if (c >= 0 && c < CMAP_CONTROLS)
                cmap_Controls[c] = CmapControl{};
        s = CmapScroll{};
    }
}
