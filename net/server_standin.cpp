// The server's services that later work builds: each does the least its callers need.
#include "foundation/platform/standin.h"
#include "net/server.h"
