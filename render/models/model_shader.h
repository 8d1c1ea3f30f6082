#pragma once
// Model shaders: 23 vertex shaders joined from pieces of our own shader text
// (two vertex layouts, lighting kinds, fog variants, texture-coordinate
// routings) and 8 pixel shaders, built on the device when the model system
// starts and after every device reset, released at shutdown and before a
// reset. A handle of 0 is a shader not built: a pass naming it uses the
// fixed-function pipeline for that part of the pass.
//
// Vertex-shader constants the texts read (loaded by model drawing):
//   c[0]-c[3] world x view x projection, transposed; c[4]-c[7] world, transposed;
//   c[9] (1023, 1, 255, 0); c[10] (0, 0.5, 1, 0.25); c[11], c[12] hemisphere
//   colours (c[12] weighted by the normal's upward part); c[14] (-1, 1, 1, 1);
//   c[15] sun colour; c[16] reversed sun direction, w = 0.8; c[17] camera
//   position; c[20] fog (clip depth of its start, 1 / (end - start), 1, 1.1 x y);
//   c[21]-c[23], c[24]-c[26], c[27]-c[29] point lights 1-3 (position with
//   w = 1 / range, colour, attenuation coefficients); c[32] + 4i bone i of the
//   batch's palette, transposed. Pixel shaders: c[4] sun colour, c[5] the mid colour.
#include <cstdint>

// Rigid shaders (the 68-byte tangent layout).
extern uint32_t VS_BumpSun, VS_SpecSun, VS_SpecSun1, VS_SpecPoint, VS_SpecPoint1, VS_BumpPoint, VS_BumpSunObject,
    VS_SpecSunObject, VS_AttenPoint, VS_BumpSunB, VS_BumpSunB3, VS_Unlit, VS_IllumMap, VS_Reflect;
// Skinned shaders (the 60-byte skin layout).
extern uint32_t VS_SkinLit0, VS_SkinLit1, VS_SkinLit2, VS_SkinLit3, VS_SkinUnlit, VS_SkinBumpSun, VS_SkinBumpPoint,
    VS_SkinSpecSun, VS_SkinSpecPoint;
// Declarations alone, for the fixed-function pipeline: the vertex-format words
// of the tangent buffers and of the skin buffers (bone indices as four bytes).
extern uint32_t VS_DeclTangent, VS_DeclSkin;
// Pixel shaders.
extern uint32_t PS_BumpDiffuse, PS_BumpDiffuseDetail, PS_BumpLightMap, PS_IllumGradient, PS_ReflectTint, PS_Reflect,
    PS_AlphaToColour, PS_BumpSpecGloss;

// Builds the vertex shaders: software processing without hardware transform
// and lighting or without hardware vertex shaders. A text that does not
// assemble stops the build of its set (rigid: none; skinned: the rigid stay).
void model_BuildVertexShaders();
// Builds the pixel shaders when the device has them (all handles 0 first).
void model_BuildPixelShaders();
void model_ReleaseVertexShaders();
void model_ReleasePixelShaders();

// The outputs of a point-light vertex shader that its light registers 21-23
// change (GPU_LOOP_* of the device's constant loop); 0 for the others.
uint32_t model_LightOutputs(uint32_t vs);

// The shaders by name, for tools and tests: the handle's address, or null.
uint32_t* model_FindShader(const char* name);
// The joined text of a vertex shader or the text of a pixel shader ("" for an unknown name).
const char* model_ShaderText(const char* name);
