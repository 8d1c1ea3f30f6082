// The tile texture cache: one cell of a shared atlas target per drawn patch,
// composed from the quadrant's colour map, the noise layer, the tile records,
// the scorches and the baked building shadows, reused by least-recent use.
// One atlas rather than 72 textures: the patches of a pass draw without a
// texture change, each with its cell's texture offset.
#include <algorithm>
#include <utility>

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model.h"
#include "render/world/gsys_draw.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

// Caches composed terrain tiles in the cells of one atlas target, keyed by level, packed position
// and row and column base. polytrn_BuildTileTexture finds or claims an entry and redraws its cell
// layer by layer, ending with object shadows, which polytrn_RenderObjectShadows has first drawn
// into a target of its own. polytrn_BindTileTexture only looks tiles up and points the texture
// transform at the right cell, so a tile has to be built before it is bound. The frame stamp, set
// by both, decides which entries may be reused, and the targets must exist before anything is
// built.
const TerrainView* polytrn_drawView;

namespace {

PolytrnData& T = polytrn_data;

// Stands in a free entry's bases; together with level -1 and the all-ones key it matches no real
// tile.
constexpr int32_t kNoBase = 0x12345678;

TileTexture g_tiles[polytrn_TileTextures];
GTarget* g_atlas; // every entry's target: cell k at column k % 9, row k / 9
GTarget* g_shadowTarget;
constexpr int kAtlasColumns = 9, kAtlasRows = polytrn_TileTextures / kAtlasColumns;
static_assert(kAtlasColumns * kAtlasRows == polytrn_TileTextures);
int g_noise = 1;
uint32_t g_builds;
GMaterial* g_boundPass; // the pass material selected by the last bind of this draw pass

void emptyEntry(TileTexture& t)
{
    t.level = -1;
    t.packed = 0xFFFFFFFFu;
    t.rowBase = t.columnBase = kNoBase;
    t.frame = 0;
}

// Runs during static initialisation: zeroed entries would otherwise match the tile at level 0,
// column 0, row 0 with zero bases.
[[maybe_unused]] const bool g_emptied = [] {
    for (TileTexture& t : g_tiles)
        emptyEntry(t);
    return true;
}();

int tileSide() { return T.tileTexSide > 0 ? T.tileTexSide : 128; }

// The cell's top left texel in the atlas.
void cellOrigin(int entry, int* x, int* y)
{
    *x = (entry % kAtlasColumns) * tileSide();
    *y = (entry / kAtlasColumns) * tileSide();
}

// A screen rectangle {x0, y0, x1, y1} moved into the cell.
void toCell(const float* r, int ox, int oy, float* out)
{
    // Screen rectangles are in pixels of the whole target; the viewport clips them but does not
    // shift them.
    out[0] = r[0] + (float)ox;
    out[1] = r[1] + (float)oy;
    out[2] = r[2] + (float)ox;
    out[3] = r[3] + (float)oy;
}

// White, or its half where the stages double the colour.
uint32_t layerWhite() { return gsys_Caps().fullRangeColour ? 0xFF808080u : 0xFFFFFFFFu; }

// Bit 31 marks a flat tile: all flat tiles collapse to one key and so share one entry. The
// all-ones key of a free entry has this bit too, so looking it up can never return a free entry.
void normalizeKey(int32_t* level, uint32_t* packed, int32_t* rowBase, int32_t* columnBase)
{
    if (*packed & 0x80000000u) {
        *level = 0;
        *packed = 0x80000000u;
        *rowBase = *columnBase = 0;
    }
}

void setMinFilter(uint32_t filter)
{
    if (GpuDevice* d = ghw_GetDevice())
        d->SetTextureStageState(0, GPU_TSS_MINFILTER, filter);
}

void setColourWrite(uint32_t mask)
{
    if (GpuDevice* d = ghw_GetDevice())
        d->SetRenderState(GPU_RS_COLORWRITEENABLE, mask);
}

void drawRecords(int side, int size, int32_t firstColumn, int32_t firstRow, int ox, int oy)
{
    if (!T.stripMaterial || !T.tiles || !T.tileCount)
        return;
    Ghw.SelectMaterial(T.stripMaterial, 0x700000);
    // Halving shifts all channels at once, and the mask removes bits that slid in from the channel
    // above: 0xFF8040 becomes 0x7F4020. This and the next condition can both apply, giving a
    // quarter.
    uint32_t colour = gsys_Caps().fullRangeColour ? ((T.terrainColor >> 1) & 0x7F7F7F) : T.terrainColor;
    if (!T.multiStream || !T.pixelShader)
        colour = (colour >> 1) & 0x7F7F7F;
    colour |= 0xFF000000u;
    // Pixels per world unit: a 128-pixel cell covering 256 units gives 0.5, so a 16-unit record is
    // 8 pixels wide.
    const float s = (float)side / (float)size;
    for (uint32_t k = 0; k < T.tileCount; ++k) {
        const TileRecord& r = T.tiles[k];
        // The record's square in units: columns x .. x + 16, rows -y .. -y + 16.
        int64_t x0 = (int64_t)r.x, row0 = -(int64_t)r.y;
        int64_t tx0 = (int64_t)firstColumn << 16, ty0 = (int64_t)firstRow << 16;
        int64_t tx1 = tx0 + ((int64_t)size << 16), ty1 = ty0 + ((int64_t)size << 16);
        // 64-bit arithmetic keeps edges near the limits of the world from wrapping. Records that
        // cross the tile's border are drawn whole and cut by the viewport.
        if (x0 > tx1 || row0 > ty1 || x0 + (16 << 16) < tx0 || row0 + (16 << 16) < ty0)
            continue;
        float sx = (float)(x0 - tx0) / 65536.0f * s, sy = (float)(row0 - ty0) / 65536.0f * s;
        const float local[4] = {sx, sy, sx + 16.0f * s, sy + 16.0f * s};
        float screen[4];
        toCell(local, ox, oy, screen);
        float u0, v0, du, dv;
        polytrn_GetTileCellUV(r.cell, &u0, &v0, &du, &dv);
        float atlas[4] = {u0, v0, u0 + du, v0 + dv};
        polytrn_DrawTileRecord(atlas, screen, colour, r.orient);
    }
}

void drawScorches(int side, int size, int32_t firstColumn, int32_t firstRow, int ox, int oy)
{
    int32_t n = 0;
    const TerrainScorch* list = polytrn_GetScorches(&n);
    const PolytrnMaterials& m = polytrn_GetMaterials();
    const float s = (float)side / (float)size;
    const int64_t left = (int64_t)firstColumn << 16, right = left + ((int64_t)size << 16);
    const int64_t top = -((int64_t)firstRow << 16), bottom = top - ((int64_t)size << 16);
    Ghw.SetDrawColor(layerWhite());
    for (int32_t k = 0; k < n; ++k) {
        const TerrainScorch& c = list[k];
        // Slots outside the table, or whose texture did not load, are skipped.
        if (c.slot < 0 || c.slot > 4 || !m.scorchMaterial[c.slot])
            continue;
        if (c.x0 > right || c.y0 > top || c.x1 < left || c.y1 < bottom)
            continue;
        Ghw.SelectMaterial(m.scorchMaterial[c.slot], 0x700000);
        float x0 = (float)(c.x0 - left) / 65536.0f * s, x1 = (float)(c.x1 - left) / 65536.0f * s;
        // Screen y grows downwards, so heights above the bottom edge are subtracted from the side.
        // With side 128, top -128 and size 256, a mark from y -200 to -192 covers pixels 36 up to
        // 32.
        float yLow = (float)side - (float)(c.y0 - bottom) / 65536.0f * s;
        float yHigh = (float)side - (float)(c.y1 - bottom) / 65536.0f * s;
        // The lower world y is the lower screen edge: v runs 0 there, as laid out.
        float tex[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        const float local[4] = {x0, yHigh, x1, yLow};
        float screen[4];
        toCell(local, ox, oy, screen);
        Ghw.DrawTexturedRect(tex, screen);
    }
}

} // namespace

void polytrn_CreateTileTargets()
{
    polytrn_FreeTileTargets();
    int side = tileSide();
    // No depth of its own: the layers of a tile are flat and drawn in order.
    g_atlas = ghw_CreateTargetEx(side * kAtlasColumns, side * kAtlasRows, 0);
    // Without a texture the target could be drawn into but never sampled, so it is dropped;
    // entries then have no target and polytrn_BuildTileTexture passes over them.
    if (g_atlas && !g_atlas->texture) {
        ghw_DestroyTarget(g_atlas);
        g_atlas = nullptr;
    }
    if (g_atlas && ghw_SelectTarget(g_atlas, 0xFFFF6060u, 1.0f) == 0)
        ghw_UnselectTarget(g_atlas);
    for (TileTexture& t : g_tiles) {
        emptyEntry(t);
        // Entries borrow the one atlas pointer; only g_atlas owns it.
        t.target = g_atlas;
    }
    int shadowSide = T.shadowTargetSide > 0 ? T.shadowTargetSide : 256;
    g_shadowTarget = ghw_CreateTarget(shadowSide, shadowSide);
}

void polytrn_FreeTileTargets()
{
    for (TileTexture& t : g_tiles) {
        t.target = nullptr;
        emptyEntry(t);
    }
    if (g_atlas)
        ghw_DestroyTarget(g_atlas);
    g_atlas = nullptr;
    if (g_shadowTarget)
        ghw_DestroyTarget(g_shadowTarget);
    g_shadowTarget = nullptr;
}

void polytrn_EmptyTileTextures()
{
    for (TileTexture& t : g_tiles)
        emptyEntry(t);
}

const TileTexture* polytrn_GetTileTextures() { return g_tiles; }

void polytrn_GetTileCell(int entry, int* x, int* y, int* side)
{
    cellOrigin(entry, x, y);
    *side = tileSide();
}

// Call it whenever other code has selected a material, or the next bind of the same pass would
// assume its material is still in place.
void polytrn_ForgetBoundMaterial() { g_boundPass = nullptr; }

uint32_t polytrn_GetTileBuilds() { return g_builds; }

int polytrn_GetNoise() { return g_noise; }

void polytrn_SetNoise(int on) { g_noise = on ? 1 : 0; }

int polytrn_FindTileTexture(int32_t level, uint32_t packed, int32_t rowBase, int32_t columnBase)
{
    normalizeKey(&level, &packed, &rowBase, &columnBase);
    for (int k = 0; k < polytrn_TileTextures; ++k) {
        const TileTexture& t = g_tiles[k];
        if (t.packed == packed && t.level == level && t.rowBase == rowBase && t.columnBase == columnBase)
            return k;
    }
    return -1;
}

void polytrn_BuildTileTexture(int32_t level, uint32_t packed, int32_t rowBase, int32_t columnBase)
{
    normalizeKey(&level, &packed, &rowBase, &columnBase);
    const uint32_t frame = polytrn_GetFrame();
    int hit = polytrn_FindTileTexture(level, packed, rowBase, columnBase);
    if (hit >= 0) {
        // Touching the stamp keeps the tile from being reused while it is still drawn.
        g_tiles[hit].frame = frame;
        return;
    }
    int pick = -1;
    // Starting at 1 means a used entry needs an age of at least 2: at frame 100, one stamped 98
    // may be taken and one stamped 99 may not. When all are busy the tile is not built and
    // polytrn_BindTileTexture uses the default material.
    int32_t oldest = 1;
    for (int k = 0; k < polytrn_TileTextures; ++k) {
        if (!g_tiles[k].target)
            continue;
        // An emptied entry is free; a used one only when not drawn in this or the last frame.
        int32_t age = g_tiles[k].packed == 0xFFFFFFFFu ? 0x7FFFFFFF : (int32_t)(frame - g_tiles[k].frame);
        // Strictly greater, so the first free entry wins. The unsigned difference above stays
        // right when the frame counter wraps.
        if (age > oldest) {
            oldest = age;
            pick = k;
        }
    }
    if (pick < 0)
        return;
    TileTexture& e = g_tiles[pick];
    e.level = level;
    e.packed = packed;
    e.rowBase = rowBase;
    e.columnBase = columnBase;
    e.frame = frame;
    ++g_builds;

    const int side = tileSide();
    const int size = 1024 >> (level & 7);
    const bool flat = (packed & 0x80000000u) != 0;
    const int32_t firstColumn = (int32_t)((packed >> 16) & 511) + columnBase;
    const int32_t firstRow = (int32_t)(packed & 511) + rowBase;
    // Done before the atlas is selected, because it draws into another target and unselects it at
    // the end.
    int shadows = polytrn_GetShadowMode() ? polytrn_RenderObjectShadows(level, packed, rowBase, columnBase) : 0;

    if (ghw_SelectTarget(e.target, GHW_TARGET_NOCLEAR, 0.99995f) != 0)
        return;
    // Only the entry's cell is drawn into (the viewport bounds the clear).
    int ox = 0, oy = 0;
    cellOrigin(pick, &ox, &oy);
    GpuDevice* dev = ghw_GetDevice();
    GpuViewport whole{};
    dev->GetViewport(&whole);
    GpuViewport cell = whole;
    cell.x = (uint32_t)ox;
    cell.y = (uint32_t)oy;
    cell.width = cell.height = (uint32_t)side;
    dev->SetViewport(&cell);
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, (packed & 0xFFFFFF) | 0xE000u | 0xFF000000u, 0.99995f, 0);
    Ghw.BeginScene();
    Ghw.SetDrawColor(0xFF808080u);
    Ghw.SetDrawDepth(0.5f);
    setColourWrite(0xF);
    const PolytrnMaterials& m = polytrn_GetMaterials();
    const float fullLocal[4] = {0.0f, 0.0f, (float)side, (float)side};
    float full[4];
    toCell(fullLocal, ox, oy, full);
    // The colour texture of the quadrant the tile's own samples lie in.
    int q = flat ? 0 : ((packed >> 16) & 0x200 ? 2 : 0) + (packed & 0x200 ? 1 : 0);
    if (m.tileBase[q]) {
        Ghw.SelectMaterial(m.tileBase[q], 0x1700000);
        // Bit 9 of column and row picks the quadrant, the low nine bits the place inside it: key
        // 0x02400080 gives quadrant 2, u 0.125 and v 0.25, and at level 2 the rectangle spans 0.5.
        float u = flat ? 0.0f : (float)((packed >> 16) & 511) / 512.0f,
              v = flat ? 0.0f : (float)(packed & 511) / 512.0f;
        float d = flat ? 0.0f : (float)size / 512.0f;
        float tex[4] = {u, v, u + d, v + d};
        Ghw.DrawTexturedRect(tex, full);
    }
    // The base layer has set alpha; the layers above change colour only.
    setColourWrite(0x7);
    // The half-pixel shift lines texels up with pixel centres, so the noise, made at the cell's
    // size, lands one texel per pixel.
    const float overLocal[4] = {-0.5f, -0.5f, (float)side - 0.5f, (float)side - 0.5f};
    float over[4];
    toCell(overLocal, ox, oy, over);
    const float unit[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (g_noise && m.noiseMaterial) {
        Ghw.SelectMaterial(m.noiseMaterial, 0x700000);
        setMinFilter(GPU_TEXF_POINT);
        Ghw.SetDrawColor(layerWhite());
        Ghw.DrawTexturedRect(unit, over);
    }
    drawRecords(side, size, firstColumn, firstRow, ox, oy);
    drawScorches(side, size, firstColumn, firstRow, ox, oy);
    if (shadows && m.shadowOverlay && g_shadowTarget) {
        setMinFilter(GPU_TEXF_LINEAR);
        Ghw.SelectMaterial(m.shadowOverlay, 0x700000);
        // Replaces the texture that came with the material, so it has to follow SelectMaterial.
        ghw_SetTargetTexture(g_shadowTarget, 0);
        Ghw.SetDrawColor(layerWhite());
        Ghw.DrawTexturedRect(unit, over);
    }
    setMinFilter(GPU_TEXF_LINEAR);
    setColourWrite(0xF);
    Ghw.EndScene();
    dev->SetViewport(&whole);
    ghw_UnselectTarget(e.target);
}

void polytrn_BindTileTexture(int32_t level, uint32_t packed, int32_t rowBase, int32_t columnBase, int32_t pass)
{
    const TerrainView* v = polytrn_drawView;
    if (v && v->untextured)
        return;
    const PolytrnMaterials& m = polytrn_GetMaterials();
    GMaterial* def = Ghw.GetDefaultMaterial ? Ghw.GetDefaultMaterial(1) : nullptr;
    GMaterial* mat = v && v->clipMode ? m.clipMaterial : pass == 1 ? m.pass[1] : pass == 2 ? m.pass[2] : m.pass[0];
    // Patch after patch of one pass selects the same materials: only the tile texture changes.
    if (!mat || mat != g_boundPass) {
        if (def)
            Ghw.SelectMaterial(def, 0);
        if (mat)
            Ghw.SelectMaterial(mat, 0);
        g_boundPass = mat;
    }
    int k = polytrn_FindTileTexture(level, packed, rowBase, columnBase);
    if (k >= 0 && g_tiles[k].target) {
        ghw_SetTargetTexture(g_tiles[k].target, 0);
        // The patch's 0..1 coordinates to its cell, from the first texel centre to the
        // last, so that no filtering reaches a neighbouring cell.
        const float side = (float)tileSide(), w = (float)g_atlas->width, h = (float)g_atlas->height;
        int ox = 0, oy = 0;
        cellOrigin(k, &ox, &oy);
        GpuMatrix cell{};
        // With side 128, an atlas 1152 wide and a cell at x 256, 0 maps to 256.5 / 1152 and 1 to
        // 383.5 / 1152.
        cell.m[0][0] = (side - 1.0f) / w;
        cell.m[1][1] = (side - 1.0f) / h;
        cell.m[2][0] = ((float)ox + 0.5f) / w;
        cell.m[2][1] = ((float)oy + 0.5f) / h;
        cell.m[2][2] = cell.m[3][3] = 1.0f;
        Ghw.SetTexCoordGen(0, 8, &cell);
        g_tiles[k].frame = polytrn_GetFrame();
    } else if (def) {
        // Not cached: the default material replaces the pass material, so the remembered one must
        // be forgotten.
        Ghw.SelectMaterial(def, 0);
        g_boundPass = nullptr;
    }
}

namespace {

// The model a building or decoration shows, when it casts a shadow at all.
const ModelRecord* shadowModel(const dcb& o)
{
    if (!o.item || (o.flags & DCB_INACTIVE))
        return nullptr;
    if (o.itemDef && ((o.itemDef->attrib & ATTR_NOSHADOW) || o.itemDef->huskParts))
        return nullptr;
    const ModelRecord* m = (o.flags & DCB_HUSK) ? o.huskModel : o.model;
    // Callers read parts[0] without checking it, so a model lacking it counts as no caster.
    return m && m->header.parts[0] ? m : nullptr;
}

// Whether a position +/- r (Fixed16) touches the tile's square, in 64-bit units.
bool touchesTile(const GameVector& p, int64_t r, int64_t left, int64_t top, int64_t size)
{
    const int64_t x = p.x, y = p.y;
    return x + r >= left && x - r <= left + size && y + r >= top - size && y - r <= top;
}

} // namespace

int polytrn_RenderObjectShadows(int32_t level, uint32_t packed, int32_t rowBase, int32_t columnBase)
{
    if (!g_shadowTarget || !dcb_Pools.pool[2])
        return 0;
    const int size = 1024 >> (level & 7);
    const int32_t firstColumn = (int32_t)((packed >> 16) & 511) + columnBase;
    const int32_t firstRow = (int32_t)(packed & 511) + rowBase;
    const int64_t left = (int64_t)firstColumn << 16, top = -((int64_t)firstRow << 16), span = (int64_t)size << 16;
    const int32_t count = std::clamp(dcb_Pools.count[2], 0, DCB_POOL_SIZE[2]);
    // Finds the first caster before selecting the target, so tiles without any cost no render
    // pass.
    int32_t first = -1;
    for (int32_t i = 0; i < count && first < 0; ++i) {
        const dcb& o = dcb_Pools.pool[2][i];
        const ModelRecord* m = shadowModel(o);
        if (m && touchesTile(o.pos.pos, m->header.radius, left, top, span))
            first = i;
    }
    if (first < 0)
        return 0;

    if (ghw_SelectTarget(g_shadowTarget, 0xFFFFFFFFu, 0.99995f) != 0)
        return 0;
    Ghw.BeginScene();
    setMinFilter(GPU_TEXF_POINT);
    Ghw.SetDrawColor(0xFF808080u);
    Ghw.SetDrawDepth(0.5f);
    GsysCamera camera;
    gsys_SaveCamera(&camera);
    float sun[3];
    gsys_GetSunDirF(sun);
    const float light[3] = {-sun[0], sun[1], -sun[2]};
    gsys_SetLightDirView(light, (float)size * 0.5f);
    SceneLights dark{};
    dark.emissiveFromMaterial = 1;
    gsys_SetLights(&dark);
    // Culling and camera are global state, changed for the models and restored before the closing
    // rectangle.
    const int32_t cull = ghw_GetCullReverse();
    ghw_SetCullReverse(0);

    // Placed relative to the tile's centre and to the ground under each object.
    const int64_t centreX = left + span / 2, centreY = top - span / 2;
    // Static, so this function must not be re-entered or run on two threads.
    static D3DMATRIX nodes[GSYS_MAX_NODES];
    for (int32_t i = first; i < count; ++i) {
        const dcb& o = dcb_Pools.pool[2][i];
        const ModelRecord* m = shadowModel(o);
        // The first caster already passed with its model's radius, so the test on the object's own
        // radius, which could give another answer, is not applied to it.
        if (!m || (i != first && !touchesTile(o.pos.pos, o.radius, left, top, span)))
            continue;
        const RenderPart* part = m->header.parts[0];
        GameMatrix g;
        dcb_BuildMatrix(&g, &o);
        D3DMATRIX world;
        math_GameToD3DMatrix(&world, &g);
        const float dx = (float)((int64_t)o.pos.pos.x - centreX) / 65536.0f;
        const float dy = (float)((int64_t)o.pos.pos.y - centreY) / 65536.0f;
        // Height above the ground below the object, which puts all objects on one flat plane.
        const float dz = (float)((int64_t)o.pos.pos.z - polytrn_GetHeightPoint(o.pos.pos.x, o.pos.pos.y)) / 65536.0f;
        // Game x goes to D3D z, y to negative x and height to y: an object 10 units along x, 5
        // along y and 2 above ground lands at (-5, 2, 10).
        world.m[3][0] = -dy;
        world.m[3][1] = dz;
        world.m[3][2] = dx;
        const int32_t n = std::clamp(part->groupCount, 0, (int32_t)GSYS_MAX_NODES);
        // Each group gets the same matrix, so the model is drawn as one rigid piece.
        for (int32_t k = 0; k < n; ++k)
            nodes[k] = world;
        gsys_PushCopy();
        gsys_DrawModel(part, nodes);
        gsys_PopState();
    }

    ghw_SetCullReverse(cull);
    gsys_RestoreCamera(&camera);
    const int side = g_shadowTarget->width;
    const float whole[4] = {0.0f, 0.0f, (float)side, (float)side};
    const float unit[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(6), 0x700000);
    Ghw.SetDrawColor(polytrn_GetShadowColour() | 0xFF000000u);
    // Drawn over the whole target, silhouettes included, in the shadow colour as the last step
    // before the target is read.
    Ghw.DrawTexturedRect(unit, whole);
    Ghw.EndScene();
    ghw_UnselectTarget(g_shadowTarget);
    return 1;
}

void polytrn_DrawTileRecord(const float* atlas, const float* screen, uint32_t colour, uint8_t flags)
{
    GhwScreenVertex v[4];
    const float xs[4] = {screen[0], screen[2], screen[0], screen[2]};
    const float ys[4] = {screen[1], screen[1], screen[3], screen[3]};
    float u[4] = {atlas[0], atlas[2], atlas[0], atlas[2]};
    float w[4] = {atlas[1], atlas[1], atlas[3], atlas[3]};
    // Bit 0 mirrors left to right, bit 1 top to bottom, and bit 2 turns the result, so mirroring
    // comes before turning.
    if (flags & 1) {
        std::swap(u[0], u[1]);
        std::swap(u[2], u[3]);
    }
    if (flags & 2) {
        std::swap(w[0], w[2]);
        std::swap(w[1], w[3]);
    }
    if (flags & 4) {
        // A quarter turn: 0 takes 1's coordinates, 1 takes 3's, 3 takes 2's, 2 takes 0's.
        float cu[4] = {u[1], u[3], u[0], u[2]}, cv[4] = {w[1], w[3], w[0], w[2]};
        for (int k = 0; k < 4; ++k) {
            u[k] = cu[k];
            w[k] = cv[k];
        }
    }
    float aw = T.stripWidth > 0 ? (float)T.stripWidth : 1.0f, ah = T.stripHeight > 0 ? (float)T.stripHeight : 1.0f;
    // Half a texel, 0.5 / 256 for a strip 256 wide, added to all four corners. Its sign depends on
    // whether corner 0 holds the lowest u; both neighbours are compared because after a quarter
    // turn u varies down the screen, not across.
    float du = (u[0] <= u[1] && u[0] <= u[2]) ? 0.5f / aw : -0.5f / aw;
    float dv = (w[0] <= w[1] && w[0] <= w[2]) ? 0.5f / ah : -0.5f / ah;
    for (int k = 0; k < 4; ++k)
        v[k] =
            GhwScreenVertex{xs[k], ys[k], 0.5f, 1.0f, colour, 0xFF000000u, u[k] + du, w[k] + dv, u[k] + du, w[k] + dv};
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, v, 4);
}
