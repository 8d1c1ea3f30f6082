/*
 * Keeps the particle definitions and runs the live effects built from them. Definition text is
 * read into sections and parsed, and resolving then ties function slots to tables by name. A
 * linked effect definition becomes an instance whose emitters come from the factory of each
 * particle definition's emitter type. Update steps the instances and takes out emitters and
 * effects that have ended. The hook hears of each creation, removal and end, and by returning 0
 * for a removal or an end it takes over the object, which is then not deleted here.
 */
#include "terrain_fx/particles/partmgr.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/tgaimage.h"
#include "world/objects/dcb.h"

bool part_SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

namespace {

// The next link is read after the callback returns, so the callback may delete the item but must
// not remove its node. Nodes appended meanwhile are visited too.
template <typename T, typename F> void eachItem(const PtrList& list, F&& f)
{
    for (PtrListNode* n = list.First(); n && !n->sentinel; n = n->next)
        f(static_cast<T*>(n->item));
}

template <typename T> T* findNamed(const PtrList& list, const char* name)
{
    for (PtrListNode* n = list.First(); n && !n->sentinel; n = n->next)
        if (part_SameName(static_cast<T*>(n->item)->GetName(), name))
            return static_cast<T*>(n->item);
    return nullptr;
}

} // namespace

ParticleManager::ParticleManager()
    : hook(nullptr)
    , hookArg(nullptr)
    , lightColor(0xFFFFFFFFu)
    , detailScale(1.0f)
    , poolHeap{}
    , wrapHeap{}
    , records{&wrapHeap, nullptr, 0, 0, int32_t(sizeof(DrawRecord))}
    , sortKeys{&wrapHeap, nullptr, 0, 0, int32_t(sizeof(SortEntry))}
    , sortIndices{&wrapHeap, nullptr, 0, 0, int32_t(sizeof(uint16_t))}
    , pointers{&wrapHeap, nullptr, 0, 0, int32_t(sizeof(DrawRecord*))}
    , recordsInUse(0)
    , pointersInUse(0)
    , collected(0)
    , vertexBuffer(nullptr)
    , indexBuffer(nullptr)
    , curPage(nullptr)
    , noOverwrite(0)
    , locked(0)
    , quadsExpected(0)
    , quadCapacity(kPartQuadCapacity)
    , batchBase(0)
    , batchCount(0)
    , lockedSpan(0)
    , lastLockFlags(0)
    , vertexPtr(nullptr)
    , indexPtr(nullptr)
    , quadsDrawn(0)
    , drawCalls(0)
    , pass(0)
    , camera{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    , savedLighting(0)
    , savedFog(0)
{
    textureDir[0] = 0;
    RegisterEmitterType(part_NewBaseEmitter, nullptr, 0x7B700F7, 0x3, 0);
    // Particle arrays and the draw's working arrays each have their own 2 MB heap.
    mem_InitHeap(&poolHeap, 0x2000000, 2u << 20, "particle pool");
    mem_InitHeap(&wrapHeap, 0x3000000, 2u << 20, "particle wrap");
}

ParticleManager::~ParticleManager()
{
    // The game's manager lives for the run; this serves tests that make their own.
    KillAll();
    FreePages();
    eachItem<EmitterType>(emitterTypes, [](EmitterType* t) { delete t; });
    eachItem<EffectDef>(effectDefs, [](EffectDef* d) { delete d; });
    eachItem<ParticleDef>(particleDefs, [](ParticleDef* d) { delete d; });
    eachItem<TableDef>(tableDefs, [](TableDef* d) { delete d; });
    eachItem<ParticleGraphic>(graphics, [](ParticleGraphic* g) { delete g; });
    ReleaseDeviceObjects();
    records.Free();
    sortKeys.Free();
    sortIndices.Free();
    pointers.Free();
    mem_ReleaseHeap(&poolHeap);
    mem_ReleaseHeap(&wrapHeap);
}

uint8_t* ParticleManager::AllocParticles(uint32_t bytes, const char* name)
{
    return static_cast<uint8_t*>(mem_GetMemHeap(&poolHeap, bytes, 16, 0, name));
}

void ParticleManager::FreeParticles(uint8_t* block) { mem_FreeMemHeap(&poolHeap, block); }

void ParticleManager::RegisterEmitterType(EmitterFactory factory, EmitterCheck check, uint32_t flagsMask,
                                          uint32_t moveMask, uint32_t param)
{
    emitterTypes.Append(new EmitterType{factory, check, flagsMask, moveMask, param});
}

// Picks the narrowest type that can do the job: its masks must hold every requested bit, its
// check, if there is one, must agree, and the fewest mask bits win. For flags 0x3 with equal move
// masks, a mask of 0x7 beats 0xFF. On a tie the type registered first stays; null means none fits.
const EmitterType* ParticleManager::FindEmitterType(uint32_t flags, uint32_t move) const
{
    const EmitterType* best = nullptr;
    int bestBits = 0;
    eachItem<EmitterType>(emitterTypes, [&](EmitterType* t) {
        if ((t->flagsMask & flags) != flags || (t->moveMask & move) != move)
            return;
        if (t->check && !t->check(flags, move, t->param))
            return;
        int bits = std::popcount(t->flagsMask) + std::popcount(t->moveMask);
        if (!best || bits < bestBits) {
            best = t;
            bestBits = bits;
        }
    });
    return best;
}

int32_t ParticleManager::LoadFile(const char* path)
{
    FILE* f = plat_FileOpenStream(path, "rb");
    if (!f)
        return 0;
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    // A text-mode read: each CR LF arrives as one line feed.
    std::string plain;
    plain.reserve(text.size());
    // Drops a carriage return only when a line feed follows; a lone one stays. LoadMemory does no
    // such folding and passes its bytes on as they are.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain += text[i];
    SectStream s{plain};
    SectionList sections = sectfile_Read(s);
    return part_ParseDefs(this, sections, path);
}

int32_t ParticleManager::LoadMemory(const void* data, uint32_t size, const char* name)
{
    SectStream s{std::string_view(static_cast<const char*>(data), size)};
    SectionList sections = sectfile_Read(s);
    return part_ParseDefs(this, sections, name);
}

EffectDef* ParticleManager::FindEffectDef(const char* name) const { return findNamed<EffectDef>(effectDefs, name); }

ParticleDef* ParticleManager::FindParticleDef(const char* name) const
{
    return findNamed<ParticleDef>(particleDefs, name);
}

// Finds the table for a name and bits. If only the plain one (bits 0) exists, a variant is derived
// from it and appended, so the next call finds it ready and the manager deletes it in the end.
// Null means there is no plain table either.
TableDef* ParticleManager::FindTable(const char* name, uint32_t bits)
{
    TableDef* plain = nullptr;
    for (PtrListNode* n = tableDefs.First(); n && !n->sentinel; n = n->next) {
        TableDef* t = static_cast<TableDef*>(n->item);
        if (!part_SameName(t->name, name))
            continue;
        if (t->bits == bits)
            return t;
        if (t->bits == 0 && !plain)
            plain = t;
    }
    if (!plain)
        return nullptr;
    TableDef* derived = new TableDef(this);
    part_CopyText(derived->name, sizeof derived->name, plain->name);
    derived->bits = bits;
    derived->Derive(*plain);
    tableDefs.Append(derived);
    return derived;
}

int ParticleManager::ResolveFunction(FunctionSlot* slot)
{
    slot->table = nullptr;
    if (!slot->name[0])
        return 1;
    TableDef* t = FindTable(slot->name, slot->bits);
    if (!t) {
        Message("UNRESOLVED: missing TBLDEF %s", slot->name);
        return 0;
    }
    slot->table = t->table;
    return 1;
}

int ParticleManager::ResolveAll()
{
    // Derived tables are refreshed first, so that definitions resolve against current values.
    // Asking FindTable for bits 0 never appends, so the list doesn't grow during this walk.
    eachItem<TableDef>(tableDefs, [&](TableDef* t) {
        if (!t->bits)
            return;
        if (TableDef* plain = FindTable(t->name, 0))
            t->Derive(*plain);
    });
    int ok = 1;
    // Resolving goes on after a failure, so one run reports each missing table. Because of the &=,
    // Resolve has to return exactly 0 or 1.
    eachItem<EffectDef>(effectDefs, [&](EffectDef* d) { ok &= d->Resolve(); });
    eachItem<ParticleDef>(particleDefs, [&](ParticleDef* d) { ok &= d->Resolve(); });
    return ok;
}

void ParticleManager::Message(const char* format, ...)
{
    if (!hook)
        return;
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    hook(this, PEV_MESSAGE, text, hookArg);
}

void ParticleManager::SetTextureDir(const char* folder) { part_CopyText(textureDir, sizeof textureDir, folder); }

// Without a hook the answer is 1, which callers take as leave to delete the object; 0 means the
// hook's side now owns it.
int ParticleManager::Event(int32_t code, void* object) { return hook ? hook(this, code, object, hookArg) : 1; }

// Shares one record per pair of file and blend. Each call adds a reference that must be matched by
// a ReleaseGraphic, the last of which deletes the record.
ParticleGraphic* ParticleManager::GetGraphic(const char* file, uint32_t blend)
{
    for (PtrListNode* n = graphics.First(); n && !n->sentinel; n = n->next) {
        ParticleGraphic* g = static_cast<ParticleGraphic*>(n->item);
        if (g->blend == blend && part_SameName(g->file, file)) {
            ++g->refCount;
            return g;
        }
    }
    ParticleGraphic* g = new ParticleGraphic{};
    part_CopyText(g->file, sizeof g->file, file);
    g->blend = blend;
    g->refCount = 1;
    graphics.Append(g);
    return g;
}

void ParticleManager::ReleaseGraphic(ParticleGraphic* g)
{
    if (!g || --g->refCount > 0)
        return;
    graphics.Remove(graphics.Find(g));
    delete g;
}

int ParticleManager::LoadGraphicSize(ParticleGraphic* g)
{
    // The two are joined without a separator, so textureDir has to end with its own.
    std::string path = std::string(textureDir) + g->file;
    TgaImage img;
    if (!img.Load(path.c_str(), 1))
        return 0;
    TgaImageInfo info;
    img.GetInfo(&info);
    g->width = info.width;
    g->height = info.height;
    return 1;
}

// Creates all the emitters before starting any. The PEV_CREATED event comes between the two, so
// the hook sees an effect that has not started yet. A definition without a factory, or a factory
// that returns null, just leaves the effect with fewer emitters.
EffectInstance* ParticleManager::CreateEffectInstance(EffectDef* def, const float pos[3], const float dir[3],
                                                      uint32_t autoEmit)
{
    if (!def || !def->linked)
        return nullptr;
    EffectInstance* fx = new EffectInstance(def, this);
    for (PtrListNode* n = def->defs.First(); n && !n->sentinel; n = n->next) {
        ParticleDef* pd = static_cast<ParticleDef*>(n->item);
        if (pd->emitterType && pd->emitterType->factory)
            if (Emitter* e = pd->emitterType->factory(this, pd, pd->emitterType->param))
                fx->emitters.Append(e);
    }
    liveEffects.Append(fx);
    Event(PEV_CREATED, fx);
    SpawnInfo spawn{{pos[0], pos[1], pos[2]}, {dir[0], dir[1], dir[2]}, autoEmit, 1.0f, 0};
    // Children are appended and started by their parents during this walk.
    for (PtrListNode* n = fx->emitters.First(); n && !n->sentinel; n = n->next) {
        Emitter* e = static_cast<Emitter*>(n->item);
        // A child its parent has already started must not be started a second time with the
        // effect's own spawn data.
        if (!e->started)
            e->Start(&spawn, fx);
    }
    fx->SetDirection(dir);
    return fx;
}

// Steps each effect and refreshes the visible flag that Draw reads. Both walks save the next node
// beforehand, because the current one may be removed. An effect ends in the first update in which
// none of its emitters reports itself alive.
void ParticleManager::Update(float dt)
{
    PtrListNode* next = nullptr;
    for (PtrListNode* n = liveEffects.First(); n && !n->sentinel; n = next) {
        next = n->next;
        EffectInstance* fx = static_cast<EffectInstance*>(n->item);
        fx->visible = uint32_t(part_IsVisibleCB(fx));
        bool alive = false;
        PtrListNode* enext = nullptr;
        for (PtrListNode* en = fx->emitters.First(); en && !en->sentinel; en = enext) {
            enext = en->next;
            Emitter* e = static_cast<Emitter*>(en->item);
            if (e->Update(dt)) {
                alive = true;
                continue;
            }
            fx->RemoveEmitter(en);
        }
        if (alive)
            continue;
        // The effect leaves the list before the hook is told, so a hook that walks the live
        // effects no longer meets it.
        liveEffects.Remove(n);
        const bool keep = Event(PEV_ENDED, fx) != 0;
        while (fx->emitters.GetCount() > 0)
            fx->RemoveEmitter(fx->emitters.First());
        if (keep)
            delete fx;
    }
}

// Here the end event comes while the emitters are still attached, and they are removed afterwards.
// Taking the effect off the list first is what lets the loop finish.
void ParticleManager::KillAll()
{
    while (liveEffects.GetCount() > 0) {
        EffectInstance* fx = static_cast<EffectInstance*>(liveEffects.Remove(liveEffects.First()));
        const bool keep = Event(PEV_ENDED, fx) != 0;
        fx->KillEmitters();
        if (keep)
            delete fx;
    }
}

EffectInstance* ParticleManager::LiveEffectAt(int32_t index) const
{
    PtrListNode* n = index < 0 ? nullptr : liveEffects.GetNth(index);
    return n ? static_cast<EffectInstance*>(n->item) : nullptr;
}

// ---- EffectInstance

EffectInstance::EffectInstance(EffectDef* d, ParticleManager* m)
    : owner(nullptr)
    , tags{}
    , def(d)
    , manager(m)
    , visible(1)
    , endProc(nullptr)
    , endArg(0)
{}

// The end callback runs first, while the emitters can still be read. Emitters left here are
// deleted without a PEV_REMOVED event, unlike in KillEmitters. The owner's pointer is cleared only
// if it still points here, as it may have moved on to another effect.
EffectInstance::~EffectInstance()
{
    if (endProc)
        endProc(this, endArg);
    while (emitters.GetCount() > 0)
        delete static_cast<Emitter*>(emitters.Remove(emitters.First()));
    if (owner && owner->effect == this)
        owner->effect = nullptr;
}

void EffectInstance::SetPosition(const float p[3])
{
    for (PtrListNode* n = emitters.First(); n && !n->sentinel; n = n->next) {
        Emitter* e = static_cast<Emitter*>(n->item);
        for (int k = 0; k < 3; ++k) {
            // Bounds move by the same step as the position: going from 10 to 13 shifts bounds of
            // 8..12 to 11..15. The step must be taken before pos is overwritten.
            const float d = p[k] - e->pos[k];
            e->pos[k] = p[k];
            e->boundsMin[k] += d;
            e->boundsMax[k] += d;
        }
    }
}

// Builds a rotation whose second row is the direction, so a direction along the y axis, either
// way, keeps the identity. For (1, 0, 0) the rows come out as (0, -1, 0), (1, 0, 0) and (0, 0, 1).
// Only emitters with PF_EMITVECTOR take it.
void EffectInstance::SetDirection(const float dir[3])
{
    float n[3] = {dir[0], dir[1], dir[2]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& c : n)
        c = len > 0.0f ? c / len : 0.0f;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool invertible = true;
    if (std::fabs(n[1]) != 1.0f) {
        // The helper axis is z, except for a direction of exactly +z, where the cross product
        // would vanish; there it is -y.
        const float up[3] = {0.0f, n[2] == 1.0f ? -1.0f : 0.0f, n[2] == 1.0f ? 0.0f : 1.0f};
        auto cross = [](const float a[3], const float b[3], float o[3]) {
            o[0] = a[1] * b[2] - a[2] * b[1];
            o[1] = a[2] * b[0] - a[0] * b[2];
            o[2] = a[0] * b[1] - a[1] * b[0];
        };
        auto norm = [](float v[3]) {
            const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int k = 0; k < 3; ++k)
                v[k] = l > 0.0f ? v[k] / l : 0.0f;
            return l > 0.0f;
        };
        float side[3], third[3];
        cross(n, up, side);
        invertible = norm(side);
        cross(side, n, third);
        invertible = norm(third) && invertible;
        for (int k = 0; k < 3; ++k) {
            m[k] = side[k];
            m[4 + k] = n[k];
            m[8 + k] = third[k];
        }
    }
    // The rows are orthonormal, so the inverse is the transpose of the 3 x 3 part.
    float inv[16] = {m[0], m[4], m[8], 0, m[1], m[5], m[9], 0, m[2], m[6], m[10], 0, 0, 0, 0, 1};
    for (PtrListNode* p = emitters.First(); p && !p->sentinel; p = p->next) {
        Emitter* e = static_cast<Emitter*>(p->item);
        if (!(e->def->data.flags & PF_EMITVECTOR))
            continue;
        // Takes the caller's vector, not the normalised one, so its length is kept.
        for (int k = 0; k < 3; ++k)
            e->emitDir[k] = dir[k];
        std::memcpy(e->orient, m, sizeof m);
        // A zero direction yields no side vector, hence no inverse, and orientInv then keeps its
        // previous value.
        if (invertible)
            std::memcpy(e->orientInv, inv, sizeof inv);
    }
}

// Children are passed over, here and in EmitAt; they are started by their parents, not by the
// effect.
void EffectInstance::StopEmitting()
{
    for (PtrListNode* n = emitters.First(); n && !n->sentinel; n = n->next) {
        Emitter* e = static_cast<Emitter*>(n->item);
        if (!e->isChild)
            e->StopEmitting();
    }
}

void EffectInstance::EmitAt(const float p[3], const float dir[3])
{
    for (PtrListNode* n = emitters.First(); n && !n->sentinel; n = n->next) {
        Emitter* e = static_cast<Emitter*>(n->item);
        if (!e->isChild)
            e->EmitParticle(p, dir, 0.0f, 0.0f, -1, nullptr, 0);
    }
}

void EffectInstance::KillEmitters()
{
    while (emitters.GetCount() > 0)
        RemoveEmitter(emitters.First());
}

// Takes one emitter out and deletes it unless the hook claims it. By the time of the event it is
// in no list and no sibling points to it, so the hook may keep it or free it.
void EffectInstance::RemoveEmitter(PtrListNode* node)
{
    Emitter* e = static_cast<Emitter*>(emitters.Remove(node));
    if (!e)
        return;
    // The parent's child field must not outlive the child.
    for (PtrListNode* n = emitters.First(); n && !n->sentinel; n = n->next)
        if (static_cast<Emitter*>(n->item)->child == e)
            static_cast<Emitter*>(n->item)->child = nullptr;
    if (manager->Event(PEV_REMOVED, e) != 0)
        delete e;
}

// There is one slot, so a new callback replaces the old. It fires from the destructor, so an
// effect the hook has kept calls it only when finally deleted.
void EffectInstance::SetEndCallback(EffectEndProc proc, uint32_t argument)
{
    endProc = proc;
    endArg = argument;
}
