#pragma once
// Message boxes. Under SDL's offscreen or dummy video driver (headless runs and
// tests), or with SWA_MESSAGEBOX=stderr, the box is printed to stderr and answered
// with its default button.

enum : int {
    PLAT_MB_OK = 0,
    PLAT_MB_OKCANCEL = 1,
    PLAT_MB_YESNO = 4,
    PLAT_MB_ICONERROR = 0x10,
    PLAT_MB_ICONWARNING = 0x30,
    PLAT_MB_ICONINFO = 0x40,
};
enum : int { PLAT_ID_OK = 1, PLAT_ID_CANCEL = 2, PLAT_ID_YES = 6, PLAT_ID_NO = 7 };

// Shows the box and waits for the answer; the result is one of PLAT_ID_*.
// A SIGTERM or SIGINT while it is up ends the program.
int plat_MessageBox(const char* text, const char* caption, int type);

// True when no box can be shown (headless); boxes then go to stderr.
bool plat_IsHeadless();
