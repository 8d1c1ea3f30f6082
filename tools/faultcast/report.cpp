#include "tools/faultcast/report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/gateway/txt.h"
#include "platform/env.h"
#include "platform/net.h"
#include "tools/faultcast/ini.h"
#include "tools/faultcast/mail.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/toolfile.h"

char Name[REPORT_FIELD_SIZE];
char Email[REPORT_FIELD_SIZE];
char Comments[REPORT_FIELD_SIZE];
int32_t Timeout = 30000;
int32_t BailOnError = 1;
int32_t First = 1;
char HeloDomain[256];
char Body[REPORT_BODY_TEXT + REPORT_BODY_RESERVE];
UiRect DialogRect;
int32_t DialogFirstShow = 1;
ReportEndpoints report_Endpoints;

namespace {

const char kReportFile[] = "faultcast.txt";
const char kSendFailed[] = "There was a problem sending the report.\nPlease send the file \"faultcast.txt\" located\n"
                           "in the game directory to ";
const char kNoAddress[] = "No report address is set in this build, so the report was not sent.\n"
                          "Please send the file \"faultcast.txt\" located\nin the game directory to ";
const char kNotWritten[] = "\nand the file \"faultcast.txt\" could not be written\nin the game directory either.";

enum : int32_t {
    kIdName = 1048,
    kIdEmail = 1044,
    kIdComments = 1045,
    kIdSend = 1070,
    kIdAbout = 1039,
    kIdExit = 1009,
};

const UiItem kMainItems[] = {
    {0, UiControl::Label, "Name*:", 12, 20, 84, 20},
    {kIdName, UiControl::Edit, "", 100, 12, 300, 34},
    {0, UiControl::Label, "Email*:", 12, 62, 84, 20},
    {kIdEmail, UiControl::Edit, "", 100, 54, 300, 34},
    {0, UiControl::Label, "Comments*:", 12, 104, 84, 20},
    {kIdComments, UiControl::MultiEdit, "", 100, 96, 300, 140},
    {0, UiControl::Label,
     "*Name, email address and comment fields are optional.\n\nPressing SEND will email to Quorvex GHW.TXT and "
     "SYSDUMP.TXT from the game directory.",
     12, 248, 388, 70},
    {0, UiControl::Line, "", 12, 326, 388, 2},
    {kIdSend, UiControl::Button, "Send", 12, 338, 100, 32},
    {kIdAbout, UiControl::Button, "About...", 156, 338, 100, 32},
    {kIdExit, UiControl::Button, "Exit", 300, 338, 100, 32},
};
const UiTemplate kMainTemplate = {"MAIN", REPORT_TITLE, 412,
                                  382,    kMainItems,   (int32_t)(sizeof kMainItems / sizeof kMainItems[0])};

char s_from[2 * REPORT_FIELD_SIZE + 4];
bool s_sending = false;

void copyEnv(char* out, size_t size, const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    std::snprintf(out, size, "%s", v ? v : fallback);
}

int32_t envPort(const char* name, int32_t fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char* end = nullptr;
    const long p = std::strtol(v, &end, 10);
    return end && *end == 0 && p >= 1 && p <= 65535 ? (int32_t)p : fallback;
}

// HELO takes a domain: the host name with anything that cannot stand in one dropped.
void setHeloDomain()
{
    char host[256];
    if (pnet_LocalHostName(host, sizeof host) != 0)
        host[0] = 0;
    size_t n = 0;
    for (const char* p = host; *p && n < sizeof HeloDomain - 1; ++p)
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '-' || *p == '.')
            HeloDomain[n++] = *p;
    HeloDomain[n] = 0;
    if (!n)
        std::snprintf(HeloDomain, sizeof HeloDomain, "localhost");
}

void appendText(const char* text)
{
    const size_t len = std::strlen(Body);
    std::snprintf(Body + len, sizeof Body - len, "%s", text);
}

// Appends as much of the file as fits below REPORT_BODY_TEXT characters, or its marker.
int32_t appendFile(const char* name)
{
    ToolFile* f = toolfile_Open(name, QJFILE_READ | QJFILE_SHARED);
    if (!f) {
        appendText("<FILE NOT FOUND>\n");
        return -1;
    }
    const int32_t len = (int32_t)std::strlen(Body);
    const int32_t room = len < REPORT_BODY_TEXT ? REPORT_BODY_TEXT - len : 0;
    int32_t got = 0;
    while (got < room) {
        const int32_t n = toolfile_Read(f, Body + len + got, room - got);
        if (n < 0) {
            got = -1;
            break;
        }
        if (n == 0)
            break;
        got += n;
    }
    toolfile_Close(f);
    if (got < 0) {
        Body[len] = 0;
        appendText("<ERROR READING FILE>\n");
        return -1;
    }
    Body[len + got] = 0;
    return 0;
}

const char* supportText()
{
    return report_Endpoints.supportAddress[0] ? report_Endpoints.supportAddress : "the game's support";
}

// One line from standard input without its line end; false at the end of the input.
bool readTerminalLine(char* out, size_t size)
{
    size_t n = 0;
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (c != '\r' && n + 1 < size)
            out[n++] = (char)c;
    }
    out[n] = 0;
    return any;
}

// Asks for a field, showing its value; an empty answer keeps it.
bool askField(const char* label, char* field)
{
    std::printf("%s [%s]: ", label, field);
    std::fflush(stdout);
    char line[1024];
    if (!readTerminalLine(line, sizeof line))
        return false;
    if (line[0])
        txt_CopyN(field, line, REPORT_FIELD_MAX + 1);
    return true;
}

} // namespace

void report_LoadEndpoints()
{
    ReportEndpoints& e = report_Endpoints;
    copyEnv(e.primaryServer, sizeof e.primaryServer, "FAULTCAST_PRIMARY_SERVER", FAULTCAST_PRIMARY_SERVER);
    e.primaryPort = envPort("FAULTCAST_PRIMARY_PORT", FAULTCAST_PRIMARY_PORT);
    copyEnv(e.fallbackServer, sizeof e.fallbackServer, "FAULTCAST_FALLBACK_SERVER", FAULTCAST_FALLBACK_SERVER);
    e.fallbackPort = envPort("FAULTCAST_FALLBACK_PORT", FAULTCAST_FALLBACK_PORT);
    copyEnv(e.reportAddress, sizeof e.reportAddress, "FAULTCAST_REPORT_ADDRESS", FAULTCAST_REPORT_ADDRESS);
    copyEnv(e.autoReportAddress, sizeof e.autoReportAddress, "FAULTCAST_AUTO_REPORT_ADDRESS",
            FAULTCAST_AUTO_REPORT_ADDRESS);
    copyEnv(e.supportAddress, sizeof e.supportAddress, "FAULTCAST_SUPPORT_ADDRESS", FAULTCAST_SUPPORT_ADDRESS);
}

int32_t report_ComposeInteractive()
{
    std::snprintf(Body, sizeof Body,
                  "[NAME]\n%s\n\n[EMAIL ADDRESS]\n%s\n\n[COMMENTS]\n%s\n\n[VERSION]\n%s\n\n[GHW.TXT]\n", Name, Email,
                  Comments, REPORT_REVISION);
    int32_t rc = appendFile("ghw.txt");
    appendText("\n[SYSDUMP.TXT]\n");
    if (appendFile("sysdump.txt") != 0)
        rc = -1;
    return rc;
}

int32_t report_ComposeAutomatic()
{
    std::snprintf(Body, sizeof Body, "[VERSION]\n%s\n\n[GHW.TXT]\n", REPORT_REVISION);
    return appendFile("ghw.txt");
}

void report_FillJob(MailJob* job, int32_t automatic, char* status)
{
    std::snprintf(s_from, sizeof s_from, "%s <%s>", Name, Email);
    *job = MailJob{};
    job->timeout = (uint32_t)Timeout;
    job->helo_domain = HeloDomain;
    job->mailtostring = automatic ? report_Endpoints.autoReportAddress : report_Endpoints.reportAddress;
    job->to = job->mailtostring;
    job->from = s_from;
    job->subject = automatic ? "TMR Demo Sys Config" : "TMR MPD Error Report";
    job->bail = 1;
    job->bodyText = Body;
    job->status = status;
}

int32_t report_SendWithFallback(MailJob* job)
{
    job->smtp_server = report_Endpoints.primaryServer;
    job->port = report_Endpoints.primaryPort;
    if (mail_SendJob(job) == 0)
        return 0;
    job->smtp_server = report_Endpoints.fallbackServer;
    job->port = report_Endpoints.fallbackPort;
    return mail_SendJob(job);
}

int32_t report_SaveAndTell(UiDialog* owner, int32_t noAddress)
{
    const bool written = toolfile_WriteWhole(kReportFile, Body, (int32_t)std::strlen(Body)) == 0;
    char text[1024];
    if (written)
        std::snprintf(text, sizeof text, "%s%s", noAddress ? kNoAddress : kSendFailed, supportText());
    else if (noAddress)
        std::snprintf(text, sizeof text, "No report address is set in this build, so the report was not sent,%s",
                      kNotWritten);
    else
        std::snprintf(text, sizeof text, "There was a problem sending the report,%s", kNotWritten);
    ui_MessageBox(owner, REPORT_TITLE, text, UiIcon::Stop);
    return written ? 0 : -1;
}

int32_t report_Send(UiDialog* owner)
{
    // The mail sender is not re-entrant: a click while a send runs does nothing.
    if (s_sending)
        return -1;
    s_sending = true;
    report_ComposeInteractive();
    const bool noAddress = report_Endpoints.reportAddress[0] == 0;
    int32_t rc = -1;
    ui_WaitCursor(1);
    if (!noAddress) {
        MailJob job;
        char status[MAIL_STATUS_SIZE];
        report_FillJob(&job, 0, status);
        rc = report_SendWithFallback(&job);
    }
    ui_WaitCursor(0);
    if (rc == 0)
        ui_MessageBox(owner, REPORT_TITLE, "EMAIL has been sent!", UiIcon::None);
    else
        report_SaveAndTell(owner, noAddress ? 1 : 0);
    s_sending = false;
    return rc == 0 ? 0 : -1;
}

void report_About()
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "Application \t%s\n\nExecutable  \t%s\nRevision      \t%s\nTimestamp   \t%s\n\n\n"
                  "Mails the game's graphics log and crash dump to its makers.",
                  "Faultcast", "Faultcast.exe", REPORT_REVISION, __DATE__ " " __TIME__);
    ui_MessageBox(nullptr, "Faultcast", text, UiIcon::Information);
}

void report_FillFields(UiDialog* dlg)
{
    ui_SetItemText(dlg, kIdName, Name);
    ui_SetItemText(dlg, kIdEmail, Email);
    ui_SetItemText(dlg, kIdComments, Comments);
}

void report_EnableFields(UiDialog* dlg)
{
    ui_EnableItem(dlg, kIdName, 1);
    ui_EnableItem(dlg, kIdEmail, 1);
    ui_EnableItem(dlg, kIdComments, 1);
    ui_EnableItem(dlg, kIdSend, 1);
}

void report_MainDlgProc(UiDialog* dlg, UiEvent event, int32_t id)
{
    switch (event) {
    case UiEvent::Init: {
        ui_SetTitle(dlg, REPORT_TITLE);
        if (DialogFirstShow) {
            ui_Center(dlg);
            DialogFirstShow = 0;
            ui_GetRect(dlg, &DialogRect);
        }
        UiRect r;
        ui_GetRect(dlg, &r);
        r.x = DialogRect.x;
        r.y = DialogRect.y;
        ui_SetRect(dlg, &r);
        report_FillFields(dlg);
        report_EnableFields(dlg);
        break;
    }
    case UiEvent::Command:
        switch (id) {
        case kIdName:
            ui_GetItemText(dlg, kIdName, Name, REPORT_FIELD_MAX + 1);
            break;
        case kIdEmail:
            ui_GetItemText(dlg, kIdEmail, Email, REPORT_FIELD_MAX + 1);
            break;
        case kIdComments:
            ui_GetItemText(dlg, kIdComments, Comments, REPORT_FIELD_MAX + 1);
            break;
        case kIdSend:
            report_Send(dlg);
            break;
        case kIdAbout:
            report_About();
            break;
        case kIdExit:
            ui_GetRect(dlg, &DialogRect);
            ui_EndDialog(dlg, 0);
            break;
        }
        break;
    case UiEvent::Close:
    case UiEvent::Destroy:
        ui_GetRect(dlg, &DialogRect);
        ui_EndDialog(dlg, 0);
        break;
    case UiEvent::Timer:
        break;
    }
}

void report_OpenDialog() { ui_RunModal(&kMainTemplate, report_MainDlgProc); }

int32_t report_RunInteractive()
{
    ini_Load();
    report_OpenDialog();
    ini_Save();
    return 0;
}

int32_t report_RunTerminal()
{
    ini_Load();
    std::printf("%s: a report of the game's graphics log and crash dump.\n", REPORT_TITLE);
    std::printf("Name, email address and comment are optional; Return keeps a value shown in brackets.\n");
    bool more = askField("Name", Name) && askField("Email", Email);
    Comments[0] = 0;
    if (more) {
        std::printf("Comments (end with an empty line):\n");
        std::fflush(stdout);
        char line[1024];
        while ((more = readTerminalLine(line, sizeof line)) && line[0]) {
            size_t len = std::strlen(Comments);
            if (len && len < REPORT_FIELD_MAX)
                Comments[len++] = '\n';
            for (const char* p = line; *p && len < REPORT_FIELD_MAX; ++p)
                Comments[len++] = *p;
            Comments[len] = 0;
        }
    }
    char answer[64] = "";
    if (more) {
        std::printf("Send the report now? [Y/n] ");
        std::fflush(stdout);
        more = readTerminalLine(answer, sizeof answer);
    }
    if (more && answer[0] != 'n' && answer[0] != 'N')
        report_Send(nullptr);
    else
        std::printf("\nNothing was sent.\n");
    ini_Save();
    return 0;
}

int32_t report_RunUnattended()
{
    Comments[0] = 0;
    report_ComposeInteractive();
    if (toolfile_WriteWhole(kReportFile, Body, (int32_t)std::strlen(Body)) == 0)
        std::fprintf(stderr,
                     "faultcast: there is no display and no terminal to ask for the report's fields.\n"
                     "The report was written to \"faultcast.txt\" in the game directory: please send it to %s.\n",
                     supportText());
    else
        std::fprintf(stderr,
                     "faultcast: there is no display and no terminal to ask for the report's fields,\n"
                     "and the file \"faultcast.txt\" could not be written in the game directory.\n");
    return 0;
}

int report_Main(int argc, char** argv)
{
    (void)argv;
    const bool automatic = argc > 1; // the words themselves are not looked at
    report_LoadEndpoints();
    setHeloDomain();
    ini_Load();
    netlib_Init();
    ui_Start();
    if (!automatic) {
        if (ui_HasDisplay())
            report_RunInteractive();
        else if (plat_StdinIsTerminal())
            report_RunTerminal();
        else
            report_RunUnattended();
        netlib_Shutdown();
        return 0;
    }
    // Once per installation, and only where there is somewhere to send it.
    if (!First || !report_Endpoints.autoReportAddress[0]) {
        netlib_Shutdown();
        return 0;
    }
    First = 0;
    const bool readable = report_ComposeAutomatic() == 0;
    int32_t rc = -1;
    ui_WaitCursor(1);
    if (readable) {
        MailJob job;
        char status[MAIL_STATUS_SIZE];
        report_FillJob(&job, 1, status);
        rc = report_SendWithFallback(&job);
    }
    ui_WaitCursor(0);
    if (rc != 0)
        report_SaveAndTell(nullptr, 0);
    ini_Save();
    netlib_Shutdown();
    return 0;
}
