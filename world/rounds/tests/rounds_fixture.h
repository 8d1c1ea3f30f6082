#pragma once
// The rounds tests' world: the weapons fixture with ammunition read from
// "ammo.def", the round pool and the impact queue emptied, no terrain, the
// water level at 0, no wind; and models with faces and bones written by
// datakit and read by the game's own model reader.
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "render/models/model.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/models.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "world/rounds/impact.h"
#include "world/rounds/round.h"
#include "world/rounds/roundray.h"
#include "world/weapons/tests/weapons_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace roundtest {

constexpr int32_t U = 65536;

struct Model {
    ModelRecord rec{};
    ~Model() { model_Free(&rec); }
};

inline std::unique_ptr<Model> read(const Dk3diModel& m)
{
    std::vector<uint8_t> bytes = dk3di_Build(m);
    auto out = std::make_unique<Model>();
    EXPECT_EQ(model_ReadMemory(&out->rec, bytes.data(), uint32_t(bytes.size())), 0);
    return out;
}

// A square face of 4 x 4 units in the node-space plane x = 0, facing +x
// (its front is x > 0), in node 'node' of a model of nodes + 1 nodes; the
// other nodes carry no faces.
inline std::unique_ptr<Model> faceModel(uint32_t flags, uint32_t surface, int32_t node = 0)
{
    Dk3diModel m = testmodel_Triangle();
    m.radius = 4 * U;
    Dk3diCollision& c = m.collision;
    c.nodes.resize(size_t(node) + 1);
    c.vertices = {{0, -512, -512, 0}, {0, 512, -512, 0}, {0, 512, 512, 0}, {0, -512, 512, 0}};
    c.normals = {{16384, 0, 0, 4}};
    for (int t = 0; t < 2; t++) {
        Dk3diPolygon p;
        p.v[0] = 0;
        p.v[1] = int16_t(1 + t);
        p.v[2] = int16_t(2 + t);
        p.normal = 0;
        p.planeOffset = 0;
        const int32_t box[6] = {0, 0, -2 * U, 2 * U, -2 * U, 2 * U};
        std::copy(box, box + 6, p.box);
        p.flags = flags;
        p.material = surface;
        c.polygons.push_back(p);
    }
    c.nodes[size_t(node)] = {4, 2, 1, 0};
    for (int k = 0; k < 6; k++)
        c.box[k] = k % 2 ? 2 * U : -2 * U;
    return read(m);
}

// A model whose collision nodes are the bones: node i a box of the size
// (Direct3D axes, y up) about the centre; each box gives the node its centre
// and radius.
struct Bone {
    float centre[3];
    float size;
};
inline std::unique_ptr<Model> boneModel(const std::vector<Bone>& bones)
{
    std::string text = "model bones kind M radius 2\nlod 0\n  material m colour 9 9 9\n";
    for (size_t i = 0; i < bones.size(); i++) {
        const Bone& b = bones[i];
        const std::string c =
            std::to_string(b.centre[0]) + " " + std::to_string(b.centre[1]) + " " + std::to_string(b.centre[2]);
        const std::string s = std::to_string(b.size);
        text += "  node n" + std::to_string(i) + "\n  box m centre " + c + " size " + s + " " + s + " " + s + "\n";
    }
    for (size_t i = 0; i < bones.size(); i++) {
        const Bone& b = bones[i];
        const std::string s = std::to_string(b.size);
        text += "collision 3 node n" + std::to_string(i) + " box centre " + std::to_string(b.centre[0]) + " " +
            std::to_string(b.centre[1]) + " " + std::to_string(b.centre[2]) + " size " + s + " " + s + " " + s + "\n";
    }
    Dk3diModel m;
    std::string error;
    EXPECT_TRUE(dkmodel_Parse(text, &m, nullptr, &error)) << error;
    return read(m);
}

class Rounds : public weapontest::Weapons {
protected:
    void SetUp() override
    {
        Weapons::SetUp();
        math_InitSinTable();
        polytrn_Free();
        sky_WaterLevel = 0;
        weather_Wind = {0, 0, 0};
        round_IdentityWord = 0xFFFF;
        round_ResetAll();
        GameVector far{1000 * U, 1000 * U, 1000 * U};
        sound_SetListener(&far, 0);
    }
    void TearDown() override
    {
        round_ResetAll();
        round_IdentityWord = 0xFFFF;
        sky_WaterLevel = 0;
        Weapons::TearDown();
    }
    // A segment record from a to b (whole units), its direction and length worked out here.
    static RoundRay segment(GameVector a, GameVector b)
    {
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        const GameVector dir{int32_t(dx / len * U), int32_t(dy / len * U), int32_t(dz / len * U)};
        RoundRay r;
        ray_InitRound(&r, &a, &b, &dir, int32_t(std::llround(len)));
        return r;
    }
    dcb* person(int32_t x, int32_t y, int32_t z, ModelRecord* model, Fixed16 radius = 3 * U / 2)
    {
        dcb* p = make(1001, x, y, z);
        EXPECT_NE(p, nullptr);
        p->model = model;
        p->radius = radius;
        p->itemDef = nullptr; // placed by its placement alone, no skeleton
        return p;
    }
    dcb* building(int32_t x, int32_t y, int32_t z, ModelRecord* model)
    {
        dcb* b = make(3000, x, y, z);
        EXPECT_NE(b, nullptr);
        b->model = model;
        b->radius = 4 * U;
        return b;
    }
};

} // namespace roundtest
