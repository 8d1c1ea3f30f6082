#pragma once
// Animation maps and the per-object animation states, as the mission start
// and end drive them.
struct dcb;

// Initialises the animation maps and bone pools.
void animmap_Init();
// Frees every animation map and every object's animation state.
void animmap_FreeAll();
// Frees the object's animation state (its anim becomes none).
void animmap_DetachDcb(dcb* object);
