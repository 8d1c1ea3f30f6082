/*
 * Plays forces on the controller that joy_Selected returns, by sending new parameters to five
 * effects made with the device. ff_Init makes the record and ff_SelectDevice copies its created
 * flags into g_status; each setter tests its flag there first, so with nothing selected it returns
 * at once. The device handle is borrowed from the controller record, so joystick set-up and
 * selection come before ff_Init, and ff_Shutdown before that controller is freed.
 */
#include "foundation/input/ff.h"

#include "foundation/input/devlist.h"
#include "foundation/input/joy.h"
#include "platform/input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

int32_t ff_Available = 1;

namespace {

constexpr uint32_t kPeriod = 50000; // microseconds of every wave
constexpr uint32_t kStartParams = PLAT_FF_START | PLAT_FF_PARAMS | PLAT_FF_DIRECTION | PLAT_FF_DURATION;
constexpr uint32_t kStartWave = PLAT_FF_START | PLAT_FF_PARAMS | PLAT_FF_ENVELOPE | PLAT_FF_DURATION;

DevList<FfDevice> g_list;
bool g_active = false; // the controller service is ours to use
FfDevice* g_selected = nullptr;
uint32_t g_status[5];
int32_t g_paused = 0;
int32_t g_lastX = 0, g_lastY = 0, g_lastPeriodic = 0;

PlatFfParams baseParams()
{
    PlatFfParams p{};
    p.duration = PLAT_FF_INFINITE;
    p.gain = 10000;
    return p;
}

// A square wave of the magnitude that starts at full strength and fades out
// over its whole duration (no fade when it lasts for ever).
void startFadingWave(PlatFfEffect* e, int32_t magnitude, uint32_t duration)
{
    PlatFfParams p = baseParams();
    p.magnitude = magnitude;
    p.period = kPeriod;
    p.attackLevel = uint32_t(magnitude);
    p.fadeTime = duration == PLAT_FF_INFINITE ? 0 : duration;
    p.duration = duration;
    (void)plat_FfSetEffect(e, &p, kStartWave);
}

int32_t magnitudeOf(int32_t x, int32_t y)
{
    if (x == 0 && y == 0)
        return 0;
    // Doubles, because ff_SetDirectionalForce passes x and y unclamped and their squares could
    // overflow 32 bits. (10000, 10000) gives 14142 and is cut to 10000.
    double m = std::sqrt(double(x) * x + double(y) * y);
    return int32_t(std::min(m, 10000.0));
}

// Effect numbers run from 1 to 5, the array from 0.
PlatFfEffect* effect(int n) { return g_selected ? g_selected->effect[n - 1] : nullptr; }

void acquire()
{
    if (g_selected)
        (void)plat_CtlAcquire(g_selected->device);
}

} // namespace

int32_t ff_Init()
{
    // Clears an earlier start, so that the list searched below holds just the record made here.
    ff_Shutdown();
    g_lastX = g_lastY = g_lastPeriodic = 0;
    JoyDevice* controller = joy_Selected();
    if (!joy_HasControllerService() || !controller || !(controller->flags & JOY_FORCEFEEDBACK))
        return -1;
    // Set before the create call, which refuses while it is false.
    g_active = true;
    if (!ff_CreateDevice(controller->instanceGuid)) {
        ff_SelectDevice(nullptr);
        return -1;
    }
    for (FfDevice* d = g_list.head; d; d = d->next) {
        if (std::memcmp(d->guid, controller->instanceGuid, 16) == 0) {
            ff_SelectDevice(d);
            return 0;
        }
    }
    ff_SelectDevice(nullptr);
    return -1;
}

void ff_Shutdown()
{
    // Every device goes, not just the selected one: none may outlive its controller.
    while (g_list.head)
        ff_DestroyDevice(g_list.head);
    g_active = false;
    std::memset(g_status, 0, sizeof g_status);
}

FfDevice* ff_CreateDevice(const uint8_t guid[16])
{
    JoyDevice* controller = joy_Selected();
    if (!g_active || !controller || !controller->device)
        return nullptr;
    auto* d = new (std::nothrow) FfDevice{};
    if (!d)
        return nullptr;
    devlist_Append(g_list, d);
    std::memcpy(d->guid, guid, 16);
    // The device is the selected controller's whatever guid is passed; guid only labels the record
    // for the search in ff_Init.
    d->device = controller->device;
    (void)plat_FfSetAutoCenter(d->device, true);
    plat_FfEnumActuators(d->device, ff_CountActuator, &d->actuators);
    PlatFfParams constant = baseParams();
    PlatFfParams wave = baseParams();
    wave.period = kPeriod;
    d->effect[0] = plat_FfCreateEffect(d->device, PlatFfKind::Constant, &constant);
    d->effect[1] = plat_FfCreateEffect(d->device, PlatFfKind::Constant, &constant);
    d->effect[2] = plat_FfCreateEffect(d->device, PlatFfKind::Square, &wave);
    d->effect[3] = plat_FfCreateEffect(d->device, PlatFfKind::Sine, &wave);
    d->effect[4] = plat_FfCreateEffect(d->device, PlatFfKind::Square, &wave);
    // An effect that can't be made leaves null; the device is still returned and the flag switches
    // that force off.
    d->created[0] = d->effect[0] ? 1 : 0;
    // Effects 2 and 3 share a flag: if one is missing, neither plays.
    d->created[1] = (d->effect[1] && d->effect[2]) ? 1 : 0;
    d->created[2] = d->effect[3] ? 1 : 0;
    d->created[3] = d->effect[4] ? 1 : 0;
    return d;
}

void ff_DestroyDevice(FfDevice* d)
{
    if (!d)
        return;
    // Deselects first, so that g_selected doesn't point at freed memory and the status flags drop
    // to 0.
    if (d == g_selected)
        ff_SelectDevice(nullptr);
    devlist_Unlink(g_list, d);
    for (PlatFfEffect*& e : d->effect) {
        plat_FfReleaseEffect(e);
        e = nullptr;
    }
    delete d;
}

void ff_SelectDevice(FfDevice* d)
{
    g_selected = d;
    std::memset(g_status, 0, sizeof g_status);
    if (!d) {
        g_paused = 0;
        return;
    }
    g_status[0] = 1;
    for (int i = 0; i < 4; ++i)
        g_status[i + 1] = d->created[i];
}

void ff_SetConstantForce(int32_t x, int32_t y)
{
    if (!g_status[1])
        return;
    x = std::clamp(x, -10000, 10000);
    y = std::clamp(y, -10000, 10000);
    // Compared after clamping: (12000, 0) following (10000, 0) sends nothing. ff_Init sets the
    // last values to 0, so a stop before the first push sends nothing either.
    if (x == g_lastX && y == g_lastY)
        return;
    acquire();
    PlatFfParams p = baseParams();
    p.magnitude = magnitudeOf(x, y);
    p.dirX = x;
    p.dirY = y;
    (void)plat_FfSetEffect(effect(1), &p, kStartParams);
    g_lastX = x;
    g_lastY = y;
}

void ff_StopConstantForce() { ff_SetConstantForce(0, 0); }

void ff_SetDirectionalForce(int32_t x, int32_t y, uint32_t duration, int32_t rumble)
{
    if (!g_status[2])
        return;
    int32_t m = magnitudeOf(x, y);
    // (6000, 8000) gives 10000 for the push and 5000 for the rumble; of 200000 microseconds the
    // push takes 100000, while the wave fades over all 200000.
    int32_t h = m >> 1;
    acquire();
    PlatFfParams p = baseParams();
    p.magnitude = m;
    p.dirX = x;
    p.dirY = y;
    // Infinite is passed on unchanged: half of 0xFFFFFFFF would be a finite time.
    p.duration = duration == PLAT_FF_INFINITE ? PLAT_FF_INFINITE : duration >> 1;
    (void)plat_FfSetEffect(effect(2), &p, kStartParams);
    if (rumble)
        startFadingWave(effect(3), h, duration);
}

// The rumble argument is 1 so that effect 3 is silenced along with effect 2.
void ff_StopDirectionalForce() { ff_SetDirectionalForce(0, 0, 0, 1); }

void ff_SetPeriodicMagnitude(int32_t magnitude)
{
    if (!g_status[3])
        return;
    magnitude = std::clamp(magnitude, 0, 10000);
    if (magnitude == g_lastPeriodic)
        return;
    acquire();
    PlatFfParams p = baseParams();
    p.magnitude = magnitude;
    p.period = kPeriod;
    (void)plat_FfSetEffect(effect(4), &p, PLAT_FF_START | PLAT_FF_PARAMS | PLAT_FF_DURATION);
    g_lastPeriodic = magnitude;
}

void ff_StopPeriodic() { ff_SetPeriodicMagnitude(0); }

void ff_SetPulse(int32_t magnitude, uint32_t duration)
{
    if (!g_status[4])
        return;
    startFadingWave(effect(5), std::clamp(magnitude, 0, 10000), duration);
}

void ff_StopPulse() { ff_SetPulse(0, PLAT_FF_INFINITE); }

void ff_StopAll()
{
    ff_StopConstantForce();
    ff_StopDirectionalForce();
    ff_StopPeriodic();
    ff_StopPulse();
}

void ff_PauseEffects(int32_t inactive)
{
    if (!g_selected)
        return;
    g_paused = inactive;
    if (inactive) {
        plat_CtlUnacquire(g_selected->device);
        return;
    }
    acquire();
    // These two are sent with infinite duration, so they have to resume; the others take their
    // duration from the caller and are left alone. The created flags aren't tested here, hence the
    // null check.
    for (int n : {1, 4})
        if (PlatFfEffect* e = effect(n))
            (void)plat_FfStartEffect(e);
}

bool ff_CountActuator(uint32_t, void* counter)
{
    if (counter)
        ++*static_cast<uint32_t*>(counter);
    return true;
}

const uint32_t* ff_Status() { return g_status; }
