#include "foundation/platform/standin.h"
#include "ui/hud/hud.h"

// STANDIN(hud): no HUD yet; each call is only noted.
void hud_Init() { standin_Note("hud_Init"); }
void hud_CreateTargets() { standin_Note("hud_CreateTargets"); }
void hud_DestroyTargets() { standin_Note("hud_DestroyTargets"); }
void hud_LoadTextures() { standin_Note("hud_LoadTextures"); }
void hud_FreeTextures() { standin_Note("hud_FreeTextures"); }
void hud_InitMfd() { standin_Note("hud_InitMfd"); }
void hud_ResetState() { standin_Note("hud_ResetState"); }
