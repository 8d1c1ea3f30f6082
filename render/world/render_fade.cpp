// The husk's fade fraction, which the small item classes time their death
// effects by, and the model's destruction channels that the husk's pieces read.
#include "mission/session/game.h"
#include "render/models/model_channel.h"
#include "render/world/render.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <algorithm>

namespace {

// "OBJECT_DESTROY", then "OBJECT_DESTROY01" to "OBJECT_DESTROY05".
void setDestroyChannels(const int32_t values[6])
{
    static const int32_t first = model_FindChannel("OBJECT_DESTROY"); // the six follow each other
    for (int i = 0; i < 6; ++i)
        if (first > 0 && first + i < MODEL_CHANNEL_COUNT)
            model_ChannelValues[first + i] = values[i];
}

int32_t share(int64_t part, int64_t whole)
{
    return static_cast<int32_t>(std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0) * 65536.0);
}

} // namespace

float render_SetFadeChannels(dcb* o)
{
    int32_t channels[6] = {};
    if (!o || o->destroyTime == 0) {
        setDestroyChannels(channels);
        return 1.0f;
    }
    const uint32_t since = game_StartSettings.updateNumber - o->destroyTime;
    // Once the first timing has run out, the pieces go one step apart, each over the duration.
    if (since >= o->destroyTiming) {
        const ItemDef* item = o->itemDef;
        const int64_t duration = item && item->destroyTiming[1] > 0 ? item->destroyTiming[1] : 50;
        const int64_t step = item && item->destroyTiming[2] > 0 ? item->destroyTiming[2] : 25;
        const int64_t e = static_cast<int64_t>(since) - o->destroyTiming;
        channels[0] = share(e, 4 * step + duration);
        for (int k = 0; k < 5; ++k)
            channels[1 + k] = share(e - k * step, duration);
    }
    setDestroyChannels(channels);
    if (o->destroyTiming == 0 || since >= o->destroyTiming)
        return 1.0f;
    return static_cast<float>(since) / static_cast<float>(o->destroyTiming);
}
