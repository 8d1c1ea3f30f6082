// Pass groups: the passes of one batch, the same vertices drawn again and
// blended onto the first, made as one draw whose program runs each pass and
// blends it in the shader. A software rasteriser revalidates its pipeline on
// every change of program, texture or state between the passes; one draw
// leaves that to once a batch.
#include "platform/gpu/gpu_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace gpu_internal;

namespace {

constexpr uint32_t kTaken = 8; // draws a group may take before it is drawn one by one
constexpr uint32_t kUnits = kFoldPasses * 4;
constexpr uint32_t kFoldConsts = 64;  // registers a folded fragment stage may read
constexpr uint32_t kLoopRef = 0x8000; // a FoldProgram ref into the loop block
constexpr GLuint kFoldConstBinding = 6;

// A folded program and the vertex-stage registers its fragment stage reads,
// in the order of its block FoldConst (kLoopRef | index for the loop block).
struct FoldProgram {
    GLuint prog = 0;
    std::vector<uint32_t> refs;
};

// What a draw of ours reads, as it stood when the group took it.
struct Taken {
    uint32_t rs[GPU_RS_COUNT];
    uint32_t tss[8][GPU_TSS_COUNT];
    GpuTexture* tex[8];
    uint32_t fvf, pixelShader;
    GpuVertexBuffer* stream;
    uint32_t stride;
    GpuIndexBuffer* indices;
    uint32_t baseVertex;
    GpuViewport vp;
    LoopShape loop;
    float loopData[GPU_LOOP_MAX * 4][4];
    float vsc[96][4];
    float psc[8][4];
    uint32_t type, minIndex, numVertices, startIndex, primCount;
};

// The bytes of a loop's sets.
size_t loopBytes(const LoopShape& l) { return size_t(l.count) * l.regs * 16; }

GLenum targetOf(uint32_t kind) { return kind == 2 ? GL_TEXTURE_CUBE_MAP : kind == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D; }

// The draws of a held group as taken. Groups shaped alike (the same batch of
// model after model) share one, so only their constants are kept per group.
struct HeldStates {
    Taken taken[kFoldPasses];
};

// A folded group held back, drawn at the next barrier: its draws' states, and
// its own constants (shared by its passes) and loop sets, which stand in for
// those of the states.
struct Held {
    uint32_t count;
    uint32_t states;                  // in Fold::states
    const FoldProgram* prog;          // as its shape found it when it was held
    uint32_t stageCount[kFoldPasses]; // the texture stages of each pass
    float vsc[96][4];
    float loopData[kFoldPasses][GPU_LOOP_MAX * 4][4];
};

// A group's draws for one draw of them: the states, the constants they share
// and each pass's loop sets.
struct GroupView {
    const Taken* taken;
    uint32_t count;
    const float (*vsc)[4];
    const float (*loopData[kFoldPasses])[4];
};

// A uniform block of ours and what it holds, so that equal values are not sent
// again: a software rasteriser copies its whole fragment state on any change of it.
struct SentBlock {
    GLuint ubo = 0;
    std::vector<uint8_t> bytes;
};

// The first `used` bytes of `block` (of `size` in all) to the block's buffer,
// made and bound at `binding` on first use, unless it holds them already.
void sendBlock(SentBlock* s, GLuint binding, const void* block, size_t size, size_t used)
{
    const auto* b = static_cast<const uint8_t*>(block);
    if (!s->ubo) {
        glGenBuffers(1, &s->ubo);
        glBindBuffer(GL_UNIFORM_BUFFER, s->ubo);
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(size), nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, s->ubo);
    } else if (s->bytes.size() >= used && std::memcmp(s->bytes.data(), b, used) == 0) {
        return;
    }
    s->bytes.assign(b, b + used);
    glBindBuffer(GL_UNIFORM_BUFFER, s->ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(used), b);
}

} // namespace

struct gpu_internal::Fold {
    bool open = false, taking = false;
    uint32_t count = 0;
    Taken taken[kTaken];
    Taken now;    // the caller's state while the taken draws are made
    Taken caller; // the caller's state while held groups are drawn
    std::vector<Held> held;
    std::vector<HeldStates> states;
    uint32_t heldCount = 0, stateCount = 0;
    std::unordered_map<FoldShape, FoldProgram, FoldShapeHash> programs;
    SentBlock frag, consts; // FoldFragBlock, FoldConst
    GLuint samplers[kUnits] = {};
    SamplerParams sent[kUnits] = {};
    bool known[kUnits] = {};
    int maxSlots = 0;
};

namespace {

void take(const GpuDevice::Impl* m, Taken* t)
{
    std::memcpy(t->rs, m->rs, sizeof t->rs);
    std::memcpy(t->tss, m->tss, sizeof t->tss);
    std::memcpy(t->tex, m->tex, sizeof t->tex);
    t->fvf = m->fvf;
    t->pixelShader = m->pixelShader;
    t->stream = m->stream;
    t->stride = m->streamStride;
    t->indices = m->indices;
    t->baseVertex = m->baseVertex;
    t->vp = m->vp;
    t->loop = m->loop;
    if (m->loop.count)
        std::memcpy(t->loopData, m->loopData, loopBytes(m->loop));
}

void takeConstants(GpuDevice::Impl* m, Taken* t)
{
    std::memcpy(t->vsc, vertexConstants(m), sizeof t->vsc);
    std::memcpy(t->psc, pixelConstants(m), sizeof t->psc);
}

// Puts a taken state back on the device; everything is sent again on the next draw.
void restore(GpuDevice* d, GpuDevice::Impl* m, const Taken& t)
{
    std::memcpy(m->rs, t.rs, sizeof t.rs);
    std::memcpy(m->tss, t.tss, sizeof t.tss);
    for (uint32_t s = 0; s < 8; s++)
        d->SetTexture(s, t.tex[s]);
    m->fvf = t.fvf;
    m->pixelShader = t.pixelShader;
    m->stream = t.stream;
    m->streamStride = t.stride;
    m->indices = t.indices;
    m->baseVertex = t.baseVertex;
    m->vp = t.vp;
    m->loop = t.loop;
    if (t.loop.count)
        std::memcpy(m->loopData, t.loopData, loopBytes(t.loop));
    m->loopDirty = true;
    std::memcpy(vertexConstants(m), t.vsc, sizeof t.vsc);
    std::memcpy(pixelConstants(m), t.psc, sizeof t.psc);
    markConstantsDirty(m);
    m->keyDirty = m->uboDirty = m->stateDirty = m->samplerDirty = true;
}

// The taken draws one by one, each in its own state, then the caller's state again.
void replay(GpuDevice* d, GpuDevice::Impl* m)
{
    Fold* f = m->fold;
    f->taking = false;
    uint32_t n = f->count;
    f->count = 0;
    if (!n)
        return;
    take(m, &f->now);
    takeConstants(m, &f->now);
    for (uint32_t i = 0; i < n; i++) {
        const Taken& t = f->taken[i];
        restore(d, m, t);
        (void)d->DrawIndexedPrimitive(t.type, t.minIndex, t.numVertices, t.startIndex, t.primCount);
    }
    restore(d, m, f->now);
}

bool sameLayout(const FvfLayout& a, const FvfLayout& b)
{
    return a.stride == b.stride && a.posOff == b.posOff && a.posSize == b.posSize && a.blendOff == b.blendOff &&
        a.blendCount == b.blendCount && a.normalOff == b.normalOff && a.diffuseOff == b.diffuseOff &&
        a.specularOff == b.specularOff && a.texCount == b.texCount && a.indexOff == b.indexOff &&
        a.indexColour == b.indexColour && std::memcmp(a.texOff, b.texOff, sizeof a.texOff) == 0 &&
        std::memcmp(a.texSize, b.texSize, sizeof a.texSize) == 0;
}

// A blend factor as GLSL over src and dst; "" for one a shader cannot stand for.
std::string factor(uint32_t b)
{
    switch (b) {
    case GPU_BLEND_ZERO:
        return "vec4(0.0)";
    case GPU_BLEND_ONE:
        return "vec4(1.0)";
    case GPU_BLEND_SRCCOLOR:
        return "src";
    case GPU_BLEND_INVSRCCOLOR:
        return "(vec4(1.0) - src)";
    case GPU_BLEND_SRCALPHA:
        return "vec4(src.a)";
    case GPU_BLEND_INVSRCALPHA:
        return "vec4(1.0 - src.a)";
    case GPU_BLEND_DESTALPHA:
        return "vec4(dst.a)";
    case GPU_BLEND_INVDESTALPHA:
        return "vec4(1.0 - dst.a)";
    case GPU_BLEND_DESTCOLOR:
        return "dst";
    case GPU_BLEND_INVDESTCOLOR:
        return "(vec4(1.0) - dst)";
    default:
        return "";
    }
}

bool blendOff(const uint32_t* rs)
{
    return !rs[GPU_RS_ALPHABLENDENABLE] ||
        (rs[GPU_RS_SRCBLEND] == GPU_BLEND_ONE && rs[GPU_RS_DESTBLEND] == GPU_BLEND_ZERO &&
         rs[GPU_RS_BLENDOP] == GPU_BLENDOP_ADD);
}

// The shape of the taken draws, when one program can stand for them: the same
// vertices and shader constants, shaders of ours with the stage operations, an
// opaque first pass without alpha test, later passes that test depth equal to
// it, no stencil, all colour channels written, an 8-bit target.
bool shapeOf(GpuDevice* d, GpuDevice::Impl* m, FoldShape* shape, GpuFoldStage* stages)
{
    Fold* f = m->fold;
    const uint32_t n = f->count;
    if (n < 2 || n > kFoldPasses)
        return false;
    uint32_t format = m->rtActive ? (m->curColor ? m->curColor->format() : 0) : d->presentParams().backBufferFormat;
    if (format != GPU_FMT_A8R8G8B8 && format != GPU_FMT_X8R8G8B8)
        return false;
    const Taken& a = f->taken[0];
    if (!a.stream || !a.indices || (a.type != GPU_PT_TRIANGLELIST && a.type != GPU_PT_TRIANGLESTRIP))
        return false;
    FvfLayout first{};
    uint32_t firstRegs = 0;
    std::memset(static_cast<void*>(shape), 0, sizeof *shape);
    shape->passes = n;
    // buildKey reads the device's state: each taken one in turn, then the caller's again.
    Taken& keep = f->now;
    take(m, &keep);
    bool ok = true;
    for (uint32_t i = 0; i < n && ok; i++) {
        const Taken& t = f->taken[i];
        const uint32_t* rs = t.rs;
        FvfLayout l{};
        uint32_t regs = 0;
        ok = t.stream == a.stream && t.stride == a.stride && t.indices == a.indices && t.baseVertex == a.baseVertex &&
            t.type == a.type && t.startIndex == a.startIndex && t.primCount == a.primCount &&
            std::memcmp(&t.vp, &m->vp, sizeof t.vp) == 0 && std::memcmp(t.vsc, a.vsc, sizeof t.vsc) == 0 &&
            !t.pixelShader && vertexShaderInputs(m, t.fvf, &l, &regs);
        if (!ok)
            break;
        if (i == 0) {
            first = l;
            firstRegs = regs;
        }
        bool depthTest = rs[GPU_RS_ZENABLE] != GPU_ZB_FALSE;
        uint32_t z = rs[GPU_RS_ZFUNC];
        ok = sameLayout(l, first) && regs == firstRegs && depthTest && !rs[GPU_RS_ALPHATESTENABLE] &&
            !(rs[GPU_RS_STENCILENABLE] && m->depthStencilBits) && (rs[GPU_RS_COLORWRITEENABLE] & 15) == 15 &&
            rs[GPU_RS_CULLMODE] == a.rs[GPU_RS_CULLMODE] && rs[GPU_RS_FILLMODE] == a.rs[GPU_RS_FILLMODE] &&
            rs[GPU_RS_ZBIAS] == a.rs[GPU_RS_ZBIAS];
        FoldPass& p = shape->p[i];
        p.vs = t.fvf;
        if (i == 0) {
            ok = ok && blendOff(rs) && (z == GPU_CMP_LESS || z == GPU_CMP_LESSEQUAL) && !t.loop.count;
            p.src = GPU_BLEND_ONE;
            p.dst = GPU_BLEND_ZERO;
        } else {
            ok = ok && (z == GPU_CMP_LESSEQUAL || z == GPU_CMP_EQUAL);
            if (blendOff(rs)) {
                p.src = GPU_BLEND_ONE;
                p.dst = GPU_BLEND_ZERO;
            } else {
                p.src = rs[GPU_RS_SRCBLEND];
                p.dst = rs[GPU_RS_DESTBLEND];
                ok = ok && rs[GPU_RS_BLENDOP] == GPU_BLENDOP_ADD && !factor(p.src).empty() && !factor(p.dst).empty();
            }
            // A loop's sets add up: its draws must be additive ones.
            ok = ok && (!t.loop.count || (p.src == GPU_BLEND_ONE && p.dst == GPU_BLEND_ONE));
            stages[i].blend = "src * " + factor(p.src) + " + dst * " + factor(p.dst);
        }
        p.loop = t.loop;
        std::memcpy(m->rs, t.rs, sizeof t.rs);
        std::memcpy(m->tss, t.tss, sizeof t.tss);
        std::memcpy(m->tex, t.tex, sizeof t.tex);
        m->fvf = t.fvf;
        m->pixelShader = 0;
        GpuShaderKey k;
        buildKey(m, &k);
        k.w[0] = 0;
        k.w[15] = 0;
        p.frag = k;
        stages[i].key = k;
        stages[i].loopCount = t.loop.count;
        stages[i].loopOutputs = t.loop.outputs;
        stages[i].constant = 0;
        for (std::string& sh : stages[i].shared)
            sh.clear();
    }
    std::memcpy(m->rs, keep.rs, sizeof keep.rs);
    std::memcpy(m->tss, keep.tss, sizeof keep.tss);
    std::memcpy(m->tex, keep.tex, sizeof keep.tex);
    m->fvf = keep.fvf;
    m->pixelShader = keep.pixelShader;
    if (!ok)
        return false;
    if (!f->maxSlots) {
        GLint out = 0, in = 0;
        glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &out);
        glGetIntegerv(GL_MAX_FRAGMENT_INPUT_COMPONENTS, &in);
        f->maxSlots = std::max(1, std::min(out, in) / 4);
    }
    return gpu_FoldSlots(stages, n) <= uint32_t(f->maxSlots);
}

// The vertex-stage registers named in a constant colour become entries of
// FoldConst: the fragment stage then reads only what it uses, and its block
// stays the same from object to object. False when there are too many.
bool compactConstants(GpuFoldStage* stages, uint32_t passes, std::vector<uint32_t>* refs)
{
    for (uint32_t p = 0; p < passes; p++)
        for (auto& sets : stages[p].constValue)
            for (std::string& e : sets) {
                std::string out;
                size_t i = 0;
                while (i < e.size()) {
                    bool loop = e.compare(i, 8, "vs_loop[") == 0, reg = !loop && e.compare(i, 5, "vs_c[") == 0;
                    size_t open = i + (loop ? 8 : 5), close = loop || reg ? e.find(']', open) : std::string::npos;
                    if (close == std::string::npos || close == open || close - open > 3 ||
                        e.find_first_not_of("0123456789", open) < close) {
                        out += e[i++];
                        continue;
                    }
                    uint32_t ref = uint32_t(std::stoul(e.substr(open, close - open))) | (loop ? kLoopRef : 0u);
                    if ((loop && (ref & ~kLoopRef) >= GPU_LOOP_MAX * 4) || (!loop && ref >= 96))
                        return false;
                    auto at = std::find(refs->begin(), refs->end(), ref);
                    if (at == refs->end()) {
                        if (refs->size() >= kFoldConsts)
                            return false;
                        at = refs->insert(refs->end(), ref);
                    }
                    out += "fk[" + std::to_string(at - refs->begin()) + "]";
                    i = close + 1;
                }
                e = out;
            }
    return true;
}

const FoldProgram& programOf(GpuDevice::Impl* m, const FoldShape& shape, GpuFoldStage* stages)
{
    Fold* f = m->fold;
    auto it = f->programs.find(shape);
    if (it != f->programs.end())
        return it->second;
    FoldProgram made;
    GLuint prog = 0;
    std::string vsText = foldVertexSource(m, shape, stages), fsText;
    bool compact = compactConstants(stages, shape.passes, &made.refs);
    gpu_BuildFoldFragmentSource(stages, shape.passes, uint32_t(made.refs.size()), &fsText);
    GLuint vs = vsText.empty() || !compact ? 0 : compileShader(GL_VERTEX_SHADER, vsText);
    GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, fsText) : 0;
    if (vs && fs)
        prog = linkShaders(vs, fs);
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    if (prog) {
        static const struct {
            const char* name;
            GLuint binding;
        } kBlocks[] = {
            {"Fixed", 0}, {"VsConst", 1}, {"VsLoop", 4}, {"FoldFragBlock", 5}, {"FoldConst", kFoldConstBinding}};
        for (const auto& b : kBlocks) {
            GLuint bi = glGetUniformBlockIndex(prog, b.name);
            if (bi != GL_INVALID_INDEX)
                glUniformBlockBinding(prog, bi, b.binding);
        }
        glUseProgram(prog);
        m->boundProg = prog;
        for (uint32_t u = 0; u < kUnits; u++) {
            char name[16];
            snprintf(name, sizeof name, "s_tex%u", u);
            GLint loc = glGetUniformLocation(prog, name);
            if (loc >= 0)
                glUniform1i(loc, GLint(u));
        }
    }
    made.prog = prog;
    if (!prog)
        made.refs.clear();
    // 0 too: the group is then drawn pass by pass
    return f->programs.emplace(shape, std::move(made)).first->second;
}

// The program the group being taken folds into, and the texture stages of each of its
// passes; none when the group cannot be one draw.
const FoldProgram* foldOf(GpuDevice* d, GpuDevice::Impl* m, uint32_t* stageCount)
{
    FoldShape shape;
    GpuFoldStage stages[kFoldPasses];
    if (!shapeOf(d, m, &shape, stages))
        return nullptr;
    for (uint32_t i = 0; i < m->fold->count && i < kFoldPasses; i++)
        stageCount[i] = stages[i].key.w[1] & 7;
    return &programOf(m, shape, stages);
}

// The registers FoldConst names, from the group's constants and its loop's sets.
void sendFoldConstants(Fold* f, const GroupView& g, const FoldProgram& p)
{
    if (p.refs.empty())
        return;
    const float(*looped)[4] = nullptr;
    for (uint32_t i = 0; i < g.count; i++)
        if (g.taken[i].loop.count)
            looped = g.loopData[i]; // the last one's sets are those the loop block holds
    float block[kFoldConsts][4] = {};
    const uint32_t n = uint32_t(p.refs.size());
    for (uint32_t i = 0; i < n; i++) {
        uint32_t r = p.refs[i];
        const float* v = (r & kLoopRef) ? (looped ? looped[r & ~kLoopRef] : nullptr) : g.vsc[r];
        if (v)
            std::memcpy(block[i], v, sizeof block[i]);
    }
    sendBlock(&f->consts, kFoldConstBinding, block, sizeof block, sizeof block[0] * n);
}

// The fog and texture factor of each pass, as FoldFragBlock holds them.
void sendFragmentBlock(Fold* f, const Taken* taken, uint32_t n)
{
    float block[kFoldPasses][4][4] = {};
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t* rs = taken[i].rs;
        colorToVec(rs[GPU_RS_TEXTUREFACTOR], block[i][0]);
        colorToVec(rs[GPU_RS_FOGCOLOR], block[i][1]);
        float* fog = block[i][2];
        fog[0] = bitsf(rs[GPU_RS_FOGSTART]);
        fog[1] = bitsf(rs[GPU_RS_FOGEND]);
        if (fog[1] == fog[0])
            fog[1] = fog[0] + 1e-6f;
        fog[2] = bitsf(rs[GPU_RS_FOGDENSITY]);
        fog[3] = float(rs[GPU_RS_ALPHAREF] & 255);
        int32_t counts[4] = {0, int32_t(rs[GPU_RS_ALPHAFUNC]), 0, 0};
        std::memcpy(block[i][3], counts, sizeof counts);
    }
    sendBlock(&f->frag, 5, block, sizeof block, sizeof block[0] * n);
}

// The device's own bindings back on the units a group used (kind as it left them).
void restoreUnits(GpuDevice::Impl* m, const uint32_t* boundKind)
{
    for (uint32_t u = 0; u < kUnits; u++) {
        if (!boundKind[u])
            continue;
        glBindSampler(u, u < 8 ? m->samplers[u] : 0);
        if (u >= 8)
            continue;
        glActiveTexture(GL_TEXTURE0 + u);
        uint32_t kind = m->tex[u] ? m->tex[u]->kind() : 0;
        if (kind != boundKind[u])
            glBindTexture(targetOf(boundKind[u]), 0);
        if (kind)
            glBindTexture(targetOf(kind), m->tex[u]->glName());
    }
}

// The group as one draw; false when it cannot be one. With `units`, the group's
// bindings stay for the next group and the kinds it left are noted there (a
// software rasteriser copies its whole fragment state on every change of them).
bool drawFolded(GpuDevice* d, GpuDevice::Impl* m, uint32_t* units = nullptr, const Held* held = nullptr)
{
    Fold* f = m->fold;
    GroupView g{};
    if (held) {
        g = {f->states[held->states].taken, held->count, held->vsc, {}};
        for (uint32_t i = 0; i < g.count; i++)
            g.loopData[i] = held->loopData[i];
    } else {
        g = {f->taken, f->count, f->taken[0].vsc, {}};
        for (uint32_t i = 0; i < g.count && i < kFoldPasses; i++)
            g.loopData[i] = f->taken[i].loopData;
    }
    const Taken* taken = g.taken;
    const uint32_t n = g.count;
    const Taken& a = taken[0];
    uint32_t stageCount[kFoldPasses] = {};
    const FoldProgram* found = nullptr;
    if (held) {
        // Its shape was found when it was held; the viewport is the one thing
        // of the device's own that the folded program reads.
        if (std::memcmp(&a.vp, &m->vp, sizeof a.vp) != 0)
            return false;
        found = held->prog;
        std::memcpy(stageCount, held->stageCount, sizeof stageCount);
    } else if (!(found = foldOf(d, m, stageCount))) {
        return false;
    }
    const FoldProgram& folded = *found;
    const GLuint prog = folded.prog;
    if (!prog)
        return false;
    // Constants: the taken draws share theirs; a loop's sets go to the loop block.
    float* vsc = vertexConstants(m);
    if (std::memcmp(vsc, g.vsc, sizeof a.vsc) != 0) {
        std::memcpy(vsc, g.vsc, sizeof a.vsc);
        markConstantsDirty(m);
    }
    uploadProgramConstants(m);
    for (uint32_t i = 0; i < n; i++) {
        const Taken& t = taken[i];
        if (!t.loop.count)
            continue;
        glBindBuffer(GL_UNIFORM_BUFFER, loopBuffer(m));
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(loopBytes(t.loop)), g.loopData[i]);
        m->loopDirty = true; // the device's own loop goes up again
    }
    syncFixedBlock(m);
    sendFragmentBlock(f, taken, n);
    sendFoldConstants(f, g, folded);
    // Depth, culling and the rest as the first pass has them, no blending.
    std::memcpy(m->rs, a.rs, sizeof a.rs);
    m->rs[GPU_RS_ALPHABLENDENABLE] = 0;
    applyState(m);
    std::memcpy(m->rs, f->now.rs, sizeof f->now.rs);
    m->stateDirty = true;
    // Each pass's textures and samplers on units pass x 4 + stage.
    uint32_t boundKind[kUnits] = {};
    uint32_t* kinds = units ? units : boundKind;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t count = stageCount[i];
        for (uint32_t s = 0; s < count && s < 4; s++) {
            uint32_t u = i * 4 + s;
            GpuTexture* t = taken[i].tex[s];
            if (!f->samplers[u])
                glGenSamplers(1, &f->samplers[u]);
            sendSampler(f->samplers[u], samplerParamsOf(taken[i].tss[s], t), &f->sent[u], &f->known[u]);
            glBindSampler(u, f->samplers[u]);
            glActiveTexture(GL_TEXTURE0 + u);
            uint32_t kind = t ? t->kind() : 1;
            if (kinds[u] && kinds[u] != kind)
                glBindTexture(targetOf(kinds[u]), 0);
            kinds[u] = kind;
            glBindTexture(targetOf(kind), t ? t->glName() : 0);
        }
    }
    uint32_t fvf = m->fvf;
    m->fvf = a.fvf;
    setAttributes(m, a.stream->glName(), 0, a.stride);
    m->fvf = fvf;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.indices->glName());
    if (m->boundProg != prog) {
        glUseProgram(prog);
        m->boundProg = prog;
    }
    if (m->lastDrawnProg != prog) {
        m->lastDrawnProg = prog;
        m->programSwitches++;
    }
    bool wide = a.indices->indexFormat() == GPU_FMT_INDEX32;
    glDrawElementsBaseVertex(
        glPrim(a.type), GLsizei(primVertexCount(a.type, a.primCount)), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(uintptr_t(a.startIndex) * (wide ? 4 : 2)), GLint(a.baseVertex));
    if (!units)
        restoreUnits(m, boundKind);
    m->foldedDraws++;
    f->count = 0;
    return true;
}

} // namespace

bool gpu_internal::foldCapture(GpuDevice* d, GpuDevice::Impl* m, uint32_t type, uint32_t minIndex, uint32_t numVertices,
                               uint32_t startIndex, uint32_t primCount)
{
    Fold* f = m->fold;
    if (!f->taking)
        return false;
    FvfLayout l;
    uint32_t regs = 0;
    if (f->count >= kTaken || m->pixelShader || !vertexShaderInputs(m, m->fvf, &l, &regs)) {
        // Not a pass of ours: what was taken goes first, then this one as it is.
        replay(d, m);
        return false;
    }
    Taken& t = f->taken[f->count++];
    take(m, &t);
    takeConstants(m, &t);
    t.type = type;
    t.minIndex = minIndex;
    t.numVertices = numVertices;
    t.startIndex = startIndex;
    t.primCount = primCount;
    return true;
}

void gpu_internal::foldBreak(GpuDevice* d, GpuDevice::Impl* m)
{
    foldFlushHeld(d, m);
    if (m->fold && m->fold->taking)
        replay(d, m);
}

void gpu_internal::foldForgetShader(GpuDevice::Impl* m, uint32_t vs)
{
    Fold* f = m->fold;
    if (!f)
        return;
    for (auto it = f->programs.begin(); it != f->programs.end();) {
        bool uses = false;
        for (uint32_t p = 0; p < it->first.passes; p++)
            uses = uses || it->first.p[p].vs == vs;
        if (uses) {
            if (it->second.prog && m->gl)
                glDeleteProgram(it->second.prog);
            if (m->boundProg == it->second.prog)
                m->boundProg = 0;
            it = f->programs.erase(it);
        } else {
            ++it;
        }
    }
}

void gpu_internal::destroyFold(GpuDevice::Impl* m, bool glAlive)
{
    Fold* f = m->fold;
    if (!f)
        return;
    if (glAlive) {
        for (auto& kv : f->programs)
            if (kv.second.prog)
                glDeleteProgram(kv.second.prog);
        for (GLuint b : {f->frag.ubo, f->consts.ubo})
            if (b)
                glDeleteBuffers(1, &b);
        for (GLuint s : f->samplers)
            if (s)
                glDeleteSamplers(1, &s);
    }
    delete f; // held groups go with it: their draws belonged to a context that is gone
    m->fold = nullptr;
}

bool gpu_internal::foldTaking(const GpuDevice::Impl* m) { return m->fold && m->fold->taking; }

void gpu_internal::syncUnits(GpuDevice::Impl* m)
{
    m->unitsStale = false;
    for (uint32_t s = 0; s < 8; s++) {
        glActiveTexture(GL_TEXTURE0 + s);
        uint32_t kind = m->tex[s] ? m->tex[s]->kind() : 0;
        for (uint32_t k = 1; k <= 3; k++)
            if (k != kind)
                glBindTexture(targetOf(k), 0);
        if (kind)
            glBindTexture(targetOf(kind), m->tex[s]->glName());
    }
}

bool gpu_internal::drawsInAnyOrder(const GpuDevice::Impl* m, const uint32_t* rs)
{
    // Opaque, depth-tested and depth-writing with a test that keeps the nearer
    // one: two such draws give the same picture in either order, but for exact ties.
    uint32_t z = rs[GPU_RS_ZFUNC];
    return !rs[GPU_RS_ALPHABLENDENABLE] && rs[GPU_RS_ZENABLE] != GPU_ZB_FALSE && rs[GPU_RS_ZWRITEENABLE] &&
        (z == GPU_CMP_LESS || z == GPU_CMP_LESSEQUAL) && !(rs[GPU_RS_STENCILENABLE] && m->depthStencilBits) &&
        (rs[GPU_RS_COLORWRITEENABLE] & 15) == 15;
}

void gpu_internal::foldFlushHeld(GpuDevice* d, GpuDevice::Impl* m)
{
    Fold* f = m->fold;
    if (!f || !f->heldCount)
        return;
    const uint32_t n = f->heldCount;
    f->heldCount = f->stateCount = 0;
    // An open group's draws wait aside: the held ones came before them.
    const uint32_t openCount = f->count;
    const bool taking = f->taking;
    std::vector<Taken> aside(f->taken, f->taken + openCount);
    take(m, &f->caller);
    takeConstants(m, &f->caller);
    uint32_t units[kUnits] = {};
    for (uint32_t i = 0; i < n; i++) {
        const Held& h = f->held[i];
        f->count = 0;
        f->taking = false;
        if (drawFolded(d, m, units, &h))
            continue;
        restoreUnits(m, units);
        std::memset(units, 0, sizeof units);
        std::memcpy(static_cast<void*>(f->taken), f->states[h.states].taken, sizeof(Taken) * h.count);
        for (uint32_t k = 0; k < h.count; k++) {
            Taken& t = f->taken[k];
            std::memcpy(t.vsc, h.vsc, sizeof t.vsc);
            if (t.loop.count)
                std::memcpy(t.loopData, h.loopData[k], loopBytes(t.loop));
        }
        f->count = h.count;
        replay(d, m);
    }
    restoreUnits(m, units);
    restore(d, m, f->caller);
    if (openCount)
        std::memcpy(static_cast<void*>(f->taken), aside.data(), sizeof(Taken) * openCount);
    f->count = openCount;
    f->taking = taking;
}

// A held group that the group being taken folds as: the same passes over the same
// vertices, but for the constants (shared by its passes) and a loop's sets; one of the
// last few, which hold the batches of the model before. Everything that could change
// what a held group was shaped from (a texture or shader released, another target)
// draws the held groups first, so the ones still held are valid.
namespace {
const Held* heldShapedAlike(const GpuDevice::Impl* m)
{
    constexpr uint32_t kLooks = 8;
    const Fold* f = m->fold;
    const Taken& a = f->taken[0];
    for (uint32_t i = 1; i < f->count; i++)
        if (std::memcmp(f->taken[i].vsc, a.vsc, sizeof a.vsc) != 0)
            return nullptr;
    for (uint32_t back = 1; back <= kLooks && back <= f->heldCount; back++) {
        const Held& h = f->held[f->heldCount - back];
        bool same = h.count == f->count;
        for (uint32_t i = 0; i < f->count && same; i++) {
            const Taken &t = f->taken[i], &l = f->states[h.states].taken[i];
            same = t.startIndex == l.startIndex && t.primCount == l.primCount && t.baseVertex == l.baseVertex &&
                t.minIndex == l.minIndex && t.numVertices == l.numVertices && t.stream == l.stream &&
                t.indices == l.indices && t.stride == l.stride && t.type == l.type && t.fvf == l.fvf &&
                t.pixelShader == l.pixelShader && t.loop == l.loop && std::memcmp(&t.vp, &l.vp, sizeof t.vp) == 0 &&
                std::memcmp(t.tex, l.tex, sizeof t.tex) == 0 && std::memcmp(t.psc, l.psc, sizeof t.psc) == 0 &&
                std::memcmp(t.rs, l.rs, sizeof t.rs) == 0 && std::memcmp(t.tss, l.tss, sizeof t.tss) == 0;
        }
        if (same)
            return &h;
    }
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------- the device's calls

GpuResult GpuDevice::BeginPassGroup()
{
    REC("BeginPassGroup");
    if (!m->gl || !m->foldOn)
        return GPU_OK;
    if (!m->fold)
        m->fold = new Fold;
    if (m->fold->open)
        return GPU_ERR_INVALIDCALL;
    m->fold->open = m->fold->taking = true;
    m->fold->count = 0;
    return GPU_OK;
}

GpuResult GpuDevice::EndPassGroup()
{
    REC("EndPassGroup");
    Fold* f = m->fold;
    if (!f || !f->open)
        return GPU_OK;
    f->open = false;
    if (!f->taking)
        return GPU_OK;
    // A group that folds to one opaque depth-writing draw waits, so that such
    // groups are drawn together instead of each switching programs with the
    // draws between them.
    if (f->count >= 2 && f->count <= kFoldPasses && m->holdOn && drawsInAnyOrder(m, f->taken[0].rs) && m->inScene) {
        const FoldProgram* prog = nullptr;
        uint32_t stageCount[kFoldPasses] = {};
        const Held* alike = heldShapedAlike(m);
        if (alike) {
            prog = alike->prog;
            std::memcpy(stageCount, alike->stageCount, sizeof stageCount);
        } else {
            prog = foldOf(this, m, stageCount);
        }
        if (prog && prog->prog) {
            const uint32_t states = alike ? alike->states : f->stateCount;
            if (f->heldCount == f->held.size())
                f->held.resize(std::max<size_t>(64, f->held.size() * 2));
            if (!alike) {
                if (f->stateCount == f->states.size())
                    f->states.resize(std::max<size_t>(16, f->states.size() * 2));
                std::memcpy(static_cast<void*>(f->states[f->stateCount++].taken), f->taken, sizeof(Taken) * f->count);
            }
            Held& h = f->held[f->heldCount++];
            h.count = f->count;
            h.states = states;
            h.prog = prog;
            std::memcpy(h.stageCount, stageCount, sizeof stageCount);
            std::memcpy(h.vsc, f->taken[0].vsc, sizeof h.vsc);
            for (uint32_t k = 0; k < f->count; k++)
                if (const Taken& t = f->taken[k]; t.loop.count)
                    std::memcpy(h.loopData[k], t.loopData, loopBytes(t.loop));
            f->count = 0;
            f->taking = false;
            return GPU_OK;
        }
    }
    if (f->count >= 2 && drawFolded(this, m)) {
        f->taking = false;
        return GPU_OK;
    }
    replay(this, m);
    return GPU_OK;
}

void GpuDevice::SetPassFolding(bool on)
{
    if (!on && m->fold)
        foldBreak(this, m);
    m->foldOn = on;
}

uint32_t GpuDevice::foldedDraws() const { return m->foldedDraws; }

void GpuDevice::SetDrawHolding(bool on)
{
    if (!on && m->gl)
        foldFlushHeld(this, m);
    m->holdOn = on;
}
