// The server's services that later work builds: each does the least its callers need.
#include "foundation/platform/standin.h"
#include "net/server.h"

// STANDIN(online): no lobby is told; the call is noted
void server_ReportToLobby(int32_t withdraw) { standin_Note("server_ReportToLobby", withdraw); }
// STANDIN(online): no AppID text is made
void server_MakeAppID() {}
// STANDIN(console): the console's words are kept; no page is drawn and no packet waits
int32_t server_ConsoleView = 0;
int32_t server_NetDelay = 0;
