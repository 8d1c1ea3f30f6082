// The device's vertex and index buffers and its draws.
#include "platform/gpu/gpu_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace gpu_internal;

// ---------------------------------------------------------------- buffers

GpuResult GpuDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                        GpuVertexBuffer** out)
{
    // On success the caller gets a buffer whose contents live twice: in m_shadow, which Lock hands
    // out, and in a GL store, which exists only while m->gl is set. A zero length, a null out or a
    // pool beyond GPU_POOL_SYSTEMMEM is refused before anything is allocated, and *out is then
    // left untouched.
    REC("CreateVertexBuffer %u %u %X %u", length, usage, fvf, pool);
    if (!out || length == 0 || pool > GPU_POOL_SYSTEMMEM)
        return GPU_ERR_INVALIDCALL;
    GpuVertexBuffer* b = new GpuVertexBuffer;
    b->m_dev = this;
    b->m_length = length;
    b->m_usage = usage;
    b->m_fvf = fvf;
    b->m_pool = pool;
    b->m_id = m->nextId++;
    b->m_shadow.assign(length, 0);
    if (m->gl) {
        glGenBuffers(1, &b->m_gl);
        glBindBuffer(GL_ARRAY_BUFFER, b->m_gl);
        glBufferData(GL_ARRAY_BUFFER, length, nullptr, (usage & GPU_USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        // No real layout uses this marker as its FVF, so the next setAttributes cannot match its
        // cached state and sets every pointer again.
        m->attrFvf = 0xFFFFFFFF;
    }
    // Counted here and taken off again in GpuVertexBuffer::Release, so the count follows the live
    // default-pool buffers, index buffers included.
    if (pool == GPU_POOL_DEFAULT)
        m_defaultPoolObjects++;
    // Each buffer holds one reference on the device, given back at the end of
    // GpuVertexBuffer::Release. The device therefore outlives its buffers, and their m_dev stays
    // valid.
    AddRef();
    *out = b;
    return GPU_OK;
}

GpuResult GpuDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                       GpuIndexBuffer** out)
{
    // The format is checked first, so a bad one creates nothing. Index and vertex buffers are the
    // same type: the buffer is made with an FVF of 0 and then tagged with m_isIndex and its
    // format, which the draws read to choose 2 or 4 bytes per index.
    if (format != GPU_FMT_INDEX16 && format != GPU_FMT_INDEX32)
        return GPU_ERR_INVALIDCALL;
    GpuResult r = CreateVertexBuffer(length, usage, 0, pool, out);
    if (r == GPU_OK) {
        (*out)->m_isIndex = true;
        (*out)->m_format = format;
    }
    return r;
}

uint32_t GpuVertexBuffer::AddRef() { return ++m_refs; }

// Returns the remaining count; the object is destroyed when it reaches zero. The order matters:
// held draws are flushed while the GL store still exists, then the device's own pointers to the
// buffer are cleared, then the store is deleted.
uint32_t GpuVertexBuffer::Release()
{
    uint32_t r = --m_refs;
    if (r)
        return r;
    GpuDevice* d = m_dev;
    if (d->m->gl)
        foldFlushHeld(d, d->m); // held draws may read this buffer
    // SetStreamSource and SetIndices keep plain pointers without taking a reference, so a bound
    // buffer that dies must be unbound here or a later draw would follow a dangling pointer.
    if (d->m->stream == this)
        d->m->stream = nullptr;
    if (d->m->indices == this)
        d->m->indices = nullptr;
    if (d->m->gl && m_gl) {
        glDeleteBuffers(1, &m_gl);
        // GL may hand the deleted name out again. Without this reset, a new buffer with the same
        // name, stride and FVF would look already set up to setAttributes.
        if (d->m->attrBuf == m_gl)
            d->m->attrFvf = 0xFFFFFFFF;
    }
    if (m_pool == GPU_POOL_DEFAULT)
        d->m_defaultPoolObjects--;
    // The device goes last, through the local copy d, because m_dev is gone after the delete and
    // this may be the device's final reference.
    delete this;
    d->Release();
    return 0;
}

// Gives out a pointer into the shadow copy and notes the range; nothing reaches GL until Unlock.
// Only one lock can be open at a time, and *data is null after each refusal that had a valid data
// pointer.
GpuResult GpuVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags)
{
    if (m_dev->m_recording)
        m_dev->rec("Lock %s%u %u %u %X", m_isIndex ? "ib" : "vb", m_id, offset, size, flags);
    if (!data)
        return GPU_ERR_INVALIDCALL;
    *data = nullptr;
    if (m_locked)
        return GPU_ERR_INVALIDCALL;
    // Size 0 means "to the end": with m_length 100 and offset 40 it becomes 60. At offset 100 it
    // stays 0, the lock succeeds, and Unlock then uploads nothing.
    if (size == 0)
        size = offset < m_length ? m_length - offset : 0;
    // Written as a subtraction because offset + size could wrap around 32 bits and pass. The first
    // test guarantees that m_length - offset does not go below zero.
    if (offset > m_length || size > m_length - offset)
        return GPU_ERR_INVALIDCALL;
    if ((flags & GPU_LOCK_READONLY) && (m_usage & GPU_USAGE_WRITEONLY))
        return GPU_ERR_INVALIDCALL;
    // Both hints apply to dynamic buffers only. On others they are dropped rather than refused, so
    // Unlock takes the plain update path.
    if ((flags & (GPU_LOCK_DISCARD | GPU_LOCK_NOOVERWRITE)) && !(m_usage & GPU_USAGE_DYNAMIC))
        flags &= ~uint32_t(GPU_LOCK_DISCARD | GPU_LOCK_NOOVERWRITE);
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    *data = m_shadow.data() + offset;
    return GPU_OK;
}

// Sends the locked range from the shadow to the GL store, by a route chosen from the flags saved
// by Lock. Read-only and empty locks end here without touching GL, as does any lock when m->gl is
// not set.
GpuResult GpuVertexBuffer::Unlock()
{
    if (m_dev->m_recording)
        m_dev->rec("Unlock %s%u", m_isIndex ? "ib" : "vb", m_id);
    if (!m_locked)
        return GPU_ERR_INVALIDCALL;
    m_locked = false;
    if (!m_dev->m->gl || (m_lockFlags & GPU_LOCK_READONLY) || m_lockSize == 0)
        return GPU_OK;
    foldBreak(m_dev, m_dev->m); // draws taken into a pass group read the old contents
    // Index buffers go through this target too. The element array binding belongs to the bound
    // vertex array object, so using it for an upload would change what that object points at.
    GLenum target = GL_ARRAY_BUFFER;
    glBindBuffer(target, m_gl);
    if (m_lockFlags & GPU_LOCK_DISCARD) {
        // A fresh store, so the draws still reading the old one never wait.
        glBufferData(target, m_length, nullptr, GL_DYNAMIC_DRAW);
    } else if (m_lockFlags & GPU_LOCK_NOOVERWRITE) {
        // The caller promises not to touch what queued draws read: no wait for them
        // (a plain update would make the rasteriser finish every draw of the store first).
        void* p = glMapBufferRange(target, m_lockOffset, m_lockSize,
                                   GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        // A failed map, or an unmap that reports the contents as lost, falls through to the plain
        // update below, so the data still arrives.
        if (p) {
            std::memcpy(p, m_shadow.data() + m_lockOffset, m_lockSize);
            if (glUnmapBuffer(target) == GL_TRUE)
                return GPU_OK;
        }
    }
    // Also the second half of the discard path: only the locked range is written into the fresh
    // store, and its other bytes are undefined until a later lock writes them.
    glBufferSubData(target, m_lockOffset, m_lockSize, m_shadow.data() + m_lockOffset);
    return GPU_OK;
}
// ---------------------------------------------------------------- drawing

GpuResult GpuDevice::SetStreamSource(uint32_t stream, GpuVertexBuffer* vb, uint32_t stride)
{
    REC("SetStreamSource %u %u %u", stream, vb ? vb->m_id : 0, stride);
    if (stream != 0)
        return GPU_ERR_INVALIDCALL;
    // No dirty flag is needed, since setAttributes compares buffer and stride at draw time. The
    // pointer is borrowed: Release of the buffer clears it.
    m->stream = vb;
    m->streamStride = stride;
    return GPU_OK;
}

GpuResult GpuDevice::SetIndices(GpuIndexBuffer* ib, uint32_t baseVertexIndex)
{
    REC("SetIndices %u %u", ib ? ib->m_id : 0, baseVertexIndex);
    m->indices = ib;
    // Added to each index by GL at draw time, so the same index data can address vertices further
    // along the stream.
    m->baseVertex = baseVertexIndex;
    return GPU_OK;
}

GpuResult GpuDevice::SetVertexShader(uint32_t fvf)
{
    REC("SetVertexShader %X", fvf);
    // The FVF shapes the shader key, so a real change asks drawCommon to build the key again.
    // Setting the same value costs nothing.
    if (m->fvf != fvf) {
        m->fvf = fvf;
        m->keyDirty = true;
    }
    return GPU_OK;
}

GpuResult GpuDevice::SetPixelShader(uint32_t handle)
{
    REC("SetPixelShader %u", handle);
    if (m->pixelShader != handle)
        m->keyDirty = true; // the program pairs with it
    m->pixelShader = handle;
    return GPU_OK;
}

namespace {

// For a target 480 rows high, a viewport at y 10 with height 100 starts at GL row 480 - 110 = 370.
// With yDown set the rows already count from the top and y passes unchanged.
void applyViewport(GpuDevice::Impl* m)
{
    // D3D's rows count from the top, GL's from the bottom.
    GLint y = m->yDown ? GLint(m->vp.y) : targetH(m) - GLint(m->vp.y + m->vp.height);
    glViewport(GLint(m->vp.x), y, GLsizei(m->vp.width), GLsizei(m->vp.height));
    glDepthRange(m->vp.minZ, m->vp.maxZ);
}

} // namespace

// Packs everything that changes the generated shader text into words, so that equal keys can share
// one program. Values that only feed uniforms, such as colours and matrices, stay out, or each new
// colour would compile a new program.
void gpu_internal::buildKey(GpuDevice::Impl* m, GpuShaderKey* k)
{
    // Clearing first makes unused stages compare equal. Word 15 is not written below and stays 0,
    // which lets drawCommon mark a key as foreign by setting it to all ones.
    std::memset(k, 0, sizeof *k);
    const uint32_t* rs = m->rs;
    FvfLayout l = currentLayout(m);
    bool rhw = (m->fvf & GPU_FVF_POSITION_MASK) == GPU_FVF_XYZRHW;
    // Pre-transformed vertices (XYZRHW) are already in screen space, so lighting, vertex blending
    // and vertex fog are left out of their key.
    bool lighting = !rhw && rs[GPU_RS_LIGHTING];
    uint32_t v = 0;
    if (rhw)
        v |= 1;
    if (lighting)
        v |= 2;
    if (l.normalOff >= 0)
        v |= 4;
    uint32_t blend = 0;
    // The number of weights is limited to what the vertex carries: a state of 3 with two weights
    // in the layout gives 2. The inner max keeps a negative count from turning into a huge
    // unsigned number.
    if (!rhw && rs[GPU_RS_VERTEXBLEND] >= 1 && rs[GPU_RS_VERTEXBLEND] <= 3)
        blend = std::min<uint32_t>(rs[GPU_RS_VERTEXBLEND], uint32_t(std::max(l.blendCount, 0)));
    v |= blend << 3;
    if (rs[GPU_RS_SPECULARENABLE])
        v |= 64;
    if (lighting) {
        if (rs[GPU_RS_LOCALVIEWER])
            v |= 128;
        if (rs[GPU_RS_NORMALIZENORMALS])
            v |= 256;
        bool cv = rs[GPU_RS_COLORVERTEX];
        uint32_t src[4] = {rs[GPU_RS_DIFFUSEMATERIALSOURCE], rs[GPU_RS_SPECULARMATERIALSOURCE],
                           rs[GPU_RS_AMBIENTMATERIALSOURCE], rs[GPU_RS_EMISSIVEMATERIALSOURCE]};
        // Two bits per material source, from bit 9 up, in the order diffuse, specular, ambient,
        // emissive. Sources 1, 2, 0, 0 add 512 + 4096. With COLORVERTEX off all four are 0, so
        // source settings without effect do not split the key.
        for (int i = 0; i < 4; i++)
            v |= (cv ? (src[i] & 3) : 0) << (9 + 2 * i);
    }
    bool fog = rs[GPU_RS_FOGENABLE];
    uint32_t table = fog ? (rs[GPU_RS_FOGTABLEMODE] & 3) : 0;
    // Table fog takes precedence: the vertex fog mode enters the key only while the table mode is
    // none.
    if (fog && !rhw && table == GPU_FOG_NONE)
        v |= (rs[GPU_RS_FOGVERTEXMODE] & 3) << 17;
    if (fog && rs[GPU_RS_RANGEFOGENABLE])
        v |= 1u << 19;
    if (l.diffuseOff >= 0)
        v |= 1u << 20;
    if (l.specularOff >= 0)
        v |= 1u << 21;
    if (!m->clipControl)
        v |= 1u << 22;
    if (m->yDown)
        v |= 1u << 23;
    k->w[0] = v;

    uint32_t stages = 0;
    // Stages run up to the first disabled one; later stages are ignored even if they are set up.
    while (stages < 4 && m->tss[stages][GPU_TSS_COLOROP] != GPU_TOP_DISABLE)
        stages++;
    if (m->pixelShader)
        stages = 4; // a pixel shader reads every coordinate set, whatever the stage operations say
    // The stage count, 0 to 4, fills the low three bits, and the flags start at 8. Two stages with
    // alpha test and fog, table mode 0, give 2 + 8 + 32 = 42.
    uint32_t f = stages;
    if (rs[GPU_RS_ALPHATESTENABLE])
        f |= 8;
    if (rs[GPU_RS_SPECULARENABLE])
        f |= 16;
    if (fog)
        f |= 32 | (table << 6);
    k->w[1] = f;
    for (uint32_t s = 0; s < stages; s++) {
        const uint32_t* t = m->tss[s];
        uint32_t set = t[GPU_TSS_TEXCOORDINDEX] & 7, gen = (t[GPU_TSS_TEXCOORDINDEX] >> 16) & 3;
        uint32_t ttff = t[GPU_TSS_TEXTURETRANSFORMFLAGS];
        // A coordinate set that the vertex lacks gets size 0, so the key tells it apart from one
        // with real data.
        uint32_t size = int(set) < l.texCount ? uint32_t(l.texSize[set]) : 0;
        uint32_t kind = m->tex[s] ? m->tex[s]->kind() : 0;
        // Each stage has one word for coordinates (2 to 5) and a pair for colour and alpha
        // operations (6 to 13); word 14 has one bit per stage that writes the temporary register.
        // Stage 3 thus uses words 5, 12 and 13. In the coordinate word, set 1 with two components
        // and nothing else gives 1 + (2 << 9) = 1025, before the texture kind from bit 12.
        k->w[2 + s] =
            set | (gen << 3) | ((ttff & 7) << 5) | ((ttff & GPU_TTFF_PROJECTED) ? 256 : 0) | (size << 9) | (kind << 12);
        k->w[6 + s * 2] =
            gpu_PackStageOp(t[GPU_TSS_COLOROP], t[GPU_TSS_COLORARG1], t[GPU_TSS_COLORARG2], t[GPU_TSS_COLORARG0]);
        k->w[7 + s * 2] =
            gpu_PackStageOp(t[GPU_TSS_ALPHAOP], t[GPU_TSS_ALPHAARG1], t[GPU_TSS_ALPHAARG2], t[GPU_TSS_ALPHAARG0]);
        if (t[GPU_TSS_RESULTARG] == GPU_TA_TEMP)
            k->w[14] |= 1u << s;
    }
}

namespace {

void copyMatrix(float* dst, const GpuMatrix& m) { std::memcpy(dst, &m, 64); }

// Draws outside a constant loop go back to the ordinary program.
void endProgramLoop(GpuDevice::Impl* m)
{
    if (m->loopProgram) {
        m->loopProgram = 0;
        m->keyDirty = true;
    }
}

// Rebuilds the CPU copy of the fixed-function block from device state, all but depth[3]: that slot
// is the line bias, which drawCommon owns and sets before calling syncFixedBlock.
void fillUniforms(GpuDevice::Impl* m)
{
    UniformBlock& u = m->ub;
    for (int i = 0; i < 4; i++)
        copyMatrix(u.world[i], m->world[i]);
    copyMatrix(u.view, m->view);
    copyMatrix(u.proj, m->proj);
    for (int i = 0; i < 8; i++)
        copyMatrix(u.texm[i], m->texm[i]);
    // Normals: the inverse transpose of world x view (3x3).
    GpuMatrix wv;
    gpu_MatrixMultiply(&wv, &m->world[0], &m->view);
    float a[3][3];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            a[r][c] = wv.m[r][c];
    float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
        a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    GpuMatrix nm;
    gpu_MatrixIdentity(&nm);
    // A singular world x view, such as a scale of 0 on one axis, has no inverse. The normal matrix
    // then stays the identity instead of filling with infinities. For a uniform scale of 2, det is
    // 8 and the diagonal becomes 0.5.
    if (std::fabs(det) > 1e-20f) {
        float inv[3][3];
        inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
        inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
        inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
        inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
        inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
        inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
        inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
        inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
        inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
        // Row-vector n * (M^-1)^T; stored raw, GLSL's column reading applies it as M^-1 * n.
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                nm.m[r][c] = inv[c][r];
    }
    copyMatrix(u.normalMat, nm);
    auto col = [](float* d, const GpuColorValue& c) {
        d[0] = c.r;
        d[1] = c.g;
        d[2] = c.b;
        d[3] = c.a;
    };
    col(u.matDiffuse, m->material.diffuse);
    col(u.matAmbient, m->material.ambient);
    col(u.matSpecular, m->material.specular);
    col(u.matEmissive, m->material.emissive);
    u.matPower[0] = m->material.power;
    colorToVec(m->rs[GPU_RS_AMBIENT], u.ambient);
    int n = 0;
    // Enabled lights are packed into consecutive slots, whatever their index; those past
    // kMaxActiveLights are dropped. Each enabled index must have an entry in m->lights, because
    // at() throws otherwise.
    for (uint32_t index : m->enabledLights) {
        if (n >= kMaxActiveLights)
            break;
        const GpuLight& l = m->lights.at(index).light;
        col(u.lDiffuse[n], l.diffuse);
        col(u.lSpecular[n], l.specular);
        col(u.lAmbient[n], l.ambient);
        const GpuMatrix& v = m->view;
        float p[3] = {l.position.x, l.position.y, l.position.z};
        float dd[3] = {l.direction.x, l.direction.y, l.direction.z};
        // Lights go to view space here, once per block update. The position takes the translation
        // row of the view matrix, while the direction must not, being a vector and not a point.
        for (int c = 0; c < 3; c++) {
            u.lPos[n][c] = p[0] * v.m[0][c] + p[1] * v.m[1][c] + p[2] * v.m[2][c] + v.m[3][c];
            u.lDir[n][c] = dd[0] * v.m[0][c] + dd[1] * v.m[1][c] + dd[2] * v.m[2][c];
        }
        float len = std::sqrt(u.lDir[n][0] * u.lDir[n][0] + u.lDir[n][1] * u.lDir[n][1] + u.lDir[n][2] * u.lDir[n][2]);
        // A zero direction is left at zero, as dividing by its length would give NaN.
        if (len > 0)
            for (int c = 0; c < 3; c++)
                u.lDir[n][c] /= len;
        // The spare fourth components carry the light type and the range. A range of 0 or less
        // becomes nearly the largest float, so such a light has in effect no limit.
        u.lPos[n][3] = float(l.type);
        u.lDir[n][3] = l.range > 0 ? l.range : 3.4e38f;
        u.lAtt[n][0] = l.attenuation0;
        u.lAtt[n][1] = l.attenuation1;
        u.lAtt[n][2] = l.attenuation2;
        u.lAtt[n][3] = l.falloff;
        // Half angles, because theta and phi span the whole cone: a theta of 60 degrees (1.047
        // radians) stores cos 30, about 0.866. The cosines can be compared with a dot product
        // directly.
        u.lSpot[n][0] = std::cos(l.theta * 0.5f);
        u.lSpot[n][1] = std::cos(l.phi * 0.5f);
        n++;
    }
    u.counts[0] = n;
    u.counts[1] = int32_t(m->rs[GPU_RS_ALPHAFUNC]);
    colorToVec(m->rs[GPU_RS_TEXTUREFACTOR], u.tfactor);
    colorToVec(m->rs[GPU_RS_FOGCOLOR], u.fogColor);
    u.fog[0] = bitsf(m->rs[GPU_RS_FOGSTART]);
    u.fog[1] = bitsf(m->rs[GPU_RS_FOGEND]);
    if (u.fog[1] == u.fog[0])
        u.fog[1] = u.fog[0] + 1e-6f;
    u.fog[2] = bitsf(m->rs[GPU_RS_FOGDENSITY]);
    u.fog[3] = float(m->rs[GPU_RS_ALPHAREF] & 255);
    u.vp[0] = float(m->vp.x);
    u.vp[1] = float(m->vp.y);
    u.vp[2] = float(m->vp.width);
    u.vp[3] = float(m->vp.height);
    u.depth[0] = m->vp.minZ;
    u.depth[1] = m->vp.maxZ;
    // The reciprocal of the depth range, for example 2 for 0.25 to 0.75. An empty or reversed
    // range uses 1, which avoids a division by zero.
    u.depth[2] = m->vp.maxZ > m->vp.minZ ? 1.0f / (m->vp.maxZ - m->vp.minZ) : 1.0f;
}

// The fragment block goes up only when it differs from what the device has.
void uploadFragmentBlock(GpuDevice::Impl* m)
{
    // Zeroed as a whole because the comparison below is bytewise: the count slots that are not
    // copied must hold the same value each time.
    FragmentBlock f{};
    const UniformBlock& u = m->ub;
    std::memcpy(f.tfactor, u.tfactor, sizeof f.tfactor);
    std::memcpy(f.fogColor, u.fogColor, sizeof f.fogColor);
    std::memcpy(f.fog, u.fog, sizeof f.fog);
    f.counts[1] = u.counts[1];
    if (m->fragmentSent && std::memcmp(&f, &m->fb, sizeof f) == 0)
        return;
    m->fb = f;
    m->fragmentSent = true;
    glBindBuffer(GL_UNIFORM_BUFFER, m->fragmentUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof f, &f);
}

} // namespace

// Sends the complete render state to GL without comparing it to the last one; drawCommon calls
// this only while stateDirty is set. Each feature that is off is disabled explicitly, so nothing
// lingers from an earlier draw.
void gpu_internal::applyState(GpuDevice::Impl* m)
{
    const uint32_t* rs = m->rs;
    if (rs[GPU_RS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        uint32_t sb = rs[GPU_RS_SRCBLEND], db = rs[GPU_RS_DESTBLEND];
        GLenum s = glBlend(sb, true), d = glBlend(db, false);
        // The two BOTH modes are given in the source blend alone and fix both factors, so they
        // override whatever the destination state says.
        if (sb == GPU_BLEND_BOTHSRCALPHA) {
            s = GL_SRC_ALPHA;
            d = GL_ONE_MINUS_SRC_ALPHA;
        }
        if (sb == GPU_BLEND_BOTHINVSRCALPHA) {
            s = GL_ONE_MINUS_SRC_ALPHA;
            d = GL_SRC_ALPHA;
        }
        glBlendFunc(s, d);
        switch (rs[GPU_RS_BLENDOP]) {
        case GPU_BLENDOP_SUBTRACT:
            glBlendEquation(GL_FUNC_SUBTRACT);
            break;
        case GPU_BLENDOP_REVSUBTRACT:
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            break;
        case GPU_BLENDOP_MIN:
            glBlendEquation(GL_MIN);
            break;
        case GPU_BLENDOP_MAX:
            glBlendEquation(GL_MAX);
            break;
        default:
            glBlendEquation(GL_FUNC_ADD);
            break;
        }
    } else {
        glDisable(GL_BLEND);
    }
    bool depth = rs[GPU_RS_ZENABLE] != GPU_ZB_FALSE;
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCmp(rs[GPU_RS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Set even with depth testing off; GL then writes no depth whatever the mask is.
    glDepthMask(rs[GPU_RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (rs[GPU_RS_STENCILENABLE] && m->depthStencilBits) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(glCmp(rs[GPU_RS_STENCILFUNC]), GLint(rs[GPU_RS_STENCILREF]), rs[GPU_RS_STENCILMASK]);
        glStencilOp(glStencilOpOf(rs[GPU_RS_STENCILFAIL]), glStencilOpOf(rs[GPU_RS_STENCILZFAIL]),
                    glStencilOpOf(rs[GPU_RS_STENCILPASS]));
        glStencilMask(rs[GPU_RS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    // Facing: clockwise on D3D's y-down screen is counter-clockwise in GL's window space.
    uint32_t cull = rs[GPU_RS_CULLMODE];
    if (cull == GPU_CULL_CW || cull == GPU_CULL_CCW) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        // With rows counted from the bottom, CULL_CCW drops GL's counter-clockwise faces, which
        // are GL_FRONT here. With yDown the image is mirrored and winding reverses, so the same
        // state must drop GL_BACK. CULL_CW is the opposite in both cases.
        glCullFace((cull == GPU_CULL_CCW) != m->yDown ? GL_FRONT : GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    uint32_t cw = rs[GPU_RS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a mask of 7 writes colour and keeps
    // the target's alpha.
    glColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 4 ? GL_TRUE : GL_FALSE,
                cw & 8 ? GL_TRUE : GL_FALSE);
    uint32_t fill = rs[GPU_RS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK,
                  fill == GPU_FILL_POINT           ? GL_POINT
                      : fill == GPU_FILL_WIREFRAME ? GL_LINE
                                                   : GL_FILL);
    if (rs[GPU_RS_ZBIAS]) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // A constant offset with no slope term. The sign is negative so that a larger bias brings
        // the surface nearer: ZBIAS 3 gives -3 units.
        glPolygonOffset(0.0f, -float(rs[GPU_RS_ZBIAS]));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // A scissor box left enabled would clip the draws, and the viewport alone is meant to bound
    // them.
    glDisable(GL_SCISSOR_TEST);
    applyViewport(m);
}

// Translates one stage's filter, address and LOD states to GL terms. It makes no GL calls;
// sendSampler does the sending.
SamplerParams gpu_internal::samplerParamsOf(const uint32_t* t, const GpuTexture* tex)
{
    bool hasMips = tex && tex->levelCount() > 1;
    // Without a texture, or with a single level, the mip filter is ignored, since GL can treat a
    // texture without its mip chain as incomplete under a mipmap filter. That makes the result
    // depend on the bound texture as well as the stage.
    uint32_t mip = hasMips ? t[GPU_TSS_MIPFILTER] : GPU_TEXF_NONE;
    bool minLin = t[GPU_TSS_MINFILTER] >= GPU_TEXF_LINEAR;
    GLenum minf;
    if (mip == GPU_TEXF_NONE)
        minf = minLin ? GL_LINEAR : GL_NEAREST;
    else if (mip == GPU_TEXF_POINT)
        minf = minLin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        minf = minLin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    SamplerParams p{};
    p.minFilter = GLint(minf);
    p.magFilter = t[GPU_TSS_MAGFILTER] >= GPU_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    p.wrapS = GLint(glAddress(t[GPU_TSS_ADDRESSU]));
    p.wrapT = GLint(glAddress(t[GPU_TSS_ADDRESSV]));
    p.wrapR = GLint(glAddress(t[GPU_TSS_ADDRESSW]));
    colorToVec(t[GPU_TSS_BORDERCOLOR], p.border);
    p.lodBias = bitsf(t[GPU_TSS_MIPMAPLODBIAS]);
    // D3D's MAXMIPLEVEL names the finest level allowed, which is GL's minimum LOD: a value of 2
    // keeps levels 0 and 1 from being sampled.
    p.minLod = float(t[GPU_TSS_MAXMIPLEVEL]);
    return p;
}

// The pair sent and sentKnown mirrors what the sampler object holds. While sentKnown is false all
// parameters go out. Setting a parameter on the sampler elsewhere without updating the record
// would make later changes go missing.
void gpu_internal::sendSampler(GLuint sm, const SamplerParams& p, SamplerParams* sent, bool* sentKnown)
{
    // Every parameter set revalidates the sampler in the driver: set only what changed.
    const bool known = *sentKnown;
    SamplerParams& was = *sent;
    if (!known || was.minFilter != p.minFilter)
        glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, p.minFilter);
    if (!known || was.magFilter != p.magFilter)
        glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, p.magFilter);
    if (!known || was.wrapS != p.wrapS)
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, p.wrapS);
    if (!known || was.wrapT != p.wrapT)
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, p.wrapT);
    if (!known || was.wrapR != p.wrapR)
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_R, p.wrapR);
    if (!known || std::memcmp(was.border, p.border, sizeof p.border) != 0)
        glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, p.border);
    if (!known || was.lodBias != p.lodBias)
        glSamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, p.lodBias);
    if (!known || was.minLod != p.minLod)
        glSamplerParameterf(sm, GL_TEXTURE_MIN_LOD, p.minLod);
    was = p;
    *sentKnown = true;
}

namespace {

void applySamplers(GpuDevice::Impl* m)
{
    for (uint32_t s = 0; s < 8; s++)
        sendSampler(m->samplers[s], samplerParamsOf(m->tss[s], m->tex[s]), &m->samplerSent[s], &m->samplerKnown[s]);
}

} // namespace

// Points the vertex attributes at a buffer according to the current FVF. The locations are fixed:
// 0 position, 1 blend weights, 2 normal, 3 blend indices, 4 diffuse, 5 specular, 6 to 13 texture
// coordinates. The shaders must declare the same ones.
void gpu_internal::setAttributes(GpuDevice::Impl* m, GLuint buf, uintptr_t base, uint32_t stride)
{
    // All four values must match, base included: user-memory draws move through one ring buffer,
    // so only the base tells their data apart.
    if (m->attrBuf == buf && m->attrFvf == m->fvf && m->attrStride == stride && m->attrBase == base)
        return;
    m->attrBuf = buf;
    m->attrFvf = m->fvf;
    m->attrStride = stride;
    m->attrBase = base;
    FvfLayout l = currentLayout(m);
    glBindBuffer(GL_ARRAY_BUFFER, buf);
    auto ptr = [base](int off) { return reinterpret_cast<const void*>(base + uintptr_t(off)); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, l.posSize, GL_FLOAT, GL_FALSE, GLsizei(stride), ptr(l.posOff));
    if (l.blendCount > 0) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, std::min(l.blendCount, 4), GL_FLOAT, GL_FALSE, GLsizei(stride), ptr(l.blendOff));
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 0, 0, 0, 0);
    }
    if (l.normalOff >= 0) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), ptr(l.normalOff));
    } else {
        glDisableVertexAttribArray(2);
        glVertexAttrib4f(2, 0, 0, 0, 0);
    }
    // ARGB words in memory are B, G, R, A bytes: GL_BGRA reads them as colours.
    if (l.diffuseOff >= 0) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr(l.diffuseOff));
    } else {
        glDisableVertexAttribArray(4);
        // A disabled array reads this constant for each vertex: a vertex without a diffuse colour
        // counts as opaque white, one without specular as zero.
        glVertexAttrib4f(4, 1, 1, 1, 1);
    }
    if (l.specularOff >= 0) {
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr(l.specularOff));
    } else {
        glDisableVertexAttribArray(5);
        glVertexAttrib4f(5, 0, 0, 0, 0);
    }
    if (l.indexOff >= 0) {
        glEnableVertexAttribArray(3);
        // Indices stored as a colour arrive in swapped byte order and scaled to 0..1, so a byte of
        // 2 reads as 2/255. Indices stored as plain bytes arrive unscaled, as 2.0.
        if (l.indexColour)
            glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr(l.indexOff));
        else
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), ptr(l.indexOff));
    } else {
        glDisableVertexAttribArray(3);
        glVertexAttrib4f(3, 0, 0, 0, 0);
    }
    for (int i = 0; i < 8; i++) {
        if (i < l.texCount && l.texSize[i] > 0) {
            glEnableVertexAttribArray(GLuint(6 + i));
            glVertexAttribPointer(GLuint(6 + i), l.texSize[i], GL_FLOAT, GL_FALSE, GLsizei(stride), ptr(l.texOff[i]));
        } else {
            glDisableVertexAttribArray(GLuint(6 + i));
        }
    }
}

// Whatever changes a value that fillUniforms reads must set uboDirty, as both the main and the
// fragment block are refreshed only from here.
void gpu_internal::syncFixedBlock(GpuDevice::Impl* m)
{
    if (!m->uboDirty)
        return;
    fillUniforms(m);
    glBindBuffer(GL_UNIFORM_BUFFER, m->ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(UniformBlock), &m->ub);
    m->uboDirty = false;
    uploadFragmentBlock(m);
}

// The shared end of each draw path: picks the program, sends whatever is marked dirty, then draws.
// Callers must already have called setAttributes and, for indexed draws, bound the element buffer.
// count is in vertices or indices, not primitives, and first counts in the same units.
GpuResult GpuDevice::drawCommon(uint32_t type, uint32_t count, bool indexed, uint32_t first, int32_t baseVertex,
                                uint32_t indexType)
{
    if (m->keyDirty) {
        GpuShaderKey k;
        buildKey(m, &k);
        m->keyDirty = false;
        if (programmable(m)) {
            m->curProg = programFor(m, k);
            m->key = k;
            m->key.w[15] = ~0u; // never a fixed-function key: the next one is looked up again
        } else if (!(k == m->key) || !m->curProg) {
            m->key = k;
            auto it = m->programs.find(k);
            if (it == m->programs.end()) {
                std::string vs, fs;
                gpu_BuildShaderSource(k, &vs, &fs);
                Program p;
                p.prog = compileProgram(vs, fs);
                if (p.prog) {
                    GLuint bi = glGetUniformBlockIndex(p.prog, "Fixed");
                    if (bi != GL_INVALID_INDEX)
                        glUniformBlockBinding(p.prog, bi, 0);
                    bi = glGetUniformBlockIndex(p.prog, "FixedFrag");
                    if (bi != GL_INVALID_INDEX)
                        glUniformBlockBinding(p.prog, bi, kFragmentBinding);
                    // Sampler uniforms can only be set on the program in use, hence the bind here.
                    // They keep their values, so once per program is enough. A sampler the
                    // compiler dropped has location -1 and is skipped.
                    glUseProgram(p.prog);
                    m->boundProg = p.prog;
                    for (int s = 0; s < 4; s++) {
                        char name[16];
                        snprintf(name, sizeof name, "s_tex%d", s);
                        GLint loc = glGetUniformLocation(p.prog, name);
                        if (loc >= 0)
                            glUniform1i(loc, s);
                    }
                }
                // A failed compile is stored too, with program 0, so the same key is not compiled
                // again for each draw. The draws then end at the check below with an error.
                it = m->programs.emplace(k, p).first;
            }
            m->curProg = it->second.prog;
        }
    }
    if (!m->curProg)
        return GPU_ERR_INVALIDCALL;
    if (m->boundProg != m->curProg) {
        glUseProgram(m->curProg);
        m->boundProg = m->curProg;
    }
    if (m->lastDrawnProg != m->curProg) {
        m->lastDrawnProg = m->curProg;
        m->programSwitches++;
    }
    // Screen lines are rasterised a little off the pixel centres (see the vertex program).
    const float lineBias = (type == GPU_PT_LINELIST || type == GPU_PT_LINESTRIP) ? 0.125f : 0.0f;
    // Changing between lines and other primitives marks the block dirty, so this must come before
    // syncFixedBlock.
    if (m->ub.depth[3] != lineBias) {
        m->ub.depth[3] = lineBias;
        m->uboDirty = true;
    }

    if (m->progs)
        uploadProgramConstants(m);
    syncFixedBlock(m);
    if (m->stateDirty) {
        applyState(m);
        m->stateDirty = false;
    }
    if (m->unitsStale)
        syncUnits(m);
    if (m->samplerDirty) {
        applySamplers(m);
        m->samplerDirty = false;
    }
    GLenum it = indexType == GPU_FMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    uint32_t isz = indexType == GPU_FMT_INDEX32 ? 4 : 2;
    if (indexed)
        glDrawElementsBaseVertex(glPrim(type), GLsizei(count), it,
                                 reinterpret_cast<const void*>(uintptr_t(first) * isz), baseVertex);
    else
        glDrawArrays(glPrim(type), GLint(first), GLsizei(count));
    // GL leaves out a line's last pixel; D3D draws it while LASTPIXEL is on: a
    // point on each line's end vertex.
    if ((type == GPU_PT_LINELIST || type == GPU_PT_LINESTRIP) && m->rs[GPU_RS_LASTPIXEL] && count >= 2) {
        // A list of 6 vertices gets points at 1, 3 and 5. A strip gets one, at count - 1, because
        // each inner joint is already drawn as the start of the next segment.
        uint32_t step = type == GPU_PT_LINELIST ? 2 : count;
        for (uint32_t v = step - 1; v < count; v += step) {
            if (indexed)
                glDrawElementsBaseVertex(GL_POINTS, 1, it, reinterpret_cast<const void*>(uintptr_t(first + v) * isz),
                                         baseVertex);
            else
                glDrawArrays(GL_POINTS, GLint(first + v), 1);
        }
    }
    return GPU_OK;
}

GpuResult GpuDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primCount)
{
    REC("DrawPrimitive %u %u %u", type, startVertex, primCount);
    uint32_t n = primVertexCount(type, primCount);
    if (!m->stream || n == 0 || !m->streamStride)
        return GPU_ERR_INVALIDCALL;
    if (uint64_t(startVertex + n) * m->streamStride > m->stream->m_length)
        return GPU_ERR_INVALIDCALL;
    // The arguments are checked before this test, so without GL a bad call still fails and a good
    // one succeeds with nothing drawn.
    if (!m->gl)
        return GPU_OK;
    foldBreak(this, m);
    endProgramLoop(m);
    setAttributes(m, m->stream->m_gl, 0, m->streamStride);
    return drawCommon(type, n, false, startVertex, 0, 0);
}

// A draw takes one of four ways: captured by the fold, drawn plainly, drawn once with a program
// that runs the constant loop, or repeated once per constant set.
GpuResult GpuDevice::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                          uint32_t primCount)
{
    REC("DrawIndexedPrimitive %u %u %u %u %u", type, minIndex, numVertices, startIndex, primCount);
    uint32_t n = primVertexCount(type, primCount);
    if (!m->stream || !m->indices || n == 0 || !m->streamStride)
        return GPU_ERR_INVALIDCALL;
    uint32_t isz = m->indices->m_format == GPU_FMT_INDEX32 ? 4 : 2;
    if (uint64_t(startIndex + n) * isz > m->indices->m_length)
        return GPU_ERR_INVALIDCALL;
    if (!m->gl)
        return GPU_OK;
    if (m->fold && foldCapture(this, m, type, minIndex, numVertices, startIndex, primCount))
        return GPU_OK;
    // The draw was not captured, so it goes out now. Held draws must go first if a constant loop
    // is set or the states make order matter; otherwise they may stay held.
    if (m->fold && (m->loop.count || !drawsInAnyOrder(m, m->rs)))
        foldFlushHeld(this, m);
    auto once = [&] {
        setAttributes(m, m->stream->m_gl, 0, m->streamStride);
        // Bound each time, since this binding is not tracked and DrawIndexedPrimitiveUP leaves its
        // own buffer there.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->indices->m_gl);
        return drawCommon(type, n, true, startIndex, int32_t(m->baseVertex), m->indices->m_format);
    };
    if (m->loop.count == 0) {
        endProgramLoop(m);
        return once();
    }
    if (loopFits(m)) {
        // The loop count is part of what selects the program, so a new count asks for a new
        // lookup.
        if (m->loopProgram != m->loop.count) {
            m->loopProgram = m->loop.count;
            m->keyDirty = true;
        }
        // drawCommon fails only before it issues any GL draw, so falling through to the single
        // draws cannot paint anything twice.
        if (once() == GPU_OK)
            return GPU_OK;
    }
    // The draws one by one, each with its set in the registers.
    endProgramLoop(m);
    GpuResult r = GPU_OK;
    // Set k starts at entry k * regs: with 4 registers per set, the third starts at entry 8. A
    // failed draw does not stop the others, and the last error is returned. The registers keep the
    // final set afterwards.
    for (uint32_t k = 0; k < m->loop.count; k++) {
        SetVertexShaderConstant(m->loop.reg, m->loopData[k * m->loop.regs], m->loop.regs);
        GpuResult rk = once();
        if (rk != GPU_OK)
            r = rk;
    }
    return r;
}

GpuResult GpuDevice::DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* data, uint32_t stride)
{
    REC("DrawPrimitiveUP %u %u %u", type, primCount, stride);
    uint32_t n = primVertexCount(type, primCount);
    if (!data || n == 0 || !stride)
        return GPU_ERR_INVALIDCALL;
    // D3D unbinds the stream after a draw from user memory.
    m->stream = nullptr;
    if (!m->gl)
        return GPU_OK;
    foldBreak(this, m);
    endProgramLoop(m);
    uint64_t bytes = uint64_t(n) * stride;
    if (bytes > kUpRingBytes)
        return GPU_ERR_INVALIDCALL;
    glBindBuffer(GL_ARRAY_BUFFER, m->upVbo);
    // When the data does not fit in the rest of the ring, the store is replaced and writing starts
    // at 0. GL keeps the old store alive for draws still reading it, so nothing is overwritten
    // under them.
    if (m->upVboPos + bytes > kUpRingBytes) {
        glBufferData(GL_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        m->upVboPos = 0;
    }
    uint32_t off = m->upVboPos;
    glBufferSubData(GL_ARRAY_BUFFER, off, GLsizeiptr(bytes), data);
    // Rounded up to 16 bytes to keep the next start aligned: 100 bytes move the position by 112.
    m->upVboPos += uint32_t((bytes + 15) & ~uint64_t(15));
    // The ring offset goes in as the attribute base, so the draw itself starts at vertex 0.
    setAttributes(m, m->upVbo, off, stride);
    return drawCommon(type, n, false, 0, 0, 0);
}

GpuResult GpuDevice::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t primCount,
                                            const void* indices, uint32_t indexFormat, const void* data,
                                            uint32_t stride)
{
    REC("DrawIndexedPrimitiveUP %u %u %u %u %u", type, minIndex, numVertices, primCount, stride);
    uint32_t n = primVertexCount(type, primCount);
    if (!data || !indices || n == 0 || !stride || numVertices == 0)
        return GPU_ERR_INVALIDCALL;
    if (indexFormat != GPU_FMT_INDEX16 && indexFormat != GPU_FMT_INDEX32)
        return GPU_ERR_INVALIDCALL;
    // Both bindings are dropped, so the caller must set stream and indices again before the next
    // buffer draw. This happens for each call that passes the checks above, with or without GL.
    m->stream = nullptr;
    m->indices = nullptr;
    if (!m->gl)
        return GPU_OK;
    foldBreak(this, m);
    endProgramLoop(m);
    uint32_t isz = indexFormat == GPU_FMT_INDEX32 ? 4 : 2;
    // Indices count from the start of data, not from minIndex, so the unused vertices in front are
    // uploaded as well: minIndex 10, 20 vertices and stride 32 make 960 bytes.
    uint64_t vbytes = uint64_t(minIndex + numVertices) * stride, ibytes = uint64_t(n) * isz;
    if (vbytes > kUpRingBytes || ibytes > kUpRingBytes)
        return GPU_ERR_INVALIDCALL;
    glBindBuffer(GL_ARRAY_BUFFER, m->upVbo);
    if (m->upVboPos + vbytes > kUpRingBytes) {
        glBufferData(GL_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        m->upVboPos = 0;
    }
    uint32_t voff = m->upVboPos;
    glBufferSubData(GL_ARRAY_BUFFER, voff, GLsizeiptr(vbytes), data);
    m->upVboPos += uint32_t((vbytes + 15) & ~uint64_t(15));
    setAttributes(m, m->upVbo, voff, stride);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->upIbo);
    if (m->upIboPos + ibytes > kUpRingBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kUpRingBytes, nullptr, GL_STREAM_DRAW);
        m->upIboPos = 0;
    }
    uint32_t ioff = m->upIboPos;
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, ioff, GLsizeiptr(ibytes), indices);
    m->upIboPos += uint32_t((ibytes + 15) & ~uint64_t(15));
    // Index offsets are multiples of 16, so the division is exact for both index sizes; drawCommon
    // multiplies it back into bytes.
    return drawCommon(type, n, true, ioff / isz, 0, indexFormat);
}

// Copies a rectangle, with y counted from the top, into out as rows from top to bottom. out must
// have room for width * height words. Unlike the draws, it reports an error without GL, as there
// are no pixels to give.
GpuResult GpuDevice::ReadPixels(int x, int y, int width, int height, uint32_t* out)
{
    if (!out || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > targetW(m) || y + height > targetH(m))
        return GPU_ERR_INVALIDCALL;
    if (!m->gl)
        return GPU_ERR_NOTAVAILABLE;
    // Draws still held must reach the target first, or the picture read back would lack them.
    foldBreak(this, m);
    if (m->rtActive) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->rtFbo);
    } else {
        resolve(m);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m->fbo);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The packed reversed format yields one 0xAARRGGBB word per pixel whatever the byte order of
    // the machine. Row 10 with height 100 on a 480-row target is read from GL row 370.
    glReadPixels(x, m->yDown ? y : targetH(m) - y - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    // GL gives its row 0 first.
    for (int r = 0; r < (m->yDown ? 0 : height / 2); r++)
        std::swap_ranges(out + size_t(r) * width, out + size_t(r + 1) * width, out + size_t(height - 1 - r) * width);
    // The read changed the framebuffer binding, so the drawing target is bound again for the next
    // draw.
    bindTarget(m);
    return GPU_OK;
}
