#include "terrain_fx/particles/partmgr.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "terrain_fx/particles/tgaimage.h"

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
{
    textureDir[0] = 0;
}

ParticleManager::~ParticleManager()
{
    // The game's manager lives for the run; this serves tests that make their own.
    eachItem<EmitterType>(emitterTypes, [](EmitterType* t) { delete t; });
    eachItem<EffectDef>(effectDefs, [](EffectDef* d) { delete d; });
    eachItem<ParticleDef>(particleDefs, [](ParticleDef* d) { delete d; });
    eachItem<TableDef>(tableDefs, [](TableDef* d) { delete d; });
    eachItem<ParticleGraphic>(graphics, [](ParticleGraphic* g) { delete g; });
}

void ParticleManager::RegisterEmitterType(EmitterFactory factory, EmitterCheck check, uint32_t flagsMask,
                                          uint32_t moveMask, uint32_t param)
{
    emitterTypes.Append(new EmitterType{factory, check, flagsMask, moveMask, param});
}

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
    eachItem<TableDef>(tableDefs, [&](TableDef* t) {
        if (!t->bits)
            return;
        if (TableDef* plain = FindTable(t->name, 0))
            t->Derive(*plain);
    });
    int ok = 1;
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

int ParticleManager::Event(int32_t code, void* object) { return hook ? hook(this, code, object, hookArg) : 1; }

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
