/*
 * Keeps the loading picture, its tint, the time of the last redraw and the animation frame in one
 * file-local record, and draws them with a meter and a number while a mission is built.
 * game_OpenLoadingScreen fills in the picture, game_ResetLoadingClock primes the clock, and
 * game_AddLoadingLine then hands progress to game_UpdateLoadingScreen, which draws a whole scene,
 * presents it and pumps messages. The picture pointer doubles as the on/off switch for
 * game_AddLoadingLine. The start-error screen uses the same picture and tint, so its background
 * appears only while that picture is still held. The picture shown on the way to the menus is
 * loaded and released on its own, and the fonts live in game_Fonts.
 */
#include "mission/session/game_loading.h"

#include "foundation/files/file.h"
#include "foundation/platform/errqueue.h"
#include "foundation/platform/window.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/gimage.h"
#include "glib2/resources/texture.h"
#include "mission/session/game.h"
#include "platform/clock.h"
#include "render/draw2d/draw2d.h"
#include "render/image/image.h"

#include <cstdio>

// The shades run from bright to dark and back, so stepping the frame with a wrap at 8 gives an
// even pulse; frames 3 and 4 are equal, and so are 7 and 0.
const uint32_t game_BusyColours[8] = {0xA02020, 0x981818, 0x901010, 0x880808, 0x880808, 0x901010, 0x981818, 0xA02020};

namespace {

struct LoadingScreen {
    GImage* picture = nullptr; // none: no loading screen
    uint32_t colour = 0xFFFFFFFF;
    uint32_t lastRedraw = 0;
    int32_t lastProgress = 0;
    int32_t frame = 0;
};
LoadingScreen g_screen;

// Material flags of the pictures; their tiles keep one mip level.
constexpr uint32_t kPictureFlags = 0x600;
constexpr uint32_t kReloadFlags = 0x300600;

// A picture of the PCX's pixels, or none when the file gives none; the PCX
// memory is freed either way.
GImage* loadPicture(const char* name, uint32_t materialFlags)
{
    ImageRecord rec{};
    GImage* image = nullptr;
    if (image_LoadPCX(&rec, name) == IMAGE_OK && rec.pixels && rec.width > 0 && rec.height > 0) {
        image = ghw_CreateImage();
        if (image &&
            ghw_InitImage(image, static_cast<const uint32_t*>(rec.pixels), static_cast<uint32_t>(rec.width),
                          static_cast<uint32_t>(rec.height), materialFlags, GTEX_ONE_MIP) != 0) {
            // An image whose set-up failed is destroyed here, so callers get either a usable
            // picture or null and have nothing to clean up.
            ghw_DestroyImage(image);
            image = nullptr;
        }
    }
    image_Free(&rec);
    return image;
}

// Takes the pointer by reference and nulls it, so a second release does nothing and
// game_LoadingScreenUp reports 0 at once.
void releasePicture(GImage*& image)
{
    if (image)
        ghw_DestroyImage(image);
    image = nullptr;
}

void drawFullScreen(GImage* image, uint32_t colour)
{
    if (!image)
        return;
    const int32_t rect[4] = {0, 0, draw2d_Screen.width, draw2d_Screen.height};
    ghw_DrawImage(image, rect, colour);
}

// Fills by clearing part of the target, so no material or draw colour is involved. Empty or
// inverted rectangles are dropped: at 0 percent the meter's fill runs from L + 3 to L + 3 and
// paints nothing.
void clearRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    const int32_t rect[4] = {x0, y0, x1, y1};
    Ghw.SetClearColor(0xFF000000u | rgb);
    Ghw.Clear(rect, 1);
}

// Segment bits: top, upper right, lower right, bottom, lower left, upper left, middle.
enum : uint8_t { SEG_T = 1, SEG_UR = 2, SEG_LR = 4, SEG_B = 8, SEG_LL = 16, SEG_UL = 32, SEG_M = 64 };
// One segment mask per digit; 1 lights just the two right-hand bars, 8 all seven. drawDigit does
// not check its index, so it must be 0..9.
constexpr uint8_t kDigits[10] = {
    SEG_T | SEG_UR | SEG_LR | SEG_B | SEG_LL | SEG_UL,
    SEG_UR | SEG_LR,
    SEG_T | SEG_UR | SEG_M | SEG_LL | SEG_B,
    SEG_T | SEG_UR | SEG_M | SEG_LR | SEG_B,
    SEG_UL | SEG_M | SEG_UR | SEG_LR,
    SEG_T | SEG_UL | SEG_M | SEG_LR | SEG_B,
    SEG_T | SEG_UL | SEG_M | SEG_LL | SEG_LR | SEG_B,
    SEG_T | SEG_UR | SEG_LR,
    SEG_T | SEG_UR | SEG_LR | SEG_B | SEG_LL | SEG_UL | SEG_M,
    SEG_T | SEG_UL | SEG_UR | SEG_M | SEG_LR | SEG_B,
};

// The middle bar lies at y + w, not at h / 2, so the upper half is square and the digit looks even
// when h is twice w, as with the 8 by 16 cell of the loading screen.
void drawDigit(int32_t x, int32_t y, int32_t w, int32_t h, int32_t digit)
{
    uint8_t s = kDigits[digit];
    if (s & SEG_T)
        Ghw.DrawLine(x + 1, y, x + w, y);
    if (s & SEG_UR)
        Ghw.DrawLine(x + w, y + 1, x + w, y + w);
    if (s & SEG_LR)
        Ghw.DrawLine(x + w, y + w + 1, x + w, y + h);
    if (s & SEG_B)
        Ghw.DrawLine(x + 1, y + h, x + w, y + h);
    if (s & SEG_LL)
        Ghw.DrawLine(x, y + w + 1, x, y + h);
    if (s & SEG_UL)
        Ghw.DrawLine(x, y + 1, x, y + w);
    if (s & SEG_M)
        Ghw.DrawLine(x + 1, y + w, x + w, y + w);
}

// "<mission>.<ext>" when that file exists, else the fallback.
void pictureName(char* out, size_t size, const char* ext, const char* fallback)
{
    // The mission name is cut to 63 characters, which leaves room for the extension in the
    // caller's 80-byte buffer.
    std::snprintf(out, size, "%.63s", game_StartSettings.missionFile);
    str_SetExtension(out, ext);
    if (!file_Exists(out))
        std::snprintf(out, size, "%s", fallback);
}

} // namespace

void game_OpenLoadingScreen()
{
    GhwCaps caps{};
    // GetCaps may be null in the graphics table; caps then stays zeroed and the plain white tint
    // is chosen.
    if (Ghw.GetCaps)
        Ghw.GetCaps(&caps);
    g_screen.colour = caps.fullRangeColour ? 0xFF7F7F7F : 0xFFFFFFFF;
    releasePicture(g_screen.picture);
    char name[80];
    pictureName(name, sizeof name, "pcx", "loadscrn.pcx");
    g_screen.picture = loadPicture(name, kPictureFlags);
}

void game_ReleaseLoadingScreen() { releasePicture(g_screen.picture); }

int32_t game_LoadingScreenUp() { return g_screen.picture ? 1 : 0; }
const GImage* game_LoadingPicture() { return g_screen.picture; }

void game_ResetLoadingClock()
{
    // Unsigned arithmetic makes this hold even when the tick count is below 500: the value wraps,
    // and the next difference still comes out as 500 or more.
    g_screen.lastRedraw = plat_GetTickCount() - 500;
    g_screen.lastProgress = 0;
    g_screen.frame = 0;
}

int32_t game_LoadingProgress() { return g_screen.lastProgress; }
int32_t game_LoadingFrame() { return g_screen.frame; }

void game_AddLoadingLine(const char*, uint32_t, int32_t progress)
{
    // The test for a picture sits here and not in game_UpdateLoadingScreen, which draws meter and
    // number with or without one. Callers that must stay silent without a loading screen have to
    // come through this method.
    if (game_LoadingScreenUp())
        game_UpdateLoadingScreen(progress);
}

void game_UpdateLoadingScreen(int32_t progress)
{
    uint32_t now = plat_GetTickCount();
    uint32_t since = now - g_screen.lastRedraw;
    // A second call 100 ms later with the same progress returns here; one with a new value redraws
    // at once but does not step the animation. Each redraw also restarts the 500 ms, so a quick
    // run of changing values holds the colour still.
    if (since < 500 && progress == g_screen.lastProgress)
        return;
    if (since >= 500)
        g_screen.frame = (g_screen.frame + 1) & 7;
    g_screen.lastRedraw = now;
    g_screen.lastProgress = progress;

    Ghw.BeginScene();
    Ghw.Clear(nullptr, 3);
    drawFullScreen(g_screen.picture, g_screen.colour);
    int32_t mx = 384, my = 656, mw = 256, mh = 32;
    draw2d_ScaleXY(&draw2d_Screen, &mx, &my);
    draw2d_ScaleXY(&draw2d_Screen, &mw, &mh);
    game_DrawMeter(mx, my, mw, mh, 0, progress, game_BusyColours[g_screen.frame]);
    int32_t w = 8, h = 16;
    draw2d_ScaleXY(&draw2d_Screen, &w, &h);
    // No 2D material: the lines take the default one with depth off.
    GMaterial* previous = Ghw.SetDrawMaterial(nullptr);
    Ghw.SetDrawColor(0xFFFFFFFF);
    // With an unscaled cell of 8 by 16 the number starts 16 pixels left of the meter's centre and
    // 8 above it. Three cells with their gaps are 28 wide and 16 high, so this is close to
    // centred.
    game_DrawSegmentNumber(mx + mw / 2 - h, my + mh / 2 - w, w, h, progress);
    Ghw.SetDrawMaterial(previous);
    Ghw.EndScene();
    Ghw.Present();
    // Handled after the frame is complete. Window message handlers can therefore run inside any
    // progress call that redraws.
    sys_PumpMessages();
}

void game_DrawMeter(int32_t x, int32_t y, int32_t width, int32_t height, int32_t marker, int32_t percent,
                    uint32_t colour)
{
    int32_t vp[4] = {};
    Ghw.GetViewportRect(vp);
    // The viewport origin is added once; the fills and the marker line below all work from L and
    // T.
    const int32_t L = x + vp[0], T = y + vp[1];
    if (percent < 0)
        percent = 0;
    clearRect(L, T, L + width + 6, T + height + 6, 0x000000);
    clearRect(L + 1, T + 1, L + width + 5, T + height + 5, 0xC0C0C0);
    clearRect(L + 2, T + 2, L + width + 4, T + height + 4, 0x000000);
    // The length that stands for 100 percent: the marker, or width + 2 without one. With width
    // 256, no marker and 50 percent, m is 258 and e is L + 133, so the fill runs from L + 3 to L +
    // 132. The product is 64-bit, so a large percent cannot overflow it.
    int64_t m = marker ? marker : width + 2;
    int64_t e = L + 4 + m * percent / 100;
    // Above 100 percent the bar may run past the marker but stops inside the ring, at L + width +
    // 3.
    if (e > L + width + 4)
        e = L + width + 4;
    // The marker line goes down before the fill, so a bar that runs past the marker paints over
    // it.
    if (marker) {
        GMaterial* previous = Ghw.SetDrawMaterial(nullptr);
        Ghw.SetDrawColor(0xFFA0A0A0);
        Ghw.DrawLine(L + 3 + marker, T + 2, L + 3 + marker, T + height + 4);
        Ghw.SetDrawMaterial(previous);
    }
    // Above 150 percent the blink comes from bit 0x100 of the tick count, which flips every 256
    // ms. It needs no stored state, but it shows only if the meter is redrawn often enough.
    uint32_t fill = colour;
    if (!fill) {
        if (percent <= 90)
            fill = 0x00FF00;
        else if (percent <= 100)
            fill = 0xE0E000;
        else if (percent <= 150)
            fill = 0xFF0000;
        else
            fill = (plat_GetTickCount() & 0x100) ? 0xFF4040 : 0xA02020;
    }
    clearRect(L + 3, T + 3, static_cast<int32_t>(e - 1), T + height + 3, fill & 0xFFFFFF);
}

void game_DrawSegmentNumber(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value)
{
    // Clamping to three digits also keeps each index passed to drawDigit within 0..9.
    if (value < 0)
        value = 0;
    if (value > 999)
        value = 999;
    const int32_t digits[3] = {value / 100, value / 10 % 10, value % 10};
    for (int32_t i = 0; i < 3; ++i) {
        // The skip leaves x where it was, so a short number starts at the left edge. Only the
        // hundreds digit is dropped: 7 is drawn as 07.
        if (i == 0 && digits[0] == 0)
            continue;
        drawDigit(x, y, w, h, digits[i]);
        x += w + 2;
    }
}

// Draws one frame and returns; keeping it visible is up to the caller. The text uses
// game_Fonts[0], so game_LoadFonts has to run first. The third error, i = 2, lands at y = 220.
void game_ShowStartErrors()
{
    Ghw.BeginScene();
    Ghw.Clear(nullptr, 3);
    drawFullScreen(g_screen.picture, g_screen.colour);
    uint32_t n = err_GetCount();
    for (uint32_t i = 0; i < n; ++i)
        draw2d_Text(&draw2d_Screen, 64, static_cast<int32_t>(172 + 24 * i), 0, err_GetText(i), &game_Fonts[0],
                    0xFFFFFF7F, DRAW2D_LEFT);
    Ghw.EndScene();
    Ghw.Present();
}

void game_ShowMenuReloadPicture()
{
    GImage* picture = loadPicture("mnurelod.pcx", kReloadFlags);
    if (!picture)
        return;
    // Both buffers of the swap chain, so no flip shows the old frame.
    for (int i = 0; i < 2; ++i) {
        Ghw.BeginScene();
        Ghw.Clear(nullptr, 3);
        drawFullScreen(picture, 0x7F7F7F);
        Ghw.EndScene();
        Ghw.Present();
    }
    releasePicture(picture);
}

// The scale is the screen width over the width the chosen font file is taken for, in 16.16. Font 0
// at 1280 gives arial16b.fnt with 1280 * 65536 / 1024 = 81920, or 1.25; at 720 it gives
// arial12b.fnt with 73728, or 1.125.
GameFontChoice game_ChooseFont(int32_t font, int32_t screenWidth)
{
    // 64-bit, since a width of 32768 or more would overflow 32 bits once multiplied.
    const int64_t w = int64_t{screenWidth} * 65536;
    if (font == 1)
        return GameFontChoice{"Serpen24.fnt", static_cast<int32_t>(w / 800)};
    if (font == 2)
        return GameFontChoice{"Serpe36b.fnt", static_cast<int32_t>(w / 800)};
    if (screenWidth == 800)
        return GameFontChoice{"arial14b.fnt", static_cast<int32_t>(w / 800)};
    if (screenWidth >= 1024)
        return GameFontChoice{"arial16b.fnt", static_cast<int32_t>(w / 1024)};
    // Up to 640, and the widths between 641 and 1023 other than 800, which
    // scale the 640 font with the 640 divisor.
    return GameFontChoice{"arial12b.fnt", static_cast<int32_t>(w / 640)};
}

void game_LoadFonts(int32_t screenWidth)
{
    // The old fonts are freed first, so a repeated load does not overwrite records that still hold
    // one.
    game_FreeFonts();
    // A font that does not load leaves its record empty: its text is not drawn.
    for (int32_t i = 0; i < 3; ++i) {
        GameFontChoice c = game_ChooseFont(i, screenWidth);
        font_Load(c.file, &game_Fonts[i], static_cast<uint32_t>(c.scale));
    }
}

void game_FreeFonts()
{
    for (FontRecord& f : game_Fonts)
        font_Free(&f);
}
