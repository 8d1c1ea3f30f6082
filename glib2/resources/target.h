#pragma once
// Render targets (textures that can be drawn into, with or without a depth
// surface of their own) and environment cubes (six faces drawn one per call or
// computed). Both live in the device's default pool: the library releases
// their surfaces before a device reset and makes them again after it; the
// objects themselves stay. Main thread only.
#include "glib2/device/ghw.h"

enum : uint32_t { GHW_TARGET_NOCLEAR = 0xABCDABCDu };
enum : int32_t {
    GHW_ERR_TARGET_SETTARGET = -28672,
    GHW_ERR_TARGET_VIEWPORT = -28671,
    GHW_ERR_TARGET_TEXTURE = -28669,
    GHW_ERR_TARGET_DEPTH = -28668,
};

class GTarget {
public:
    GResource res;
    GpuTexture* texture = nullptr; // NULL when not made
    GpuSurface* depth = nullptr;   // its own depth surface, NULL when none
    GpuViewport savedViewport{};
    GpuSurface* savedColor = nullptr;
    GpuSurface* savedDepth = nullptr;
    int32_t width = 0, height = 0;
    int32_t ownDepth = 0;
    GTarget* next = nullptr;

    // Makes the target current with a viewport of its size and clears it
    // (colour GHW_TARGET_NOCLEAR: no colour clear). 0, -1, -28672, -28671.
    int32_t Select(uint32_t colour, float depthValue);
    int32_t MakeSurfaces(); // 0, -28669, -28668
    void ReleaseSurfaces();
};

[[nodiscard]] GTarget* ghw_CreateTarget(int32_t width, int32_t height);
[[nodiscard]] GTarget* ghw_CreateTargetEx(int32_t width, int32_t height, int32_t ownDepth);
int32_t ghw_DestroyTarget(GTarget* t); // -1 for NULL
int32_t ghw_SelectTarget(GTarget* t, uint32_t colour, float depth);
int32_t ghw_UnselectTarget(GTarget* t); // 0, -1 (no texture), -28670
int32_t ghw_SetTargetTexture(GTarget* t, int32_t stage);
void ghw_SaveDefaultTarget();
int32_t ghw_RestoreDefaultTarget();
void ghw_ReleaseAllTargets();
void ghw_RestoreAllTargets();
int32_t ghw_GetTargetCount();

// A directional light for the light cube: the direction it shines in, colour
// 0x00RRGGBB, intensity and exponent.
struct GCubeLight {
    float x, y, z;
    uint32_t colour;
    float intensity;
    int32_t exponent;
};

class GEnvCube {
public:
    GResource res;
    GpuTexture* texture = nullptr;
    int32_t size = 256;
    uint32_t countedBytes = 0; // size x size x 26
    GpuSurface* depth = nullptr;
    int32_t nextFace = 0;
    GEnvCube* next = nullptr;

    explicit GEnvCube(int32_t bits);
    GEnvCube(int32_t size, int32_t secondSize, int32_t bits);
    ~GEnvCube();
    int32_t CreateTexture(); // 0, -1, -28668
    void ReleaseTexture();
    void ComputeFaces(); // a normalisation cube
    void ComputeLightFaces(const GCubeLight* lights, int32_t count, int32_t unused);
    // Draws the next face (0-5, then again) through the callback, with that
    // face's view, a 90-degree projection and an identity world.
    void RenderFaces(float eyeX, float eyeY, float eyeZ, int32_t (*callback)(const GpuMatrix* view, int32_t face));
    // The direction of a face texel (for tests and the compute paths).
    static void FaceDirection(int32_t face, float s, float t, float out[3]);
};

void ghw_ReleaseAllEnvCubes();
void ghw_RestoreAllEnvCubes();

// A volume texture filled once from A8R8G8B8 voxels (x fastest, then y, then z),
// in the default pool: its owner destroys it before a reset and makes it again after.
class GVolume {
public:
    GResource res;
    GpuTexture* volume = nullptr;
    int32_t width = 0, height = 0, depth = 0;
    uint32_t byteSize = 0;
    int32_t mipLevels = 1;
    GVolume* next = nullptr;

    GVolume();
    ~GVolume();
    void Create(int32_t width, int32_t height, int32_t depth, const uint32_t* voxels, uint32_t unusedFlags);
};
