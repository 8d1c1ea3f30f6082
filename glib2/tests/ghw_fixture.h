#pragma once
// Shared set-up for the library tests: a working folder of their own (for
// "ghw.txt") and a started library with a device on a hidden window.
#include "glib2/device/ghw.h"
#include "glib2/device/ghw_internal.h"
#include "testsupport/tempdir.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace ghwtest {

inline std::string readLog()
{
    std::ifstream f("ghw.txt");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline int countOf(const std::string& hay, const std::string& needle)
{
    int n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
        n++;
    return n;
}

// A library with a device: GL on a hidden window, or the recording backend.
class Library : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 48;
    void start(GpuBackend backend)
    {
        ghw_StartNewLog();
        ghw_SetStartupBackend(backend);
        ASSERT_EQ(ghw_Startup(), 0);
        std::memset(&Ghw, 0, sizeof Ghw);
        GLib_GetInterface(&Ghw, 3);
        if (backend == GPU_BACKEND_GL) {
            window = gpu_CreateHiddenWindow(kW, kH);
            ASSERT_NE(window, nullptr);
        } else {
            window = &dummyWindow;
        }
        ASSERT_EQ(Ghw.Init(nullptr, window, 0, kW, kH, 1, 1, 32, 0), 0);
        device = ghw_GetDevice();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        if (Ghw.Shutdown)
            Ghw.Shutdown();
        ghw_ReleaseDirect3D();
        if (window && window != &dummyWindow)
            gpu_DestroyHiddenWindow(window);
        ghw_SetDeviceCallbacks(nullptr, nullptr);
        ghw_SetStartupBackend(GPU_BACKEND_GL);
    }
    std::vector<uint32_t> pixels()
    {
        std::vector<uint32_t> px(kW * kH);
        EXPECT_EQ(device->ReadPixels(0, 0, kW, kH, px.data()), GPU_OK);
        return px;
    }
    static GhwScreenVertex sv(float x, float y, uint32_t c)
    {
        return GhwScreenVertex{x, y, 0.5f, 1.0f, c, 0xFF000000u, 0, 0, 0, 0};
    }
    TempDir folder{"ghw_test"};
    int dummyWindow = 0;
    void* window = nullptr;
    GpuDevice* device = nullptr;
};

} // namespace ghwtest
