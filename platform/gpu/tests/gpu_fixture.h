#pragma once
// The device the drawing tests start from: windowed w x h, 32-bit colour with a
// 24/8 depth-stencil, no lighting, no depth test, no culling, stage 0 passing the
// diffuse colour through.
#include "platform/gpu/gpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

struct TlVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};

// The largest difference of any channel between two pictures of one size.
inline int gpuTest_WorstChannel(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size(); i++)
        for (int s = 0; s < 32; s += 8)
            worst = std::max(worst, std::abs(int((a[i] >> s) & 255) - int((b[i] >> s) & 255)));
    return worst;
}

inline GpuPresentParams gpuTest_PresentParams(uint32_t w, uint32_t h)
{
    GpuPresentParams pp{};
    pp.backBufferWidth = w;
    pp.backBufferHeight = h;
    pp.backBufferFormat = GPU_FMT_X8R8G8B8;
    pp.backBufferCount = 1;
    pp.swapEffect = GPU_SWAP_COPY;
    pp.windowed = 1;
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = GPU_FMT_D24S8;
    return pp;
}

inline void gpuTest_FlatStates(GpuDevice* dev)
{
    dev->SetRenderState(GPU_RS_LIGHTING, 0);
    dev->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_FALSE);
    dev->SetRenderState(GPU_RS_CULLMODE, GPU_CULL_NONE);
    dev->SetTextureStageState(0, GPU_TSS_COLOROP, GPU_TOP_SELECTARG1);
    dev->SetTextureStageState(0, GPU_TSS_COLORARG1, GPU_TA_DIFFUSE);
}

// A W x H device in those states on a hidden window, released after the test.
template <int W, int H> class GpuDeviceTest : public ::testing::Test {
protected:
    static constexpr int kW = W, kH = H;
    void SetUp() override
    {
        sys = gpu_CreateSystem(GPU_BACKEND_GL);
        ASSERT_NE(sys, nullptr);
        win = gpu_CreateHiddenWindow(W, H);
        ASSERT_NE(win, nullptr);
        pp = gpuTest_PresentParams(W, H);
        ASSERT_EQ(sys->CreateDevice(0, win, GPU_CREATE_MIXED_VP, &pp, &dev), GPU_OK);
        gpuTest_FlatStates(dev);
    }
    void TearDown() override
    {
        if (dev)
            dev->Release();
        if (win)
            gpu_DestroyHiddenWindow(win);
        if (sys)
            sys->Release();
    }
    GpuSystem* sys = nullptr;
    void* win = nullptr;
    GpuDevice* dev = nullptr;
    GpuPresentParams pp{};
};
