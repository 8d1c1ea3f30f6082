#include "mission/session/game_frame.h"

#include "foundation/platform/standin.h"
#include "foundation/platform/state.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"

// STANDIN(worldrender): nothing is drawn; the frame counts itself, flags that it ran, passes on the clock restart.
void game_Draw()
{
    standin_Note("game_Draw");
    GameStartSettings& g = game_StartSettings;
    ++g.framesThisSecond;
    g.frameDrawn = 1;
    if (game_TakeClockRestart())
        state_DrawRestart = 1;
}
