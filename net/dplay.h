#pragma once
// The DirectPlay transport's link operations, which both driver tables hold in slots 9-11.
#include "net/netdrv.h"
#include <cstdint>

// Each: 0 ok, 1 failure (also while the driver is not initialised).
int32_t dplay_OpenModem(const NetAddressRecord* phone);
int32_t dplay_OpenSerial(const NetSerialSettings* settings);
int32_t dplay_OpenIPX();
