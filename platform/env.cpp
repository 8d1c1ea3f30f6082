/*
 * Wraps setenv, whose 0 keeps existing values, and isatty.
 */
#include "platform/env.h"

#include <cstdlib>

#include <unistd.h>

void plat_SetEnvDefault(const char* name, const char* value) { setenv(name, value, 0); }

int plat_StdinIsTerminal() { return isatty(STDIN_FILENO) ? 1 : 0; }
