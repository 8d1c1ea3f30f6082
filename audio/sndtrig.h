#pragma once
// Sound-trigger files (".lwf") and their named sound sets. Main thread only.
// Calls marked "For now" give a fixed answer: their stand-ins carry STANDIN(audio2).
#include <cstdint>

struct SoundSet;
struct SndTrigFile;

// The set of that name in the loaded file, or null. For now: null (no files yet).
SoundSet* sndtrig_FindSet(const char* name, SndTrigFile* file);
// Which layers of sound sets may play (2 first-person view, 4 outside views); the old mask.
uint32_t sndtrig_SetLayerMask(uint32_t mask);
