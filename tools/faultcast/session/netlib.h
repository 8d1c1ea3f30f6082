#pragma once
// The session library's start and stop, its numbered registry, the serial counters of
// sessions and connections, and the time stamp of its logs.
#include <cstdint>

// Starts sockets once; 0 (also when already started), -1 when sockets cannot start.
int32_t netlib_Init();
// When started, in this order: every node, every worker thread, every queue, the
// registry, every library socket and the use of sockets, queues made meanwhile; then
// the started flag is cleared. Without a start nothing happens.
void netlib_Shutdown();
// 1 between netlib_Init and netlib_Shutdown.
int32_t netlib_Started();

// An entry of the numbered registry: its position (0 first) follows every removal.
struct NetRegEntry {
    NetRegEntry* prev;
    NetRegEntry* next;
    int32_t position;
    void* value;
};
// A new entry at the end, or none.
NetRegEntry* netlib_RegAdd(void* value);
// Unlinks and frees the entry, renumbering those behind it.
void netlib_RegRemove(NetRegEntry* entry);
// Removes every entry.
void netlib_RegClear();
NetRegEntry* netlib_RegFirst();
int32_t netlib_RegCount();

// The next session and connection serials: from 1, skipping 0 when they wrap.
uint32_t netlib_NextSessionSerial();
uint32_t netlib_NextConnectionSerial();

// The local time as "Www Mmm dd hh:mm:ss yyyy" (English names, no line end), cut to size.
void netlib_TimeStamp(char* out, int32_t size);
