#pragma once
// Environment variables of the process.

// Sets name to value unless the environment already has it.
void plat_SetEnvDefault(const char* name, const char* value);
// 1 when standard input is a terminal (someone can be asked), else 0.
int plat_StdinIsTerminal();
