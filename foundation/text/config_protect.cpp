// Password values in "swa.cfg", sealed under the per-user key with the
// platform's authenticated secret box and a fresh random nonce per value:
//   "pw2:" hex(nonce[24] | box(text)), the box 16 bytes longer than the text.
// Values of the older form are still read (and written back in the new one):
//   "pw1:" hex(nonce[12] | ChaCha20 from block 1 of (zero[8] | text)).
#include "foundation/text/config.h"
#include "foundation/text/str.h"

#include "platform/secretbox.h"
#include "platform/userdata.h"

#include <cstring>
#include <optional>
#include <span>

namespace {

constexpr char PREFIX[] = "pw2:";
constexpr char OLD_PREFIX[] = "pw1:";
constexpr uint32_t PREFIX_LEN = 4;
constexpr uint32_t NONCE_LEN = PLAT_SECRETBOX_NONCE_SIZE;
constexpr uint32_t MAC_LEN = PLAT_SECRETBOX_MAC_SIZE;
constexpr uint32_t OLD_NONCE_LEN = 12;
constexpr uint32_t OLD_CHECK_LEN = 8;
constexpr uint32_t MAX_TEXT = 127;
constexpr uint32_t MAX_RAW = NONCE_LEN + MAC_LEN + MAX_TEXT; // the longer of the two forms

static_assert(PLAT_USER_KEY_SIZE == PLAT_SECRETBOX_KEY_SIZE);

void emptyOut(char* out, uint32_t outSize)
{
    if (out && outSize)
        out[0] = 0;
}

// The hex digits into raw; the bytes written, or none for an odd length, a
// foreign digit or more bytes than raw holds.
std::optional<std::span<uint8_t>> fromHex(const char* hex, std::span<uint8_t> raw)
{
    size_t n = std::strlen(hex);
    if (n % 2 != 0 || n / 2 > raw.size())
        return std::nullopt;
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = str_HexDigit(hex[2 * i]), lo = str_HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        raw[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return raw.first(n / 2);
}

// The text up to its first NUL, cut to the buffer.
void copyText(char* out, uint32_t outSize, std::span<const uint8_t> text)
{
    uint32_t n = 0;
    while (n < text.size() && n < outSize - 1 && text[n] != 0) {
        out[n] = static_cast<char>(text[n]);
        ++n;
    }
    out[n] = 0;
}

// 1 opened, 0 damaged or sealed under another key.
int32_t openNew(std::span<const uint8_t> raw, const uint8_t* key, char* out, uint32_t outSize)
{
    if (raw.size() < NONCE_LEN + MAC_LEN)
        return 0;
    uint8_t text[MAX_TEXT];
    const std::span<const uint8_t> box = raw.subspan(NONCE_LEN);
    if (plat_SecretboxOpen(text, box.data(), static_cast<uint32_t>(box.size()), raw.data(), key) != 0)
        return 0;
    copyText(out, outSize, {text, box.size() - MAC_LEN});
    plat_Wipe(text, sizeof text);
    return 1;
}

// The older form had only its eight zero bytes to tell a foreign key.
int32_t openOld(std::span<uint8_t> raw, const uint8_t* key, char* out, uint32_t outSize)
{
    if (raw.size() < OLD_NONCE_LEN + OLD_CHECK_LEN || raw.size() > OLD_NONCE_LEN + OLD_CHECK_LEN + MAX_TEXT)
        return 0;
    const std::span<uint8_t> sealed = raw.subspan(OLD_NONCE_LEN);
    if (plat_ChaCha20Xor(sealed.data(), static_cast<uint32_t>(sealed.size()), raw.data(), 1, key) != 0)
        return 0;
    uint8_t check = 0;
    for (uint32_t i = 0; i < OLD_CHECK_LEN; ++i)
        check |= sealed[i];
    if (check != 0)
        return 0;
    copyText(out, outSize, sealed.subspan(OLD_CHECK_LEN));
    return 1;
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
    const uint32_t raw = NONCE_LEN + MAC_LEN + len;
    if (outSize < PREFIX_LEN + 2 * raw + 1)
        return 0;
    uint8_t key[PLAT_USER_KEY_SIZE];
    int32_t k = plat_GetUserKey(key, 1);
    if (k != PLAT_KEY_OK) {
        plat_Wipe(key, sizeof key);
        return k;
    }
    uint8_t buf[MAX_RAW];
    const bool sealed = plat_RandomBytes(buf, NONCE_LEN) &&
        plat_SecretboxSeal(buf + NONCE_LEN, reinterpret_cast<const uint8_t*>(plain), len, buf, key) == 0;
    plat_Wipe(key, sizeof key);
    if (!sealed)
        return 0;
    static const char HEX[] = "0123456789abcdef";
    std::memcpy(out, PREFIX, PREFIX_LEN);
    for (uint32_t i = 0; i < raw; ++i) {
        out[PREFIX_LEN + 2 * i] = HEX[buf[i] >> 4];
        out[PREFIX_LEN + 2 * i + 1] = HEX[buf[i] & 15];
    }
    out[PREFIX_LEN + 2 * raw] = 0;
    return 1;
}

int32_t config_UnprotectText(const char* value, char* out, uint32_t outSize)
{
    emptyOut(out, outSize);
    if (!value || !out || !outSize)
        return 0;
    const bool current = std::strncmp(value, PREFIX, PREFIX_LEN) == 0;
    if (!current && std::strncmp(value, OLD_PREFIX, PREFIX_LEN) != 0) {
        // Written by hand: taken as it stands.
        copyText(out, outSize, {reinterpret_cast<const uint8_t*>(value), std::strlen(value)});
        return 1;
    }
    uint8_t raw[MAX_RAW];
    const std::optional<std::span<uint8_t>> bytes = fromHex(value + PREFIX_LEN, raw);
    if (!bytes)
        return 0;
    uint8_t key[PLAT_USER_KEY_SIZE];
    int32_t k = plat_GetUserKey(key, 0);
    int32_t r = k;
    if (k == PLAT_KEY_OK)
        r = current ? openNew(*bytes, key, out, outSize) : openOld(*bytes, key, out, outSize);
    plat_Wipe(key, sizeof key);
    plat_Wipe(raw, sizeof raw);
    if (r != 1)
        emptyOut(out, outSize);
    return r;
}

const char* config_KeyProblem(int32_t code)
{
    switch (code) {
    case PLAT_KEY_MISSING:
        return "the user key is missing";
    case PLAT_KEY_OPEN_TO_OTHERS:
        return "the user key is readable by others";
    case PLAT_KEY_WRONG_SIZE:
        return "the user key has the wrong size";
    case PLAT_KEY_NOT_OWN:
        return "the user key is not a file of this user";
    case PLAT_KEY_UNREADABLE:
        return "the user key cannot be read or made";
    case PLAT_KEY_NO_FOLDER:
        return "there is no user settings folder for a key";
    case 0:
        return "the value does not open under the user key";
    default:
        return "";
    }
}
