#pragma once
// Writer of 3DI model files: every block of the format from a description
// that names each field, for fixtures and the sample models. Words the format
// fills at run time are written as 0; counts and sizes are worked out from
// the description unless a field says otherwise.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Dk3diAnim {
    uint8_t op = 0, arg = 0; // op above 0x70: arg is a control-register index
    uint16_t speed = 0;
    int16_t low = 0, high = 0;
};
struct Dk3diAnimColour {
    uint8_t op = 0, arg = 0;
    uint16_t speed = 0;
    uint32_t a = 0, b = 0;
};

struct Dk3diPoint {
    int32_t pos[3] = {}, dir[3] = {}; // game axes, Fixed16
    int32_t group = -1;
    std::string name;
    std::string type; // the type code in the word after the group ("L": a light's glow), up to 4 characters
};

struct Dk3diTexture {
    std::string name, alpha;
    int16_t id = 0;
    uint16_t flags = 0;
    int16_t width = 64, height = 64; // of the substitute
};

struct Dk3diSection {
    uint32_t flags = 0;
    int8_t frames = 0, counter = 0;
    uint8_t rgb[3][3] = {};
    int8_t tex[3] = {-1, -1, -1};
    int8_t tex2 = -1;
    uint32_t envColour = 0;
    uint8_t envKind = 0, envExtra = 0, shaderMode = 0;
    uint8_t colourMode = 1, alphaMode = 1, alphaValue = 255, alphaRef = 0, blend = 0, extension = 0;
    Dk3diAnim u, v;
    Dk3diAnimColour colour;
    Dk3diAnim alpha;
};

struct Dk3diBatch {
    int32_t section = 0;
    uint32_t primitive = 0; // 0 list, else strip
    int32_t base = 0;
    int32_t last = -1; // the word at 20; -1 = from the indices (highest, or their span in palette skins)
    std::vector<uint16_t> indices;
    std::vector<int8_t> palette; // palette skins
    int32_t bones[2] = {};       // old skins
};
struct Dk3diList {
    std::vector<Dk3diBatch> first, second;
};
struct Dk3diGroup {
    float pivot[3] = {};
    std::vector<Dk3diList> lists;
};
struct Dk3diNodeAnim {
    uint32_t flags = 0;
    uint8_t parent = 0, source = 0;
    int32_t pivotMatrix = 0;
    Dk3diAnim rotation[3];  // y, x, z
    bool spinRates = false; // write spin[] in the rotation slots instead
    float spin[3] = {};
    Dk3diAnim scale[3];
};
struct Dk3diMirror {
    float point[3] = {}, normal[3] = {0, 1, 0};
    Dk3diBatch batch;
};
struct Dk3diProjector {
    float direction[3] = {0, -1, 0};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t section = 0;
};
struct Dk3diPart {
    std::vector<std::array<uint32_t, 3>> entries;
    std::vector<Dk3diGroup> groups;
    bool skin = false;
    std::vector<Dk3diList> skinLists;
    std::vector<Dk3diSection> sections;
    std::vector<Dk3diNodeAnim> nodeAnims; // one per group, or none
    std::vector<Dk3diMirror> mirrors;
    std::vector<Dk3diProjector> projectors;
    int16_t texFrames = 0, texFrameTime = 0; // the animated texture of the part, header word 8
};

struct Dk3diCollisionNode {
    int32_t vertices = 0, polygons = 0, normals = 0, volumes = 0; // run lengths, in node order
};
struct Dk3diPolygon {
    int16_t v[3] = {}; // into its node's vertices
    int16_t normal = 0;
    int32_t planeOffset = 0;
    int32_t box[6] = {};
    uint32_t flags = 0, material = 0;
};
struct Dk3diVolume {
    uint32_t kind = 1, value = 0;
    int32_t box[6] = {};
    int32_t planes = 0; // run length
};
struct Dk3diCollision {
    int32_t box[6] = {};
    std::vector<std::array<int16_t, 4>> vertices, normals;
    std::vector<Dk3diPolygon> polygons;
    std::vector<Dk3diCollisionNode> nodes;
    std::vector<std::array<uint32_t, 3>> entries;
    std::vector<std::array<int32_t, 4>> planes;
    std::vector<Dk3diVolume> volumes;
};

struct Dk3diLight {
    Dk3diAnim wave;
    float pos[3] = {};
    float radius = 1;
    uint8_t owner = 0;
};

struct Dk3diOccFace {
    uint8_t point = 0, plane = 0;
    uint16_t edge[3] = {};
};
struct Dk3diOccluder {
    uint8_t kind = 0, cellA = 0, cellB = 0;
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 4>> planes;
    std::vector<Dk3diOccFace> faces;
};

// One vertex; each kind writes the fields it has (Direct3D axes).
struct Dk3diVertex {
    float pos[3] = {};
    float weights[3] = {1, 0, 0}; // skins ('S' writes the first)
    uint8_t palette[4] = {};      // palette skins
    float normal[3] = {0, 1, 0};
    uint32_t colour = 0xFFFFFFFF;
    float uv0[2] = {}, uv1[2] = {};
    float tangent[3] = {1, 0, 0}, binormal[3] = {0, 0, 1}; // the vertex stream
};

struct Dk3diModel {
    char kind = 'M'; // 'M', 'S' or 'P'
    uint8_t version = 2;
    int32_t revision = 0x103;
    std::string name;
    int32_t thresholds[4] = {};
    uint32_t classCodes[4] = {};
    int32_t radius = 0; // Fixed16
    std::vector<Dk3diPoint> points;
    std::vector<Dk3diTexture> textures;
    Dk3diCollision collision;
    std::vector<Dk3diVertex> vertices;
    std::vector<Dk3diPart> parts; // LODs
    std::vector<std::string> ctrlRegs;
    std::vector<std::array<float, 16>> matrices;
    bool lightInfo = false;
    int32_t lightRevision = 256;
    std::vector<Dk3diLight> lights;
    bool tangents = false; // a vertex stream of each vertex's tangent and binormal
    std::vector<Dk3diOccluder> occluders;
};

std::vector<uint8_t> dk3di_Build(const Dk3diModel& m);
