#pragma once
// CRC-32 framing of the gateway's datagrams: a 4-byte word W in front of the payload.
// Under 32 bytes W is the payload's CRC; from 32 bytes the CRC travels in bit 0 of the
// first 32 payload bytes and W keeps the bits it replaced.
#include <cstdint>

// 0, *size = length + 4; -1 for length 0 or a length above capacity (*size) - 4.
int32_t dgram_Encode(const uint8_t* payload, int32_t length, uint8_t* out, int32_t* size);
// Checks and unframes a datagram (changed in place while checking); 0 and *size = payload
// length, -1 when the check fails, the header runs past the datagram or the payload does
// not fit in capacity (*size).
int32_t dgram_Decode(uint8_t* data, int32_t length, uint8_t* out, int32_t* size);
