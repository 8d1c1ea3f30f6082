#pragma once
// State shared by the scope views and the lens.
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "world/view/view.h"

#include <cstdint>

struct ScopeState {
    int32_t pixelShaders = 0;
    int32_t size = 512; // edge length S of the scope image
    GTarget* image = nullptr;
    GTarget* processed = nullptr;
    GTarget* rim = nullptr;
    GDynamicVB vb;           // made only with pixel shaders
    uint32_t shader[4] = {}; // grey, box, green, afterglow
    GMaterial* lens = nullptr;
    GMaterial* rimMask = nullptr;
    GMaterial* grey = nullptr;
    GMaterial* box = nullptr;
    GMaterial* green = nullptr;
    GMaterial* afterglow = nullptr;
    GMaterial* overlay = nullptr;
    GhwScreenVertex strip[130];
};
extern ScopeState scope_State;

// The view camera's placement with that field of view; viewport and size left 0.
CameraDesc scope_CameraDesc(Fixed16 fov);

constexpr float kScopeFarDepth = 0.999969482421875f;
