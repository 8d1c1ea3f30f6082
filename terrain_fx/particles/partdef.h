#pragma once
// Particle definitions read from ".ptl" section files: "[particledef]" (one
// particle stream), "[effectdef]" (particle streams started together) and
// "[tabledef]" (a 256-entry curve). Definitions live for the program run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "terrain_fx/particles/ptrlist.h"
#include "terrain_fx/particles/sectfile.h"

class ParticleManager;
struct EmitterType;
struct ParticleGraphic;
struct SoundSet;

constexpr int kPartNameLen = 64;
constexpr int kPartPathLen = 260;
constexpr int kPartFlipFrames = 16; // frame slots of a graphic entry
constexpr int kPartSounds = 20;
constexpr int kPartSoundNameLen = 32;
constexpr int kPartEffectDefs = 32; // particle definitions of one effect
constexpr int kPartGraphics = 4;

// Flag and move bits of a particle definition.
enum : uint32_t {
    PF_NOVISNOUPDATE = 0x1,
    PF_INITIALYCLIP = 0x2,
    PF_NEVERAGE = 0x4,
    PF_TOPALIGN = 0x8,
    PF_ONMYDEATH = 0x10,
    PF_USEPARENTSCALE = 0x20,
    PF_USEPARENTCOLOR = 0x40,
    PF_USEPARENTALPHA = 0x80,
    PF_YAWANDPITCH = 0x100,
    PF_HAZE = 0x200,
    PF_GLOBALWIND = 0x400,
    PF_FOCALWIND = 0x800,
    PF_FOCALWINDFORCEAGING = 0x1000,
    PF_COLLIDEBOUNCE = 0x2000,
    PF_COLLIDESLIDE = 0x4000,
    PF_COLLIDEKILL = 0x8000,
    PF_EMITVECTOR = 0x10000,
    PF_POSITIONINTERPOLATE = 0x20000,
    PF_FOREVEREMIT = 0x40000,
    PF_POSITIONRELATIVE = 0x80000,
    PF_USEPARENTROTATIONS = 0x100000,
    PF_GFXFLIPRAND = 0x200000,
    PF_CONTROLEDALLIGNMENT = 0x400000,
    PF_SIGNEDROTATIONS = 0x800000,
    PF_ONEFRAME = 0x1000000,
    PF_BURSTDISTRIBUTE = 0x2000000,
    PF_AMBIENTCOLOR = 0x4000000,
};
enum : uint32_t { PM_NORMAL = 0x1, PM_GRAVITATE = 0x2, PM_ORBIT = 0x4, PM_WANDER = 0x8, PM_BUBBLE = 0x10 };
// Function modifier bits.
enum : uint32_t { PFN_INVERT = 1, PFN_REVERSE = 2 };

struct PartName {
    const char* name;
    uint32_t bit;
};
// The flag table (27 rows) and the move table (5 rows), in reading and writing order.
extern const PartName part_FlagNames[27];
extern const PartName part_MoveNames[5];

// A reference to a curve table.
struct FunctionSlot {
    char name[kPartNameLen];
    uint32_t bits;        // PFN_*
    const uint8_t* table; // 256 entries of a TableDef once resolved
};

struct GraphicEntry {
    char file[kPartPathLen];
    char blendText[kPartNameLen];
    uint32_t blend;
    float scale, scaleAdj;
    FunctionSlot scaleFunc;
    float alpha;
    FunctionSlot alphaFunc, redFunc, greenFunc, blueFunc;
    uint32_t color[4];
    int32_t flipFrames, flipRate;
    ParticleGraphic* frames[kPartFlipFrames];
};

struct ParticleData {
    char name[kPartNameLen];
    char childName[kPartNameLen];
    uint32_t hasChild;
    uint32_t flags, move;
    float lod;
    GraphicEntry graphics[kPartGraphics];
    int32_t graphicCount;
    float alpha;
    FunctionSlot alphaFunc, redFunc, greenFunc, blueFunc;
    uint32_t color[4];
    float bumpScale;
    float emitDur, emitDurAdj, emitRate, emitRateAdj;
    FunctionSlot emitRateFunc;
    float emitDelay;
    int32_t emitBurst, maxOverride;
    float age, ageAdj, yOffset, zOffset, scale, scaleAdj;
    FunctionSlot scaleFunc;
    float orientation[3], orientationAdj[3];
    float yawRot, yawRotAdj, pitchRot, pitchRotAdj, rollRot, rollRotAdj;
    float orbitalSpeed, orbitalSpeedAdj, orbitalAxis[3];
    float spread, spreadSkip, speed, speedAdj, elastic, gravity, gravityMask[3], drag;
    int32_t emitShape;
    float shapeSize[3], shapeSizeSkip[3];
    char collideSound[kPartSounds][kPartSoundNameLen];
    SoundSet* collideSet[kPartSounds];
};

// A text sink with printf formatting, for the writers.
struct PartOut {
    std::string text;
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

class Def {
public:
    virtual ~Def() = default;
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    // Links to what the definition names; 1 on success.
    virtual int Resolve() = 0;
    virtual int IsValid() const = 0;
    virtual void SetSourceFile(const char* file) = 0;
    virtual const char* GetSourceFile() const = 0;
    // The canonical ".ptl" block; 1.
    virtual int Write(PartOut& out) const = 0;
    // A copy under a new name, added to the manager.
    virtual Def* Clone(const char* name) = 0;
    virtual const char* TypeName() const = 0;
};

class ParticleDef : public Def {
public:
    ParticleDef(ParticleManager* manager, const ParticleData& data);
    ~ParticleDef() override;
    const char* GetName() const override { return data.name; }
    void SetName(const char* name) override;
    // Child and curve tables; a child chain that comes back to this definition is refused.
    int Resolve() override;
    int IsValid() const override;
    void SetSourceFile(const char* file) override;
    const char* GetSourceFile() const override { return sourceFile; }
    int Write(PartOut& out) const override;
    Def* Clone(const char* name) override;
    const char* TypeName() const override { return "ParticleDef"; }
    // Takes a graphic record for every flip frame of every counted graphic.
    void LinkGraphics();

    const EmitterType* emitterType;
    ParticleData data;
    ParticleManager* manager;
    char sourceFile[kPartPathLen];
    ParticleDef* child;
    uint32_t childLinked, tablesLinked;
};

class EffectDef : public Def {
public:
    explicit EffectDef(ParticleManager* manager);
    const char* GetName() const override { return name; }
    void SetName(const char* name) override;
    // Every listed particle definition, found and resolved; else none is kept.
    int Resolve() override;
    int IsValid() const override { return int(linked); }
    void SetSourceFile(const char* file) override;
    const char* GetSourceFile() const override { return sourceFile; }
    int Write(PartOut& out) const override;
    Def* Clone(const char* name) override;
    const char* TypeName() const override { return "EffectDef"; }

    ParticleManager* manager;
    char name[kPartNameLen];
    char sourceFile[kPartPathLen];
    uint32_t linked;
    int32_t count;
    char names[kPartEffectDefs][kPartNameLen];
    PtrList defs; // ParticleDef, in name order
};

class TableDef : public Def {
public:
    explicit TableDef(ParticleManager* manager);
    const char* GetName() const override { return name; }
    void SetName(const char* name) override;
    int Resolve() override { return 1; }
    int IsValid() const override { return 1; }
    void SetSourceFile(const char* file) override;
    const char* GetSourceFile() const override { return sourceFile; }
    // Nothing for a derived table.
    int Write(PartOut& out) const override;
    Def* Clone(const char* name) override;
    const char* TypeName() const override { return "TableDef"; }
    // A derived table's entries from its plain table's.
    void Derive(const TableDef& plain);

    char sourceFile[kPartPathLen];
    char name[kPartNameLen];
    uint8_t table[256];
    uint32_t bits; // 0 for a table read from a file
    ParticleManager* manager;
};

// Fresh particle data with the defaults of an empty section.
void part_InitParticleData(ParticleData* data);
// The keys of a [particledef], [effectdef] or [tabledef] section.
void part_ReadParticleDef(const Section& section, ParticleData* data);
struct EffectData {
    char name[kPartNameLen];
    int32_t count;
    char names[kPartEffectDefs][kPartNameLen];
};
void part_ReadEffectDef(const Section& section, EffectData* data);
void part_ReadTableDef(const Section& section, TableDef* table);
// Splits "name [invert] [reverse]" into the slot.
void part_SplitFunction(const char* text, FunctionSlot* slot);
// Every section of the list into the manager's definitions; the number of sections.
int32_t part_ParseDefs(ParticleManager* manager, const SectionList& sections, const char* source);
// The canonical text of a particle definition; 1.
int part_WriteParticleDef(const ParticleDef& def, PartOut& out);
// Copies text into a fixed field of size bytes, cut and zero-ended.
void part_CopyText(char* dst, size_t size, const char* src);
