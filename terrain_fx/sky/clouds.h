#pragma once
// The cloud layer: a shallow dome of two scrolling cloud images over the
// camera, lit by the environment's cloud colour and fogged with its sky-fog
// colour. One program-wide object. Main thread only.
#include <cstdint>

// The two cloud images of the environment and their material; without the
// first image the layer is not drawn.
void clouds_Load();
void clouds_FreeTextures();
// The device buffers: made (with the mesh) after a reset and at mission start,
// released before a reset and at mission end.
void clouds_PostResetCB();
void clouds_PreResetCB();
// The dome's height above its rim in world units; rebuilds the mesh.
void clouds_SetHeight(float height);
float clouds_Height();
// Draws the dome around the current camera; nothing without the material.
void clouds_Draw();
// Draws with the sky-fog colour as fog colour, then sets the fog colour back.
void clouds_DrawLayer();
