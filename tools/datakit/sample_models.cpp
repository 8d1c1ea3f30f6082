/*
 * Turns each ".mdl" description into a ".3di" model and gathers the images the models ask for,
 * which are written as TGA files once the models are done. A description that fails is reported
 * and skipped, along with its images. Two computed lighting lookups close the set.
 */
#include "tools/datakit/sample.h"

#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "tools/datakit/dktga.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

std::filesystem::path modelDir() { return std::filesystem::path(sample_SourceDir()) / "models"; }

// A grey ramp across and a soft spot for the two lighting lookups of the model shaders.
std::vector<uint32_t> illumination(bool aniso)
{
    std::vector<uint32_t> px(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // The plain ramp reaches exactly 255 at x = 63 (252 + 3); the other grows with x * y,
            // up to 248 in the far corner.
            uint32_t g = aniso ? uint32_t(std::min(255, (x * y) / 16)) : uint32_t(x * 4 + x / 16);
            px[size_t(y) * 64 + size_t(x)] = 0xFF000000u | g * 0x010101u;
        }
    return px;
}

} // namespace

void sample_Models(SampleSet& set)
{
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With ec, a directory that can't be opened gives an empty range instead of an exception, and
    // the message below reports it.
    for (const auto& e : std::filesystem::directory_iterator(modelDir(), ec))
        if (e.path().extension() == ".mdl")
            files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the set's order stable and settles which
    // model's image is kept below.
    std::sort(files.begin(), files.end());
    if (files.empty())
        std::fprintf(stderr, "datakit: no model descriptions in %s\n", modelDir().c_str());
    std::map<std::string, DkModelImage> images;
    for (const auto& path : files) {
        std::string text, error;
        Dk3diModel model;
        std::vector<DkModelImage> wanted;
        if (!sample_ReadSource(path.string(), text) || !dkmodel_Parse(text, &model, &wanted, &error)) {
            std::fprintf(stderr, "datakit: %s: %s\n", path.c_str(), error.c_str());
            continue;
        }
        set.push_back(SampleFile{model.name + ".3di", dk3di_Build(model), false, false});
        // emplace keeps the first image of a name, so models sharing one add it once.
        for (const DkModelImage& im : wanted)
            images.emplace(im.name, im);
    }
    for (const auto& [name, im] : images)
        set.push_back(SampleFile{name, dktga_Build(uint32_t(im.width), uint32_t(im.height), dkmodel_ImagePixels(im)),
                                 false, false});
    // Archive names hold 20 characters: the longer of the two lookups lies beside the archive.
    set.push_back(SampleFile{"IllumMap_GrayGradient.tga", dktga_Build(64, 64, illumination(false)), true, false});
    set.push_back(SampleFile{"IllumMap_Aniso.tga", dktga_Build(64, 64, illumination(true)), false, false});
}
