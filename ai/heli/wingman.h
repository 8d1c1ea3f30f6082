#pragma once
// The wingman command menu.

// Loads the menu texts and its position from "wingpos.def".
void wingman_LoadMenu();
