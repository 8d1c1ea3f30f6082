#pragma once
// Named textures: every texture the game loads by file name goes through these
// loaders. Each turns its request into a TextureKey, returns the texture
// already registered under that key whatever the flags of this call, and
// otherwise reads the image files in a fixed order, converts the pixels where
// it asks for it (alpha from brightness, alpha from a second file, grey from
// alpha, normal maps from heights) and registers the new texture under the key
// in the graphics library's texture list, where ghw_FindTexture finds it.
//
// Keys (exact, case counted; c = '1' + variant):
//   gsys_LoadTexture, gsys_LoadTextureNoDDS, gsys_LoadTextureAlphaPCX  "name:c"
//   gsys_LoadAlphaTexture      "name:CA:c"
//   gsys_LoadTextureAlphaMap   "name/alpha:c"
//   gsys_LoadTextureAlphaColor "name/alpha:AC:c"
//   gsys_LoadBumpTexture       "name:B:c"
//   gsys_LoadBumpAlphaTexture  "name:BA:c" (the alpha name is not part of it)
// A key longer than a library texture name (63 characters) is refused, since
// the library would cut it and never find it again. Every loader gives the
// texture, or null when no file could be read. Main thread only.
#include <cstdint>

class GTexture;

// Texture flags the loaders add.
enum : uint32_t {
    GSYS_TEX_ALPHA = 0x100000, // the image carries alpha
    GSYS_TEX_NORMALMAP = 0x1000000,
    GSYS_TEX_FILEIMAGE = 0x80000000u, // a DDS passed whole
    GSYS_TEX_INVERTALPHA = 0x100,     // gsys_LoadAlphaTexture: alpha = 255 - brightness
};

GTexture* gsys_LoadTexture(const char* name, int32_t variant, uint32_t flags);
// Terrain textures: no DDS, colours doubled.
GTexture* gsys_LoadTextureNoDDS(const char* name, int32_t variant, uint32_t flags);
// A PCX named in capitals becomes white with its brightness as alpha.
GTexture* gsys_LoadTextureAlphaPCX(const char* name, int32_t variant, uint32_t flags);
GTexture* gsys_LoadAlphaTexture(const char* name, int32_t variant, uint32_t flags);
// Colour from the first file, alpha from the grey of an indexed PCX (alpha may be
// null); an alpha map of another size is stretched over the colour image.
GTexture* gsys_LoadTextureAlphaMap(const char* name, const char* alpha, int32_t variant, uint32_t flags);
// The alpha shown as grey.
GTexture* gsys_LoadTextureAlphaColor(const char* name, const char* alpha, int32_t variant, uint32_t flags);
// Normal maps from heights (the low byte of each pixel) with the given scale.
GTexture* gsys_LoadBumpTexture(const char* name, int32_t variant, uint32_t flags, float scale);
GTexture* gsys_LoadBumpAlphaTexture(const char* name, const char* alpha, int32_t variant, uint32_t flags, float scale);

// The normal map of heights (low bytes) of a w x h image into out, which keeps
// each source pixel's alpha; neighbours wrap at the edges.
void gsys_MakeNormalMap(const uint32_t* pixels, int32_t w, int32_t h, float scale, uint32_t* out);
