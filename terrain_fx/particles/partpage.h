#pragma once
// Particle texture pages: every graphic packed at mission start into 512 x 512
// pages, one set per blend mode, each with its texture and material.
#include <cstdint>
#include <vector>

class GMaterial;
class GTexture;
struct ParticleGraphic;

constexpr int32_t kPageSize = 512;

struct ParticlePage {
    uint32_t blend;
    GMaterial* material;
    GTexture* texture;
    std::vector<int32_t> columns; // filled height of each texel column
    int32_t width, height;

    explicit ParticlePage(uint32_t blend);
    // Places the graphic at the lowest free spot (leftmost on a tie); 0 when
    // the blend mode differs or it does not fit.
    int Place(ParticleGraphic* graphic);
    // Texture and material from the packed pixels (kPageSize squared ARGB words);
    // number tells the page among the live ones.
    GMaterial* CreateTexture(uint32_t* pixels, int32_t number);
    void ReleaseTexture();
};

// Heights (the blue byte) into normals in place; the map wraps at its edges.
void part_HeightToNormalMap(uint32_t* pixels, int32_t width, int32_t height, float scale);
