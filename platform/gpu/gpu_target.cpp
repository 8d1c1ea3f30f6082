// Surfaces (texture levels, depth buffers, the back buffer) and render targets.
#include "platform/gpu/gpu_device.h"

#include <algorithm>
#include <cstring>

using namespace gpu_internal;

// Hands out GpuSurface objects for texture levels, depth buffers and the back buffer, and switches
// drawing between textures and the back buffer. A level's surface holds a reference on its texture
// and a created depth surface one on the device; GpuSurface::Release gives them back. While a
// texture is the target, SetRenderTarget keeps references on its colour and depth surfaces. For
// the back buffer it keeps no pointers, so the getters make a fresh object at each call.
GpuResult GpuTexture::GetSurfaceLevel(uint32_t level, GpuSurface** out)
{
    if (!out || m_kind != 1 || level >= m_levels)
        return GPU_ERR_INVALIDCALL;
    GpuSurface* s = new GpuSurface;
    s->m_dev = m_dev;
    s->m_kind = GpuSurface::Kind::TextureLevel;
    s->m_tex = this;
    s->m_level = level;
    s->m_w = std::max(1u, m_w >> level);
    s->m_h = std::max(1u, m_h >> level);
    s->m_format = m_format;
    s->m_id = m_dev->m->nextId++;
    AddRef();
    *out = s;
    return GPU_OK;
}

GpuResult GpuTexture::GetCubeMapSurface(uint32_t face, uint32_t level, GpuSurface** out)
{
    if (!out || m_kind != 2 || face >= 6 || level >= m_levels)
        return GPU_ERR_INVALIDCALL;
    GpuResult r = GPU_OK;
    // GetSurfaceLevel refuses any kind but 1. Kind 2 must be restored on failure too, since
    // SetRenderTarget picks the cube face by it.
    m_kind = 1; // reuse the 2D path for the fields
    r = GetSurfaceLevel(level, out);
    m_kind = 2;
    if (r == GPU_OK)
        (*out)->m_face = face;
    return r;
}

uint32_t GpuSurface::AddRef() { return ++m_refs; }

uint32_t GpuSurface::Release()
{
    uint32_t r = --m_refs;
    if (r)
        return r;
    // Kept in a local because the device is still needed after delete this.
    GpuDevice* d = m_dev;
    if (m_kind == Kind::TextureLevel && m_tex)
        m_tex->Release();
    if (m_kind == Kind::DepthSurface) {
        if (d->m->gl && m_gl)
            glDeleteRenderbuffers(1, &m_gl);
        // Must mirror the sum in CreateDepthStencilSurface: 640 x 480 counts 614400 bytes as D16
        // and 1228800 otherwise.
        d->m->madeBytes -= uint64_t(m_w) * m_h * (m_format == GPU_FMT_D16 ? 2 : 4);
        d->m_defaultPoolObjects--;
        delete this;
        // Comes last, as it may drop the final reference to the device.
        d->Release();
        return 0;
    }
    delete this;
    return 0;
}

GpuResult GpuDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                               GpuSurface** out)
{
    REC("CreateDepthStencilSurface %u %u %u %u", width, height, format, multiSample);
    // Refused before out is written, so a bad size leaves the caller's pointer alone, while an
    // unsupported format leaves it null.
    if (!out || !width || !height || width > 4096 || height > 4096 || multiSample)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    GLenum internal;
    int sb = 0;
    if (!depthFormatGl(format, &internal, &sb))
        return GPU_ERR_INVALIDCALL;
    GpuSurface* s = new GpuSurface;
    s->m_dev = this;
    s->m_kind = GpuSurface::Kind::DepthSurface;
    s->m_w = width;
    s->m_h = height;
    s->m_format = format;
    s->m_stencilBits = sb;
    s->m_id = m->nextId++;
    if (m->gl) {
        glGenRenderbuffers(1, &s->m_gl);
        glBindRenderbuffer(GL_RENDERBUFFER, s->m_gl);
        glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(width), GLsizei(height));
    }
    m->madeBytes += uint64_t(width) * height * (format == GPU_FMT_D16 ? 2 : 4);
    m_defaultPoolObjects++;
    // Keeps the device alive as long as the surface; Release undoes it.
    AddRef();
    *out = s;
    return GPU_OK;
}

GpuResult GpuDevice::GetRenderTarget(GpuSurface** out)
{
    if (!out)
        return GPU_ERR_INVALIDCALL;
    if (m->curColor) {
        m->curColor->AddRef();
        *out = m->curColor;
        return GPU_OK;
    }
    // The back buffer's surface objects hold no device reference.
    GpuSurface* s = new GpuSurface;
    s->m_dev = this;
    s->m_kind = GpuSurface::Kind::BackBuffer;
    s->m_w = m_pp.backBufferWidth;
    s->m_h = m_pp.backBufferHeight;
    s->m_format = m_pp.backBufferFormat;
    s->m_id = m->nextId++;
    *out = s;
    return GPU_OK;
}

GpuResult GpuDevice::GetDepthStencilSurface(GpuSurface** out)
{
    if (!out)
        return GPU_ERR_INVALIDCALL;
    *out = nullptr;
    if (m->rtActive) {
        // A texture target without depth reports none; the back buffer's depth is not offered in
        // its place.
        if (!m->curDepth)
            return GPU_ERR_NOTAVAILABLE;
        m->curDepth->AddRef();
        *out = m->curDepth;
        return GPU_OK;
    }
    if (!m_pp.enableAutoDepthStencil || m->bbDepthOff)
        return GPU_ERR_NOTAVAILABLE;
    GpuSurface* s = new GpuSurface;
    s->m_dev = this;
    s->m_kind = GpuSurface::Kind::BackBufferDepth;
    s->m_w = m_pp.backBufferWidth;
    s->m_h = m_pp.backBufferHeight;
    s->m_format = m_pp.autoDepthStencilFormat;
    s->m_stencilBits = m->depthStencilBits;
    s->m_id = m->nextId++;
    *out = s;
    return GPU_OK;
}

GpuResult GpuDevice::SetRenderTarget(GpuSurface* color, GpuSurface* depth)
{
    REC("SetRenderTarget %u %u", color ? color->m_id : 0, depth ? depth->m_id : 0);
    if (m->gl)
        foldBreak(this, m);
    // The checks come before any reference is taken, so a refused call leaves the current targets
    // as they were.
    if (color && color->isDepth())
        return GPU_ERR_INVALIDCALL;
    if (depth && !depth->isDepth())
        return GPU_ERR_INVALIDCALL;
    if (!color)
        color = m->curColor; // keeps the colour target, changes the depth
    bool toTexture = color && color->m_kind == GpuSurface::Kind::TextureLevel;
    if (toTexture) {
        GpuTexture* t = color->m_tex;
        if (!(t->m_usage & GPU_USAGE_RENDERTARGET))
            return GPU_ERR_INVALIDCALL;
        if (depth && (depth->m_w < color->m_w || depth->m_h < color->m_h))
            return GPU_ERR_INVALIDCALL;
        // Attachments of one framebuffer must agree in sample count, and the back buffer's depth
        // is multisampled here.
        if (depth && depth->m_kind == GpuSurface::Kind::BackBufferDepth && m->samples)
            return GPU_ERR_INVALIDCALL;
    }
    // New references are taken before the old ones go: color may be curColor itself, which could
    // otherwise be deleted in between.
    if (color)
        color->AddRef();
    if (depth)
        depth->AddRef();
    if (m->curColor)
        m->curColor->Release();
    if (m->curDepth)
        m->curDepth->Release();
    bool wasTexture = m->rtActive;
    if (toTexture) {
        m->curColor = color;
        m->curDepth = depth;
        m->rtActive = true;
        m->rtW = int(color->m_w);
        m->rtH = int(color->m_h);
        // Saved only when leaving the back buffer; going from texture to texture would overwrite
        // it with true.
        if (!wasTexture)
            m->bbYDown = m->yDown;
        // Texture targets keep D3D's top row in GL's row 0, as uploads do.
        m->yDown = true;
        if (m->gl) {
            GpuTexture* t = color->m_tex;
            glBindFramebuffer(GL_FRAMEBUFFER, m->rtFbo);
            // GL numbers the six face targets consecutively from positive X.
            GLenum target = t->m_kind == 2 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + color->m_face : GL_TEXTURE_2D;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, t->m_gl, GLint(color->m_level));
            GLuint rb = depth ? (depth->m_kind == GpuSurface::Kind::DepthSurface ? depth->m_gl : m->depthRb) : 0;
            int sb = depth
                ? (depth->m_kind == GpuSurface::Kind::DepthSurface ? depth->m_stencilBits : m->depthStencilBits)
                : 0;
            // Clears both attachment points first. A depth-only buffer attached below would
            // otherwise leave the previous target's stencil in place.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, sb ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, rb);
        }
    } else {
        // the back buffer (its own surface objects are not kept)
        if (color && color->m_kind == GpuSurface::Kind::BackBuffer)
            color->Release();
        // Drops the reference taken above, as no pointer to this object is kept.
        if (depth && depth->m_kind == GpuSurface::Kind::BackBufferDepth)
            depth->Release();
        m->curColor = nullptr;
        m->curDepth = nullptr;
        // A null depth also turns depth off for the back buffer, and GetDepthStencilSurface then
        // reports none.
        m->bbDepthOff = depth == nullptr;
        if (wasTexture)
            m->yDown = m->bbYDown;
        m->rtActive = false;
        if (m->gl)
            bindTarget(m);
    }
    // The viewport goes back to the whole new target, so a caller's own viewport must be set after
    // this call. The size is read once rtActive, rtW and rtH are up to date.
    m->vp = {0, 0, uint32_t(targetW(m)), uint32_t(targetH(m)), 0.0f, 1.0f};
    m->keyDirty = m->uboDirty = m->stateDirty = true;
    return GPU_OK;
}
