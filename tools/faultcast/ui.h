#pragma once
// The error-report tool's small window layer (over GTK 3): dialogs built from a table of
// controls and driven by a dialog procedure, message boxes, the wait cursor and the
// event pump. Without a display nothing is shown: dialogs are not made and message
// boxes go to standard error, so the tool also runs in a terminal or unattended.
// Main thread only.
#include <cstdint>

struct UiDialog;

enum class UiControl : uint8_t {
    Label,     // static text, wrapped to its width
    Edit,      // single-line edit
    MultiEdit, // multi-line edit that keeps Return and scrolls vertically
    Button,
    Line, // etched line
};

// One control of a dialog; ids are the controls' own (0 for unnamed labels). Every
// control's widget is named after its id in decimal.
struct UiItem {
    int32_t id;
    UiControl kind;
    const char* text;
    int16_t x, y, w, h; // pixels inside the dialog
};

struct UiTemplate {
    const char* name; // the dialog's resource name, e.g. "MAIN"
    const char* title;
    int16_t w, h;
    const UiItem* items;
    int32_t count;
};

enum class UiEvent : uint8_t {
    Init,    // the dialog is made, not shown yet
    Command, // a button was clicked or an edit's text changed (id: the control)
    Timer,   // id: the timer
    Close,   // the close box
    Destroy, // the window is going away
};
using UiDialogProc = void (*)(UiDialog* dlg, UiEvent event, int32_t id);

struct UiRect {
    int32_t x, y, w, h;
};

enum class UiIcon : uint8_t { None, Stop, Information };

// Opens the display once: 1 when there is one (dialogs and boxes can be shown), else 0.
int32_t ui_Start();
// The result of ui_Start (0 before it).
int32_t ui_HasDisplay();
// Handles every pending event without waiting.
void ui_Pump();

// Shows the dialog modally until ui_EndDialog; that call's result, or -1 without a display.
int32_t ui_RunModal(const UiTemplate* tmpl, UiDialogProc proc);
// Makes and shows a modeless dialog; none without a display. Its record lives until
// ui_FreeDialog, also after the window has gone (its calls then do nothing).
[[nodiscard]] UiDialog* ui_CreateModeless(const UiTemplate* tmpl, UiDialogProc proc);
// Ends the dialog with a result (a modal run returns it) and destroys its window.
void ui_EndDialog(UiDialog* dlg, int32_t result);
// Ends a modeless dialog when it is still up and releases its record.
void ui_FreeDialog(UiDialog* dlg);
// 1 while the dialog's window is up.
int32_t ui_IsOpen(const UiDialog* dlg);

void ui_SetTitle(UiDialog* dlg, const char* title);
// The control's text, cut to size - 1 bytes at a character boundary; its length, or -1.
int32_t ui_GetItemText(UiDialog* dlg, int32_t id, char* out, int32_t size);
void ui_SetItemText(UiDialog* dlg, int32_t id, const char* text);
void ui_EnableItem(UiDialog* dlg, int32_t id, int32_t on);
void ui_GetRect(UiDialog* dlg, UiRect* rect);
// Moves and sizes the window.
void ui_SetRect(UiDialog* dlg, const UiRect* rect);
// Places the window in the middle of the desktop.
void ui_Center(UiDialog* dlg);
// A periodic timer of the dialog: its procedure gets UiEvent::Timer with id.
void ui_SetTimer(UiDialog* dlg, int32_t id, uint32_t ms);
void ui_KillTimer(UiDialog* dlg, int32_t id);

// A message box with an OK button, owned by the dialog (may be none); waits for it.
void ui_MessageBox(UiDialog* owner, const char* title, const char* text, UiIcon icon);
// The wait cursor (on) or the arrow (off) over the tool's windows.
void ui_WaitCursor(int32_t on);
