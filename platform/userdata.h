#pragma once
// Per-user secret key and crash-safe file replacement, for the settings and
// profile files.
#include <cstdint>

constexpr uint32_t PLAT_USER_KEY_SIZE = 32;

// The per-user key: PLAT_USER_KEY_SIZE bytes in "swa/user.key" under
// $XDG_CONFIG_HOME (else ~/.config), a file of mode 0600 in a folder of mode
// 0700. With create, a missing key is made from system random bytes.
// 1 with the key in out; 0 when there is none (or it cannot be made).
int32_t plat_GetUserKey(uint8_t* out, int32_t create);
// n bytes from the system's random source: 1, or 0 when it cannot be read.
int32_t plat_RandomBytes(void* out, uint32_t n);
// Writes the bytes to a new temporary file in path's folder, flushes it to the
// disk and renames it over path; the file gets the mode bits given (0600 for
// private files). 0 on success; -1 with path untouched on any failure.
int32_t plat_WriteFileReplace(const char* path, const void* data, uint32_t size, uint32_t mode);
// Mode bits of an existing file, -1 when it cannot be read.
int32_t plat_FileModeBits(const char* path);
