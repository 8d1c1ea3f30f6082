/*
 * Builds a GTK dialog from the caller's PlatChoiceDialog and runs it to an answer, or answers
 * without a window when none can be shown. Both ways, the same struct carries the result: the
 * chosen index in selected and the last description in shownInfo. While the window is up, a Live
 * value on the stack of plat_RunChoiceDialog ties widgets to that struct, and the signal and timer
 * callbacks receive its address. Each change of choice runs from onToggled to describe, which asks
 * the caller for new text.
 */
#include "platform/dialog.h"

#include "platform/msgbox.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool g_tried = false, g_ready = false;

bool ready()
{
    // GTK is initialised on first need and the outcome is kept, so a failed first try stays failed
    // for the rest of the process.
    if (!g_tried) {
        g_tried = true;
        g_ready = gtk_init_check(nullptr, nullptr) != FALSE;
    }
    return g_ready;
}

// CR LF ends lines in the callers' texts; the text view wants LF alone.
std::string plainLines(const char* text)
{
    std::string s;
    // Each CR is dropped wherever it stands, so "A\r\nB" becomes "A\nB".
    for (const char* p = text; *p; ++p)
        if (*p != '\r')
            s += *p;
    return s;
}

// Callback state for one run of the dialog; d belongs to the caller and the widgets belong to GTK.
struct Live {
    PlatChoiceDialog* d;
    GtkWidget* dialog;
    GtkWidget* radios[PLAT_DIALOG_CHOICES];
    GtkTextBuffer* info;
};

void describe(Live* l)
{
    // Starts as an empty string, so a dialog without a describe callback shows and records empty
    // text.
    char text[1024] = "";
    if (l->d->describe)
        l->d->describe(l->d->selected, text, sizeof text, l->d->user);
    // shownInfo keeps the caller's text with its CRs; just the copy for the view has them removed.
    std::snprintf(l->d->shownInfo, sizeof l->d->shownInfo, "%s", text);
    const std::string s = plainLines(text);
    gtk_text_buffer_set_text(l->info, s.c_str(), -1);
}

void onToggled(GtkToggleButton* button, gpointer user)
{
    Live* l = static_cast<Live*>(user);
    // Changing the choice in a radio group emits "toggled" twice, for the button going off and for
    // the one coming on. Reacting to the active one alone gives one update per change.
    if (!gtk_toggle_button_get_active(button))
        return;
    for (int32_t i = 0; i < l->d->count && i < PLAT_DIALOG_CHOICES; ++i)
        if (GTK_WIDGET(button) == l->radios[i])
            l->d->selected = i;
    describe(l);
}

gboolean autoDrive(gpointer user)
{
    Live* l = static_cast<Live*>(user);
    const int32_t c = l->d->autoChoice;
    // An index outside the choices skips the click, yet the dialog is still answered. Clicking the
    // radio that is already active emits no "toggled"; its text was set before the dialog was
    // shown.
    if (c >= 0 && c < l->d->count)
        gtk_button_clicked(GTK_BUTTON(l->radios[c]));
    gtk_dialog_response(GTK_DIALOG(l->dialog), l->d->autoButton == 1 ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    // Removes the timer source, so the drive happens once.
    return G_SOURCE_REMOVE;
}

// Unattended runs (headless, or boxes sent to stderr) answer without showing it.
bool unattended()
{
    const char* where = std::getenv("SWA_MESSAGEBOX");
    return plat_IsHeadless() || (where && !std::strcmp(where, "stderr"));
}

} // namespace

// unattended() is asked first, so such a run never initialises GTK here.
bool plat_CanShowDialog() { return !unattended() && ready(); }

int32_t plat_RunChoiceDialog(PlatChoiceDialog* d)
{
    // The choices and radios arrays have PLAT_DIALOG_CHOICES entries, so a larger count would
    // index past them. The reduced value is written back to the caller's struct.
    if (d->count > PLAT_DIALOG_CHOICES)
        d->count = PLAT_DIALOG_CHOICES;
    // selected is used as an array index below; with count 3, a value of -1 or 3 becomes 0. With
    // count 0 it is also 0, which is why later uses test count first.
    if (d->selected < 0 || d->selected >= d->count)
        d->selected = 0;
    const bool driven = d->autoChoice >= 0;
    // A driven dialog skips the unattended test and opens whenever GTK can start; otherwise it too
    // is answered here.
    if ((!driven && unattended()) || !ready()) {
        char text[1024] = "";
        if (d->describe)
            d->describe(d->selected, text, sizeof text, d->user);
        std::snprintf(d->shownInfo, sizeof d->shownInfo, "%s", text);
        std::fprintf(stderr, "%s: choice %d (%s)\n", d->title ? d->title : "", static_cast<int>(d->selected),
                     d->count > 0 && d->choices[d->selected] ? d->choices[d->selected] : "");
        return 1;
    }
    Live l{};
    l.d = d;
    l.dialog = gtk_dialog_new_with_buttons(d->title ? d->title : "", nullptr, GTK_DIALOG_MODAL, "_OK", GTK_RESPONSE_OK,
                                           "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    gtk_window_set_keep_above(GTK_WINDOW(l.dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(l.dialog), GTK_RESPONSE_OK);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(l.dialog));
    gtk_container_set_border_width(GTK_CONTAINER(area), 10);
    gtk_box_set_spacing(GTK_BOX(area), 8);
    GtkWidget* prompt = gtk_label_new(d->prompt ? d->prompt : "");
    gtk_label_set_xalign(GTK_LABEL(prompt), 0.0f);
    gtk_box_pack_start(GTK_BOX(area), prompt, FALSE, FALSE, 0);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(area), row, TRUE, TRUE, 0);
    GtkWidget* group = gtk_frame_new(d->groupLabel ? d->groupLabel : "");
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(column), 8);
    gtk_container_add(GTK_CONTAINER(group), column);
    gtk_widget_set_size_request(group, 230, 330);
    gtk_box_pack_start(GTK_BOX(row), group, FALSE, FALSE, 0);
    // A null group makes the first radio start a new one. The list is fetched again after each
    // button because joining changes its head.
    GSList* radioGroup = nullptr;
    for (int32_t i = 0; i < d->count; ++i) {
        l.radios[i] = gtk_radio_button_new_with_label(radioGroup, d->choices[i] ? d->choices[i] : "");
        radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(l.radios[i]));
        if (i == d->bold) {
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(l.radios[i]));
            // The label is parsed as markup, so the choice is escaped: "A & B" would otherwise be
            // invalid.
            char* markup = g_markup_printf_escaped("<b>%s</b>", d->choices[i] ? d->choices[i] : "");
            gtk_label_set_markup(GTK_LABEL(label), markup);
            g_free(markup);
        }
        gtk_box_pack_start(GTK_BOX(column), l.radios[i], FALSE, FALSE, 0);
    }
    GtkWidget* note = gtk_label_new(d->note ? d->note : "");
    gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
    gtk_label_set_xalign(GTK_LABEL(note), 0.0f);
    // Packed from the end, so the note sits at the bottom of the column, below the radios.
    gtk_box_pack_end(GTK_BOX(column), note, FALSE, FALSE, 0);

    GtkWidget* infoFrame = gtk_frame_new(d->infoLabel ? d->infoLabel : "");
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
    gtk_widget_set_size_request(view, 440, 300);
    l.info = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_container_add(GTK_CONTAINER(infoFrame), view);
    gtk_box_pack_start(GTK_BOX(row), infoFrame, TRUE, TRUE, 0);

    // The initial choice is set before the handlers are connected, so it triggers no callback; the
    // explicit describe call then fills the text exactly once.
    if (d->count > 0)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l.radios[d->selected]), TRUE);
    for (int32_t i = 0; i < d->count; ++i)
        g_signal_connect(l.radios[i], "toggled", G_CALLBACK(onToggled), &l);
    describe(&l);
    gtk_widget_show_all(l.dialog);
    // The timer can fire only while a main loop runs, so it is queued here and goes off inside
    // gtk_dialog_run.
    if (driven)
        g_timeout_add(50, autoDrive, &l);
    const gint response = gtk_dialog_run(GTK_DIALOG(l.dialog));
    gtk_widget_destroy(l.dialog);
    // Outside gtk_dialog_run no loop is processing events, so the pending ones are handled here to
    // let the window really disappear before returning.
    while (gtk_events_pending())
        gtk_main_iteration();
    // Closing the window gives a response other than OK and so counts as Cancel.
    return response == GTK_RESPONSE_OK ? 1 : 0;
}
