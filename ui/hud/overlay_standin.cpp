#include "foundation/platform/standin.h"
#include "ui/hud/overlay.h"

int32_t overlay_MissionWord = 0;

// STANDIN(hud): no overlays yet; each call is only noted.
void overlay_LoadMissionNames() { standin_Note("overlay_LoadMissionNames"); }
void overlay_FreeTextures() { standin_Note("overlay_FreeTextures"); }

OverlayPages overlay_Pages = {};
