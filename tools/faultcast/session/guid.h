#pragma once
// 16-byte ids (QJ ids): a 32-bit and two 16-bit little-endian numbers, then eight bytes.
#include <cstdint>

enum : int32_t { GUID_TEXT = 37 }; // the text form and its zero
// 1 when all 16 bytes are zero (none counts as zero).
int32_t guid_IsZero(const uint8_t* id);
// 1 when both hold the same bytes (none counts as zero).
int32_t guid_Equal(const uint8_t* a, const uint8_t* b);
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" into out, cut to size.
void guid_Format(const uint8_t* id, char* out, int32_t size);
