#pragma once
// The record that the least services keep of what they are asked: one shared
// ring of (name, value) in call order, so that tests can see the order in which
// a caller reaches services that are not built yet. It goes away with the last
// least service. Main thread only.
#include <cstdint>

constexpr uint32_t STANDIN_RING_SIZE = 4096;

struct StandinCall {
    const char* name; // the service's name; kept by reference (a literal)
    int32_t value;    // the argument worth recording, 0 when none
};

// Appends a call; once full, the oldest entry is overwritten.
void standin_Note(const char* name, int32_t value = 0);
// Forgets every entry.
void standin_Clear();
// Entries kept (at most STANDIN_RING_SIZE), and entry i of them, oldest first
// (null name past the end).
uint32_t standin_Count();
StandinCall standin_Get(uint32_t index);
