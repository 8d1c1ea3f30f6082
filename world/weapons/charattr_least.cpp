#include "world/weapons/charattr.h"

int32_t charattr_GetValue(int32_t, int32_t, float*) { return 0; } // STANDIN(classspawn): no class is available
int32_t charattr_HasAttribute(int32_t, int32_t) { return 0; }     // STANDIN(classspawn): no class has an attribute
