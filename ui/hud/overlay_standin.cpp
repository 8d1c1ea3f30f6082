/*
 * Records overlay requests without drawing: the text setters keep the latest text and value, and
 * the other calls only go to standin_Note.
 */
#include "foundation/platform/standin.h"
#include "ui/hud/overlay.h"

#include <cstdio>

int32_t overlay_MissionWord = 0;

// STANDIN(hud): no overlays yet; each call is only noted.
void overlay_LoadMissionNames() { standin_Note("overlay_LoadMissionNames"); }
void overlay_FreeTextures() { standin_Note("overlay_FreeTextures"); }

OverlayPages overlay_Pages = {};

OverlayText overlay_TimedText = {}, overlay_InfoText = {};

namespace {
// Null becomes an empty text and a long one is cut. sets rises on each call, so repeating the same
// text still shows.
void keep(OverlayText& t, const char* text, int32_t value)
{
    std::snprintf(t.text, sizeof t.text, "%s", text ? text : "");
    t.value = value;
    ++t.sets;
}
} // namespace

void overlay_SetTimedText(const char* text, int32_t value) { keep(overlay_TimedText, text, value); }
void overlay_SetInfoText(const char* text, int32_t value) { keep(overlay_InfoText, text, value); }
