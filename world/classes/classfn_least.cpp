// The class functions whose classes are not built yet: each does nothing.
#include "world/classes/classfn.h"

void objclass_PrnhEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classspawn): nothing
void tgrp_Event(dcb*, int32_t, int32_t) {}              // STANDIN(classspawn): nothing
void tgrp_Init(dcb*) {}                                 // STANDIN(classspawn): nothing
void item_EffectsUpdate(dcb*) {}                        // STANDIN(classspawn): nothing
