/*
 * Starts xdg-open on an address, refusing a null or empty one.
 */
#include "platform/shell.h"

#include "platform/process.h"

int plat_OpenUrl(const char* address)
{
    if (!address || !*address)
        return -1;
    const char* argv[] = {"xdg-open", address, nullptr};
    return plat_SpawnSystemProcess("xdg-open", argv);
}
