/*
 * Creates a POSIX shared memory object and keeps its descriptor, mapping and name in one record.
 * plat_ShmCreate opens, sizes and maps in that order, and plat_ShmClose undoes it all.
 */
#include "platform/shm.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

struct PlatShm {
    char name[256];
    uint8_t* view;
    size_t size;
    int fd;
};

// "My Game/Data" becomes "/My_Game_Data" and the result is 13. Long names are cut, so two that
// differ only past the cut share one block.
size_t plat_ShmPosixName(const char* name, char* out, size_t size)
{
    if (!out || size < 2)
        return 0;
    size_t n = 0;
    out[n++] = '/';
    for (const char* p = name ? name : ""; *p && n + 1 < size; ++p)
        out[n++] = (*p == '/' || *p == ' ') ? '_' : *p;
    out[n] = 0;
    return n;
}

PlatShm* plat_ShmCreate(const char* name, size_t size)
{
    if (!name || !*name || size == 0)
        return nullptr;
    PlatShm* s = new (std::nothrow) PlatShm{};
    if (!s)
        return nullptr;
    plat_ShmPosixName(name, s->name, sizeof s->name);
    s->fd = shm_open(s->name, O_CREAT | O_RDWR, 0600);
    if (s->fd < 0) {
        delete s;
        return nullptr;
    }
    void* v = MAP_FAILED;
    // A new object has length 0, so it must be sized before mapping; touching pages past its end
    // would raise SIGBUS.
    if (ftruncate(s->fd, static_cast<off_t>(size)) == 0)
        v = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, s->fd, 0);
    if (v == MAP_FAILED) {
        close(s->fd);
        shm_unlink(s->name);
        delete s;
        return nullptr;
    }
    s->view = static_cast<uint8_t*>(v);
    s->size = size;
    return s;
}

uint8_t* plat_ShmView(PlatShm* s) { return s ? s->view : nullptr; }

void plat_ShmClose(PlatShm* s)
{
    if (!s)
        return;
    if (s->view)
        munmap(s->view, s->size);
    if (s->fd >= 0)
        close(s->fd);
    // The name goes with the game, so no stale block outlives it.
    shm_unlink(s->name);
    delete s;
}
