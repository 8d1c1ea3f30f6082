// The particle system as the rest of the game sees it: effects by id or name,
// spawned, moved, stopped and killed through the one particle manager.
#include "terrain_fx/particles/part.h"

#include <cstring>
#include <string>
#include <vector>

#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/text/def.h"
#include "platform/files.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/models/model_point.h"
#include "render/world/render_vis.h"
#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/partdef.h"
#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

// Wraps one particle manager behind free functions that take game coordinates and turn them into
// D3D floats before an effect instance sees them. part_Init creates the manager and reads
// definitions from loose files, then from the archive; part_LoadStockEffects afterwards gives the
// stock names their ids. Ids index a table that grows on the first lookup of a name, so none may
// be kept past part_Shutdown. The spawn functions fill a SpawnRecord and meet in spawnRecord;
// part_Frame sets wind and light before stepping the manager, and part_Draw hands it the camera.
// Public functions test the manager for null, so they may run before part_Init or after
// part_Shutdown.
uint8_t part_Disabled = 0;
ParticleManager* part_Manager = nullptr;
// Kept equal to the size of g_effectTable: part_FindEffect raises it with each push, and part_Init
// and part_Shutdown reset both together. effectOf relies on this for its range check.
int32_t part_EffectCount = 0;
float part_Wind[3] = {1.0f, 0.0f, 0.0f};
// A diagonal of roughly unit length: three times 0.577 squared is about 0.999.
const float part_LightDir[3] = {-0.577f, -0.577f, 0.577f};
uint32_t part_DrawEnabled = 1;
float part_CameraForward[3] = {0.0f, 0.0f, 1.0f};

// Static storage starts these at 0, the "none" id, so a stock effect used before
// part_LoadStockEffects finds no definition by id.
EffectId Effect_AirExp, Effect_BigSplash, Effect_Bubble, Effect_BullVArmor, Effect_BullVCloth, Effect_BullVDirt,
    Effect_BullVFlesh, Effect_BullVFoliage, Effect_BullVGrass, Effect_BullVHDirt, Effect_BullVIce, Effect_BullVMetal,
    Effect_BullVMud, Effect_BullVSand, Effect_BullVSnow, Effect_BullVStone, Effect_BullVWood, Effect_Claymore,
    Effect_DirtExp, Effect_EjectBlast, Effect_EjectBlast2, Effect_Flame, Effect_GroundExp, Effect_PoolOfBlood,
    Effect_pover_bana, Effect_pover_cact, Effect_pover_cbls, Effect_pover_mrsh, Effect_pover_palm, Effect_pover_pine,
    Effect_pover_scrb, Effect_pover_spin, Effect_Shell_Attach, Effect_Shell_Down, Effect_Shell_Right, Effect_SmokeOrg,
    Effect_Smoke, Effect_SmkTrail, Effect_SmokePuff, Effect_Sploosh, Effect_TreeFoliageExp, Effect_TreeWoodExp,
    Effect_WaterExp, Effect_sboatwake, Effect_sboatwakef, Effect_snowmobilewake, Effect_DirtWake, Effect_WaterSplash,
    Effect_AirBoom, Effect_Boatexp_Bub2m, Effect_Boatexp_Bub2s, Effect_Boatexp_Bubm, Effect_Boatexp_Bubs,
    Effect_Boatexp_Lastbubm, Effect_Boatexp_Lastbubs, Effect_Boatexp_Oilm, Effect_Boatexp_Shockm, Effect_Boatexp_Shocks,
    Effect_DebrisExp, Effect_DebrisFlamel, Effect_DebrisFlamem, Effect_DebrisFlames, Effect_DebrisSmokel,
    Effect_DebrisSmokem, Effect_DebrisSmokes, Effect_DemoDust, Effect_DemoDustM, Effect_DemoDustS, Effect_GiantExp,
    Effect_ManFire, Effect_ManFires, Effect_MedSplash, Effect_LargeSplash, Effect_RwDust, Effect_RwWater, Effect_RwSnow,
    Effect_RwGrass, Effect_RwSand, Effect_ShipSmoke, Effect_ShipSmokeS, Effect_SmlSplash, Effect_SmlWatExp,
    Effect_VexpS, Effect_VexpM, Effect_VexpL, Effect_VexpSL, Effect_BurnScar, Effect_DustBounce, Effect_DustBounceS,
    Effect_DustBounceF, Effect_HeloGroundHit, Effect_EBoat01Exp, Effect_Type5Bubs, Effect_Type6Bubs, Effect_Boat01Steam,
    Effect_UpsFire, Effect_BoatExpSec, Effect_PDust_S, Effect_PDust_M, Effect_PDust_L;

namespace {

// Ties a definition name to the global that receives its id, so loading and shutdown can walk one
// table instead of naming each global.
struct StockEffect {
    const char* name;
    EffectId* id;
};
// Order matters: on an empty table where every name resolves, ids follow the rows, so RwDust to
// RwSand get 74 to 78, and spawnRecord tests that run as a range. Keep those five rows adjacent.
// The stated size must match the rows too, since a spare element would hold a null id pointer that
// the loops write through.
const StockEffect kStock[100] = {
    {"AirExp", &Effect_AirExp},
    {"BigSplash", &Effect_BigSplash},
    {"Bubble", &Effect_Bubble},
    {"BullVArmor", &Effect_BullVArmor},
    {"BullVCloth", &Effect_BullVCloth},
    {"BullVDirt", &Effect_BullVDirt},
    {"BullVFlesh", &Effect_BullVFlesh},
    {"BullVFoliage", &Effect_BullVFoliage},
    {"BullVGrass", &Effect_BullVGrass},
    {"BullVHDirt", &Effect_BullVHDirt},
    {"BullVIce", &Effect_BullVIce},
    {"BullVMetal", &Effect_BullVMetal},
    {"BullVMud", &Effect_BullVMud},
    {"BullVSand", &Effect_BullVSand},
    {"BullVSnow", &Effect_BullVSnow},
    {"BullVStone", &Effect_BullVStone},
    {"BullVWood", &Effect_BullVWood},
    {"Claymore", &Effect_Claymore},
    {"DirtExp", &Effect_DirtExp},
    {"EjectBlast", &Effect_EjectBlast},
    {"EjectBlast2", &Effect_EjectBlast2},
    {"Flame", &Effect_Flame},
    {"GroundExp", &Effect_GroundExp},
    {"PoolOfBlood", &Effect_PoolOfBlood},
    {"pover_bana", &Effect_pover_bana},
    {"pover_cact", &Effect_pover_cact},
    {"pover_cbls", &Effect_pover_cbls},
    {"pover_mrsh", &Effect_pover_mrsh},
    {"pover_palm", &Effect_pover_palm},
    {"pover_pine", &Effect_pover_pine},
    {"pover_scrb", &Effect_pover_scrb},
    {"pover_spin", &Effect_pover_spin},
    {"Shell_Attach", &Effect_Shell_Attach},
    {"Shell_Down", &Effect_Shell_Down},
    {"Shell_Right", &Effect_Shell_Right},
    {"SmokeOrg", &Effect_SmokeOrg},
    {"Smoke", &Effect_Smoke},
    {"SmkTrail", &Effect_SmkTrail},
    {"SmokePuff", &Effect_SmokePuff},
    {"Sploosh", &Effect_Sploosh},
    {"TreeFoliageExp", &Effect_TreeFoliageExp},
    {"TreeWoodExp", &Effect_TreeWoodExp},
    {"WaterExp", &Effect_WaterExp},
    {"sboatwake", &Effect_sboatwake},
    {"sboatwakef", &Effect_sboatwakef},
    {"snowmobilewake", &Effect_snowmobilewake},
    {"DirtWake", &Effect_DirtWake},
    {"WaterSplash", &Effect_WaterSplash},
    {"AirBoom", &Effect_AirBoom},
    {"Boatexp_Bub2m", &Effect_Boatexp_Bub2m},
    {"Boatexp_Bub2s", &Effect_Boatexp_Bub2s},
    {"Boatexp_Bubm", &Effect_Boatexp_Bubm},
    {"Boatexp_Bubs", &Effect_Boatexp_Bubs},
    {"Boatexp_Lastbubm", &Effect_Boatexp_Lastbubm},
    {"Boatexp_Lastbubs", &Effect_Boatexp_Lastbubs},
    {"Boatexp_Oilm", &Effect_Boatexp_Oilm},
    {"Boatexp_Shockm", &Effect_Boatexp_Shockm},
    {"Boatexp_Shocks", &Effect_Boatexp_Shocks},
    {"DebrisExp", &Effect_DebrisExp},
    {"DebrisFlamel", &Effect_DebrisFlamel},
    {"DebrisFlamem", &Effect_DebrisFlamem},
    {"DebrisFlames", &Effect_DebrisFlames},
    {"DebrisSmokel", &Effect_DebrisSmokel},
    {"DebrisSmokem", &Effect_DebrisSmokem},
    {"DebrisSmokes", &Effect_DebrisSmokes},
    {"DemoDust", &Effect_DemoDust},
    {"DemoDustM", &Effect_DemoDustM},
    {"DemoDustS", &Effect_DemoDustS},
    {"GiantExp", &Effect_GiantExp},
    {"ManFire", &Effect_ManFire},
    {"ManFires", &Effect_ManFires},
    {"MedSplash", &Effect_MedSplash},
    {"LargeSplash", &Effect_LargeSplash},
    {"RwDust", &Effect_RwDust},
    {"RwWater", &Effect_RwWater},
    {"RwSnow", &Effect_RwSnow},
    {"RwGrass", &Effect_RwGrass},
    {"RwSand", &Effect_RwSand},
    {"ShipSmoke", &Effect_ShipSmoke},
    {"ShipSmokeS", &Effect_ShipSmokeS},
    {"SmlSplash", &Effect_SmlSplash},
    {"SmlWatExp", &Effect_SmlWatExp},
    {"VexpS", &Effect_VexpS},
    {"VexpM", &Effect_VexpM},
    {"VexpL", &Effect_VexpL},
    {"VexpSL", &Effect_VexpSL},
    {"BurnScar", &Effect_BurnScar},
    {"DustBounce", &Effect_DustBounce},
    {"DustBounceS", &Effect_DustBounceS},
    {"DustBounceF", &Effect_DustBounceF},
    {"HeloGroundHit", &Effect_HeloGroundHit},
    {"EBoat01Exp", &Effect_EBoat01Exp},
    {"Type5Bubs", &Effect_Type5Bubs},
    {"Type6Bubs", &Effect_Type6Bubs},
    {"Boat01Steam", &Effect_Boat01Steam},
    {"UpsFire", &Effect_UpsFire},
    {"BoatExpSec", &Effect_BoatExpSec},
    {"PDust_S", &Effect_PDust_S},
    {"PDust_M", &Effect_PDust_M},
    {"PDust_L", &Effect_PDust_L},
};

// Entry n - 1 names effect id n; ids stay valid for the program run.
std::vector<EffectDef*> g_effectTable;

// Selection test registered with the top-align factory in part_Init; it looks at the first
// argument alone and ignores the other two.
int isTopAlign(uint32_t flags, uint32_t, uint32_t) { return (flags & PF_TOPALIGN) != 0; }

bool hasExtension(const char* name, const char* ext)
{
    // The last dot counts, so "smoke.old.ptl" has the extension "ptl". A name without a dot has no
    // extension and never matches.
    const char* dot = std::strrchr(name, '.');
    return dot && part_SameName(dot + 1, ext);
}

// Reads the definitions held in archive slot 0. An entry that is empty, unreadable or too short is
// skipped and the loop goes on, so one bad entry does not stop the rest.
void loadArchiveDefs(uint32_t seed)
{
    PffArchive* archive = file_GetArchiveSlot(0);
    if (!archive || !archive->entries)
        return;
    for (uint32_t i = 0; i < archive->header.entryCount; ++i) {
        const std::string name = archive->entries[i].name;
        if (!hasExtension(name.c_str(), "ptl"))
            continue;
        const int32_t size = file_FileSizeEx(name.c_str());
        if (size <= 0)
            continue;
        std::vector<uint8_t> block(static_cast<size_t>(size));
        // A read that returns anything but the full size is dropped, so a partly filled block
        // never reaches the parser.
        if (file_RawLoaderEx(name.c_str(), block.data()) != size)
            continue;
        const uint8_t* data = block.data();
        uint32_t length = uint32_t(size);
        // A seed of 0 means the data is plain and is passed on whole. Otherwise a 100-byte entry
        // is unscrambled in place from offset 4, and 96 bytes go to the parser.
        if (seed) {
            // A scrambled file leads with four bytes that the reader skips.
            if (length < 4)
                continue;
            data += 4;
            length -= 4;
            def_Unscramble(block.data() + 4, length, seed);
        }
        // The data pointer refers into block, which is released at the end of this pass of the
        // loop.
        part_Manager->LoadMemory(data, length, name.c_str());
    }
}

// Ids are 1-based: with three effects registered, id 3 reads index 2, while 0, negative ids and 4
// give null.
EffectDef* effectOf(EffectId id) { return id >= 1 && id <= part_EffectCount ? g_effectTable[size_t(id - 1)] : nullptr; }

void toD3D(float out[3], const GameVector* v) { math_GameToD3DVector(out, v); }

} // namespace

int32_t part_Init(uint32_t seed)
{
    // Every mission's effects draw from the same stream: a mission plays out alike each time.
    part_SeedRandom(0);
    // A repeated call reseeds the random stream but keeps the manager, its definitions and the ids
    // already handed out.
    if (part_Manager)
        return 0;
    part_Manager = new ParticleManager();
    // With effects off the manager still exists but has no emitter types or definitions from here;
    // part_FindEffect and spawnRecord test the same flag and return nothing.
    if (part_Disabled)
        return 0;
    g_effectTable.clear();
    // Reserves room only; the table is still empty and can grow past 200.
    g_effectTable.reserve(200);
    part_EffectCount = 0;
    // The extended type is registered without a selection test and the top-align type with one.
    // Their first masks differ in the single bit 0x8.
    part_Manager->RegisterEmitterType(part_NewExtendedEmitter, nullptr, 0x7FFEDF7, 0x7, 0);
    part_Manager->RegisterEmitterType(part_NewTopAlignEmitter, isTopAlign, 0x7FFEDFF, 0x7, 0);
    // Set before any definition is read, so the directory is already in place while the files
    // load.
    part_Manager->SetTextureDir("tga\\");
    PlatFindData found;
    int search = plat_FindFirst("ptl\\*.ptl", &found);
    // A negative handle means nothing matched, and then there is nothing to close either.
    if (search >= 0) {
        do {
            // The search yields bare names, so the folder is put back in front: "smoke.ptl" is
            // loaded as "ptl\smoke.ptl". A folder whose name matches the pattern is passed over.
            if (!found.isFolder)
                part_Manager->LoadFile((std::string("ptl\\") + found.name).c_str());
        } while (plat_FindNext(search, &found) == 1);
        plat_FindClose(search);
    }
    loadArchiveDefs(seed);
    return 0;
}

void part_Shutdown()
{
    // The table holds plain pointers to definitions and deletes none of them, so it is simply
    // emptied once the manager is gone.
    delete part_Manager;
    part_Manager = nullptr;
    g_effectTable.clear();
    part_EffectCount = 0;
    // Old stock ids would otherwise point at whatever effect takes the same number after the next
    // part_Init.
    for (const StockEffect& s : kStock)
        *s.id = 0;
}

void part_LoadStockEffects()
{
    // Each lookup may append to the effect table, so this pass fixes the stock numbering. Names
    // registered earlier keep the ids they had.
    for (const StockEffect& s : kStock)
        *s.id = part_FindEffect(s.name);
    // Runs after the lookups, so definitions cloned for missing stock names are already there when
    // the tables are resolved.
    if (part_Manager)
        part_Manager->ResolveAll();
}

// Gives a name its id, registering it on first use. The table is searched first, so asking again
// for a registered name returns the same id instead of adding a second entry.
EffectId part_FindEffect(const char* name)
{
    if (part_Disabled || !name || !part_Manager)
        return 0;
    for (int32_t i = 0; i < part_EffectCount; ++i)
        if (part_SameName(g_effectTable[size_t(i)]->GetName(), name))
            return i + 1;
    EffectDef* def = part_Manager->FindEffectDef(name);
    if (!def) {
        // An unknown name gets a copy of "stockeffect" made under that name, so it still receives
        // an id of its own. 0 comes back for it only when that fallback is not defined.
        EffectDef* stock = part_Manager->FindEffectDef("stockeffect");
        if (!stock)
            return 0;
        def = static_cast<EffectDef*>(stock->Clone(name));
    }
    g_effectTable.push_back(def);
    // The count after the push is the new id: with three entries present the fourth lands at index
    // 3 and returns 4, which effectOf maps back to index 3.
    return ++part_EffectCount;
}

namespace {

// The common end of the spawn functions: it converts the vectors, picks the definition, creates
// the instance and then attaches owner and callback. Null means effects are off, there is no
// manager or record, the definition was not found or creation failed.
EffectInstance* spawnRecord(const SpawnRecord* record)
{
    if (part_Disabled || !record || !part_Manager)
        return nullptr;
    float pos[3], dir[3] = {0.0f, 0.0f, 0.0f};
    toD3D(pos, &record->pos);
    // Without either flag bit the direction stays (0, 0, 0) and the record's dir is not read.
    if (record->flags & 3)
        toD3D(dir, &record->dir);
    // An id below 1 switches to the name, looked up straight in the manager: this registers no id
    // and does not fall back to "stockeffect" as part_FindEffect does. An id above the count gives
    // null.
    EffectDef* def = record->effect < 1 ? (record->name ? part_Manager->FindEffectDef(record->name) : nullptr)
                                        : effectOf(record->effect);
    if (!def)
        return nullptr;
    uint32_t autoEmit = 1;
    // Compares ids, so it relies on the five rotor-wash effects being numbered in a row, and is
    // skipped when either end is 0. A spawn by name has an id below 1 and therefore keeps
    // automatic emission.
    if (Effect_RwDust && Effect_RwSand && record->effect >= Effect_RwDust && record->effect <= Effect_RwSand)
        autoEmit = 0; // the rotor-wash code feeds these particle by particle
    EffectInstance* fx = part_Manager->CreateEffectInstance(def, pos, dir, autoEmit);
    if (!fx)
        return nullptr;
    // Set after creation, so the owner and the end callback are not yet known while
    // CreateEffectInstance runs.
    fx->owner = record->owner;
    if (record->endProc)
        fx->SetEndCallback(record->endProc, record->endArg);
    return fx;
}

} // namespace

EffectInstance* part_SpawnEffect(const SpawnRecord* record, int) { return spawnRecord(record); }

namespace {

// The caller's record carries a direction after its 24-byte head.
EffectInstance* spawnWith(SpawnRecord& r, const void* source)
{
    if (source) {
        // The source is untyped, so the bytes are copied rather than read through a struct. It
        // must be readable for 24 bytes plus the size of a GameVector. With no source the flag
        // stays clear and the direction is zero.
        std::memcpy(&r.dir, static_cast<const uint8_t*>(source) + 24, sizeof r.dir);
        r.flags |= 1;
    }
    return spawnRecord(&r);
}

} // namespace

EffectInstance* part_SpawnEffectAt(dcb* owner, const void* source, const GameVector* pos, EffectId effect)
{
    // Zeroing the record leaves name, flags and callback empty, so a null pos spawns at the origin
    // and an effect below 1 spawns nothing.
    SpawnRecord r{};
    r.effect = effect;
    r.owner = owner;
    if (pos)
        r.pos = *pos;
    return spawnWith(r, source);
}

EffectInstance* part_SpawnEffectNamed(dcb* owner, const void* source, Fixed16 x, Fixed16 y, Fixed16 z, const char* name)
{
    // The effect id stays 0, which is what makes spawnRecord go by the name.
    SpawnRecord r{};
    r.name = name;
    r.owner = owner;
    r.pos = GameVector{x, y, z};
    return spawnWith(r, source);
}

// Spawns one effect at each model point with the given name, placed through the object's matrix.
// The result counts matching points, including those where the spawn returned null.
int part_SpawnAtPointsEx(dcb* object, ModelRecord* model, const char* point, const char* effect, EffectInstance** slots,
                         int n)
{
    if (!object || !model || !point || !effect || !model->header.points)
        return 0;
    int matched = 0;
    for (int32_t i = 0; i < model->header.pointCount; ++i) {
        const ModelPoint& pt = model->header.points[i];
        if (!part_SameName(pt.name, point))
            continue;
        // Moving objects get their matrix rebuilt from their present state before the point is
        // transformed; static ones use the matrix they already have.
        if (!(object->flags & DCB_STATIC))
            dcb_BuildMatrix(&object->matrix, object);
        const GameVector pos{pt.pos[0], pt.pos[1], pt.pos[2]}, dir{pt.dir[0], pt.dir[1], pt.dir[2]};
        SpawnRecord r{};
        // Either of the two low bits marks the direction as valid; this path uses bit 1, spawnWith
        // uses bit 0.
        r.flags = 2;
        r.name = effect;
        r.owner = object;
        math_TransformVector(&object->matrix, &pos, &r.pos);
        math_TransformVectorT(&object->matrix, &dir, &r.dir);
        EffectInstance* fx = part_SpawnEffect(&r, 0);
        // With three matches and n = 2, two instances are stored, the third is still spawned and 3
        // is returned, so a caller must not read slots up to the result without limiting it to n.
        // A failed spawn stores null, and slots beyond the matches are left untouched.
        if (slots && matched < n)
            slots[matched] = fx;
        ++matched;
    }
    return matched;
}

int part_SpawnAtPoints(dcb* object, ModelRecord* model, const char* point, const char* effect)
{
    return part_SpawnAtPointsEx(object, model, point, effect, nullptr, 0);
}

void part_KillEffect(EffectInstance* instance)
{
    if (instance)
        instance->KillEmitters();
}

void part_StopEffect(EffectInstance* instance)
{
    if (instance)
        instance->StopEmitting();
}

void part_StopEmitting(EffectInstance* instance) { part_StopEffect(instance); }

void part_SetEffectParams(EffectInstance* instance, EffectEndProc proc, uint32_t argument)
{
    // A null proc leaves the present callback in place, so this cannot be used to remove one.
    if (instance && proc)
        instance->SetEndCallback(proc, argument);
}

void part_SetEffectPos(EffectInstance* instance, const GameVector* pos, const void*)
{
    if (!instance || !pos)
        return;
    float p[3];
    toD3D(p, pos);
    instance->SetPosition(p);
}

void part_SetEffectPosDir(EffectInstance* instance, const GameVector* pos, const void*)
{
    if (!instance || !pos)
        return;
    float p[3];
    toD3D(p, pos);
    // Straight up on the D3D axes, where y is the vertical; the caller's last argument is not
    // read.
    const float up[3] = {0.0f, 1.0f, 0.0f};
    instance->EmitAt(p, up);
}

void part_StopAttached(dcb* object)
{
    if (!object || !object->effect)
        return;
    // An effect owned by another object is neither stopped nor detached.
    if (object->effect->owner != object)
        return;
    object->effect->StopEmitting();
    // The stopped instance lives on until its particles are gone. Clearing the field frees it for
    // a new effect, which the old instance's destructor then leaves alone because the field no
    // longer holds that old instance.
    object->effect = nullptr;
}

void part_StopOwnedEffects(dcb* owner, const char* name)
{
    if (!part_Manager || !name)
        return;
    for (int32_t i = 0; i < part_Manager->LiveEffectCount(); ++i) {
        EffectInstance* fx = part_Manager->LiveEffectAt(i);
        // Stops each match rather than the first one found. A null owner matches the effects that
        // have no owner.
        if (fx->owner == owner && fx->def && part_SameName(fx->def->GetName(), name))
            fx->StopEmitting();
    }
}

void part_UpdateAttached(dcb* object)
{
    if (!object || !object->effect)
        return;
    const ItemDef* d = object->itemDef;
    // The effect point needs both a model and an item definition. When there is none, the object's
    // own position is used and the effect's direction is left as it is.
    const ModelPoint* pt = object->model && d ? model_FindPoint(object->model, d->particleFx2) : nullptr;
    float p[3];
    if (pt) {
        if (!(object->flags & DCB_STATIC))
            dcb_BuildMatrix(&object->matrix, object);
        const GameVector at{pt->pos[0], pt->pos[1], pt->pos[2]};
        GameVector w;
        math_TransformVector(&object->matrix, &at, &w);
        toD3D(p, &w);
    } else {
        toD3D(p, &object->pos.pos);
    }
    object->effect->SetPosition(p);
    if (pt) {
        const GameVector dir{pt->dir[0], pt->dir[1], pt->dir[2]};
        float f[3];
        toD3D(f, &dir);
        object->effect->SetDirection(f);
    }
}

void part_Frame(uint32_t)
{
    if (!part_Manager)
        return;
    // The weather wind is copied afresh on each call, so the scaling below never builds up. Since
    // 62 times 0.016 is 0.992, one step of this wind comes to about the weather value itself.
    toD3D(part_Wind, &weather_Wind);
    for (float& w : part_Wind)
        w *= 62.0f;
    const uint32_t sun = sky_GetSunColor(), sky = sky_GetSkyColor();
    uint32_t light = 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        // Worked per channel, red to blue: sky plus 0.707 of the sun, doubled. With both at 64
        // this is 2 * (0.251 + 0.177) = 0.857, stored as 218; a sky of 128 alone already reaches
        // full.
        const float c =
            2.0f * (float((sky >> shift) & 255) * 0.003921569f + 0.707f * float((sun >> shift) & 255) * 0.003921569f);
        // The clamp matters because a value above 255 would spill into the next higher channel
        // when shifted.
        light |= (c >= 1.0f ? 255u : uint32_t(c * 255.0f)) << shift;
    }
    part_Manager->lightColor = light;
    // The step is fixed and the update number is ignored, so motion depends on how often this is
    // called, not on elapsed time.
    part_Manager->Update(0.016f);
}

void part_KillAll()
{
    if (part_Manager)
        part_Manager->KillAll();
}

void part_ResolveTables()
{
    if (!part_Manager)
        return;
    // Tables are resolved first and the pages built after, so the page build sees the refreshed
    // definitions.
    part_Manager->ResolveAll();
    part_BuildPages();
}

int part_IsVisibleCB(EffectInstance* instance)
{
    if (!instance || !instance->owner)
        return 1;
    // The owner's area tags are its building links: the effect shows while one of its cells does.
    std::memcpy(instance->tags, instance->owner->contact, sizeof instance->tags);
    // A zero in the first word counts as having no area at all and shows the effect, whatever the
    // other words hold.
    if (instance->tags[0] == 0)
        return 1;
    // Zero words are gaps, not the end of the list: {5, 0, 9, 0} tests regions 5 and 9, and one
    // visible region is enough.
    for (uint32_t tag : instance->tags)
        if (tag && render_RegionVisible(tag))
            return 1;
    return 0;
}

int part_CullSphereCB(const float centre[3], float radius)
{
    // Camera space through the drawing layer's view matrix (row vectors).
    const D3DMATRIX& v = gsys_ViewMatrix();
    // The view-space depth of the centre, from the matrix's third column. Depth is the sole test:
    // at z = -3 a radius of 5 reaches in front of the camera and is kept, at z = -5 it just fails.
    // Spheres off to the side pass.
    const float z = centre[0] * v.m[0][2] + centre[1] * v.m[1][2] + centre[2] * v.m[2][2] + v.m[3][2];
    return z + radius > 0.0f ? 1 : 0; // wholly behind the camera
}

void part_SetDetailScale(float scale)
{
    // Zero and negative scales are ignored and the previous one stays, which keeps the 1 / scale
    // taken by the emitters defined.
    if (part_Manager && scale > 0.0f)
        part_Manager->detailScale = scale;
}

// Affects drawing alone; part_Frame does not look at the flag, so hidden effects keep moving and
// ending.
uint32_t part_ToggleDraw() { return part_DrawEnabled = part_DrawEnabled ? 0u : 1u; }

void part_Draw()
{
    if (!part_DrawEnabled || !part_Manager)
        return;
    gsys_SetFogPreset1();
    // The camera matrix is the inverse of the (orthonormal) view matrix.
    const D3DMATRIX& v = gsys_ViewMatrix();
    float cam[16];
    for (int r = 0; r < 3; ++r) {
        // The inverse of a pure rotation is its transpose, hence the swapped indices.
        for (int c = 0; c < 3; ++c)
            cam[r * 4 + c] = v.m[c][r];
        cam[r * 4 + 3] = 0.0f;
    }
    // Needs the rotation rows filled in above. The camera position is the negated view translation
    // turned by that rotation: an unrotated view with translation (0, 0, 10) puts the camera at
    // (0, 0, -10).
    for (int c = 0; c < 3; ++c)
        cam[12 + c] = -(v.m[3][0] * cam[c] + v.m[3][1] * cam[4 + c] + v.m[3][2] * cam[8 + c]);
    cam[15] = 1.0f;
    part_Manager->BeginDraw();
    part_Manager->Draw(cam);
    part_Manager->EndDraw();
}

void part_PostResetCB()
{
    if (part_Manager)
        part_Manager->CreateDeviceObjects();
}

void part_PreResetCB()
{
    if (part_Manager)
        part_Manager->ReleaseDeviceObjects();
}

SoundSet* part_FindSoundCB(const char* name)
{
    SndTrigFile* file = sound_MissionTriggerFile();
    // Without a mission trigger file there are no sets to search, so the answer is null.
    return file ? sndtrig_FindSet(name, file) : nullptr;
}

SoundSet* part_PlaySoundCB(const char* name, SoundSet* set, const GameVector* position)
{
    // The name is searched only while the caller has no set, so handing back the returned set
    // saves later searches. A failed search returns null and is repeated on the next call.
    if (!set && name && name[0])
        set = part_FindSoundCB(name);
    if (set)
        sound_PlayPosVolume(set, position, 255);
    return set;
}

namespace {
// Reports no hit and leaves the outputs unwritten, so a caller may read normal, hit point and
// surface only after a non-zero answer.
int noCollision(const float*, const float*, float*, float*, dcb*, int32_t*) { return 0; }
} // namespace

// Starts with a working default rather than null, so it can be called before a real query is
// installed.
PartCollideFn part_CollideQuery = noCollision;

void part_BuildPages()
{
    if (part_Manager)
        part_Manager->BuildPages();
}

void part_FreePages()
{
    if (part_Manager)
        part_Manager->FreePages();
}
