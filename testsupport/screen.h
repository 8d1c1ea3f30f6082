#pragma once
// Drawing tests: a started graphics library with a device on a hidden window
// of a chosen size (in a working folder of its own, for "ghw.txt"), pixels
// read back, and pictures compared with reference PNGs.
#include "glib2/device/ghw.h"
#include "platform/png.h"
#include "testsupport/tempdir.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace screentest {

struct ScreenSize {
    int32_t width, height;
};
inline std::string sizeName(const ::testing::TestParamInfo<ScreenSize>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}
// The two screen sizes every drawing test runs at.
inline const ScreenSize kSizes[] = {{640, 480}, {1024, 768}};

// A library with a device of width x height on a hidden GL window.
class Device {
public:
    bool start(int32_t w, int32_t h)
    {
        width = w;
        height = h;
        if (ghw_Startup() != 0)
            return false;
        std::memset(&Ghw, 0, sizeof Ghw);
        GLib_GetInterface(&Ghw, 3);
        window = gpu_CreateHiddenWindow(w, h);
        if (!window)
            return false;
        return Ghw.Init(nullptr, window, 0, w, h, 1, 1, 32, 0) == 0 && ghw_GetDevice();
    }
    void stop()
    {
        if (Ghw.Shutdown)
            Ghw.Shutdown();
        ghw_ReleaseDirect3D();
        if (window)
            gpu_DestroyHiddenWindow(window);
        window = nullptr;
    }
    // The back buffer, rows from the top, 0xAARRGGBB.
    std::vector<uint32_t> pixels() const
    {
        std::vector<uint32_t> px(size_t(width) * size_t(height));
        ghw_GetDevice()->ReadPixels(0, 0, width, height, px.data());
        return px;
    }
    // Clears to a colour and begins a scene.
    void begin(uint32_t clear) const
    {
        Ghw.SetClearColor(clear);
        Ghw.SetClearDepth(1.0f);
        Ghw.Clear(nullptr, 3);
        Ghw.BeginScene();
    }
    void end() const { Ghw.EndScene(); }
    int32_t width = 0, height = 0;
    void* window = nullptr;
};

// A parameterised fixture over kSizes: the folder, the device, and helpers.
class ScreenTest : public ::testing::TestWithParam<ScreenSize> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.start(GetParam().width, GetParam().height)) << "no graphics device";
        W = dev.width;
        H = dev.height;
    }
    void TearDown() override { dev.stop(); }
    uint32_t at(const std::vector<uint32_t>& px, int32_t x, int32_t y) const
    {
        return px[size_t(y) * W + x] & 0xFFFFFF;
    }
    TempDir folder{"screen"};
    Device dev;
    int32_t W = 0, H = 0;
};

inline int channelDiff(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int s = 0; s < 24; s += 8) {
        int d = std::abs(int((a >> s) & 255) - int((b >> s) & 255));
        worst = d > worst ? d : worst;
    }
    return worst;
}

inline std::vector<uint8_t> readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Compares the picture (colour only) with the reference PNG `reference`: a
// pixel differs when a channel is off by more than `tolerance`; at most
// `maxDiffering` may. On failure the actual and a difference picture go to
// the folder "swa-pictures" of the temporary folder and are named. With
// SWA_RENEW_PICTURES=1 the reference is written instead (renew on purpose only).
inline ::testing::AssertionResult matchesPicture(const std::filesystem::path& reference,
                                                 const std::vector<uint32_t>& px, int32_t w, int32_t h,
                                                 int tolerance = 24, size_t maxDiffering = 64)
{
    std::vector<uint32_t> opaque(px.size());
    for (size_t i = 0; i < px.size(); i++)
        opaque[i] = px[i] | 0xFF000000u;
    const char* renew = std::getenv("SWA_RENEW_PICTURES");
    if (renew && std::strcmp(renew, "1") == 0) {
        writeFile(reference, platpng_Encode(opaque.data(), uint32_t(w), uint32_t(h)));
        return ::testing::AssertionSuccess() << "renewed " << reference.string();
    }
    std::vector<uint8_t> file = readFile(reference);
    uint32_t rw = 0, rh = 0;
    std::vector<uint32_t> ref;
    if (file.empty() || platpng_Decode(file.data(), file.size(), 4096, &rw, &rh, &ref) != PLATPNG_OK)
        return ::testing::AssertionFailure() << "no reference picture " << reference.string();
    if (int32_t(rw) != w || int32_t(rh) != h)
        return ::testing::AssertionFailure() << "reference is " << rw << "x" << rh << ", picture " << w << "x" << h;
    size_t differing = 0;
    std::vector<uint32_t> diff(px.size());
    for (size_t i = 0; i < px.size(); i++) {
        bool off = channelDiff(px[i], ref[i]) > tolerance;
        differing += off;
        diff[i] = off ? 0xFFFF00FFu : 0xFF000000u | ((ref[i] >> 2) & 0x3F3F3F);
    }
    if (differing <= maxDiffering)
        return ::testing::AssertionSuccess();
    std::filesystem::path out = std::filesystem::temp_directory_path() / "swa-pictures";
    std::string stem = reference.stem().string();
    writeFile(out / (stem + "_actual.png"), platpng_Encode(opaque.data(), uint32_t(w), uint32_t(h)));
    writeFile(out / (stem + "_diff.png"), platpng_Encode(diff.data(), uint32_t(w), uint32_t(h)));
    return ::testing::AssertionFailure() << differing << " pixels differ from " << reference.string() << "; see "
                                         << (out / (stem + "_actual.png")).string() << " and "
                                         << (out / (stem + "_diff.png")).string();
}

// The pictures folder beside a test source file (pass __FILE__).
inline std::filesystem::path picturesBeside(const char* sourceFile)
{
    return std::filesystem::path(sourceFile).parent_path() / "pictures";
}

} // namespace screentest
