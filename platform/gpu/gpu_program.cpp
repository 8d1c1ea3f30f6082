// Programmable shaders: our shader texts wrapped into GLSL, vertex
// declarations, shader constants, and the programs that pair a vertex stage
// with a fragment stage (either may be the generated fixed-function one).
#include "platform/gpu/gpu_device.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace gpu_internal;

namespace {

constexpr uint32_t kVsConstants = 96, kPsConstants = 8, kMaxRegisters = 15;

// D3D's fixed-function input registers sit on the attribute locations of the
// generated programs, so one stream set-up serves both kinds of vertex stage.
int locationOf(uint32_t reg)
{
    // Indexed by register. Registers 2 and 3 change places, and from 5 on the location is one less
    // than the register, because register 4 has none; its -1 makes CreateVertexShader refuse it.
    static const int kLoc[kMaxRegisters] = {0, 1, 3, 2, -1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    return reg < kMaxRegisters ? kLoc[reg] : -1;
}

// 0 marks a type that is not supported, and CreateVertexShader refuses the declaration on it.
uint32_t typeBytes(uint32_t type)
{
    switch (type) {
    case GPU_DECL_FLOAT1:
    case GPU_DECL_D3DCOLOR:
    case GPU_DECL_UBYTE4:
        return 4;
    case GPU_DECL_FLOAT2:
        return 8;
    case GPU_DECL_FLOAT3:
        return 12;
    case GPU_DECL_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

// Counts on the float types being numbered 0 to 3 in order of size: FLOAT3 is 2 and gives 3. 0
// means the type is not made of floats.
uint32_t typeFloats(uint32_t type) { return type <= GPU_DECL_FLOAT4 ? type + 1 : 0; }

// One entry for each vertex shader handle. Without code it is only a vertex layout, drawn by the
// generated vertex stage; shader then stays 0, as it does on a device without GL.
struct VertexShader {
    FvfLayout layout;
    uint32_t regMask = 0;
    bool hasCode = false;
    GLuint shader = 0;
    std::string body; // kept for the programs of constant loops
};

// The text is fixed, but its fog and alpha-test ending is not, so there is a GL shader for each
// set of those bits that a draw has asked for.
struct PixelShader {
    GpuShaderCode code;
    std::unordered_map<uint32_t, GLuint> shaders; // by fog and alpha-test bits
};

// Names one linked program. A 0 in vs or ps stands for the generated stage; real handles start
// above 0, so the two cannot be mixed up. Words of the fixed-function key that a program does not
// depend on must be zero in half, or equal programs would be linked more than once.
struct ProgramKey {
    uint32_t vs, ps;
    GpuShaderKey half; // the fixed-function half it was linked with, else zero
    uint32_t loop;     // a constant loop's sets, outputs and registers, else zero
    bool operator==(const ProgramKey& o) const { return vs == o.vs && ps == o.ps && loop == o.loop && half == o.half; }
};
struct ProgramKeyHash {
    size_t operator()(const ProgramKey& k) const
    {
        return GpuShaderKeyHash{}(k.half) ^ (size_t(k.vs) << 1) ^ k.ps ^ (size_t(k.loop) << 20);
    }
};

} // namespace

// Owns the shaders, the linked programs and the constants with their buffers. It is made on first
// need by programsOf and freed by destroyPrograms. The constant arrays are the master copy; the
// dirty flags say that the GL buffers are behind them.
struct gpu_internal::Programs {
    std::unordered_map<uint32_t, VertexShader> vs;
    std::unordered_map<uint32_t, std::unique_ptr<PixelShader>> ps;
    std::unordered_map<ProgramKey, GLuint, ProgramKeyHash> programs;
    uint32_t nextVs = 1, nextPs = 1;
    float vsc[kVsConstants][4] = {};
    float psc[kPsConstants][4] = {};
    bool vsDirty = true, psDirty = true;
    GLuint vsUbo = 0, psUbo = 0;
    GLuint loopUbo = 0;
    int maxVaryings = 0; // vec4 interpolants a program may have, once asked
};

namespace {

Programs* programsOf(GpuDevice::Impl* m)
{
    if (!m->progs)
        m->progs = new Programs;
    return m->progs;
}

// Bit 0 of m->fvf tells a shader handle from a plain vertex format. The pointer leads into the map
// and holds until that shader is deleted.
const VertexShader* currentVs(const GpuDevice::Impl* m)
{
    if (!(m->fvf & 1) || !m->progs)
        return nullptr;
    auto it = m->progs->vs.find(m->fvf);
    return it == m->progs->vs.end() ? nullptr : &it->second;
}

// nrm returns a zero vector unchanged, where a plain normalize would divide by zero; bx2 spreads
// 0..1 to -1..1.
const char* kVsHelpers = "vec3 nrm(vec3 v) { float d = dot(v, v); return d > 0.0 ? v * inversesqrt(d) : v; }\n"
                         "vec4 bx2(vec4 x) { return x * 2.0 - 1.0; }\n";

// A shader body's temporaries, and the outputs it may leave alone as the device defaults them.
const char* kBodyRegisters =
    "  vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0), r3 = vec4(0.0), r4 = vec4(0.0), r5 = vec4(0.0);\n"
    "  vec4 r6 = vec4(0.0), r7 = vec4(0.0), r8 = vec4(0.0), r9 = vec4(0.0), r10 = vec4(0.0), r11 = vec4(0.0);\n";
// These stand before the body, so an output it does not write has a defined value: white diffuse,
// black specular, coordinates (0, 0, 0, 1) and a fog factor of 1.
const char* kOutputDefaults = "  oPos = vec4(0.0, 0.0, 0.0, 1.0); oD0 = vec4(1.0); oD1 = vec4(0.0);\n"
                              "  oT0 = vec4(0.0, 0.0, 0.0, 1.0); oT1 = oT0; oT2 = oT0; oT3 = oT0;\n"
                              "  oFog = 1.0;\n";
const char* kOutputParams = "out vec4 oPos, out vec4 oD0, out vec4 oD1, out vec4 oT0, out vec4 oT1, out vec4 oT2, "
                            "out vec4 oT3, out float oFog";

// The outputs a constant loop or a folded group carries per set or per pass: its bit, the
// register, the value it leaves the shader with, its interpolant in a loop and in a fold.
struct ShaderOutput {
    uint32_t bit;
    const char *reg, *value, *loopName, *foldName;
};
// The order counts: foldVertexSource takes the first six entries as the colours and coordinates,
// so fog must stay last. Colours are clamped to 0..1 on leaving the stage; coordinates and fog go
// out as they are.
constexpr ShaderOutput kOutputs[] = {{GPU_LOOP_D0, "oD0", "clamp(oD0, 0.0, 1.0)", "diffuse", "d0"},
                                     {GPU_LOOP_D1, "oD1", "clamp(oD1, 0.0, 1.0)", "specular", "d1"},
                                     {GPU_LOOP_T0, "oT0", "oT0", "tc0", "tc0"},
                                     {GPU_LOOP_T0 << 1, "oT1", "oT1", "tc1", "tc1"},
                                     {GPU_LOOP_T0 << 2, "oT2", "oT2", "tc2", "tc2"},
                                     {GPU_LOOP_T0 << 3, "oT3", "oT3", "tc3", "tc3"},
                                     {GPU_LOOP_FOG, "oFog", "oFog", "fog", "fog"}};

// The shader's input registers at their attribute locations.
void appendInputs(uint32_t regMask, std::string* s)
{
    // A bit of regMask is set only for registers that locationOf knows, so -1 is not printed as a
    // location here.
    for (uint32_t r = 0; r < kMaxRegisters; r++) {
        if (regMask & (1u << r)) {
            char line[64];
            snprintf(line, sizeof line, "layout(location=%d) in vec4 v%u;\n", locationOf(r), r);
            *s += line;
        }
    }
}

// A loop's set k: the constants with the set's registers in place.
void appendLoopConstants(const LoopShape& loop, std::string* s)
{
    *s += "  vec4 c[96] = vs_c;\n";
    // Set k starts at vs_loop[k * regs]. With reg 10 and regs 2, set 3 gives c[10] = vs_loop[6]
    // and c[11] = vs_loop[7].
    for (uint32_t j = 0; j < loop.regs; j++)
        *s += "  c[" + std::to_string(loop.reg + j) + "] = vs_loop[k * " + std::to_string(loop.regs) + " + " +
            std::to_string(j) + "];\n";
}

// The half-pixel offset and the same conversions the generated stages make for this device; closes main.
std::string positionTail(const GpuDevice::Impl* m)
{
    // u_vp.z and u_vp.w are the viewport's size. A pixel is 2 / width wide in clip space, so w /
    // width is half a pixel once GL has divided by w. The flip comes after the shift, so that the
    // shift turns with the picture.
    std::string s = "  gl_Position.x += gl_Position.w / u_vp.z;\n"
                    "  gl_Position.y -= gl_Position.w / u_vp.w;\n";
    if (m->yDown)
        s += "  gl_Position.y = -gl_Position.y;\n";
    // D3D's depth runs from 0 to w and GL's from -w to w unless clip control changes it: z = 0
    // becomes -w, and z = w stays w.
    if (!m->clipControl)
        s += "  gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n";
    return s + "}\n";
}

std::string vertexSource(const GpuDevice::Impl* m, const VertexShader& v, const std::string& body)
{
    // The text is put together in the order GLSL needs: blocks, inputs, interpolants, helpers,
    // then main with its registers and defaults in front of the shader's body. The body reads
    // c[n], which the define turns into the uniform block's array.
    std::string s = "#version 330 core\n";
    s += gpu_FixedUniformBlock();
    // Block members share one name space with the fragment stage's: each file has its own.
    s += "layout(std140) uniform VsConst { vec4 vs_c[96]; };\n#define c vs_c\n";
    appendInputs(v.regMask, &s);
    s += "out vec4 v_diffuse; out vec4 v_specular; out float v_fog; out float v_eyez;\n"
         "out vec4 v_tc0; out vec4 v_tc1; out vec4 v_tc2; out vec4 v_tc3;\n";
    s += kVsHelpers;
    s += "void main() {\n";
    s += kBodyRegisters;
    s += "  vec4 oPos, oD0, oD1, oT0, oT1, oT2, oT3; float oFog;\n";
    s += kOutputDefaults;
    s += body;
    // The oNames are locals copied to the interpolants after the body, so a body may read back or
    // rewrite an output before it leaves the stage.
    s += "\n  v_diffuse = clamp(oD0, 0.0, 1.0); v_specular = clamp(oD1, 0.0, 1.0);\n"
         "  v_fog = oFog; v_eyez = oPos.w;\n"
         "  v_tc0 = oT0; v_tc1 = oT1; v_tc2 = oT2; v_tc3 = oT3;\n"
         "  gl_Position = oPos;\n";
    s += positionTail(m);
    return s;
}

// The loop's vertex stage: the shader's body once a set, with the set's
// registers in a copy of the constants; the position of the first set.
std::string loopVertexSource(const GpuDevice::Impl* m, const VertexShader& v, const LoopShape& loop)
{
    // There is no define for c here, unlike in vertexSource: vs_set declares a local array c with
    // the set's registers filled in, and a macro would rewrite that declaration.
    std::string s = "#version 330 core\n";
    s += gpu_FixedUniformBlock();
    s += "layout(std140) uniform VsConst { vec4 vs_c[96]; };\n";
    s += "layout(std140) uniform VsLoop { vec4 vs_loop[" + std::to_string(GPU_LOOP_MAX * 4) + "]; };\n";
    appendInputs(v.regMask, &s);
    gpu_AppendLoopInterpolants(loop.count, loop.outputs, "out", &s);
    s += kVsHelpers;
    s += std::string("void vs_set(int k, ") + kOutputParams + ") {\n";
    appendLoopConstants(loop, &s);
    s += kBodyRegisters;
    s += kOutputDefaults;
    s += v.body;
    s += "\n}\nvoid main() {\n"
         "  vec4 oPos, oD0, oD1, oT0, oT1, oT2, oT3; float oFog;\n";
    // vs_set is called once for each set. Outputs in the loop's mask are stored per set in the lv_
    // arrays; the others are taken to be equal in all sets and are stored from set 0 only.
    for (uint32_t k = 0; k < loop.count; k++) {
        s += "  vs_set(" + std::to_string(k) + ", oPos, oD0, oD1, oT0, oT1, oT2, oT3, oFog);\n";
        for (const ShaderOutput& o : kOutputs) {
            if (loop.outputs & o.bit)
                s += std::string("  lv_") + o.loopName + "[" + std::to_string(k) + "] = " + o.value + ";\n";
            else if (k == 0)
                s += std::string("  v_") + o.loopName + " = " + o.value + ";\n";
        }
        if (k == 0)
            s += "  gl_Position = oPos; v_eyez = oPos.w;\n";
    }
    s += positionTail(m);
    return s;
}

// A pixel shader's declarations: blocks, the interpolants given, its samplers, helpers.
std::string pixelHead(const GpuShaderCode& code, const std::string& interpolants)
{
    // Indexed by the kind that parseSamplerLine stores: 1 for 2D, 2 for cube, 3 for volume. Kind 0
    // means not declared and gets no sampler.
    static const char* kSampler[4] = {"", "sampler2D", "samplerCube", "sampler3D"};
    std::string s = "#version 330 core\n";
    s += gpu_FixedFragmentBlock();
    s += "layout(std140) uniform PsConst { vec4 ps_c[8]; };\n#define c ps_c\n";
    s += interpolants;
    for (int i = 0; i < 4; i++) {
        if (code.samplers[i]) {
            char line[64];
            snprintf(line, sizeof line, "uniform %s s_tex%d;\n#define s%d s_tex%d\n", kSampler[code.samplers[i]], i, i,
                     i);
            s += line;
        }
    }
    s += "out vec4 o_color;\n";
    s += kVsHelpers;
    return s;
}

std::string pixelSource(const GpuShaderCode& code, uint32_t fragmentWord)
{
    std::string s = pixelHead(code,
                              "in vec4 v_diffuse; in vec4 v_specular; in float v_fog; in float v_eyez;\n"
                              "in vec4 v_tc0; in vec4 v_tc1; in vec4 v_tc2; in vec4 v_tc3;\n");
    // The interpolants are inputs and cannot be written, so the body works on copies under the
    // names it knows. Its result is what it leaves in r0, clamped to 0..1 before fog and the alpha
    // test.
    s += "void main() {\n"
         "  vec4 v0 = v_diffuse, v1 = v_specular;\n"
         "  vec4 tc0 = v_tc0, tc1 = v_tc1, tc2 = v_tc2, tc3 = v_tc3;\n"
         "  vec4 r0 = vec4(0.0), r1 = vec4(0.0), t0 = vec4(0.0), t1 = vec4(0.0), t2 = vec4(0.0), t3 = vec4(0.0);\n";
    s += code.body;
    s += "\n  vec4 cur = clamp(r0, 0.0, 1.0);\n";
    // Fog and the alpha test follow the shader, as they follow the stages.
    gpu_AppendFragmentTail(fragmentWord, &s);
    s += "  o_color = cur;\n}\n";
    return s;
}

// The loop's fragment stage over a pixel shader: its body once a set.
std::string loopPixelSource(const GpuShaderCode& code, uint32_t fragmentWord, const LoopShape& loop)
{
    std::string interpolants;
    gpu_AppendLoopInterpolants(loop.count, loop.outputs, "in", &interpolants);
    std::string s = pixelHead(code, interpolants);
    // The body becomes a function that main can call for each set. Fog comes in as a parameter,
    // and the outcome of the tail goes out through ps_pass, because a set must not decide about
    // the whole fragment by itself.
    s += "vec4 ps_set(vec4 v0, vec4 v1, vec4 tc0, vec4 tc1, vec4 tc2, vec4 tc3, float fogv, out bool ps_pass) {\n"
         "  vec4 r0 = vec4(0.0), r1 = vec4(0.0), t0 = vec4(0.0), t1 = vec4(0.0), t2 = vec4(0.0), t3 = vec4(0.0);\n";
    s += code.body;
    s += "\n  vec4 cur = clamp(r0, 0.0, 1.0);\n";
    gpu_AppendFragmentTailTo(fragmentWord, &s, "fogv", "ps_pass");
    s += "  return cur;\n}\n";
    gpu_AppendLoopSum(loop.count, loop.outputs, "ps_set", &s);
    return s;
}

// Links the two stages and ties blocks and samplers to fixed slots, so that this need not be done
// at draw time. It returns 0 when linking fails and otherwise leaves the new program current.
GLuint linkStages(GLuint vs, GLuint fs)
{
    GLuint p = linkShaders(vs, fs);
    if (!p)
        return 0;
    // A block's place in this list is its binding point: VsConst 1, PsConst 2 and VsLoop 4, the
    // numbers that uploadProgramConstants binds its buffers to. Both have to change together.
    static const char* kBlocks[5] = {"Fixed", "VsConst", "PsConst", "FixedFrag", "VsLoop"};
    for (GLuint b = 0; b < 5; b++) {
        // A program holds only the blocks its stages use; the others are not found and are passed
        // over.
        GLuint bi = glGetUniformBlockIndex(p, kBlocks[b]);
        if (bi != GL_INVALID_INDEX)
            glUniformBlockBinding(p, bi, b);
    }
    // glUniform1i writes to the current program, so the new one must be in use before its samplers
    // are set. s_tex0 to s_tex3 read texture units 0 to 3.
    glUseProgram(p);
    for (int s = 0; s < 4; s++) {
        char name[16];
        snprintf(name, sizeof name, "s_tex%d", s);
        GLint loc = glGetUniformLocation(p, name);
        if (loc >= 0)
            glUniform1i(loc, s);
    }
    return p;
}

// The bits of the fragment word a pixel shader's tail depends on.
uint32_t tailBits(uint32_t fragmentWord) { return fragmentWord & (8 | 32 | (3u << 6)); }

// Finds the GL shader for the bits that matter or compiles it on first use. Fragment words that
// differ only in other bits share one.
GLuint pixelStage(PixelShader* ps, uint32_t fragmentWord)
{
    uint32_t bits = tailBits(fragmentWord);
    auto it = ps->shaders.find(bits);
    if (it != ps->shaders.end())
        return it->second;
    GLuint sh = compileShader(GL_FRAGMENT_SHADER, pixelSource(ps->code, bits));
    // A failed compile is kept as 0, so the same bits fail again at once without another compile.
    // The map owns the shader; programFor must not delete it.
    ps->shaders.emplace(bits, sh);
    return sh;
}

// Takes a line such as "dcl_2d t0" and stores the kind under the register's digit, here
// samplers[0] = 1. Spaces, tabs and a carriage return at the end are dropped; other trailing text,
// or a register beyond t3, gives false.
bool parseSamplerLine(const std::string& line, GpuShaderCode* code)
{
    static const struct {
        const char* word;
        uint8_t kind;
    } kDcl[] = {{"dcl_2d", 1}, {"dcl_cube", 2}, {"dcl_volume", 3}};
    for (const auto& d : kDcl) {
        size_t n = std::strlen(d.word);
        // The shortest line is the word, a space and two characters for the register. The test for
        // the space keeps a longer word with the same beginning from matching.
        if (line.compare(0, n, d.word) != 0 || line.size() < n + 3 || line[n] != ' ')
            continue;
        std::string arg = line.substr(n + 1);
        while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\r' || arg.back() == '\t'))
            arg.pop_back();
        if (arg.size() != 2 || arg[0] != 't' || arg[1] < '0' || arg[1] > '3')
            return false;
        code->samplers[arg[1] - '0'] = d.kind;
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- assembling

GpuResult gpu_AssembleShader(const char* text, uint32_t length, GpuShaderCode** out, std::string* errors)
{
    auto fail = [errors](const char* why) {
        if (errors)
            *errors = why;
        return GPU_ERR_INVALIDCALL;
    };
    if (!out)
        return fail("no place for the code");
    *out = nullptr;
    if (!text)
        return fail("no text");
    // The copy is bounded by length, so the text need not end in a NUL.
    std::string src(text, length);
    size_t eol = src.find('\n');
    std::string first = src.substr(0, eol);
    while (!first.empty() && (first.back() == '\r' || first.back() == ' '))
        first.pop_back();
    // Held by a unique_ptr, so the failing returns below free it. On success the caller gets it
    // and gives it back with gpu_ReleaseShaderCode; the Create calls copy what they need and do
    // not take it over.
    auto code = std::make_unique<GpuShaderCode>();
    if (first == "vs.1.1")
        code->kind = 1;
    else if (first == "ps.1.1")
        code->kind = 2;
    else
        return fail("the text does not start with vs.1.1 or ps.1.1");
    size_t pos = eol == std::string::npos ? src.size() : eol + 1;
    // Texture declarations of pixel shaders come first.
    while (code->kind == 2 && pos < src.size()) {
        size_t end = src.find('\n', pos);
        std::string line = src.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t lead = line.find_first_not_of(" \t");
        if (lead == std::string::npos || line.compare(lead, 4, "dcl_") != 0)
            break;
        if (!parseSamplerLine(line.substr(lead), code.get()))
            return fail("a texture declaration we do not know");
        pos = end == std::string::npos ? src.size() : end + 1;
    }
    code->body = src.substr(pos);
    // The body goes inside our own function: it may not open or close anything of ours.
    int depth[3] = {};
    // Round, curly and square brackets are counted apart. The check below zero within the loop
    // matters: a body of "} void f() {" ends with equal counts, but its first bracket would close
    // the function it is placed in.
    for (char ch : code->body) {
        if (ch == '#' || ch == '\0')
            return fail("preprocessor lines and NULs are not taken");
        int k = ch == '(' || ch == ')' ? 0 : ch == '{' || ch == '}' ? 1 : ch == '[' || ch == ']' ? 2 : -1;
        if (k < 0)
            continue;
        depth[k] += (ch == '(' || ch == '{' || ch == '[') ? 1 : -1;
        if (depth[k] < 0)
            return fail("a bracket closes that was not opened");
    }
    if (depth[0] || depth[1] || depth[2])
        return fail("a bracket is left open");
    if (code->body.find_first_not_of(" \t\r\n") == std::string::npos)
        return fail("the shader has no statements");
    *out = code.release();
    return GPU_OK;
}

void gpu_ReleaseShaderCode(GpuShaderCode* code) { delete code; }

// ---------------------------------------------------------------- shaders

GpuResult GpuDevice::CreateVertexShader(const GpuDeclElement* decl, uint32_t count, const GpuShaderCode* code,
                                        uint32_t usage, uint32_t* handle)
{
    if (!handle)
        return GPU_ERR_INVALIDCALL;
    *handle = 0;
    if (!decl || count == 0 || count > kMaxRegisters || (code && code->kind != 1))
        return GPU_ERR_INVALIDCALL;
    // The entry is built apart from the maps and entered only at the end, so a refused declaration
    // or a failed compile leaves no handle behind.
    VertexShader v;
    FvfLayout& l = v.layout;
    l.posOff = -1;
    l.posSize = 0;
    uint32_t off = 0;
    // Elements are packed in declaration order: a FLOAT3 position, a D3DCOLOR diffuse and a FLOAT2
    // coordinate set lie at 0, 12 and 16 and make a stride of 24. A register named twice is
    // refused through regMask.
    for (uint32_t i = 0; i < count; i++) {
        uint32_t reg = decl[i].reg, type = decl[i].type, bytes = typeBytes(type);
        if (locationOf(reg) < 0 || bytes == 0 || (v.regMask & (1u << reg)))
            return GPU_ERR_INVALIDCALL;
        v.regMask |= 1u << reg;
        bool colour = type == GPU_DECL_D3DCOLOR, floats = typeFloats(type) > 0;
        switch (reg) {
        case GPU_VSREG_POSITION:
            if (!floats)
                return GPU_ERR_INVALIDCALL;
            l.posOff = int(off);
            l.posSize = int(typeFloats(type));
            break;
        case GPU_VSREG_BLENDWEIGHT:
            if (!floats)
                return GPU_ERR_INVALIDCALL;
            l.blendOff = int(off);
            l.blendCount = int(typeFloats(type));
            break;
        case GPU_VSREG_BLENDINDICES:
            if (floats)
                return GPU_ERR_INVALIDCALL;
            l.indexOff = int(off);
            l.indexColour = colour;
            break;
        case GPU_VSREG_NORMAL:
            if (type != GPU_DECL_FLOAT3)
                return GPU_ERR_INVALIDCALL;
            l.normalOff = int(off);
            break;
        case GPU_VSREG_DIFFUSE:
        case GPU_VSREG_SPECULAR:
            if (!colour)
                return GPU_ERR_INVALIDCALL;
            (reg == GPU_VSREG_DIFFUSE ? l.diffuseOff : l.specularOff) = int(off);
            break;
        default: { // texture coordinate sets
            if (!floats)
                return GPU_ERR_INVALIDCALL;
            int set = int(reg - GPU_VSREG_TEXCOORD0);
            l.texOff[set] = int(off);
            l.texSize[set] = int(typeFloats(type));
            // texCount is the highest set plus one, not the number of sets declared; declaring
            // only set 2 gives 3.
            if (set + 1 > l.texCount)
                l.texCount = set + 1;
            break;
        }
        }
        off += bytes;
    }
    if (l.posOff < 0)
        return GPU_ERR_INVALIDCALL; // nothing to place the vertex by
    l.stride = off;
    v.hasCode = code != nullptr;
    if (code)
        v.body = code->body;
    Programs* p = programsOf(m);
    if (m->gl && code) {
        v.shader = compileShader(GL_VERTEX_SHADER, vertexSource(m, v, code->body));
        if (!v.shader)
            return GPU_ERR_INVALIDCALL;
    }
    // Bit 0 is always set, which is how currentVs knows a handle from a vertex format. The first
    // handles are 3, 5 and 7.
    uint32_t h = (p->nextVs++ << 1) | 1;
    p->vs.emplace(h, v);
    *handle = h;
    REC("CreateVertexShader %X %u %u %X", h, count, code ? 1u : 0u, usage);
    return GPU_OK;
}

GpuResult GpuDevice::DeleteVertexShader(uint32_t handle)
{
    REC("DeleteVertexShader %X", handle);
    // Draws that are held back may still name this shader, so they are issued before it goes.
    if (m->gl)
        foldFlushHeld(this, m);
    Programs* p = m->progs;
    if (!p)
        return GPU_ERR_INVALIDCALL;
    auto it = p->vs.find(handle);
    if (it == p->vs.end())
        return GPU_ERR_INVALIDCALL;
    if (m->gl) {
        // Programs linked with this shader cannot be asked for again and go with it. erase gives
        // the next entry, so the loop steps on by itself only when nothing was erased.
        for (auto pi = p->programs.begin(); pi != p->programs.end();) {
            if (pi->first.vs == handle) {
                glDeleteProgram(pi->second);
                pi = p->programs.erase(pi);
            } else {
                ++pi;
            }
        }
        if (it->second.shader)
            glDeleteShader(it->second.shader);
    }
    p->vs.erase(it);
    foldForgetShader(m, handle);
    if (m->fvf == handle) {
        m->fvf = 0;
        m->keyDirty = true;
    }
    // The attribute set-up and the programs that are thought current may belong to what was just
    // deleted, and GL may give their names out again. Clearing these makes the next draw set them
    // up from new.
    m->attrFvf = 0xFFFFFFFF;
    m->curProg = 0;
    m->boundProg = 0;
    m->keyDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::CreatePixelShader(const GpuShaderCode* code, uint32_t* handle)
{
    if (!handle)
        return GPU_ERR_INVALIDCALL;
    *handle = 0;
    if (!code || code->kind != 2)
        return GPU_ERR_INVALIDCALL;
    auto ps = std::make_unique<PixelShader>();
    ps->code = *code;
    // A plain compile now, so that a text GL refuses fails here as the assembler would.
    if (m->gl && !pixelStage(ps.get(), 0))
        return GPU_ERR_INVALIDCALL;
    Programs* p = programsOf(m);
    uint32_t h = p->nextPs++;
    p->ps.emplace(h, std::move(ps));
    *handle = h;
    REC("CreatePixelShader %u", h);
    return GPU_OK;
}

GpuResult GpuDevice::DeletePixelShader(uint32_t handle)
{
    REC("DeletePixelShader %u", handle);
    Programs* p = m->progs;
    if (!p)
        return GPU_ERR_INVALIDCALL;
    auto it = p->ps.find(handle);
    if (it == p->ps.end())
        return GPU_ERR_INVALIDCALL;
    if (m->gl) {
        for (auto pi = p->programs.begin(); pi != p->programs.end();) {
            if (pi->first.ps == handle) {
                glDeleteProgram(pi->second);
                pi = p->programs.erase(pi);
            } else {
                ++pi;
            }
        }
        // The map may hold 0 for a variant that did not compile, and there is no GL object to
        // delete for it.
        for (auto& kv : it->second->shaders)
            if (kv.second)
                glDeleteShader(kv.second);
    }
    p->ps.erase(it);
    if (m->pixelShader == handle)
        m->pixelShader = 0;
    m->curProg = 0;
    m->boundProg = 0;
    m->keyDirty = true;
    return GPU_OK;
}

GpuResult GpuDevice::SetVertexShaderConstant(uint32_t reg, const float* data, uint32_t count)
{
    REC("SetVertexShaderConstant %u %u", reg, count);
    // Written as a subtraction so that a huge count cannot wrap past the limit: reg 90 allows 6
    // registers at most. The pixel constants below are checked in the same way with their limit of
    // 8.
    if (!data || reg >= kVsConstants || count > kVsConstants - reg)
        return GPU_ERR_INVALIDCALL;
    Programs* p = programsOf(m);
    if (std::memcmp(p->vsc[reg], data, size_t(count) * 16) != 0) {
        std::memcpy(p->vsc[reg], data, size_t(count) * 16);
        p->vsDirty = true;
    }
    return GPU_OK;
}

GpuResult GpuDevice::SetPixelShaderConstant(uint32_t reg, const float* data, uint32_t count)
{
    REC("SetPixelShaderConstant %u %u", reg, count);
    if (!data || reg >= kPsConstants || count > kPsConstants - reg)
        return GPU_ERR_INVALIDCALL;
    Programs* p = programsOf(m);
    if (std::memcmp(p->psc[reg], data, size_t(count) * 16) != 0) {
        std::memcpy(p->psc[reg], data, size_t(count) * 16);
        p->psDirty = true;
    }
    return GPU_OK;
}

// Sets a loop that lets one program stand for count draws differing only in regs registers from
// reg on. data holds count groups of regs vec4 values, one group after another; a count of 0 ends
// the loop.
GpuResult GpuDevice::SetConstantLoop(uint32_t reg, uint32_t regs, uint32_t count, uint32_t outputs, const float* data)
{
    REC("SetConstantLoop %u %u %u %X", reg, regs, count, outputs);
    if (count == 0) {
        m->loop = LoopShape{};
        return GPU_OK;
    }
    if (!data || count > GPU_LOOP_MAX || regs == 0 || regs > 4 || reg >= kVsConstants || regs > kVsConstants - reg ||
        outputs > 127)
        return GPU_ERR_INVALIDCALL;
    LoopShape shape{reg, regs, count, outputs};
    if (!(shape == m->loop)) {
        // The shape is written into the shader text, so a change needs another program. New values
        // alone go to the buffer and keep the program.
        m->loop = shape;
        m->keyDirty = true; // the program's key holds the shape
    }
    size_t bytes = size_t(count) * regs * 16;
    if (std::memcmp(m->loopData, data, bytes) != 0) {
        std::memcpy(m->loopData, data, bytes);
        m->loopDirty = true;
    }
    return GPU_OK;
}

// Counts the entries, among them those kept as 0 for pairs that failed to build.
uint32_t GpuDevice::shaderProgramCount() const { return m->progs ? uint32_t(m->progs->programs.size()) : 0; }

uint32_t GpuDevice::liveShaderCount() const
{
    return m->progs ? uint32_t(m->progs->vs.size() + m->progs->ps.size()) : 0;
}

// ---------------------------------------------------------------- drawing with them

FvfLayout gpu_internal::currentLayout(const GpuDevice::Impl* m)
{
    // A vertex shader's own declaration comes first. Otherwise bit 0 is taken off before decoding,
    // because it marks a handle and is no part of the format.
    if (const VertexShader* v = currentVs(m))
        return v->layout;
    return decodeFvf(m->fvf & ~1u);
}

bool gpu_internal::programmable(const GpuDevice::Impl* m)
{
    if (m->pixelShader)
        return true;
    // A shader handle without code counts as fixed function here: it only describes the vertices.
    const VertexShader* v = currentVs(m);
    return v && v->hasCode;
}

// Finds or builds the program for the shaders in use; key describes the generated half. It is
// reduced to what this pair depends on, looked up, and on a miss the two stages are compiled or
// fetched and linked. The result is 0 when the pixel shader is unknown or a stage or the link
// fails.
GLuint gpu_internal::programFor(GpuDevice::Impl* m, const GpuShaderKey& key)
{
    Programs* p = programsOf(m);
    const VertexShader* v = currentVs(m);
    bool customVs = v && v->hasCode;
    PixelShader* ps = nullptr;
    if (m->pixelShader) {
        auto it = p->ps.find(m->pixelShader);
        if (it == p->ps.end())
            return 0;
        ps = it->second.get();
    }
    ProgramKey pk{customVs ? m->fvf : 0, m->pixelShader, {}, 0};
    // Cleared as raw memory first, so that words left unset below compare equal from call to call.
    std::memset(&pk.half, 0, sizeof pk.half);
    // With a pixel shader, the generated vertex stage needs only a part of these words. Masking
    // the rest lets keys that differ in fragment settings find the same program.
    if (!customVs) {
        pk.half.w[0] = key.w[0];
        for (int i = 0; i < 4; i++)
            pk.half.w[2 + i] = key.w[2 + i] & 0xFFF; // coordinate routing, not the texture kind
        pk.half.w[1] = key.w[1] & 7;
    }
    if (!ps) {
        // The generated fragment stage depends on these words in full, so they replace the masked
        // ones from above.
        for (int i = 1; i < 15; i++)
            pk.half.w[i] = key.w[i];
    } else {
        pk.half.w[15] = tailBits(key.w[1]);
    }
    // A single set, or a generated vertex stage, uses the ordinary program and leaves pk.loop at
    // 0.
    const bool looped = m->loopProgram > 1 && customVs;
    // SetConstantLoop keeps outputs to 127, reg below 96 and regs to 4, so these fit their bytes.
    // Count 4, outputs 3, reg 10 and regs 2 make 0x020A0304.
    if (looped)
        pk.loop = m->loop.count | (m->loop.outputs << 8) | (m->loop.reg << 16) | (m->loop.regs << 24);
    auto found = p->programs.find(pk);
    if (found != p->programs.end())
        return found->second;
    GLuint prog = 0;
    std::string fixedVs, fixedFs;
    if (!customVs || !ps) {
        // Both generated texts come from one call, though only the missing stage is compiled. For
        // a loop the fragment text is then replaced by one that goes over the sets.
        gpu_BuildShaderSource(key, &fixedVs, &fixedFs);
        if (looped)
            gpu_BuildLoopFragmentSource(key, m->loop.count, m->loop.outputs, &fixedFs);
    }
    GLuint vsObj = !customVs ? compileShader(GL_VERTEX_SHADER, fixedVs)
        : looped             ? compileShader(GL_VERTEX_SHADER, loopVertexSource(m, *v, m->loop))
                             : v->shader;
    GLuint fsObj = !ps ? compileShader(GL_FRAGMENT_SHADER, fixedFs)
        : looped       ? compileShader(GL_FRAGMENT_SHADER, loopPixelSource(ps->code, tailBits(key.w[1]), m->loop))
                       : pixelStage(ps, key.w[1]);
    if (vsObj && fsObj)
        prog = linkStages(vsObj, fsObj);
    // Stages compiled just for this link are deleted, since the linked program no longer needs
    // them. Those from v->shader and pixelStage belong to their entries and stay for other
    // programs.
    if (vsObj && (!customVs || looped))
        glDeleteShader(vsObj);
    if (fsObj && (!ps || looped))
        glDeleteShader(fsObj);
    m->boundProg = prog; // linking made it current
    // A 0 is stored as well, so a pair that cannot be built is not tried again at each draw.
    p->programs.emplace(pk, prog);
    return prog;
}

// Brings the GL buffers up to the constant arrays before a draw. The buffers stay on their binding
// points, so a call with nothing dirty makes no GL calls.
void gpu_internal::uploadProgramConstants(GpuDevice::Impl* m)
{
    Programs* p = m->progs;
    if (!m->gl || !p)
        return;
    if (!p->vsUbo) {
        glGenBuffers(1, &p->vsUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, p->vsUbo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof p->vsc, nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 1, p->vsUbo);
        glGenBuffers(1, &p->psUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, p->psUbo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof p->psc, nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 2, p->psUbo);
        // The new buffers have storage but no contents, so both arrays are sent now whatever the
        // flags said.
        p->vsDirty = p->psDirty = true;
    }
    if (p->vsDirty) {
        glBindBuffer(GL_UNIFORM_BUFFER, p->vsUbo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof p->vsc, p->vsc);
        p->vsDirty = false;
    }
    if (p->psDirty) {
        glBindBuffer(GL_UNIFORM_BUFFER, p->psUbo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof p->psc, p->psc);
        p->psDirty = false;
    }
    if (m->loopProgram && (m->loopDirty || !p->loopUbo)) {
        if (!p->loopUbo) {
            glGenBuffers(1, &p->loopUbo);
            glBindBuffer(GL_UNIFORM_BUFFER, p->loopUbo);
            glBufferData(GL_UNIFORM_BUFFER, sizeof m->loopData, nullptr, GL_DYNAMIC_DRAW);
            glBindBufferBase(GL_UNIFORM_BUFFER, 4, p->loopUbo);
        }
        glBindBuffer(GL_UNIFORM_BUFFER, p->loopUbo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(m->loop.count * m->loop.regs * 16), m->loopData);
        m->loopDirty = false;
    }
}

// Writing through this pointer, or the one below, raises no dirty flag; markConstantsDirty must
// follow, or the buffers keep the old values.
float* gpu_internal::vertexConstants(GpuDevice::Impl* m) { return &programsOf(m)->vsc[0][0]; }
float* gpu_internal::pixelConstants(GpuDevice::Impl* m) { return &programsOf(m)->psc[0][0]; }

void gpu_internal::markConstantsDirty(GpuDevice::Impl* m)
{
    Programs* p = programsOf(m);
    p->vsDirty = p->psDirty = true;
}

// Gives the loop buffer to callers that fill it themselves, making it at full size on first use.
// Its binding point, 4, is the place of VsLoop in linkStages.
GLuint gpu_internal::loopBuffer(GpuDevice::Impl* m)
{
    Programs* p = programsOf(m);
    if (!p->loopUbo) {
        glGenBuffers(1, &p->loopUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, p->loopUbo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof m->loopData, nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 4, p->loopUbo);
    }
    return p->loopUbo;
}

// Looks a shader up by its handle, which need not be the current one. A declaration without code
// gives false, and then layout and regMask are left as they were.
bool gpu_internal::vertexShaderInputs(const GpuDevice::Impl* m, uint32_t handle, FvfLayout* layout, uint32_t* regMask)
{
    if (!(handle & 1) || !m->progs)
        return false;
    auto it = m->progs->vs.find(handle);
    if (it == m->progs->vs.end() || !it->second.hasCode)
        return false;
    *layout = it->second.layout;
    *regMask = it->second.regMask;
    return true;
}

namespace {

// The right side of the one statement "reg = ...;" of the body when it reads
// nothing but constant registers and literals (and, with inputs, the input
// registers); "" otherwise.
std::string simpleOutput(const std::string& body, const std::string& reg, bool inputs)
{
    // The register may occur only once in the body. A second occurrence could be another write or
    // a read, and the single statement would then not tell the whole value.
    size_t at = body.find(reg), line = 0;
    if (at == std::string::npos || body.find(reg, at + 1) != std::string::npos)
        return "";
    line = at == 0 ? 0 : body.rfind('\n', at - 1);
    // line becomes the start of the register's line and must equal at, so an indented or nested
    // statement is turned down. The " = " straight after the name rules out partial writes such as
    // "oT0.xy = ".
    line = line == std::string::npos || at == 0 ? 0 : line + 1;
    if (line != at || body.compare(at + reg.size(), 3, " = ") != 0)
        return "";
    size_t from = at + reg.size() + 3, end = body.find(';', from);
    if (end == std::string::npos || body.find('\n', from) < end)
        return "";
    std::string e = body.substr(from, end - from);
    for (size_t i = 0; i < e.size();) {
        char ch = e[i];
        // The cast is needed because isalpha and isalnum are undefined for negative char values.
        if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
            size_t j = i;
            while (j < e.size() && (std::isalnum(static_cast<unsigned char>(e[j])) || e[j] == '_'))
                j++;
            std::string word = e.substr(i, j - i);
            // Accepted names are c with an index, vec4, swizzles of x, y, z and w and, if asked
            // for, inputs such as v7. "oD0 = c[4];" gives "c[4]", while "oD0 = r0;" gives ""
            // because r0 depends on statements before it.
            bool swizzle = i > 0 && e[i - 1] == '.' && word.find_first_not_of("xyzw") == std::string::npos;
            bool input = inputs && word.size() >= 2 && word.size() <= 3 && word[0] == 'v' &&
                word.find_first_not_of("0123456789", 1) == std::string::npos;
            if (!(word == "c" || word == "vec4" || swizzle || input))
                return "";
            if (word == "c" && (j >= e.size() || e[j] != '['))
                return "";
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(ch)) || std::strchr(" .()[]+-*/,", ch)) {
            i++;
        } else {
            return "";
        }
    }
    return e;
}

// The expression with each c[n] read from the blocks, the loop's registers from set k.
bool constantsOfSet(const std::string& e, const LoopShape& loop, uint32_t k, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < e.size();) {
        // The character before c is looked at so that a longer name ending in c is not taken for
        // the constant array.
        bool reg = e[i] == 'c' && i + 1 < e.size() && e[i + 1] == '[' &&
            (i == 0 || !(std::isalnum(static_cast<unsigned char>(e[i - 1])) || e[i - 1] == '_'));
        if (!reg) {
            *out += e[i++];
            continue;
        }
        size_t close = e.find(']', i + 2);
        if (close == std::string::npos || close == i + 2)
            return false;
        std::string digits = e.substr(i + 2, close - i - 2);
        // Only a plain number of one or two digits is taken; an index that is itself an expression
        // gives false. The length limit also keeps stoul within range.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 2)
            return false;
        uint32_t n = uint32_t(std::stoul(digits));
        if (n >= kVsConstants)
            return false;
        // With reg 4 and regs 2, set 3 turns c[5] into vs_loop[3 * 2 + 1], that is vs_loop[7],
        // while c[9] lies outside the loop and becomes vs_c[9].
        if (loop.count && n >= loop.reg && n < loop.reg + loop.regs)
            *out += "vs_loop[" + std::to_string(k * loop.regs + (n - loop.reg)) + "]";
        else
            *out += "vs_c[" + std::to_string(n) + "]";
        i = close + 1;
    }
    return true;
}

} // namespace

// Builds one vertex shader that runs the bodies of all the passes of a folded group. It first
// finds what need not be interpolated, colours made of constants and outputs equal to an earlier
// one, and notes that in stages for the fragment side. Then it writes one function for each pass
// and a main that calls them. An empty string means that the group cannot be folded this way.
std::string gpu_internal::foldVertexSource(const GpuDevice::Impl* m, const FoldShape& f, GpuFoldStage* stages)
{
    if (!m->progs || f.passes == 0)
        return "";
    const VertexShader* v[kFoldPasses] = {};
    bool looped = false;
    for (uint32_t p = 0; p < f.passes; p++) {
        auto it = m->progs->vs.find(f.p[p].vs);
        if (it == m->progs->vs.end() || !it->second.hasCode)
            return "";
        v[p] = &it->second;
        looped = looped || f.p[p].loop.count > 0;
        // The passes place their vertices alike: each body up to its position is the first's.
        size_t placed = it->second.body.find("oPos = ");
        placed = placed == std::string::npos ? placed : it->second.body.find(';', placed);
        // The comparison runs through the semicolon that ends the first oPos statement, so a
        // difference in what leads up to the position is found as well as one in the position
        // itself.
        if (placed == std::string::npos || it->second.body.compare(0, placed + 1, v[0]->body, 0, placed + 1) != 0)
            return "";
        // Colours from constants alone go to the fragment stage as constants.
        GpuFoldStage& st = stages[p];
        st.constant = 0;
        const char* regs[2] = {"oD0", "oD1"};
        for (int c = 0; c < 2; c++) {
            std::string e = simpleOutput(v[p]->body, regs[c], false);
            uint32_t bit = c ? GPU_LOOP_D1 : GPU_LOOP_D0;
            // A colour that this pass's fragment stage does not read needs no expression, and
            // neither does one that is not a simple statement.
            if (e.empty() || !(gpu_FoldOutputs(st.key) & bit))
                continue;
            bool ok = true;
            // A pass without a loop counts as one set. A single set that cannot be written from
            // constants keeps the whole colour an interpolant.
            for (uint32_t k = 0; k < (f.p[p].loop.count ? f.p[p].loop.count : 1) && ok; k++)
                ok = constantsOfSet(e, f.p[p].loop, k, &st.constValue[c][k]);
            if (ok)
                st.constant |= bit;
        }
    }
    // Outputs that are the same expression of the inputs share one interpolant.
    // (the colours and texture coordinates: the first six outputs; fog is no register's expression)
    std::vector<std::pair<std::string, std::string>> seen; // expression, interpolant
    // The first pass to use an expression owns the interpolant. If passes 0 and 1 both have "oT0 =
    // v7;", pass 0 writes f0_tc0 and pass 1 gets that name in shared.
    for (uint32_t p = 0; p < f.passes; p++) {
        GpuFoldStage& st = stages[p];
        const LoopShape& loop = f.p[p].loop;
        for (int o = 0; o < 6; o++) {
            st.shared[o].clear();
            const uint32_t bit = kOutputs[o].bit;
            if (!(gpu_FoldInterpolated(st) & bit) || (loop.count && (loop.outputs & bit)))
                continue;
            std::string e = simpleOutput(v[p]->body, kOutputs[o].reg, true);
            // A loop's registers differ from set to set: not shared.
            if (e.empty() || (loop.count && e.find("c[") != std::string::npos))
                continue;
            bool found = false;
            for (const auto& [expr, name] : seen)
                if (expr == e) {
                    st.shared[o] = name;
                    found = true;
                    break;
                }
            if (!found)
                seen.emplace_back(e, "f" + std::to_string(p) + "_" + kOutputs[o].foldName);
        }
    }
    std::string s = "#version 330 core\n";
    s += gpu_FixedUniformBlock();
    s += "layout(std140) uniform VsConst { vec4 vs_c[96]; };\n";
    if (looped)
        s += "layout(std140) uniform VsLoop { vec4 vs_loop[" + std::to_string(GPU_LOOP_MAX * 4) + "]; };\n";
    appendInputs(v[0]->regMask, &s);
    gpu_AppendFoldInterpolants(stages, f.passes, "out", &s);
    s += kVsHelpers;
    for (uint32_t p = 0; p < f.passes; p++) {
        const LoopShape& loop = f.p[p].loop;
        // The macro is set only around functions without a loop. One with a loop declares its own
        // array c, which the macro would rewrite, hence the undef after each body.
        if (!loop.count)
            s += "#define c vs_c\n";
        s += "void vs_p" + std::to_string(p) + "(int k, " + kOutputParams + ") {\n";
        if (loop.count)
            appendLoopConstants(loop, &s);
        s += kBodyRegisters;
        s += kOutputDefaults;
        s += v[p]->body;
        s += "\n}\n";
        if (!loop.count)
            s += "#undef c\n";
    }
    s += "void main() {\n  vec4 oPos, oD0, oD1, oT0, oT1, oT2, oT3; float oFog; vec4 pos0;\n";
    for (uint32_t p = 0; p < f.passes; p++) {
        const LoopShape& loop = f.p[p].loop;
        // Outputs that turned out constant or shared have been noted in stages by now, so what
        // remains here is what the main function has to store.
        uint32_t used = gpu_FoldInterpolated(stages[p]);
        for (uint32_t k = 0; k < (loop.count ? loop.count : 1); k++) {
            s += "  vs_p" + std::to_string(p) + "(" + std::to_string(k) +
                ", oPos, oD0, oD1, oT0, oT1, oT2, oT3, oFog);\n";
            // Only the first pass sets the position; oPos itself is overwritten by the calls that
            // follow.
            if (p == 0)
                s += "  pos0 = oPos;\n";
            for (const ShaderOutput& o : kOutputs) {
                if (!(used & o.bit))
                    continue;
                // Outputs named in the pass's loop get an array element for each set; the others
                // are stored once, from set 0.
                bool perSet = loop.count && (loop.outputs & o.bit);
                if (perSet)
                    s += "  f" + std::to_string(p) + "_" + o.foldName + "[" + std::to_string(k) + "] = " + o.value +
                        ";\n";
                else if (k == 0)
                    s += "  f" + std::to_string(p) + "_" + o.foldName + " = " + o.value + ";\n";
            }
        }
    }
    s += "  gl_Position = pos0; v_eyez = pos0.w;\n";
    s += positionTail(m);
    return s;
}

// Tells whether the sets of the constant loop can be drawn by one program in place of count draws.
// The shader, the blend and depth states and the number of interpolants must all allow it, and a
// loop of fewer than two sets gains nothing.
bool gpu_internal::loopFits(GpuDevice::Impl* m)
{
    const VertexShader* v = currentVs(m);
    if (!m->gl || !v || !v->hasCode || m->loop.count < 2)
        return false;
    // One program adds what the draws would add one-one, only where the draws
    // could not tell each other apart: no stencil, and no depth test that the
    // first draw's depth writes would close to the next.
    const uint32_t* rs = m->rs;
    if (!rs[GPU_RS_ALPHABLENDENABLE] || rs[GPU_RS_SRCBLEND] != GPU_BLEND_ONE || rs[GPU_RS_DESTBLEND] != GPU_BLEND_ONE ||
        rs[GPU_RS_BLENDOP] != GPU_BLENDOP_ADD)
        return false;
    if (rs[GPU_RS_STENCILENABLE] && m->depthStencilBits)
        return false;
    // The sets lie at the same depth. After the first has written it, LESS, GREATER and NOTEQUAL
    // would turn the next one away, while comparisons that accept equal depth let it through.
    if (rs[GPU_RS_ZENABLE] != GPU_ZB_FALSE && rs[GPU_RS_ZWRITEENABLE]) {
        uint32_t f = rs[GPU_RS_ZFUNC];
        if (f == GPU_CMP_LESS || f == GPU_CMP_GREATER || f == GPU_CMP_NOTEQUAL)
            return false;
    }
    Programs* p = programsOf(m);
    if (!p->maxVaryings) {
        GLint out = 0, in = 0;
        glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &out);
        glGetIntegerv(GL_MAX_FRAGMENT_INPUT_COMPONENTS, &in);
        // The lower limit of the two stages counts, in components, four to a vec4. At least 1 is
        // kept because 0 means not asked yet.
        p->maxVaryings = std::max(1, std::min(out, in) / 4);
    }
    // There are seven outputs: those in the mask take a slot for each set, the rest one slot. Two
    // outputs over four sets need 2 * 4 + 5 + 1 = 14.
    int each = __builtin_popcount(m->loop.outputs & 127);
    // A float takes a slot of its own; the eye depth is always there.
    int slots = each * int(m->loop.count) + (7 - each) + 1;
    return slots <= p->maxVaryings;
}

// Builds the program the current state would draw with and lets GL judge it. Without GL there is
// nothing to ask, and the answer is OK.
GpuResult gpu_internal::validateProgrammable(GpuDevice::Impl* m)
{
    if (!m->gl)
        return GPU_OK;
    GpuShaderKey k;
    buildKey(m, &k);
    GLuint prog = programFor(m, k);
    m->keyDirty = true; // the draw picks its program again
    if (!prog)
        return GPU_ERR_INVALIDCALL;
    uploadProgramConstants(m);
    glValidateProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_VALIDATE_STATUS, &ok);
    return ok ? GPU_OK : GPU_ERR_INVALIDCALL;
}

// With glAlive false the context is gone and its objects with it, so only the memory is freed.
// progs is set to null at the end, which makes a second call harmless and lets programsOf start
// afresh.
void gpu_internal::destroyPrograms(GpuDevice::Impl* m, bool glAlive)
{
    Programs* p = m->progs;
    if (!p)
        return;
    if (glAlive) {
        for (auto& kv : p->programs)
            if (kv.second)
                glDeleteProgram(kv.second);
        for (auto& kv : p->vs)
            if (kv.second.shader)
                glDeleteShader(kv.second.shader);
        for (auto& kv : p->ps)
            for (auto& s : kv.second->shaders)
                if (s.second)
                    glDeleteShader(s.second);
        if (p->vsUbo)
            glDeleteBuffers(1, &p->vsUbo);
        if (p->psUbo)
            glDeleteBuffers(1, &p->psUbo);
        if (p->loopUbo)
            glDeleteBuffers(1, &p->loopUbo);
    }
    delete p;
    m->progs = nullptr;
}
