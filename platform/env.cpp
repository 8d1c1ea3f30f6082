#include "platform/env.h"

#include <cstdlib>

void plat_SetEnvDefault(const char* name, const char* value) { setenv(name, value, 0); }
