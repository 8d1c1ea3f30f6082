// The device's textures: plain, cube and volume, their levels and uploads.
#include "platform/gpu/gpu_device.h"

#include <algorithm>
#include <cstring>

using namespace gpu_internal;

// ---------------------------------------------------------------- textures

GpuResult GpuDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                   uint32_t pool, GpuTexture** out)
{
    REC("CreateTexture %u %u %u %u %u %u", width, height, levels, usage, format, pool);
    if (!out || width == 0 || height == 0 || width > 4096 || height > 4096)
        return GPU_ERR_INVALIDCALL;
    // The full chain is one level plus one for each halving until both sides are 1: 256 x 64 takes
    // eight halvings, so nine levels. A side that reaches 0 early stays 0 and does not hold up the
    // loop.
    uint32_t full = 1;
    for (uint32_t w = width, h = height; w > 1 || h > 1; w >>= 1, h >>= 1)
        full++;
    // Zero asks for the full chain, and a count beyond it is cut to it rather than refused.
    if (levels == 0 || levels > full)
        levels = full;
    GpuTexture* t = new GpuTexture;
    t->m_dev = this;
    t->m_w = width;
    t->m_h = height;
    t->m_levels = levels;
    t->m_format = format;
    t->m_pool = pool;
    t->m_usage = usage;
    t->m_id = m->nextId++;
    t->m_shadow.resize(levels);
    // The shadow keeps one 32-bit word per texel, whatever the format. Shifting a short side can
    // give 0, hence the clamp: level 2 of 8 x 2 is 2 x 1.
    for (uint32_t l = 0; l < levels; l++)
        t->m_shadow[l].assign(size_t(std::max(1u, width >> l)) * std::max(1u, height >> l), 0);
    if (m->gl) {
        glGenTextures(1, &t->m_gl);
        // Creation, uploads and readback all borrow unit 7, so each must afterwards deal with what
        // slot 7 had there.
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, t->m_gl);
        // GL takes a texture for incomplete under a mipmapped filter if levels up to its maximum
        // are missing, so a chain cut short must say where it ends.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        // Compressed levels are given their storage by their upload.
        bool compressed = format == GPU_FMT_DXT1 || format == GPU_FMT_DXT3 || format == GPU_FMT_DXT5;
        // A null pointer gives a level its storage without filling it. BGRA with the reversed 8888
        // type matches words laid out as 0xAARRGGBB, the layout the uploads pass too.
        for (uint32_t l = 0; l < levels && !compressed; l++)
            glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA8, GLsizei(std::max(1u, width >> l)),
                         GLsizei(std::max(1u, height >> l)), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glBindTexture(GL_TEXTURE_2D, m->tex[7] ? m->tex[7]->m_gl : 0);
    }
    // Release subtracts the same sum worked out from the same fields, so none of them may change
    // while the texture lives.
    m->madeBytes += textureBytes(t->m_kind, t->m_w, t->m_h, t->m_d, t->m_levels, t->m_format);
    if (pool == GPU_POOL_DEFAULT)
        m_defaultPoolObjects++;
    // Each texture holds a reference to its device, given back at the very end of
    // GpuTexture::Release.
    AddRef();
    *out = t;
    return GPU_OK;
}

uint32_t GpuTexture::AddRef() { return ++m_refs; }

uint32_t GpuTexture::Release()
{
    uint32_t r = --m_refs;
    if (r)
        return r;
    // Kept in a local because the device is still needed after the object, and m_dev with it, is
    // deleted.
    GpuDevice* d = m_dev;
    if (d->m->gl)
        foldFlushHeld(d, d->m); // held draws may read this texture
    // A texture can reach a count of zero while still set in a slot, so every slot that names it
    // is emptied before the pointer goes stale.
    for (auto& t : d->m->tex)
        if (t == this) {
            t = nullptr;
            d->m->keyDirty = true;
        }
    if (d->m->gl && m_gl)
        glDeleteTextures(1, &m_gl);
    d->m->madeBytes -= textureBytes(m_kind, m_w, m_h, m_d, m_levels, m_format);
    if (m_pool == GPU_POOL_DEFAULT)
        d->m_defaultPoolObjects--;
    delete this;
    // Last, since this may be the device's final reference and the lines above still use its
    // state.
    d->Release();
    return 0;
}

GpuResult GpuTexture::UploadLevelARGB(uint32_t level, const uint32_t* pixels, uint32_t pitch)
{
    // For a cube this call means face 0; a volume is turned away by the kind check below.
    if (m_kind == 2)
        return UploadFaceARGB(0, level, pixels, pitch);
    // This has to come before the shadow and the GL level change, or draws taken earlier would
    // show the new texels.
    if (m_dev->m->gl)
        foldFlushHeld(m_dev, m_dev->m); // held draws read the texture as it was
    if (m_kind != 1 || level >= m_levels || !pixels)
        return GPU_ERR_INVALIDCALL;
    uint32_t w = std::max(1u, m_w >> level), h = std::max(1u, m_h >> level);
    // The pitch is in bytes and may be larger than a row, never smaller: level 1 of a texture 10
    // wide has 5 texels and needs at least 20.
    if (pitch < w * 4)
        return GPU_ERR_INVALIDCALL;
    auto& sh = m_shadow[level];
    // Copying row by row drops the caller's padding, so the shadow is tightly packed and can go to
    // GL in one piece.
    for (uint32_t y = 0; y < h; y++)
        std::memcpy(&sh[size_t(y) * w], reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitch, w * 4);
    if (m_dev->m->gl) {
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, m_gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        sh.data());
        GpuTexture* bound = m_dev->m->tex[7];
        glBindTexture(GL_TEXTURE_2D, bound ? bound->m_gl : 0);
    }
    return GPU_OK;
}

// Writes the whole level to out without row padding, so the caller must have room for width times
// height words of that level. For a cube it gives face 0.
GpuResult GpuTexture::ReadLevelARGB(uint32_t level, uint32_t* out)
{
    if (level >= m_levels || !out || m_kind == 3)
        return GPU_ERR_INVALIDCALL;
    if (m_dev->m->gl)
        foldFlushHeld(m_dev, m_dev->m); // held draws read the texture as it was
    bool compressed = m_format == GPU_FMT_DXT1 || m_format == GPU_FMT_DXT3 || m_format == GPU_FMT_DXT5;
    if (m_dev->m->gl && ((m_usage & GPU_USAGE_RENDERTARGET) || compressed)) {
        // What was drawn or stored compressed lives only on the GPU (GL decodes on read).
        GLenum target = m_kind == 2 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(target, m_gl);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(m_kind == 2 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D, GLint(level), GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, out);
        GpuTexture* bound = m_dev->m->tex[7];
        // A unit has a separate binding for each target. The one used here is cleared first, then
        // slot 7's texture goes back on the target of its own kind.
        glBindTexture(target, 0);
        if (bound) {
            GLenum bt = bound->m_kind == 2 ? GL_TEXTURE_CUBE_MAP : bound->m_kind == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
            glBindTexture(bt, bound->m_gl);
        }
        return GPU_OK;
    }
    std::memcpy(out, m_shadow[level].data(), m_shadow[level].size() * 4);
    return GPU_OK;
}
// ---------------------------------------------------------------- cubes, volumes, surfaces, targets

namespace {

// Counts levels until the longest side is 1: 16 x 4 x 2 takes four halvings and gives 5. Flat
// textures pass a depth of 1.
uint32_t fullChain(uint32_t w, uint32_t h, uint32_t d)
{
    uint32_t n = 1;
    while (w > 1 || h > 1 || d > 1) {
        w >>= 1;
        h >>= 1;
        d >>= 1;
        n++;
    }
    return n;
}

// Leaves unit 7 with nothing bound on the target just used, nor on that of slot 7's texture. It
// acts on the active unit, so unit 7 must be active, and callers then empty slot 7 to match.
void rebindUnit7(GpuDevice::Impl* m, GLenum used)
{
    glBindTexture(used, 0);
    if (GpuTexture* b = m->tex[7]) {
        GLenum bt = b->kind() == 2 ? GL_TEXTURE_CUBE_MAP : b->kind() == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
        glBindTexture(bt, 0);
        (void)bt;
    }
}

} // namespace

// Without GL the answer is yes, because UploadLevelCompressed then succeeds on its argument checks
// alone.
bool GpuDevice::SupportsCompressedTextures() const { return m->gl ? m->s3tc : true; }

GpuResult GpuDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                       GpuTexture** out)
{
    REC("CreateCubeTexture %u %u %u %u %u", edge, levels, usage, format, pool);
    if (!out || edge == 0 || edge > 4096)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    GLenum internal;
    // The lookup serves as the format check; the levels below are stored as RGBA8 whichever format
    // passes.
    if (!colorFormatGl(format, &internal))
        return GPU_ERR_INVALIDCALL;
    uint32_t full = fullChain(edge, edge, 1);
    if (levels == 0 || levels > full)
        levels = full;
    GpuTexture* t = new GpuTexture;
    t->m_dev = this;
    t->m_w = t->m_h = edge;
    t->m_levels = levels;
    t->m_format = format;
    t->m_pool = pool;
    t->m_usage = usage;
    t->m_kind = 2;
    t->m_id = m->nextId++;
    // All six faces share one array, face by face, at face * levels + level: with 3 levels, face 2
    // level 1 is entry 7. UploadFaceARGB counts the same way.
    t->m_shadow.resize(size_t(6) * levels);
    for (uint32_t f = 0; f < 6; f++)
        for (uint32_t l = 0; l < levels; l++)
            t->m_shadow[f * levels + l].assign(size_t(std::max(1u, edge >> l)) * std::max(1u, edge >> l), 0);
    if (m->gl) {
        glGenTextures(1, &t->m_gl);
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_CUBE_MAP, t->m_gl);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        for (uint32_t f = 0; f < 6; f++)
            for (uint32_t l = 0; l < levels; l++) {
                GLsizei e = GLsizei(std::max(1u, edge >> l));
                // GL numbers the six face targets consecutively from positive X, so the face index
                // can be added.
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, GLint(l), GL_RGBA8, e, e, 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            }
        rebindUnit7(m, GL_TEXTURE_CUBE_MAP);
        m->samplerDirty = true;
        // The unit is now empty, so the slot must say so too. A texture that was set in slot 7 has
        // to be set again before it is drawn with.
        if (m->tex[7]) {
            m->tex[7] = nullptr;
            m->keyDirty = true;
        }
    }
    m->madeBytes += textureBytes(t->m_kind, t->m_w, t->m_h, t->m_d, t->m_levels, t->m_format);
    if (pool == GPU_POOL_DEFAULT)
        m_defaultPoolObjects++;
    AddRef();
    *out = t;
    return GPU_OK;
}

GpuResult GpuDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                         uint32_t usage, uint32_t format, uint32_t pool, GpuTexture** out)
{
    REC("CreateVolumeTexture %u %u %u %u %u %u %u", width, height, depth, levels, usage, format, pool);
    if (!out || !width || !height || !depth || width > 512 || height > 512 || depth > 512)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    if (format != GPU_FMT_A8R8G8B8 && format != GPU_FMT_X8R8G8B8)
        return GPU_ERR_INVALIDCALL;
    uint32_t full = fullChain(width, height, depth);
    if (levels == 0 || levels > full)
        levels = full;
    GpuTexture* t = new GpuTexture;
    t->m_dev = this;
    t->m_w = width;
    t->m_h = height;
    t->m_d = depth;
    t->m_levels = levels;
    t->m_format = format;
    t->m_pool = pool;
    t->m_usage = usage;
    t->m_kind = 3;
    t->m_id = m->nextId++;
    t->m_shadow.resize(levels);
    // Depth halves along with the other sides, and a level is one flat run of slices: level 1 of 8
    // x 8 x 4 is 4 x 4 x 2, or 32 words.
    for (uint32_t l = 0; l < levels; l++)
        t->m_shadow[l].assign(size_t(std::max(1u, width >> l)) * std::max(1u, height >> l) * std::max(1u, depth >> l),
                              0);
    if (m->gl) {
        glGenTextures(1, &t->m_gl);
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_3D, t->m_gl);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        for (uint32_t l = 0; l < levels; l++)
            glTexImage3D(GL_TEXTURE_3D, GLint(l), GL_RGBA8, GLsizei(std::max(1u, width >> l)),
                         GLsizei(std::max(1u, height >> l)), GLsizei(std::max(1u, depth >> l)), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        rebindUnit7(m, GL_TEXTURE_3D);
        m->samplerDirty = true;
        if (m->tex[7]) {
            m->tex[7] = nullptr;
            m->keyDirty = true;
        }
    }
    m->madeBytes += textureBytes(t->m_kind, t->m_w, t->m_h, t->m_d, t->m_levels, t->m_format);
    if (pool == GPU_POOL_DEFAULT)
        m_defaultPoolObjects++;
    AddRef();
    *out = t;
    return GPU_OK;
}

GpuResult GpuTexture::UploadFaceARGB(uint32_t face, uint32_t level, const uint32_t* pixels, uint32_t pitch)
{
    if (m_kind != 2 || face >= 6 || level >= m_levels || !pixels)
        return GPU_ERR_INVALIDCALL;
    if (m_dev->m->gl)
        foldFlushHeld(m_dev, m_dev->m); // held draws read the texture as it was
    uint32_t e = std::max(1u, m_w >> level);
    if (pitch < e * 4)
        return GPU_ERR_INVALIDCALL;
    // Same layout as in CreateCubeTexture: all levels of one face, then the next face.
    auto& sh = m_shadow[face * m_levels + level];
    for (uint32_t y = 0; y < e; y++)
        std::memcpy(&sh[size_t(y) * e], reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitch, e * 4);
    if (m_dev->m->gl) {
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_CUBE_MAP, m_gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, GLint(level), 0, 0, GLsizei(e), GLsizei(e), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, sh.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        if (m_dev->m->tex[7]) {
            m_dev->m->tex[7] = nullptr;
            m_dev->m->keyDirty = true;
        }
    }
    return GPU_OK;
}

GpuResult GpuTexture::UploadVolumeARGB(uint32_t level, const uint32_t* voxels, uint32_t rowPitch, uint32_t slicePitch)
{
    if (m_kind != 3 || level >= m_levels || !voxels)
        return GPU_ERR_INVALIDCALL;
    if (m_dev->m->gl)
        foldFlushHeld(m_dev, m_dev->m); // held draws read the texture as it was
    uint32_t w = std::max(1u, m_w >> level), h = std::max(1u, m_h >> level), d = std::max(1u, m_d >> level);
    // The last row of a slice needs no padding: 8 x 4 texels at a row pitch of 40 need 3 * 40 + 32
    // = 152 bytes. The 64-bit product keeps a large pitch from wrapping past the check.
    if (rowPitch < w * 4 || slicePitch < uint64_t(rowPitch) * (h - 1) + w * 4)
        return GPU_ERR_INVALIDCALL;
    auto& sh = m_shadow[level];
    const uint8_t* src = reinterpret_cast<const uint8_t*>(voxels);
    // Both pitches are squeezed out here: with w and h of 4, slice 1 row 2 lands at word (4 + 2) *
    // 4 = 24.
    for (uint32_t z = 0; z < d; z++)
        for (uint32_t y = 0; y < h; y++)
            std::memcpy(&sh[(size_t(z) * h + y) * w], src + size_t(z) * slicePitch + size_t(y) * rowPitch, w * 4);
    if (m_dev->m->gl) {
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_3D, m_gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage3D(GL_TEXTURE_3D, GLint(level), 0, 0, 0, GLsizei(w), GLsizei(h), GLsizei(d), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, sh.data());
        glBindTexture(GL_TEXTURE_3D, 0);
        if (m_dev->m->tex[7]) {
            m_dev->m->tex[7] = nullptr;
            m_dev->m->keyDirty = true;
        }
    }
    return GPU_OK;
}

// Takes ready-made blocks for plain textures only. They go straight to GL and leave the shadow
// alone, which is why ReadLevelARGB asks GL for these formats.
GpuResult GpuTexture::UploadLevelCompressed(uint32_t level, const void* blocks, uint32_t size)
{
    GLenum internal = compressedGl(m_format);
    if (m_kind != 1 || !internal || level >= m_levels || !blocks)
        return GPU_ERR_INVALIDCALL;
    if (m_dev->m->gl)
        foldFlushHeld(m_dev, m_dev->m); // held draws read the texture as it was
    uint32_t w = std::max(1u, m_w >> level), h = std::max(1u, m_h >> level);
    // Blocks cover 4 x 4 texels and partial ones count whole: 10 x 6 is 3 x 2 blocks, 48 bytes in
    // DXT1 and 96 in the others. A 1 x 1 level still takes one block.
    uint32_t want = ((w + 3) / 4) * ((h + 3) / 4) * (m_format == GPU_FMT_DXT1 ? 8u : 16u);
    if (size != want)
        return GPU_ERR_INVALIDCALL;
    if (!m_dev->m->gl)
        return GPU_OK;
    if (!m_dev->m->s3tc)
        return GPU_ERR_NOTAVAILABLE;
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, m_gl);
    // This call creates the level's storage as well as filling it, since CreateTexture makes none
    // for compressed formats.
    glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), internal, GLsizei(w), GLsizei(h), 0, GLsizei(size), blocks);
    GpuTexture* bound = m_dev->m->tex[7];
    // Only a plain texture can go back on the 2D target. A cube or volume in slot 7 sits on
    // another target, which this upload did not touch.
    glBindTexture(GL_TEXTURE_2D, bound && bound->m_kind == 1 ? bound->m_gl : 0);
    return glGetError() == GL_NO_ERROR ? GPU_OK : GPU_ERR_NOTAVAILABLE;
}
