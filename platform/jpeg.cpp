// libjpeg reports fatal errors through error_exit; ours jumps back here.
#include "platform/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// mgr has to stay the first member: libjpeg hands back only a pointer to it, and the callbacks
// cast that pointer to the whole ErrorJump.
struct ErrorJump {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    bool truncated;
};

// libjpeg requires that error_exit never returns, so this jumps to the setjmp of whichever
// function owns the struct.
void onError(j_common_ptr cinfo)
{
    ErrorJump* e = reinterpret_cast<ErrorJump*>(cinfo->err);
    std::longjmp(e->jump, 1);
}

// libjpeg pads a file that ends early with grey and goes on: that is damage to us.
void quiet(j_common_ptr cinfo, int level)
{
    // A negative level marks a warning. Other warnings and trace messages are dropped, so a
    // picture with lesser damage still decodes.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorJump*>(cinfo->err)->truncated = true;
}

} // namespace

bool platjpeg_IsJpeg(const uint8_t* data, size_t size)
{
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

int32_t platjpeg_Decode(const uint8_t* data, size_t size, uint32_t maxSide, uint32_t* width, uint32_t* height,
                        std::vector<uint32_t>* pixels)
{
    if (!platjpeg_IsJpeg(data, size) || !width || !height || !pixels)
        return PLATJPEG_ERR_FORMAT;
    jpeg_decompress_struct cinfo;
    ErrorJump err{};
    // Zeroed so that the cleanup branch can call jpeg_destroy_decompress even if creation itself
    // failed; a null memory manager makes that call do nothing.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.emit_message = quiet;
    uint8_t* volatile row = nullptr;
    // Both locals change after setjmp and are read after the jump; without volatile their values
    // would be indeterminate there.
    volatile int32_t result = PLATJPEG_ERR_FORMAT;
    // Each failure from here on lands in this branch. The caller gets an empty pixels vector,
    // while width and height stay unwritten.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(row);
        pixels->clear();
        return result;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        std::longjmp(err.jump, 1);
    // Dimensions are known from the header alone, so an oversized image stops before the row
    // buffer and pixels are allocated.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > maxSide ||
        cinfo.image_height > maxSide) {
        result = PLATJPEG_ERR_SIZE;
        std::longjmp(err.jump, 1);
    }
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    uint32_t w = cinfo.output_width, h = cinfo.output_height, n = uint32_t(cinfo.output_components);
    row = static_cast<uint8_t*>(std::malloc(size_t(w) * n));
    if (!row)
        std::longjmp(err.jump, 1);
    pixels->assign(size_t(w) * h, 0);
    while (cinfo.output_scanline < h) {
        // Read before the call below, which advances output_scanline.
        uint32_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            std::longjmp(err.jump, 1);
        uint32_t* out = pixels->data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; x++) {
            const uint8_t* p = row + size_t(x) * n;
            // With one component the grey value fills all three channels: 0x80 becomes 0xFF808080.
            uint32_t r = p[0], g = n == 1 ? p[0] : p[1], b = n == 1 ? p[0] : p[2];
            out[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    // Padded rows arrive like real ones, so the flag can only be judged once the loop has read
    // them all.
    if (err.truncated)
        std::longjmp(err.jump, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    *width = w;
    *height = h;
    return PLATJPEG_OK;
}

std::vector<uint8_t> platjpeg_Encode(const uint32_t* pixels, uint32_t width, uint32_t height, int quality)
{
    std::vector<uint8_t> out;
    if (!pixels || !width || !height)
        return out;
    jpeg_compress_struct cinfo;
    ErrorJump err{};
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.emit_message = quiet;
    unsigned char* volatile mem = nullptr;
    unsigned long memSize = 0;
    uint8_t* volatile row = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(row);
        std::free(mem);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // A null pointer makes libjpeg allocate the output with malloc and grow it as needed; the
    // buffer is ours to free.
    unsigned char* memOut = nullptr;
    jpeg_mem_dest(&cinfo, &memOut, &memSize);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Must follow jpeg_set_defaults, which installs its own quality tables. Out-of-range values
    // are clamped: 0 gives 1, 150 gives 100.
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    row = static_cast<uint8_t*>(std::malloc(size_t(width) * 3));
    if (!row)
        std::longjmp(err.jump, 1);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        const uint32_t* in = pixels + size_t(cinfo.next_scanline) * width;
        for (uint32_t x = 0; x < width; x++) {
            // Alpha is dropped: 0xFF102030 is stored as the bytes 10 20 30.
            row[x * 3 + 0] = uint8_t(in[x] >> 16);
            row[x * 3 + 1] = uint8_t(in[x] >> 8);
            row[x * 3 + 2] = uint8_t(in[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    mem = memOut;
    // The final pointer and length are valid only after jpeg_finish_compress has flushed the last
    // bytes.
    out.assign(memOut, memOut + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(row);
    std::free(mem);
    return out;
}
