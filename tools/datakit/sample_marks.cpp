// The pictures of the hit marks: scorches and the big scar as dark blots that
// fade out at their edges, broken panes as cracks running out from a hole.
#include "tools/datakit/sample.h"

#include "tools/datakit/dktga.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kSide = 32;

std::vector<uint32_t> blot(uint32_t rgb, double spread)
{
    std::vector<uint32_t> px(kSide * kSide);
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++) {
            const double dx = (x + 0.5) / kSide - 0.5, dy = (y + 0.5) / kSide - 0.5;
            const double r = std::sqrt(dx * dx + dy * dy) / spread;
            const uint32_t a = r >= 1.0 ? 0 : uint32_t(255.0 * (1.0 - r * r));
            px[size_t(y) * kSide + size_t(x)] = a << 24 | rgb;
        }
    return px;
}

// A hole in the middle and cracks along `rays` directions, on a faint tint.
std::vector<uint32_t> cracks(int rays, double turn)
{
    std::vector<uint32_t> px(kSide * kSide);
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++) {
            const double dx = (x + 0.5) / kSide - 0.5, dy = (y + 0.5) / kSide - 0.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double ang = std::atan2(dy, dx) + turn;
            const double step = 6.283185307179586 / rays;
            const double off = std::fabs(std::remainder(ang, step)) * r * kSide;
            uint32_t colour = 0x40C8D8E0u; // the pane's own faint tint
            if (r < 0.08)
                colour = 0xF0101010u; // the hole
            else if (off < 0.7 && r < 0.48)
                colour = 0xE0F0F8FFu; // a crack
            px[size_t(y) * kSide + size_t(x)] = colour;
        }
    return px;
}

} // namespace

void sample_Marks(SampleSet& set)
{
    const char* scorches[] = {"scorch1.tga", "scorch2.tga", "scorch3.tga", "scorch4.tga"};
    for (int i = 0; i < 4; ++i)
        set.push_back(
            SampleFile{scorches[i], dktga_Build(kSide, kSide, blot(0x101010, 0.30 + 0.04 * i)), false, false});
    set.push_back(SampleFile{"bigscar.tga", dktga_Build(kSide, kSide, blot(0x202018, 0.5)), false, false});
    const char* panes[] = {"brkglsa.tga", "brkglsb.tga", "brkglsc.tga", "brkglsd.tga", "eurgls1.tga", "eurgls2.tga",
                           "cglas1a.tga", "cglas1b.tga", "cglas2a.tga", "cglas2b.tga", "atgls1a.tga", "atgls1b.tga",
                           "atgls2a.tga", "atgls2b.tga", "atgls3a.tga", "atgls3b.tga", "atgls4a.tga", "atgls4b.tga",
                           "cglwd1.tga",  "atgls5a.tga", "atgls5b.tga", "atgls6a.tga"};
    int n = 0;
    for (const char* name : panes) {
        set.push_back(SampleFile{name, dktga_Build(kSide, kSide, cracks(5 + n % 4, 0.4 * n)), false, false});
        ++n;
    }
}
