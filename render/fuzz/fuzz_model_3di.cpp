// The 3DI reader on any bytes: a model loads whole or is refused, never read
// past its file; what loads is freed completely, and its occluder planes and
// collision runs stay inside their arrays.
#include "foundation/memory/mem.h"
#include "render/models/model.h"
#include "render/models/model_occluder.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/sample.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    mem_Init();
    SampleSet set;
    sample_Models(set);
    std::vector<std::vector<uint8_t>> seeds;
    for (const SampleFile& f : set)
        if (f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".3di") == 0)
            seeds.push_back(f.bytes);
    fuzz_SeedCorpus(*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t count = 0, used = 0, gaps = 0;
    mem_GetStats(&count, &used, &gaps);
    ModelRecord rec{};
    if (model_ReadMemory(&rec, data, uint32_t(size)) == 0) {
        const ModelFileHeader& h = rec.header;
        const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float eye[3] = {3, 4, -5};
        float sil[MODEL_OCCLUDER_LIST][4], away[MODEL_OCCLUDER_LIST][4];
        for (int32_t i = 0; h.occluders && i < h.occluderCount; i++) {
            int32_t ns = 0, na = 0;
            model_GetOccluderPlanes(&h.occluders[i], id, eye, sil, &ns, away, &na);
        }
        // What movement reads: every polygon's vertices and normal through its node's runs.
        if (const CollisionPart* c = h.collision) {
            int64_t sum = 0;
            for (int32_t n = 0; n < c->nodeCount; n++) {
                const CollisionNode& node = c->nodes[n];
                for (int32_t p = 0; p < node.polygons.count; p++) {
                    const CollisionPolygon& poly = c->polygons[node.polygons.first + p];
                    for (int k = 0; k < 3; k++)
                        sum += c->vertices[node.vertices.first + poly.vertex[k]].v[0];
                    sum += c->normals[node.normals.first + poly.normal].v[3];
                }
            }
            if (sum == 0x7FFFFFFFFFFFll)
                std::abort(); // keeps the walk
        }
    }
    model_Free(&rec);
    uint32_t count2 = 0, used2 = 0;
    mem_GetStats(&count2, &used2, &gaps);
    if (count2 != count || used2 != used)
        std::abort(); // a block was left behind
    return 0;
}
