#pragma once
// The error-report tool: mails the game's "ghw.txt" and "sysdump.txt" from the working
// folder, with the user's name, address and comment, from the dialog "MAIN"; or, given
// any argument, the graphics log alone, once per installation (settings key FIRST).
// When a report cannot be mailed its body goes to "faultcast.txt" for the user to send.
#include <cstdint>

#include "tools/faultcast/ui.h"

struct MailJob;

#define REPORT_REVISION "1.2.3"
#define REPORT_TITLE "Faultcast (" REPORT_REVISION ")"

enum : int32_t {
    REPORT_FIELD_SIZE = 512,
    REPORT_FIELD_MAX = 510, // characters a field holds
    REPORT_BODY_TEXT = 32768,
    REPORT_BODY_RESERVE = 512, // for the marker lines that follow a file
};

// Program-wide state.
extern char Name[REPORT_FIELD_SIZE];  // also the settings key FROM
extern char Email[REPORT_FIELD_SIZE]; // also EMAIL
extern char Comments[REPORT_FIELD_SIZE];
extern int32_t Timeout;      // ms, TIMEOUT
extern int32_t BailOnError;  // BAILONERROR: read and kept, never written back
extern int32_t First;        // FIRST: non-zero until the automatic report has been made
extern char HeloDomain[256]; // this machine's name, the argument of HELO
extern char Body[REPORT_BODY_TEXT + REPORT_BODY_RESERVE];
extern UiRect DialogRect;
extern int32_t DialogFirstShow;

// Where reports go: build settings (CMake), each overridden by the environment variable
// of the same name (FAULTCAST_PRIMARY_SERVER, FAULTCAST_PRIMARY_PORT,
// FAULTCAST_FALLBACK_SERVER, FAULTCAST_FALLBACK_PORT, FAULTCAST_REPORT_ADDRESS,
// FAULTCAST_AUTO_REPORT_ADDRESS, FAULTCAST_SUPPORT_ADDRESS). An empty report address
// sends nothing.
struct ReportEndpoints {
    char primaryServer[256];
    int32_t primaryPort;
    char fallbackServer[256];
    int32_t fallbackPort;
    char reportAddress[256];
    char autoReportAddress[256];
    char supportAddress[256];
};
extern ReportEndpoints report_Endpoints;
void report_LoadEndpoints();

// The program: argv[1] and on are the command line (any word means automatic mode);
// the exit code, 0.
int report_Main(int argc, char** argv);
// ini_Load, the dialog "MAIN", ini_Save; 0.
int32_t report_RunInteractive();
// The same with the fields asked for on the terminal; 0.
int32_t report_RunTerminal();
// No display and no terminal: the report (fields from the settings) goes to
// "faultcast.txt" and standard error says so; 0.
int32_t report_RunUnattended();
// Shows the dialog "MAIN" modally.
void report_OpenDialog();
void report_MainDlgProc(UiDialog* dlg, UiEvent event, int32_t id);
void report_FillFields(UiDialog* dlg);
void report_EnableFields(UiDialog* dlg);
// The information box.
void report_About();
// The work of "Send": a body built afresh, mailed, the outcome shown (owner may be none).
// 0 sent, -1 not. A Send while one runs is refused (-1).
int32_t report_Send(UiDialog* owner);

// Builds Body: the fields, the revision and both files; or the revision and "ghw.txt".
// 0, or -1 when a file could not be opened or read (its marker line stands in for it).
int32_t report_ComposeInteractive();
int32_t report_ComposeAutomatic();
// Fills a mail job for Body (automatic: its own subject and address); from and to
// point into buffers of the module, valid until the next call.
void report_FillJob(MailJob* job, int32_t automatic, char* status);
// The job against the primary server and, when that fails, the fallback; the last
// attempt's result (0 sent).
int32_t report_SendWithFallback(MailJob* job);
// Writes Body to "faultcast.txt" and tells the user why and what to do; noAddress: no
// report address is set. 0 when the file was written.
int32_t report_SaveAndTell(UiDialog* owner, int32_t noAddress);
