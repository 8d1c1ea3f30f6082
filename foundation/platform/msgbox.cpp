/*
 * Wraps the platform's message box so that the cursor is shown before it and hidden again after
 * it. The shorter forms supply the game window and pass through the full one.
 */
#include "foundation/platform/msgbox.h"

#include "foundation/input/cursor.h"
#include "foundation/platform/sysblock.h"

int sys_MessageBox(PlatWindow, const char* text, const char* caption, int type)
{
    cursor_Show();
    int r = plat_MessageBox(text, caption, type);
    cursor_Hide();
    return r;
}

void sys_MessageBoxCaption(const char* caption, const char* text)
{
    sys_MessageBox(sys_Block.window, text ? text : "NULL", caption ? caption : "NULL", PLAT_MB_OK);
}

int sys_MessageBox(const char* text, const char* caption, int type)
{
    return sys_MessageBox(sys_Block.window, text, caption, type);
}
