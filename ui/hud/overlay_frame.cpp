/*
 * Draws the boxes and texts that lie over the game view, such as the briefing, save slots, notices
 * and text entry. The shared overlay_Pages holds what is wanted; the setters fill it and
 * overlay_DrawFrame turns it into panels, later ones covering earlier ones. Boxes are given on a
 * virtual 1024 by 768 screen, so sizes measured in pixels are unscaled before they reach drawBox.
 * Drawing also changes the state: it expires the timed text, records where the next briefing page
 * starts and clears the server-left flag.
 */
#include "foundation/text/config.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/mission_save.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "render/gsys/uibox.h"
#include "ui/hud/overlay.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <cstdio>
#include <cstring>

int32_t overlay_MissionWord = 0;
OverlayPages overlay_Pages = {};

namespace {

constexpr uint32_t kGreen = 0x0000FF00u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;
// Five seconds at 62 updates a second, the rate drawSaveSlots also uses for the play clock.
constexpr uint32_t kTimedTextUpdates = 310;

const FontRecord* textFont() { return &game_Fonts[0]; }
const FontRecord* titleFont() { return &game_Fonts[1]; }
// The third font may not be loaded; its null font pointer selects the title font instead.
const FontRecord* largeFont() { return game_Fonts[2].font ? &game_Fonts[2] : &game_Fonts[1]; }

uint32_t now() { return game_StartSettings.updateNumber; }

// A missing key gives an empty string, never null, so callers can pass the result straight to a %s
// or to a measuring call.
const char* overlayText(const char* key)
{
    const char* t = text_GetLocalized("Overlays", key);
    return t ? t : "";
}

// Copies at most size - 1 characters and always ends the result. A null src gives an empty string;
// size must be at least 1, because the terminator is written in any case.
void copyCut(char* dst, size_t size, const char* src)
{
    size_t i = 0;
    for (; src && i + 1 < size && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

// A frame of the "stdbox" style on the virtual rectangle, with its title above the inside.
void drawBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title)
{
    int32_t r[4] = {x0, y0, x1, y1};
    // From here r holds screen pixels, which is why the title below goes through font_DrawCentered
    // and not the V variant that takes virtual positions.
    draw2d_ScaleXY(&draw2d_Screen, &r[0], &r[1]);
    draw2d_ScaleXY(&draw2d_Screen, &r[2], &r[3]);
    // A null or empty title gives width 0, which also skips the title text below. The 16 is added
    // in pixels, after scaling.
    const int32_t titleWidth = title && title[0] ? font_TextWidth(title, titleFont()) + 16 : 0;
    // Without the style only the frame is left out; the title is still drawn.
    if (const UiBoxStyle* box = uibox_Find("stdbox"))
        uibox_Draw(box, r, titleWidth, static_cast<float>(draw2d_Screen.width) / 1024.0f);
    if (titleWidth)
        font_DrawCentered(titleFont(), (r[0] + r[2]) / 2, r[1] + 4, title, kGreen, 0);
}

void centred(const FontRecord* font, int32_t x, int32_t y, const char* text, uint32_t colour)
{
    if (text && text[0])
        font_DrawCenteredV(font, x, y, text, colour, 0);
}

// Shows the remaining delay as minutes and seconds, so 125 reads 2:05. A delay of 0 draws nothing.
void drawStartDelay()
{
    const int32_t delay = client_GetStartDelay();
    if (!delay)
        return;
    drawBox(262, 15, 762, 95, nullptr);
    char text[160];
    std::snprintf(text, sizeof text, "%s %i:%02i", overlayText("REVUDIZ59"), delay / 60, delay % 60);
    centred(titleFont(), 512, 28, text, kGreen);
    centred(titleFont(), 512, 55, overlayText("REVUDIZ63"), kGreen);
}

// Draws the four headings flush right at x, 40 units apart, in a box that grows to the left to fit
// the widest one. Called with (1000, 240), the rows are at 240, 280, 320 and 360 and the box spans
// 224 to 400.
void drawObjectives(int32_t x, int32_t y)
{
    if (game_StartSettings.gameType != 2)
        return;
    static const char* const kHeads[4] = {"REVUDIZ_WINCONDP", "REVUDIZ_WINCONDS", "REVUDIZ_LOSECONDP",
                                          "REVUDIZ_LOSECONDS"};
    int32_t w = 0;
    for (const char* k : kHeads) {
        const int32_t tw = font_TextWidth(overlayText(k), textFont());
        w = tw > w ? tw : w;
    }
    // The width was measured in pixels but drawBox scales its corners, so it must go back to
    // virtual units first or it would be scaled twice.
    int32_t vw = w, ignore = 0;
    draw2d_UnscaleXY(&draw2d_Screen, &vw, &ignore);
    drawBox(x - vw - 24, y - 16, x + 12, y + 160, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        font_DrawRightV(textFont(), x, y + i * 40, overlayText(kHeads[i]), 0xFFE0E0B0u, 0);
}

// Draws one page of the briefing and finds the next as a side effect. The value returned by
// font_DrawWrapped is stored as the start of the following page, and overlay_SetBriefingPage moves
// forward only once that entry is set, so a page must be drawn before the reader can leave it.
void drawBriefing()
{
    drawBox(170, 128, 854, 640, nullptr);
    const char* briefing = text_GetMissionText("info", "briefing");
    if (!briefing || !briefing[0])
        return;
    // Kept static so that 4 KB stay off the stack; a briefing is cut at 4095 characters.
    static char text[4096];
    copyCut(text, sizeof text, briefing);
    // The text area lies about 50 units inside the box, and font_DrawWrapped takes it in pixels,
    // so both corners are scaled here.
    int32_t l = 221, t = 176, r = 803, b = 592;
    draw2d_ScaleXY(&draw2d_Screen, &l, &t);
    draw2d_ScaleXY(&draw2d_Screen, &r, &b);
    OverlayPages& o = overlay_Pages;
    const int32_t next = font_DrawWrapped(text, textFont(), l, t, r, b, 0, kWhite, o.briefingStart[o.briefingPage]);
    // Page 9 is the last one, so nothing is stored past index 9. A result of 0 or less leaves the
    // next entry alone, and there is then no page to go to.
    if (o.briefingPage < 9 && next > 0)
        o.briefingStart[o.briefingPage + 1] = next;
}

// The stamp timedTextSet is both the start time and the flag for a text being shown, with 0 for
// none. A text set at update 1000 is still kept at 1310 and is cleared after the first draw from
// 1311 on.
void drawTimedText()
{
    OverlayPages& o = overlay_Pages;
    if (!o.timedTextSet)
        return;
    int32_t w = 0, h = 0;
    font_TextSize(o.timedText, titleFont(), &w, &h);
    int32_t vh = h, ignore = 0;
    draw2d_UnscaleXY(&draw2d_Screen, &ignore, &vh);
    // The text starts at 72, 24 below the top edge, and vh + 96 leaves the same 24 below its last
    // line.
    drawBox(128, 48, 896, vh + 96, nullptr);
    centred(titleFont(), 512, 72, o.timedText, kWhite);
    // Drawn once more in the frame it expires.
    if (now() - o.timedTextSet > kTimedTextUpdates) {
        o.timedTextSet = 0;
        o.timedText[0] = 0;
    }
}

void drawAudioMacros()
{
    const char* title = text_GetLocalizedOr("Overlays", "REVUDIZ_AUDIOMACROS", "!Audio Macros");
    // A leading '!' is a mark and not part of the title, so it is skipped; the built-in fallback
    // carries one too.
    drawBox(128, 180, 896, 580, title && title[0] == '!' ? title + 1 : title);
    const bool female = game_StartSettings.gender == 1;
    const char* section = female ? "Female Audio Macros" : "Male Audio Macros";
    for (int32_t i = 1; i <= 10; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "STRMAM_%02i", i);
        // Index 3 is the letter after STR, so the female keys read STRFAM_01 to STRFAM_10 and the
        // male ones keep STRMAM.
        key[3] = female ? 'F' : 'M';
        const char* t = text_GetLocalized(section, key);
        char line[160];
        // The tenth macro is listed as 0, and a macro without text still keeps its numbered row.
        std::snprintf(line, sizeof line, "%i - %s", i == 10 ? 0 : i, t ? t : "");
        font_DrawLeftV(textFont(), 200, 240 + 30 * (i - 1), line, kGreen, 0);
    }
}

void drawSaveSlots(bool load)
{
    drawBox(128, 60, 896, 260, overlayText(load ? "REVUDIZ_SLOTTITLE_LOAD" : "REVUDIZ_SLOTTITLE_SAVE"));
    const char* info = text_GetLocalized("Overlays", "REVUDIZ_SLOTINFO");
    const char* empty = text_GetLocalized("Overlays", "REVUDIZ_SLOTEMPTY");
    // Without both row texts only the box and its title appear.
    if (!info || !empty)
        return;
    for (int32_t s = 1; s <= 3; ++s) {
        char file[96], line[256];
        overlay_SlotFileName(file, sizeof file, s);
        MissionSaveHeader h{};
        // While the save name is typed (entry mode 3), each row shows just its number and no file
        // is probed. overlay_DrawFrame leaves out its own entry box for this mode.
        if (input_GetTextEntryMode() == 3 && !load) {
            std::snprintf(line, sizeof line, "%d - ", s);
            font_DrawLeftV(textFont(), 200, 90 + 30 * s, line, kWhite, 0);
            continue;
        }
        // A result of 0 means the header was read; anything else shows the slot as empty.
        if (mission_ProbeSave(file, &h) == 0) {
            const uint32_t t = h.playClock;
            // The clock runs at 62 updates a second, so 3720 make a minute and 223200 an hour. A
            // clock of 300000 gives 1 hour, 20 minutes and 38 seconds, the fraction being dropped.
            const int hours = static_cast<int>(t / 223200), minutes = static_cast<int>(t % 223200 / 3720),
                      seconds = static_cast<int>(t % 3720 / 62);
            // A text of the string table is a format only when its conversions are the ones given.
            if (overlay_FormatFits(info, "dsddd"))
                std::snprintf(line, sizeof line, info, s, h.missionFile, hours, minutes, seconds);
            else
                copyCut(line, sizeof line, info);
        } else if (overlay_FormatFits(empty, "d")) {
            std::snprintf(line, sizeof line, empty, s);
        } else {
            copyCut(line, sizeof line, empty);
        }
        font_DrawLeftV(textFont(), 200, 90 + 30 * s, line, kGreen, 0);
    }
}

bool missionOver() { return overlay_Pages.endOfMission || game_StartSettings.missionOver; }

void drawConnectionNotice()
{
    // Only a client can lose its server, so single player and the machine that runs the simulation
    // are left out, as is a mission that has ended.
    if (!net_MultiplayerGame || net_OwnsSimulation || missionOver())
        return;
    const int32_t seconds = client_GetSecondsSinceLastPacket();
    // Short gaps are not reported; the notice first appears at 3 seconds.
    if (seconds <= 2)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "%s (%i)", overlayText("REVUDIZ54"), seconds);
    font_DrawRightV(textFont(), 1000, 70, text, kWhite, 0);
}

// The lost single-player mission: what happened and the keys that go on from here.
void drawMissionOver()
{
    OverlayPages& o = overlay_Pages;
    // A result of 1 draws nothing at all.
    if (game_StartSettings.missionResult == 1)
        return;
    if (o.infoWon)
        o.infoText[0] = 0; // a text for a won mission does not belong here
    int32_t h = 0;
    // The info text pushes the lines below it down by its virtual height plus 16. With a height of
    // 40, h is 56: the key lines move from 68, 108 and 128 to 124, 164 and 184, and the box bottom
    // from 176 to 232.
    if (o.infoText[0]) {
        int32_t w = 0, ph = 0, ignore = 0;
        font_TextSize(o.infoText, titleFont(), &w, &ph);
        draw2d_UnscaleXY(&draw2d_Screen, &ignore, &ph);
        h = ph + 16;
    }
    drawBox(128, 48, 896, 176 + h, nullptr);
    centred(titleFont(), 512, 68, o.infoText, kGreen);
    centred(titleFont(), 512, h + 68, overlayText("REVUDIZ2"), kGreen);
    centred(titleFont(), 512, h + 108, overlayText("REVUDIZ3"), kGreen);
    // Multiplayer games of type 2 also come here, and they do not get this last line.
    if (!net_MultiplayerGame)
        centred(titleFont(), 512, h + 128, overlayText("REVUDIZ4"), kGreen);
}

// The text is centred on x 512 whatever the box, so callers pass boxes that are symmetric about
// it, such as 310 to 714.
void drawNotice(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* key, int32_t y, const FontRecord* font,
                uint32_t colour)
{
    drawBox(x0, y0, x1, y1, nullptr);
    centred(font, 512, y, overlayText(key), colour);
}

} // namespace

void overlay_DrawBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title)
{
    drawBox(x0, y0, x1, y1, title);
}

// Checks a printf format from outside the program against the arguments it will get, one letter of
// kinds for each: 'd' for an int, 's' for a string. The conversions must match kinds in order but
// may stop early, since printf ignores surplus arguments. For "dsddd", "%d %s" fits and "%s" does
// not.
bool overlay_FormatFits(const char* format, const char* kinds)
{
    if (!format || !kinds)
        return false;
    const size_t wanted = std::strlen(kinds);
    size_t used = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // strchr also finds the terminator of its own string, so without the test of *p this loop
        // would run past the end of the format.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        // A format that ends in a lone '%' arrives here with the terminator, gets kind 0 and is
        // refused before the loop could step beyond it.
        const char kind = *p == 's' ? 's' : (*p == 'd' || *p == 'i') ? 'd' : 0;
        if (!kind || used >= wanted || kinds[used] != kind)
            return false; // '*', '$', 'n', a length or any other conversion is refused
        ++used;
    }
    return true;
}

// Loads nothing despite its name: it puts the per-mission overlay state back to its start. The
// quit, save, load and audio-macro flags are not reset by its own assignments.
void overlay_LoadMissionNames()
{
    OverlayPages& o = overlay_Pages;
    o.objectives = 0;
    o.recentMessages = 0;
    o.endGamePage = 0;
    overlay_ClearEndGameTable();
    o.timedText[0] = 0;
    o.timedTextSet = 0;
    o.infoText[0] = 0;
    o.infoWon = 0;
    o.briefingPage = 0;
    std::memset(o.briefingStart, 0, sizeof o.briefingStart);
}

void overlay_FreeTextures() {}

void overlay_SetTimedText(const char* text, int32_t value)
{
    copyCut(overlay_Pages.timedText, sizeof overlay_Pages.timedText, text);
    // Setting a new text restarts the display time. Stamp 0 is reserved for no text, so update 0
    // is stored as 1.
    overlay_Pages.timedTextSet = now() ? now() : 1;
    overlay_Pages.timedValue = value;
}

// A text stored with a nonzero won is dropped by drawMissionOver when it would show a mission that
// was not won.
void overlay_SetInfoText(const char* text, int32_t won)
{
    copyCut(overlay_Pages.infoText, sizeof overlay_Pages.infoText, text);
    overlay_Pages.infoWon = won;
}

// Step 0 returns to the first page and forgets the page starts, 1 goes forward and -1 goes back;
// other values do nothing. If drawing page 0 stored 900 in entry 1, step 1 moves there; if the
// text fitted on one page, entry 1 is still 0 and the page stays.
void overlay_SetBriefingPage(int32_t step)
{
    OverlayPages& o = overlay_Pages;
    if (step == 0) {
        std::memset(o.briefingStart, 0, sizeof o.briefingStart);
        o.briefingPage = 0;
    } else if (step == 1) {
        if (o.briefingPage < 9 && o.briefingStart[o.briefingPage + 1])
            ++o.briefingPage;
    } else if (step == -1 && o.briefingPage > 0) {
        --o.briefingPage;
    }
}

// The message lines wrap to their own column of the HUD: chat from x 12, messages from x 524.
void overlay_GetMessageArea(int32_t index, int32_t* width, int32_t* height)
{
    *width = index == 0 ? 524 - 12 - 12 : 1024 - 524 - 12;
    *height = 768;
}

void overlay_DrawTextAt(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t alignment)
{
    if (alignment == 1)
        font_DrawRightV(textFont(), x, y, text, colour, 0);
    else if (alignment == 2)
        font_DrawCenteredV(textFont(), x, y, text, colour, 0);
    else
        font_DrawLeftV(textFont(), x, y, text, colour, 0);
}

void overlay_DrawQuitConfirm()
{
    const char* key = !net_MultiplayerGame ? "REVUDIZ5"
        : net_OwnsSimulation               ? "REVUDIZ_QUITSERVER"
                                           : "REVUDIZ_QUITCLIENT";
    drawNotice(280, 340, 744, 428, key, 364, largeFont(), kGreen);
}

void overlay_DrawTextEntry(int32_t x, int32_t y)
{
    drawBox(x, y, 1024 - x, y + 64, input_GetTextPrompt());
    const char* line = input_GetTextLine();
    char text[160];
    // Bits 4 and 5 of the frame counter drive the blink: of each 64 frames the cursor is hidden in
    // the first 16 and shown in the other 48.
    const bool cursor = (ghw_GetFrameCounter() & 0x30) != 0;
    std::snprintf(text, sizeof text, "%s%s", line ? line : "", cursor ? "_" : "");
    font_DrawLeftV(textFont(), x + 32, y + 24, text, kGreen, 0);
}

void overlay_DrawRecentMessages()
{
    const int32_t W = draw2d_Screen.width;
    // Rows are laid out in pixels and only the box is converted back to virtual units. At a width
    // of 1280, L is 24 and top is 12 + 150 = 162, so the 16 rows plus 64 end at 546 + 64 = 610.
    const int32_t L = W * 12 / 640;
    const int32_t top = 10 * W / 1024 + 120 * W / 1024;
    int32_t vTop = top, vBottom = top + 16 * L + 64, ignore = 0;
    draw2d_UnscaleXY(&draw2d_Screen, &ignore, &vTop);
    draw2d_UnscaleXY(&draw2d_Screen, &ignore, &vBottom);
    drawBox(8, vTop - 32, 1016, vBottom, overlayText("REVUDIZ43"));
    const MsgList* chat = msg_GetList(MsgListKind::ChatScreen);
    const MsgList* msgs = msg_GetList(MsgListKind::MessageScreen);
    // Entry 15 goes to the top row and entry 0 to the bottom one. Chat fills the left half and
    // messages the right, and an empty entry leaves its row blank so both columns stay aligned.
    for (int32_t i = 15, row = 0; i >= 0; --i, ++row) {
        if (chat && chat->line[i].text[0])
            font_DrawLeft(textFont(), 32 * W / 1024 + 2, top + row * L, chat->line[i].text, chat->line[i].colour, 0);
        if (msgs && msgs->line[i].text[0])
            font_DrawLeft(textFont(), W / 2 + 2, top + row * L, msgs->line[i].text, msgs->line[i].colour, 0);
    }
}

void overlay_DrawMessageLines(int32_t x, int32_t y)
{
    const MsgList* l = msg_GetList(net_LocalPlayerExists ? MsgListKind::MessageHistory : MsgListKind::ChatHistory);
    if (!l)
        return;
    // Four entries, with entry 3 on top at y + 8 and entry 0 at y + 80.
    for (int32_t i = 3, row = 0; i >= 0; --i, ++row)
        if (l->line[i].text[0])
            font_DrawLeftV(textFont(), x, y + 8 + 24 * row, l->line[i].text, l->line[i].colour, 0);
}

void overlay_DrawFrame()
{
    OverlayPages& o = overlay_Pages;
    drawConnectionNotice();
    drawStartDelay();
    // The score panel is hidden while the player object has no hit points left, but it is drawn
    // when there is no player object.
    if (!obj_Player || obj_Player->hp > 0)
        client_DrawScorePanel();
    if (o.objectives == 1)
        drawObjectives(1000, 240);
    else if (o.objectives == 2)
        drawBriefing();
    drawTimedText();
    if (o.quitPrompt)
        overlay_DrawQuitConfirm();
    // Multiplayer games other than type 2 get the end-game pages; single player and type 2 share
    // drawMissionOver.
    if (missionOver()) {
        if (net_MultiplayerGame && game_StartSettings.gameType != 2)
            overlay_DrawEndGamePages();
        else
            drawMissionOver();
    }
    if (o.recentMessages)
        overlay_DrawRecentMessages();
    if (o.audioMacros)
        drawAudioMacros();
    if (o.savePage)
        drawSaveSlots(false);
    else if (o.loadPage)
        drawSaveSlots(true);
    // While the mission still runs the notice stays up on each frame. Once it is over the flag is
    // cleared before the command is sent, so the command goes out a single time.
    if (o.serverLeft) {
        if (!missionOver())
            drawNotice(310, 200, 714, 300, "REVUDIZ6", 240, titleFont(), kRed);
        else {
            o.serverLeft = 0;           // leave once
            cmd_Execute(3, 0, 0, 0, 0); // the server is gone: leave the mission
        }
    }
    if (obj_Paused)
        drawNotice(310, 320, 714, 448, "REVUDIZ7", 364, largeFont(), kGreen);
    const int32_t mode = input_GetTextEntryMode();
    // Mode 3 is the save name, which belongs to the save page and not to this entry box.
    if (mode && mode != 3)
        overlay_DrawTextEntry(50, 768 - 160);
}

// Joins player index, mission name up to its first dot, and slot number without separators: player
// 0, mission "m01.bms" and slot 2 give "0m012.bmx". Each player and mission therefore has its own
// slots.
void overlay_SlotFileName(char* out, size_t size, int32_t slot)
{
    char mission[64];
    copyCut(mission, sizeof mission, game_StartSettings.missionFile);
    if (char* dot = std::strchr(mission, '.'))
        *dot = 0;
    std::snprintf(out, size, "%d%s%d.bmx", config_Block.player_index, mission, slot);
}
