/*
 * Finds files under data names whose case and separators may differ from the disk, and does the
 * I/O on plain POSIX descriptors. Calls that take a name first pass it, or its folder part,
 * through resolve, which walks it part by part and yields a host path. Calls that take a handle go
 * straight to the system. Folder searches occupy slots of the shared g_search table from
 * plat_FindFirst until plat_FindClose, and nothing here locks that table.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

bool isSep(char c) { return c == '/' || c == '\\'; }

bool exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link counts as existing even when its target
    // is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

// Finds the entry of folder dir whose name equals comp in any case.
bool matchEntry(const std::string& dir, const std::string& comp, std::string& found)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool ok = false;
    while (struct dirent* e = ::readdir(d)) {
        // If several entries differ only in case, the first one readdir returns wins, and that
        // order is up to the file system.
        if (!strcasecmp(e->d_name, comp.c_str())) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

std::string join(const std::string& dir, const std::string& comp)
{
    // No "./" is put in front of relative names, and the root gets no second slash: "/" and "a"
    // give "/a".
    if (dir.empty())
        return comp;
    if (dir.back() == '/')
        return dir + comp;
    return dir + "/" + comp;
}

// Maps a data name to a host path. With lastMayBeNew the last part need not
// exist (files being created); every folder before it must.
bool resolve(const char* name, std::string& out, bool lastMayBeNew)
{
    if (!name || !*name)
        return false;
    // cur is the host path matched so far. With "saves/a.sav" on disk, "Saves\\A.SAV" goes from ""
    // to "saves" to "saves/a.sav".
    std::string cur;
    const char* p = name;
    if (isSep(*p)) {
        cur = "/";
        while (isSep(*p))
            ++p;
    }
    while (*p) {
        const char* start = p;
        while (*p && !isSep(*p))
            ++p;
        std::string comp(start, p);
        // Skipping the whole run of separators makes "a//b" equal "a/b" and lets a trailing
        // separator still count its part as the last.
        while (isSep(*p))
            ++p;
        bool last = *p == 0;
        if (comp.empty())
            continue;
        std::string exact = join(cur, comp);
        // The exact spelling is tried before any scan, so it also wins over entries that differ in
        // case.
        if (comp == "." || comp == ".." || exists(exact)) {
            cur = exact;
            continue;
        }
        std::string found;
        if (matchEntry(cur, comp, found)) {
            cur = join(cur, found);
            continue;
        }
        // Reached only when no entry matches in any case; the new file then takes the caller's
        // spelling.
        if (last && lastMayBeNew) {
            cur = exact;
            continue;
        }
        return false;
    }
    if (cur.empty())
        cur = ".";
    // Written only on success, so out keeps its old value when a part is not found.
    out = cur;
    return true;
}

// Folds A to Z only; other bytes must match exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Case-insensitive match with '*' and '?'.
bool wildMatch(const char* pat, const char* s)
{
    // star remembers the latest '*' and resume the text position it was last tried from. On a
    // mismatch that '*' takes in one more character and matching restarts after it. With "*.SAV"
    // and "a.b.sav", the first '.' matches, 'b' fails against 'S', and the retries reach the
    // second '.', where the rest fits.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        char pc = *pat, sc = *s;
        if (pc == '*') {
            star = pat++;
            resume = s;
            continue;
        }
        if (pc && (pc == '?' || lowerAscii(pc) == lowerAscii(sc))) {
            ++pat;
            ++s;
            continue;
        }
        if (star) {
            pat = star + 1;
            s = ++resume;
            continue;
        }
        return false;
    }
    // Stars left at the end match nothing at all, so "a*" accepts "a".
    while (*pat == '*')
        ++pat;
    return *pat == 0;
}

// Handles 0..2 are kept off, so that no handle can be mistaken for the file
// manager's "archive entry" result 1 even when a standard stream is closed.
int aboveStdHandles(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    // Picks the lowest free descriptor from 3 up. The original is closed either way, so a failed
    // duplication yields -1 and leaves nothing open.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

// One open search; a non-null dir is what marks its slot as taken.
struct Search {
    DIR* dir = nullptr;
    std::string folder;
    std::string pattern;
};
constexpr int kMaxSearches = 8;
Search g_search[kMaxSearches];

bool nextMatch(Search& s, PlatFindData* out)
{
    while (struct dirent* e = ::readdir(s.dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        if (!wildMatch(s.pattern.c_str(), e->d_name))
            continue;
        // Names that would not fit with their terminator are skipped rather than cut; 255
        // characters is the longest accepted.
        if (std::strlen(e->d_name) >= sizeof out->name)
            continue;
        // Cleared first, so an entry whose stat fails is still returned, with size, folder flag
        // and time 0.
        std::memset(out, 0, sizeof *out);
        std::strcpy(out->name, e->d_name);
        struct stat st;
        if (::stat(join(s.folder, e->d_name).c_str(), &st) == 0) {
            out->isFolder = S_ISDIR(st.st_mode) ? 1 : 0;
            out->size = out->isFolder ? 0 : static_cast<int64_t>(st.st_size);
            // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
            out->writeTime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        return true;
    }
    return false;
}

} // namespace

int plat_FileOpen(const char* name, int mode)
{
    std::string path;
    if (!resolve(name, path, false))
        return -1;
    // Any mode other than the write ones opens read-only.
    int flags = mode == PLAT_OF_WRITE ? O_WRONLY : mode == PLAT_OF_READWRITE ? O_RDWR : O_RDONLY;
    struct stat st;
    // Folders are refused here because open would accept one for reading. stat follows links, so a
    // link without a target fails too.
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return aboveStdHandles(::open(path.c_str(), flags | O_CLOEXEC));
}

int plat_FileCreate(const char* name)
{
    std::string path;
    if (!resolve(name, path, true))
        return -1;
    // 0644 applies only to a newly created file and is reduced by the process's umask.
    return aboveStdHandles(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

int32_t plat_FileRead(int handle, void* buffer, uint32_t count)
{
    if (handle < 0 || (!buffer && count))
        return -1;
    uint32_t done = 0;
    auto* dst = static_cast<uint8_t*>(buffer);
    // The result is an int32_t, so one call moves at most INT32_MAX bytes.
    if (count > INT32_MAX)
        count = INT32_MAX;
    // read may deliver less than asked, so the loop goes on until count is reached or the file
    // ends. A signal interruption is retried.
    while (done < count) {
        ssize_t n = ::read(handle, dst + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already read are not lost to a later error: after 100 good bytes the result is
        // 100, and -1 comes only when nothing was read.
        if (n < 0)
            return done ? static_cast<int32_t>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(done);
}

int32_t plat_FileReadAt(int handle, void* buffer, uint32_t count, int64_t offset)
{
    if (handle < 0 || offset < 0 || (!buffer && count))
        return -1;
    uint32_t done = 0;
    auto* dst = static_cast<uint8_t*>(buffer);
    if (count > INT32_MAX)
        count = INT32_MAX;
    while (done < count) {
        // The offset advances with done, since pread leaves the descriptor's own position alone.
        ssize_t n = ::pread(handle, dst + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done ? static_cast<int32_t>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(done);
}

int32_t plat_FileWrite(int handle, const void* buffer, uint32_t count)
{
    if (handle < 0 || (!buffer && count))
        return -1;
    uint32_t done = 0;
    auto* src = static_cast<const uint8_t*>(buffer);
    if (count > INT32_MAX)
        count = INT32_MAX;
    while (done < count) {
        ssize_t n = ::write(handle, src + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes also stops the loop, which could otherwise spin without progress. A
        // count of 0 never gets here and returns 0.
        if (n <= 0)
            return done ? static_cast<int32_t>(done) : -1;
        done += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(done);
}

int32_t plat_FileSeek(int handle, int32_t offset, int origin)
{
    if (handle < 0)
        return -1;
    // An unknown origin is taken as the start of the file.
    int whence = origin == PLAT_SEEK_CUR ? SEEK_CUR : origin == PLAT_SEEK_END ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(handle, offset, whence);
    if (pos < 0 || pos > INT32_MAX)
        return -1;
    return static_cast<int32_t>(pos);
}

int64_t plat_FileSize(int handle)
{
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int plat_FileClose(int handle)
{
    if (handle < 0)
        return -1;
    return ::close(handle) == 0 ? 0 : -1;
}

FILE* plat_FileOpenStream(const char* name, const char* mode)
{
    if (!mode)
        return nullptr;
    // Only 'w' and 'a' allow a missing last part; "r+" needs an existing file.
    bool creates = std::strchr(mode, 'w') || std::strchr(mode, 'a');
    std::string path;
    if (!resolve(name, path, creates))
        return nullptr;
    // Text and binary modes are the same here; drop the text-mode letter the
    // callers pass so that fopen sees a mode it knows.
    char m[8];
    // m holds seven letters and the terminator; longer modes are cut. "rt" becomes "r" and "w+t"
    // becomes "w+".
    size_t n = 0;
    for (const char* c = mode; *c && n + 1 < sizeof m; ++c)
        if (*c != 't')
            m[n++] = *c;
    m[n] = 0;
    return std::fopen(path.c_str(), m);
}

int plat_FileDelete(const char* name)
{
    std::string path;
    if (!resolve(name, path, false))
        return -1;
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

bool plat_ResolvePath(const char* name, char* out, size_t outSize)
{
    std::string path;
    // The terminator counts: a path of 10 characters needs outSize 11. On failure out is not
    // written.
    if (!out || !resolve(name, path, false) || path.size() + 1 > outSize)
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

int plat_FindFirst(const char* pattern, PlatFindData* out)
{
    if (!pattern || !out)
        return -1;
    // Ends up just after the last separator: "saves\\*.SAV" splits into the folder "saves\\" and
    // the pattern "*.SAV". Wildcards in the folder part are not expanded.
    const char* last = pattern;
    for (const char* c = pattern; *c; ++c)
        if (isSep(*c))
            last = c + 1;
    std::string folderName(pattern, last);
    std::string folder;
    if (folderName.empty())
        folder = ".";
    else if (!resolve(folderName.c_str(), folder, false))
        return -1;
    int slot = -1;
    for (int i = 0; i < kMaxSearches; ++i)
        if (!g_search[i].dir) {
            slot = i;
            break;
        }
    if (slot < 0)
        return -1;
    Search& s = g_search[slot];
    s.dir = ::opendir(folder.c_str());
    if (!s.dir)
        return -1;
    s.folder = folder;
    // A pattern that ends in a separator lists the whole folder.
    s.pattern = *last ? last : "*";
    // Without a first match the slot is released at once, so the caller closes only searches whose
    // handle it received.
    if (!nextMatch(s, out)) {
        plat_FindClose(slot);
        return -1;
    }
    return slot;
}

int plat_FindNext(int search, PlatFindData* out)
{
    if (search < 0 || search >= kMaxSearches || !g_search[search].dir || !out)
        return 0;
    // Running out of matches does not free the slot; plat_FindClose must still be called.
    return nextMatch(g_search[search], out) ? 1 : 0;
}

void plat_FindClose(int search)
{
    if (search < 0 || search >= kMaxSearches || !g_search[search].dir)
        return;
    ::closedir(g_search[search].dir);
    // Resetting the entry nulls dir, which makes the slot available again and turns a second close
    // into a no-op.
    g_search[search] = Search{};
}

int plat_FileSyncStream(FILE* stream)
{
    // The stream's own buffer has to reach the system first, as fsync only covers data already
    // handed over.
    if (!stream || std::fflush(stream) != 0)
        return -1;
    return fsync(fileno(stream)) == 0 ? 0 : -1;
}
