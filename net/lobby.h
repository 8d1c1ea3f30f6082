#pragma once
// The online service's lobby: the post-address query through the gateway, the lobby
// report of a hosted game and its withdraw, the AppID text, and the dedicated-server
// console's operations and frame.
#include <cstdint>

// The answer of the post-address query: where and under which header texts the reports go.
struct LobbyAnswer {
    uint32_t postAddress; // IPv4, first number in the lowest byte; 0 = the report goes nowhere
    uint32_t postPort;
    char cus[32]; // header of a game without password
    char pvt[32]; // header of a game with one
    char spare[3][32];
};
extern LobbyAnswer slgate_Answer;
enum : uint32_t { SLGATE_DEFAULT_PORT = 7597 };
// The query's resend interval and time-out (ms): settings.
extern uint32_t slgate_ResendMs, slgate_TimeoutMs;

// Asks the gateway (gate_ServerAddress, gate_ServerPort or 7597) for the post address:
// 0 when "POSTIPADDRESS", "POSTIPPORT", "CUS" and "PVT" were all read, -1 otherwise with
// an error-log line "slgate: ...". The session is closed on every path.
int32_t slgate_PostAddress();

// A report value: "---" for an empty text, else the text with blanks, '?', '@' and '='
// turned into '+'; cut to size - 1 characters.
void server_LobbyValue(char* out, int32_t size, const char* text);
// The report text (withdraw 0) or the withdraw text (1) into out; its length.
int32_t server_LobbyText(char* out, int32_t size, int32_t withdraw);
// Sends the report once, or the withdraw four times; nothing unless the connection type is
// 1 and reporting is on.
void server_ReportToLobby(int32_t withdraw);
// Flips the reporting-off flag (the withdraw goes out first when reporting stops); the new flag.
int32_t server_ToggleLobbyReport();
// The AppID text into out (at least 16 bytes).
void server_AppIdText(char* out, int32_t size);
// Builds the AppID text and hands it to the transport.
void server_MakeAppID();
// The installation tag at the end of the AppID text, low byte first.
extern uint32_t server_InstallTag;

// ---- the dedicated-server console
extern int32_t server_ConsoleDetail;    // the player list shows traffic instead of class
extern int32_t server_ConsoleScorePage; // the score page is drawn over the console
extern uint32_t server_NetDelay;        // the simulated network delay (ms), 0-100
void server_ToggleConsoleDetail();
void server_ToggleScorePage();
// Flips the auto-next toggle; its new value.
int32_t server_ToggleAutoNextGame();
// On the owning machine of a multiplayer game, for 0-100 ms: stores the delay and tells
// every in-game client but the host's own (message 22 and a console line).
void server_SetDelay(int32_t ms);
// Ends the game with result 0 and clears the win counters of teams 1 and 2 and the games played.
void server_EndGameNow();
// One console frame (none while the device needs a reset or within 15 ms of the last).
void server_ConsoleDraw();
