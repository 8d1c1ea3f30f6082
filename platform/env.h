#pragma once
// Environment variables of the process.

// Sets name to value unless the environment already has it.
void plat_SetEnvDefault(const char* name, const char* value);
