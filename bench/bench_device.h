#pragma once
// The graphics library on a hidden window of its own, as the drawing
// benchmarks start it; null (the benchmark skipped with the reason) without GL
// or a device.
#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"

#include <benchmark/benchmark.h>

inline void* bench_StartDevice(benchmark::State& state, int width, int height)
{
    void* win = gpu_CreateHiddenWindow(width, height);
    if (!win || ghw_Startup() != 0) {
        state.SkipWithError("no GL");
        return nullptr;
    }
    GLib_GetInterface(&Ghw, 3);
    if (Ghw.Init(nullptr, win, 0, width, height, 1, 1, 32, 0) != 0) {
        state.SkipWithError("no device");
        return nullptr;
    }
    return win;
}
