#pragma once
// Socket start and stop for the game side, and the names of socket error codes
// (the failure texts of the mail sender use them).
#include <cstdint>

struct WsockError {
    int32_t code; // 0 ends the table
    const char* name;
};
enum { WSOCK_ERROR_ROWS = 53 };
extern const WsockError wsock_Errors[WSOCK_ERROR_ROWS];

// 0 when sockets are started (now or before); -1 when the start failed.
int32_t wsock_Startup();
// Stops sockets when started.
void wsock_Cleanup();
// The first row with the code, or none.
const WsockError* wsock_FindError(const WsockError* table, int32_t code);
// Fills the calling thread's last-error text with the name of its last socket error
// (or "<code>" when unnamed); the text's length.
int32_t wsock_ErrorText();
// The calling thread's last-error text.
const char* wsock_LastErrorText();
