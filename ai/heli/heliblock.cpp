/*
 * Turns a state block written by the helicopter into force-feedback effects and a little-endian
 * copy in named shared memory. Each new update number first plays the effects of fresh pulses,
 * then copies the block out, then ages the pulses and sets the rumble. The local block, the
 * mapping and two remembered update numbers are shared by all of these steps, and a create has to
 * come first to map the view and restart the numbers at zero.
 */
#include "ai/heli/heliblock.h"

#include "foundation/input/ff.h"
#include "foundation/math/fixmath.h"
#include "mission/session/game.h"
#include "platform/shm.h"

#include <cstring>

HeliFeedbackBlock heliblock_Local;

namespace {

PlatShm* g_shm = nullptr;
uint32_t g_last = 0, g_lastRumble = 0;

void put32(uint8_t* p, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void force(uint32_t angle, int64_t magnitude, uint32_t duration, int32_t flag)
{
    // Sine and cosine have 22 fraction bits, so 1.0 is 4194304 and the shift takes the product
    // back to the magnitude's scale. The product is formed in 64 bits because 52428800 x 4194304
    // does not fit in 32.
    Fixed22 s, c;
    math_SinCosFast(angle, &s, &c);
    const int32_t x = static_cast<int32_t>((int64_t(s) * magnitude) >> 22);
    const int32_t y = static_cast<int32_t>((int64_t(c) * magnitude) >> 22);
    ff_SetDirectionalForce(x, y, duration, flag);
}

// Comparing first keeps the unsigned subtraction from wrapping: 255 after 5 updates gives 250, 3
// after 5 gives 0.
uint8_t decay(uint8_t pulse, uint32_t elapsed) { return pulse > elapsed ? static_cast<uint8_t>(pulse - elapsed) : 0; }

void copyOut()
{
    if (uint8_t* v = plat_ShmView(g_shm))
        heliblock_Pack(heliblock_Local, v);
}

} // namespace

void heliblock_Pack(const HeliFeedbackBlock& b, uint8_t* out)
{
    put32(out + 0, 0);
    put32(out + 4, static_cast<uint32_t>(b.roll));
    put32(out + 8, static_cast<uint32_t>(b.pitch));
    put32(out + 12, static_cast<uint32_t>(b.yaw));
    put32(out + 16, static_cast<uint32_t>(b.impactStrength));
    put32(out + 20, b.impactDirection);
    put32(out + 24, static_cast<uint32_t>(b.rotorFraction));
    put32(out + 28, b.rotorLoad);
    const uint8_t bytes[12] = {b.impactPulse, b.jettisonPulse, b.flarePulse, b.launchPulse1,
                               b.launchPulse2, b.cannon, b.bayMoving, b.bayStopPulse,
                               b.gearMoving, b.gearStopPulse, 0, 0};
    std::memcpy(out + 32, bytes, sizeof bytes);
}

void heliblock_CreateNamed(const char* name)
{
    ff_StopAll();
    if (g_shm)
        plat_ShmClose(g_shm);
    g_shm = plat_ShmCreate(name, HELIBLOCK_BYTES);
    heliblock_Local = HeliFeedbackBlock{};
    if (uint8_t* v = plat_ShmView(g_shm))
        std::memset(v, 0, HELIBLOCK_BYTES);
    g_last = g_lastRumble = 0;
}

void heliblock_Create() { heliblock_CreateNamed(HELIBLOCK_NAME); }

void heliblock_Clear()
{
    heliblock_Local = HeliFeedbackBlock{};
    if (uint8_t* v = plat_ShmView(g_shm))
        std::memset(v, 0, HELIBLOCK_BYTES);
    ff_StopAll();
}

void heliblock_Close()
{
    plat_ShmClose(g_shm);
    g_shm = nullptr;
    g_last = g_lastRumble = 0;
}

void heliblock_UpdateForces(uint32_t now)
{
    HeliFeedbackBlock& b = heliblock_Local;
    // A number that runs backwards only restarts the count, and the call then returns below.
    // Otherwise the unsigned difference would be huge and wipe out every pulse.
    if (now < g_last)
        g_last = now;
    if (now == g_last)
        return;
    const uint32_t elapsed = now - g_last;
    g_last = now;
    const bool ff = game_StartSettings.forceFeedback != 0;
    // A pulse plays only at exactly 255. The decay below takes off at least 1 in the same call, so
    // each event starts its effect once.
    if (ff) {
        if (b.impactPulse == 255)
            force(b.impactDirection, int64_t(b.impactStrength) << 16, 100000, 1);
        if (b.jettisonPulse == 255)
            force(0x7FFFFF80u, 39321600, 100000, 0);
        if (b.gearStopPulse == 255)
            force(0, 52428800, 100000, 0);
        if (b.bayStopPulse == 255)
            force(0, 52428800, 100000, 0);
        if (b.flarePulse == 255)
            force(0, 0xC80000, 100000, 0);
        if (b.launchPulse1 == 255)
            force(0x55555500u, 0x7D00000, 200000, 0);
        if (b.launchPulse2 == 255)
            force(0xAAAAAB00u, 0x7D00000, 200000, 0);
    }
    // Copied before the decay, so outside readers still see a fresh pulse as 255.
    copyOut();
    b.impactPulse = decay(b.impactPulse, elapsed);
    b.jettisonPulse = decay(b.jettisonPulse, elapsed);
    b.gearStopPulse = decay(b.gearStopPulse, elapsed);
    b.bayStopPulse = decay(b.bayStopPulse, elapsed);
    b.flarePulse = decay(b.flarePulse, elapsed);
    b.launchPulse1 = decay(b.launchPulse1, elapsed);
    b.launchPulse2 = decay(b.launchPulse2, elapsed);
    int32_t r = 0;
    if (b.cannon)
        r += 5000;
    if (b.bayMoving)
        r += 1000;
    if (b.gearMoving)
        r += 2000;
    if (b.rotorLoad)
        r += static_cast<int32_t>((int64_t(b.rotorLoad) * 2000) >> 16);
    if (ff) {
        if (now < g_lastRumble)
            g_lastRumble = now;
        // The rumble changes at most once in 15 updates; sums worked out in between are dropped.
        if (now - g_lastRumble >= 15) {
            g_lastRumble = now;
            if (r > 0)
                ff_SetPeriodicMagnitude(r);
            else
                ff_StopPeriodic();
        }
    }
}
