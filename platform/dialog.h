#pragma once
// A modal dialog with one choice among a few radio buttons, an information
// text the caller rewrites when the choice changes, a note, and OK / Cancel
// (GTK 3). Under SDL's offscreen or dummy video driver, with
// SWA_MESSAGEBOX=stderr, or when no display can be opened, it is not shown:
// the answer is OK with the initial choice.
#include <cstdint>

constexpr int32_t PLAT_DIALOG_CHOICES = 3;

struct PlatChoiceDialog {
    const char* title;
    const char* prompt;     // above the choices
    const char* groupLabel; // frame around the choices
    const char* infoLabel;  // frame around the information text
    const char* note;       // under the choices (may be empty)
    const char* choices[PLAT_DIALOG_CHOICES];
    int32_t count;    // choices shown (the others hidden)
    int32_t selected; // in: the initial choice; out: the chosen one
    int32_t bold;     // the choice drawn in bold, -1 none
    // Fills the information text of a choice (CR LF lines welcome).
    void (*describe)(int32_t choice, char* text, uint32_t size, void* user);
    void* user;
    // Driving the shown dialog (tests under a virtual display): when 0 or more,
    // once shown that choice is clicked and then OK (1) or Cancel (2) pressed.
    int32_t autoChoice, autoButton;
    char shownInfo[1024]; // out: the information text shown when the dialog closed
};

// 1 OK, 0 Cancel (or the window closed).
int32_t plat_RunChoiceDialog(PlatChoiceDialog* dialog);
// true when the dialog would be shown (a display, not headless).
bool plat_CanShowDialog();
