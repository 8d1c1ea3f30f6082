#pragma once
// The mission script: loaded with the map, ticked every 64th update, freed at the end.

void script_Load();
void script_Unload();
void script_Tick();
