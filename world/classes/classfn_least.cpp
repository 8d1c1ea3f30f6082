// The class functions whose classes are not built yet: each does nothing.
#include "world/classes/classfn.h"

// Our model files carry no sub-model list, so an object group has no sub-models to load.
void tgrp_Init(dcb*) {} // STANDIN(models): no sub-model list in the model format yet
