/*
 * Asks the user through a modal SDL box, or prints the text to stderr and answers by itself when
 * nobody can respond or SDL fails to show the box. The low four bits of type choose the buttons
 * and the next four the icon.
 */
#include "platform/msgbox.h"

#include "platform/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Looks at the environment variable alone, so it needs no initialised SDL.
bool plat_IsHeadless()
{
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    return drv && (!std::strcmp(drv, "offscreen") || !std::strcmp(drv, "dummy"));
}

int plat_MessageBox(const char* text, const char* caption, int type)
{
    if (!text)
        text = "NULL";
    if (!caption)
        caption = "NULL";
    int buttons = type & 0xF;
    int defaultId = buttons == PLAT_MB_YESNO ? PLAT_ID_YES : PLAT_ID_OK;
    // SWA_MESSAGEBOX=stderr: an unattended run (a server, a test under a virtual display) where nobody answers.
    const char* where = std::getenv("SWA_MESSAGEBOX");
    if (plat_IsHeadless() || (where && !std::strcmp(where, "stderr"))) {
        std::fprintf(stderr, "[box] %s: %s\n", caption, text);
        return defaultId;
    }
    SDL_MessageBoxButtonData okCancel[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAT_ID_OK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_ID_CANCEL, "Cancel"},
    };
    SDL_MessageBoxButtonData yesNo[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAT_ID_YES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_ID_NO, "No"},
    };
    SDL_MessageBoxData box{};
    // A type of 0x34 splits into 4, Yes and No, and 0x30, the warning icon.
    int icon = type & 0xF0;
    box.flags = icon == PLAT_MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
        : icon == PLAT_MB_ICONWARNING     ? SDL_MESSAGEBOX_WARNING
                                          : SDL_MESSAGEBOX_INFORMATION;
    box.title = caption;
    box.message = text;
    box.buttons = buttons == PLAT_MB_YESNO ? yesNo : okCancel;
    // An OK-only box uses just the first entry of okCancel.
    box.numbuttons = buttons == PLAT_MB_OK ? 1 : 2;
    int hit = defaultId;
    plat_EnterModal();
    int shown = SDL_ShowMessageBox(&box, &hit);
    plat_LeaveModal();
    if (shown != 0) {
        std::fprintf(stderr, "[box] %s: %s\n", caption, text);
        return defaultId;
    }
    // SDL reports a negative id when the box is closed without a button; that counts as the
    // refusing answer.
    return hit < 0 ? (buttons == PLAT_MB_YESNO ? PLAT_ID_NO : PLAT_ID_CANCEL) : hit;
}
