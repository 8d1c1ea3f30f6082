// The class functions whose classes are not built yet: each does nothing.
#include "world/classes/classfn.h"

void objclass_PrnhEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classspawn): nothing
void tgrp_Event(dcb*, int32_t, int32_t) {}              // STANDIN(classspawn): nothing
void ordnance_Event(dcb*, int32_t, int32_t) {}          // STANDIN(classthink): nothing
void tgrp_Init(dcb*) {}                                 // STANDIN(classspawn): nothing
void ordnance_InitPhase(dcb*) {}                        // STANDIN(classthink): nothing
void stng_Init(dcb*) {}                                 // STANDIN(classthink): nothing
void arty_Init(dcb*) {}                                 // STANDIN(classthink): nothing
void flare_InitAir(dcb*) {}                             // STANDIN(classthink): nothing
void flare_InitGround(dcb*) {}                          // STANDIN(classthink): nothing
void nade_Init(dcb*) {}                                 // STANDIN(classthink): nothing
int32_t ordnance_NetState(ObjNetContext*) { return 0; } // STANDIN(classthink): no state, 0
void rokt_Update(dcb*) {}                               // STANDIN(classthink): nothing
void stng_Update(dcb*) {}                               // STANDIN(classthink): nothing
void hlfr_Update(dcb*) {}                               // STANDIN(classthink): nothing
void arty_Update(dcb*) {}                               // STANDIN(classthink): nothing
void flare_Update(dcb*) {}                              // STANDIN(classthink): nothing
void flare_UpdateGround(dcb*) {}                        // STANDIN(classthink): nothing
void nade_Update(dcb*) {}                               // STANDIN(classthink): nothing
void item_EffectsUpdate(dcb*) {}                        // STANDIN(classspawn): nothing
