/*
 * Keeps a secret key for the user in a private file and offers the file steps around it: random
 * bytes, whole-file replacement, setting a file aside and reading its mode. A key request finds
 * the configuration folder, tries to read the key and makes a new one only if none exists and the
 * caller asks for it. No state is held in memory between calls, so runs that meet on the same file
 * settle it through exclusive creation and rename.
 */
#include "platform/userdata.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only absolute paths count; an empty or relative value is passed over. With HOME=/home/u and no
// XDG_CONFIG_HOME the result is /home/u/.config. The folder is not created here.
bool config_Folder(std::string* out)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        *out = xdg;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return false;
    *out = std::string(home) + "/.config";
    return true;
}

// A write may take only part of the data, so the loop goes on from where it stopped. Size 0
// succeeds without touching data, which may then be null.
bool write_All(int fd, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The key file as it stands: a PLAT_KEY_* code, the key in out when it is OK.
int32_t read_Key(const std::string& path, uint8_t* out, size_t size)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? PLAT_KEY_MISSING : (errno == ELOOP ? PLAT_KEY_NOT_OWN : PLAT_KEY_UNREADABLE);
    struct stat st;
    int32_t r = PLAT_KEY_OK;
    // Asks the open descriptor and not the path, so the checks hold for the very file that is read
    // below. Mode 0640 leaves 040 under the mask 077 and is refused; 0600 passes.
    if (::fstat(fd, &st) != 0)
        r = PLAT_KEY_UNREADABLE;
    else if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        r = PLAT_KEY_NOT_OWN;
    // A key that others can read is no secret: refuse it rather than use it.
    else if ((st.st_mode & 077) != 0)
        r = PLAT_KEY_OPEN_TO_OTHERS;
    else if (st.st_size != static_cast<off_t>(size))
        r = PLAT_KEY_WRONG_SIZE;
    size_t got = 0;
    while (r == PLAT_KEY_OK && got < size) {
        ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means the file ended early, after its size was checked. Unless the result is
        // PLAT_KEY_OK, out may be partly filled.
        if (n <= 0)
            r = PLAT_KEY_UNREADABLE;
        else
            got += static_cast<size_t>(n);
    }
    ::close(fd);
    return r;
}

// Removes "<name>.XXXXXX" files of mkstemp's alphabet beside path: what a
// kill between creation and rename leaves.
void remove_StaleTemporaries(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        size_t len = std::strlen(n);
        // The 7 is the dot and mkstemp's six characters: for "a.cfg" only names of 12 characters
        // fit.
        if (len != base.size() + 7 || std::strncmp(n, base.c_str(), base.size()) != 0 || n[base.size()] != '.')
            continue;
        bool ours = true;
        for (size_t i = base.size() + 1; i < len; ++i)
            ours = ours && std::isalnum(static_cast<unsigned char>(n[i]));
        std::string full = dir + "/" + n;
        struct stat st;
        if (ours && ::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            ::unlink(full.c_str());
    }
    ::closedir(d);
}

} // namespace

int32_t plat_RandomBytes(void* out, uint32_t n)
{
    uint8_t* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        ssize_t got = ::getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        p += got;
        n -= static_cast<uint32_t>(got);
    }
    return 1;
}

int32_t plat_GetUserKey(uint8_t* out, int32_t create)
{
    std::string base;
    if (!out || !config_Folder(&base))
        return PLAT_KEY_NO_FOLDER;
    std::string dir = base + "/swa";
    std::string path = dir + "/user.key";
    int32_t r = read_Key(path, out, PLAT_USER_KEY_SIZE);
    // Only a missing key leads to a new one. A key that is unreadable, open to others or of the
    // wrong size is reported and left in place.
    if (r != PLAT_KEY_MISSING || !create)
        return r;
    ::mkdir(base.c_str(), 0700);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return PLAT_KEY_UNREADABLE;
    uint8_t key[PLAT_USER_KEY_SIZE];
    if (!plat_RandomBytes(key, sizeof key))
        return PLAT_KEY_UNREADABLE;
    // O_EXCL: never overwrite a key that another run has just made.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // If another run made the file first, its key is used, so both end up with the same one.
    if (fd < 0)
        return read_Key(path, out, PLAT_USER_KEY_SIZE);
    // A half-written key is removed, or the next call would find a file of the wrong size and not
    // a missing one.
    bool ok = write_All(fd, key, sizeof key) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return PLAT_KEY_UNREADABLE;
    }
    std::memcpy(out, key, sizeof key);
    std::memset(key, 0, sizeof key);
    return PLAT_KEY_OK;
}

int32_t plat_WriteFileReplace(const char* path, const void* data, uint32_t size, uint32_t mode)
{
    if (!path || !path[0] || (!data && size))
        return -1;
    remove_StaleTemporaries(path);
    std::string tmp = std::string(path) + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return -1;
    // fchmod sets the exact mode, whatever the umask. The data is synced before the rename, so the
    // name never points to contents not yet written out.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 && write_All(fd, data, size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path) != 0) {
        ::unlink(tmp.c_str());
        return -1;
    }
    return 0;
}

int32_t plat_KeepAside(const char* path, char* out, uint32_t outSize)
{
    struct stat st;
    if (!path || !path[0] || ::lstat(path, &st) != 0)
        return -1;
    std::string aside;
    // Tries .bad, then .bad2 up to .bad9, and stops at the first free name. If all nine are taken,
    // the rename replaces .bad9.
    for (int n = 1; n <= 9; ++n) {
        aside = std::string(path) + (n == 1 ? ".bad" : ".bad" + std::to_string(n));
        if (::lstat(aside.c_str(), &st) != 0 && errno == ENOENT)
            break;
    }
    if (::rename(path, aside.c_str()) != 0)
        return -1;
    if (out && outSize) {
        size_t n = aside.size() < outSize - 1 ? aside.size() : outSize - 1;
        std::memcpy(out, aside.data(), n);
        out[n] = 0;
    }
    return 0;
}

int32_t plat_FileModeBits(const char* path)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0)
        return -1;
    return static_cast<int32_t>(st.st_mode & 07777);
}
