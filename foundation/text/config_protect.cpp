// Password values in "swa.cfg": ChaCha20 under the per-user key, with a fresh
// random nonce per value and eight zero bytes in front of the text so that a
// value made under another key is recognised instead of read as garbage.
//   protected form: "pw1:" hex(nonce[12] | cipher(zero[8] | text))
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"

#include "platform/userdata.h"

#include <cstring>

namespace {

constexpr char PREFIX[] = "pw1:";
constexpr uint32_t PREFIX_LEN = 4;
constexpr uint32_t NONCE_LEN = 12;
constexpr uint32_t CHECK_LEN = 8;
constexpr uint32_t MAX_TEXT = 127;

inline uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t load32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void quarter(uint32_t* x, int a, int b, int c, int d)
{
    x[a] += x[b];
    x[d] = rotl(x[d] ^ x[a], 16);
    x[c] += x[d];
    x[b] = rotl(x[b] ^ x[c], 12);
    x[a] += x[b];
    x[d] = rotl(x[d] ^ x[a], 8);
    x[c] += x[d];
    x[b] = rotl(x[b] ^ x[c], 7);
}

} // namespace

// One 64-byte ChaCha20 block (20 rounds) for key, counter and nonce.
void config_ChaChaBlock(const uint8_t key[32], uint32_t counter, const uint8_t nonce[12], uint8_t out[64])
{
    uint32_t s[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    for (int i = 0; i < 8; ++i)
        s[4 + i] = load32(key + 4 * i);
    s[12] = counter;
    for (int i = 0; i < 3; ++i)
        s[13 + i] = load32(nonce + 4 * i);
    uint32_t x[16];
    std::memcpy(x, s, sizeof x);
    for (int r = 0; r < 10; ++r) {
        quarter(x, 0, 4, 8, 12);
        quarter(x, 1, 5, 9, 13);
        quarter(x, 2, 6, 10, 14);
        quarter(x, 3, 7, 11, 15);
        quarter(x, 0, 5, 10, 15);
        quarter(x, 1, 6, 11, 12);
        quarter(x, 2, 7, 8, 13);
        quarter(x, 3, 4, 9, 14);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t v = x[i] + s[i];
        out[4 * i] = static_cast<uint8_t>(v);
        out[4 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(v >> 16);
        out[4 * i + 3] = static_cast<uint8_t>(v >> 24);
    }
}

namespace {

void chacha_Xor(const uint8_t key[32], const uint8_t nonce[12], uint8_t* data, uint32_t n)
{
    uint8_t block[64];
    for (uint32_t off = 0, counter = 1; off < n; off += 64, ++counter) {
        config_ChaChaBlock(key, counter, nonce, block);
        for (uint32_t i = 0; i < 64 && off + i < n; ++i)
            data[off + i] ^= block[i];
    }
    std::memset(block, 0, sizeof block);
}

void emptyOut(char* out, uint32_t outSize)
{
    if (out && outSize)
        out[0] = 0;
}

} // namespace

int32_t config_ProtectText(const char* plain, char* out, uint32_t outSize)
{
    emptyOut(out, outSize);
    if (!plain || !out)
        return 0;
    uint32_t len = static_cast<uint32_t>(std::strlen(plain));
    if (len > MAX_TEXT)
        len = MAX_TEXT;
    const uint32_t raw = NONCE_LEN + CHECK_LEN + len;
    if (outSize < PREFIX_LEN + 2 * raw + 1)
        return 0;
    uint8_t key[PLAT_USER_KEY_SIZE];
    uint8_t buf[NONCE_LEN + CHECK_LEN + MAX_TEXT];
    if (!plat_GetUserKey(key, 1) || !plat_RandomBytes(buf, NONCE_LEN)) {
        std::memset(key, 0, sizeof key);
        return 0;
    }
    std::memset(buf + NONCE_LEN, 0, CHECK_LEN);
    std::memcpy(buf + NONCE_LEN + CHECK_LEN, plain, len);
    chacha_Xor(key, buf, buf + NONCE_LEN, CHECK_LEN + len);
    static const char HEX[] = "0123456789abcdef";
    std::memcpy(out, PREFIX, PREFIX_LEN);
    for (uint32_t i = 0; i < raw; ++i) {
        out[PREFIX_LEN + 2 * i] = HEX[buf[i] >> 4];
        out[PREFIX_LEN + 2 * i + 1] = HEX[buf[i] & 15];
    }
    out[PREFIX_LEN + 2 * raw] = 0;
    std::memset(key, 0, sizeof key);
    std::memset(buf, 0, sizeof buf);
    return 1;
}

int32_t config_UnprotectText(const char* value, char* out, uint32_t outSize)
{
    emptyOut(out, outSize);
    if (!value || !out || !outSize)
        return 0;
    if (std::strncmp(value, PREFIX, PREFIX_LEN) != 0) {
        // Written by hand: taken as it stands.
        size_t n = std::strlen(value);
        if (n > outSize - 1)
            n = outSize - 1;
        std::memcpy(out, value, n);
        out[n] = 0;
        return 1;
    }
    const char* hex = value + PREFIX_LEN;
    size_t hexLen = std::strlen(hex);
    if (hexLen % 2 != 0 || hexLen < 2 * (NONCE_LEN + CHECK_LEN) || hexLen > 2 * (NONCE_LEN + CHECK_LEN + MAX_TEXT))
        return 0;
    uint8_t buf[NONCE_LEN + CHECK_LEN + MAX_TEXT];
    const uint32_t raw = static_cast<uint32_t>(hexLen / 2);
    for (uint32_t i = 0; i < raw; ++i) {
        int hi = str_HexDigit(hex[2 * i]), lo = str_HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return 0;
        buf[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    uint8_t key[PLAT_USER_KEY_SIZE];
    if (!plat_GetUserKey(key, 0))
        return 0;
    chacha_Xor(key, buf, buf + NONCE_LEN, raw - NONCE_LEN);
    std::memset(key, 0, sizeof key);
    uint8_t check = 0;
    for (uint32_t i = 0; i < CHECK_LEN; ++i)
        check |= buf[NONCE_LEN + i];
    int32_t ok = 0;
    if (check == 0) {
        uint32_t len = raw - NONCE_LEN - CHECK_LEN;
        const uint8_t* text = buf + NONCE_LEN + CHECK_LEN;
        uint32_t n = 0;
        while (n < len && n < outSize - 1 && text[n] != 0) {
            out[n] = static_cast<char>(text[n]);
            ++n;
        }
        out[n] = 0;
        ok = 1;
    }
    std::memset(buf, 0, sizeof buf);
    return ok;
}
