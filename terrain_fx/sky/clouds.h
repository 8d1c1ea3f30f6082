#pragma once
// The cloud layer and sky dome of the map environment. Main thread only.

void clouds_Load();
void clouds_PostResetCB();
void clouds_PreResetCB();
void clouds_FreeTextures();
// The layer's height in world units.
void clouds_SetHeight(float height);
void clouds_Draw();
