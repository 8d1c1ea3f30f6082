#pragma once
// The particle system's 32-bit image, read from a TGA file: pixels in memory
// byte order blue, green, red, alpha, top row first after loading.
#include <cstddef>
#include <cstdint>
#include <memory>

struct TgaImageInfo {
    int32_t state; // 0 empty, 1 header read, 2 pixels loaded
    int32_t width, height;
    char name[256];
};

class TgaImage {
public:
    // Neither side may exceed this: the pages are 512 wide, and a header
    // must not make a huge block out of a few bytes.
    static constexpr int32_t kMaxSide = 4096;

    TgaImage();
    // 1 on success, 0 on failure with nothing changed. A path that cannot be
    // opened is tried by its name after the last folder separator through the
    // image loader (no flip, no header-only load, name unchanged). A file
    // shorter than its header or larger than kMaxSide fails; an unknown type or
    // depth loads as zeros; pixel data the file lacks stay zero.
    int Load(const char* path, int headerOnly);
    uint8_t* Lock();
    void Unlock() { locked = false; }
    // 1 when state is not 0.
    int GetInfo(TgaImageInfo* info) const;

    std::unique_ptr<uint8_t[]> pixels;
    bool locked;
    int32_t state;
    int32_t width, height;
    char name[256];
};

// Decodes a whole TGA file into width x height x 4 zeroed bytes at out (rows as
// stored, before the flip). Reads only what the file holds.
void tga_Decode(const uint8_t* file, size_t size, int32_t width, int32_t height, uint8_t* out);
