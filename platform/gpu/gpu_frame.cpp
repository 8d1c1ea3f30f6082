// The device's frames (loss, reset, scenes, present, clear) and its state.
#include "platform/gpu/gpu_device.h"

#include <algorithm>
#include <cstring>

using namespace gpu_internal;

// ---------------------------------------------------------------- device: frame

GpuResult GpuDevice::TestCooperativeLevel()
{
    // m->loss alone gives the answer, and asking changes nothing; a Resettable device goes on
    // saying DEVICENOTRESET until a Reset succeeds.
    REC("TestCooperativeLevel");
    if (m->loss == DeviceLoss::Lost)
        return GPU_ERR_DEVICELOST;
    if (m->loss == DeviceLoss::Resettable)
        return GPU_ERR_DEVICENOTRESET;
    return GPU_OK;
}

// The checks come first and m_pp changes only when they have passed, so a call refused as invalid
// leaves the old back buffer in use. Then the draw target, the default states and the GL back
// buffer are set up in that order, and loss becomes Usable as the last step. Fields left at zero
// or unknown are filled in and written back through pp.
GpuResult GpuDevice::Reset(GpuPresentParams* pp)
{
    REC("Reset %ux%u", pp ? pp->backBufferWidth : 0, pp ? pp->backBufferHeight : 0);
    if (!pp)
        return GPU_ERR_INVALIDCALL;
    if (m->loss == DeviceLoss::Lost)
        return GPU_ERR_DEVICELOST;
    if (m->gl)
        foldBreak(this, m); // the held draws belong to the frame before
    if (m_defaultPoolObjects)
        return GPU_ERR_INVALIDCALL; // as D3D: release them first
    // Counts down refused resets: with resetFailures at 2, two calls give DEVICELOST and leave the
    // device Resettable, and the third goes on.
    if (m->resetFailures > 0) {
        m->resetFailures--;
        m->loss = DeviceLoss::Resettable;
        return GPU_ERR_DEVICELOST;
    }
    GpuPresentParams p = *pp;
    if (!p.deviceWindow)
        p.deviceWindow = m_pp.deviceWindow;
    if (m->gl && !gpu_IsWindow(p.deviceWindow))
        return GPU_ERR_INVALIDCALL;
    // Each dimension is filled by itself: 0x480 keeps its 480 and takes only the width, from the
    // window under GL and from the former back buffer without it.
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
        int w = int(m_pp.backBufferWidth), h = int(m_pp.backBufferHeight);
        if (m->gl)
            SDL_GetWindowSize(static_cast<SDL_Window*>(p.deviceWindow), &w, &h);
        if (!p.backBufferWidth)
            p.backBufferWidth = uint32_t(w);
        if (!p.backBufferHeight)
            p.backBufferHeight = uint32_t(h);
    }
    if (p.backBufferFormat == GPU_FMT_UNKNOWN)
        p.backBufferFormat = m_pp.backBufferFormat;
    // Only the stencil bits are wanted from the look-up. Without an automatic depth buffer sb
    // stays 0, and depthStencilBits, despite its name, holds this stencil count.
    GLenum dummy;
    int sb = 0;
    if (p.enableAutoDepthStencil && !depthFormatGl(p.autoDepthStencilFormat, &dummy, &sb))
        return GPU_ERR_INVALIDCALL;
    m_pp = p;
    *pp = p;
    m->depthStencilBits = sb;
    // Back on the back buffer with its own depth.
    if (m->curColor)
        m->curColor->Release();
    if (m->curDepth)
        m->curDepth->Release();
    // The references are given back above, so the pointers must go too, or the next Reset would
    // release them a second time.
    m->curColor = m->curDepth = nullptr;
    // The back buffer's own y direction is kept in bbYDown while a render target is active. It has
    // to come back before rtActive is cleared, since this test reads the flag.
    if (m->rtActive)
        m->yDown = m->bbYDown;
    m->rtActive = m->bbDepthOff = false;
    m->bbW = int(p.backBufferWidth);
    m->bbH = int(p.backBufferHeight);
    defaultStates(m, p);
    m->inScene = false;
    if (m->gl) {
        SDL_Window* w = static_cast<SDL_Window*>(p.deviceWindow);
        // Another device's going may have left no context current.
        if (w != m->win || SDL_GL_GetCurrentContext() != m->ctx) {
            m->win = w;
            SDL_GL_MakeCurrent(w, m->ctx);
        }
        // A failure here keeps the new parameters but leaves the device Resettable: Present
        // refuses, and the caller may try Reset again.
        if (!makeBackBuffer(m, p)) {
            m->loss = DeviceLoss::Resettable;
            return GPU_ERR_DEVICELOST;
        }
    }
    m->loss = DeviceLoss::Usable;
    return GPU_OK;
}

GpuResult GpuDevice::BeginScene()
{
    REC("BeginScene");
    if (m->inScene)
        return GPU_ERR_INVALIDCALL;
    m->inScene = true;
    return GPU_OK;
}

GpuResult GpuDevice::EndScene()
{
    REC("EndScene");
    if (!m->inScene)
        return GPU_ERR_INVALIDCALL;
    // The held draws must be issued before the flush below, or the flush would send the scene
    // without them.
    if (m->gl)
        foldBreak(this, m);
    m->inScene = false;
    if (m->gl)
        glFlush();
    return GPU_OK;
}

namespace gpu_internal {
// Copies the multisampled back buffer into m->fbo, the one Present reads. GL wants equal source
// and destination sizes when it resolves samples, so this copy is one to one and the scaling to
// the window is left to Present.
void resolve(GpuDevice::Impl* m)
{
    if (!m->samples)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m->fbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, m->bbW, m->bbH, 0, 0, m->bbW, m->bbH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The blit took over both framebuffer bindings and the scissor test was switched off behind
    // the tracked state, so the target is bound again and the state marked stale.
    bindTarget(m);
    m->stateDirty = true;
}
} // namespace gpu_internal

// Held draws are issued, samples resolved into m->fbo, and that image is scaled to the window by a
// blit or by the ramp pass. Without GL the call succeeds and shows nothing. Afterwards the
// device's own window and draw target are current again.
GpuResult GpuDevice::Present(void* destWindow)
{
    REC("Present");
    if (m->loss != DeviceLoss::Usable)
        return GPU_ERR_DEVICELOST;
    if (!m->gl)
        return GPU_OK;
    foldBreak(this, m);
    SDL_Window* target = destWindow ? static_cast<SDL_Window*>(destWindow) : m->win;
    if (destWindow && !gpu_IsWindow(destWindow))
        return GPU_ERR_INVALIDCALL;
    resolve(m);
    if (target != m->win)
        SDL_GL_MakeCurrent(target, m->ctx);
    int dw = 0, dh = 0;
    // The size in pixels, which on a high-density display is larger than the window size in window
    // units.
    SDL_GL_GetDrawableSize(target, &dw, &dh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A plain blit will do when the ramp changes nothing, when the window system applies it
    // already, or when there is no program to apply it with.
    if (m->rampIdentity || m->sdlGamma || !m->presentProg) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
        // With yDown the picture's top row is row 0, while GL counts window rows from the bottom.
        // Swapping the target's y ends turns it: for a 600 high window, source row 0 lands at the
        // top edge, y 600.
        if (m->yDown)
            glBlitFramebuffer(0, 0, m->bbW, m->bbH, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        else
            glBlitFramebuffer(0, 0, m->bbW, m->bbH, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    } else {
        // No hardware ramp: apply it in a last pass.
        glViewport(0, 0, dw, dh);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glUseProgram(m->presentProg);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m->colorTex);
        // A bound sampler object overrides the texture's own filter and wrap settings, so units 0
        // and 1 go without one for this pass.
        glBindSampler(0, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m->lutTex);
        glBindSampler(1, 0);
        glUniform1i(glGetUniformLocation(m->presentProg, "s_img"), 0);
        glUniform1i(glGetUniformLocation(m->presentProg, "s_lut"), 1);
        glUniform1i(glGetUniformLocation(m->presentProg, "u_flip"), m->yDown ? 1 : 0);
        glBindVertexArray(m->presentVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(m->vao);
        glBindSampler(0, m->samplers[0]);
        glBindSampler(1, m->samplers[1]);
        // glUseProgram was called directly above; boundProg has to follow, or a later draw could
        // take its old program for the current one.
        m->boundProg = m->presentProg;
        for (int s = 0; s < 2; s++) {
            glActiveTexture(GL_TEXTURE0 + GLenum(s));
            glBindTexture(GL_TEXTURE_2D, m->tex[s] ? m->tex[s]->m_gl : 0);
        }
    }
    SDL_GL_SwapWindow(target);
    if (target != m->win)
        SDL_GL_MakeCurrent(m->win, m->ctx);
    bindTarget(m);
    m->stateDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color, float z,
                           uint32_t stencil)
{
    REC("Clear %u %u %08X %g %u", count, flags, color, double(z), stencil);
    // A render target brings its own depth surface or none, while the back buffer has one by its
    // creation parameters unless bbDepthOff is set. The flags are checked before the GL test
    // below, so a device without GL refuses the same calls.
    bool hasDepth = m->rtActive ? m->curDepth != nullptr : (m_pp.enableAutoDepthStencil && !m->bbDepthOff);
    int sbits = m->rtActive ? (m->curDepth ? m->curDepth->m_stencilBits : 0) : m->depthStencilBits;
    if ((flags & (GPU_CLEAR_ZBUFFER | GPU_CLEAR_STENCIL)) && !hasDepth)
        return GPU_ERR_INVALIDCALL;
    if ((flags & GPU_CLEAR_STENCIL) && !sbits)
        return GPU_ERR_INVALIDCALL;
    if (!m->gl)
        return GPU_OK;
    // Draws still held back were made before this clear and must reach the target before it.
    foldBreak(this, m);
    GLbitfield bits = 0;
    if (flags & GPU_CLEAR_TARGET) {
        float c[4];
        colorToVec(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        // glClear obeys the colour, depth and stencil write masks, so each buffer's mask is opened
        // before it is cleared. stateDirty at the end has the device's own masks set again.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GPU_CLEAR_ZBUFFER) {
        glClearDepth(double(std::clamp(z, 0.0f, 1.0f)));
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & GPU_CLEAR_STENCIL) {
        glClearStencil(GLint(stencil));
        glStencilMask(0xFFFFFFFFu);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Depth range does not scale cleared depth.
    glDepthRange(0.0, 1.0);
    glEnable(GL_SCISSOR_TEST);
    int vx0 = int(m->vp.x), vy0 = int(m->vp.y);
    int vx1 = vx0 + int(m->vp.width), vy1 = vy0 + int(m->vp.height);
    if (!rects || count == 0) {
        // GL's scissor box starts at its lower edge. On a 480 high target that is not yDown, a
        // viewport from y 10 to 30 gives 480 - 30 = 450 as the start and 20 as the height.
        glScissor(vx0, m->yDown ? vy0 : targetH(m) - vy1, vx1 - vx0, vy1 - vy0);
        glClear(bits);
    } else {
        for (uint32_t i = 0; i < count; i++) {
            // Rectangles are cut to the viewport: x 50 to 150 in a viewport from 100 to 300 clears
            // 100 to 150, and one wholly outside is skipped.
            int x0 = std::max(rects[i].x1, vx0), y0 = std::max(rects[i].y1, vy0);
            int x1 = std::min(rects[i].x2, vx1), y1 = std::min(rects[i].y2, vy1);
            if (x1 <= x0 || y1 <= y0)
                continue;
            glScissor(x0, m->yDown ? y0 : targetH(m) - y1, x1 - x0, y1 - y0);
            glClear(bits);
        }
    }
    glDisable(GL_SCISSOR_TEST);
    m->stateDirty = true;
    return GPU_OK;
}

// ---------------------------------------------------------------- device: state

namespace {
// Render states that feed the shader key, the uniform block, or plain GL state.
bool rsAffectsKey(uint32_t s)
{
    // These states choose the program. One missing here would leave draws on the program built for
    // its former value.
    switch (s) {
    case GPU_RS_LIGHTING:
    case GPU_RS_SPECULARENABLE:
    case GPU_RS_LOCALVIEWER:
    case GPU_RS_NORMALIZENORMALS:
    case GPU_RS_COLORVERTEX:
    case GPU_RS_DIFFUSEMATERIALSOURCE:
    case GPU_RS_SPECULARMATERIALSOURCE:
    case GPU_RS_AMBIENTMATERIALSOURCE:
    case GPU_RS_EMISSIVEMATERIALSOURCE:
    case GPU_RS_FOGVERTEXMODE:
    case GPU_RS_FOGTABLEMODE:
    case GPU_RS_RANGEFOGENABLE:
    case GPU_RS_FOGENABLE:
    case GPU_RS_ALPHATESTENABLE:
    case GPU_RS_VERTEXBLEND:
        return true;
    default:
        return false;
    }
}
// These are values a program reads from its uniform block, so a change needs an upload and no new
// program. The alpha test is split: its switch is in the key, its reference and comparison are
// here.
bool rsAffectsUniforms(uint32_t s)
{
    switch (s) {
    case GPU_RS_AMBIENT:
    case GPU_RS_TEXTUREFACTOR:
    case GPU_RS_FOGCOLOR:
    case GPU_RS_FOGSTART:
    case GPU_RS_FOGEND:
    case GPU_RS_FOGDENSITY:
    case GPU_RS_ALPHAREF:
    case GPU_RS_ALPHAFUNC:
        return true;
    default:
        return false;
    }
}
} // namespace

GpuResult GpuDevice::SetRenderState(uint32_t state, uint32_t value)
{
    REC("SetRenderState %u %u", state, value);
    if (state >= GPU_RS_COUNT)
        return GPU_ERR_INVALIDCALL;
    // Setting the same value again returns before a dirty flag is raised, which keeps repeated
    // calls from causing GL work.
    if (m->rs[state] == value)
        return GPU_OK;
    m->rs[state] = value;
    if (rsAffectsKey(state))
        m->keyDirty = true;
    if (rsAffectsUniforms(state))
        m->uboDirty = true;
    m->stateDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetRenderState(uint32_t state, uint32_t* value)
{
    if (state >= GPU_RS_COUNT || !value)
        return GPU_ERR_INVALIDCALL;
    *value = m->rs[state];
    return GPU_OK;
}

GpuResult GpuDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    REC("SetTextureStageState %u %u %u", stage, type, value);
    if (stage >= 8 || type >= GPU_TSS_COUNT)
        return GPU_ERR_INVALIDCALL;
    if (m->tss[stage][type] == value)
        return GPU_OK;
    m->tss[stage][type] = value;
    // Addressing, filtering and mip settings belong to the sampler objects; the other stage states
    // change the generated shader and so the key.
    switch (type) {
    case GPU_TSS_ADDRESSU:
    case GPU_TSS_ADDRESSV:
    case GPU_TSS_ADDRESSW:
    case GPU_TSS_BORDERCOLOR:
    case GPU_TSS_MAGFILTER:
    case GPU_TSS_MINFILTER:
    case GPU_TSS_MIPFILTER:
    case GPU_TSS_MIPMAPLODBIAS:
    case GPU_TSS_MAXMIPLEVEL:
    case GPU_TSS_MAXANISOTROPY:
        m->samplerDirty = true;
        break;
    default:
        m->keyDirty = true;
        break;
    }
    return GPU_OK;
}

GpuResult GpuDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value)
{
    if (stage >= 8 || type >= GPU_TSS_COUNT || !value)
        return GPU_ERR_INVALIDCALL;
    *value = m->tss[stage][type];
    return GPU_OK;
}

GpuResult GpuDevice::SetTexture(uint32_t stage, GpuTexture* tex)
{
    REC("SetTexture %u %u", stage, tex ? tex->m_id : 0);
    if (stage >= 8)
        return GPU_ERR_INVALIDCALL;
    if (m->tex[stage] == tex)
        return GPU_OK;
    uint32_t oldKind = m->tex[stage] ? m->tex[stage]->m_kind : 0, newKind = tex ? tex->m_kind : 0;
    // Bindings hold no reference (a texture holds its device; the other way would be a cycle);
    // a released texture unbinds itself.
    m->tex[stage] = tex;
    if (oldKind != newKind)
        m->keyDirty = true;
    // The passes of a group change textures draw by draw; GL gets them when they are drawn.
    if (m->gl && (m->unitsStale || foldTaking(m))) {
        // Once one binding has been put off, later ones are put off as well until unitsStale is
        // cleared, because the GL units no longer match m->tex.
        m->unitsStale = true;
        m->samplerDirty = true;
    } else if (m->gl) {
        glActiveTexture(GL_TEXTURE0 + stage);
        GLenum target = newKind == 2 ? GL_TEXTURE_CUBE_MAP : newKind == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
        // A unit has a separate binding for 2D, cube and volume textures. When the kind changes,
        // the old target is emptied so that the former texture does not stay bound beside the new
        // one.
        if (oldKind && oldKind != newKind) {
            GLenum ot = oldKind == 2 ? GL_TEXTURE_CUBE_MAP : oldKind == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
            glBindTexture(ot, 0);
        }
        glBindTexture(target, tex ? tex->m_gl : 0);
        m->samplerDirty = true;
    }
    return GPU_OK;
}

GpuResult GpuDevice::SetTransform(uint32_t which, const GpuMatrix* mat)
{
    REC("SetTransform %u", which);
    if (!mat)
        return GPU_ERR_INVALIDCALL;
    GpuMatrix* to = nullptr;
    if (which == GPU_TS_VIEW)
        to = &m->view;
    else if (which == GPU_TS_PROJECTION)
        to = &m->proj;
    else if (which >= GPU_TS_TEXTURE0 && which < GPU_TS_TEXTURE0 + 8)
        to = &m->texm[which - GPU_TS_TEXTURE0];
    else if (which >= GPU_TS_WORLD && which <= GPU_TS_WORLD3)
        to = &m->world[which - GPU_TS_WORLD];
    else
        return GPU_ERR_INVALIDCALL;
    // The same matrix again sends nothing new.
    if (std::memcmp(to, mat, sizeof *to) != 0) {
        *to = *mat;
        m->uboDirty = true;
    }
    return GPU_OK;
}

GpuResult GpuDevice::GetTransform(uint32_t which, GpuMatrix* mat)
{
    if (!mat)
        return GPU_ERR_INVALIDCALL;
    if (which == GPU_TS_VIEW)
        *mat = m->view;
    else if (which == GPU_TS_PROJECTION)
        *mat = m->proj;
    else if (which >= GPU_TS_TEXTURE0 && which < GPU_TS_TEXTURE0 + 8)
        *mat = m->texm[which - GPU_TS_TEXTURE0];
    else if (which >= GPU_TS_WORLD && which <= GPU_TS_WORLD3)
        *mat = m->world[which - GPU_TS_WORLD];
    else
        return GPU_ERR_INVALIDCALL;
    return GPU_OK;
}

GpuResult GpuDevice::SetViewport(const GpuViewport* vp)
{
    if (!vp)
        return GPU_ERR_INVALIDCALL;
    REC("SetViewport %u %u %u %u %g %g", vp->x, vp->y, vp->width, vp->height, double(vp->minZ), double(vp->maxZ));
    uint32_t tw = m->rtActive ? uint32_t(m->rtW) : m_pp.backBufferWidth;
    uint32_t th = m->rtActive ? uint32_t(m->rtH) : m_pp.backBufferHeight;
    // The sums are made in 64 bits: x = 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and
    // pass as inside the target.
    if (vp->width == 0 || vp->height == 0 || uint64_t(vp->x) + vp->width > tw || uint64_t(vp->y) + vp->height > th)
        return GPU_ERR_INVALIDCALL;
    m->vp = *vp;
    m->uboDirty = m->stateDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetViewport(GpuViewport* vp)
{
    if (!vp)
        return GPU_ERR_INVALIDCALL;
    *vp = m->vp;
    return GPU_OK;
}

GpuResult GpuDevice::SetMaterial(const GpuMaterial* mat)
{
    REC("SetMaterial");
    if (!mat)
        return GPU_ERR_INVALIDCALL;
    if (std::memcmp(&m->material, mat, sizeof *mat) != 0) {
        m->material = *mat;
        m->uboDirty = true;
    }
    return GPU_OK;
}

GpuResult GpuDevice::GetMaterial(GpuMaterial* mat)
{
    if (!mat)
        return GPU_ERR_INVALIDCALL;
    *mat = m->material;
    return GPU_OK;
}

GpuResult GpuDevice::SetLight(uint32_t index, const GpuLight* l)
{
    REC("SetLight %u", index);
    if (!l || l->type < GPU_LIGHT_POINT || l->type > GPU_LIGHT_DIRECTIONAL)
        return GPU_ERR_INVALIDCALL;
    LightSlot& s = m->lights.at(index);
    s.light = *l;
    // A light that is off is not drawn with, so its new values can wait; LightEnable raises the
    // flag when it is switched on.
    if (s.enabled)
        m->uboDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetLight(uint32_t index, GpuLight* l)
{
    const LightSlot* s = m->lights.find(index);
    if (!l || !s)
        return GPU_ERR_INVALIDCALL;
    *l = s->light;
    return GPU_OK;
}

GpuResult GpuDevice::LightEnable(uint32_t index, int enable)
{
    REC("LightEnable %u %d", index, enable);
    LightSlot* s = m->lights.find(index);
    if (!s) {
        // An index never set gets the default white light shining along +z.
        s = &m->lights.at(index);
        s->light.type = GPU_LIGHT_DIRECTIONAL;
        s->light.diffuse = {1, 1, 1, 0};
        s->light.direction = {0, 0, 1};
    }
    s->enabled = enable != 0;
    // enabledLights stays sorted and free of duplicates: enabling 5 in {0, 3, 7} inserts it before
    // 7, and enabling it again finds it listed and adds nothing.
    auto at = std::lower_bound(m->enabledLights.begin(), m->enabledLights.end(), index);
    const bool listed = at != m->enabledLights.end() && *at == index;
    if (enable && !listed)
        m->enabledLights.insert(at, index);
    else if (!enable && listed)
        m->enabledLights.erase(at);
    m->uboDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::GetLightEnable(uint32_t index, int* enable)
{
    const LightSlot* s = m->lights.find(index);
    if (!enable || !s)
        return GPU_ERR_INVALIDCALL;
    *enable = s->enabled ? 1 : 0;
    return GPU_OK;
}

GpuResult GpuDevice::SetGammaRamp(uint32_t, const GpuGammaRamp* ramp)
{
    if (!ramp)
        return GPU_ERR_INVALIDCALL;
    REC("SetGammaRamp %u %u", ramp->red[128], ramp->red[255]);
    m->ramp = *ramp;
    // An identity ramp maps step i to i * 257, which spreads 0..255 over 0..65535 exactly. One
    // entry that differs in one channel is enough to need the ramp.
    m->rampIdentity = true;
    for (int i = 0; i < 256; i++)
        if (ramp->red[i] != i * 257 || ramp->green[i] != i * 257 || ramp->blue[i] != i * 257)
            m->rampIdentity = false;
    if (!m->gl)
        return GPU_OK;
    // The window system's ramp when there is one; else the last pass applies it.
    if (m_pp.windowed == 0 && !m->savedGamma)
        m->savedGamma = SDL_GetWindowGammaRamp(m->win, m->saved[0], m->saved[1], m->saved[2]) == 0;
    // The former ramp is saved once, before the first change, and without that copy the window's
    // ramp is not touched. In a window, or when SDL refuses, sdlGamma is false and Present uses
    // the table below.
    m->sdlGamma =
        m_pp.windowed == 0 && m->savedGamma && SDL_SetWindowGammaRamp(m->win, ramp->red, ramp->green, ramp->blue) == 0;
    uint8_t lut[256 * 4];
    for (int i = 0; i < 256; i++) {
        lut[i * 4 + 0] = uint8_t(ramp->red[i] >> 8);
        lut[i * 4 + 1] = uint8_t(ramp->green[i] >> 8);
        lut[i * 4 + 2] = uint8_t(ramp->blue[i] >> 8);
        lut[i * 4 + 3] = 255;
    }
    glActiveTexture(GL_TEXTURE0 + 7);
    glBindTexture(GL_TEXTURE_2D, m->lutTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, lut);
    glBindTexture(GL_TEXTURE_2D, m->tex[7] ? m->tex[7]->m_gl : 0);
    return GPU_OK;
}

GpuResult GpuDevice::GetGammaRamp(GpuGammaRamp* ramp)
{
    if (!ramp)
        return GPU_ERR_INVALIDCALL;
    *ramp = m->ramp;
    return GPU_OK;
}

GpuResult GpuDevice::ValidateDevice(uint32_t* passes)
{
    REC("ValidateDevice");
    // The pass count is written before the checks, so the caller gets 1 even when the call then
    // fails.
    if (passes)
        *passes = 1;
    if (m->validateHook)
        return m->validateHook(this, m->validateUser);
    if (programmable(m))
        return validateProgrammable(m);
    // The stages run up to the first disabled one; what is set beyond it has no effect and is not
    // checked.
    for (uint32_t s = 0; s < 4; s++) {
        uint32_t op = m->tss[s][GPU_TSS_COLOROP];
        if (op == GPU_TOP_DISABLE)
            break;
        uint32_t aop = m->tss[s][GPU_TSS_ALPHAOP];
        if (op > GPU_TOP_LERP || op == GPU_TOP_BUMPENVMAP || op == GPU_TOP_BUMPENVMAPLUMINANCE ||
            op == GPU_TOP_PREMODULATE)
            return GPU_ERR_UNSUPPORTEDCOLOROPERATION;
        if (aop > GPU_TOP_LERP || aop == GPU_TOP_BUMPENVMAP || aop == GPU_TOP_BUMPENVMAPLUMINANCE)
            return GPU_ERR_UNSUPPORTEDCOLOROPERATION;
    }
    return GPU_OK;
}

GpuResult GpuDevice::GetDeviceCaps(GpuCaps* caps) { return m_sys->GetDeviceCaps(0, caps); }

uint32_t GpuDevice::GetAvailableTextureMem()
{
    uint64_t bytes = 0;
    bool fromDriver = false;
    if (m->gl && m->memInfo != MemInfo::None) {
        // Both report kilobytes: NVX the video memory free now, ATI the texture pool's free total first.
        const GLenum what = m->memInfo == MemInfo::Nvx ? 0x9049 : 0x87FC;
        GLint kb[4] = {};
        // Errors left by earlier calls would be taken for a failure of the query below. The drain
        // stops after eight, since a broken context can go on reporting errors without end.
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; i++) {
        }
        glGetIntegerv(what, kb);
        if (glGetError() == GL_NO_ERROR && kb[0] > 0) {
            bytes = uint64_t(kb[0]) * 1024;
            fromDriver = true;
        }
    }
    if (!fromDriver)
        bytes = kTextureBudget > m->madeBytes ? kTextureBudget - m->madeBytes : 0;
    // The result has 32 bits: 8 GB free would be 0x200000000 bytes and is reported as 0xFFFFFFFF
    // instead of wrapping to 0.
    return uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}
