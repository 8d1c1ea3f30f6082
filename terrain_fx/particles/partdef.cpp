/*
 * Turns parsed sections into particle, effect and table definitions in the manager's lists, and
 * links them to one another by name. part_ParseDefs fills a definition from a section with the
 * matching reader and appends it if its name is free or the hook keeps it. Linking is a second
 * step, done by Resolve, so a name may point to a definition that is read later. An effect
 * resolves the particle definitions it lists, and these look up their child, curve tables and
 * sounds. Frame graphics follow another path: LinkGraphics takes them at load or clone time, and
 * the ParticleDef destructor gives them back.
 */
#include "terrain_fx/particles/partdef.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"

const PartName part_FlagNames[27] = {
    {"NOVISNOUPDATE", 0x1},
    {"INITIALYCLIP", 0x2},
    {"NEVERAGE", 0x4},
    {"TOPALIGN", 0x8},
    {"ONMYDEATH", 0x10},
    {"USEPARENTSCALE", 0x20},
    {"USEPARENTCOLOR", 0x40},
    {"USEPARENTALPHA", 0x80},
    {"YAWANDPITCH", 0x100},
    {"HAZE", 0x200},
    {"GLOBALWIND", 0x400},
    {"FOCALWIND", 0x800},
    {"FOCALWINDFORCEAGING", 0x1000},
    {"COLLIDEBOUNCE", 0x2000},
    {"COLLIDESLIDE", 0x4000},
    {"COLLIDEKILL", 0x8000},
    {"EMITVECTOR", 0x10000},
    {"POSITIONINTERPOLATE", 0x20000},
    {"FOREVEREMIT", 0x40000},
    {"POSITIONRELATIVE", 0x80000},
    {"USEPARENTROTATIONS", 0x100000},
    {"GFXFLIPRAND", 0x200000},
    {"CONTROLEDALLIGNMENT", 0x400000},
    {"SIGNEDROTATIONS", 0x800000},
    {"ONEFRAME", 0x1000000},
    {"BURSTDISTRIBUTE", 0x2000000},
    {"AMBIENTCOLOR", 0x4000000},
};
// The rows are not in bit order: ORBIT (0x4) comes after BUBBLE (0x10). Look rows up by name or
// bit, not by position.
const PartName part_MoveNames[5] = {
    {"NORMAL", 0x1}, {"GRAVITATE", 0x2}, {"WANDER", 0x8}, {"BUBBLE", 0x10}, {"ORBIT", 0x4},
};

void PartOut::Printf(const char* format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    // The return value is the full length without the ending zero, even when the buffer was too
    // small. Up to 1023 characters therefore fit here, and longer text is formatted again below.
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    if (size_t(n) < sizeof buf) {
        text.append(buf, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    // The first pass used up the argument list, so it has to be started again before the second
    // one.
    va_start(ap, format);
    std::vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    // Appends n characters, leaving out the ending zero that vsnprintf also wrote into the buffer.
    text.append(big.data(), size_t(n));
}

// The size must be at least 1: with 0, size - 1 wraps round to a huge value and the cut no longer
// works. With size 4, "smoke" is stored as "smo".
void part_CopyText(char* dst, size_t size, const char* src)
{
    size_t n = std::strlen(src);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

namespace {

// Names are found as substrings, with case counting, so any separator between them works and
// unknown words are ignored. A name that contains another sets both bits: "FOCALWINDFORCEAGING"
// gives 0x1000 | 0x800 = 0x1800.
uint32_t bitsNamed(const std::string& text, const PartName* table, size_t rows)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < rows; ++i)
        if (text.find(table[i].name) != std::string::npos)
            bits |= table[i].bit;
    return bits;
}

// The first value's whole text; false when the key is absent.
bool firstText(const Section& s, const char* key, std::string* out)
{
    // A key without values counts as present and yields empty text. For "flags" and "move" this
    // means the bits become 0 instead of keeping their default.
    const SectionEntry* e = s.FindEntry(key);
    if (!e)
        return false;
    *out = e->values.empty() ? std::string() : e->values[0].text;
    return true;
}

// An absent key leaves the slot as it was. The per-graphic keys depend on this, because their
// slots already hold the definition's own function.
void readFunction(const Section& s, const char* key, FunctionSlot* slot)
{
    char text[kPartNameLen];
    if (s.GetString(key, text, sizeof text))
        part_SplitFunction(text, slot);
}

// The first row found in the text wins, so longer names must stay ahead of those they contain:
// "bumpadd" before "bump", "mod2x" before "mod". The text must already be in lower case. Empty or
// unknown text gives 0, the same as "blend".
uint32_t blendMode(const char* text)
{
    static const PartName kBlend[] = {{"additive", 1}, {"blend", 0}, {"premult", 2}, {"bumpadd", 6},
                                      {"bump", 3},     {"mod2x", 5}, {"mod", 4}};
    for (const PartName& b : kBlend)
        if (std::strstr(text, b.name))
            return b.bit;
    return 0;
}

// Flip-frame file name: lower case, cut at ".tga", then the frame number.
std::string frameName(const char* file, int frames, int k)
{
    // A single-frame graphic keeps its file name exactly as written, including its case and
    // extension.
    if (frames <= 1)
        return file;
    std::string name(file);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t dot = name.find(".tga");
    if (dot != std::string::npos)
        name.resize(dot);
    char suffix[16];
    // Frame numbers have at least two digits: "Smoke.TGA" with k = 3 becomes "smoke_03.tga", and
    // with k = 12 "smoke_12.tga".
    std::snprintf(suffix, sizeof suffix, k <= 9 ? "_0%d.tga" : "_%d.tga", k);
    return name + suffix;
}

// The three kinds of definition share one set of names, so a table can't be added under the name
// of an existing particle or effect definition without the hook's consent.
bool nameTaken(ParticleManager* m, const char* name)
{
    return m->FindParticleDef(name) || m->FindEffectDef(name) || m->FindTable(name, 0);
}

// A used name drops the new definition unless the hook keeps it.
bool keepNew(ParticleManager* m, const char* name)
{
    if (!nameTaken(m, name))
        return true;
    if (!m->hook)
        return false;
    // Replies 2 and 3 drop the new definition; any other reply keeps it. Keeping does not remove
    // the older one, so two definitions may then have the same name.
    int r = m->Event(PEV_DUPLICATE, const_cast<char*>(name));
    return r != 2 && r != 3;
}

} // namespace

// "fade invert reverse" gives the name "fade" and bits 1 | 2 = 3. The modifiers are searched only
// after the first blank, so a table whose own name contains "invert" is not inverted. The table
// pointer stays null until the slot is resolved.
void part_SplitFunction(const char* text, FunctionSlot* slot)
{
    const char* blank = std::strchr(text, ' ');
    size_t n = blank ? size_t(blank - text) : std::strlen(text);
    if (n > kPartNameLen - 1)
        n = kPartNameLen - 1;
    std::memcpy(slot->name, text, n);
    slot->name[n] = 0;
    slot->bits = 0;
    if (blank) {
        if (std::strstr(blank, "reverse"))
            slot->bits |= PFN_REVERSE;
        if (std::strstr(blank, "invert"))
            slot->bits |= PFN_INVERT;
    }
    slot->table = nullptr;
}

void part_InitParticleData(ParticleData* d)
{
    std::memset(d, 0, sizeof *d);
    // The colors must be set before the loop over the graphics below, which copies them into each
    // entry.
    for (uint32_t& c : d->color)
        c = 0xFFFFFFFFu;
    d->emitDur = 10.0f;
    d->spread = 10.0f;
    d->alpha = 1.0f;
    d->scale = 1.0f;
    d->gravityMask[0] = d->gravityMask[1] = d->gravityMask[2] = 1.0f;
    d->age = 3.0f;
    d->emitRate = 2.0f;
    d->gravity = 50.0f;
    d->graphicCount = 1;
    d->emitBurst = 1;
    d->move = PM_NORMAL;
    for (GraphicEntry& g : d->graphics) {
        std::memcpy(g.color, d->color, sizeof g.color);
        g.alpha = 1.0f;
        g.scale = 1.0f;
        g.flipFrames = 1;
        g.flipRate = 8;
    }
}

// The data must come from part_InitParticleData, as many keys are read without a check and depend
// on the default already in the field. The definition's own values are read before the graphics
// because each graphic starts from them.
void part_ReadParticleDef(const Section& s, ParticleData* d)
{
    s.GetString("id", d->name, sizeof d->name);
    if (s.GetString("child_id", d->childName, sizeof d->childName))
        d->hasChild = 1;
    std::string text;
    if (firstText(s, "flags", &text))
        d->flags = bitsNamed(text, part_FlagNames, 27);
    if (firstText(s, "move", &text))
        d->move = bitsNamed(text, part_MoveNames, 5);
    s.GetFloat("emit_dur", &d->emitDur);
    s.GetFloat("emit_dur_adj", &d->emitDurAdj);
    s.GetFloat("emit_rate", &d->emitRate);
    s.GetFloat("emit_rate_adj", &d->emitRateAdj);
    readFunction(s, "emit_rate_func", &d->emitRateFunc);
    s.GetFloat("emit_delay", &d->emitDelay);
    // At least one particle per burst: a value of 0 or below in the file becomes 1.
    if (s.GetInt("emit_burst", &d->emitBurst) && d->emitBurst < 1)
        d->emitBurst = 1;
    // A negative override would size an emitter's array below nothing.
    if (s.GetInt("emit_maxoverride", &d->maxOverride) && d->maxOverride < 0)
        d->maxOverride = 0;
    s.GetInt("emit_shape", &d->emitShape);
    s.GetFloat3("emit_shape_size", d->shapeSize);
    s.GetFloat3("emit_shape_size_skip", d->shapeSizeSkip);
    s.GetFloat("y_offset", &d->yOffset);
    s.GetFloat("z_offset", &d->zOffset);
    s.GetFloat("age", &d->age);
    s.GetFloat("age_adj", &d->ageAdj);
    s.GetFloat("scale", &d->scale);
    s.GetFloat("scale_adj", &d->scaleAdj);
    readFunction(s, "scale_func", &d->scaleFunc);
    s.GetFloat("alpha", &d->alpha);
    readFunction(s, "alpha_func", &d->alphaFunc);
    readFunction(s, "red_func", &d->redFunc);
    readFunction(s, "blue_func", &d->blueFunc);
    readFunction(s, "green_func", &d->greenFunc);
    static const char* const kColor[4] = {"color1", "color2", "color3", "color4"};
    for (int i = 0; i < 4; ++i)
        s.GetColor(kColor[i], &d->color[i]);
    s.GetFloat("bump_scale", &d->bumpScale);
    s.GetFloat("spread", &d->spread);
    s.GetFloat("spread_skip", &d->spreadSkip);
    s.GetFloat3("orientation", d->orientation);
    s.GetFloat3("orientationadj", d->orientationAdj);
    s.GetFloat("yaw_rot", &d->yawRot);
    s.GetFloat("yaw_rot_adj", &d->yawRotAdj);
    s.GetFloat("pitch_rot", &d->pitchRot);
    s.GetFloat("pitch_rot_adj", &d->pitchRotAdj);
    s.GetFloat("roll_rot", &d->rollRot);
    s.GetFloat("roll_rot_adj", &d->rollRotAdj);
    s.GetFloat("speed", &d->speed);
    s.GetFloat("speed_adj", &d->speedAdj);
    s.GetFloat("elastic", &d->elastic);
    s.GetFloat("gravity", &d->gravity);
    s.GetFloat3("gravity_mask", d->gravityMask);
    s.GetFloat("drag", &d->drag);
    s.GetFloat("orbitalspeed", &d->orbitalSpeed);
    s.GetFloat("orbitalspeed_adj", &d->orbitalSpeedAdj);
    // Without a usable key the axis is set to (0, 1, 0), since part_InitParticleData leaves it at
    // zero length.
    if (!s.GetFloat3("orbital_axis", d->orbitalAxis)) {
        d->orbitalAxis[0] = d->orbitalAxis[2] = 0.0f;
        d->orbitalAxis[1] = 1.0f;
    }
    for (int i = 0; i < kPartSounds; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "collide_sound%d", i);
        s.GetString(key, d->collideSound[i], kPartSoundNameLen);
    }

    // Replaces the default count of 1, so a section that names no graphics ends up with 0.
    d->graphicCount = 0;
    for (int n = 1; n <= kPartGraphics; ++n) {
        char key[64];
        std::snprintf(key, sizeof key, "graphic%d", n);
        const SectionEntry* e = s.FindEntry(key);
        if (!e)
            continue;
        GraphicEntry& g = d->graphics[n - 1];
        part_CopyText(g.file, sizeof g.file, e->values.empty() ? "" : e->values[0].text.c_str());
        g.blendText[0] = 0;
        if (e->values.size() > 1) {
            part_CopyText(g.blendText, sizeof g.blendText, e->values[1].text.c_str());
            for (char* c = g.blendText; *c; ++c)
                *c = char(std::tolower(static_cast<unsigned char>(*c)));
        }
        // Needs the lower-case text made just above, because blendMode compares with lower-case
        // names.
        g.blend = blendMode(g.blendText);
        // From here the graphic inherits the definition's color, alpha, scale and functions. These
        // copies must come before the "gN_" keys, which override single values.
        std::memcpy(g.color, d->color, sizeof g.color);
        g.alpha = d->alpha;
        g.scale = d->scale;
        g.scaleAdj = d->scaleAdj;
        g.scaleFunc = d->scaleFunc;
        g.alphaFunc = d->alphaFunc;
        g.redFunc = d->redFunc;
        g.greenFunc = d->greenFunc;
        g.blueFunc = d->blueFunc;
        // Builds keys such as "g2_scale" in the same buffer that held "graphic2". Each call
        // overwrites the last result, so use the returned pointer before calling again and never
        // pass two results to one call.
        auto gkey = [&](const char* name) {
            std::snprintf(key, sizeof key, "g%d_%s", n, name);
            return key;
        };
        g.flipFrames = 1;
        if (s.GetInt(gkey("flip_frames"), &g.flipFrames)) {
            // The flip rate is read only when a frame count is given, and then starts again from
            // 8.
            g.flipRate = 8;
            s.GetInt(gkey("flip_rate"), &g.flipRate);
        }
        // Each graphic has 16 frame slots; other counts are refused.
        if (g.flipFrames < 1 || g.flipFrames > kPartFlipFrames)
            g.flipFrames = 1;
        s.GetFloat(gkey("scale"), &g.scale);
        s.GetFloat(gkey("scale_adj"), &g.scaleAdj);
        readFunction(s, gkey("scale_func"), &g.scaleFunc);
        readFunction(s, gkey("alpha_func"), &g.alphaFunc);
        readFunction(s, gkey("red_func"), &g.redFunc);
        readFunction(s, gkey("green_func"), &g.greenFunc);
        readFunction(s, gkey("blue_func"), &g.blueFunc);
        s.GetFloat(gkey("alpha"), &g.alpha);
        for (int i = 0; i < 4; ++i)
            s.GetColor(gkey(kColor[i]), &g.color[i]);
        ++d->graphicCount;
    }
}

// Names are added at data->count, so the caller must pass zeroed data. Names after the first 32
// are dropped, and a section without "pdefs" leaves the list empty.
void part_ReadEffectDef(const Section& s, EffectData* d)
{
    s.GetString("id", d->name, sizeof d->name);
    const SectionEntry* e = s.FindEntry("pdefs");
    if (!e)
        return;
    for (const SectionValue& v : e->values) {
        if (d->count >= kPartEffectDefs)
            break;
        part_CopyText(d->names[d->count++], kPartNameLen, v.text.c_str());
    }
}

// Reads up to 32 rows of 8 values, 256 in all, and stops at the first missing row. Short rows are
// packed: if "tl1" has 5 values, "tl2" starts at entry 5. Entries that are not reached keep the
// constructor's zero.
void part_ReadTableDef(const Section& s, TableDef* t)
{
    char name[kPartNameLen] = {};
    if (s.GetString("id", name, sizeof name))
        t->SetName(name);
    size_t at = 0;
    for (int row = 1; row <= 32; ++row) {
        char key[16];
        std::snprintf(key, sizeof key, "tl%d", row);
        const SectionEntry* e = s.FindEntry(key);
        if (!e)
            break;
        // Only the low 8 bits are kept, so 300 is stored as 44.
        for (size_t i = 0; i < e->values.size() && i < 8 && at < 256; ++i)
            t->table[at++] = uint8_t(e->values[i].integer & 255);
    }
}

int32_t part_ParseDefs(ParticleManager* m, const SectionList& sections, const char* source)
{
    int32_t seen = 0;
    for (const auto& sec : sections) {
        // Sections of unknown kind and definitions dropped for their name are counted too, so the
        // result is not the number of definitions added.
        ++seen;
        if (sec->name == "particledef") {
            ParticleData data;
            part_InitParticleData(&data);
            part_ReadParticleDef(*sec, &data);
            ParticleDef* def = new ParticleDef(m, data);
            def->SetSourceFile(source);
            if (!keepNew(m, def->GetName())) {
                delete def;
                continue;
            }
            // Done after the name check, so a dropped definition never takes any graphics.
            def->LinkGraphics();
            m->particleDefs.Append(def);
        } else if (sec->name == "effectdef") {
            EffectData data{};
            part_ReadEffectDef(*sec, &data);
            EffectDef* def = new EffectDef(m);
            def->SetName(data.name);
            def->count = data.count;
            std::memcpy(def->names, data.names, sizeof def->names);
            def->SetSourceFile(source);
            if (!keepNew(m, def->GetName())) {
                delete def;
                continue;
            }
            m->effectDefs.Append(def);
        } else if (sec->name == "tabledef") {
            TableDef* def = new TableDef(m);
            part_ReadTableDef(*sec, def);
            def->SetSourceFile(source);
            if (!keepNew(m, def->GetName())) {
                delete def;
                continue;
            }
            m->tableDefs.Append(def);
        }
    }
    return seen;
}

// ---- ParticleDef

ParticleDef::ParticleDef(ParticleManager* m, const ParticleData& d)
    : emitterType(m->FindEmitterType(d.flags, d.move))
    , data(d)
    , manager(m)
    , child(nullptr)
    , childLinked(0)
    , tablesLinked(0)
{
    sourceFile[0] = 0;
    // The frame references are this definition's own, taken by LinkGraphics.
    for (GraphicEntry& g : data.graphics)
        for (ParticleGraphic*& f : g.frames)
            f = nullptr;
}

ParticleDef::~ParticleDef()
{
    // Goes through all frame slots, including ones LinkGraphics never filled, so ReleaseGraphic
    // has to accept null.
    for (GraphicEntry& g : data.graphics)
        for (ParticleGraphic*& f : g.frames) {
            manager->ReleaseGraphic(f);
            f = nullptr;
        }
}

void ParticleDef::SetName(const char* name) { part_CopyText(data.name, sizeof data.name, name); }
void ParticleDef::SetSourceFile(const char* file) { part_CopyText(sourceFile, sizeof sourceFile, file); }

// May be called again: a child already found is kept, and a missing one is looked up anew. The
// result needs both the child and the curve tables.
int ParticleDef::Resolve()
{
    if (data.hasChild && data.childName[0]) {
        if (!child) {
            child = manager->FindParticleDef(data.childName);
            childLinked = child != nullptr;
        }
        // A chain that comes back to this definition would start emitters
        // without end: followed by name, so the order of resolving is no matter.
        const ParticleDef* c = child;
        // The step limit catches loops that don't pass through this definition. With three
        // definitions and A > B > C > B, a walk from A never meets A again, but stops once steps
        // reaches 4.
        for (int steps = 0; c; ++steps) {
            if (c == this || steps > manager->particleDefs.GetCount()) {
                manager->Message("UNRESOLVED: PARDEF %s has a child chain that loops", data.name);
                child = nullptr;
                childLinked = 0;
                break;
            }
            c = c->data.hasChild ? manager->FindParticleDef(c->data.childName) : nullptr;
        }
    } else {
        childLinked = 1;
    }

    FunctionSlot* slots[6] = {&data.emitRateFunc, &data.alphaFunc, &data.redFunc,
                              &data.greenFunc,    &data.blueFunc,  &data.scaleFunc};
    int ok = 1;
    // The first table that can't be resolved ends the search and also skips the graphics loop, so
    // later slots may stay unresolved.
    for (FunctionSlot* slot : slots)
        if (!(ok = manager->ResolveFunction(slot)))
            break;
    for (int i = 0; ok && i < data.graphicCount && i < kPartGraphics; ++i) {
        GraphicEntry& g = data.graphics[i];
        FunctionSlot* gs[5] = {&g.alphaFunc, &g.redFunc, &g.greenFunc, &g.blueFunc, &g.scaleFunc};
        for (FunctionSlot* slot : gs)
            if (!(ok = manager->ResolveFunction(slot)))
                break;
    }
    tablesLinked = uint32_t(ok);

    // Sounds don't affect the result: a definition can resolve even when a sound is not found.
    for (int i = 0; i < kPartSounds; ++i)
        data.collideSet[i] = data.collideSound[i][0] ? part_FindSoundCB(data.collideSound[i]) : nullptr;
    return childLinked && tablesLinked;
}

// A definition without a child passes the first test at once, but tablesLinked is set only by
// Resolve, so that must run first. The emitter type is chosen once, in the constructor; later
// changes to flags or move don't update it.
int ParticleDef::IsValid() const { return (childLinked || !data.hasChild) && tablesLinked && emitterType != nullptr; }

void ParticleDef::LinkGraphics()
{
    for (int i = 0; i < data.graphicCount && i < kPartGraphics; ++i) {
        GraphicEntry& g = data.graphics[i];
        const int frames = g.flipFrames < kPartFlipFrames ? g.flipFrames : kPartFlipFrames;
        for (int k = 1; k <= frames; ++k) {
            // Gives back the old reference before the slot is overwritten, so linking a second
            // time doesn't lose it.
            manager->ReleaseGraphic(g.frames[k - 1]);
            g.frames[k - 1] = manager->GetGraphic(frameName(g.file, g.flipFrames, k).c_str(), g.blend);
        }
    }
}

// The constructor clears the copied frame pointers, so LinkGraphics doesn't release references
// held by the source. The new name is not checked for duplicates, and the copy needs its own
// Resolve before it is valid.
Def* ParticleDef::Clone(const char* name)
{
    ParticleDef* c = new ParticleDef(manager, data); // its own frame references, child and tables unlinked
    c->SetName(name);
    c->SetSourceFile(sourceFile);
    c->LinkGraphics();
    manager->particleDefs.Append(c);
    return c;
}

// ---- EffectDef

EffectDef::EffectDef(ParticleManager* m)
    : manager(m)
    , linked(0)
    , count(0)
{
    name[0] = 0;
    sourceFile[0] = 0;
    std::memset(names, 0, sizeof names);
}

void EffectDef::SetName(const char* n) { part_CopyText(name, sizeof name, n); }
void EffectDef::SetSourceFile(const char* file) { part_CopyText(sourceFile, sizeof sourceFile, file); }

// All or nothing: the list is rebuilt on each call, and linked is set only after the last name has
// succeeded. An effect with no names resolves successfully.
int EffectDef::Resolve()
{
    defs.Clear();
    linked = 0;
    for (int i = 0; i < count; ++i) {
        ParticleDef* d = manager->FindParticleDef(names[i]);
        if (!d) {
            manager->Message("UNRESOLVED: EFFDEF %s missing PARDEF %s", name, names[i]);
            defs.Clear();
            return 0;
        }
        if (!d->Resolve()) {
            defs.Clear();
            return 0;
        }
        defs.Append(d);
    }
    linked = 1;
    return 1;
}

Def* EffectDef::Clone(const char* n)
{
    EffectDef* c = new EffectDef(manager);
    c->SetName(n);
    c->SetSourceFile(sourceFile);
    c->count = count;
    std::memcpy(c->names, names, sizeof names);
    // The copy points to the same ParticleDef objects as the source; they are not cloned. If the
    // source was linked, the copy is valid without a Resolve of its own.
    if (linked) {
        for (PtrListNode* p = defs.First(); p && !p->sentinel; p = p->next)
            c->defs.Append(p->item);
        c->linked = 1;
    }
    manager->effectDefs.Append(c);
    return c;
}

// ---- TableDef

TableDef::TableDef(ParticleManager* m)
    : bits(0)
    , manager(m)
{
    sourceFile[0] = 0;
    name[0] = 0;
    std::memset(table, 0, sizeof table);
}

void TableDef::SetName(const char* n) { part_CopyText(name, sizeof name, n); }
void TableDef::SetSourceFile(const char* file) { part_CopyText(sourceFile, sizeof sourceFile, file); }

// Set bits before the call. With both modifiers, a value of 200 at entry 10 is stored as 55 at
// entry 245. The plain table must be another object, since reversing in place would overwrite
// entries not yet read.
void TableDef::Derive(const TableDef& plain)
{
    for (int i = 0; i < 256; ++i) {
        uint8_t v = plain.table[i];
        if (bits & PFN_INVERT)
            v = uint8_t(255 - v);
        table[(bits & PFN_REVERSE) ? 255 - i : i] = v;
    }
}

// The bits are not copied, so a clone of a derived table is a plain table that holds the already
// inverted or reversed values.
Def* TableDef::Clone(const char* n)
{
    TableDef* c = new TableDef(manager);
    std::memcpy(c->table, table, sizeof table);
    c->SetSourceFile(sourceFile);
    c->SetName(n);
    manager->tableDefs.Append(c);
    return c;
}
