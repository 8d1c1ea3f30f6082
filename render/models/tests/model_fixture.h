#pragma once
// The model system on a started graphics library: models written by the data
// kit into the test's folder and loaded through the cache.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "glib2/tests/ghw_fixture.h"
#include "render/models/model.h"
#include "render/models/model_tex.h"
#include "tools/datakit/dk3di.h"

#include <fstream>
#include <string>

namespace modeltest {

inline void writeModel(const std::string& file, const Dk3diModel& m)
{
    std::vector<uint8_t> b = dk3di_Build(m);
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A kind-'M' model of n vertices and one LOD: one group with one batch a section.
inline Dk3diModel plainModel(int n, int sections = 1)
{
    Dk3diModel m;
    m.vertices.resize(size_t(n));
    for (int i = 0; i < n; i++)
        m.vertices[size_t(i)].pos[0] = float(i % 7);
    Dk3diPart p;
    p.groups.resize(1);
    p.groups[0].lists.resize(1);
    for (int s = 0; s < sections; s++) {
        Dk3diBatch b;
        b.section = s;
        b.indices = {0, 1, 2};
        p.groups[0].lists[0].first.push_back(b);
    }
    p.sections.resize(size_t(sections));
    m.parts = {p};
    return m;
}

// A palette-skinned model of n vertices with its batch on two bones.
inline Dk3diModel skinModel(int n, int sections = 1)
{
    Dk3diModel m;
    m.kind = 'P';
    m.vertices.resize(size_t(n));
    Dk3diPart p;
    p.skin = true;
    p.groups.resize(2);
    p.skinLists.resize(1);
    for (int s = 0; s < sections; s++) {
        Dk3diBatch b;
        b.section = s;
        b.indices = {0, 1, 2, 2, 1, 3};
        b.palette = {0, 1};
        p.skinLists[0].first.push_back(b);
    }
    p.sections.resize(size_t(sections));
    m.parts = {p};
    return m;
}

class Models : public ghwtest::Library {
protected:
    void SetUp() override { startModels(0); }
    void startModels(uint32_t mask)
    {
        start(GPU_BACKEND_GL);
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        model_SetPartVariant(0);
        model_SetAmbientTint(0);
        model_SetLoadFlags(0, 0);
        model_SetTextureClamp(0);
        model_SetTextureFlags(0);
        model_Init(mask);
    }
    void TearDown() override
    {
        model_FreeAllTextures();
        model_Shutdown();
        Library::TearDown();
    }
    ModelRecord* load(const std::string& name)
    {
        int32_t loaded = 0;
        return model_Load(name.c_str(), &loaded);
    }
};

} // namespace modeltest
