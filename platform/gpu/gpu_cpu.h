#pragma once
// The timing pieces the graphics library's clock measurement needs.
#include <cstdint>

// A monotonic counter and its counts per second.
uint64_t gpu_PerfCounter();
uint64_t gpu_PerfFrequency();
// Processor time the calling thread has used, in seconds (not the driver's own threads).
double gpu_ThreadCpuSeconds();
// The processor's time-stamp counter, serialised; 0 where there is none.
uint64_t gpu_ReadTimeStamp();
// Raises the process and thread as far as the system lets us (failures are
// ignored) and gives back a token for the restore.
uint64_t gpu_RaisePriority();
void gpu_RestorePriority(uint64_t token);
