#pragma once
// Authenticated secret-key encryption for small private values (the
// passwords of the settings file), and the stream of their older form.
#include <cstdint>

constexpr uint32_t PLAT_SECRETBOX_KEY_SIZE = 32;
constexpr uint32_t PLAT_SECRETBOX_NONCE_SIZE = 24;
constexpr uint32_t PLAT_SECRETBOX_MAC_SIZE = 16; // a box is the data plus this

// Seals size bytes into out (size + PLAT_SECRETBOX_MAC_SIZE bytes) under key
// and a nonce never used before with that key. 0, or -1 when the library
// cannot start.
[[nodiscard]] int32_t plat_SecretboxSeal(uint8_t* out, const uint8_t* data, uint32_t size, const uint8_t* nonce,
                                         const uint8_t* key);
// Opens a box of boxSize bytes into out (boxSize - PLAT_SECRETBOX_MAC_SIZE
// bytes). 0; -1 for a box that is too short, was changed, or was sealed under
// another key or nonce (out then holds nothing of it).
[[nodiscard]] int32_t plat_SecretboxOpen(uint8_t* out, const uint8_t* box, uint32_t boxSize, const uint8_t* nonce,
                                         const uint8_t* key);
// XORs size bytes with the ChaCha20 stream (20 rounds, 32-bit block counter,
// 12-byte nonce) from block counter on: the older password form, read only.
// 0, or -1 when the library cannot start.
[[nodiscard]] int32_t plat_ChaCha20Xor(uint8_t* data, uint32_t size, const uint8_t* nonce12, uint32_t counter,
                                       const uint8_t* key);
// Clears size bytes in a way the compiler keeps.
void plat_Wipe(void* data, uint32_t size);
