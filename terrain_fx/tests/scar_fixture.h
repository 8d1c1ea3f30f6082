#pragma once
// Buildings for the mark tests: the sample models written by the data kit
// into a folder of their own, the model system on a small device, and
// objects of pool 2 standing on them, with the round hits that name a face.
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "render/gsys/gsys.h"
#include "render/models/model.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/screen.h"
#include "tools/datakit/sample.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/rounds/roundray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace scartest {

constexpr Fixed16 U = 65536;

// A model through the cache, bound to its class's pose callbacks as the item set-up binds it.
inline ModelRecord* loadBound(const char* name)
{
    int32_t loaded = 0;
    ModelRecord* m = model_Load(name, &loaded);
    if (m)
        pose_BindModel(m);
    return m;
}

class Buildings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        math_InitSinTable();
        ASSERT_EQ(dcb_AllocPools(), 0);
        SampleSet set;
        sample_Models(set);
        sample_Marks(set);
        for (const SampleFile& f : set)
            folder.write(f.name, f.bytes);
        ASSERT_TRUE(dev.start(64, 64)) << "no graphics device";
        gsys_Init(1000.0f);
        model_Init(7);
        house = load("eurhr2");
        ASSERT_NE(house, nullptr);
        houseDef.type = ITEM_BUILDING;
        sky_WaterLevel = 0;
        obj_WorldUpdateCounter = 0;
        scar_Init();
        scar_PostResetCB();
    }
    void TearDown() override
    {
        scar_Clear();
        scar_PreResetCB();
        for (int32_t i = 0; i < dcb_Pools.count[2]; ++i)
            dcb_Pools.pool[2][i] = dcb{};
        dcb_Pools.count[2] = 0;
        model_Shutdown();
        dev.stop();
        dcb_FreePools();
    }
    static ModelRecord* load(const char* name) { return loadBound(name); }
    // A building of pool 2 at (x, y) units, heading 0.
    dcb* place(int32_t slot, float x, float y, ModelRecord* model = nullptr)
    {
        dcb* o = &dcb_Pools.pool[2][slot];
        *o = dcb{};
        o->item = 1;
        o->itemDef = &houseDef;
        o->model = model ? model : house;
        o->radius = 6 * U;
        o->pos.pos = {Fixed16(x * U), Fixed16(y * U), 0};
        o->flags = DCB_STATIC;
        dcb_BuildMatrix(&o->matrix, o);
        if (dcb_Pools.count[2] < slot + 1)
            dcb_Pools.count[2] = slot + 1;
        return o;
    }
    // A hit on the first face of the model's collision node 0 whose normal is n (16384 = 1).
    RoundRay hitFacing(const ModelRecord* m, int16_t nx, int16_t ny, int16_t nz)
    {
        RoundRay r{};
        const CollisionPart* cp = m->header.collision;
        const CollisionNode& nd = cp->nodes[0];
        for (int32_t f = 0; f < nd.polygons.count; ++f) {
            const CollisionPolygon& p = cp->polygons[nd.polygons.first + f];
            const CollisionVector& n = cp->normals[nd.normals.first + p.normal];
            if (n.v[0] == nx && n.v[1] == ny && n.v[2] == nz) {
                r.hit = 1;
                r.hitNode = 0;
                r.hitFace = uint32_t(f);
                return r;
            }
        }
        ADD_FAILURE() << "no face with that normal";
        return r;
    }
    // Where the house's pane point lies for a house at (x, y): game x = drawing z, y = -drawing x.
    static GameVector paneOf(float x, float y) { return {Fixed16((x - 3.06f) * U), Fixed16(y * U), 2 * U}; }
    int32_t ringMarks() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < SCAR_RING; ++i)
            n += scar_Slot(i)->texture != nullptr && scar_Slot(i)->object != nullptr;
        return n;
    }
    static int32_t meshMarks(const dcb* o)
    {
        const ScarObjectInfo* info = scar_ObjectDecals(o);
        return info ? info->count : 0;
    }
    TempDir folder{"marks"};
    screentest::Device dev;
    ModelRecord* house = nullptr;
    ItemDef houseDef{};
};

} // namespace scartest
