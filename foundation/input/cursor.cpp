/*
 * Steps the display counter once or until the returned value crosses zero.
 */
#include "foundation/input/cursor.h"

#include "platform/window.h"

void cursor_Hide()
{
    while (plat_ShowCursor(false) >= 0) {
    }
}

void cursor_ShowStep() { plat_ShowCursor(true); }

void cursor_Show()
{
    while (plat_ShowCursor(true) < 0) {
    }
}
