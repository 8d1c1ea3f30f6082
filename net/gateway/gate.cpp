#include "net/gateway/gate.h"

// The public gateway is not a fixed part of this build: empty until configured.
char gate_ServerAddress[64] = "";
int32_t gate_ServerPort = 0;
