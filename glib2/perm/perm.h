#pragma once
// Stage-permutation builder: a material's key (blend mode bits 0-3, alpha mode
// bits 4-7, colour mode bits 8-13) into a GStageDesc the device can draw. Each
// mode has an ordered list of equivalent variants; combinations are written
// into a working description, applied and checked with ValidateDevice, and the
// first accepted one is taken. Pure over the device record below, so tests can
// refuse any candidate they like.
#include <cstdint>

#include "glib2/resources/material.h"

// What the builder needs of the device. Every callback may be null (no apply,
// everything validates with one pass, no resend, no log).
struct GPermDevice {
    int32_t modulate2x;         // M is MODULATE2X rather than MODULATE
    int32_t noTwoStageSetups;   // two-texture keys go straight to three stages
    int32_t noStage1CurrentArg; // stage 1 may not take CURRENT as argument 1
    int32_t forcedList;         // 0 none, 1-4
    void* ctx;
    void (*apply)(void* ctx, const GStageDesc* desc); // the material layer's apply
    int32_t (*validate)(void* ctx, uint32_t* passes); // 0 (D3D_OK) accepts
    void (*resendStates)(void* ctx);                  // every cached render state sent again
    void (*log)(void* ctx, const char* line);
};

// The two working descriptions; a build overwrites only the words its
// variants set (a fresh one holds Direct3D's stage-0 defaults on every stage).
struct GPermBuilder {
    GPermDevice dev;
    GStageDesc single, dual;
};

// GStageDesc word layout.
enum : int32_t { GPERM_W_COUNT = 0, GPERM_W_SRC = 1, GPERM_W_DST = 2, GPERM_W_BLEND = 3, GPERM_W_STAGE0 = 4 };
enum : int32_t {
    GPERM_S_ALPHAOP = 0,
    GPERM_S_ALPHAARG0,
    GPERM_S_ALPHAARG1,
    GPERM_S_ALPHAARG2,
    GPERM_S_COLOROP,
    GPERM_S_COLORARG0,
    GPERM_S_COLORARG1,
    GPERM_S_COLORARG2,
    GPERM_S_TOTEMP,
};
inline int32_t gperm_Word(int32_t stage, int32_t field) { return GPERM_W_STAGE0 + 9 * stage + field; }

// Fixed roles a builder gives a stage instead of the key's own modes.
enum : uint32_t {
    GPERM_PASSTHROUGH = 0xFFFFFFFFu,  // alpha or colour: SELECTARG1(CURRENT, DIFFUSE); SELECTARG2(DIFFUSE, CURRENT)
    GPERM_TEXTURE_ALPHA = 0xFFFFFFFEu // colour: MODULATE(TEXTURE, TEXTURE with ALPHAREPLICATE)
};

void ghw_PermInitBuilder(GPermBuilder* b, const GPermDevice* dev);

// The variant writers: the mode value sits in the key position. Each writes
// its words of desc and returns true when variant was the mode's last (a
// variant past the last writes the last).
bool ghw_PermBlendVariant(uint32_t key, GStageDesc* desc, uint32_t variant);
bool ghw_PermAlphaVariant(uint32_t key, GStageDesc* desc, int32_t stage, uint32_t variant);
bool ghw_PermColourVariant(const GPermDevice* dev, uint32_t key, GStageDesc* desc, int32_t stage, uint32_t variant);

// One-texture build; always yields the working description (variant 0 of
// every mode when nothing validates), applied to the device.
const GStageDesc* ghw_BuildPermutationS(GPermBuilder* b, uint32_t key);
// Two-texture build (flags2 6, 7 and 8 have their meanings); null when nothing
// validates.
const GStageDesc* ghw_BuildPermutationD(GPermBuilder* b, uint32_t key, uint32_t flags2);

// The forced-permutation lists: rows of kind, second word, key, code; a list
// ends with a row whose key is 0xFFFFFFFF. Null outside 1-4.
struct GForcedPerm {
    uint32_t kind, second, key, code;
};
const GForcedPerm* ghw_ForcedPermList(int32_t list);
