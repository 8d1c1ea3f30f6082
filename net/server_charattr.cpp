#include "foundation/platform/standin.h"
#include "net/server.h"

// STANDIN(server2): no character-attribute options yet; the call is only noted.
void server_ResetCharAttrOptions() { standin_Note("server_ResetCharAttrOptions"); }
