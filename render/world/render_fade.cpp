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

namespace {

// Duration D and step S of the item's destruction, 50 and 25 when not given.
void destroyTimes(const dcb* o, int64_t* duration, int64_t* step)
{
    const ItemDef* item = o->itemDef;
    *duration = item && item->destroyTiming[1] > 0 ? item->destroyTiming[1] : 50;
    *step = item && item->destroyTiming[2] > 0 ? item->destroyTiming[2] : 25;
}

// The six channels e updates after the delay ran out.
void channelsAt(const dcb* o, int64_t e, int32_t channels[6])
{
    int64_t duration = 0, step = 0;
    destroyTimes(o, &duration, &step);
    channels[0] = share(e, 4 * step + duration);
    for (int k = 0; k < 5; ++k)
        channels[1 + k] = share(e - k * step, duration);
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
    if (since >= o->destroyTiming)
        channelsAt(o, static_cast<int64_t>(since) - o->destroyTiming, channels);
    setDestroyChannels(channels);
    if (o->destroyTiming == 0 || since >= o->destroyTiming)
        return 1.0f;
    return static_cast<float>(since) / static_cast<float>(o->destroyTiming);
}

int32_t render_DestroyFrames(const dcb* o)
{
    if (!o || o->destroyTime == 0)
        return -1;
    const uint32_t since = game_StartSettings.updateNumber - o->destroyTime;
    // The destruction restarts when the delay has run out; the death time itself stays for the rest of the game.
    return static_cast<int32_t>(
        std::min<uint32_t>(since >= o->destroyTiming ? since - o->destroyTiming : since, 0x7FFFFFFFu));
}

float render_SetDestroyChannels(dcb* o)
{
    int32_t channels[6] = {};
    if (!o || o->destroyTime == 0) {
        setDestroyChannels(channels);
        return 1.0f;
    }
    const uint32_t since = game_StartSettings.updateNumber - o->destroyTime;
    if (since < o->destroyTiming) {
        setDestroyChannels(channels);
        return 0.0f;
    }
    const int64_t e = static_cast<int64_t>(since) - o->destroyTiming;
    channelsAt(o, e, channels);
    setDestroyChannels(channels);
    int64_t duration = 0, step = 0;
    destroyTimes(o, &duration, &step);
    return static_cast<float>(static_cast<double>(e) / static_cast<double>(4 * step + duration));
}
