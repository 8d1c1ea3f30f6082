#pragma once
// Internal to platform/gpu: the fixed-function state key and the GLSL made from it.
#include <cstdint>
#include <cstring>
#include <string>

struct GpuShaderKey {
    // w[0] vertex: bit0 rhw, bit1 lighting, bit2 normal, bits3-5 blend weights,
    //   bit6 specular enable, bit7 local viewer, bit8 normalize, bits9-16 material
    //   sources (4 x 2), bits17-18 vertex fog mode, bit19 range fog, bit20 has diffuse,
    //   bit21 has specular, bit22 GL depth range -1..1 (no clip control), bit23 y negated
    // w[1] fragment: bits0-2 active stages, bit3 alpha test, bit4 specular add,
    //   bit5 fog on, bits6-7 table fog mode
    // w[2..5] per stage texcoords: bits0-2 set, bits3-4 gen, bits5-7 ttff count,
    //   bit8 projected, bits9-11 input size (0 none), bits12-13 texture kind
    // w[6..13] per stage: colour op/args, alpha op/args
    // w[14] result-to-temp bits (stage n = bit n)
    uint32_t w[16];
    bool operator==(const GpuShaderKey& o) const { return std::memcmp(w, o.w, sizeof w) == 0; }
};

struct GpuShaderKeyHash {
    size_t operator()(const GpuShaderKey& k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : k.w) {
            h ^= v;
            h *= 1099511628211ull;
        }
        return size_t(h);
    }
};

// Packs one stage's colour (or alpha) operation: op 5 bits, arg1, arg2, arg0 7 bits each.
inline uint32_t gpu_PackStageOp(uint32_t op, uint32_t a1, uint32_t a2, uint32_t a0)
{
    return (op & 31) | ((a1 & 127) << 5) | ((a2 & 127) << 12) | ((a0 & 127) << 19);
}

void gpu_BuildShaderSource(const GpuShaderKey& key, std::string* vs, std::string* fs);
// The uniform block "Fixed" of the generated programs, for shaders linked with them.
const char* gpu_FixedUniformBlock();
// The fragment stage's block "FixedFrag" (texture factor, fog colour, fog, alpha function in u_counts.y).
const char* gpu_FixedFragmentBlock();
// Fog and alpha test of the fragment word (key w[1]) on the GLSL variable cur.
void gpu_AppendFragmentTail(uint32_t fragmentWord, std::string* s);
// The same with the fog value from fogExpr; with passVar the alpha test sets
// that bool instead of discarding.
void gpu_AppendFragmentTailTo(uint32_t fragmentWord, std::string* s, const char* fogExpr, const char* passVar);

// Constant loops (GpuDevice::SetConstantLoop): the interpolants of `count`
// sets ("in" or "out"; the GPU_LOOP_* bits of outputs come one a set, as
// lv_<name>[k], the rest once, as v_<name>); the fragment main that calls
// fn(diffuse, specular, tc0-tc3, fog, out pass) for each set and adds what
// passes; and the fixed-function stages of the key so looped.
void gpu_AppendLoopInterpolants(uint32_t count, uint32_t outputs, const char* qualifier, std::string* s);
void gpu_AppendLoopSum(uint32_t count, uint32_t outputs, const char* fn, std::string* s);
void gpu_BuildLoopFragmentSource(const GpuShaderKey& key, uint32_t count, uint32_t outputs, std::string* fs);

// Pass groups (GpuDevice::BeginPassGroup): one pass of a folded draw, its
// fixed-function fragment half, its constant loop and how it blends onto the
// passes before (a GLSL expression of src and dst; unused for the first).
// Colours the pass's vertex shader sets from its constants alone (GPU_LOOP_D0,
// D1 in `constant`) are read by the fragment stage from constants, one
// expression a set, instead of being interpolated.
struct GpuFoldStage {
    GpuShaderKey key;
    uint32_t loopCount, loopOutputs;
    std::string blend;
    uint32_t constant;
    std::string constValue[2][8]; // one a set (GPU_LOOP_MAX)
    // D0, D1, T0-T3 read from an earlier pass's interpolant of the same value, by name; "" its own.
    std::string shared[6];
};
// The GPU_LOOP_* outputs a pass's fragment half reads, and those of them interpolated.
uint32_t gpu_FoldOutputs(const GpuShaderKey& key);
uint32_t gpu_FoldInterpolated(const GpuFoldStage& stage);
// The interpolant slots a folded program takes (a float takes one of its own).
uint32_t gpu_FoldSlots(const GpuFoldStage* passes, uint32_t count);
// The interpolants of every pass, f<pass>_<name>, arrays for a loop's outputs, and v_eyez.
void gpu_AppendFoldInterpolants(const GpuFoldStage* passes, uint32_t count, const char* qualifier, std::string* s);
// The fragment stage: each pass's stages on texture units pass x 4 + stage, its
// fog from its own entry of the block FoldFragBlock, blended onto the last. The
// constant colours name the registers they read as fk[i] of the block FoldConst
// of constSlots entries (none: no block).
void gpu_BuildFoldFragmentSource(const GpuFoldStage* passes, uint32_t count, uint32_t constSlots, std::string* fs);
