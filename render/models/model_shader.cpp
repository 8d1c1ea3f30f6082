// The model shaders: the blocks each vertex shader is joined from, the pixel
// shader texts, and building them on the device.
#include "render/models/model_shader.h"

#include "glib2/device/ghw.h"
#include "render/models/model_internal.h"

#include <cstring>
#include <iterator>
#include <string>

// Assembles the model shaders from text and keeps their device handles in globals that pass tables
// copy from. Three tables, kRigid, kSkinned and kPixel, tie a name to a handle and a text, and
// building, releasing and lookup all walk them. Vertex texts are joined from blocks that pass
// values to each other through shared registers, so the order within a row is the order of
// execution. A vertex set is assembled in full before its first shader is created, while pixel
// shaders are built one by one. Every join writes the same buffer, so a joined text lasts until
// the next join.
uint32_t VS_BumpSun, VS_SpecSun, VS_SpecSun1, VS_SpecPoint, VS_SpecPoint1, VS_BumpPoint, VS_BumpSunObject,
    VS_SpecSunObject, VS_AttenPoint, VS_BumpSunB, VS_BumpSunB3, VS_Unlit, VS_IllumMap, VS_Reflect;
uint32_t VS_SkinLit0, VS_SkinLit1, VS_SkinLit2, VS_SkinLit3, VS_SkinUnlit, VS_SkinBumpSun, VS_SkinBumpPoint,
    VS_SkinSpecSun, VS_SkinSpecPoint;
uint32_t VS_DeclTangent, VS_DeclSkin;
uint32_t PS_BumpDiffuse, PS_BumpDiffuseDetail, PS_BumpLightMap, PS_IllumGradient, PS_ReflectTint, PS_Reflect,
    PS_AlphaToColour, PS_BumpSpecGloss;

namespace {

// ---- vertex blocks ----
// Registers: r10 position, r11 normal, r0-r2 the negated tangent frame in world
// space (normal, tangent, binormal), r3 light vector, r4 world position,
// r5 eye (then half) vector, r6 half vector in tangent space, r7 skin lighting.
// "Frame x v" gives (tangent, binormal, normal) components in x, y, z.
#define FRAME_X(v) "vec3(dot(r1.xyz, " v "), dot(r2.xyz, " v "), dot(r0.xyz, " v "))"
// Rotates by the upper three world rows and ignores their w, so no translation enters. The
// argument is pasted as text into three dot products.
#define ROT_WORLD(v) "vec3(dot(" v ", c[4].xyz), dot(" v ", c[5].xyz), dot(" v ", c[6].xyz))"
// Reads sk_b2, a local that kSkinHead declares, so a block using this macro works only in a text
// that starts with kSkinHead. It takes a single bone, the one from the third palette byte, and no
// weights.
#define BONE2(v) "vec3(dot(" v ", c[sk_b2].xyz), dot(" v ", c[sk_b2 + 1].xyz), dot(" v ", c[sk_b2 + 2].xyz))"
// Constant, linear and quadratic falloff: with coefficients (1, 0, 0.01) and distance 10 the
// divisor is 1 + 0 + 1 = 2, which gives 0.5. The floor of 1e-6 prevents a division by zero when
// all coefficients are 0.
#define ATTEN(d, reg) "1.0 / max(dot(vec3(1.0, " d ", " d " * " d "), " reg ".xyz), 1e-6)"

const char kRigidHead[] = "r10 = v0;\nr11 = vec4(v3.xyz, 0.0);\n";
// Skins the position with four bones; the fourth weight is what the other three leave of 1. A
// palette byte of 4 arrives as 4/255, times 1023 is 16.05, cut to 16 = 4 x 4 registers. The clamp
// at 60 keeps the highest register read at c[95]. The normal follows the first bone alone, without
// weights. This block writes oPos itself, so skinned rows leave out kPos.
const char kSkinHead[] =
    "ivec4 sk_a = clamp(ivec4(v2.zyxw * c[9].x), ivec4(0), ivec4(60));\n" // palette bytes 0-3 as 4 x index
    "vec4 sk_w = vec4(v1.xyz, 1.0 - v1.x - v1.y - v1.z);\n"
    "int sk_b2 = 32 + sk_a.z;\n"
    "r10 = vec4(0.0);\n"
    "for (int k = 0; k < 4; k++) {\n"
    "  int b = 32 + sk_a[k];\n"
    "  r10 += sk_w[k] * vec4(dot(v0, c[b]), dot(v0, c[b + 1]), dot(v0, c[b + 2]), dot(v0, c[b + 3]));\n"
    "}\n"
    "r11 = vec4(dot(v3.xyz, c[32 + sk_a.x].xyz), dot(v3.xyz, c[33 + sk_a.x].xyz), dot(v3.xyz, c[34 + sk_a.x].xyz), "
    "0.0);\n"
    "oPos = vec4(dot(r10, c[0]), dot(r10, c[1]), dot(r10, c[2]), dot(r10, c[3]));\n";
const char kPos[] = "oPos = vec4(dot(r10, c[0]), dot(r10, c[1]), dot(r10, c[2]), dot(r10, c[3]));\n";
// The negation pairs with vectors that point away from the light: c[16] runs from the sun, and r5
// in the point blocks runs from the lamp to the vertex. For a normal (0, 1, 0) and c[16] = (0, -1,
// 0) the normal component comes out as +1, so the result points towards the light. Changing a sign
// here changes every block that uses FRAME_X.
const char kFrame[] =
    "r0 = vec4(-" ROT_WORLD("r11.xyz") ", 0.0);\n"
                                       "r1 = vec4(-" ROT_WORLD("v9.xyz") ", 0.0);\n"
                                                                         "r2 = vec4(-" ROT_WORLD("v10.xyz") ", 0.0);\n";
const char kSunTangent[] = "r3 = vec4(nrm(" FRAME_X("c[16].xyz") "), 1.0);\n";
// Needs no tangent frame, so the two object rows leave out kFrame. The factor c[14].xyz is (-1, 1,
// 1) and reverses x: (0.6, 0, 0.8) becomes (-0.6, 0, 0.8).
const char kSunObject[] = "r3 = vec4(" ROT_WORLD("-c[16].xyz") " * c[14].xyz, 1.0);\n";
const char kSunBone[] = "r3 = vec4(" BONE2("-c[16].xyz") " * c[14].xyz, 1.0);\n";
// Leaves the attenuation in r3.w for kD0Att and kD0AttGrey, and the world position in r4 for
// kTexAtten. The locals pt_d and pt_a are declared outside braces, so a text can hold just one of
// the point blocks.
const char kPointTangent[] =
    "r4 = vec4(dot(r10, c[4]), dot(r10, c[5]), dot(r10, c[6]), 1.0);\n"
    "r5 = vec4(r4.xyz - c[21].xyz, 0.0);\n"
    "float pt_d = length(r5.xyz);\n"
    "float pt_a = " ATTEN("pt_d", "c[23]") ";\n"
                                           "r3 = vec4(nrm(" FRAME_X("r5.xyz") ") * c[16].w, pt_a);\n";
// Here the attenuation shortens the vector itself, because kVecColour passes on xyz and drops w.
// With attenuation 0.5 and c[16].w = 0.8 the vector has length 0.4, so the later dot product with
// the normal map fades with distance.
const char kPointTangentScaled[] =
    "r4 = vec4(dot(r10, c[4]), dot(r10, c[5]), dot(r10, c[6]), 1.0);\n"
    "r5 = vec4(r4.xyz - c[21].xyz, 0.0);\n"
    "float pt_d = length(r5.xyz);\n"
    "float pt_a = " ATTEN("pt_d", "c[23]") ";\n"
                                           "r3 = vec4(nrm(" FRAME_X("r5.xyz") ") * c[16].w * pt_a, 1.0);\n";
// The vector runs from the vertex to the light, the opposite of kPointTangent, because BONE2 does
// not negate. The skinned r10 is compared with c[21] directly: the bones already bring it into the
// light's space.
const char kPointBone[] =
    "vec3 pb_l = c[21].xyz - r10.xyz;\n"
    "float pt_d = length(pb_l);\n"
    "float pt_a = " ATTEN("pt_d", "c[23]") ";\n"
                                           "r3 = vec4(nrm(" BONE2("pb_l") " * c[14].xyz), pt_a);\n";
// Overwrites r5, so it has to come after kPointTangent, which builds r3 from its own r5. In the
// reverse order the half-vector blocks would read the light offset as the eye vector.
const char kEye[] = "r4 = vec4(dot(r10, c[4]), dot(r10, c[5]), dot(r10, c[6]), 1.0);\n"
                    "r5 = vec4(nrm(c[17].xyz - r4.xyz), 0.0);\n";
const char kEyeSkin[] = "r5 = vec4(nrm(c[17].xyz - r10.xyz), 0.0);\n";
// Subtracting c[16] adds the direction towards the sun to the one towards the eye. Normalising the
// sum gives the half vector, which FRAME_X then takes into the negated frame.
const char kHalfTangent[] = "r5 = vec4(nrm(r5.xyz - c[16].xyz), 0.0);\n"
                            "r6 = vec4(nrm(" FRAME_X("r5.xyz") "), 1.0);\n";
const char kHalfObject[] = "r5 = vec4(nrm(r5.xyz - c[16].xyz), 0.0);\n"
                           "r6 = vec4(nrm(" ROT_WORLD("r5.xyz") " * c[14].xyz), 1.0);\n";
// FRAME_X returns the eye vector reversed while r3 points towards the light, so the subtraction
// yields the reversed sum of both. kHalfBonePoint adds instead, since BONE2 keeps the sign.
const char kHalfPoint[] = "r6 = vec4(nrm(" FRAME_X("r5.xyz") " - r3.xyz), 1.0);\n";
const char kHalfBone[] = "r5 = vec4(nrm(r5.xyz - c[16].xyz), 0.0);\n"
                         "r6 = vec4(nrm(" BONE2("r5.xyz") " * c[14].xyz), 1.0);\n";
const char kHalfBonePoint[] = "r6 = vec4(nrm(" BONE2("r5.xyz") " * c[14].xyz + r3.xyz), 1.0);\n";
// With c[14] at (-1, 1, 1, 1) the multiplier is (1, 1, -1), so z alone changes sign: (0, 0, -1)
// becomes (0, 0, 1). The rigid tangent-space specular rows need it because their half vector comes
// out of the negated frame.
const char kHalfSwizzle[] = "r6.xyz *= vec3(c[14].y, c[14].y, c[14].x);\n";
// Packs components from -1..1 into the 0..1 range of a colour: -1 becomes 0, 0 becomes 0.5. The
// pixel stage expands them again.
const char kVecColour[] = "oD0 = vec4(r3.xyz * 0.5 + 0.5, 1.0);\n";
// kPointBone keeps the attenuation in r3.w, so it is multiplied in here before packing.
const char kVecColourAtt[] = "r3.xyz *= r3.w;\noD0 = vec4(r3.xyz * 0.5 + 0.5, 1.0);\n";
// The dot product with c[5] is the world-space height of the normal. Up (1) gives all c[12],
// sideways (0) gives half of each colour, down (-1) gives all c[11].
const char kHemi[] = "float hm_t = dot(r11.xyz, c[5].xyz) * 0.5 + 0.5;\n"
                     "oD1 = hm_t * c[12] + (1.0 - hm_t) * c[11];\n";
// Reads r11.y directly, because the bone matrix has already turned the normal.
const char kHemiSkin[] = "float hm_t = r11.y * 0.5 + 0.5;\n"
                         "oD1 = hm_t * c[12] + (1.0 - hm_t) * c[11];\n";
// Assigns r7 where the SKIN_POINT blocks add to it, so it must precede them; later in the row it
// would discard their light.
const char kSkinDiffuse[] = "float hm_t = dot(r11.xyz, c[5].xyz) * 0.5 + 0.5;\n"
                            "r7 = hm_t * c[12] + (1.0 - hm_t) * c[11] + max(0.0, dot(r11.xyz, -c[16].xyz)) * c[15];\n";
// The braces keep sp_l and sp_d local, which lets one text hold this block up to three times. The
// arguments are register numbers pasted into c[...], so they must be string literals.
#define SKIN_POINT(pos, col, att)                                                                                      \
    "{\n  vec3 sp_l = c[" pos "].xyz - r10.xyz;\n  float sp_d = length(sp_l);\n"                                       \
    "  r7 += max(0.0, dot(r11.xyz, nrm(sp_l))) * (" ATTEN("sp_d", "c[" att "]") ") * c[" col "];\n}\n"
const char kSkinPoint1[] = SKIN_POINT("21", "22", "23");
const char kSkinPoint2[] = SKIN_POINT("24", "25", "26");
const char kSkinPoint3[] = SKIN_POINT("27", "28", "29");
const char kSkinColour[] = "oD0 = vec4(r7.xyz, 1.0);\n";
// With fog from 100 to 200, c[20].y is 0.01 and c[20].w 0.011. At depth 150 this block gives 1 -
// 50 x 0.011 = 0.45, while kFogB gives 0.5, so fog closes in earlier here.
const char kFogA[] = "oFog = -(dot(r10, c[2]) - c[20].x) * c[20].w + c[20].z;\n";
const char kFogB[] = "oFog = -(dot(r10, c[2]) - c[20].x) * c[20].y + c[20].z;\n";
const char kTex01[] = "oT0 = v7;\noT1 = v7;\n";
const char kTex0_1[] = "oT0 = v7;\noT1 = v8;\n";
const char kTex001[] = "oT0 = v7;\noT1 = v7;\noT2 = v8;\n";
// The light and half vectors travel as texture coordinates 1 and 2, where LOOKUP_T2 dots them with
// the normal. Coordinate 3 addresses the colour texture: kTexLH takes the first set, kTexLH1 the
// second.
const char kTexLH[] = "oT0 = v7;\noT1 = r3;\noT2 = r6;\noT3 = v7;\n";
const char kTexLH1[] = "oT0 = v7;\noT1 = r3;\noT2 = r6;\noT3 = v8;\n";
const char kTexL[] = "oT0 = v7;\noT1 = r3;\n";
// Turns the offset from the light into volume texture coordinates. With range 10, c[21].w is 0.1:
// an offset of 0 gives 0.5 and an offset of 10 gives 1. It reads r4, so kPointTangent has to run
// first.
const char kTexAtten[] = "oT2 = vec4((r4.xyz - c[21].xyz) * c[21].w * 0.5 + 0.5, 1.0);\n";
// The rows carry tangent-space vectors into world space for the 3x3 lookup.
const char kTexFrame[] =
    "{\n"
    "  vec3 tf_n = " ROT_WORLD("r11.xyz") ";\n"
                                          "  vec3 tf_t = " ROT_WORLD(
                                              "v9.xyz") ";\n"
                                                        "  vec3 tf_b = " ROT_WORLD(
                                                            "v10.xyz") ";\n"
                                                                       "  oT1 = vec4(tf_t.x, tf_b.x, tf_n.x, 0.0);\n"
                                                                       "  oT2 = vec4(tf_t.y, tf_b.y, tf_n.y, 0.0);\n"
                                                                       "  oT3 = vec4(tf_t.z, tf_b.z, tf_n.z, 0.0);\n"
                                                                       "}\n";
// Fills the w components that kTexFrame set to 0, so it must follow that block, and kEye as well,
// which supplies r5. REFLECT_T3 collects the eye vector from these three w values.
const char kTexEye[] = "oT0 = v7;\noT1.w = r5.x;\noT2.w = r5.y;\noT3.w = r5.z;\n";
const char kD0Half[] = "oD0 = vec4(c[10].y);\n";
const char kD0Sun[] = "oD0 = c[15];\n";
const char kD0Att[] = "oD0 = c[22] * r3.w;\n";
const char kD0AttGrey[] = "oD0.xyz = vec3(r3.w);\n";
const char kD1One[] = "oD1 = vec4(c[10].z);\n";
const char kD1Zero[] = "oD1 = vec4(c[10].x);\n";
const char kD1Light[] = "oD1 = c[22];\n";

// One table row. Blocks are joined in the order listed, and unused places stay null for join to
// skip; a row can hold twelve.
struct VertexShaderDef {
    const char* name;
    uint32_t* handle;
    const char* blocks[12];
    uint32_t lightOutputs = 0; // the outputs registers 21-23 change (GPU_LOOP_*)
};

// Counts on the flags for T1 and T2 being the next two bits above GPU_LOOP_T0.
constexpr uint32_t kT1 = GPU_LOOP_T0 << 1, kT2 = GPU_LOOP_T0 << 2;

// The light flags follow from the blocks: VS_SpecPoint puts the light's colour and falloff in oD0,
// its vector in oT1 and the half vector in oT2, hence D0, T1 and T2. Update them whenever a row's
// light blocks change.
const VertexShaderDef kRigid[] = {
    {"VS_BumpSun", &VS_BumpSun, {kRigidHead, kPos, kFrame, kSunTangent, kVecColour, kHemi, kFogA, kTex01}},
    {"VS_SpecSun",
     &VS_SpecSun,
     {kRigidHead, kPos, kFrame, kSunTangent, kEye, kHalfTangent, kHalfSwizzle, kTexLH, kD0Sun, kD1One, kFogA}},
    {"VS_SpecSun1",
     &VS_SpecSun1,
     {kRigidHead, kPos, kFrame, kSunTangent, kEye, kHalfTangent, kHalfSwizzle, kTexLH1, kD0Sun, kD1One, kFogA}},
    {"VS_SpecPoint",
     &VS_SpecPoint,
     {kRigidHead, kPos, kFrame, kPointTangent, kEye, kHalfPoint, kHalfSwizzle, kTexLH, kD0Att, kD1One, kFogA},
     GPU_LOOP_D0 | kT1 | kT2},
    {"VS_SpecPoint1",
     &VS_SpecPoint1,
     {kRigidHead, kPos, kFrame, kPointTangent, kEye, kHalfPoint, kHalfSwizzle, kTexLH1, kD0Att, kD1One, kFogA},
     GPU_LOOP_D0 | kT1 | kT2},
    {"VS_BumpPoint",
     &VS_BumpPoint,
     {kRigidHead, kPos, kFrame, kPointTangentScaled, kVecColour, kD1Light, kFogA, kTex01},
     GPU_LOOP_D0 | GPU_LOOP_D1},
    {"VS_BumpSunObject", &VS_BumpSunObject, {kRigidHead, kPos, kSunObject, kVecColour, kHemi, kFogA, kTex01}},
    {"VS_SpecSunObject",
     &VS_SpecSunObject,
     {kRigidHead, kPos, kSunObject, kEye, kHalfObject, kTexLH, kD0Sun, kD1One, kFogA}},
    {"VS_AttenPoint",
     &VS_AttenPoint,
     {kRigidHead, kPos, kFrame, kPointTangent, kD0AttGrey, kD1Light, kFogA, kTexL, kTexAtten},
     GPU_LOOP_D0 | GPU_LOOP_D1 | kT1 | kT2},
    {"VS_BumpSunB", &VS_BumpSunB, {kRigidHead, kPos, kFrame, kSunTangent, kVecColour, kHemi, kFogB, kTex01}},
    {"VS_BumpSunB3", &VS_BumpSunB3, {kRigidHead, kPos, kFrame, kSunTangent, kVecColour, kHemi, kFogB, kTex001}},
    {"VS_Unlit", &VS_Unlit, {kRigidHead, kPos, kFogB, kD0Half, kD1Zero, kTex0_1}},
    {"VS_IllumMap", &VS_IllumMap, {kRigidHead, kPos, kFrame, kEye, kHalfTangent, kSunTangent, kTexLH1}},
    {"VS_Reflect", &VS_Reflect, {kRigidHead, kPos, kTexFrame, kEye, kFogB, kTexEye}},
};

// The VS_SkinLit rows differ in the number of point lights added to r7, from none to three.
// kSkinColour comes after the last of them, since it copies the finished sum to the output.
const VertexShaderDef kSkinned[] = {
    {"VS_SkinLit0", &VS_SkinLit0, {kSkinHead, kSkinDiffuse, kSkinColour, kFogB, kTex0_1}},
    {"VS_SkinLit1", &VS_SkinLit1, {kSkinHead, kSkinDiffuse, kSkinPoint1, kSkinColour, kFogB, kTex0_1}},
    {"VS_SkinLit2", &VS_SkinLit2, {kSkinHead, kSkinDiffuse, kSkinPoint1, kSkinPoint2, kSkinColour, kFogB, kTex0_1}},
    {"VS_SkinLit3",
     &VS_SkinLit3,
     {kSkinHead, kSkinDiffuse, kSkinPoint1, kSkinPoint2, kSkinPoint3, kSkinColour, kFogB, kTex0_1}},
    {"VS_SkinUnlit", &VS_SkinUnlit, {kSkinHead, kD0Half, kD1Zero, kFogB, kTex0_1}},
    {"VS_SkinBumpSun", &VS_SkinBumpSun, {kSkinHead, kSunBone, kVecColour, kHemiSkin, kFogA, kTex01}},
    {"VS_SkinBumpPoint",
     &VS_SkinBumpPoint,
     {kSkinHead, kPointBone, kVecColourAtt, kD1Light, kFogA, kTex01},
     GPU_LOOP_D0 | GPU_LOOP_D1},
    {"VS_SkinSpecSun", &VS_SkinSpecSun, {kSkinHead, kSunBone, kEyeSkin, kHalfBone, kTexLH, kD0Sun, kD1One, kFogB}},
    {"VS_SkinSpecPoint",
     &VS_SkinSpecPoint,
     {kSkinHead, kPointBone, kEyeSkin, kHalfBonePoint, kTexLH, kD0Att, kD1One, kFogB},
     GPU_LOOP_D0 | kT1 | kT2},
};

// ---- pixel shaders ----
#define NORMAL_T0 "t0 = texture(s0, tc0.xy);\nvec3 n = bx2(t0).xyz;\n"
// Uses a 2D texture as a lighting table: across goes normal times light, down goes normal times
// half vector. It needs n from NORMAL_T0.
#define LOOKUP_T2 "t2 = texture(s2, vec2(dot(tc1.xyz, n), dot(tc2.xyz, n)));\n"
// Reflects the eye vector about a normal of any length, because it divides by n.n. For n = (0, 0,
// 2) and e = (0, 0, 1) it gives 2 x (0, 0, 2) x 2 / 4 - e = (0, 0, 1). The floor keeps a zero
// normal from dividing by zero.
#define REFLECT_T3                                                                                                     \
    "vec3 nw = vec3(dot(tc1.xyz, n), dot(tc2.xyz, n), dot(tc3.xyz, n));\n"                                             \
    "vec3 e = vec3(tc1.w, tc2.w, tc3.w);\n"                                                                            \
    "t3 = texture(s3, 2.0 * nw * dot(nw, e) / max(dot(nw, nw), 1e-6) - e);\n"

struct PixelShaderDef {
    const char* name;
    uint32_t* handle;
    const char* text;
};

// The factor 2 in the diffuse texts makes a light sum of 0.5 leave the texture unchanged, so
// brighter light can overdrive it. In PS_BumpSpecGloss, k picks the highlight from the lookup by
// the gloss alpha: 0 takes red, 1 takes blue, values between mix the two.
const PixelShaderDef kPixel[] = {
    {"PS_BumpDiffuse", &PS_BumpDiffuse,
     "ps.1.1\ndcl_2d t0\ndcl_2d t1\n"
     "t0 = texture(s0, tc0.xy);\nt1 = texture(s1, tc1.xy);\n"
     "r0 = 2.0 * t1 * (clamp(dot(bx2(t0).xyz, bx2(v0).xyz), 0.0, 1.0) * c[4] + v1);\n"
     "r0.a = t1.a;\n"},
    {"PS_BumpDiffuseDetail", &PS_BumpDiffuseDetail,
     "ps.1.1\ndcl_2d t0\ndcl_2d t1\ndcl_2d t2\n"
     "t0 = texture(s0, tc0.xy);\nt1 = texture(s1, tc1.xy);\nt2 = texture(s2, tc2.xy);\n"
     "r0 = 2.0 * t2 * t1 * (clamp(dot(bx2(t0).xyz, bx2(v0).xyz), 0.0, 1.0) * c[4] + v1);\n"},
    {"PS_BumpLightMap", &PS_BumpLightMap,
     "ps.1.1\ndcl_2d t0\ndcl_cube t1\ndcl_volume t2\n"
     "t0 = texture(s0, tc0.xy);\nt1 = texture(s1, tc1.xyz);\nt2 = texture(s2, tc2.xyz);\n"
     "r0 = clamp(dot(bx2(t0).xyz, bx2(t1).xyz), 0.0, 1.0) * v0 * t2;\n"
     "r0.a = t1.a;\n"},
    {"PS_IllumGradient", &PS_IllumGradient,
     "ps.1.1\ndcl_2d t0\ndcl_2d t2\ndcl_2d t3\n" NORMAL_T0 LOOKUP_T2 "t3 = texture(s3, tc3.xy);\n"
     "r0 = t2 * t3 + t2.a * t2.a;\n"},
    {"PS_ReflectTint", &PS_ReflectTint, "ps.1.1\ndcl_2d t0\ndcl_cube t3\n" NORMAL_T0 REFLECT_T3 "r0 = t3 * c[4];\n"},
    {"PS_Reflect", &PS_Reflect, "ps.1.1\ndcl_2d t0\ndcl_cube t3\n" NORMAL_T0 REFLECT_T3 "r0 = t3;\n"},
    {"PS_AlphaToColour", &PS_AlphaToColour, "ps.1.1\ndcl_2d t0\nt0 = texture(s0, tc0.xy);\nr0 = vec4(t0.a);\n"},
    {"PS_BumpSpecGloss", &PS_BumpSpecGloss,
     "ps.1.1\ndcl_2d t0\ndcl_2d t2\ndcl_2d t3\n" NORMAL_T0 LOOKUP_T2 "t3 = texture(s3, tc3.xy);\n"
     "vec3 k = vec3(1.0, 0.0, 0.0) * (1.0 - t3.a) + vec3(0.0, 0.0, 1.0) * t3.a;\n"
     "r0 = 2.0 * (t3 * c[5] + v0 * (clamp(dot(k, t2.xyz), 0.0, 1.0) * t3.a + t3 * t2.a));\n"},
};

// The first number is the v register the blocks read; the order is the order in memory. The sizes
// add up to the vertex stride, 12 + 12 + 4 + 8 + 8 + 12 + 12 = 68 bytes, so a change here must
// match the vertex buffers.
const GpuDeclElement kRigidDecl[] = {
    {0, GPU_DECL_FLOAT3}, {3, GPU_DECL_FLOAT3}, {5, GPU_DECL_D3DCOLOR}, {7, GPU_DECL_FLOAT2},
    {8, GPU_DECL_FLOAT2}, {9, GPU_DECL_FLOAT3}, {10, GPU_DECL_FLOAT3},
};
// Also fixes the stride: 12 + 12 + 4 + 12 + 4 + 8 + 8 = 60 bytes. The palette bytes in register 2
// are read as a colour, which swaps the first and third; kSkinHead restores them with zyxw.
const GpuDeclElement kSkinDecl[] = {
    {0, GPU_DECL_FLOAT3},   {1, GPU_DECL_FLOAT3}, {2, GPU_DECL_D3DCOLOR}, {3, GPU_DECL_FLOAT3},
    {5, GPU_DECL_D3DCOLOR}, {7, GPU_DECL_FLOAT2}, {8, GPU_DECL_FLOAT2},
};
// The same 60 bytes as kSkinDecl, with the type of register 2 as the single difference.
const GpuDeclElement kSkinBlendDecl[] = {
    {0, GPU_DECL_FLOAT3},   {1, GPU_DECL_FLOAT3}, {2, GPU_DECL_UBYTE4}, {3, GPU_DECL_FLOAT3},
    {5, GPU_DECL_D3DCOLOR}, {7, GPU_DECL_FLOAT2}, {8, GPU_DECL_FLOAT2},
};

std::string g_text; // the shader text buffer

// Returns the shared buffer, not a copy. Use the text or copy it before anything joins again.
const std::string& join(const VertexShaderDef& d)
{
    g_text = "vs.1.1\n";
    for (const char* b : d.blocks)
        if (b)
            g_text += b;
    return g_text;
}

// Assembles a set; true when every text assembled.
template <size_t N> bool assembleAll(const VertexShaderDef (&defs)[N], GpuShaderCode* (&out)[N])
{
    for (size_t i = 0; i < N; i++) {
        const std::string& t = join(defs[i]);
        if (gpu_AssembleShader(t.c_str(), uint32_t(t.size()), &out[i], nullptr) != GPU_OK) {
            // Releases the codes assembled before the failing one. The array still holds those
            // pointers, so the caller must not touch it after a false return.
            for (size_t k = 0; k < i; k++)
                gpu_ReleaseShaderCode(out[k]);
            return false;
        }
    }
    return true;
}

template <size_t N>
void createAll(GpuDevice* dev, const VertexShaderDef (&defs)[N], GpuShaderCode* (&code)[N], const GpuDeclElement* decl,
               uint32_t count, uint32_t usage)
{
    // Takes over the codes: each is released whether or not its shader was created. A failed
    // creation clears that one handle and the loop goes on.
    for (size_t i = 0; i < N; i++) {
        if (dev->CreateVertexShader(decl, count, code[i], usage, defs[i].handle) != GPU_OK)
            *defs[i].handle = 0;
        gpu_ReleaseShaderCode(code[i]);
    }
}

// The handle becomes 0 even when there is no device, so a second call does nothing.
void deleteVs(GpuDevice* dev, uint32_t* h)
{
    if (*h && dev)
        dev->DeleteVertexShader(*h);
    *h = 0;
}

} // namespace

// Overwrites the handles without deleting what they held, so release the old shaders before
// building again.
void model_BuildVertexShaders()
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return;
    bool software = !model_caps.hwTransformLight || !model_caps.hwVertexShaders;
    uint32_t usage = software ? uint32_t(GPU_USAGE_SOFTWAREPROCESSING) : 0u;
    GpuShaderCode* rigid[std::size(kRigid)] = {};
    if (assembleAll(kRigid, rigid)) {
        // The processing state is switched before each group of creations so that it agrees with
        // the usage flag they pass.
        dev->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, software ? 1 : 0);
        createAll(dev, kRigid, rigid, kRigidDecl, uint32_t(std::size(kRigidDecl)), usage);
        // A declaration has no shader code, so hardware vertex shader support does not matter
        // here, just hardware transform and lighting.
        bool declSoft = !model_caps.hwTransformLight;
        dev->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, declSoft ? 1 : 0);
        if (dev->CreateVertexShader(kRigidDecl, uint32_t(std::size(kRigidDecl)), nullptr,
                                    declSoft ? uint32_t(GPU_USAGE_SOFTWAREPROCESSING) : 0u, &VS_DeclTangent) != GPU_OK)
            VS_DeclTangent = 0;
        GpuShaderCode* skinned[std::size(kSkinned)] = {};
        if (assembleAll(kSkinned, skinned)) {
            dev->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, software ? 1 : 0);
            createAll(dev, kSkinned, skinned, kSkinDecl, uint32_t(std::size(kSkinDecl)), usage);
            // Blending by bone index in hardware needs both capabilities; with either one absent
            // the declaration is made for software processing.
            bool hwBlend = model_caps.hwTransformLight && model_caps.indexedBlending;
            dev->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, hwBlend ? 0 : 1);
            if (dev->CreateVertexShader(kSkinBlendDecl, uint32_t(std::size(kSkinBlendDecl)), nullptr,
                                        hwBlend ? 0u : uint32_t(GPU_USAGE_SOFTWAREPROCESSING), &VS_DeclSkin) != GPU_OK)
                VS_DeclSkin = 0;
        }
    }
    // Runs on failed builds too, so the device is not left in software processing.
    dev->SetRenderState(GPU_RS_SOFTWAREVERTEXPROCESSING, 0);
}

void model_BuildPixelShaders()
{
    // Clears the handles before the early return, so a device without pixel shaders ends with
    // zeros and not with old values.
    for (const PixelShaderDef& d : kPixel)
        *d.handle = 0;
    GpuDevice* dev = ghw_GetDevice();
    if (!dev || !model_caps.pixelShaders)
        return;
    for (const PixelShaderDef& d : kPixel) {
        GpuShaderCode* code = nullptr;
        if (gpu_AssembleShader(d.text, uint32_t(std::strlen(d.text)), &code, nullptr) != GPU_OK)
            continue;
        if (dev->CreatePixelShader(code, d.handle) != GPU_OK)
            *d.handle = 0;
        gpu_ReleaseShaderCode(code);
    }
}

void model_ReleaseVertexShaders()
{
    GpuDevice* dev = ghw_GetDevice();
    for (const VertexShaderDef& d : kRigid)
        deleteVs(dev, d.handle);
    for (const VertexShaderDef& d : kSkinned)
        deleteVs(dev, d.handle);
    deleteVs(dev, &VS_DeclTangent);
    deleteVs(dev, &VS_DeclSkin);
}

void model_ReleasePixelShaders()
{
    GpuDevice* dev = ghw_GetDevice();
    for (const PixelShaderDef& d : kPixel) {
        if (*d.handle && dev)
            dev->DeletePixelShader(*d.handle);
        *d.handle = 0;
    }
}

uint32_t model_LightOutputs(uint32_t vs)
{
    // Unbuilt shaders all have handle 0, so without this test a 0 would match the first unbuilt
    // row and return its flags.
    if (!vs)
        return 0;
    for (const VertexShaderDef& d : kRigid)
        if (*d.handle == vs)
            return d.lightOutputs;
    for (const VertexShaderDef& d : kSkinned)
        if (*d.handle == vs)
            return d.lightOutputs;
    return 0;
}

// The address stays valid for the life of the program, while the handle behind it changes with
// every build or release. The two declarations are in no table, so they are compared by hand at
// the end.
uint32_t* model_FindShader(const char* name)
{
    if (!name)
        return nullptr;
    for (const VertexShaderDef& d : kRigid)
        if (!std::strcmp(d.name, name))
            return d.handle;
    for (const VertexShaderDef& d : kSkinned)
        if (!std::strcmp(d.name, name))
            return d.handle;
    for (const PixelShaderDef& d : kPixel)
        if (!std::strcmp(d.name, name))
            return d.handle;
    if (!std::strcmp(name, "VS_DeclTangent"))
        return &VS_DeclTangent;
    if (!std::strcmp(name, "VS_DeclSkin"))
        return &VS_DeclSkin;
    return nullptr;
}

// A vertex text points into the shared buffer and is valid until the next join, which a second
// call or a build performs. A pixel text is a constant and stays valid.
const char* model_ShaderText(const char* name)
{
    if (!name)
        return "";
    for (const VertexShaderDef& d : kRigid)
        if (!std::strcmp(d.name, name))
            return join(d).c_str();
    for (const VertexShaderDef& d : kSkinned)
        if (!std::strcmp(d.name, name))
            return join(d).c_str();
    for (const PixelShaderDef& d : kPixel)
        if (!std::strcmp(d.name, name))
            return d.text;
    return "";
}
