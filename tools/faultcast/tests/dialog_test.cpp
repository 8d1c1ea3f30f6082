// The dialogs on a real display (scripts/test runs these under Xvfb); without one they
// are skipped. A driver on a GTK timer plays the user: it reads the windows, types,
// clicks and answers the message boxes while the tool's own loops run.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/tempdir.h"
#include "tools/faultcast/mail.h"
#include "tools/faultcast/report.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/tests/fixture.h"
#include "tools/faultcast/ui.h"

namespace {

GtkWidget* findNamed(GtkWidget* w, const std::string& name)
{
    if (gtk_widget_get_name(w) == name)
        return w;
    if (!GTK_IS_CONTAINER(w))
        return nullptr;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
    GtkWidget* found = nullptr;
    for (GList* l = kids; l && !found; l = l->next)
        found = findNamed(GTK_WIDGET(l->data), name);
    g_list_free(kids);
    return found;
}

// The visible top-level window with that title (a message box when box is set).
GtkWindow* topWindow(const std::string& title, bool box = false)
{
    GList* tops = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* l = tops; l && !found; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        const char* t = gtk_window_get_title(w);
        if (gtk_widget_get_visible(GTK_WIDGET(w)) && t && title == t && GTK_IS_MESSAGE_DIALOG(w) == box)
            found = w;
    }
    g_list_free(tops);
    return found;
}

std::string entryText(GtkWindow* w, const char* id)
{
    return gtk_entry_get_text(GTK_ENTRY(findNamed(GTK_WIDGET(w), id)));
}

std::string labelText(GtkWindow* w, const char* id)
{
    return gtk_label_get_text(GTK_LABEL(findNamed(GTK_WIDGET(w), id)));
}

void setComment(GtkWindow* w, const char* text)
{
    GtkTextView* tv = GTK_TEXT_VIEW(findNamed(GTK_WIDGET(w), "1045"));
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(tv), text, -1);
}

gboolean clickNow(gpointer button)
{
    gtk_button_clicked(GTK_BUTTON(button));
    return G_SOURCE_REMOVE;
}

// Clicks from a source of its own: a click that opens a box waits in the box's loop,
// and the driver must go on meanwhile.
void clickLater(GtkWindow* w, const char* id) { g_idle_add(clickNow, findNamed(GTK_WIDGET(w), id)); }

struct Box {
    std::string title, text;
    GtkMessageType type = GTK_MESSAGE_OTHER;
};

// Answers the box with that title when it is up.
bool answerBox(const std::string& title, Box* out)
{
    GtkWindow* w = topWindow(title, true);
    if (!w)
        return false;
    gchar* text = nullptr;
    GtkMessageType type;
    g_object_get(w, "text", &text, "message-type", &type, nullptr);
    out->title = title;
    out->text = text ? text : "";
    out->type = type;
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_OK);
    return true;
}

// Runs the steps in order on a 20 ms timer: each is tried again until it returns true.
class Driver {
public:
    explicit Driver(std::vector<std::function<bool()>> steps)
        : steps_(std::move(steps))
    {
        source_ = g_timeout_add(20, tick, this);
    }
    ~Driver() { g_source_remove(source_); }
    bool finished() const { return next_ >= steps_.size(); }

private:
    static gboolean tick(gpointer self)
    {
        Driver* d = (Driver*)self;
        if (d->next_ < d->steps_.size() && d->steps_[d->next_]())
            d->next_++;
        if (++d->ticks_ > 750 && !d->finished()) {
            // Fifteen seconds without getting on: close every window so the test ends.
            ADD_FAILURE() << "the driver got stuck at step " << d->next_;
            d->next_ = d->steps_.size();
            GList* tops = gtk_window_list_toplevels();
            for (GList* l = tops; l; l = l->next)
                if (GTK_IS_DIALOG(l->data))
                    gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_OK);
                else
                    gtk_window_close(GTK_WINDOW(l->data));
            g_list_free(tops);
        }
        return G_SOURCE_CONTINUE;
    }
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    int ticks_ = 0;
    guint source_ = 0;
};

class Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ui_Start())
            GTEST_SKIP() << "no display";
        ASSERT_EQ(netlib_Init(), 0);
        std::snprintf(HeloDomain, sizeof HeloDomain, "reporter.example");
        Comments[0] = 0;
        ReportEndpoints& e = report_Endpoints;
        std::snprintf(e.primaryServer, sizeof e.primaryServer, "127.0.0.1");
        e.primaryPort = fc::closedPort();
        std::snprintf(e.fallbackServer, sizeof e.fallbackServer, "127.0.0.1");
        e.fallbackPort = fc::closedPort();
        std::snprintf(e.reportAddress, sizeof e.reportAddress, "reports@example.com");
        std::snprintf(e.autoReportAddress, sizeof e.autoReportAddress, "auto@example.com");
        std::snprintf(e.supportAddress, sizeof e.supportAddress, "help@example.com");
        fc::writeFile("Faultcast.ini", "VERSION 1\r\nFROM \"Ann\"\r\nEMAIL ann@example.com\r\n");
        fc::writeFile("ghw.txt", "g\n");
        fc::writeFile("sysdump.txt", "d\n");
    }
    void TearDown() override { netlib_Shutdown(); }
    TempDir dir{"fc-dialog"};
};

const char kTitle[] = "Faultcast (1.2.3)";

// Takes a message after a greeting slow enough for the driver to see the status dialog.
const std::vector<std::string> kSlowAccepting = {
    "220 <pause>ready\r\n", "250 x\r\n", "250 x\r\n", "250 x\r\n", "354 x\r\n", "250 x\r\n", "221 x\r\n"};

// A list run over "list.txt" through the server on port.
MailJob listJob(int port, char* status)
{
    MailJob job{};
    job.timeout = 10000;
    job.smtp_server = "127.0.0.1";
    job.port = port;
    job.helo_domain = "lister";
    job.listFile = "list.txt";
    job.bodyText = "b";
    job.status = status;
    return job;
}

TEST_F(Dialog, send_mails_the_report_with_the_fields_as_typed)
{
    fc::SmtpSink sink;
    report_Endpoints.primaryPort = sink.port();
    std::string name, email;
    Box box;
    Driver driver({
        [&] {
            GtkWindow* w = topWindow(kTitle);
            if (!w)
                return false;
            name = entryText(w, "1048");
            email = entryText(w, "1044");
            gtk_entry_set_text(GTK_ENTRY(findNamed(GTK_WIDGET(w), "1048")), "Ann Lee");
            setComment(w, "It stopped\nin the menu.");
            clickLater(w, "1070");
            return true;
        },
        [&] { return answerBox(kTitle, &box); },
        [&] {
            clickLater(topWindow(kTitle), "1009");
            return true;
        },
    });
    EXPECT_EQ(report_RunInteractive(), 0);
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(name, "Ann");
    EXPECT_EQ(email, "ann@example.com");
    EXPECT_EQ(box.text, "EMAIL has been sent!");
    EXPECT_EQ(box.type, GTK_MESSAGE_OTHER);
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.mail(1),
              "From: Ann Lee <ann@example.com>\r\nTo: reports@example.com\r\n"
              "Subject: TMR MPD Error Report\r\n\r\n"
              "[NAME]\r\nAnn Lee\r\n\r\n[EMAIL ADDRESS]\r\nann@example.com\r\n\r\n"
              "[COMMENTS]\r\nIt stopped\r\nin the menu.\r\n\r\n[VERSION]\r\n1.2.3\r\n\r\n"
              "[GHW.TXT]\r\ng\r\n\r\n[SYSDUMP.TXT]\r\nd\r\n");
    const std::string ini = fc::readFile("Faultcast.ini");
    EXPECT_NE(ini.find("\r\nFROM \"Ann Lee\"\r\nEMAIL \"ann@example.com\"\r\n"), std::string::npos) << ini;
}

TEST_F(Dialog, a_failed_send_writes_the_file_and_the_dialog_stays_for_another)
{
    Box first, second;
    std::string afterFirst;
    Driver driver({
        [&] {
            GtkWindow* w = topWindow(kTitle);
            if (!w)
                return false;
            setComment(w, "first try");
            clickLater(w, "1070");
            return true;
        },
        [&] { return answerBox(kTitle, &first); },
        [&] {
            afterFirst = fc::readFile("faultcast.txt");
            GtkWindow* w = topWindow(kTitle);
            if (!w)
                return false;
            setComment(w, "second try");
            clickLater(w, "1070");
            return true;
        },
        [&] { return answerBox(kTitle, &second); },
        [&] {
            gtk_window_close(topWindow(kTitle)); // the close box
            return true;
        },
    });
    report_RunInteractive();
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(first.type, GTK_MESSAGE_ERROR);
    EXPECT_EQ(first.text,
              "There was a problem sending the report.\nPlease send the file \"faultcast.txt\" located\n"
              "in the game directory to help@example.com");
    EXPECT_NE(afterFirst.find("[COMMENTS]\nfirst try\n"), std::string::npos) << afterFirst;
    const std::string file = fc::readFile("faultcast.txt");
    EXPECT_EQ(file,
              "[NAME]\nAnn\n\n[EMAIL ADDRESS]\nann@example.com\n\n[COMMENTS]\nsecond try\n\n"
              "[VERSION]\n1.2.3\n\n[GHW.TXT]\ng\n\n[SYSDUMP.TXT]\nd\n");
    EXPECT_EQ(second.text, first.text);
}

TEST_F(Dialog, about_shows_the_program_and_its_revision)
{
    Box about;
    Driver driver({
        [&] {
            GtkWindow* w = topWindow(kTitle);
            if (!w)
                return false;
            clickLater(w, "1039");
            return true;
        },
        [&] { return answerBox("Faultcast", &about); },
        [&] {
            clickLater(topWindow(kTitle), "1009");
            return true;
        },
    });
    report_RunInteractive();
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(about.type, GTK_MESSAGE_INFO);
    const std::string head = "Application \tFaultcast\n\nExecutable  \tFaultcast.exe\nRevision      \t1.2.3\n"
                             "Timestamp   \t";
    EXPECT_EQ(about.text.substr(0, head.size()), head);
    EXPECT_TRUE(std::regex_search(about.text.substr(head.size()),
                                  std::regex("^[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-9:]{8}\n")))
        << about.text;
}

TEST_F(Dialog, the_dialog_opens_again_where_it_was_left)
{
    std::vector<int> seen;
    auto moveThenExit = [&](bool move) {
        return std::vector<std::function<bool()>>{
            [&, move] {
                GtkWindow* w = topWindow(kTitle);
                if (!w || !gtk_widget_get_mapped(GTK_WIDGET(w)))
                    return false;
                gint x, y;
                gtk_window_get_position(w, &x, &y);
                seen.push_back(x);
                seen.push_back(y);
                if (move)
                    gtk_window_move(w, 50, 60);
                return true;
            },
            [&] {
                clickLater(topWindow(kTitle), "1009");
                return true;
            },
        };
    };
    {
        Driver d(moveThenExit(true));
        report_RunInteractive();
    }
    EXPECT_EQ(DialogFirstShow, 0);
    EXPECT_EQ(DialogRect.x, 50);
    EXPECT_EQ(DialogRect.y, 60);
    {
        Driver d(moveThenExit(false));
        report_RunInteractive();
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], 50);
    EXPECT_EQ(seen[3], 60);
}

TEST_F(Dialog, a_list_run_shows_its_status_dialog)
{
    fc::ScriptedServer server(kSlowAccepting);
    fc::writeFile("list.txt", "a@example.com\r\nb@example.com\r\n");
    std::string started, status, sent;
    Driver driver({
        [&] {
            GtkWindow* w = topWindow("Mailing List Status");
            if (!w)
                return false;
            started = labelText(w, "1095");
            status = labelText(w, "1091");
            sent = labelText(w, "1097");
            return true;
        },
    });
    char text[MAIL_STATUS_SIZE];
    MailJob job = listJob(server.port(), text);
    EXPECT_EQ(mail_SendJob(&job), 0) << text;
    EXPECT_TRUE(driver.finished());
    EXPECT_TRUE(std::regex_match(started, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-9:]{8} [0-9]{4}")))
        << started;
    EXPECT_EQ(status, "0 : Sending to a@example.com");
    EXPECT_EQ(sent, "0");
    EXPECT_EQ(topWindow("Mailing List Status"), nullptr); // closed at the end
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(mail_SentCount(), 2);
    EXPECT_EQ(mail_FailedCount(), 0);
    EXPECT_EQ(mail_TotalCount(), 2);
}

TEST_F(Dialog, cancel_stops_a_list_run_before_its_next_message)
{
    fc::ScriptedServer server(kSlowAccepting);
    fc::writeFile("list.txt", "a@example.com\r\nb@example.com\r\nc@example.com\r\n");
    Driver driver({
        [&] {
            GtkWindow* w = topWindow("Mailing List Status");
            if (!w)
                return false;
            clickLater(w, "1090");
            return true;
        },
    });
    char text[MAIL_STATUS_SIZE];
    MailJob job = listJob(server.port(), text);
    EXPECT_EQ(mail_SendJob(&job), 0); // no bail: a list run ends well
    EXPECT_STREQ(text, "Aborted before sending index#1 \"b@example.com\"");
    EXPECT_EQ(job.failures, 1);
    EXPECT_EQ(mail_ListCancelled(), 1);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(topWindow("Mailing List Status"), nullptr);
}

} // namespace
