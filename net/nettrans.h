#pragma once
// What the two transports share: the receive buffer taken by Init and freed by Shutdown.
#include <cstdint>

#include "net/netdrv.h"

// 0, or 1 when the buffer cannot be had; sets the initialised flag.
int32_t nettrans_Init(uint8_t** buffer);
// Initialised only: empties the session list, frees the buffer, clears the flag and the link.
void nettrans_Shutdown(uint8_t** buffer);
