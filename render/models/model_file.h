#pragma once
// The 3DI model file and the records the reader makes of it.
//
// Every block is read into a named memory block (id 0xAAAA). The reader keeps
// the bytes of the collision part and of each render part as read (blob) and
// builds beside them records of the fields the model system reads, decoded
// from little-endian bytes; each record points at its own bytes (raw), so the
// fields the model system does not read stay available unchanged. The file's
// "runtime" words are record fields: pointers into the model's own tables,
// never written into file-sized slots. Every count, offset and index is checked
// against the file's size and against its table while reading: a model that
// does not hold together is refused whole, never half-read.
#include <cstdint>

class GTexture;
class GMaterial;
struct PassTable;
struct ModelRecord;
struct VbSlotBlock;

enum : int32_t { MODEL_KIND_SEGMENTED = 1, MODEL_KIND_SKIN_OLD = 2, MODEL_KIND_SKIN = 3 };

enum : uint32_t {
    MODEL_HEADER_BYTES = 236,
    MODEL_POINT_BYTES = 48,
    MODEL_PARTTEX_BYTES = 60,
    MODEL_COLLISION_HEADER_BYTES = 136,
    MODEL_PART_HEADER_BYTES = 136,
    MODEL_ENTRY_BYTES = 12,
    MODEL_GROUP_BYTES = 72,
    MODEL_BATCHLIST_BYTES = 32,
    MODEL_SKINHEADER_BYTES = 28,
    MODEL_BATCH_BYTES = 40,
    MODEL_SKINBATCH_BYTES = 48,
    MODEL_SECTION_BYTES = 152,
    MODEL_NODEANIM_BYTES = 92,
    MODEL_MIRROR_BYTES = 88,
    MODEL_PROJECTOR_BYTES = 232,
    MODEL_CTRLREG_BYTES = 44,
    MODEL_MATRIX_BYTES = 64,
    MODEL_LIGHTINFO_HEAD_BYTES = 60,
    MODEL_LIGHTPOINT_BYTES = 48,
    MODEL_OCCLUDER_BYTES = 60,
    MODEL_OCCFACE_BYTES = 12,
    MODEL_SEG_VERTEX_BYTES = 44,
    MODEL_SKINOLD_VERTEX_BYTES = 48,
    MODEL_SKIN_VERTEX_BYTES = 60,
    MODEL_TANGENT_BYTES = 24,
};

enum : int32_t {
    MODEL_MAX_LODS = 4,
    MODEL_MAX_GROUPS = 64,
    MODEL_MAX_VERTICES = 32766, // one buffer batch, addressed by 16-bit indices
    MODEL_MAX_REVISION = 0x103,
    MODEL_PALETTE_SIZE = 23,
    MODEL_MAX_BONE = 15, // palette bytes of a skin vertex
    // AnimValue ops above this are driven by a model channel
    MODEL_OP_CHANNEL = 112,
};

enum : uint32_t {
    // header block flags
    MODEL_HAS_LIGHTINFO = 0x1,
    MODEL_HAS_VERTEXSTREAM = 0x2,
    MODEL_HAS_OCCLUDERS = 0x4,
    // render part flags (word 20)
    MODEL_PART_SKIN = 0x1,
    MODEL_PART_NODEANIM = 0x2,
    // section flags read by the model system
    MODEL_SECTION_ANIMATED = 0x10,
    MODEL_SECTION_NORMALMAP = 0x200,
};

// 8 bytes: op (high four bits 0 = off), argument, speed, low, high.
struct AnimValue {
    uint8_t op, arg;
    uint16_t speed;
    int16_t low, high;
};
// 12 bytes: op, argument, speed, colour A, colour B.
struct AnimColour {
    uint8_t op, arg;
    uint16_t speed;
    uint32_t colourA, colourB;
};

// A named attachment point (48 bytes in the file).
struct ModelPoint {
    int32_t pos[3]; // game axes, Fixed16
    int32_t dir[3];
    int32_t group; // the node it moves with; -1 = the first
    char name[17]; // zero-terminated
    uint8_t raw[MODEL_POINT_BYTES];
};

// One texture of the model's materials (60 bytes in the file).
struct PartTexture {
    char name[17];      // colour image, may be empty
    char alphaName[17]; // alpha image, or the only image (flag 0x8 or an empty first name)
    int16_t id;         // the key materials use
    uint16_t flags;     // 0x8 the second name alone, 0x100 colour plus alpha image
    int16_t substituteWidth, substituteHeight;
    GTexture* texture[2]; // runtime: load variants 0 and 1
    GTexture* alphaColour;
    GTexture* normalMap;
    uint8_t raw[MODEL_PARTTEX_BYTES];
};

// ---- collision data ----
struct CollisionRun {
    int32_t first, count; // entries of an array, handed out in order
};
// Mesh vertex (i16 x 3 in 1/256 units, then a word not read) or normal
// (i16 x 3, 16384 = 1.0, then the projection plane: 1 x-y, 2 x-z, 4 y-z).
struct CollisionVector {
    int16_t v[4];
};
// Mesh polygon (44 bytes); its indices point into its node's vertex and normal runs.
struct CollisionPolygon {
    int16_t vertex[3];
    int16_t normal;
    int32_t planeOffset; // Fixed16
    int32_t box[6];      // min x, max x, min y, max y, min z, max z, Fixed16
    uint32_t flags;      // 0x2 not collidable
    uint32_t material;
};
struct CollisionPlane {
    int32_t n[3], d; // Fixed16
};
// A bounding volume (96 bytes): kind 1 = convex volume bounded by its planes.
struct CollisionVolume {
    uint32_t kind, value;
    int32_t box[6];
    CollisionRun planes;
    const uint8_t* raw;
};
// A node of the collision data (128 bytes) with its runs of the arrays.
struct CollisionNode {
    CollisionRun vertices, polygons, normals, volumes;
    const uint8_t* raw;
};
struct CollisionPart {
    uint8_t header[MODEL_COLLISION_HEADER_BYTES];
    uint32_t blobSize;
    uint8_t* blob;
    int32_t box[6]; // the model's box, game axes: min x, max x, min y, max y, min z, max z
    int32_t vertexCount, normalCount, polygonCount, nodeCount, entryCount, planeCount, volumeCount;
    CollisionVector* vertices;
    CollisionVector* normals;
    CollisionPolygon* polygons;
    CollisionNode* nodes;
    const uint8_t* entries; // the 12-byte entries, as read
    CollisionPlane* planes;
    CollisionVolume* volumes;
    void* tables; // the block holding the decoded arrays
};

// ---- render parts ----
struct PartSection;

struct IndexBatch {
    PartSection* material; // its section
    uint32_t firstIndex;   // runtime: first index in the model's index range
    uint16_t indexCount;
    uint32_t primitive; // 0 triangle list, else strip
    int32_t baseVertex; // added to the buffer slot's base vertex
    int32_t vertexSpan; // vertices drawn from the base (file: highest index + 1; skin layout: the count)
    int8_t palette[MODEL_PALETTE_SIZE]; // skin layout: group indices
    int8_t paletteCount;
    uint32_t indexOffset; // of its u16 indices in the render part's blob
    const uint8_t* raw;
};

struct BatchList {
    IndexBatch* first; // drawn at once
    int32_t firstCount;
    IndexBatch* second; // queued for the translucent pass
    int32_t secondCount;
    const uint8_t* raw;
};

struct NodeGroup {
    BatchList* batchLists; // without the skin layout
    int32_t batchListCount;
    VbSlotBlock* slots;
    float pivot[3];
    uint8_t fixedPath, shaderPath; // runtime: drawn by the fixed-function or the vertex-shader path
    const uint8_t* raw;
};

struct SkinBatchHeader {
    BatchList* batchLists;
    int32_t batchListCount;
    VbSlotBlock* slots;
    const uint8_t* raw;
};

struct PartSection {
    uint32_t flags;
    int8_t frameCount, frameCounter; // animated texture (flag 0x10)
    uint32_t colour;                 // runtime: 0x00RRGGBB of the part variant
    uint8_t variantColour[3][3];
    int8_t variantTexture[3];
    int8_t secondTexture;
    uint32_t envColour;
    uint8_t envKind, envExtra; // bytes 48 and 49
    uint8_t shaderMode;
    uint8_t colourMode, alphaMode, alphaValue, alphaRef, blendMode;
    uint8_t extension; // the next section is this one's second texture
    AnimValue animU, animV;
    AnimColour animColour;
    AnimValue animAlpha;
    PartTexture* partTexture; // runtime
    GMaterial* material;      // runtime (model textures)
    PassTable* passTable;     // runtime (model textures)
    const uint8_t* raw;
};

struct NodeAnim {
    uint32_t flags;
    uint8_t parent, source;
    int32_t pivotMatrix;   // 0 none, else an entry of the matrices
    AnimValue rotation[3]; // y, x, z (flag 0x4)
    float spin[3];         // the same bytes as spin rates (flag 0x2)
    AnimValue scale[3];
    const uint8_t* raw;
};

struct MirrorRecord {
    uint32_t kind; // 1 mirror
    float point[3], normal[3];
    VbSlotBlock* slots;
    IndexBatch batch;
    const uint8_t* raw;
};

struct ProjectorRecord {
    float direction[3];
    float projection[16];
    PartSection* section;   // whose texture animation moves the projection
    GTexture* texture;      // runtime (model textures)
    GMaterial* material[2]; // runtime (model textures)
    const uint8_t* raw;     // the whole record, which the drawing layer copies
};

struct RenderPart {
    uint8_t header[MODEL_PART_HEADER_BYTES];
    uint32_t blobSize;
    uint8_t* blob;
    int32_t materialCount;
    PartSection* sections;
    int32_t groupCount;
    NodeGroup* groups;
    int32_t entryCount;
    const uint8_t* entries; // the 12-byte entries
    uint32_t flags;
    // The part's animated texture, header word 8: frame count (bytes 32-33) and
    // frame time in frames (bytes 34-35); a frame time of 0 = none.
    int16_t texFrameCount, texFrameTime;
    SkinBatchHeader* skin;
    NodeAnim* nodeAnims;
    const float (*matrices)[16];
    int32_t matrixCount;
    int32_t mirrorCount;
    MirrorRecord* mirrors;
    int32_t projectorCount;
    ProjectorRecord* projectors;
    int32_t kind; // the model's: 1 'M', 2 'S', 3 'P'
    // every batch list and batch of the part, in the order their indices are numbered
    int32_t batchListCount;
    BatchList* batchLists;
    int32_t batchCount;
    IndexBatch* batches;
    void* tables;
};

// ---- the smaller blocks ----
struct CtrlReg {
    char name[17];    // channel name
    uint32_t channel; // runtime: its channel number
    uint8_t raw[MODEL_CTRLREG_BYTES];
};

struct LightPoint {
    AnimValue wave; // op 0 = steady
    float pos[3];   // model space
    float radius;   // world units
    uint8_t owner;
    const uint8_t* raw;
};
struct LightInfo {
    int32_t revision;
    uint32_t size;  // of the block with its head
    uint8_t* block; // as read
    uint32_t pointCount;
    LightPoint* points;
};

struct VertexStream {
    uint32_t words[4]; // as in the file; the second is the data size
    uint32_t dataSize;
    uint8_t* data; // 24 bytes a vertex, behind the four words
};

struct OccluderFace {
    uint8_t point, plane;
    uint16_t edge[3]; // bits 0-7 the first point, 8-14 the second, 15 the orientation
};
struct Occluder {
    uint8_t kind, cellA, cellB;
    float centre[3], radius, flatness; // runtime
    int32_t pointCount;
    const float (*points)[3];
    int32_t planeCount;
    const float (*planes)[4];
    int32_t faceCount;
    const OccluderFace* faces;
    uint8_t raw[MODEL_OCCLUDER_BYTES];
};

// A per-LOD function of the game world (its own signature is the world's).
using ModelLodFn = void (*)();

// The 236-byte header with the reader's runtime fields; its address is the
// handle other code keeps (ModelRecord holds it).
struct ModelFileHeader {
    uint8_t raw[MODEL_HEADER_BYTES]; // as read
    char kindLetter;                 // 'M', 'S' or 'P'
    uint8_t version;
    int32_t revision;
    char name[17];
    uint8_t blockFlags;
    int32_t lodCount;
    int32_t lodThreshold[MODEL_MAX_LODS]; // Fixed16, decreasing
    uint32_t classCode[MODEL_MAX_LODS];
    int32_t radius; // Fixed16
    int32_t vertexCount, pointCount, ctrlRegCount, matrixCount, occluderCount;
    // runtime
    ModelLodFn lodDraw[MODEL_MAX_LODS]; // set by the game world
    ModelLodFn firstClassFn;
    CollisionPart* collision;
    uint8_t* vertices;
    RenderPart* parts[MODEL_MAX_LODS];
    ModelPoint* points;
    LightInfo* lightInfo;
    CtrlReg* ctrlRegs;
    float (*matrices)[16];
    VertexStream* vertexStream;
    Occluder* occluders;
};

// Bytes of one vertex of a kind (1-3), 0 for another value.
uint32_t model_VertexBytes(int32_t kind);

// Fills a zeroed record from the file (its name already ends in ".3DI"):
// 0, or -1 when the file is missing or the model is refused. The caller frees
// what was made (model_Free). The part variant and the ambient tint apply.
int32_t model_ReadFile(ModelRecord* record, const char* name);
// The same from a file image in memory.
int32_t model_ReadMemory(ModelRecord* record, const uint8_t* data, uint32_t size);
// Steps of model_ReadFile at the reader's current position (only while it reads):
// the block, or null when its memory could not be had (its bytes are then
// skipped) or the data are refused (the read then fails).
CollisionPart* model_ReadCollision(ModelRecord* record);
RenderPart* model_ReadRenderPart(ModelRecord* record);
Occluder* model_ReadOccluders(ModelRecord* record);
