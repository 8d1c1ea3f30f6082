#include "audio/sndtrig.h"

namespace {
uint32_t g_layerMask = 0xFFFFFFFF;
} // namespace

SoundSet* sndtrig_FindSet(const char*, SndTrigFile*) { return nullptr; } // STANDIN(audio2): no files yet

uint32_t sndtrig_SetLayerMask(uint32_t mask)
{
    uint32_t old = g_layerMask;
    g_layerMask = mask;
    return old;
}
