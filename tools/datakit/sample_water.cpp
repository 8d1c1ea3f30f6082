#include "tools/datakit/sample.h"

#include "tools/datakit/dkterrain.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A ring of foam: bright streaks that repeat four times around, of our own.
std::vector<uint32_t> foamTexels(int size)
{
    std::vector<uint32_t> t(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = 2.0 * M_PI * x / size, v = 2.0 * M_PI * y / size;
            const double w = 0.5 + 0.25 * std::sin(u * 3.0 + std::sin(v * 2.0)) + 0.25 * std::sin(v * 5.0 + u);
            const uint32_t a = uint32_t(std::lround(std::fmin(std::fmax(w, 0.0), 1.0) * 255.0));
            t[size_t(y) * size_t(size) + size_t(x)] = a << 24 | 0xF0F4F8u;
        }
    return t;
}

// Opaque in the middle of the disc, clear at its rim: v runs outward.
std::vector<uint32_t> gradientTexels(int size)
{
    std::vector<uint32_t> t(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = double(y) / (size - 1);
            const uint32_t a = uint32_t(std::lround(255.0 * (1.0 - r * r)));
            t[size_t(y) * size_t(size) + size_t(x)] = a << 24 | 0xFFFFFFu;
        }
    return t;
}

} // namespace

void sample_Water(SampleSet& set)
{
    // The river of the sample valley: the water plane lies just over its bed.
    for (SampleFile& f : set)
        if (f.name == "sample.trn") {
            const DkBytes extra = dkterrain_Lines({"; the river", "water_height 44"});
            f.bytes.insert(f.bytes.end(), extra.begin(), extra.end());
        }
    set.push_back({"wake5.tga", dkterrain_Tga32(64, 64, foamTexels(64))});
    set.push_back({"wakegrad.tga", dkterrain_Tga32(32, 32, gradientTexels(32))});
}
