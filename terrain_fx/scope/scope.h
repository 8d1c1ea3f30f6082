#pragma once
// Scope and zoom views.

// Non-zero while the local player looks through a scope or zoom view.
int scope_IsActive();

// Reads the device capability that enables the scope's post-processing.
void scope_ReadCaps();
// The scope render targets and textures, and their release.
void scope_CreateRTargetResources();
void scope_DestroyRTargetResources();
// The post-processing pixel shaders, and their release with the textures.
void scope_InitShaders();
void scope_ReleaseShaders();
// The scope vertex buffer and targets released before a device reset, and made again after it.
void scope_PreResetCB();
void scope_PostResetCB();
