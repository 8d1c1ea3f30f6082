/*
 * Lets the player tune the environment's colours from a menu and write them to a text file.
 * tw_choice loads one colour into tweak_State and opens the slider screen, where tw_Scroll serves
 * the RGB and HSV sliders alike. A move in one set updates the working colour, shifts the other
 * set silently and applies the result to the sky module at once. tw_accept keeps or undoes the
 * change, and tw_done writes the file and closes the menu. tweak_Setup clears the shared state and
 * binds the readout, so it has to come before the menu is used.
 */
#include "ui/frontend/colortweak.h"

#include "foundation/text/str.h"
#include "platform/userdata.h"
#include "terrain_fx/sky/sky.h"
#include "ui/frontend/frontend.h"
#include "ui/menulib/mnu.h"

#include <cstdio>
#include <cstring>
#include <string>

// The one state behind all callbacks: working is the colour the sliders show and the sky uses,
// picked is the colour as it was when chosen, kept for undoing.
TweakState tweak_State;

namespace {

struct Kind {
    int32_t kind;
    const char* name;
    uint32_t (*get)();
    void (*set)(uint32_t);
};
// The numbers have a gap (no 8 or 9), so entries are searched for and never indexed by kind. The
// names are what a menu button carries in param1.
const Kind kKinds[] = {
    {1, "WATER_COLOR", sky_GetWaterColor, sky_SetWaterColor},
    {2, "SUN_COLOR", sky_GetSunColor, sky_SetSunColor},
    {3, "SKY_COLOR", sky_GetSkyColor, sky_SetSkyColor},
    {4, "GROUND_COLOR", sky_GetGroundColor, sky_SetGroundColor},
    {5, "SKYFOG_COLOR", sky_GetSkyFogColor, sky_SetSkyFogColor},
    {6, "FOG_COLOR", sky_GetFogColor, sky_SetFogColor},
    {7, "CLOUD_COLOR", sky_GetCloudColor, sky_SetCloudColor},
    {10, "LIGHTNING_COLOR", sky_GetLightningColor, sky_SetLightningColor},
    {11, "CEILING_COLOR", sky_GetCeilingColor, sky_SetCeilingColor},
    {12, "FLOOR_COLOR", sky_GetFloorColor, sky_SetFloorColor},
};

const Kind* kindOf(int32_t kind)
{
    for (const Kind& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

int32_t red(uint32_t c) { return static_cast<int32_t>((c >> 16) & 255); }
int32_t green(uint32_t c) { return static_cast<int32_t>((c >> 8) & 255); }
int32_t blue(uint32_t c) { return static_cast<int32_t>(c & 255); }
// Packs 0x00RRGGBB. Each part is masked to 8 bits, so 256 becomes 0 instead of spilling into its
// neighbour.
uint32_t rgb(int32_t r, int32_t g, int32_t b)
{
    return static_cast<uint32_t>(r & 255) << 16 | static_cast<uint32_t>(g & 255) << 8 | static_cast<uint32_t>(b & 255);
}

void showValue()
{
    TweakState& t = tweak_State;
    std::snprintf(t.value, sizeof t.value, "(%3d,%3d,%3d)", red(t.working), green(t.working), blue(t.working));
}

// Moves a slider without calling its callback.
void moveTo(const char* name, int32_t position)
{
    // The library scrolls by a distance, so the target is turned into one: from 100 to 40 is -60.
    // With callbacks on, an RGB move would set off the HSV handler, which moves RGB again.
    if (MnuScrollBar* b = mnu_FindScrollBar(name))
        mnu_ScrollByEx(b, position - b->position, 0);
}
int32_t positionOf(const char* name)
{
    // A missing bar reads as 0, the same as a real position, so hsvChanged checks that all three
    // bars exist before it asks.
    const MnuScrollBar* b = mnu_FindScrollBar(name);
    return b ? b->position : 0;
}
void hueThumb()
{
    if (MnuScrollBar* b = mnu_FindScrollBar("SCROLL_H"))
        mnu_SetScrollColors(b->name, tweak_State.working, b->outline);
}

// Expects kind and working to be set already: entering the screen makes the sliders ask tw_Scroll
// for their start positions, which come from working.
void openSliders()
{
    mnu_LeaveScreen("Startup");
    // The sliders' callbacks give their item counts (256, 360 for the hue) as the screen enters.
    mnu_EnterScreen("SLIDER_SCREEN", 0);
    showValue();
}

void rgbChanged()
{
    TweakState& t = tweak_State;
    showValue();
    tweak_SetColor(t.kind, t.working);
    int32_t h, s, v;
    tw_RgbToHsv(red(t.working), green(t.working), blue(t.working), &h, &s, &v);
    moveTo("SCROLL_H", h);
    moveTo("SCROLL_S", s);
    moveTo("SCROLL_V", v);
    hueThumb();
}

void hsvChanged()
{
    // While the screen is being entered, some sliders may not exist yet; their 0 would be taken
    // for a real value and change the colour.
    if (!mnu_FindScrollBar("SCROLL_H") || !mnu_FindScrollBar("SCROLL_S") || !mnu_FindScrollBar("SCROLL_V"))
        return;
    TweakState& t = tweak_State;
    // The library calls back with the position it already has (a screen entering, a
    // count set): sliders that still show the working colour change nothing.
    const int32_t h = positionOf("SCROLL_H"), s = positionOf("SCROLL_S"), v = positionOf("SCROLL_V");
    int32_t wh, ws, wv;
    tw_RgbToHsv(red(t.working), green(t.working), blue(t.working), &wh, &ws, &wv);
    // Whole-number HSV loses detail, so converting back without a real move would alter the
    // colour: (200, 10, 7) gives hue 0 and saturation 246, which returns green as 7.
    if (h == wh && s == ws && v == wv)
        return;
    int32_t r, g, b;
    tw_HsvToRgb(h, s, v, &r, &g, &b);
    // Just the RGB sliders follow. The HSV sliders stay where the player put them; otherwise
    // pulling saturation to 0 would make the hue jump to 0, since grey has no hue.
    moveTo("SCROLL_R", r);
    moveTo("SCROLL_G", g);
    moveTo("SCROLL_B", b);
    t.working = rgb(r, g, b);
    showValue();
    tweak_SetColor(t.kind, t.working);
    hueThumb();
}

} // namespace

void tweak_Setup()
{
    tweak_State = TweakState{};
    showValue();
    mnu_BindText("TXT_RGB_VALUE", tweak_State.value, sizeof tweak_State.value, nullptr, nullptr);
}

uint32_t tweak_GetColor(int32_t kind)
{
    // An unknown kind gives 0, which cannot be told from black.
    const Kind* k = kindOf(kind);
    return k ? k->get() & 0xFFFFFFu : 0;
}

void tweak_SetColor(int32_t kind, uint32_t c)
{
    if (const Kind* k = kindOf(kind))
        k->set(c & 0xFFFFFFu);
}

int32_t tweak_WriteFile(const char* name)
{
    // Key and colour kind, in the file's order.
    const std::pair<const char*, int32_t> lines[] = {{"water_rgb", 1},    {"sun_rgb", 2},        {"ground_rgb", 4},
                                                     {"sky_rgb", 3},      {"lightning_rgb", 10}, {"cloud_rgb", 7},
                                                     {"ceiling_rgb", 11}, {"floor_rgb", 12},     {"skyfog_rgb", 5}};
    std::string text;
    char line[64];
    for (const auto& [key, kind] : lines) {
        const uint32_t c = tweak_GetColor(kind);
        // For 0x102030 the first line is "water_rgb", a tab and "16,32,48". The longest key with
        // three 255s takes 26 characters, well within the buffer.
        std::snprintf(line, sizeof line, "%s\t%d,%d,%d\n", key, red(c), green(c), blue(c));
        text += line;
    }
    return plat_WriteFileReplace(name, text.data(), static_cast<uint32_t>(text.size()), 0644) == 0 ? 0 : -1;
}

// Takes parts from 0 to 255 and gives hue 0 to 359, saturation and value 0 to 255, all cut to
// whole numbers. (255, 128, 0) has d = 255 and hue 128 / 255 x 60 = 30.1, so the result is 30,
// 255, 255.
void tw_RgbToHsv(int32_t r, int32_t g, int32_t b, int32_t* h, int32_t* s, int32_t* v)
{
    const int32_t mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int32_t mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *v = mx;
    *s = mx == 0 ? 0 : (mx - mn) * 255 / mx;
    // Zero just when all three parts are equal, black included, since a difference of 1 already
    // gives at least 1. Returning here keeps d below from being zero.
    if (*s == 0) {
        *h = 0;
        return;
    }
    const float d = static_cast<float>(mx - mn);
    float hue;
    if (r == mx)
        hue = static_cast<float>(g - b) / d;
    else if (g == mx)
        hue = static_cast<float>(b - r) / d + 2.0f;
    else
        hue = static_cast<float>(r - g) / d + 4.0f;
    hue *= 60.0f;
    // Hues between magenta and red come out negative: (255, 0, 128) gives -30.1, which becomes
    // 329.
    if (hue < 0.0f)
        hue += 360.0f;
    *h = static_cast<int32_t>(hue);
}

void tw_HsvToRgb(int32_t h, int32_t s, int32_t v, int32_t* r, int32_t* g, int32_t* b)
{
    // A hue outside 0 to 359 counts as red, which also keeps the sector i within 0 to 5.
    if (h >= 360 || h < 0)
        h = 0;
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    const int32_t i = h / 60;
    const float f = static_cast<float>(h) / 60.0f - static_cast<float>(i);
    const float sf = static_cast<float>(s) / 255.0f, vf = static_cast<float>(v) / 255.0f;
    // p is the lowest part, q falls and t rises across a 60-degree sector. Hue 30 at full
    // saturation and value has f = 0.5 and t = 0.5, giving (255, 127, 0): one less green than the
    // 128 in the example above.
    const float p = vf * (1.0f - sf), q = vf * (1.0f - sf * f), t = vf * (1.0f - sf * (1.0f - f));
    float c[3];
    switch (i) {
    case 0:
        c[0] = vf, c[1] = t, c[2] = p;
        break;
    case 1:
        c[0] = q, c[1] = vf, c[2] = p;
        break;
    case 2:
        c[0] = p, c[1] = vf, c[2] = t;
        break;
    case 3:
        c[0] = p, c[1] = q, c[2] = vf;
        break;
    case 4:
        c[0] = t, c[1] = p, c[2] = vf;
        break;
    default:
        c[0] = vf, c[1] = p, c[2] = q;
        break;
    }
    *r = static_cast<int32_t>(c[0] * 255.0f);
    *g = static_cast<int32_t>(c[1] * 255.0f);
    *b = static_cast<int32_t>(c[2] * 255.0f);
}

int32_t tw_choice(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    for (const Kind& k : kKinds)
        if (str_EqualNoCase(b->param1, k.name)) {
            TweakState& t = tweak_State;
            t.kind = k.kind;
            t.working = tweak_GetColor(k.kind);
            // Saved before the sliders open, because every move from then on changes the live
            // colour.
            t.picked = t.working;
            openSliders();
            break;
        }
    return 0;
}

int32_t tw_accept(MnuButton*, int32_t arg)
{
    if (arg == 0)
        return 0;
    // Slider moves are already applied, so accepting needs no work; just 2 puts the picked colour
    // back.
    if (arg == 2)
        tweak_SetColor(tweak_State.kind, tweak_State.picked);
    mnu_LeaveScreen("SLIDER_SCREEN");
    mnu_EnterScreen("Startup", 0);
    return 0;
}

int32_t tw_done(MnuButton*, int32_t arg)
{
    if (arg == 0)
        return 0;
    tweak_WriteFile("envcolor.txt");
    menus_CloseInGameMenu();
    return 0;
}

// Position -1 is the library's question at set-up: the callback stores the start position in the
// bar and returns the number of items. Other positions are moves and return 0.
int32_t tw_Scroll(MnuScrollBar* bar, int32_t position)
{
    TweakState& t = tweak_State;
    const char* n = bar->name;
    const int32_t component = str_EqualNoCase(n, "SCROLL_R") ? 0
        : str_EqualNoCase(n, "SCROLL_G")                     ? 1
        : str_EqualNoCase(n, "SCROLL_B")                     ? 2
                                                             : -1;
    if (component >= 0) {
        const int32_t shift = 16 - 8 * component;
        const int32_t now = static_cast<int32_t>((t.working >> shift) & 255);
        if (position == -1) {
            bar->position = now;
            return 256;
        }
        if (position != now) {
            // Replaces one byte and keeps the rest: green at 255 turns 0x102030 into 0x10FF30.
            t.working = (t.working & ~(255u << shift)) | (static_cast<uint32_t>(position & 255) << shift);
            rgbChanged();
        }
        return 0;
    }
    const bool hue = str_EqualNoCase(n, "SCROLL_H");
    if (position == -1) {
        int32_t h, s, v;
        tw_RgbToHsv(red(t.working), green(t.working), blue(t.working), &h, &s, &v);
        if (hue) {
            bar->position = h;
            moveTo("SCROLL_S", s);
            moveTo("SCROLL_V", v);
            return 360;
        }
        // S and V may be made after H: each starts at the working colour too.
        bar->position = str_EqualNoCase(n, "SCROLL_S") ? s : v;
        return 256;
    }
    // The position is not passed on, as hsvChanged reads all three sliders itself.
    hsvChanged();
    return 0;
}
