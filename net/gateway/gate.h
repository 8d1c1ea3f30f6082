#pragma once
// The online-service gateway's server; "_devkest.txt" replaces them with the
// development server's address and port 7597.
#include <cstdint>

extern char gate_ServerAddress[64]; // up to 63 characters
extern int32_t gate_ServerPort;
