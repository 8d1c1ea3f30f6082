/*
 * Builds GTK windows from control tables and turns GTK signals into calls of one dialog procedure.
 * ui_Start must come first, since dialogs are refused until it has found a display. The build step
 * creates the widgets and connects their signals, then the modal or modeless entry sends Init and
 * shows the window. Ending a dialog destroys the window, which sends Destroy, but the record stays
 * until the modal run returns or ui_FreeDialog is called. The window pointer and the ended flag
 * are the shared state that tells the other calls whether there is still something to act on.
 */
#include "tools/faultcast/ui.h"

#include <cstdio>
#include <cstring>

#include <gtk/gtk.h>

namespace {

// Size of the arrays inside the dialog record; a template with more controls is refused, not cut.
constexpr int32_t kMaxItems = 32;
constexpr int32_t kMaxTimers = 4;

} // namespace

// What a signal handler needs: the dialog and the control or timer.
struct UiRef {
    // GTK keeps a pointer to this pair as its user data, so it must stay at a fixed address while
    // the handler is connected.
    UiDialog* dlg;
    int32_t id;
};

// The pair lives beside its source id so that each running timer hands GLib a pointer into the
// dialog's own record.
struct UiTimer {
    UiRef ref;
    guint source; // 0 when not running
};

// The record must not be moved or copied while the window is up: signal handlers and timers hold
// pointers to it and into its arrays.
struct UiDialog {
    const UiTemplate* tmpl = nullptr;
    UiDialogProc proc = nullptr;
    GtkWidget* window = nullptr; // none once destroyed
    GtkWidget* items[kMaxItems] = {};
    UiRef refs[kMaxItems] = {};
    int32_t count = 0;
    UiTimer timers[kMaxTimers] = {};
    bool ended = false;
    int32_t result = 0;
};

namespace {

bool s_started = false;
bool s_display = false;

// GTK takes UTF-8 only: a text that is not becomes valid (bad bytes replaced).
gchar* validText(const char* text) { return g_utf8_make_valid(text ? text : "", -1); }

// Finds a control's widget by a linear search; an unknown id, or a dialog whose window has gone,
// gives none.
GtkWidget* itemOf(UiDialog* d, int32_t id)
{
    if (!d || !d->window)
        return nullptr;
    for (int32_t i = 0; i < d->count; ++i)
        if (d->refs[i].id == id && id != 0)
            return d->items[i];
    return nullptr;
}

// Timers hold pointers into the record, so they have to stop before it is deleted.
void killTimers(UiDialog* d)
{
    for (UiTimer& t : d->timers)
        if (t.source) {
            g_source_remove(t.source);
            t.source = 0;
        }
}

// Forwards a click or a text change only while the dialog is live, so signals raised during
// teardown do not reach the procedure as commands. Nothing of the record is read after the
// procedure returns, as it may have ended the dialog.
void onCommand(UiRef* ref)
{
    UiDialog* d = ref->dlg;
    if (d->window && !d->ended)
        d->proc(d, UiEvent::Command, ref->id);
}

void onClicked(GtkButton*, gpointer user) { onCommand((UiRef*)user); }
void onEntryChanged(GtkEditable*, gpointer user) { onCommand((UiRef*)user); }
void onBufferChanged(GtkTextBuffer*, gpointer user) { onCommand((UiRef*)user); }

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer user)
{
    UiDialog* d = (UiDialog*)user;
    if (!d->ended)
        d->proc(d, UiEvent::Close, 0);
    return TRUE; // the procedure decides whether the window goes
}

// Runs for a window destroyed by ui_EndDialog or from elsewhere. The window pointer is cleared
// first, so calls the procedure makes on the dialog during Destroy find no window.
void onDestroy(GtkWidget*, gpointer user)
{
    UiDialog* d = (UiDialog*)user;
    d->window = nullptr;
    killTimers(d);
    d->proc(d, UiEvent::Destroy, 0);
    // Set after the procedure, so a ui_EndDialog made in answer to Destroy can still store its
    // result; it also ends a modal loop whose window went away by itself. The record must
    // therefore outlive the Destroy call.
    d->ended = true;
}

gboolean onTimer(gpointer user)
{
    UiRef* ref = (UiRef*)user;
    UiDialog* d = ref->dlg;
    if (d->window && !d->ended)
        d->proc(d, UiEvent::Timer, ref->id);
    // Keeps the timer periodic. Killing it from inside the procedure still works, because GLib
    // does not run a removed source again.
    return G_SOURCE_CONTINUE;
}

UiDialog* build(const UiTemplate* tmpl, UiDialogProc proc)
{
    // The checks come before any allocation, so a refused template leaves nothing to release.
    if (!s_display || !tmpl || !proc || tmpl->count > kMaxItems)
        return nullptr;
    UiDialog* d = new UiDialog;
    d->tmpl = tmpl;
    d->proc = proc;
    d->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(d->window, tmpl->name);
    gchar* title = validText(tmpl->title);
    gtk_window_set_title(GTK_WINDOW(d->window), title);
    g_free(title);
    gtk_window_set_resizable(GTK_WINDOW(d->window), FALSE);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, tmpl->w, tmpl->h);
    gtk_container_add(GTK_CONTAINER(d->window), fixed);
    for (int32_t i = 0; i < tmpl->count; ++i) {
        const UiItem& it = tmpl->items[i];
        // Filled before the signals are connected, because the handlers receive the address of
        // this entry.
        d->refs[i] = {d, it.id};
        GtkWidget* w = nullptr;
        // The widget put into the layout, which differs from w only where a scrolled window wraps
        // the text view.
        GtkWidget* placed = nullptr;
        gchar* text = validText(it.text);
        switch (it.kind) {
        case UiControl::Label:
            w = gtk_label_new(text);
            gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
            gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
            break;
        case UiControl::Edit:
            w = gtk_entry_new();
            // The first text is set before the signal is connected, so building the dialog sends
            // no Command.
            gtk_entry_set_text(GTK_ENTRY(w), text);
            g_signal_connect(w, "changed", G_CALLBACK(onEntryChanged), &d->refs[i]);
            break;
        case UiControl::MultiEdit: {
            w = gtk_text_view_new();
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(w), GTK_WRAP_WORD_CHAR);
            GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
            gtk_text_buffer_set_text(b, text, -1);
            g_signal_connect(b, "changed", G_CALLBACK(onBufferChanged), &d->refs[i]);
            placed = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(placed), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(placed), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(placed), w);
            break;
        }
        case UiControl::Button:
            w = gtk_button_new_with_label(text);
            g_signal_connect(w, "clicked", G_CALLBACK(onClicked), &d->refs[i]);
            break;
        case UiControl::Line:
            w = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
            break;
        }
        g_free(text);
        if (!placed)
            placed = w;
        if (it.id != 0) {
            char name[16];
            std::snprintf(name, sizeof name, "%ld", (long)it.id);
            gtk_widget_set_name(w, name);
        }
        gtk_widget_set_size_request(placed, it.w, it.h);
        gtk_fixed_put(GTK_FIXED(fixed), placed, it.x, it.y);
        // Keeps the control itself, not its scrolled wrapper, since the text calls test the
        // widget's type.
        d->items[i] = w;
    }
    d->count = tmpl->count;
    g_signal_connect(d->window, "delete-event", G_CALLBACK(onDelete), d);
    g_signal_connect(d->window, "destroy", G_CALLBACK(onDestroy), d);
    return d;
}

} // namespace

// Tries the display once; later calls return the first answer, even if a display has appeared
// since.
int32_t ui_Start()
{
    if (!s_started) {
        s_started = true;
        // The tool's texts and numbers stay in the classic locale.
        gtk_disable_setlocale();
        // Unlike gtk_init, this reports a missing display instead of ending the program.
        s_display = gtk_init_check(nullptr, nullptr) != FALSE;
    }
    return s_display ? 1 : 0;
}

int32_t ui_HasDisplay() { return s_display ? 1 : 0; }

void ui_Pump()
{
    if (!s_display)
        return;
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

// Runs its own event loop until the dialog has ended, then releases the record, so the procedure's
// dialog pointer is invalid once this returns.
int32_t ui_RunModal(const UiTemplate* tmpl, UiDialogProc proc)
{
    UiDialog* d = build(tmpl, proc);
    if (!d)
        return -1;
    gtk_window_set_modal(GTK_WINDOW(d->window), TRUE);
    proc(d, UiEvent::Init, 0);
    // Init may already have ended the dialog; then nothing is shown and the loop below does not
    // run.
    if (d->window && !d->ended)
        gtk_widget_show_all(d->window);
    // Each turn waits for an event, and the procedure is called from inside it.
    while (!d->ended)
        gtk_main_iteration();
    const int32_t result = d->result;
    delete d;
    return result;
}

UiDialog* ui_CreateModeless(const UiTemplate* tmpl, UiDialogProc proc)
{
    UiDialog* d = build(tmpl, proc);
    if (!d)
        return nullptr;
    proc(d, UiEvent::Init, 0);
    if (d->window && !d->ended)
        gtk_widget_show_all(d->window);
    return d;
}

void ui_EndDialog(UiDialog* d, int32_t result)
{
    if (!d || d->ended)
        return;
    // Set before the window is destroyed, because destroying it calls onDestroy, and a nested
    // ui_EndDialog must then return at once and leave the first result in place.
    d->ended = true;
    d->result = result;
    killTimers(d);
    if (d->window)
        gtk_widget_destroy(d->window);
}

void ui_FreeDialog(UiDialog* d)
{
    if (!d)
        return;
    ui_EndDialog(d, 0); // destroys the window when it is still up
    delete d;
}

int32_t ui_IsOpen(const UiDialog* d) { return d && d->window && !d->ended ? 1 : 0; }

void ui_SetTitle(UiDialog* d, const char* title)
{
    if (!d || !d->window)
        return;
    gchar* t = validText(title);
    gtk_window_set_title(GTK_WINDOW(d->window), t);
    g_free(t);
}

// Reads the text according to the widget's type; a separator has none and gives an empty string
// with length 0.
int32_t ui_GetItemText(UiDialog* d, int32_t id, char* out, int32_t size)
{
    GtkWidget* w = itemOf(d, id);
    if (!w || !out || size < 1)
        return -1;
    gchar* owned = nullptr;
    const char* text = "";
    if (GTK_IS_ENTRY(w)) {
        text = gtk_entry_get_text(GTK_ENTRY(w));
    } else if (GTK_IS_TEXT_VIEW(w)) {
        GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
        GtkTextIter a, z;
        gtk_text_buffer_get_bounds(b, &a, &z);
        owned = gtk_text_buffer_get_text(b, &a, &z, FALSE);
        text = owned;
    } else if (GTK_IS_LABEL(w)) {
        text = gtk_label_get_text(GTK_LABEL(w));
    } else if (GTK_IS_BUTTON(w)) {
        text = gtk_button_get_label(GTK_BUTTON(w));
    }
    size_t n = std::strlen(text);
    // Steps back while the first dropped byte is a UTF-8 continuation byte. For the bytes 61 C3 A9
    // and size 3, n starts at 2, text[2] is A9, so n becomes 1 and only the 61 is kept.
    if (n > (size_t)size - 1) {
        n = (size_t)size - 1;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            --n; // never half a character
    }
    std::memcpy(out, text, n);
    out[n] = 0;
    // Only a text view hands over a copy; for the others this is null, which g_free accepts.
    g_free(owned);
    return (int32_t)n;
}

// New text in an edit raises its changed signal, so the procedure can get Command before this call
// returns, just as for typing.
void ui_SetItemText(UiDialog* d, int32_t id, const char* text)
{
    GtkWidget* w = itemOf(d, id);
    if (!w)
        return;
    gchar* t = validText(text);
    if (GTK_IS_ENTRY(w))
        gtk_entry_set_text(GTK_ENTRY(w), t);
    else if (GTK_IS_TEXT_VIEW(w))
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)), t, -1);
    else if (GTK_IS_LABEL(w))
        gtk_label_set_text(GTK_LABEL(w), t);
    else if (GTK_IS_BUTTON(w))
        gtk_button_set_label(GTK_BUTTON(w), t);
    g_free(t);
}

void ui_EnableItem(UiDialog* d, int32_t id, int32_t on)
{
    if (GtkWidget* w = itemOf(d, id))
        gtk_widget_set_sensitive(w, on ? TRUE : FALSE);
}

void ui_GetRect(UiDialog* d, UiRect* r)
{
    // Leaves the rectangle as it was, so a caller should set it beforehand if the window may be
    // gone.
    if (!d || !d->window || !r)
        return;
    gint x = 0, y = 0, w = 0, h = 0;
    gtk_window_get_position(GTK_WINDOW(d->window), &x, &y);
    gtk_window_get_size(GTK_WINDOW(d->window), &w, &h);
    *r = {x, y, w, h};
}

void ui_SetRect(UiDialog* d, const UiRect* r)
{
    if (!d || !d->window || !r)
        return;
    gtk_window_move(GTK_WINDOW(d->window), r->x, r->y);
    // A width or height of 0 or less moves the window and keeps its size.
    if (r->w > 0 && r->h > 0)
        gtk_window_resize(GTK_WINDOW(d->window), r->w, r->h);
}

void ui_Center(UiDialog* d)
{
    if (!d || !d->window)
        return;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // Some displays name no primary monitor; the first one is used then.
    if (!monitor && display)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // The template's size stands in until the window is realized. A 400 by 300 window on a 1920 by
    // 1040 work area at the origin lands at 760, 370.
    gint w = d->tmpl->w, h = d->tmpl->h;
    if (gtk_widget_get_realized(d->window))
        gtk_window_get_size(GTK_WINDOW(d->window), &w, &h);
    gtk_window_move(GTK_WINDOW(d->window), area.x + (area.width - w) / 2, area.y + (area.height - h) / 2);
}

void ui_SetTimer(UiDialog* d, int32_t id, uint32_t ms)
{
    if (!d || !d->window)
        return;
    // Setting an id that is already running restarts it with the new period instead of adding a
    // second one.
    ui_KillTimer(d, id);
    // Takes the first idle slot; with all kMaxTimers running, the new timer is not started.
    for (UiTimer& t : d->timers)
        if (!t.source) {
            t.ref = {d, id};
            t.source = g_timeout_add(ms, onTimer, &t.ref);
            return;
        }
}

void ui_KillTimer(UiDialog* d, int32_t id)
{
    if (!d)
        return;
    for (UiTimer& t : d->timers)
        if (t.source && t.ref.id == id) {
            g_source_remove(t.source);
            t.source = 0;
        }
}

void ui_MessageBox(UiDialog* owner, const char* title, const char* text, UiIcon icon)
{
    if (!s_display) {
        std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
        return;
    }
    const GtkMessageType type = icon == UiIcon::Stop ? GTK_MESSAGE_ERROR
        : icon == UiIcon::Information                ? GTK_MESSAGE_INFO
                                                     : GTK_MESSAGE_OTHER;
    GtkWindow* parent = owner && owner->window ? GTK_WINDOW(owner->window) : nullptr;
    gchar* t = validText(text);
    // The text goes in through "%s", so percent signs in it are shown as they are.
    GtkWidget* box = gtk_message_dialog_new(parent, (GtkDialogFlags)(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            type, GTK_BUTTONS_OK, "%s", t);
    g_free(t);
    gchar* tt = validText(title);
    gtk_window_set_title(GTK_WINDOW(box), tt);
    g_free(tt);
    // Runs a nested event loop, so timers and other handlers may fire before the box is answered.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

void ui_WaitCursor(int32_t on)
{
    if (!s_display)
        return;
    GdkDisplay* display = gdk_display_get_default();
    GdkCursor* cursor = on && display ? gdk_cursor_new_from_name(display, "wait") : nullptr;
    GList* tops = gtk_window_list_toplevels();
    // A window not yet realized has no GdkWindow and is passed over; a null cursor returns the
    // others to the default.
    for (GList* l = tops; l; l = l->next)
        if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(l->data)))
            gdk_window_set_cursor(gw, cursor);
    g_list_free(tops);
    if (cursor)
        g_object_unref(cursor);
    // Sends the change now, so the cursor shows even if long work follows without events being
    // handled.
    if (display)
        gdk_display_flush(display);
}
