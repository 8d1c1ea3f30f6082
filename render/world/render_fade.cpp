// The husk's fade fraction, which the small item classes time their death effects by.
#include "mission/session/game.h"
#include "render/world/render.h"
#include "world/objects/dcb.h"

float render_SetFadeChannels(dcb* o)
{
    // STANDIN(worldrender): the model's fade channels are not driven yet; only the fraction is given.
    if (!o || o->destroyTime == 0 || o->destroyTiming == 0)
        return 1.0f;
    const uint32_t since = game_StartSettings.updateNumber - o->destroyTime;
    if (since >= o->destroyTiming)
        return 1.0f;
    return static_cast<float>(since) / static_cast<float>(o->destroyTiming);
}
