#pragma once
// The sample terrain for the terrain's drawing tests and benchmarks: its files
// written by the data kit into a folder, the definition read as the sample
// mission reads it, the maps, and the device objects; and a camera record.
#include <cstring>

#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "platform/gpu/gpu.h"
#include "terrain_fx/terrain/lod.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/sample.h"

inline TerrainView terrain_ViewFrom(float ex, float ey, float ez, float ax, float ay, float az, float far = 1400.0f)
{
    GpuVector3 eye{ex, ey, ez}, at{ax, ay, az}, up{0, 1, 0};
    GpuMatrix g;
    gpu_MatrixLookAtLH(&g, &eye, &at, &up);
    TerrainView v{};
    std::memcpy(v.view, g.m, sizeof v.view);
    v.eye[0] = ex;
    v.eye[1] = ey;
    v.eye[2] = ez;
    v.lodMultiplier = 1.0f;
    v.farDistance = far;
    v.detailPatches = 1;
    v.depthLimit = 100;
    return v;
}

// Writes the sample terrain into the folder and loads its definition and maps;
// false when the definition is refused or the maps did not load.
inline bool terrain_LoadSample(TempDir& folder)
{
    if (!mem_MainHeap()->base && mem_Init() != 0)
        return false;
    file_Init();
    math_InitSinTable();
    SampleSet set;
    sample_Terrain(set);
    for (const SampleFile& f : set)
        folder.write(f.name, f.bytes);
    polytrn_Free();
    polytrn_data = PolytrnData{};
    polytrn_data.terrainColor = 0x808080;
    const DkBmsMission mission = dkbms_Sample();
    if (polytrn_ReadDef(mission.terrain.c_str(), "", mission.mapImage.c_str()) != nullptr)
        return false;
    polytrn_LoadMaps(&polytrn_Def, 1);
    return polytrn_data.depth && polytrn_GetTree() && lod_HasLevel(1);
}

// Full detail, no baked shadows, the noise layer off (pictures must not depend
// on which mission start it is), the textures, tile targets and geometry buffers.
inline void terrain_MakeDeviceObjects()
{
    polytrn_SetDetail(1.0f, 0, 2);
    polytrn_SetNoise(0);
    polytrn_Init();
    polytrn_UpdateLighting(0x646440, 0x404064);
    polytrn_CreateTileTargets();
    polytrn_InitFoliage();
}

inline void terrain_FreeSample()
{
    polytrn_ReleaseFoliageBuffers();
    polytrn_FreeTileTargets();
    polytrn_FreeTextures();
    polytrn_Free();
    polytrn_SetNoise(1);
}
