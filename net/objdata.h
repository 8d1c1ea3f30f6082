#pragma once
// Object network data: the projectile packing that the guided rounds use.
#include <cstdint>

struct dcb;

// Host only: the 5-byte header (u16 pool-0 index of the user, u16 net id, u8 kind) and the
// item's network state in mode 1; 0 and *outLen on success, -1 otherwise.
int32_t objdata_PackProjectile(dcb* obj, uint8_t* buf, int32_t size, int32_t kind, int32_t* outLen);
// Client handler of server message 65: the round by net id unpacks its state in mode 2.
void objdata_UnpackById(const uint8_t* payload, int32_t length);
