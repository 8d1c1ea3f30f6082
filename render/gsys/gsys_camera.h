#pragma once
// Camera, viewport, projection and fog of the drawing layer, and the animated
// values that models and lights carry. Floats in Direct3D axes; matrices row
// by row, used with row vectors. Every 3D view of the program is set up here;
// the camera state lasts until the next set-up. Main thread only.
#include "foundation/types.h"
#include "render/models/model_file.h"

#include <cstdint>

struct GpuViewport;

// Depth range 0 to 0.99997 (the bit pattern 0x3F7FFE00), remembered.
void gsys_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
// Depth range 0 to 0.1: drawn in front of nearly all of the scene.
void gsys_SetViewportNear(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
const GpuViewport& gsys_Viewport();

// Perspective camera from a view matrix and a horizontal field of view in
// degrees; each camera ends with the default lighting state.
void gsys_SetViewMatrix(const D3DMATRIX* view, float fovDegrees);
// The same with the viewport's width and height scaled first.
void gsys_SetViewMatrixAspect(const D3DMATRIX* view, float fovDegrees, float widthFactor, float heightFactor);
// Orthographic view along a direction, seeing half-size units each way.
void gsys_SetOrthoView(const float direction[3], float halfSize);
// The sheared orthographic view of the terrain light maps.
void gsys_SetLightDirView(const float direction[3], float halfSize);

// A camera kept across a view set up for something else (a light's view drawn
// into a target): restoring sends its view and projection again; the lighting
// state stays as it is.
struct GsysCamera {
    D3DMATRIX view, inverseView, proj;
};
void gsys_SaveCamera(GsysCamera* out);
void gsys_RestoreCamera(const GsysCamera* camera);

void gsys_SetWorldMatrix(const D3DMATRIX* m);
// Stage 0 projects camera-space positions across direction a within a square of
// side 2 x size centred on p; stage 1 their depth along b and along a.
void gsys_SetTexProjection(const float a[3], float size, const float p[3], const float b[3]);
void gsys_LightingOff();
// Reversed culling while mirrored geometry is drawn.
void gsys_SetMirrorCull(int32_t on);
int32_t gsys_MirrorCull();

void gsys_SetFogColor(uint32_t rgb);
// Mode 0 fog off; 2 start = end x 0.5; 3 start = end x 0.25; others as given.
void gsys_SetFogMode(float start, float end, int32_t mode);
float gsys_FogStart();
float gsys_FogEnd();

// The matrices of the last camera set-up.
const D3DMATRIX& gsys_ViewMatrix();
const D3DMATRIX& gsys_InverseViewMatrix(); // its translation row is the camera position
const D3DMATRIX& gsys_ProjectionMatrix();
const D3DMATRIX& gsys_ViewProjMatrix();
const D3DMATRIX& gsys_ViewProjTransposed(); // the form of vertex-shader constants 0-3
// Zeroes the transposed view-projection (gsys_Init).
void gsys_ResetCameraConstants();

// ---- animated values ----
// The model clock in milliseconds: read from the system timer at the start of
// every model draw; node spin, animated values and colour animation run on it.
extern uint32_t gsys_ModelClock;
void gsys_ReadModelClock();
// Phase of a waveform: ((clock x 256 / 1000) x speed) mod 65536 + argument x 256.
uint32_t gsys_WavePhase(uint8_t arg, uint16_t speed);
// True for ops driven by a model channel (every op above 0x70: their argument
// is a channel number), false for the constant and the waveforms.
bool gsys_IsChannelOp(uint8_t op);
// The value of a channel by number, 0 for a number past the table.
int32_t gsys_ChannelValue(uint32_t channel);
// Off 0; constant low x 256; channel (v x (high - low)) >> 8 + low x 256;
// waveform (f x (high - low)) >> 8 + low x 256.
float gsys_EvalController(const AnimValue* c);
// Red, green, blue 0..1 between colour A and colour B (0x00RRGGBB).
void gsys_EvalColourController(float out[3], const AnimColour* c);
// 0x00RRGGBB of three floats, each truncated after x 255 and kept to 0..255.
uint32_t gsys_PackColour(float red, float green, float blue);

// A float matrix for the device.
struct GpuMatrix;
void gsys_ToGpuMatrix(GpuMatrix* out, const D3DMATRIX* m);
