/*
 * Sends mail by speaking SMTP over one TCP connection per message, either once to the recipients
 * in mailtostring or once for each filled line of a list file. mail_SendJob checks the job, loads
 * list and body and calls mail_SendMessage, which connects, sends the commands and compares the
 * first digit of each awaited reply. Socket, reply buffer, counters and cancel flag are shared by
 * the whole file, so one job runs at a time. Network waits are cut into short slices with messages
 * pumped between them, which keeps the progress dialog and its Cancel button alive. Failures come
 * back as -1, with the reason in the job's status text.
 */
#include "tools/faultcast/mail.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/gateway/txt.h"
#include "net/gateway/wsock.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "tools/faultcast/session/netlib.h"
#include "tools/faultcast/session/qjfile.h"
#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/tool.h"
#include "tools/faultcast/ui.h"

namespace {

// Command and header lines: RFC 5321 allows 998 characters before CR LF.
constexpr int32_t kLineMax = 998;
constexpr int32_t kAddressSize = 512;
constexpr int32_t kListLineSize = 512;
// The longest single wait on the socket; a larger value would make the dialog answer more slowly.
constexpr uint32_t kWaitSliceMs = 10;

PlatSocket s_socket = PNET_NO_SOCKET;
// mail_GetReply returns a pointer into this buffer, so a reply is good until the next one is read.
char s_reply[MAIL_REPLY_SIZE];
int32_t s_replyFill = 0;
char s_recv[MAIL_REPLY_SIZE];
// Messages are pumped while a job runs, so a handler could ask for another job from inside the
// first; this flag makes mail_SendJob refuse it.
bool s_busy = false;

// Set to zero when the list dialog opens; single sends add to whatever is there.
int32_t s_sentCount = 0;
int32_t s_failedCount = 0;
int32_t s_totalCount = 0;
uint32_t s_listStartTick = 0;
int32_t s_cancel = 0;
UiRect s_listRect = {0, 0, 0, 0};
bool s_listFirstShow = true;

void setStatus(char* status, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// status may be null, otherwise it must hold MAIL_STATUS_SIZE bytes; longer text is cut. The
// arguments must not lie in status itself, since vsnprintf does not allow overlap.
void setStatus(char* status, const char* fmt, ...)
{
    if (!status)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(status, MAIL_STATUS_SIZE, fmt, ap);
    va_end(ap);
}

// Milliseconds left of a limit started at start (0: no limit, a slice).
uint32_t waitSlice(uint32_t start, uint32_t timeout)
{
    if (!timeout)
        return kWaitSliceMs;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const uint32_t used = plat_GetTickCount() - start;
    if (used >= timeout)
        return 0;
    const uint32_t left = timeout - used;
    return left < kWaitSliceMs ? left : kWaitSliceMs;
}

// A timeout of 0 never runs out. At exactly the limit waitSlice gives 0 while this is still false,
// so the loops try once more before they give up.
bool timedOut(uint32_t start, uint32_t timeout) { return timeout && plat_GetTickCount() - start > timeout; }

// A header value on one line: CR and LF would start a header (or end the data) of
// their own, so they become blanks.
void putHeader(char* line, const char* name, const char* value)
{
    // The value is cut at kLineMax characters, which leaves the CR LF that mail_SendLine adds
    // inside the caller's buffer. name has to be short, as n is the length snprintf wanted.
    int32_t n = std::snprintf(line, kLineMax + 1, "%s: ", name);
    for (const char* p = value; *p && n < kLineMax; ++p)
        line[n++] = (*p == '\r' || *p == '\n') ? ' ' : *p;
    line[n] = 0;
}

bool isSet(const char* text) { return text && *text; }

// Reads a reply; true when its first character is code. A wrong reply names itself in
// the status text.
bool expectReply(MailJob* job, char code)
{
    // On null mail_GetReply has already put the reason in the status. Comparing one digit accepts
    // a whole class: '2' takes 250 as well as 251.
    const char* r = mail_GetReply(job->timeout, job->status);
    if (!r)
        return false;
    if (r[0] != code) {
        setStatus(job->status, "Code \"%s\" was returned from server.", r);
        return false;
    }
    return true;
}

// line must have room for the CR LF that is added in place. The reply is not awaited when sending
// failed.
bool sendAndExpect(MailJob* job, char* line, char code)
{
    return mail_SendLine(line, job->status) == 0 && expectReply(job, code);
}

// Takes the reason for a failure from job->status, so it has to run before the next message
// overwrites it. The index is padded to six digits: 12 becomes 000012.
void listLog(const MailJob* job, int32_t index, const char* recipients, bool sent)
{
    if (!isSet(job->resultLog))
        return;
    char stamp[64];
    netlib_TimeStamp(stamp, sizeof stamp);
    char line[1200];
    if (sent)
        std::snprintf(line, sizeof line, "%6.6ld : %s : Sent %s", (long)index, stamp, recipients);
    else if (job->status)
        std::snprintf(line, sizeof line, "%6.6ld : %s : Failed on %s (%s)", (long)index, stamp, recipients,
                      job->status);
    else
        std::snprintf(line, sizeof line, "%6.6ld : %s : Failed on %s", (long)index, stamp, recipients);
    qjfile_AppendLine(job->resultLog, line);
}

// Status dialog "MAILINGLIST".
enum : int32_t {
    kIdCancel = 1090,
    kIdStatus = 1091,
    kIdStarted = 1095,
    kIdElapsed = 1096,
    kIdSent = 1097,
    kIdFailed = 1098,
    kIdTotal = 1099,
    kTimerElapsed = 1,
};

// Items with id 0 are fixed captions; those with an id are filled in later.
const UiItem kListItems[] = {
    {0, UiControl::Label, "Time Started", 12, 12, 120, 20},     {kIdStarted, UiControl::Label, "", 140, 12, 200, 20},
    {0, UiControl::Label, "Time Elapsed", 12, 36, 120, 20},     {kIdElapsed, UiControl::Label, "", 140, 36, 200, 20},
    {0, UiControl::Label, "Successful Sends", 12, 60, 120, 20}, {kIdSent, UiControl::Label, "", 140, 60, 200, 20},
    {0, UiControl::Label, "Failed Sends", 12, 84, 120, 20},     {kIdFailed, UiControl::Label, "", 140, 84, 200, 20},
    {0, UiControl::Label, "Total Sends", 12, 108, 120, 20},     {kIdTotal, UiControl::Label, "", 140, 108, 200, 20},
    {0, UiControl::Label, "Status", 12, 136, 328, 20},          {kIdStatus, UiControl::Label, "", 12, 158, 328, 36},
    {kIdCancel, UiControl::Button, "Cancel", 136, 204, 80, 28},
};
const UiTemplate kListTemplate = {
    "MAILINGLIST", "Mailing List Status", 352, 244, kListItems, (int32_t)(sizeof kListItems / sizeof kListItems[0])};

void showNumber(UiDialog* dlg, int32_t id, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", (long)value);
    ui_SetItemText(dlg, id, text);
}

void showCounters(UiDialog* dlg)
{
    showNumber(dlg, kIdSent, s_sentCount);
    showNumber(dlg, kIdFailed, s_failedCount);
    showNumber(dlg, kIdTotal, s_totalCount);
}

void listDlgProc(UiDialog* dlg, UiEvent event, int32_t id)
{
    switch (event) {
    case UiEvent::Init: {
        s_cancel = 0;
        if (s_listFirstShow) {
            ui_Center(dlg);
            s_listFirstShow = false;
        } else {
            // Restores the corner saved at the last closing and keeps the current width and
            // height.
            UiRect r;
            ui_GetRect(dlg, &r);
            r.x = s_listRect.x;
            r.y = s_listRect.y;
            ui_SetRect(dlg, &r);
        }
        char stamp[64];
        netlib_TimeStamp(stamp, sizeof stamp);
        ui_SetItemText(dlg, kIdStarted, stamp);
        ui_SetItemText(dlg, kIdElapsed, "00:00:00");
        s_listStartTick = plat_GetTickCount();
        s_sentCount = s_failedCount = s_totalCount = 0;
        showCounters(dlg);
        ui_SetTimer(dlg, kTimerElapsed, 500);
        break;
    }
    case UiEvent::Timer: {
        int32_t h, m, s;
        tool_SplitMs((int32_t)(plat_GetTickCount() - s_listStartTick), &h, &m, &s, nullptr);
        char text[48];
        std::snprintf(text, sizeof text, "%2.2ld:%2.2ld:%2.2ld", (long)h, (long)m, (long)s);
        ui_SetItemText(dlg, kIdElapsed, text);
        break;
    }
    case UiEvent::Command:
        if (id != kIdCancel)
            break;
        [[fallthrough]];
    case UiEvent::Close:
        // Just raises a flag: the message under way is finished, and mail_SendJob looks at the
        // flag before the next address. The position is read while the dialog is still open, for
        // its next showing.
        s_cancel = 1;
        ui_GetRect(dlg, &s_listRect);
        ui_EndDialog(dlg, 0);
        break;
    case UiEvent::Destroy:
        ui_KillTimer(dlg, kTimerElapsed);
        break;
    }
}

} // namespace

void mail_PumpMessages() { ui_Pump(); }

int32_t mail_LookupHost(const char* name, uint32_t* address, char* status)
{
    if (!name || !address) {
        setStatus(status, "Failed DNS lookup of mail server \"%s\"", name ? name : "");
        return -1;
    }
    if (pnet_LookupHost(name, address) == 0)
        return 0;
    if (pnet_LastError() == PNET_NO_DATA)
        setStatus(status, "No IP associated with mail server \"%s\"", name);
    else
        setStatus(status, "Failed DNS lookup of mail server \"%s\"", name);
    return -1;
}

void mail_Disconnect()
{
    if (s_socket != PNET_NO_SOCKET)
        pnet_Close(s_socket);
    s_socket = PNET_NO_SOCKET;
}

// The new socket stays local until it is connected, so each failure past opening closes it here
// and s_socket remains empty.
int32_t mail_Connect(const char* server, uint32_t timeoutMs, char* status, int32_t port)
{
    mail_Disconnect();
    uint32_t address = 0;
    if (mail_LookupHost(server, &address, status) != 0)
        return -1;
    const PlatSocket s = pnet_OpenTcp();
    if (s == PNET_NO_SOCKET) {
        setStatus(status, "socket() returned INVALID_SOCKET.");
        return -1;
    }
    const uint32_t start = plat_GetTickCount();
    int32_t rc;
    // Checked before the cast to 16 bits, which would turn 65561 into port 25. Setting the error
    // sends this case through the same report and close as a failed connect.
    if (port < 1 || port > 65535) {
        pnet_SetLastError(PNET_EADDRNOTAVAIL);
        rc = -1;
    } else {
        rc = pnet_Connect(s, address, (uint16_t)port);
    }
    // rc is 0 when connected, negative on failure and positive while the attempt is pending. It is
    // looked at before the clock, so a connection made just at the limit still counts.
    for (;;) {
        mail_PumpMessages();
        if (rc == 0) {
            s_socket = s;
            return 0;
        }
        if (rc < 0) {
            wsock_ErrorText();
            setStatus(status, "connect() returned \"%s\".", wsock_LastErrorText());
            pnet_Close(s);
            return -1;
        }
        if (timedOut(start, timeoutMs)) {
            setStatus(status, "Timeout on trying to connect to host.  Closed connection.");
            pnet_Close(s);
            return -1;
        }
        pnet_Wait(s, 1, (int32_t)waitSlice(start, timeoutMs));
        rc = pnet_ConnectResult(s);
    }
}

// Collects bytes until the reply is complete and returns its first line without CR LF, or null
// with the reason in status. From "250-a", "250 b" it returns "250-a": the dash at position 3
// makes it read on, the blank in the second line ends the reply. The time limit covers the whole
// reply, not each chunk.
const char* mail_GetReply(uint32_t timeoutMs, char* status)
{
    s_replyFill = 0;
    s_reply[0] = 0;
    const uint32_t start = plat_GetTickCount();
    int32_t scan = 0;      // first byte not yet looked at
    int32_t lineStart = 0; // start of the line being read
    int32_t firstEnd = -1; // the first line's CR
    for (;;) {
        mail_PumpMessages();
        if (timedOut(start, timeoutMs)) {
            setStatus(status, "Timeout on retrieving data from host.  Closed connection.");
            mail_Disconnect();
            return nullptr;
        }
        const int32_t n = pnet_Recv(s_socket, s_recv, (int32_t)sizeof s_recv);
        if (n < 0) {
            if (pnet_LastError() == PNET_EWOULDBLOCK) {
                pnet_Wait(s_socket, 0, (int32_t)waitSlice(start, timeoutMs));
                continue;
            }
            wsock_ErrorText();
            setStatus(status, "recv() returned \"%s\".", wsock_LastErrorText());
            return nullptr;
        }
        if (n == 0) {
            setStatus(status, "Connection lost!");
            mail_Disconnect();
            return nullptr;
        }
        // Keeps one byte for the terminator; a reply that does not fit is given up and not cut.
        if (s_replyFill + n + 1 >= MAIL_REPLY_SIZE) {
            setStatus(status, "Unable to allocate %ld bytes for buffer.  Closing connection!", (long)(s_replyFill + n));
            mail_Disconnect();
            return nullptr;
        }
        std::memcpy(s_reply + s_replyFill, s_recv, (size_t)n);
        s_replyFill += n;
        s_reply[s_replyFill] = 0;
        // A line ends at CR LF, whose CR may have come with the chunk before. The reply
        // ends with its first line that is not a continuation ("250-..."); read to there,
        // so that no rest of it is taken for the answer to the next command.
        for (int32_t i = scan > 0 ? scan : 1; i < s_replyFill; ++i) {
            if (s_reply[i] != '\n' || s_reply[i - 1] != '\r')
                continue;
            const int32_t cr = i - 1;
            if (firstEnd < 0)
                firstEnd = cr;
            // A line of fewer than four characters, such as a bare "250", has no place for a dash
            // and ends the reply too.
            const bool last = cr - lineStart < 4 || s_reply[lineStart + 3] != '-';
            lineStart = i + 1;
            if (last) {
                s_reply[firstEnd] = 0;
                return s_reply;
            }
        }
        scan = s_replyFill;
    }
}

// Writes CR LF and a terminator behind the text, so line needs three writable bytes from its end
// and comes back changed. An empty string sends a blank line. pnet_Send may take part of the line,
// so the loop goes on from what was sent.
int32_t mail_SendLine(char* line, char* status)
{
    if (!line)
        return -1;
    const size_t len = std::strlen(line);
    line[len] = '\r';
    line[len + 1] = '\n';
    line[len + 2] = 0;
    const int32_t total = (int32_t)len + 2;
    int32_t sent = 0;
    while (sent < total) {
        mail_PumpMessages();
        const int32_t n = pnet_Send(s_socket, line + sent, total - sent);
        if (n < 0) {
            if (pnet_LastError() == PNET_EWOULDBLOCK) {
                pnet_Wait(s_socket, 1, (int32_t)kWaitSliceMs);
                continue;
            }
            wsock_ErrorText();
            setStatus(status, "send() returned \"%s\".", wsock_LastErrorText());
            return -1;
        }
        sent += n;
    }
    return 0;
}

// Copies the next address of a list separated by semicolons and sets *next behind it; returns 0 at
// the end. Empty entries are passed over: " ann ;;bob" gives "ann", then "bob", then 0.
int32_t mail_NextAddress(const char* pos, const char** next, char* out, int32_t size)
{
    if (!pos || !out || size < 1)
        return 0;
    const char* p = pos;
    while (*p) {
        int32_t n = 0;
        bool tooLong = false;
        for (; *p && *p != ';'; ++p) {
            // Unsigned, so that bytes from 128 up compare as greater than 126. Tabs, CR and LF are
            // dropped with the other control characters, so an address cannot break the command
            // line it is put in.
            const unsigned char c = (unsigned char)*p;
            if (c < 32 || c > 126)
                continue;
            if (n < size - 1)
                out[n++] = (char)c;
            else
                tooLong = true;
        }
        // Without this step the outer loop would stand on the same semicolon forever.
        if (*p == ';')
            ++p;
        out[n] = 0;
        // An address that does not fit is refused and not cut, since a cut one could name another
        // mailbox. *next stays as it was.
        if (tooLong) {
            out[0] = 0;
            return 0;
        }
        while (n > 0 && out[n - 1] == ' ')
            out[--n] = 0;
        tool_TrimLeft(out);
        if (out[0]) {
            if (next)
                *next = p;
            return 1;
        }
    }
    if (next)
        *next = p;
    out[0] = 0;
    return 0;
}

// Runs one whole SMTP session and returns 0 once the server has accepted the message. ok carries
// the first failure past the remaining steps to the common exit, which closes the connection. The
// order is fixed by the protocol, and the server speaks first, so a greeting is read before HELO.
// A refused recipient fails the message for the others too.
int32_t mail_SendMessage(MailJob* job, const char* recipients, int32_t listMode, const char* body)
{
    if (!job)
        return -1;
    // Room for CR LF and the terminator behind the longest line.
    char line[kLineMax + 3];
    if (mail_Connect(job->smtp_server, job->timeout, job->status, job->port) != 0)
        return -1;
    bool ok = expectReply(job, '2');
    if (ok) {
        if (isSet(job->helo_domain))
            std::snprintf(line, kLineMax + 1, "HELO %s", job->helo_domain);
        else
            std::snprintf(line, kLineMax + 1, "HELO");
        ok = sendAndExpect(job, line, '2');
    }
    if (ok) {
        // The empty sender is SMTP's null return path, to which no bounce is sent; job->from
        // appears just in the From header.
        std::snprintf(line, sizeof line, "MAIL FROM:<>");
        ok = sendAndExpect(job, line, '2');
    }
    // Kept for the To header in list mode, where job->to is not used. Copied whole, so it must
    // have the size of address.
    char first[kAddressSize] = "";
    if (ok) {
        char address[kAddressSize];
        const char* pos = recipients ? recipients : "";
        while (ok && mail_NextAddress(pos, &pos, address, kAddressSize)) {
            if (!first[0])
                std::memcpy(first, address, sizeof first);
            std::snprintf(line, kLineMax + 1, "RCPT TO:<%s>", address);
            ok = sendAndExpect(job, line, '2');
        }
    }
    if (ok) {
        std::snprintf(line, sizeof line, "DATA");
        ok = sendAndExpect(job, line, '3');
    }
    // Does nothing after a failure. No reply is read, because the server answers the data as a
    // whole after the closing full stop.
    auto header = [&](const char* name, const char* value) {
        if (ok) {
            putHeader(line, name, value);
            ok = mail_SendLine(line, job->status) == 0;
        }
    };
    if (ok) {
        if (isSet(job->from))
            header("From", job->from);
        header("To", listMode ? first : (job->to ? job->to : ""));
        if (isSet(job->reply_to))
            header("Reply-To", job->reply_to);
        if (isSet(job->receipt_to))
            header("Return-Receipt-To", job->receipt_to);
        if (isSet(job->cc))
            header("Cc", job->cc);
        if (isSet(job->subject))
            header("Subject", job->subject);
        if (job->importance)
            header("Importance", "high");
        if (ok) {
            // The blank line divides the headers from the body; without it body lines would be
            // taken for headers.
            line[0] = 0;
            ok = mail_SendLine(line, job->status) == 0;
        }
    }
    if (ok && body) {
        // Lines of up to 511 characters; one that begins with a full stop gets another
        // in front, so that no body line ends the data.
        char piece[512];
        const char* pos = body;
        while (ok && txt_ReadLine(pos, &pos, piece, sizeof piece) >= 0) {
            // The full stop is written first in either case. With lead 0 the copy covers it, with
            // lead 1 it stays: "x" is sent as "x", ".x" as "..x".
            const int32_t lead = piece[0] == '.' ? 1 : 0;
            line[0] = '.';
            std::memcpy(line + lead, piece, std::strlen(piece) + 1);
            ok = mail_SendLine(line, job->status) == 0;
        }
    }
    if (ok) {
        std::snprintf(line, sizeof line, ".");
        ok = sendAndExpect(job, line, '2');
    }
    if (!ok) {
        mail_Disconnect();
        return -1;
    }
    // The server has taken the message: whatever QUIT gets back, it is sent, and a
    // failure here would only make the caller send it again.
    std::snprintf(line, sizeof line, "QUIT");
    // Null status, so that trouble with QUIT does not overwrite the text of a message that was
    // sent.
    if (mail_SendLine(line, nullptr) == 0)
        mail_GetReply(job->timeout, nullptr);
    mail_Disconnect();
    return 0;
}

// Returns -1 when the job cannot be set up, or when something failed and bail is set. Without bail
// the result is 0 even after failures, so the caller has to look at job->failures. A list file
// takes precedence over mailtostring.
int32_t mail_SendJob(MailJob* job)
{
    if (!job)
        return -1;
    setStatus(job->status, "No error has occurred.");
    if (s_busy) {
        setStatus(job->status, "Error!  The mail sender is busy with another job.");
        return -1;
    }
    if (!isSet(job->smtp_server)) {
        setStatus(job->status, "Error!  <smtp_server> param is NULL!");
        return -1;
    }
    const bool single = !isSet(job->listFile);
    if (single && !isSet(job->mailtostring)) {
        setStatus(job->status, "Error!  <mailtostring> param is NULL!");
        return -1;
    }
    s_busy = true;
    job->failures = 0;
    UiDialog* dlg = nullptr;
    char* list = nullptr;
    const char* listPos = nullptr;
    char listLine[kListLineSize] = "";
    // Once s_busy is set, each way out has to go through here; a plain return would leave the
    // sender busy for good and the dialog open.
    auto finish = [&](int32_t result) {
        qjmem_Free(list);
        mail_ListDlgClose(dlg);
        s_busy = false;
        return result;
    };
    if (!single) {
        // Cleared here as well, since the dialog's own reset does not happen when no dialog could
        // be made.
        s_cancel = 0;
        dlg = mail_ListDlgOpen(job->parent);
        list = qjfile_LoadWhole(job->listFile, nullptr);
        if (!list) {
            setStatus(job->status, "Error!  Cannot load mailing list file \"%s\".", job->listFile);
            return finish(-1);
        }
        listPos = list;
        for (int32_t i = 0; i < job->listStart; ++i)
            if (txt_ReadLine(listPos, &listPos, listLine, kListLineSize) < 0)
                return finish(0);
        if (isSet(job->resultLog))
            qjfile_Delete(job->resultLog);
    }
    char* bodyData = nullptr;
    const char* body = job->bodyText;
    if (isSet(job->bodyFile)) {
        // A body file takes the place of bodyText.
        bodyData = qjfile_LoadWhole(job->bodyFile, nullptr);
        if (!bodyData) {
            setStatus(job->status, "Error!  Cannot load \"%s\" to send.", job->bodyFile);
            return finish(-1);
        }
        body = bodyData;
    }
    int32_t index = single ? 0 : (job->listStart > 0 ? job->listStart : 0);
    const char* recipients = job->mailtostring;
    bool more = true;
    if (!single) {
        more = txt_ReadLine(listPos, &listPos, listLine, kListLineSize) >= 0;
        // Points at the buffer and not at a copy, so reading the next line also changes the
        // recipients.
        recipients = listLine;
    }
    while (more) {
        // Blank list lines are not sent but still count in index, which stays the line number in
        // the file.
        if (single || recipients[0]) {
            if (dlg) {
                char text[kListLineSize + 32];
                std::snprintf(text, sizeof text, "%ld : Sending to %s", (long)index, recipients);
                mail_ListDlgSetStatus(dlg, text);
                mail_PumpMessages();
            }
            if (mail_SendMessage(job, recipients, single ? 0 : 1, body) != 0) {
                job->failures++;
                s_failedCount++;
                s_totalCount++;
                if (!single)
                    listLog(job, index, recipients, false);
            } else {
                s_sentCount++;
                s_totalCount++;
                if (!single)
                    listLog(job, index, recipients, true);
            }
            if (dlg)
                showCounters(dlg);
        }
        if ((job->failures && job->bail) || single)
            break;
        // The next line is read before the cancel flag is tested: the abort text can name it, and
        // a cancel after the last line is no abort.
        if (txt_ReadLine(listPos, &listPos, listLine, kListLineSize) < 0)
            break;
        mail_PumpMessages();
        if (s_cancel) {
            setStatus(job->status, "Aborted before sending index#%ld \"%s\"", (long)(index + 1), listLine);
            // A cancel counts as a failure, so with bail set the job returns -1.
            job->failures++;
            break;
        }
        ++index;
    }
    qjmem_Free(bodyData);
    return finish(job->failures && job->bail ? -1 : 0);
}

UiDialog* mail_ListDlgOpen(UiDialog*)
{
    UiDialog* dlg = ui_CreateModeless(&kListTemplate, listDlgProc);
    if (dlg)
        ui_SetItemText(dlg, kIdStatus, "");
    return dlg;
}

void mail_ListDlgSetStatus(UiDialog* dlg, const char* text)
{
    if (dlg)
        ui_SetItemText(dlg, kIdStatus, text ? text : "");
}

void mail_ListDlgClose(UiDialog* dlg)
{
    if (!dlg)
        return;
    // Cancel has already ended the dialog and saved its position; then there is nothing left but
    // to free it.
    if (ui_IsOpen(dlg)) {
        ui_GetRect(dlg, &s_listRect);
        ui_EndDialog(dlg, 0);
    }
    ui_FreeDialog(dlg);
}

// Keeps its value after the job ends, until the next list begins.
int32_t mail_ListCancelled() { return s_cancel; }

int32_t mail_SentCount() { return s_sentCount; }

int32_t mail_FailedCount() { return s_failedCount; }

int32_t mail_TotalCount() { return s_totalCount; }
