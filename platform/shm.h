#pragma once
// Named shared memory: a block of bytes that outside programs can map by name.
// Names are given as the game knows them; the layer turns them into a POSIX
// name of one leading '/' and no other '/'.
#include <cstddef>
#include <cstdint>

struct PlatShm;

// Creates (or opens) the named block of the size and maps it read-write; none
// on failure. The block's bytes are zero when it is new.
PlatShm* plat_ShmCreate(const char* name, size_t size);
// The mapped bytes; none for none.
uint8_t* plat_ShmView(PlatShm* block);
// Unmaps the block, removes its name and frees the record; none is ignored.
void plat_ShmClose(PlatShm* block);
// The POSIX name used for a game name ('/' first, '/' and blanks inside as '_'),
// cut to fit the buffer; the length written.
size_t plat_ShmPosixName(const char* name, char* out, size_t size);
