#pragma once
// Animation maps and the per-object animation states, as the mission start
// and end drive them.
#include <cstdint>

struct dcb;
struct ModelRecord;
struct AnimState;

// Initialises the animation maps and bone pools.
void animmap_Init();
// Frees every animation map and every object's animation state.
void animmap_FreeAll();
// Frees the object's animation state (its anim becomes none).
void animmap_DetachDcb(dcb* object);
// Loads an animation map (".adm", the definition-file key unscrambling it) and
// makes its state current (also into out); 1 when it was known, else what the reading gave.
int32_t animmap_Load(const char* name, uint32_t key, AnimState** out);
// Marks a model's parts as posed by bones and resolves their pose callbacks.
void animmap_PrepareModel(ModelRecord* model);
// Binds an object to the current animation map.
void animmap_AttachDcb(dcb* object);
