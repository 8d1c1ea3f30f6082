/*
 * Gives the sample mission its sky: day keys appended to the terrain definition, three cloud
 * pictures, and a second mission set at night in the rain. Each cloud picture pairs brightness
 * indices from summed waves with a palette that ramps from a base colour to white. The day keys go
 * into a "sample.trn" already in the set, so the terrain must be added before; without it they are
 * dropped silently, while the other files are still added.
 */
#include "tools/datakit/sample.h"

#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/pcx.h"
#include "world/objects/bms.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A soft cloud field of our own: summed waves, bright where they crest, on a
// grey ramp palette (the cloud colour of the map tints it).
std::vector<uint8_t> cloudImage(int size, double a, double b, int floorLevel)
{
    std::vector<uint8_t> px(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Both angles make one full turn over the picture, so whole-number a and b, as all
            // callers pass, let it tile without a seam.
            const double u = 2.0 * M_PI * x / size, v = 2.0 * M_PI * y / size;
            double w = std::sin(u * a + std::cos(v * 2.0)) + std::sin(v * b + std::sin(u * 3.0)) +
                0.5 * std::sin((u + v) * 5.0);
            // The waves sum to between -2.5 and 2.5, which this maps to 0 to 255; a sum of 0 gives
            // 127.
            int level = int((w + 2.5) * 51.0);
            // The floor flattens the troughs into plain sky: with 70, sums below about -1.13 all
            // become 70.
            level = level < floorLevel ? floorLevel : level > 255 ? 255 : level;
            px[size_t(y) * size_t(size) + size_t(x)] = uint8_t(level);
        }
    return px;
}

std::vector<uint8_t> skyPalette(int r0, int g0, int b0)
{
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; ++i) {
        // Multiplying before dividing matters in whole numbers, as i / 255 alone would be 0 up to
        // the last entry. With r0 = 80, index 70 gives 80 + 12250 / 255 = 128.
        pal[size_t(i) * 3] = uint8_t(r0 + (255 - r0) * i / 255);
        pal[size_t(i) * 3 + 1] = uint8_t(g0 + (255 - g0) * i / 255);
        pal[size_t(i) * 3 + 2] = uint8_t(b0 + (255 - b0) * i / 255);
    }
    return pal;
}

} // namespace

void sample_Sky(SampleSet& set)
{
    // A clear day on the sample terrain: its environment keys follow the terrain keys.
    const std::vector<std::string> day = {
        "; the environment of a clear day",
        "sun_rgb 200 190 160",
        "sky_rgb 90 100 130",
        "ambient_rgb 70 70 60",
        "fog_rgb 150 175 205",
        "skyfog_rgb 170 195 230",
        "fog_level 900",
        "fog_type 1",
        "cloud_rgb 230 235 245",
        "sky_height 220",
        "sky_speed 2",
        "sky_map1 cld_day1",
        "sky_map2 cld_day1b",
        "water_rgb 60 110 150",
    };
    for (SampleFile& f : set)
        if (f.name == "sample.trn") {
            const DkBytes extra = dkterrain_Lines(day);
            f.bytes.insert(f.bytes.end(), extra.begin(), extra.end());
        }
    set.push_back({"cld_day1.pcx", dkpcx_Build(128, 128, cloudImage(128, 2.0, 3.0, 70), skyPalette(80, 120, 190))});
    set.push_back({"cld_day1b.pcx", dkpcx_Build(128, 128, cloudImage(128, 4.0, 1.0, 0), skyPalette(128, 128, 140))});
    set.push_back({"cld_ngt1.pcx", dkpcx_Build(128, 128, cloudImage(128, 3.0, 2.0, 20), skyPalette(10, 12, 30))});

    // The same mission at night in the rain: the environment file "night.env"
    // overrides the day's colours.
    set.push_back({"night.env",
                   dkterrain_Lines({
                       "; the sample terrain at night",
                       "sun_rgb 40 45 70",
                       "sky_rgb 20 24 40",
                       "ambient_rgb 16 18 30",
                       "fog_rgb 12 14 26",
                       "skyfog_rgb 8 10 22",
                       "fog_level 500",
                       "cloud_rgb 70 75 95",
                       "lightning_rgb 200 200 255",
                       "sky_speed 6",
                       "sky_map1 cld_ngt1",
                       "sky_map2 cld_day1b",
                   })});
    // Starts from a fresh dkbms_Sample, not from the "sample.bms" in the set, so changes made to
    // that one do not carry over.
    DkBmsMission night = dkbms_Sample();
    sample_NightRain(night);
    set.push_back({"samplen.bms", dkbms_Build(night)});
}

void sample_NightRain(DkBmsMission& mission)
{
    // Names "night.env" without its extension. The flags below are added with |= so that those the
    // mission already has survive.
    mission.terrain2 = "night";
    mission.flags |= BMSF_PRECIP;
    mission.flags |= BMSF_LOW_SIGHT; // a night map: the stars come out
    mission.precip = 1;
}
