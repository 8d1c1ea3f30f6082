#include "platform/userdata.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

bool read_Exact(const std::string& path, uint8_t* out, size_t size)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    // A key that others can read is no secret: refuse it rather than use it.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 && st.st_uid == ::getuid() &&
        st.st_size == static_cast<off_t>(size);
    size_t got = 0;
    while (ok && got < size) {
        ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            got += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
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
    if (!config_Folder(&base))
        return 0;
    std::string dir = base + "/swa";
    std::string path = dir + "/user.key";
    if (read_Exact(path, out, PLAT_USER_KEY_SIZE))
        return 1;
    if (!create)
        return 0;
    ::mkdir(base.c_str(), 0700);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return 0;
    uint8_t key[PLAT_USER_KEY_SIZE];
    if (!plat_RandomBytes(key, sizeof key))
        return 0;
    // O_EXCL: never overwrite a key that another run has just made.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return read_Exact(path, out, PLAT_USER_KEY_SIZE) ? 1 : 0;
    bool ok = write_All(fd, key, sizeof key) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return 0;
    }
    std::memcpy(out, key, sizeof key);
    std::memset(key, 0, sizeof key);
    return 1;
}

int32_t plat_WriteFileReplace(const char* path, const void* data, uint32_t size, uint32_t mode)
{
    if (!path || !path[0] || (!data && size))
        return -1;
    std::string tmp = std::string(path) + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return -1;
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 && write_All(fd, data, size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path) != 0) {
        ::unlink(tmp.c_str());
        return -1;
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
