#include "foundation/platform/msgbox.h"

#include "platform/msgbox.h"

// The cursor show/hide around the box comes with the keyboard and mouse module.
int sys_MessageBox(const char* text, const char* caption, int type)
{
    return plat_MessageBox(text, caption, type);
}

void sys_MessageBoxCaption(const char* caption, const char* text)
{
    plat_MessageBox(text ? text : "NULL", caption ? caption : "NULL", PLAT_MB_OK);
}
