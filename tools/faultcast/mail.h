#pragma once
// SMTP mail sender: one message, or one to each line of a mailing list, over a
// non-blocking TCP connection, handling the program's window events while it waits.
// Failures leave a one-line reason in the job's status text. One job at a time: the
// sender is not re-entrant and refuses a job while another runs.
#include <cstdint>

struct UiDialog;

enum : int32_t { MAIL_STATUS_SIZE = 512, MAIL_REPLY_SIZE = 65536 };

// A mail job; every field not set is zero. Texts are the caller's.
struct MailJob {
    UiDialog* parent;         // owner of the status dialog (may be none)
    uint32_t timeout;         // ms for the connection and for each reply; 0 waits without limit
    const char* smtp_server;  // host name or dotted address; required
    const char* helo_domain;  // argument of HELO; empty or none sends a bare "HELO"
    const char* mailtostring; // recipients separated by ";"; required for one message
    const char* listFile;     // a mailing list, one recipient list a line; none: one message
    int32_t listStart;        // list lines skipped before the first send
    const char* resultLog;    // gets one line per list send (emptied at the start)
    int32_t bail;             // stop at the first failed message and fail
    const char* to;           // "To:" of one message
    const char* from;         // "From:"
    const char* reply_to;     // "Reply-To:"
    const char* receipt_to;   // "Return-Receipt-To:"
    const char* cc;           // "Cc:" (a header only: no recipient is added for it)
    const char* subject;      // "Subject:"
    int32_t importance;       // non-zero adds "Importance: high"
    const char* bodyFile;     // a file whose content is the body; none: bodyText
    const char* bodyText;
    char* status;     // MAIL_STATUS_SIZE bytes of the caller (may be none)
    int32_t port;     // the server's TCP port
    int32_t failures; // messages that failed in this job
};

// 0, or -1 for no job, no server, no recipients (one message), a list or body file that
// cannot be loaded, a job while another runs, or a failed message with bail set.
int32_t mail_SendJob(MailJob* job);
// One SMTP transaction to the recipients; listMode puts the first recipient in "To:".
// 0 sent, -1 failed (status set). The connection is closed either way.
int32_t mail_SendMessage(MailJob* job, const char* recipients, int32_t listMode, const char* body);
// 0 connected, -1 failed (status set).
int32_t mail_Connect(const char* server, uint32_t timeoutMs, char* status, int32_t port);
// Reads one whole reply (continuation lines "250-..." included); its first line without
// CR LF, or none (status set).
const char* mail_GetReply(uint32_t timeoutMs, char* status);
// Appends CR LF to the line in its buffer (which has room for two more characters) and
// sends it; 0, or -1 (status set).
int32_t mail_SendLine(char* line, char* status);
// Closes the connection.
void mail_Disconnect();
// 0 with the first IPv4 address of the name, or -1 (status set).
int32_t mail_LookupHost(const char* name, uint32_t* address, char* status);
// Takes the next address from a recipient list: characters outside 32..126 dropped, ";"
// separates, blanks around an address removed, empty ones skipped. Non-zero with the
// address in out and *next after it; 0 when none is left or one does not fit in size.
int32_t mail_NextAddress(const char* pos, const char** next, char* out, int32_t size);
// Handles the program's pending window events.
void mail_PumpMessages();

// The status dialog "MAILINGLIST" of a list run: none without a display.
UiDialog* mail_ListDlgOpen(UiDialog* owner);
// Shows the text (none: nothing) in the status line.
void mail_ListDlgSetStatus(UiDialog* dlg, const char* text);
// Closes the dialog and releases it.
void mail_ListDlgClose(UiDialog* dlg);
// Set when the user cancelled the list run.
int32_t mail_ListCancelled();
// The list run's counters.
int32_t mail_SentCount();
int32_t mail_FailedCount();
int32_t mail_TotalCount();
