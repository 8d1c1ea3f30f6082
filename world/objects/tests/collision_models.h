#pragma once
// Models with collision pieces for the movement and segment tests, written by
// datakit from a model description and read by the game's own model reader.
#include "render/models/model.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace collide {

struct Model {
    ModelRecord rec{};
    ~Model() { model_Free(&rec); }
};

// A model from its description, read by the game's own reader.
inline std::unique_ptr<Model> parse(const std::string& text)
{
    Dk3diModel m;
    std::string error;
    EXPECT_TRUE(dkmodel_Parse(text, &m, nullptr, &error)) << error;
    std::vector<uint8_t> bytes = dk3di_Build(m);
    auto out = std::make_unique<Model>();
    EXPECT_EQ(model_ReadMemory(&out->rec, bytes.data(), uint32_t(bytes.size())), 0);
    return out;
}

// A model of one drawn box with the given collision lines (model text, Direct3D
// axes: game x = z, game y = -x, game z = y), of bounding radius r units.
inline std::unique_ptr<Model> make(const std::string& collision, float radius = 8)
{
    std::string text = "model test kind M radius " + std::to_string(radius) +
        "\nlod 0\n  material m colour 200 200 200\n  node base\n  box m centre 0 0 0 size 1 1 1\n" + collision;
    return parse(text);
}

constexpr int32_t U = 65536;

} // namespace collide
