#pragma once
// Per-user secret key and crash-safe file replacement, for the settings and
// profile files.
#include <cstdint>

constexpr uint32_t PLAT_USER_KEY_SIZE = 32;

// Results of plat_GetUserKey: 1 with the key; otherwise why there is none.
enum : int32_t {
    PLAT_KEY_OK = 1,
    PLAT_KEY_MISSING = -1,        // no key file (and none was to be made)
    PLAT_KEY_OPEN_TO_OTHERS = -2, // group or others may read or write it
    PLAT_KEY_WRONG_SIZE = -3,     // not PLAT_USER_KEY_SIZE bytes long
    PLAT_KEY_NOT_OWN = -4,        // not a plain file of this user
    PLAT_KEY_UNREADABLE = -5,     // cannot be read, or a missing key cannot be made
    PLAT_KEY_NO_FOLDER = -6,      // neither $XDG_CONFIG_HOME nor $HOME names a folder
};
// The per-user key: PLAT_USER_KEY_SIZE bytes in "swa/user.key" under
// $XDG_CONFIG_HOME (else ~/.config), a file of mode 0600 in a folder of mode
// 0700. With create, a key is made from system random bytes only when there is
// no key file at all; a refused file is never replaced. A PLAT_KEY_* code.
[[nodiscard]] int32_t plat_GetUserKey(uint8_t* out, int32_t create);
// n bytes from the system's random source: 1, or 0 when it cannot be read.
int32_t plat_RandomBytes(void* out, uint32_t n);
// Writes the bytes to a new temporary file in path's folder (path and six
// characters), flushes it to the disk and renames it over path; the file gets
// the mode bits given (0600 for private files). Temporary files of path that
// an earlier run left behind (killed between creation and rename) are removed
// first. 0 on success; -1 with path untouched on any failure.
int32_t plat_WriteFileReplace(const char* path, const void* data, uint32_t size, uint32_t mode);
// Renames the file at path to the first free name of path + ".bad", ".bad2"
// ... ".bad9" (the last is replaced once all are taken), so that a file that
// could not be read is kept beside the one that replaces it. 0 with the new
// name in out (cut to outSize); -1 when path is not there or cannot be renamed.
[[nodiscard]] int32_t plat_KeepAside(const char* path, char* out, uint32_t outSize);
// Mode bits of an existing file, -1 when it cannot be read.
int32_t plat_FileModeBits(const char* path);
