// The weather step: eases the environment toward its bases, runs the lightning
// flashes, the fade and the quake, fills the two wind histories and scrolls the
// clouds. Its random generator is its own.
#include <algorithm>

#include "audio/sound.h"
#include "net/netgame.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"
#include "world/objects/dcb.h"
#include "world/player/player.h"

namespace {

// The steady state of the noise filter grows as gain / (4096 - 15 x gain) and
// passes every bound from a gain of 273: the gain is held below that.
constexpr int32_t kMaxWindGain = 272;

// The result is the low 12 bits, 0..4095, while the whole state carries on. A state of 0 would
// stay 0 for good, so the seed must not be 0.
int32_t nextRandom()
{
    uint32_t s = sky_Weather.random;
    s = (s << 9) | (s >> 23);
    if (s & 0x80000000u)
        s += 0x1ABB09u;
    sky_Weather.random = s;
    return static_cast<int32_t>(s & 0xFFF);
}

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The flash colours of one strength (0 clears them).
void setFlash(int32_t k)
{
    const uint32_t L = sky_Env.lightning;
    auto scaled = [&](int shift) {
        uint32_t out = 0;
        for (int s = 0; s < 24; s += 8)
            out |= std::min<uint32_t>(255, (((L >> s) & 255) * static_cast<uint32_t>(k)) >> shift) << s;
        return out;
    };
    sky_Env.sky.flash = scaled(8);
    sky_Env.fog.flash = sky_Env.skyFog.flash = scaled(9);
    sky_Env.ground.flash = scaled(10);
    sky_Env.sun.flash = 0;
}

void thunder(Fixed16 distance, uint32_t bearing)
{
    if (!net_LocalPlayerExists)
        return;
    const int32_t row = sound_NamedIndex("THUNDER");
    if (row >= 0 && sound_Named[row])
        sound_PlayRelative(sound_Named[row], bearing, distance);
}

// count is the counter's value after its decrement. Between entries the last strength holds, so a
// counter must start above the first count to play the whole table.
struct FlashStep {
    int32_t count, strength;
};
constexpr FlashStep kNear[] = {{10, 200}, {6, 255}, {4, 200}, {2, 255}, {0, 0}};
constexpr FlashStep kFar[] = {{31, 200}, {28, 150}, {26, 200}, {24, 150}, {23, 100}, {22, 50}, {20, 0}};

template <size_t N> void runFlash(int32_t* counter, const FlashStep (&steps)[N], Fixed16 distance, uint32_t bearing)
{
    if (*counter == 0)
        return;
    --*counter;
    for (const FlashStep& f : steps)
        if (f.count == *counter)
            setFlash(f.strength);
    // Thunder comes when the counter runs out: for kNear in the step that clears the flash, for
    // kFar twenty steps after its light is gone.
    if (*counter == 0)
        thunder(distance, bearing);
}

// Moves 1/32 of the gap. A round of 16 stops within 16 steps of the base on either side; 31
// reaches a higher base exactly but can stop up to 31 above a lower one.
void easeScalar(EnvScalar* s, int32_t round)
{
    const int64_t d = static_cast<int64_t>(s->base) - s->current + round;
    s->current = clamp32(s->current + (d >> 5));
}

// One colour: target toward base with eight fraction bits a channel, then
// current = (target + flash) x multiplier (0x40 = 1.0) x fade.
void easeColour(EnvColor* c, uint32_t multiplier, int32_t fadeFactor)
{
    if (c->target != c->base) {
        uint32_t target = 0, fraction = 0;
        for (int s = 0; s < 32; s += 8) {
            const int32_t t = static_cast<int32_t>((c->target >> s) & 255);
            const int32_t fr = static_cast<int32_t>((c->fraction >> s) & 255);
            const int32_t b = static_cast<int32_t>((c->base >> s) & 255);
            int32_t tf = (t * 256 + fr) >> 2;
            const int32_t d = ((b * 256) >> 2) - tf;
            // The extra 1 keeps a small rise from stalling; a fall needs none, since the shift
            // rounds down. From 0 toward 255, d is 16320 and tf becomes 511, stored as target 7
            // and fraction 252.
            tf += (d >> 5) + (d > 0 ? 1 : 0);
            target |= static_cast<uint32_t>(tf >> 6) << s;
            fraction |= static_cast<uint32_t>((tf & 63) * 4) << s;
        }
        c->target = target;
        c->fraction = fraction;
    } else {
        c->fraction = 0;
    }
    uint32_t current = 0;
    for (int s = 0; s < 24; s += 8) {
        const uint32_t sum = std::min<uint32_t>(255, ((c->target >> s) & 255) + ((c->flash >> s) & 255));
        // A channel of 200 with multiplier 0x40 gives 6400, and without fade the factor 2048
        // brings it back to 200. Larger multipliers can brighten, hence the cap at 255.
        const uint32_t p = (sum * ((multiplier >> s) & 255)) >> 1;
        const uint32_t v =
            static_cast<uint32_t>((static_cast<uint64_t>(p) * static_cast<uint32_t>(fadeFactor >> 4)) >> 16);
        current |= std::min<uint32_t>(255, v) << s;
    }
    c->current = current;
}

} // namespace

void sky_WeatherStep()
{
    EnvSettings& e = sky_Env;
    WeatherState& w = sky_Weather;
    int32_t r = nextRandom();

    const int64_t gain = std::clamp(e.windGain, -kMaxWindGain, kMaxWindGain);
    // A low-pass filter over squared noise, which favours small values. At gain 256 the new value
    // is one sixteenth fresh noise and fifteen sixteenths the previous result.
    const int32_t v =
        clamp32(((static_cast<int64_t>(r) * r >> 8) + 15 * static_cast<int64_t>(w.prevNoise)) * gain >> 12);
    w.prevNoise = v;

    sky_FlickerPhase = (sky_FlickerPhase + 1) & 255;
    // Calm gives 65535 and noise of 32768 or more gives 0; 20000 gives 25535.
    const int64_t flicker = 65535 - 2 * static_cast<int64_t>(v);
    sky_FlickerTable[sky_FlickerPhase] = flicker < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(flicker, 65535));

    // A damped spring pushed by the noise and pulled toward 32768. The velocity uses the position
    // just updated and loses 1/64 per step; swingFilter then smooths the position. Its entry must
    // share the index of the flicker entry above.
    w.springPos = clamp32(static_cast<int64_t>(w.springPos) + v + w.springVel);
    w.springVel =
        clamp32((static_cast<int64_t>(w.springVel) + ((32768 - static_cast<int64_t>(w.springPos)) >> 4)) * 63 >> 6);
    w.swingFilter = static_cast<int32_t>(
        std::clamp<int64_t>((static_cast<int64_t>(w.swingFilter) * 31 + w.springPos) >> 5, 0, 65535));
    sky_SwingTable[sky_FlickerPhase] = w.swingFilter;

    sky_WorldFlash = std::max(0, clamp32(static_cast<int64_t>(sky_WorldFlash) - sky_WorldFlashDecay));

    if (w.quake != 0) {
        for (int32_t i = 0; i < dcb_Pools.count[0]; ++i) {
            dcb& p = dcb_Pools.pool[0][i];
            if (p.item == 0)
                continue;
            // x gains 0..511 and y -4096..4064 in Fixed16 steps. The sums are unsigned so that
            // they wrap instead of overflowing.
            p.pos.pos.x = static_cast<int32_t>(static_cast<uint32_t>(p.pos.pos.x) + static_cast<uint32_t>(r >> 3));
            p.pos.pos.y = static_cast<int32_t>(static_cast<uint32_t>(p.pos.pos.y) +
                                               static_cast<uint32_t>(static_cast<int8_t>(r & 255) * 32));
            p.prevPos.ang[0] += static_cast<uint32_t>(r >> 1);
            player_State.flash[PLAYER_FLASH_A] = 255; // the view's shake level: the camera shakes from it
            // A new number for the next object, so they do not all move alike.
            r = nextRandom();
        }
        --w.quake;
    }

    // Flashes run before the colours are eased, so they show in the same step. Both write the same
    // flash fields, and where both set one, the far flash wins.
    runFlash(&w.nearFlash, kNear, 65536, 0);
    runFlash(&w.farFlash, kFar, 10 * 65536, 100);

    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    e.fogDistance.base = std::clamp(e.fogDistance.base, 2 * 65536, std::max(e.fogLimit, 2 * 65536));
    easeScalar(&e.fogDistance, 16);
    easeScalar(&e.fov, 16);
    easeScalar(&e.cloudHeight, 16);
    easeScalar(&e.cloudSpeed, 31);

    const int32_t fade = sky_WorldFlash > 32768 ? 0 : 32768 - sky_WorldFlash;
    // The order matters: dimming scales gain, and gain scales the rest, each from this step's
    // current value. Fade enters at all three stages: with both bases at 0x404040, settled and
    // without flash, a fade of 16384 gives dimming 0x20 and gain 0x10, and a colour channel of 200
    // ends at 25.
    easeColour(&e.dimming, 0x404040, fade);
    easeColour(&e.gain, e.dimming.current, fade);
    for (EnvColor* c : {&e.sun, &e.sky, &e.ground, &e.fog, &e.skyFog, &e.ceiling, &e.cloud, &e.floor})
        easeColour(c, e.gain.current, fade);

    e.cloudScroll =
        static_cast<int32_t>(static_cast<uint32_t>(e.cloudScroll) + static_cast<uint32_t>(e.cloudSpeed.current));
    // Handed over last, so the drawing layer gets the generator state and the gain of this
    // finished step.
    weather_NoiseWord = w.random;
    gsys_SetVertexTint(e.gain.current);
    light_SetTint(e.gain.current);
}
