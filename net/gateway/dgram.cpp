/*
 * Frames a payload with a 4-byte CRC word and checks it again on arrival. Both directions rest on
 * swapLowBits, which undoes itself when fed the word it returned: encoding weaves the CRC in,
 * decoding takes it out and puts the payload's own bits back.
 */
#include "net/gateway/dgram.h"

#include <cstring>

#include "foundation/text/crc.h"

namespace {

constexpr int32_t kWovenBytes = 32;

uint32_t get32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

// Swaps bit 0 of the 32 bytes with the bits of w; returns the bits taken out.
uint32_t swapLowBits(uint8_t* p, uint32_t w)
{
    uint32_t taken = 0;
    for (int i = 0; i < kWovenBytes; ++i) {
        // Byte i pairs with bit i of w: 0x41 at i = 0 with w = 0 becomes 0x40 and sets bit 0 of
        // the result.
        taken |= (uint32_t)(p[i] & 1) << i;
        p[i] = (uint8_t)((p[i] & 0xFE) | ((w >> i) & 1));
    }
    return taken;
}

} // namespace

int32_t dgram_Encode(const uint8_t* payload, int32_t length, uint8_t* out, int32_t* size)
{
    if (!payload || !out || !size || length <= 0 || length > *size - 4)
        return -1;
    std::memcpy(out + 4, payload, (size_t)length);
    const uint32_t crc = crc_Block(out + 4, (uint32_t)length);
    uint32_t w = crc;
    if (length >= kWovenBytes)
        w = swapLowBits(out + 4, crc);
    put32(out, w);
    *size = length + 4;
    return 0;
}

int32_t dgram_Decode(uint8_t* data, int32_t length, uint8_t* out, int32_t* size)
{
    if (!data || !out || !size || length < 4)
        return -1;
    const int32_t capacity = *size;
    int32_t h = 4;
    int32_t wAt = 0;
    uint32_t w = get32(data);
    // A zero first word is read as the long form: W sits at offset 4 and byte 9 gives the
    // payload's offset, hence the need for 10 bytes.
    if (w == 0) {
        if (length < 10)
            return -1;
        h = data[9];
        wAt = 4;
        w = get32(data + 4);
    }
    if (h > length)
        return -1;
    const int32_t n = length - h;
    if (n > capacity)
        return -1;
    if (n >= kWovenBytes) {
        w = swapLowBits(data + h, w);
        // The CRC just taken out goes where W was, so the swap can be undone for the second
        // reading.
        put32(data + wAt, w);
    }
    std::memcpy(out, data + h, (size_t)n);
    if (n >= 1 && crc_Block(out, (uint32_t)n) == w) {
        *size = n;
        return 0;
    }
    // A long-form header may front a short-form datagram whose saved low bits were all 0.
    if (h > 4 && length >= 36) {
        if (n >= kWovenBytes) {
            const uint32_t saved = get32(data + wAt);
            put32(data + wAt, swapLowBits(data + h, saved));
        }
        // W was 0, so the saved bits are all 0: collecting the CRC bits and clearing them restores
        // the payload.
        uint32_t w2 = 0;
        for (int i = 0; i < kWovenBytes; ++i) {
            w2 |= (uint32_t)(data[4 + i] & 1) << i;
            data[4 + i] &= 0xFE;
        }
        put32(data, w2);
        if (length - 4 > capacity)
            return -1;
        std::memcpy(out, data + 4, (size_t)(length - 4));
        if (length > 4 && crc_Block(out, (uint32_t)(length - 4)) == w2) {
            *size = length - 4;
            return 0;
        }
    }
    return -1;
}
