/*
 * Turns one update's rotor speed, engine load and cannon state into looping sounds attached to the
 * helicopter. Pitches and fades are derived from the scaled rotor speed, and each layer then
 * becomes a loop request. The player's helicopter gets cockpit or outside loops by camera view and
 * also fills heliblock_Local; the others get outside loops only.
 */
#include "ai/heli/heli_internal.h"
#include "ai/heli/heli_state.h"
#include "ai/heli/heliblock.h"
#include "audio/sound.h"
#include "foundation/text/config.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/player/camera.h"

#include <algorithm>

namespace {

int32_t interp(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    int32_t v = y0;
    sound_Interpolate(&v, x, x0, x1, y0, y1);
    return v;
}

void layer(dcb* o, int32_t set, uint32_t key, int32_t pitch, int32_t volume, int32_t scale, bool moving)
{
    const SoundSet* s = o->itemDef ? o->itemDef->loopSet[set] : nullptr;
    if (!s)
        return;
    LoopRequest r{};
    r.object = o;
    r.set = s;
    r.position = &o->pos.pos;
    r.velocity = moving ? &o->velocity : nullptr;
    r.key = key;
    r.holdTime = 8;
    r.pitch = static_cast<uint32_t>(std::max(pitch, 0));
    // Adding 128 rounds the shift: volume 65535 gives 32768 at scale 128 and 65279 at scale 255.
    const int64_t v = (int64_t(std::clamp(volume, 0, 65535)) * std::clamp(scale, 0, 255) + 128) >> 8;
    r.volume = static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535));
    sound_AttachLoop(&r);
}

} // namespace

void heli_SoundLayers(dcb* o)
{
    HeliState* h = heli_State(o);
    if (!h)
        return;
    const HeliFlightParams& p = heli_Params;
    // Full scale, 65536, is reached at a rotorSpeed of 4551 * 65536 = 298254336 and held beyond
    // it.
    const int32_t f = static_cast<int32_t>(std::min<uint32_t>(h->rotorSpeed / 4551, 65536));
    // An engineLoad of 100 gives 65536 - 2048 = 63488; one of 3 gives 1966 - 2048, which is raised
    // to 0, so the lightest loads are silent.
    int32_t load = f == 0 ? 0 : std::min(((int32_t(h->engineLoad) * 167772 + 128) >> 8) - 2048, 65535);
    load = std::max(load, 0);
    h->rotorLoad = static_cast<uint32_t>(load);
    const bool players = heli_IsPlayers(o);
    const bool engine = (h->heliFlags & HELI_ENGINE) != 0;
    // Fades in, holds, fades out and stays 0 past medFadeOutEnd; the chain relies on these limits
    // ascending.
    int32_t medFade = 0;
    if (f <= p.medFadeInEnd)
        medFade = interp(f, p.medFadeInStart, p.medFadeInEnd, 0, 65535);
    else if (f <= p.medFadeOutStart)
        medFade = 65535;
    else if (f <= p.medFadeOutEnd)
        medFade = interp(f, p.medFadeOutStart, p.medFadeOutEnd, 65535, 0);
    const int32_t medPitch = interp(f, p.medPitchStart, p.medPitchEnd, p.medPitchStartP, p.medPitchEndP);
    const int32_t crsFade = interp(f, p.crsFadeInStart, p.crsFadeInEnd, 0, 65535);
    const int32_t crsPitch = interp(f, p.crsFadeInStart, p.crsFadeInEnd, p.crsPitchStartP, p.crsPitchEndP);
    const int32_t rotorVol = config_Block.rotor_volume;
    if (players) {
        if (engine) {
            const bool inside = camera_View.mode == CAMERA_FIRST;
            layer(o, inside ? 2 : 4, inside ? 2 : 4, crsPitch, crsFade, rotorVol, false);
            layer(o, inside ? 1 : 3, inside ? 1 : 3, medPitch, medFade, rotorVol, false);
        }
        // Outside the engine test, so a rotor still turning after shutdown can be heard.
        layer(o, 0, 0, f, load, rotorVol, false);
        heliblock_Local.rotorLoad = static_cast<uint32_t>(load);
        if (h->cannonCountdown) {
            const bool inside = camera_View.mode == CAMERA_FIRST;
            layer(o, inside ? 5 : 6, inside ? 5 : 6, 65536, 65535, 255, !inside);
        }
        heliblock_Local.cannon = h->cannonCountdown ? 1 : 0;
        return;
    }
    if (o->flags & DCB_INACTIVE)
        return;
    if (engine) {
        layer(o, 3, 3, crsPitch, crsFade, config_Block.SFXLevel, false);
        layer(o, 0, 0, f, load, config_Block.SFXLevel, false);
    } else {
        layer(o, 0, 0, f, load, rotorVol, false);
    }
    if (h->cannonCountdown)
        layer(o, 6, 6, 65536, 65535, 255, true);
}
