// GLSL for the fixed-function pipeline, generated from a state key.
#include "platform/gpu/gpu_shader.h"
#include "platform/gpu/gpu.h"
#include <cstdarg>
#include <cstdio>

namespace {

// Turns the bit fields of a GpuShaderKey into GLSL 3.30 text; nothing here calls GL. A plain
// program is a vertex and a fragment stage built from one key, so their interpolants agree. The
// loop and fold builders write a fragment stage alone and put the same stage, fog and alpha test
// text into functions, called for each set or pass. That text works on the variables cur, dif and
// spe and on names such as u_fog, which macros point at the right block. A vertex stage linked to
// a loop or fold has to declare the same interpolants as outputs.
const char* kUniformBlock = "layout(std140) uniform Fixed {\n"
                            "  mat4 u_world[4]; mat4 u_view; mat4 u_proj; mat4 u_texm[8]; mat4 u_normalMat;\n"
                            "  vec4 u_matDiffuse, u_matAmbient, u_matSpecular, u_matEmissive, u_matPower;\n"
                            "  vec4 u_ambient;\n"
                            "  vec4 u_lDiffuse[8]; vec4 u_lSpecular[8]; vec4 u_lAmbient[8];\n"
                            "  vec4 u_lPos[8]; vec4 u_lDir[8]; vec4 u_lAtt[8]; vec4 u_lSpot[8];\n"
                            "  vec4 u_tfactor; vec4 u_fogColor; vec4 u_fog; vec4 u_vp; vec4 u_depth;\n"
                            "  ivec4 u_counts;\n"
                            "};\n";

// What the fragment stage reads, in a block of its own: the rasteriser copies a
// fragment stage's blocks into every draw's state when they change, and the
// vertex block changes at nearly every draw (its world matrix).
// Its members are named apart from the vertex block's (one name space per program).
const char* kFragmentBlock = "layout(std140) uniform FixedFrag {\n"
                             "  vec4 uf_tfactor; vec4 uf_fogColor; vec4 uf_fog; ivec4 uf_counts;\n"
                             "};\n"
                             "#define u_tfactor uf_tfactor\n#define u_fogColor uf_fogColor\n"
                             "#define u_fog uf_fog\n#define u_counts uf_counts\n";

// The attribute has the compiler check the arguments against the format string.
std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer: vsnprintf cuts a result longer than 511 characters and reports
// nothing here. Long or nested expressions are better joined with +, as appendStages does with its
// operations.
std::string fmt(const char* f, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, f);
    vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

// Material colour source: 0 material, 1 vertex diffuse, 2 vertex specular.
std::string matSource(uint32_t src, bool hasDiff, bool hasSpec, const char* material)
{
    // A colour the vertex does not carry falls back to the material: src 1 without hasDiff gives
    // the material name. The result is a bare identifier, so callers can append .rgb or .a.
    if (src == 1 && hasDiff)
        return "a_diffuse";
    if (src == 2 && hasSpec)
        return "a_specular";
    return material;
}

// Replaces s with the vertex stage, in the order GLSL needs: declarations, position and normal,
// colours and fog, then the texture coordinates, which may read P and N, and last the corrections
// to gl_Position. Both the rhw branch and the transformed one must define P, N and the same
// outputs, since the code after them does not ask which one ran.
void buildVertex(const GpuShaderKey& k, std::string& s)
{
    uint32_t v = k.w[0];
    bool rhw = v & 1, lighting = v & 2, normal = v & 4, specEnable = v & 64, local = v & 128;
    bool normalize = v & 256, hasDiff = v & (1u << 20), hasSpec = v & (1u << 21);
    bool flip = v & (1u << 22);
    uint32_t blend = (v >> 3) & 7, fogMode = (v >> 17) & 3;
    bool range = v & (1u << 19);
    // The count sits in the fragment word so that both stages read one value. It must not exceed
    // 4: a fifth stage would take its coordinate bits from w[6], which is a colour operation.
    uint32_t stages = k.w[1] & 7;

    s = "#version 330 core\n";
    s += kUniformBlock;
    // The locations are fixed in the text, so vertex attributes must be set up with these numbers.
    // The colours are declared even when the key says the vertex has none, because the unlit and
    // fog code reads them regardless.
    s += "layout(location=0) in vec4 a_pos;\nlayout(location=1) in vec4 a_blend;\n"
         "layout(location=2) in vec3 a_normal;\nlayout(location=4) in vec4 a_diffuse;\n"
         "layout(location=5) in vec4 a_specular;\n";
    for (int i = 0; i < 8; i++)
        s += fmt("layout(location=%d) in vec4 a_tex%d;\n", 6 + i, i);
    s += "out vec4 v_diffuse; out vec4 v_specular; out float v_fog; out float v_eyez;\n";
    // buildFragment declares its inputs from the same count.
    for (uint32_t i = 0; i < stages; i++)
        s += fmt("out vec4 v_tc%u;\n", i);
    s += "void main() {\n";
    // a_pos.w holds 1/w. Multiplying by w undoes the divide the GPU makes later and keeps
    // interpolation perspective correct; a zero counts as w = 1. With a viewport at 0, 640 wide,
    // and u_depth.w = 0, x = 0 gives 0.5 * 2 / 640 - 1 = -0.9984, the centre of the first pixel. P
    // and N are placeholders here.
    if (rhw) {
        // Screen pixels with centres at integers: GL centres sit half a pixel further on.
        // Lines move on by u_depth.w (an eighth) so that no end lies on a diamond's corner.
        s += "  float w = (a_pos.w != 0.0) ? 1.0 / a_pos.w : 1.0;\n"
             "  vec2 ndc = vec2((a_pos.x - u_vp.x + 0.5 + u_depth.w) * 2.0 / u_vp.z - 1.0,\n"
             "                  1.0 - (a_pos.y - u_vp.y + 0.5 + u_depth.w) * 2.0 / u_vp.w);\n"
             "  float z = (a_pos.z - u_depth.x) * u_depth.z;\n"
             "  gl_Position = vec4(ndc * w, z * w, w);\n"
             "  vec3 P = vec3(0.0); vec3 N = vec3(0.0, 0.0, -1.0);\n"
             "  v_eyez = w;\n"
             "  v_diffuse = a_diffuse; v_specular = a_specular; v_fog = a_specular.a;\n";
    } else {
        s += "  vec4 mp = vec4(a_pos.xyz, 1.0);\n";
        if (blend == 0) {
            s += "  vec4 wp = u_world[0] * mp;\n";
        } else {
            // Weights for the first matrices; the last takes what is left.
            s += "  float rest = 1.0; vec4 wp = vec4(0.0);\n";
            // With blend 2, matrices 0 and 1 take a_blend[0] and a_blend[1], and matrix 2 takes 1
            // minus both. Counts above 3 are held to three weights and matrix 3, since u_world has
            // four entries.
            for (uint32_t i = 0; i < blend && i < 3; i++)
                s += fmt("  wp += a_blend[%u] * (u_world[%u] * mp); rest -= a_blend[%u];\n", i, i, i);
            s += fmt("  wp += rest * (u_world[%u] * mp);\n", blend < 3 ? blend : 3);
        }
        // The same half pixel shift as in the rhw branch: clip space is 2 wide, so 1 / u_vp.z is
        // half a pixel. It is scaled by w so that it survives the perspective divide.
        s += "  vec4 ep = u_view * wp;\n  vec3 P = ep.xyz;\n  gl_Position = u_proj * ep;\n"
             "  gl_Position.x += gl_Position.w / u_vp.z;\n"
             "  gl_Position.y -= gl_Position.w / u_vp.w;\n"
             "  v_eyez = ep.z;\n";
        if (normal) {
            s += "  vec3 N = mat3(u_normalMat) * a_normal;\n";
            // GLSL leaves normalize of a zero vector undefined, hence the length test.
            if (normalize)
                s += "  if (dot(N, N) > 0.0) N = normalize(N);\n";
        } else {
            // A zero normal makes each dot product with it zero, so lights then add only their
            // ambient part.
            s += "  vec3 N = vec3(0.0);\n";
        }
        if (lighting) {
            // Four two-bit selectors follow each other from bit 9, in the order diffuse, specular,
            // ambient, emissive.
            std::string dsrc = matSource((v >> 9) & 3, hasDiff, hasSpec, "u_matDiffuse");
            std::string ssrc = matSource((v >> 11) & 3, hasDiff, hasSpec, "u_matSpecular");
            std::string asrc = matSource((v >> 13) & 3, hasDiff, hasSpec, "u_matAmbient");
            std::string esrc = matSource((v >> 15) & 3, hasDiff, hasSpec, "u_matEmissive");
            // The spare w components carry scalars: u_lPos.w the light type, u_lDir.w the range,
            // u_lAtt.w the spot exponent. Type 3 is directional and has no falloff; type 2 adds a
            // cone to the point light path. A light out of range is skipped whole, its ambient
            // included. Attenuation (1, 0, 0.25) at distance 2 gives q = 2 and att = 0.5. In a
            // cone with cosines 0.9 and 0.7, rho = 0.8 lies halfway, so att is multiplied by 0.5
            // to the exponent.
            s += "  vec3 amb = u_ambient.rgb; vec3 dif = vec3(0.0); vec3 spc = vec3(0.0);\n"
                 "  for (int i = 0; i < u_counts.x; i++) {\n"
                 "    int type = int(u_lPos[i].w); vec3 L; float att = 1.0;\n"
                 "    if (type == 3) { L = -u_lDir[i].xyz; }\n"
                 "    else {\n"
                 "      vec3 d = u_lPos[i].xyz - P; float dist = length(d);\n"
                 "      if (dist > u_lDir[i].w) continue;\n"
                 "      L = d / max(dist, 1e-6);\n"
                 "      float q = u_lAtt[i].x + u_lAtt[i].y * dist + u_lAtt[i].z * dist * dist;\n"
                 "      att = q > 0.0 ? 1.0 / q : 1.0;\n"
                 "      if (type == 2) {\n"
                 "        float rho = dot(-u_lDir[i].xyz, L);\n"
                 "        if (rho <= u_lSpot[i].y) att = 0.0;\n"
                 "        else if (rho < u_lSpot[i].x)\n"
                 "          att *= pow((rho - u_lSpot[i].y) / max(u_lSpot[i].x - u_lSpot[i].y, 1e-6), u_lAtt[i].w);\n"
                 "      }\n"
                 "    }\n"
                 "    amb += u_lAmbient[i].rgb * att;\n"
                 "    float nl = max(dot(N, L), 0.0);\n"
                 "    dif += u_lDiffuse[i].rgb * nl * att;\n";
            // Still inside the GLSL light loop, whose nl and L it uses. Highlights come from the
            // half vector between L and V; the nl test keeps them off surfaces facing away from
            // the light. Without the local viewer, V is one fixed direction, which saves a
            // normalize per light.
            if (specEnable) {
                s += local ? "    vec3 V = normalize(-P);\n" : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
                s += "    if (nl > 0.0) spc += u_lSpecular[i].rgb * pow(max(dot(N, normalize(L + V)), 0.0), "
                     "u_matPower.x) * att;\n";
            }
            s += "  }\n";
            // Alpha comes from the diffuse source alone; the lights change only the colour.
            s += "  v_diffuse = vec4(clamp(" + esrc + ".rgb + " + asrc + ".rgb * amb + " + dsrc +
                ".rgb * dif, 0.0, 1.0), " + dsrc + ".a);\n";
            s += "  v_specular = vec4(clamp(" + ssrc + ".rgb * spc, 0.0, 1.0), a_specular.a);\n";
        } else {
            s += "  v_diffuse = a_diffuse; v_specular = a_specular;\n";
        }
        // For P = (3, 0, 4) range fog measures 5, plain fog 4.
        const char* dist = range ? "length(P)" : "P.z";
        // v_fog is the share of the colour that remains: 1 is clear, 0 is all fog. Linear fog from
        // 10 to 20 gives 0.5 at 15 and more than 1 nearer than 10; the fragment tail clamps it.
        switch (fogMode) {
        case GPU_FOG_LINEAR:
            s += fmt("  v_fog = (u_fog.y - %s) / (u_fog.y - u_fog.x);\n", dist);
            break;
        case GPU_FOG_EXP:
            s += fmt("  v_fog = exp(-u_fog.z * %s);\n", dist);
            break;
        case GPU_FOG_EXP2:
            s += fmt("  v_fog = exp(-pow(u_fog.z * %s, 2.0));\n", dist);
            break;
        // Without a vertex fog mode the application's own factor comes in the specular alpha.
        default:
            s += "  v_fog = a_specular.a;\n";
            break;
        }
    }
    for (uint32_t i = 0; i < stages; i++) {
        uint32_t t = k.w[2 + i];
        uint32_t set = t & 7, gen = (t >> 3) & 3, count = (t >> 5) & 7, size = (t >> 9) & 7;
        // Generated coordinates need the eye space P and N, so rhw vertices use their own set
        // instead. Missing components are filled with a 1 right after the last one given: (u, v)
        // becomes (u, v, 1, 0), which makes the third column of the texture matrix a translation
        // for 2D coordinates.
        std::string in;
        if (!rhw && gen == 1)
            in = "vec4(N, 1.0)";
        else if (!rhw && gen == 2)
            in = "vec4(P, 1.0)";
        else if (!rhw && gen == 3)
            in = "vec4(reflect(normalize(P), N), 1.0)";
        else if (size == 1)
            in = fmt("vec4(a_tex%u.x, 1.0, 0.0, 0.0)", set);
        else if (size == 2)
            in = fmt("vec4(a_tex%u.xy, 1.0, 0.0)", set);
        else if (size == 3)
            in = fmt("vec4(a_tex%u.xyz, 1.0)", set);
        else if (size == 4)
            in = fmt("a_tex%u", set);
        else
            in = "vec4(0.0, 0.0, 0.0, 1.0)";
        // Here count only turns the matrix on; its value matters in appendStages, where it picks
        // the divisor for projected reads.
        if (!rhw && count)
            s += fmt("  v_tc%u = u_texm[%u] * %s;\n", i, i, in.c_str());
        else
            s += fmt("  v_tc%u = %s;\n", i, in.c_str());
    }
    // Has to come after the half pixel shift, so that the shift is mirrored along with the
    // picture.
    if (v & (1u << 23))
        s += "  gl_Position.y = -gl_Position.y;\n";
    // Maps depth 0..1 to -1..1 after the divide: with w = 1, z = 0 becomes -1, 0.5 becomes 0 and 1
    // stays 1.
    if (flip)
        s += "  gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n";
    s += "}\n";
}

// The low four bits pick the source, then the flags wrap it. A complemented, alpha replicated
// texture argument at stage 1 gives (vec4(1.0) - vec4(t1.a)). The outer parentheses matter, since
// opExpr appends .a to arguments and multiplies them.
std::string argExpr(uint32_t a, uint32_t stage)
{
    std::string base;
    switch (a & 0xF) {
    case GPU_TA_DIFFUSE:
        base = "dif";
        break;
    case GPU_TA_CURRENT:
        // The first stage has no result before it, so current means the diffuse colour, the value
        // cur starts with.
        base = stage == 0 ? "dif" : "cur";
        break;
    case GPU_TA_TEXTURE:
        base = fmt("t%u", stage);
        break;
    case GPU_TA_TFACTOR:
        base = "u_tfactor";
        break;
    case GPU_TA_SPECULAR:
        base = "spe";
        break;
    case GPU_TA_TEMP:
        base = "tmp";
        break;
    default:
        base = "dif";
        break;
    }
    if (a & GPU_TA_ALPHAREPLICATE)
        base = "vec4(" + base + ".a)";
    if (a & GPU_TA_COMPLEMENT)
        base = "(vec4(1.0) - " + base + ")";
    return base;
}

// The value of one operation as a vec4; colour takes .rgb, alpha takes .a.
std::string opExpr(uint32_t op, const std::string& a1, const std::string& a2, const std::string& a0, uint32_t stage)
{
    // Names the sample that appendStages declared for this stage, whatever sampler unit it came
    // from.
    std::string tex = fmt("t%u", stage);
    switch (op) {
    case GPU_TOP_SELECTARG1:
        return a1;
    case GPU_TOP_SELECTARG2:
        return a2;
    case GPU_TOP_MODULATE:
        return "(" + a1 + " * " + a2 + ")";
    case GPU_TOP_MODULATE2X:
        return "(" + a1 + " * " + a2 + " * 2.0)";
    case GPU_TOP_MODULATE4X:
        return "(" + a1 + " * " + a2 + " * 4.0)";
    case GPU_TOP_ADD:
        return "(" + a1 + " + " + a2 + ")";
    // Subtracting a half treats the arguments as signed around 0.5: 0.75 + 0.25 - 0.5 = 0.5.
    case GPU_TOP_ADDSIGNED:
        return "(" + a1 + " + " + a2 + " - vec4(0.5))";
    case GPU_TOP_ADDSIGNED2X:
        return "((" + a1 + " + " + a2 + " - vec4(0.5)) * 2.0)";
    case GPU_TOP_SUBTRACT:
        return "(" + a1 + " - " + a2 + ")";
    // For inputs in 0..1 the result stays in 0..1: 0.5 and 0.5 give 0.75.
    case GPU_TOP_ADDSMOOTH:
        return "(" + a1 + " + " + a2 + " - " + a1 + " * " + a2 + ")";
    // GLSL's mix weights its second value by the third, so a2 goes first and a1 gets the alpha as
    // its share.
    case GPU_TOP_BLENDDIFFUSEALPHA:
        return "mix(" + a2 + ", " + a1 + ", dif.a)";
    case GPU_TOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case GPU_TOP_BLENDFACTORALPHA:
        return "mix(" + a2 + ", " + a1 + ", u_tfactor.a)";
    // a1 is taken as already multiplied by its alpha, so only a2 is scaled.
    case GPU_TOP_BLENDTEXTUREALPHAPM:
        return "(" + a1 + " + " + a2 + " * (1.0 - " + tex + ".a))";
    case GPU_TOP_BLENDCURRENTALPHA:
        return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case GPU_TOP_PREMODULATE:
        return a1;
    case GPU_TOP_MODULATEALPHA_ADDCOLOR:
        return "(" + a1 + " + " + a1 + ".a * " + a2 + ")";
    case GPU_TOP_MODULATECOLOR_ADDALPHA:
        return "(" + a1 + " * " + a2 + " + " + a1 + ".a)";
    case GPU_TOP_MODULATEINVALPHA_ADDCOLOR:
        return "(" + a1 + " + (1.0 - " + a1 + ".a) * " + a2 + ")";
    case GPU_TOP_MODULATEINVCOLOR_ADDALPHA:
        return "((vec4(1.0) - " + a1 + ") * " + a2 + " + " + a1 + ".a)";
    // Both colours are unpacked from 0..1 to -1..1 first: (0.5, 0.5, 1) stands for the vector (0,
    // 0, 1), and its product with itself is 1.
    case GPU_TOP_DOTPRODUCT3:
        return "vec4(clamp(dot((" + a1 + ".rgb - 0.5) * 2.0, (" + a2 + ".rgb - 0.5) * 2.0), 0.0, 1.0))";
    case GPU_TOP_MULTIPLYADD:
        return "(" + a0 + " + " + a1 + " * " + a2 + ")";
    case GPU_TOP_LERP:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
        return "cur";
    }
}

// The texture reads and stage operations of the key on dif, spe and the
// coordinates tc0..tc3 (named by tcPrefix), leaving the result in cur.
void appendStages(const GpuShaderKey& k, const char* tcPrefix, std::string& s, uint32_t unitBase = 0)
{
    // The text declares cur and tmp in the caller's GLSL scope and expects dif and spe to exist
    // there.
    uint32_t f = k.w[1];
    uint32_t stages = f & 7;
    bool specAdd = f & 16;
    // Starting from dif means that a key with no stages outputs the diffuse colour.
    s += "  vec4 cur = dif; vec4 tmp = vec4(0.0);\n";
    // The reads come before the operations and outside their braces, so each t<i> is in scope for
    // them.
    for (uint32_t i = 0; i < stages; i++) {
        uint32_t t = k.w[2 + i];
        uint32_t kind = (t >> 12) & 3, count = (t >> 5) & 7;
        bool proj = t & 256;
        std::string tc = fmt("%s%u", tcPrefix, i);
        // The divisor is the last component the transform yields: count 3 with prefix v_tc gives
        // (v_tc0 / v_tc0.z). With a count below 2 the coordinate is left undivided.
        if (proj && count >= 2) {
            const char* comp = count == 2 ? "y" : count == 3 ? "z" : "w";
            tc = fmt("(%s%u / %s%u.%s)", tcPrefix, i, tcPrefix, i, comp);
        }
        // unitBase moves only the sampler name: base 8 at stage 1 reads s_tex9 into t1.
        if (kind == 1)
            s += fmt("  vec4 t%u = texture(s_tex%u, %s.xy);\n", i, unitBase + i, tc.c_str());
        else if (kind == 2 || kind == 3)
            s += fmt("  vec4 t%u = texture(s_tex%u, %s.xyz);\n", i, unitBase + i, tc.c_str());
        else
            s += fmt("  vec4 t%u = vec4(1.0);\n", i); // no texture bound reads as white
    }
    for (uint32_t i = 0; i < stages; i++) {
        // The shifts must match gpu_PackStageOp. Words go in pairs, so stage 3 uses w[12] for
        // colour and w[13] for alpha.
        uint32_t c = k.w[6 + i * 2], a = k.w[7 + i * 2];
        uint32_t cop = c & 31, aop = a & 31;
        std::string c1 = argExpr((c >> 5) & 127, i), c2 = argExpr((c >> 12) & 127, i), c0 = argExpr((c >> 19) & 127, i);
        std::string a1 = argExpr((a >> 5) & 127, i), a2 = argExpr((a >> 12) & 127, i), a0 = argExpr((a >> 19) & 127, i);
        std::string dst = (k.w[14] >> i) & 1 ? "tmp" : "cur";
        // A GLSL block for each stage lets the names r, rc and ra repeat.
        s += "  {\n";
        if (cop == GPU_TOP_DOTPRODUCT3) {
            // The dot product goes to all four channels; the alpha operation is ignored.
            s += "    vec4 r = " + opExpr(cop, c1, c2, c0, i) + ";\n";
        } else {
            s += "    vec3 rc = (" + opExpr(cop, c1, c2, c0, i) + ").rgb;\n";
            // A disabled alpha operation carries on cur.a, even when the stage writes to tmp.
            if (aop == GPU_TOP_DISABLE || aop == 0)
                s += "    float ra = cur.a;\n";
            else
                s += "    float ra = (" + opExpr(aop, a1, a2, a0, i) + ").a;\n";
            s += "    vec4 r = vec4(rc, ra);\n";
        }
        // Assigned once r is complete, so colour and alpha both see the old cur. The clamp keeps
        // stages in 0..1: doubling 0.8 * 0.8 gives 1.28, and the next stage sees 1.
        s += "    " + dst + " = clamp(r, 0.0, 1.0);\n  }\n";
    }
    // Added after the last stage, and before fog, which the callers append afterwards.
    if (specAdd)
        s += "  cur.rgb = clamp(cur.rgb + spe.rgb, 0.0, 1.0);\n";
}

// The kinds must agree with the reads in appendStages; a stage of kind 0 gets no sampler, as it
// reads constant white. Units start at 0 here, so fold programs, which offset them by pass,
// declare their own.
void samplerLines(const GpuShaderKey& k, std::string& s)
{
    uint32_t stages = k.w[1] & 7;
    for (uint32_t i = 0; i < stages; i++) {
        uint32_t kind = (k.w[2 + i] >> 12) & 3;
        if (kind == 2)
            s += fmt("uniform samplerCube s_tex%u;\n", i);
        else if (kind == 3)
            s += fmt("uniform sampler3D s_tex%u;\n", i);
        else if (kind == 1)
            s += fmt("uniform sampler2D s_tex%u;\n", i);
    }
}

void buildFragment(const GpuShaderKey& k, std::string& s)
{
    uint32_t f = k.w[1];
    uint32_t stages = f & 7;
    s = "#version 330 core\n";
    s += kFragmentBlock;
    s += "in vec4 v_diffuse; in vec4 v_specular; in float v_fog; in float v_eyez;\n";
    for (uint32_t i = 0; i < stages; i++)
        s += fmt("in vec4 v_tc%u;\n", i);
    samplerLines(k, s);
    s += "out vec4 o_color;\n";
    s += "void main() {\n  vec4 dif = v_diffuse; vec4 spe = v_specular;\n";
    // Declares cur, which the tail then fogs and tests before it is written out.
    appendStages(k, "v_tc", s);
    gpu_AppendFragmentTail(f, &s);
    s += "  o_color = cur;\n}\n";
}

// The names of the loop's interpolants, shared or one a set.
struct LoopInput {
    uint32_t bit;
    const char* type;
    // Follows lv_ for an input that comes one a set and v_ for a shared one.
    const char* name;
};
// The order is also the argument order of the function gpu_AppendLoopSum calls, so it must match
// the parameters of fx_set.
const LoopInput kLoopInputs[] = {
    {GPU_LOOP_D0, "vec4", "diffuse"},  {GPU_LOOP_D1, "vec4", "specular"}, {GPU_LOOP_T0, "vec4", "tc0"},
    {GPU_LOOP_T0 << 1, "vec4", "tc1"}, {GPU_LOOP_T0 << 2, "vec4", "tc2"}, {GPU_LOOP_T0 << 3, "vec4", "tc3"},
    {GPU_LOOP_FOG, "float", "fog"},
};

// With the diffuse bit in outputs, set 2 reads lv_diffuse[2]; without it, each set reads
// v_diffuse.
std::string loopInput(const LoopInput& in, uint32_t outputs, uint32_t k)
{
    return (outputs & in.bit) ? fmt("lv_%s[%u]", in.name, k) : fmt("v_%s", in.name);
}

} // namespace

// Declares every input of the table whether or not a stage uses it, because the summing main
// passes them all. The eye depth stands apart: the fog code reads it by name, not as an argument.
void gpu_AppendLoopInterpolants(uint32_t count, uint32_t outputs, const char* qualifier, std::string* s)
{
    for (const LoopInput& in : kLoopInputs) {
        if (outputs & in.bit)
            *s += fmt("%s %s lv_%s[%u];\n", qualifier, in.type, in.name, count);
        else
            *s += fmt("%s %s v_%s;\n", qualifier, in.type, in.name);
    }
    *s += fmt("%s float v_eyez;\n", qualifier);
}

void gpu_AppendLoopSum(uint32_t count, uint32_t outputs, const char* fn, std::string* s)
{
    // Each set rounds to the target's steps before it is added, as the
    // blender would store it after each of the single draws.
    *s += "void main() {\n  vec4 acc = vec4(0.0); bool any = false; bool pass;\n";
    // Each set calls fn in its own block. A result of 0.25 becomes floor(64.25) / 255 = 64 / 255
    // before it is added. Only when no set passes is the fragment discarded, so one failing set
    // does not remove the others.
    for (uint32_t k = 0; k < count; k++) {
        std::string args;
        for (const LoopInput& in : kLoopInputs)
            args += loopInput(in, outputs, k) + ", ";
        *s += fmt("  { vec4 r = %s(%spass);\n", fn, args.c_str());
        *s += "    if (pass) { acc += floor(clamp(r, 0.0, 1.0) * 255.0 + 0.5) / 255.0; any = true; } }\n";
    }
    *s += "  if (!any) discard;\n  o_color = acc;\n}\n";
}

void gpu_BuildLoopFragmentSource(const GpuShaderKey& key, uint32_t count, uint32_t outputs, std::string* fs)
{
    std::string& s = *fs;
    s = "#version 330 core\n";
    s += kFragmentBlock;
    gpu_AppendLoopInterpolants(count, outputs, "in", &s);
    samplerLines(key, s);
    s += "out vec4 o_color;\n";
    // The parameters take the names appendStages works on. fx_pass avoids a clash with the local
    // pass that the alpha test declares.
    s += "vec4 fx_set(vec4 dif, vec4 spe, vec4 fx_tc0, vec4 fx_tc1, vec4 fx_tc2, vec4 fx_tc3, float fogv, out bool "
         "fx_pass) {\n";
    appendStages(key, "fx_tc", s);
    // Reports the alpha test through fx_pass, since a discard here would drop the remaining sets
    // too. It is set to true when the test is off, so the caller never reads an undefined value.
    gpu_AppendFragmentTailTo(key.w[1], &s, "fogv", "fx_pass");
    s += "  return cur;\n}\n";
    gpu_AppendLoopSum(count, outputs, "fx_set", &s);
}

// ---- pass groups ----

namespace {

// The interpolants of a folded pass, by the loop's output bits; the eye depth is shared.
const struct {
    uint32_t bit;
    // none is the argument passed when the pass does not read the input, so that each fx call can
    // have all seven arguments; a fog of 1.0 means no fog.
    const char *type, *name, *none;
} kFoldInputs[] = {
    {GPU_LOOP_D0, "vec4", "d0", "vec4(1.0)"},       {GPU_LOOP_D1, "vec4", "d1", "vec4(0.0)"},
    {GPU_LOOP_T0, "vec4", "tc0", "vec4(0.0)"},      {GPU_LOOP_T0 << 1, "vec4", "tc1", "vec4(0.0)"},
    {GPU_LOOP_T0 << 2, "vec4", "tc2", "vec4(0.0)"}, {GPU_LOOP_T0 << 3, "vec4", "tc3", "vec4(0.0)"},
    {GPU_LOOP_FOG, "float", "fog", "1.0"},
};

// Picks the GLSL argument by precedence: the default if the pass does not read it, then the
// constant, then another pass's interpolant, then its own. gpu_FoldInterpolated must exclude the
// same cases, or the text would name an undeclared input.
std::string foldInput(uint32_t pass, const GpuFoldStage& st, uint32_t bit, uint32_t set)
{
    for (const auto& in : kFoldInputs) {
        if (in.bit != bit)
            continue;
        if (!(gpu_FoldOutputs(st.key) & bit))
            return in.none;
        // constValue has rows for D0 and D1 only, so constant must hold no other bit.
        if (st.constant & bit)
            return "clamp(" + st.constValue[bit == GPU_LOOP_D0 ? 0 : 1][st.loopCount ? set : 0] + ", 0.0, 1.0)";
        // Index into shared. The shift relies on GPU_LOOP_T0 being bit 2: the next coordinate is
        // then 8, 8 >> 2 = 2, ctz gives 1 and the index is 3. Fog has no entry there.
        int o = bit == GPU_LOOP_D0 ? 0
            : bit == GPU_LOOP_D1   ? 1
            : bit == GPU_LOOP_FOG  ? -1
                                   : 2 + __builtin_ctz(bit >> 2);
        if (o >= 0 && !st.shared[o].empty())
            return st.shared[o];
        // Pass 1 with a looped diffuse colour reads f1_d0[set], otherwise plain f1_d0.
        bool perSet = st.loopCount > 0 && (st.loopOutputs & bit);
        return perSet ? fmt("f%u_%s[%u]", pass, in.name, set) : fmt("f%u_%s", pass, in.name);
    }
    return "vec4(0.0)";
}

} // namespace

uint32_t gpu_FoldOutputs(const GpuShaderKey& key)
{
    uint32_t f = key.w[1], stages = f & 7;
    uint32_t bits = GPU_LOOP_D0 | GPU_LOOP_D1;
    for (uint32_t i = 0; i < stages && i < 4; i++)
        bits |= GPU_LOOP_T0 << i;
    // Table fog is computed from the shared eye depth, so the pass needs a fog value of its own
    // only when the table mode is none.
    if ((f & 32) && ((f >> 6) & 3) == GPU_FOG_NONE)
        bits |= GPU_LOOP_FOG;
    return bits;
}

static_assert(GPU_LOOP_MAX <= 8, "a fold stage keeps a constant colour for each set of a loop");

uint32_t gpu_FoldInterpolated(const GpuFoldStage& stage)
{
    // Constants and shared inputs take no interpolant of their own; the loop clears the bit of
    // each filled entry in the order D0, D1, T0 to T3.
    uint32_t bits = gpu_FoldOutputs(stage.key) & ~stage.constant;
    for (int o = 0; o < 6; o++)
        if (!stage.shared[o].empty())
            bits &= ~(o == 0       ? uint32_t(GPU_LOOP_D0)
                          : o == 1 ? uint32_t(GPU_LOOP_D1)
                                   : uint32_t(GPU_LOOP_T0) << (o - 2));
    return bits;
}

uint32_t gpu_FoldSlots(const GpuFoldStage* passes, uint32_t count)
{
    uint32_t slots = 1; // the eye depth
    for (uint32_t p = 0; p < count; p++) {
        uint32_t out = gpu_FoldInterpolated(passes[p]), sets = passes[p].loopCount ? passes[p].loopCount : 1;
        // A pass with a loop of 3, a looped D0 and unlooped D1 and T0 adds 3 + 1 + 1, so with the
        // eye depth the total is 6.
        for (const auto& in : kFoldInputs)
            if (out & in.bit)
                slots += (passes[p].loopCount && (passes[p].loopOutputs & in.bit)) ? sets : 1;
    }
    return slots;
}

// Declares what gpu_FoldSlots counts, under the names foldInput reads: a looped diffuse colour of
// 3 sets in pass 1 becomes f1_d0[3].
void gpu_AppendFoldInterpolants(const GpuFoldStage* passes, uint32_t count, const char* qualifier, std::string* s)
{
    for (uint32_t p = 0; p < count; p++) {
        uint32_t out = gpu_FoldInterpolated(passes[p]);
        for (const auto& in : kFoldInputs) {
            if (!(out & in.bit))
                continue;
            if (passes[p].loopCount && (passes[p].loopOutputs & in.bit))
                *s += fmt("%s %s f%u_%s[%u];\n", qualifier, in.type, p, in.name, passes[p].loopCount);
            else
                *s += fmt("%s %s f%u_%s;\n", qualifier, in.type, p, in.name);
        }
    }
    *s += fmt("%s float v_eyez;\n", qualifier);
}

// count must be at least 1, since main begins with pass 0. That pass is called for set 0 alone and
// its blend is not read.
void gpu_BuildFoldFragmentSource(const GpuFoldStage* passes, uint32_t count, uint32_t constSlots, std::string* fs)
{
    std::string& s = *fs;
    s = "#version 330 core\n"
        "struct FoldFrag { vec4 tfactor; vec4 fogColor; vec4 fog; ivec4 counts; };\n";
    s += fmt("layout(std140) uniform FoldFragBlock { FoldFrag fxf[%u]; };\n", count);
    // GLSL allows no array of size zero, so without slots the block is left out and no constant
    // colour may name fk.
    if (constSlots)
        s += fmt("layout(std140) uniform FoldConst { vec4 fk[%u]; };\n", constSlots);
    gpu_AppendFoldInterpolants(passes, count, "in", &s);
    for (uint32_t p = 0; p < count; p++) {
        uint32_t stages = passes[p].key.w[1] & 7;
        for (uint32_t i = 0; i < stages && i < 4; i++) {
            uint32_t kind = (passes[p].key.w[2 + i] >> 12) & 3;
            static const char* kType[4] = {nullptr, "sampler2D", "samplerCube", "sampler3D"};
            // Four units are set aside for each pass, so pass 2, stage 1 is s_tex9; the unitBase
            // given to appendStages below has to match.
            if (kind)
                s += fmt("uniform %s s_tex%u;\n", kType[kind], p * 4 + i);
        }
    }
    s += "out vec4 o_color;\n"
         // The target's 8-bit steps, as it stores each pass.
         "vec4 fq(vec4 x) { return floor(clamp(x, 0.0, 1.0) * 255.0 + 0.5) / 255.0; }\n";
    for (uint32_t p = 0; p < count; p++) {
        // Points the usual uniform names at this pass's entry while its function is written. The
        // #undef lines after it are needed before the next pass can define them anew.
        s += fmt("#define u_tfactor fxf[%u].tfactor\n#define u_fogColor fxf[%u].fogColor\n"
                 "#define u_fog fxf[%u].fog\n#define u_counts fxf[%u].counts\n",
                 p, p, p, p);
        s +=
            fmt("vec4 fx%u(vec4 dif, vec4 spe, vec4 fx_tc0, vec4 fx_tc1, vec4 fx_tc2, vec4 fx_tc3, float fogv) {\n", p);
        appendStages(passes[p].key, "fx_tc", s, p * 4);
        // Bit 3, the alpha test, is masked out: its discard would throw away the passes already
        // blended as well.
        gpu_AppendFragmentTailTo(passes[p].key.w[1] & ~8u, &s, "fogv", nullptr);
        s += "  return cur;\n}\n#undef u_tfactor\n#undef u_fogColor\n#undef u_fog\n#undef u_counts\n";
    }
    // Must follow the parameter order of the fx functions.
    static const uint32_t kArgs[7] = {GPU_LOOP_D0,      GPU_LOOP_D1,      GPU_LOOP_T0, GPU_LOOP_T0 << 1,
                                      GPU_LOOP_T0 << 2, GPU_LOOP_T0 << 3, GPU_LOOP_FOG};
    auto call = [&](uint32_t p, uint32_t set) {
        std::string c = fmt("fx%u(", p);
        for (uint32_t a = 0; a < 7; a++)
            c += foldInput(p, passes[p], kArgs[a], set) + (a < 6 ? ", " : ")");
        return c;
    };
    s += "void main() {\n  vec4 dst = fq(" + call(0, 0) + ");\n";
    // The blend text refers to src and dst by name, so both must be in scope here. The sets of a
    // loop are rounded one by one, summed and clamped before blending, and dst is rounded again as
    // a stored pixel would be.
    for (uint32_t p = 1; p < count; p++) {
        s += "  {\n    vec4 src = vec4(0.0);\n";
        for (uint32_t k = 0; k < (passes[p].loopCount ? passes[p].loopCount : 1); k++)
            s += "    src += fq(" + call(p, k) + ");\n";
        s += "    src = clamp(src, 0.0, 1.0);\n    dst = fq(" + passes[p].blend + ");\n  }\n";
    }
    s += "  o_color = dst;\n}\n";
}

const char* gpu_FixedUniformBlock() { return kUniformBlock; }
const char* gpu_FixedFragmentBlock() { return kFragmentBlock; }

void gpu_AppendFragmentTail(uint32_t fragmentWord, std::string* out)
{
    gpu_AppendFragmentTailTo(fragmentWord, out, "v_fog", nullptr);
}

// Fog changes only cur.rgb, so the alpha test that follows sees the alpha the stages left.
void gpu_AppendFragmentTailTo(uint32_t fragmentWord, std::string* out, const char* fogExpr, const char* passVar)
{
    std::string& s = *out;
    bool alphaTest = fragmentWord & 8, fog = fragmentWord & 32;
    uint32_t table = (fragmentWord >> 6) & 3;
    if (fog) {
        // Table fog is worked out per pixel from the eye depth and ignores fogExpr, which serves
        // only when the table mode is none.
        if (table == GPU_FOG_LINEAR)
            s += "  float fogf = (u_fog.y - v_eyez) / (u_fog.y - u_fog.x);\n";
        else if (table == GPU_FOG_EXP)
            s += "  float fogf = exp(-u_fog.z * v_eyez);\n";
        else if (table == GPU_FOG_EXP2)
            s += "  float fogf = exp(-pow(u_fog.z * v_eyez, 2.0));\n";
        else
            s += fmt("  float fogf = %s;\n", fogExpr);
        // A factor of 1 keeps the colour and 0 gives pure fog colour; the clamp also covers vertex
        // fog, which arrives unclamped.
        s += "  cur.rgb = mix(u_fogColor.rgb, cur.rgb, clamp(fogf, 0.0, 1.0));\n";
    }
    if (alphaTest) {
        // Compares whole 8-bit steps, so float noise cannot break equality: alpha 0.25 becomes 64,
        // which against a reference of 64 passes case 7 but fails case 5. Function and reference
        // are uniforms, so changing them needs no new shader.
        s += "  int ai = int(floor(cur.a * 255.0 + 0.5)); int ar = int(u_fog.w);\n"
             "  bool pass;\n"
             "  switch (u_counts.y) {\n"
             "  case 1: pass = false; break;\n"
             "  case 2: pass = ai < ar; break;\n"
             "  case 3: pass = ai == ar; break;\n"
             "  case 4: pass = ai <= ar; break;\n"
             "  case 5: pass = ai > ar; break;\n"
             "  case 6: pass = ai != ar; break;\n"
             "  case 7: pass = ai >= ar; break;\n"
             "  default: pass = true; break;\n"
             "  }\n";
        s += passVar ? fmt("  %s = pass;\n", passVar) : std::string("  if (!pass) discard;\n");
    } else if (passVar) {
        // With the test off the variable must still be written, as the caller reads it.
        s += fmt("  %s = true;\n", passVar);
    }
}

void gpu_BuildShaderSource(const GpuShaderKey& key, std::string* vs, std::string* fs)
{
    buildVertex(key, *vs);
    buildFragment(key, *fs);
}
