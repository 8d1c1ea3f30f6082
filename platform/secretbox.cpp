/*
 * Wraps libsodium's calls, checking pointers and starting the library first, and reduces each
 * result to 0 or -1. What plat_SecretboxSeal writes is opened by plat_SecretboxOpen with the same
 * nonce and key.
 */
#include "platform/secretbox.h"

#include <sodium.h>

// The header states these sizes itself, without sodium.h; the build stops if they differ from the
// library's.
static_assert(PLAT_SECRETBOX_KEY_SIZE == crypto_secretbox_KEYBYTES);
static_assert(PLAT_SECRETBOX_NONCE_SIZE == crypto_secretbox_NONCEBYTES);
static_assert(PLAT_SECRETBOX_MAC_SIZE == crypto_secretbox_MACBYTES);
static_assert(crypto_stream_chacha20_ietf_KEYBYTES == 32 && crypto_stream_chacha20_ietf_NONCEBYTES == 12);

namespace {

// sodium_init is safe to call again; it only does its work once.
bool started() { return sodium_init() >= 0; }

} // namespace

int32_t plat_SecretboxSeal(uint8_t* out, const uint8_t* data, uint32_t size, const uint8_t* nonce, const uint8_t* key)
{
    if (!out || (!data && size) || !nonce || !key || !started())
        return -1;
    return crypto_secretbox_easy(out, data, size, nonce, key) == 0 ? 0 : -1;
}

int32_t plat_SecretboxOpen(uint8_t* out, const uint8_t* box, uint32_t boxSize, const uint8_t* nonce, const uint8_t* key)
{
    // A box of exactly 16 bytes is valid and opens to no data.
    if (!out || !box || boxSize < PLAT_SECRETBOX_MAC_SIZE || !nonce || !key || !started())
        return -1;
    return crypto_secretbox_open_easy(out, box, boxSize, nonce, key) == 0 ? 0 : -1;
}

int32_t plat_ChaCha20Xor(uint8_t* data, uint32_t size, const uint8_t* nonce12, uint32_t counter, const uint8_t* key)
{
    if ((!data && size) || !nonce12 || !key || !started())
        return -1;
    // Works in place, and the same call again restores the data. Nothing is authenticated: a wrong
    // key also gives 0.
    return crypto_stream_chacha20_ietf_xor_ic(data, data, size, nonce12, counter, key) == 0 ? 0 : -1;
}

void plat_Wipe(void* data, uint32_t size)
{
    if (data)
        sodium_memzero(data, size);
}
