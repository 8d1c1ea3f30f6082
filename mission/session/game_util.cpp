/*
 * Carries out small player commands and mission actions on the shared game settings: stepping the
 * reticle or crosshair, switching the command map and showing a mission text. It also keeps one
 * flag for other code to set and read.
 */
#include "mission/session/game_util.h"

#include "audio/sound.h"
#include "foundation/input/mouse.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "terrain_fx/scope/scope.h"
#include "ui/cmap/cmap.h"
#include "ui/input/msg.h"
#include "world/objects/obj.h"

#include <cstdio>

namespace {

constexpr uint32_t kMapRestricted = 0x1000000;
int32_t g_statFlag = 0;

} // namespace

void game_CycleCrosshair()
{
    GameStartSettings& g = game_StartSettings;
    if (scope_IsActive()) {
        if (++g.scopeReticle > 8)
            g.scopeReticle = 0;
        return;
    }
    // From colour 8 the index becomes 9 and the crosshair goes off; the next step makes it 10,
    // which turns it on at colour 0.
    if (++g.crosshairsColor <= 8)
        return;
    // Past the last colour the crosshair goes off (the index stays above 8);
    // the next step turns it on again at colour 0.
    if (g.crosshairs) {
        g.crosshairs = 0;
    } else {
        g.crosshairs = 1;
        g.crosshairsColor = 0;
    }
}

namespace {
const SoundSet* namedSound(const char* name)
{
    int32_t row = sound_NamedIndex(name);
    return row < 0 ? nullptr : sound_Named[row];
}
} // namespace

void game_ToggleCommandMap()
{
    GameStartSettings& g = game_StartSettings;
    g.commandMapOpen = !g.commandMapOpen;
    // The flag has already been flipped here, so it tells the new state of the map.
    if (g.commandMapOpen) {
        bool restricted = (obj_Player && (obj_Player->flags & kMapRestricted)) || client_GetStartDelay() != 0;
        cmap_Open(restricted ? 4 : 0);
        sound_Play2D(namedSound("PU_CSCREEN_OPEN"));
    } else {
        sound_Play2D(namedSound("PU_CSCREEN_CLOSE"));
    }
    mouse_DrainMessages();
}

void game_ShowTriggeredText(int32_t number)
{
    // Number 7 gives "ID007". The longest result, "ID-2147483648", needs 14 bytes with its
    // terminator, so 16 are enough.
    char key[16];
    std::snprintf(key, sizeof key, "ID%03i", number);
    const char* text = text_GetMissionText("Triggered Text", key);
    if (text[0])
        msg_AddLine(text, 0xFFFFFFFFu);
}

void game_SetStatFlag(int32_t flag) { g_statFlag = flag; }
int32_t game_GetStatFlag() { return g_statFlag; }
