/*
 * Turns round hits and blasts on world objects into marks, and draws the flat kind. scar_ApplyHit
 * offers a hit to the glass panes first and, when none breaks, leaves a big model-following mark
 * or a small flat one; blasts come in through scar_BreakGlassInRadius. Flat marks lie in a fixed
 * ring that points at objects and texture rows, so an object has to be taken off with
 * scar_RemoveObject before its record serves another. For a view, scar_CollectVisible has to run
 * before scar_Render, which draws the list it left. The kind and texture tables and the mesh
 * buffers kept here also serve the model-following marks.
 */
#include "terrain_fx/marks/scar.h"
#include "foundation/text/str.h"
#include "terrain_fx/marks/scar_internal.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "platform/crt.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_texture.h"
#include "render/models/model.h"
#include "render/world/render.h"
#include "render/world/render_vis.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/rounds/impact.h"
#include "world/rounds/roundray.h"
#include "world/view/view.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Columns are kind, first and last row in g_textures, and size in 16.16: 8192 is 0.125 units,
// 262144 is 4.0. Reordering g_textures means changing these ranges too. Kinds 5 and 6 have no row,
// so scar_FindKind returns nullptr for them.
constexpr ScarKind kKinds[SCAR_KINDS] = {
    {1, 0, 3, 8192},      {2, 4, 4, 262144},    {3, 5, 8, 249036},     {4, 9, 10, 170393},    {7, 11, 12, 498073},
    {8, 13, 14, 209715},  {9, 15, 16, 144179},  {10, 17, 18, 288358},  {11, 19, 20, 1310720}, {12, 21, 22, 838860},
    {13, 23, 23, 734003}, {14, 17, 18, 309329}, {15, 24, 25, 1101004}, {16, 24, 25, 922746},  {17, 26, 26, 262144},
};

// The row number is the texture index used by kKinds: kind 3 covers rows 5 to 8, brkglsa to
// brkglsd. scar_LoadTextures fills the pointers and the serial and walks on until it meets an
// empty name, so a nameless row has to close the table.
ScarTexture g_textures[SCAR_TEXTURES + 1] = {
    {"scorch1.tga", nullptr, nullptr, 0, 0},       {"scorch2.tga", nullptr, nullptr, 0, 0},
    {"scorch3.tga", nullptr, nullptr, 0, 0},       {"scorch4.tga", nullptr, nullptr, 0, 0},
    {"bigscar.tga", nullptr, nullptr, 0x80000, 0}, {"brkglsa.tga", nullptr, nullptr, 0x40000, 0},
    {"brkglsb.tga", nullptr, nullptr, 0x40000, 0}, {"brkglsc.tga", nullptr, nullptr, 0x40000, 0},
    {"brkglsd.tga", nullptr, nullptr, 0x40000, 0}, {"eurgls1.tga", nullptr, nullptr, 0x40000, 0},
    {"eurgls2.tga", nullptr, nullptr, 0x40000, 0}, {"cglas1a.tga", nullptr, nullptr, 0x40000, 0},
    {"cglas1b.tga", nullptr, nullptr, 0x40000, 0}, {"cglas2a.tga", nullptr, nullptr, 0x40000, 0},
    {"cglas2b.tga", nullptr, nullptr, 0x40000, 0}, {"atgls1a.tga", nullptr, nullptr, 0x40000, 0},
    {"atgls1b.tga", nullptr, nullptr, 0x40000, 0}, {"atgls2a.tga", nullptr, nullptr, 0x40000, 0},
    {"atgls2b.tga", nullptr, nullptr, 0x40000, 0}, {"atgls3a.tga", nullptr, nullptr, 0x40000, 0},
    {"atgls3b.tga", nullptr, nullptr, 0x40000, 0}, {"atgls4a.tga", nullptr, nullptr, 0x40000, 0},
    {"atgls4b.tga", nullptr, nullptr, 0x40000, 0}, {"cglwd1.tga", nullptr, nullptr, 0x40000, 0},
    {"atgls5a.tga", nullptr, nullptr, 0x40000, 0}, {"atgls5b.tga", nullptr, nullptr, 0x40000, 0},
    {"atgls6a.tga", nullptr, nullptr, 0x40000, 0}, {"", nullptr, nullptr, 0, 0},
};

#define SCAR_FX                                                                                                        \
    {                                                                                                                  \
        "Effect_BldGlassExp", "Effect_BldPaperExp", "Effect_BldFireExp", "Effect_BldDustExp"                           \
    }
#define SCAR_PANE(cls, point, model, kind, reach)                                                                      \
    {                                                                                                                  \
        cls, point, model, SCAR_FX, kind, Fixed16(reach * 65536), 1, 1                                                 \
    }
// A row applies only when glass class and model both match, because the same class differs between
// models: GLASS3 is kind 16 with reach 4.0 on atrm2a, but kind 11 with reach 8.0 on atrm1a. The
// reach counts for round hits; a blast brings its own.
const GlassPane kPanes[SCAR_PANES] = {
    SCAR_PANE("GLASS1", "GLASS", "eurhr2", 3, 2.0),      SCAR_PANE("GLASS1", "GLASS", "eurhr2a", 3, 2.0),
    SCAR_PANE("GLASS1", "GLASS", "eurhr2b", 3, 2.0),     SCAR_PANE("GLASS2", "GLASS02", "eurhr1", 4, 2.0),
    SCAR_PANE("GLASS2", "GLASS02", "eurhr1b", 4, 2.0),   SCAR_PANE("GLASS2", "GLASS02", "eurhr1c", 4, 2.0),
    SCAR_PANE("GLASS2", "GLASS02", "eurhr3", 4, 2.0),    SCAR_PANE("GLASS2", "GLASS02", "eurhr3b", 4, 2.0),
    SCAR_PANE("GLASS2", "GLASS02", "eurhr3c", 4, 2.0),   SCAR_PANE("GLASS1", "GLASS1", "atrm2a", 9, 0.5),
    SCAR_PANE("GLASS2", "GLASS2", "atrm2a", 14, 1.0),    SCAR_PANE("GLASS3", "GLASS3", "atrm2a", 16, 4.0),
    SCAR_PANE("GLASS1", "GLASS1", "atrm2b", 9, 0.5),     SCAR_PANE("GLASS2", "GLASS2", "atrm2b", 14, 1.0),
    SCAR_PANE("GLASS3", "GLASS3", "atrm2b", 15, 4.0),    SCAR_PANE("GLASS1", "GLASS1", "atrm2c", 9, 0.5),
    SCAR_PANE("GLASS2", "GLASS2", "atrm2c", 14, 1.0),    SCAR_PANE("GLASS3", "GLASS3", "atrm2c", 15, 4.0),
    SCAR_PANE("GLASS1", "GLASS1", "ctrblda", 7, 2.0),    SCAR_PANE("GLASS2", "GLASS2", "ctrblda", 8, 1.0),
    SCAR_PANE("GLASS1", "GLASS1", "ctrbldb", 7, 2.0),    SCAR_PANE("GLASS2", "GLASS2", "ctrbldb", 8, 1.0),
    SCAR_PANE("GLASS1", "GLASS01", "airtowr1", 13, 2.0), SCAR_PANE("GLASS1", "GLASS1", "atrm1a", 9, 0.5),
    SCAR_PANE("GLASS2", "GLASS2", "atrm1a", 10, 1.0),    SCAR_PANE("GLASS3", "GLASS3", "atrm1a", 11, 8.0),
    SCAR_PANE("GLASS4", "GLASS4", "atrm1a", 12, 2.0),    SCAR_PANE("GLASS1", "GLASS1", "atrm1b", 9, 0.5),
    SCAR_PANE("GLASS2", "GLASS2", "atrm1b", 10, 1.0),    SCAR_PANE("GLASS3", "GLASS3", "atrm1b", 11, 8.0),
    SCAR_PANE("GLASS4", "GLASS4", "atrm1b", 12, 2.0),    SCAR_PANE("GLASS1", "GLASS1", "atrm1c", 9, 0.5),
    SCAR_PANE("GLASS2", "GLASS2", "atrm1c", 10, 1.0),    SCAR_PANE("GLASS3", "GLASS3", "atrm1c", 11, 8.0),
    SCAR_PANE("GLASS4", "GLASS4", "atrm1c", 12, 2.0),
};
#undef SCAR_PANE
#undef SCAR_FX

struct ScarEffect {
    const char* name;
    float chance;
};
// Chance that a breaking pane spawns the effect, found by name without regard to case. An effect
// name that is not listed here is spawned without a roll.
constexpr ScarEffect kEffects[] = {{"Effect_BldGlassExp", 1.0f},
                                   {"Effect_BldPaperExp", 0.1f},
                                   {"Effect_BldFireExp", 0.2f},
                                   {"Effect_BldDustExp", 0.33f}};

// A slot counts as a mark only while both its texture and its object are set, so zeroed memory is
// a ring of free slots. g_next is the slot to be written next, which in a full ring is the oldest
// mark.
ScarDecal g_ring[SCAR_RING];
int32_t g_next = 0;
// Pointers into g_ring, not copies. A slot enters at most once per collection, so SCAR_RING
// entries are enough.
const ScarDecal* g_visible[SCAR_RING];
int32_t g_visibleCount = 0;

GDynamicVB g_flatVB, g_meshVB; // static objects: nothing happens at program exit
GDynamicIB g_flatIB, g_meshIB;

// Three position floats, the colour and two texture coordinates: 12 + 4 + 8 = 24 bytes. The layout
// belongs to the format code 0x142 given to g_flatVB.Create and SetVertexShader, so all three have
// to change together.
struct FlatVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(FlatVertex) == 24, "flat mark vertex is 24 bytes");

constexpr uint32_t kMarkColour = 0xFF7F7F7Fu;

// The product is formed in 64 bits because two 16.16 values overflow 32: 0.5 times 4.0 is 32768 *
// 262144, which shifted down by 16 gives 131072, or 2.0.
Fixed16 mul16(Fixed16 a, Fixed16 b) { return static_cast<Fixed16>((int64_t(a) * b) >> 16); }

// Changes axes as well as scale: game (x, y, z) becomes drawing (-y, z, x), so (1.0, 2.0, 3.0) in
// 16.16 comes out as (-2, 3, 1) in floats.
void toDrawing(float out[3], const Fixed16 v[3])
{
    out[0] = -float(v[1]) / 65536.0f;
    out[1] = float(v[2]) / 65536.0f;
    out[2] = float(v[0]) / 65536.0f;
}

// Compares the model name up to its first dot. The length test is what keeps "eurhr2" from
// matching "eurhr2a", since the text comparison covers only the first n characters.
bool sameStem(const char* modelName, const char* paneModel)
{
    size_t n = 0;
    while (modelName[n] && modelName[n] != '.')
        ++n;
    return std::strlen(paneModel) == n && str_CompareNoCaseN(modelName, paneModel, n) == 0;
}

void spawnPaneEffects(const GlassPane& row, const GameVector& at, const GameVector& dir)
{
    SpawnRecord r{};
    r.flags = 2;
    r.pos = at;
    r.dir = dir;
    for (const char* name : row.effects) {
        if (!name[0])
            continue;
        for (const ScarEffect& e : kEffects)
            if (str_CompareNoCase(e.name, name) == 0) {
                plat_SRand(uint32_t(plat_Rand()));
                // The limit is the chance in percent. For Effect_BldPaperExp it is 10, so
                // remainders 11 to 99 skip the effect; for Effect_BldGlassExp it is 100, which a
                // remainder of 100 cannot exceed.
                if (plat_Rand() % 100 > int32_t(e.chance * 100.0f))
                    goto skip;
                break;
            }
        r.name = name;
        part_SpawnEffect(&r, 0);
    skip:;
    }
}

// The world point of every model point of that name whose pane the test
// accepts; the count of panes broken.
template <class Hits>
int32_t breakPanes(const char* glassClass, dcb* object, const GameMatrix& world, Hits hits, const RoundRay* hit,
                   const GameVector& hitPoint, int32_t kind, bool blast)
{
    // The shown model decides, so a husk is looked up under the name of its husk model and not
    // that of the intact building.
    const ModelRecord* model = scar_ShownModel(object);
    if (!model)
        return 0;
    int32_t broken = 0;
    for (const GlassPane& row : kPanes) {
        if (str_CompareNoCase(row.glassClass, glassClass) != 0 || !sameStem(model->name, row.model))
            continue;
        // A row whose kind is unknown could not leave a mark. A round's own kind has to be in the
        // table as well; a blast passes kind 0, which is not in it, and is therefore exempt.
        if (!scar_FindKind(row.kind) || (!blast && !scar_FindKind(kind)))
            continue;
        const ModelPoint* points = model->header.points;
        for (int32_t i = 0; points && i < model->header.pointCount; ++i) {
            if (str_CompareNoCase(points[i].name, row.point) != 0)
                continue;
            const GameVector local{points[i].pos[0], points[i].pos[1], points[i].pos[2]};
            GameVector p;
            math_TransformVector(&world, &local, &p);
            if (!hits(row, p))
                continue;
            const GameVector at = row.onPoint ? p : hitPoint;
            // For a blast, a pane already marked at exactly this point is passed over entirely: no
            // count, no new mark, no effects.
            if (blast && scar_HasMeshDecalAt(object, at))
                continue;
            // Counted before the mark is tried. A round into a pane that is already broken gets no
            // second mark, but still counts, and so keeps scar_ApplyHit from putting a flat mark
            // where the glass was.
            ++broken;
            int32_t made = 1;
            if (row.followsModel)
                made = scar_AddMeshDecal(object, blast ? nullptr : hit, at.x, at.y, at.z, row.kind, 0);
            else if (!blast)
                made = scar_AddDecal(object, hit, at.x, at.y, at.z, row.kind, 1);
            else
                made = 0; // a flat mark needs the hit face, which a blast does not have
            // Effects follow only a new mark, so hitting the same broken pane again throws no more
            // debris.
            if (!made)
                continue;
            // The point's direction is rotated only; adding the object's position, as for the
            // point itself, would spoil it.
            const GameVector d{points[i].dir[0], points[i].dir[1], points[i].dir[2]};
            GameVector wd;
            math_RotateVector(&world, &d, &wd);
            spawnPaneEffects(row, at, wd);
        }
    }
    return broken;
}

} // namespace

// ---- shared with the model-following marks ----

const ModelRecord* scar_ShownModel(const dcb* o)
{
    if (!o)
        return nullptr;
    // A husk flag without a husk model falls through to the ordinary model, and dcb_GetModel is
    // asked only when the object holds none itself.
    if ((o->flags & DCB_HUSK) && o->huskModel)
        return o->huskModel;
    return o->model ? o->model : dcb_GetModel(o);
}

// Callers treat nullptr as "cannot be drawn now". The order of the tests matters: ghw_IsMaterial
// has to accept the pointer before the serial behind it is read, and the serial then tells a later
// material at the same address from the one made for this texture.
GMaterial* scar_MaterialOf(const ScarTexture* t)
{
    // The library frees its materials with its device: only a live one of the same serial is the texture's.
    if (!t || !t->material || !ghw_IsMaterial(t->material) || t->material->res.serial != t->materialSerial)
        return nullptr;
    return t->material;
}

const ScarTexture* scar_PickTexture(const ScarKind* k)
{
    if (!k || k->first < 0 || k->last >= SCAR_TEXTURES || k->last < k->first)
        return nullptr;
    // Both ends belong to the range. Kind 1 covers rows 0 to 3, so n is 4 and the pick is 0 +
    // random % 4; kind 2 has the single row 4 and uses up no random number.
    const int32_t n = k->last - k->first + 1;
    return &g_textures[n == 1 ? k->first : k->first + plat_Rand() % n];
}

const CollisionPolygon* scar_HitFace(const ModelRecord* model, const RoundRay* hit, int32_t* node)
{
    const CollisionPart* cp = model ? model->header.collision : nullptr;
    if (!cp || !hit || hit->hitNode >= uint32_t(cp->nodeCount))
        return nullptr;
    // hitFace counts within its node, so the node's first polygon is added to reach the model's
    // list: with first 40, face 3 is polygon 43. The node is handed out only on success.
    const CollisionNode& nd = cp->nodes[hit->hitNode];
    if (hit->hitFace >= uint32_t(nd.polygons.count) || nd.polygons.first < 0 ||
        nd.polygons.first + nd.polygons.count > cp->polygonCount)
        return nullptr;
    *node = int32_t(hit->hitNode);
    return &cp->polygons[nd.polygons.first + int32_t(hit->hitFace)];
}

// ---- tables ----

const ScarKind* scar_FindKind(int32_t kind)
{
    // Higher bits may carry other things and are ignored here: 0x102 finds the row of kind 2.
    const int32_t k = kind & 0xFF;
    for (const ScarKind& r : kKinds)
        if (r.kind == k)
            return &r;
    return nullptr;
}

const ScarTexture* scar_Texture(int32_t index)
{
    return index >= 0 && index < SCAR_TEXTURES ? &g_textures[index] : nullptr;
}
const GlassPane* scar_Pane(int32_t index) { return index >= 0 && index < SCAR_PANES ? &kPanes[index] : nullptr; }

// ---- mission life ----

void scar_Init()
{
    std::memset(g_ring, 0, sizeof g_ring);
    g_next = 0;
    g_visibleCount = 0;
    scar_ResetHeap();
}

void scar_Clear()
{
    // Same emptying of the ring as in scar_Init, but scar_EmptyHeap does not make a heap where
    // none was made before.
    std::memset(g_ring, 0, sizeof g_ring);
    g_next = 0;
    g_visibleCount = 0;
    scar_EmptyHeap();
}

void scar_LoadTextures()
{
    for (ScarTexture* t = g_textures; t->name[0]; ++t) {
        // A texture that fails to load leaves material null and serial 0. Marks may still use the
        // row; scar_MaterialOf then gives nullptr and they are not drawn.
        t->texture = gsys_LoadTextureAlphaMap(t->name, nullptr, 0, t->loadFlags | 1);
        t->material = t->texture && Ghw.CreateMaterial ? Ghw.CreateMaterial(t->texture, 0x20651) : nullptr;
        t->materialSerial = t->material ? t->material->res.serial : 0;
    }
}

void scar_PostResetCB()
{
    // Only missing buffers are made, so a repeated call leaves existing ones alone. The format
    // codes and vertex sizes here have to agree with those the two drawing functions set.
    if (!g_flatVB.buffer())
        g_flatVB.Create(0x142, sizeof(FlatVertex), SCAR_FLAT_VERTICES);
    if (!g_flatIB.buffer())
        g_flatIB.Create(SCAR_FLAT_INDICES);
    if (!g_meshVB.buffer())
        g_meshVB.Create(0x252, 44, SCAR_MESH_VERTICES);
    if (!g_meshIB.buffer())
        g_meshIB.Create(SCAR_MESH_INDICES);
}

void scar_PreResetCB()
{
    g_flatVB.Release();
    g_flatIB.Release();
    g_meshVB.Release();
    g_meshIB.Release();
}

void scar_MarkDirty()
{
    g_flatVB.SetDiscardNext();
    g_flatIB.SetDiscardNext();
    g_meshVB.SetDiscardNext();
    g_meshIB.SetDiscardNext();
}

// ---- hits ----

void scar_ApplyHit(dcb* object, const RoundRay* hit, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind)
{
    if (!object || !hit || (object->flags & DCB_INACTIVE) || kind == 0)
        return;
    // Classes are tried in order, and the first one with a broken pane ends the hit, so one hit
    // breaks panes of a single class at most and leaves no further mark.
    for (const char* cls : {"GLASS1", "GLASS2", "GLASS3", "GLASS4"})
        if (scar_HitGlass(cls, object, hit, x, y, z, kind) > 0)
            return;
    // Only kind 2 copies model triangles here, with the full size as test box. Every other kind
    // leaves the small flat mark of kind 1, whatever its own row says.
    if ((kind & 0xFF) == 2)
        scar_AddMeshDecal(object, hit, x, y, z, 2, 1);
    else
        scar_AddDecal(object, hit, x, y, z, 1, 1);
}

int32_t scar_HitGlass(const char* glassClass, dcb* object, const RoundRay* hit, Fixed16 x, Fixed16 y, Fixed16 z,
                      int32_t kind)
{
    if (!glassClass || !object || !scar_ShownModel(object))
        return 0;
    GameMatrix world;
    dcb_BuildMatrix(&world, object);
    const GameVector h{x, y, z};
    // A box test around the pane's point, each axis by itself: with reach 2.0 a hit 1.9 away on
    // all three axes still counts. The differences are taken in 64 bits so that distant
    // coordinates cannot overflow.
    auto within = [&](const GlassPane& row, const GameVector& p) {
        return std::llabs(int64_t(h.x) - p.x) <= row.reach && std::llabs(int64_t(h.y) - p.y) <= row.reach &&
            std::llabs(int64_t(h.z) - p.z) <= row.reach;
    };
    return breakPanes(glassClass, object, world, within, hit, h, kind, false);
}

void scar_BreakGlassInRadius(dcb* object, const ImpactEvent* event, Fixed16 reach, const char* glassClass)
{
    if (!object || !event || !glassClass || !object->itemDef || object->itemDef->type != 5)
        return;
    // A static building keeps the matrix it was placed with.
    GameMatrix world = object->matrix;
    if (!(object->flags & DCB_STATIC))
        dcb_BuildMatrix(&world, object);
    const GameVector b = event->point;
    // A true distance, unlike the box used for rounds. Doubles are needed since 2.0 units is
    // 131072 in 16.16 and its square already exceeds 17 billion.
    auto within = [&](const GlassPane&, const GameVector& p) {
        const double dx = double(p.x) - b.x, dy = double(p.y) - b.y, dz = double(p.z) - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz) <= double(reach);
    };
    breakPanes(glassClass, object, world, within, nullptr, b, 0, true);
}

int32_t scar_AddDecal(dcb* object, const RoundRay* hit, Fixed16 x, Fixed16 y, Fixed16 z, int32_t kind, int32_t turn)
{
    // Refuses anything outside object pool 2 and any point at or below the water level.
    if (!object || dcb_PoolOf(object) != 2 || z <= sky_WaterLevel)
        return 0;
    const ModelRecord* model = scar_ShownModel(object);
    if (!model || !model->header.collision || !model->header.parts[0] || !model->header.firstClassFn)
        return 0;
    int32_t node = 0;
    const CollisionPolygon* face = scar_HitFace(model, hit, &node);
    if (!face || (face->flags & 0x400))
        return 0;
    const CollisionPart* cp = model->header.collision;
    const CollisionNode& nd = cp->nodes[node];
    // The face's normal index is also relative to its node. It is checked against the node's own
    // range and the model's list before use.
    const int32_t ni = nd.normals.first + face->normal;
    if (face->normal < 0 || face->normal >= nd.normals.count || ni < 0 || ni >= cp->normalCount)
        return 0;
    // Static because of its size, which makes this function unfit for re-entry or a second thread.
    static RayNode nodes[RAY_MAX_NODES];
    const int32_t count = ray_NodeMatrices(object, model, nodes);
    if (node >= count)
        return 0;
    const CollisionVector& cn = cp->normals[ni];
    // Times 4 brings the stored normal to 16.16: 16384 becomes 65536, which is 1.0. The hit node's
    // matrix then turns it, so a mark on a turned part lies flat on that part.
    const GameVector local{cn.v[0] * 4, cn.v[1] * 4, cn.v[2] * 4};
    GameVector n;
    math_RotateVector(&nodes[node].matrix, &local, &n);
    // Builds an edge direction at right angles to the normal by swapping two of its components,
    // negating one and zeroing a third that is no larger than the others. A normal straight up,
    // (0, 0, 65536), takes the last branch and gives t = (0, -65536, 0), so T is (0, 65536, 0).
    // Ties fall to the last branch as well, and t comes out nonzero for any nonzero normal.
    const int64_t ax = std::llabs(n.x), ay = std::llabs(n.y), az = std::llabs(n.z);
    GameVector t;
    if (ay < ax && az < ax)
        t = az < ay ? GameVector{n.y, -n.x, 0} : GameVector{n.z, 0, -n.x};
    else if (ax < ay && az < ay)
        t = az < ax ? GameVector{-n.y, n.x, 0} : GameVector{0, n.z, -n.y};
    else
        t = ay < ax ? GameVector{-n.z, 0, n.x} : GameVector{0, -n.z, n.y};
    if (t.x || t.y || t.z)
        math_NormalizeFixed(&t.x, &t.y, &t.z);
    GameVector b;
    math_CrossFixed(&b, &n, &t);
    GameVector T{-t.x, -t.y, -t.z};
    if (turn) {
        const BinAngle a = BinAngle(plat_Rand()) * 65536u;
        Fixed22 s, c;
        math_SinCos(a, &s, &c);
        // Both results need the unturned directions, hence the copies. T becomes T*c - b*s and b
        // becomes b*c + T*s, which keeps them at right angles; the shift by 22 takes off the scale
        // of sine and cosine.
        const GameVector T0 = T, B0 = b;
        auto rot = [&](Fixed16 p, Fixed16 q, Fixed22 cc, Fixed22 ss, int sign) {
            return static_cast<Fixed16>((int64_t(p) * cc + sign * int64_t(q) * ss) >> 22);
        };
        T = {rot(T0.x, B0.x, c, s, -1), rot(T0.y, B0.y, c, s, -1), rot(T0.z, B0.z, c, s, -1)};
        b = {rot(B0.x, T0.x, c, s, 1), rot(B0.y, T0.y, c, s, 1), rot(B0.z, T0.z, c, s, 1)};
    }
    const ScarKind* k = scar_FindKind(kind);
    ScarDecal& d = g_ring[g_next];
    d = ScarDecal{};
    d.n[0] = n.x, d.n[1] = n.y, d.n[2] = n.z;
    d.t[0] = T.x, d.t[1] = T.y, d.t[2] = T.z;
    d.b[0] = b.x, d.b[1] = b.y, d.b[2] = b.z;
    d.pos = {x, y, z};
    d.object = object;
    d.texture = scar_PickTexture(k);
    d.size = k ? k->size : 0;
    if (!d.texture)
        return 0; // the slot stays free and is overwritten by the next mark
    // Advances only after a mark is complete; slot 1023 is followed by slot 0.
    g_next = (g_next + 1) % SCAR_RING;
    return 1;
}

int32_t scar_RemoveObject(dcb* object)
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (ScarDecal& d : g_ring)
        if (d.object == object) {
            d.object = nullptr;
            ++n;
        }
    // The visible list points into the ring, so entries of the removed object go too. The last
    // entry moves into the gap and i steps back, so that the moved one is tested as well.
    for (int32_t i = 0; i < g_visibleCount; ++i)
        if (g_visible[i]->object == nullptr)
            g_visible[i] = g_visible[--g_visibleCount], --i;
    scar_FreeObjectDecals(object);
    return n;
}

// A zero vector gives zeros and length 0 instead of a division by zero. in and out may be the same
// array, since the length is known before the first write.
float scar_Normalize(const float in[3], float out[3])
{
    float len = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    float k = len > 0 ? 1.0f / len : 0.0f;
    out[0] = in[0] * k;
    out[1] = in[1] * k;
    out[2] = in[2] * k;
    return len;
}

namespace {

// An object that carries area tags is seen only while the area of one of them
// is: its cell's bit in the renderer's visible cells of its building.
bool areaSeen(const dcb* o)
{
    bool tagged = false;
    for (uint32_t tag : o->contact) {
        if (!tag)
            continue;
        tagged = true;
        // Bits 12 to 16 hold the cell and the bits from 20 up the building: tag 0x00305000 means
        // cell 5 of building 3. Cells 28 to 31 never count as seen.
        const uint32_t cell = (tag >> 12) & 31;
        if (cell < 28 && (render_CellMask(int32_t(tag >> 20)) & (1u << cell)))
            return true;
    }
    return !tagged;
}

} // namespace

void scar_CollectVisible(ViewRecord* view)
{
    g_visibleCount = 0;
    if (!view)
        return;
    const int64_t D = sky_FogDistance;
    for (const ScarDecal& d : g_ring) {
        if (!d.texture || !d.object)
            continue;
        // The fog distance plus the mark's half side, so a mark whose centre lies just past the
        // fog is kept. The cheap x and y tests come before the area lookup and the transform into
        // the view.
        const int64_t reach = D + d.size;
        if (std::llabs(int64_t(d.pos.x) - view->pos.x) > reach || std::llabs(int64_t(d.pos.y) - view->pos.y) > reach)
            continue;
        if (!areaSeen(d.object))
            continue;
        GameVector v;
        math_TransformVector(&view->toView, &d.pos, &v);
        if (std::llabs(v.x) >= reach || view_CullSphere(view, &v, d.size) == VIEW_OUTSIDE)
            continue;
        g_visible[g_visibleCount++] = &d;
    }
}

void scar_Render()
{
    GpuDevice* dev = ghw_GetDevice();
    if (g_visibleCount == 0 || !dev || !g_flatVB.buffer() || !g_flatIB.buffer())
        return;
    render_SetLights();
    GpuMatrix identity;
    gpu_MatrixIdentity(&identity);
    dev->SetTransform(GPU_TS_WORLD, &identity);
    dev->SetRenderState(GPU_RS_LIGHTING, 0);
    dev->SetVertexShader(0x142);
    // Each pass of the loop locks what is left of the buffers, fills it with marks of one material
    // and draws them. taken records the marks dealt with, so a material that needs several locks
    // goes on where it stopped.
    bool taken[SCAR_RING] = {};
    int32_t left = g_visibleCount;
    while (left > 0) {
        uint32_t nv = 0, vs = 0, ni = 0, is = 0;
        void *vp = nullptr, *ip = nullptr;
        if (g_flatVB.LockRemaining(&nv, &vs, &vp) != 0)
            break;
        if (g_flatIB.LockRemaining(&ni, &is, &ip) != 0) {
            // The vertex lock is already held here and has to be given back with nothing used.
            g_flatVB.UnlockUsed(0);
            break;
        }
        FlatVertex* v = static_cast<FlatVertex*>(vp);
        uint16_t* idx = static_cast<uint16_t*>(ip);
        const ScarTexture* batch = nullptr;
        uint32_t usedV = 0, usedI = 0;
        bool full = false;
        for (int32_t i = 0; i < g_visibleCount; ++i) {
            if (taken[i])
                continue;
            const ScarDecal& d = *g_visible[i];
            if (!batch)
                batch = d.texture;
            if (scar_MaterialOf(d.texture) != scar_MaterialOf(batch))
                continue;
            // A square takes 4 vertices and 6 indices. Of a whole buffer, 1000 vertices hold 250
            // squares while 2100 indices would do for 350, so vertices run out first; 300 marks of
            // one material take two passes.
            if (nv - usedV < 4 || ni - usedI < 6) {
                full = true;
                break;
            }
            float p[3], t[3], b[3];
            const Fixed16 pp[3] = {d.pos.x, d.pos.y, d.pos.z};
            // The edge directions are unit length and size is half the side, so each corner is the
            // centre plus or minus one full t and one full b.
            const Fixed16 tt[3] = {mul16(d.t[0], d.size), mul16(d.t[1], d.size), mul16(d.t[2], d.size)};
            const Fixed16 bb[3] = {mul16(d.b[0], d.size), mul16(d.b[1], d.size), mul16(d.b[2], d.size)};
            toDrawing(p, pp);
            toDrawing(t, tt);
            toDrawing(b, bb);
            const float st[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            for (int c = 0; c < 4; ++c) {
                FlatVertex& o = v[usedV + uint32_t(c)];
                o.x = p[0] + st[c][0] * t[0] + st[c][1] * b[0];
                o.y = p[1] + st[c][0] * t[1] + st[c][1] * b[1];
                o.z = p[2] + st[c][0] * t[2] + st[c][1] * b[2];
                o.colour = kMarkColour;
                o.u = st[c][0] > 0 ? 1.0f : 0.0f;
                o.v = st[c][1] > 0 ? 1.0f : 0.0f;
            }
            // Both triangles share the edge from corner 1 to corner 2 and run the same way round,
            // so they face the same side.
            const uint16_t q[6] = {0, 1, 2, 1, 3, 2};
            for (int c = 0; c < 6; ++c)
                idx[usedI + uint32_t(c)] = uint16_t(usedV + q[c]);
            usedV += 4;
            usedI += 6;
            taken[i] = true;
            --left;
        }
        // A full lock is used up whole, so the next one starts over with a discard.
        if (full) {
            g_flatVB.Unlock();
            g_flatIB.Unlock();
        } else {
            g_flatVB.UnlockUsed(usedV);
            g_flatIB.UnlockUsed(usedI);
        }
        if (usedV == 0)
            break; // a lock too small for one square: nothing more fits this view
        GMaterial* material = scar_MaterialOf(batch);
        if (!material)
            continue; // its texture did not load: nothing to draw it with
        dev->SetStreamSource(0, g_flatVB.buffer(), sizeof(FlatVertex));
        // The indices written above count from the start of this lock; vs, where the lock began in
        // the vertex buffer, is passed as their base.
        dev->SetIndices(g_flatIB.buffer(), vs);
        Ghw.SelectMaterial(material, 0x100000);
        dev->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, usedV, is, usedI / 3);
    }
    dev->SetRenderState(GPU_RS_LIGHTING, 1);
}

// ---- what the module holds ----

const ScarDecal* scar_Slot(int32_t index) { return index >= 0 && index < SCAR_RING ? &g_ring[index] : nullptr; }
int32_t scar_NextSlot() { return g_next; }
int32_t scar_VisibleCount() { return g_visibleCount; }
GDynamicVB* scar_FlatVB() { return &g_flatVB; }
GDynamicIB* scar_FlatIB() { return &g_flatIB; }
GDynamicVB* scar_MeshVB() { return &g_meshVB; }
GDynamicIB* scar_MeshIB() { return &g_meshIB; }
