/*
 * Turns SDL controllers into the game's state records and its force feedback parameters into SDL
 * haptic effects. A nested open count guards the controller service; enumeration hands out
 * instance GUIDs, creation turns one back into an open device, and state is polled only between
 * acquire and unacquire. Effects keep their own copy of the parameters and are either uploaded to
 * the device or, while recording, noted in a ring. The basic joystick reader and the software
 * controllers hold their own SDL joystick subsystem references, so they work without the
 * controller service being open.
 */
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

struct PlatCtlDevice {
    SDL_JoystickID id;
    SDL_GameController* pad; // null for a controller read by axis number
    // With a pad this handle belongs to the game controller and is not closed separately;
    // otherwise the device owns it.
    SDL_Joystick* joy;
    // Stays null when haptics are unavailable or the device was created while recording, so later
    // real effects on that device are refused.
    SDL_Haptic* haptic;
    unsigned hapticCaps;
    bool acquired;
};

struct PlatFfEffect {
    // Not owned. Playing, updating and destroying go through this device's haptic handle, so
    // release an effect before its device.
    PlatCtlDevice* device;
    PlatFfKind kind;
    uint16_t sdlType; // 0 while recorded only
    // Stays -1 when no SDL effect stands behind this one; the set, start and release calls test
    // for that.
    int sdlId;
    uint32_t serial;
    PlatFfParams params;
};

namespace {

int g_openCount = 0;
bool g_haptic = false;

bool g_record = false;
constexpr uint32_t kRingSize = 256;
PlatFfRecord g_ring[kRingSize];
uint32_t g_ringCount = 0; // total noted; the last kRingSize are kept
// Runs on across devices and ring clears, so a serial identifies one effect even after the ring is
// emptied.
uint32_t g_serial = 0;

// Copies the parameters by value, so a later set cannot alter earlier records. The slot is reset
// first because it may hold an older record, and operations without an effect must show serial 0.
void note(PlatFfOp op, const PlatFfEffect* e, uint32_t what)
{
    PlatFfRecord& r = g_ring[g_ringCount % kRingSize];
    r = PlatFfRecord{};
    r.op = op;
    r.what = what;
    if (e) {
        r.effect = e->serial;
        r.kind = e->kind;
        r.params = e->params;
    }
    ++g_ringCount;
}

// Shifts SDL's signed range to unsigned: -32768 becomes 0, 0 becomes 32768 and 32767 becomes
// 65535.
int32_t axis16(int v) { return std::clamp(v + 32768, 0, 65535); }

// Impossible combinations, such as up with down from a d-pad, fall to the default and count as
// centred.
uint32_t povOf(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return PLAT_POV_CENTERED;
    }
}

// The instance GUID: the session-wide instance id, then the product GUID's tail.
void instanceGuid(int index, uint8_t out[16])
{
    SDL_JoystickGUID g = SDL_JoystickGetDeviceGUID(index);
    std::memcpy(out, g.data, 16);
    // The id goes in low byte first, whatever the machine's byte order, and plat_CtlCreateDevice
    // decodes it the same way. Two controllers of the same model therefore still get different
    // GUIDs: id 3 starts with bytes 3, 0, 0, 0.
    uint32_t id = uint32_t(SDL_JoystickGetDeviceInstanceID(index));
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(id >> (8 * i));
}

// Device indices shift as controllers come and go while instance ids do not, so the index is
// looked up just before use. Returns -1 when the controller is gone.
int indexOfInstance(SDL_JoystickID id)
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return i;
    return -1;
}

// The pad buttons in the order the game numbers them.
const SDL_GameControllerButton kPadButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,
    SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3,
    SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};

// Expects a state already cleared by plat_CtlGetState: only hat 0 and the first buttons are
// written here.
void readPad(SDL_GameController* pad, PlatCtlState* s)
{
    s->x = axis16(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    s->y = axis16(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    s->rx = axis16(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
    s->ry = axis16(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    int lt = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    int rt = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // Both triggers share one axis and cancel out. Left fully down gives 65535, right fully down
    // gives 1, and both pressed equally give 32768, the same as neither.
    s->z = std::clamp(32768 + lt - rt, 0, 65535);
    s->rz = 32768;
    s->slider[0] = s->slider[1] = 32768;
    for (size_t i = 0; i < std::size(kPadButtons); ++i)
        s->buttons[i] = SDL_GameControllerGetButton(pad, kPadButtons[i]) ? 0x80 : 0;
    // Builds an SDL hat value from the four d-pad buttons so that povOf serves pads and sticks
    // alike; up and right together give 4500.
    Uint8 hat = 0;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP))
        hat |= SDL_HAT_UP;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
        hat |= SDL_HAT_DOWN;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
        hat |= SDL_HAT_LEFT;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
        hat |= SDL_HAT_RIGHT;
    s->pov[0] = povOf(hat);
}

void readStick(SDL_Joystick* joy, PlatCtlState* s)
{
    int axes = SDL_JoystickNumAxes(joy);
    // An axis the controller lacks reads as centred instead of 0, which would look like a full
    // deflection.
    auto axis = [&](int n) { return n < axes ? axis16(SDL_JoystickGetAxis(joy, n)) : 32768; };
    s->x = axis(0);
    s->y = axis(1);
    s->rz = axis(2);
    s->slider[0] = axis(3);
    s->rx = axis(4);
    s->ry = axis(5);
    s->z = axis(6);
    s->slider[1] = axis(7);
    // The cap is the size of the state's button array; further buttons are ignored.
    int buttons = std::min(SDL_JoystickNumButtons(joy), 128);
    for (int i = 0; i < buttons; ++i)
        s->buttons[i] = SDL_JoystickGetButton(joy, i) ? 0x80 : 0;
    int hats = std::min(SDL_JoystickNumHats(joy), 4);
    for (int h = 0; h < hats; ++h)
        s->pov[h] = povOf(SDL_JoystickGetHat(joy, h));
}

// Scales -10000 .. 10000 to SDL's signed range, so 5000 gives 16383. Clamping before the
// multiplication keeps the product within 32 bits.
Sint16 level(int32_t m) { return Sint16(std::clamp(m, -10000, 10000) * 32767 / 10000); }
// SDL envelope levels end at 32767 although the field is unsigned, hence the same scale as level.
Uint16 level16(uint32_t m) { return Uint16(std::min<uint32_t>(m, 10000) * 32767 / 10000); }
// The infinite value must be tested before dividing, or it would turn into a finite 4294967 ms.
// Other lengths round down, so anything under 1000 microseconds becomes 0.
Uint32 lengthMs(uint32_t us) { return us == PLAT_FF_INFINITE ? SDL_HAPTIC_INFINITY : us / 1000; }
// Envelope times have 16-bit fields in SDL; longer times saturate at 65535 ms instead of wrapping
// to a short one.
Uint16 shortMs(uint32_t us) { return Uint16(std::min<uint32_t>(us / 1000, 65535)); }

// Builds the complete SDL effect from the stored parameters, for creation and for every update.
// The caller must have chosen sdlType already, since it selects the union member that is filled.
SDL_HapticEffect sdlEffect(const PlatFfEffect* e)
{
    const PlatFfParams& p = e->params;
    SDL_HapticEffect h;
    // The effect is a union, and fields not set below, such as delay and trigger button, must be
    // 0.
    std::memset(&h, 0, sizeof h);
    h.type = e->sdlType;
    SDL_HapticDirection dir{};
    dir.type = SDL_HAPTIC_CARTESIAN;
    dir.dir[0] = p.dirX;
    dir.dir[1] = p.dirY;
    if (p.dirX == 0 && p.dirY == 0)
        dir.dir[0] = 1; // no direction at all is refused; the magnitude is 0 then anyway
    switch (e->sdlType) {
    case SDL_HAPTIC_CONSTANT:
        h.constant.direction = dir;
        h.constant.length = lengthMs(p.duration);
        h.constant.level = level(p.magnitude);
        h.constant.attack_length = shortMs(p.attackTime);
        h.constant.attack_level = level16(p.attackLevel);
        h.constant.fade_length = shortMs(p.fadeTime);
        h.constant.fade_level = level16(p.fadeLevel);
        break;
    case SDL_HAPTIC_SINE:
        h.periodic.direction = dir;
        h.periodic.length = lengthMs(p.duration);
        // Periods under a millisecond would divide to 0, so they are raised to 1 ms.
        h.periodic.period = Uint16(std::clamp<uint32_t>(p.period / 1000, 1, 65535));
        h.periodic.magnitude = level(p.magnitude);
        h.periodic.offset = level(p.offset);
        h.periodic.phase = Uint16(std::min<uint32_t>(p.phase, 35999));
        h.periodic.attack_length = shortMs(p.attackTime);
        h.periodic.attack_level = level16(p.attackLevel);
        h.periodic.fade_length = shortMs(p.fadeTime);
        h.periodic.fade_level = level16(p.fadeLevel);
        break;
    default: // SDL_HAPTIC_LEFTRIGHT: both motors at the wave's strength
        h.leftright.length = lengthMs(p.duration);
        // Motor strengths are unsigned and use all 16 bits, unlike the levels above: 5000 gives
        // 32767 and 10000 gives 65535.
        h.leftright.large_magnitude = Uint16(std::clamp(p.magnitude, 0, 10000) * 65535 / 10000);
        h.leftright.small_magnitude = h.leftright.large_magnitude;
        break;
    }
    return h;
}

// One software controller. The slot number is the public id; the SDL instance id is kept to find
// the device index again at detach, and the open handle is what the setters write through.
struct Virtual {
    bool used;
    bool pad;
    SDL_JoystickID id;
    SDL_Joystick* joy;
};
Virtual g_virtual[8];

// Returns null for an id out of range or a free slot, which turns the setters and the detach into
// no-ops.
SDL_Joystick* virtualJoy(int id)
{
    return (id >= 0 && id < int(std::size(g_virtual)) && g_virtual[id].used) ? g_virtual[id].joy : nullptr;
}

// Set only by plat_JoyBasicCount, so the basic reader answers nothing until that has been called.
bool g_basicOpen = false;
SDL_Joystick* g_basic[16];

// Opens joysticks on first use and keeps them in a cache by index, so repeated polls do not reopen
// them.
SDL_Joystick* basicJoy(uint32_t index)
{
    if (!g_basicOpen || index >= std::size(g_basic) || int(index) >= SDL_NumJoysticks())
        return nullptr;
    // A cached handle whose controller was unplugged is dropped, so that whatever now has this
    // index can be opened in its place.
    if (g_basic[index] && !SDL_JoystickGetAttached(g_basic[index])) {
        SDL_JoystickClose(g_basic[index]);
        g_basic[index] = nullptr;
    }
    if (!g_basic[index])
        g_basic[index] = SDL_JoystickOpen(int(index));
    return g_basic[index];
}

} // namespace

// Only the first call starts SDL; a failed start leaves the count at 0, so the call can be
// repeated.
bool plat_CtlOpen()
{
    if (g_openCount > 0) {
        ++g_openCount;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    // Haptics are optional: without them controllers still open and read, only without force
    // feedback.
    g_haptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    ++g_openCount;
    return true;
}

// Only the call that brings the count to 0 shuts down, and surplus calls are ignored. Haptics are
// quit only if they started, to keep SDL's subsystem counts balanced.
void plat_CtlClose()
{
    if (g_openCount == 0 || --g_openCount > 0)
        return;
    if (g_haptic)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    g_haptic = false;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

void plat_CtlEnumerate(PlatCtlEnumProc proc, void* user)
{
    if (g_openCount == 0 || !proc)
        return;
    // Lets SDL notice controllers plugged in or removed since the last update before they are
    // counted.
    SDL_JoystickUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        PlatCtlInfo info{};
        const char* joyName = SDL_JoystickNameForIndex(i);
        const char* padName = SDL_IsGameController(i) ? SDL_GameControllerNameForIndex(i) : nullptr;
        // Prefers the name from SDL's pad mapping, then the joystick name, then an empty string,
        // since a null must not reach the %s.
        std::snprintf(info.instanceName, sizeof info.instanceName, "%s", padName ? padName : joyName ? joyName : "");
        std::snprintf(info.productName, sizeof info.productName, "%s", joyName ? joyName : "");
        instanceGuid(i, info.instanceGuid);
        SDL_JoystickGUID g = SDL_JoystickGetDeviceGUID(i);
        std::memcpy(info.productGuid, g.data, 16);
        if (!proc(&info, user))
            return;
    }
}

// Decodes the instance id from the first four GUID bytes, finds its present index and opens it.
// The caller owns the result and returns it with plat_CtlReleaseDevice.
PlatCtlDevice* plat_CtlCreateDevice(const uint8_t guid[16])
{
    if (g_openCount == 0 || !guid)
        return nullptr;
    SDL_JoystickID id =
        SDL_JoystickID(uint32_t(guid[0]) | uint32_t(guid[1]) << 8 | uint32_t(guid[2]) << 16 | uint32_t(guid[3]) << 24);
    int index = indexOfInstance(id);
    if (index < 0)
        return nullptr;
    uint8_t now[16];
    instanceGuid(index, now);
    // The id alone is not enough: the remaining bytes must match too, so a GUID with the same id
    // but another product tail is refused.
    if (std::memcmp(now, guid, 16) != 0)
        return nullptr;
    auto* d = new PlatCtlDevice{};
    d->id = id;
    if (SDL_IsGameController(index)) {
        d->pad = SDL_GameControllerOpen(index);
        d->joy = d->pad ? SDL_GameControllerGetJoystick(d->pad) : nullptr;
    } else {
        d->joy = SDL_JoystickOpen(index);
    }
    if (!d->joy) {
        delete d;
        return nullptr;
    }
    // Recording leaves the haptic device closed, so nothing can play on it by accident.
    if (!g_record && g_haptic && SDL_JoystickIsHaptic(d->joy) == SDL_TRUE) {
        d->haptic = SDL_HapticOpenFromJoystick(d->joy);
        if (d->haptic) {
            d->hapticCaps = SDL_HapticQuery(d->haptic);
            if (d->hapticCaps & SDL_HAPTIC_GAIN)
                SDL_HapticSetGain(d->haptic, 100);
        }
    }
    return d;
}

void plat_CtlReleaseDevice(PlatCtlDevice* d)
{
    if (!d)
        return;
    // The haptic handle was opened from the joystick, so it is closed first.
    if (d->haptic)
        SDL_HapticClose(d->haptic);
    if (d->pad)
        SDL_GameControllerClose(d->pad);
    else if (d->joy)
        SDL_JoystickClose(d->joy);
    delete d;
}

bool plat_CtlGetCaps(PlatCtlDevice* d, PlatCtlCaps* caps)
{
    if (!d || !caps)
        return false;
    *caps = PlatCtlCaps{};
    caps->attached = SDL_JoystickGetAttached(d->joy) == SDL_TRUE;
    if (d->pad) {
        caps->hats = 1;
    } else {
        // The thresholds follow readStick's axis numbers: with three axes there is an Rz but no
        // slider, with four there are both.
        int axes = SDL_JoystickNumAxes(d->joy);
        caps->rz = axes > 2;
        caps->slider = axes > 3;
        caps->hats = uint32_t(std::clamp(SDL_JoystickNumHats(d->joy), 0, 4));
    }
    // Only effect types that plat_FfCreateEffect can pick count; a device offering just springs,
    // say, reports no force feedback.
    unsigned playable = SDL_HAPTIC_CONSTANT | SDL_HAPTIC_SINE | SDL_HAPTIC_LEFTRIGHT;
    caps->forceFeedback = g_record || (d->haptic && (d->hapticCaps & playable));
    return true;
}

int plat_CtlAcquire(PlatCtlDevice* d)
{
    // Attachment is tested before the acquired flag, so an unplugged device gives -1 even if it
    // was acquired earlier.
    if (!d || SDL_JoystickGetAttached(d->joy) != SDL_TRUE)
        return -1;
    if (d->acquired)
        return 1;
    d->acquired = true;
    if (g_record)
        note(PlatFfOp::Acquire, nullptr, 0);
    return 0;
}

void plat_CtlUnacquire(PlatCtlDevice* d)
{
    if (!d || !d->acquired)
        return;
    // Clearing the flag makes a second call do nothing, so effects are stopped and the operation
    // noted once per acquire.
    d->acquired = false;
    if (d->haptic)
        SDL_HapticStopAll(d->haptic);
    if (g_record)
        note(PlatFfOp::Unacquire, nullptr, 0);
}

bool plat_CtlGetState(PlatCtlDevice* d, PlatCtlState* s)
{
    if (!d || !s || !d->acquired)
        return false;
    SDL_JoystickUpdate();
    if (SDL_JoystickGetAttached(d->joy) != SDL_TRUE)
        return false;
    std::memset(s, 0, sizeof *s);
    // A hat of 0 means up, so the hats the controller lacks must be set to centred after the
    // clearing.
    for (uint32_t& p : s->pov)
        p = PLAT_POV_CENTERED;
    if (d->pad)
        readPad(d->pad, s);
    else
        readStick(d->joy, s);
    return true;
}

// Copies the parameters, picks the best SDL type the device has and uploads the effect. While
// recording it succeeds on any device, with no SDL effect behind it.
PlatFfEffect* plat_FfCreateEffect(PlatCtlDevice* d, PlatFfKind kind, const PlatFfParams* params)
{
    if (!d || !params)
        return nullptr;
    auto* e = new PlatFfEffect{};
    e->device = d;
    e->kind = kind;
    e->params = *params;
    e->sdlId = -1;
    if (g_record) {
        e->serial = ++g_serial;
        note(PlatFfOp::Create, e, 0);
        return e;
    }
    if (!d->haptic) {
        delete e;
        return nullptr;
    }
    // Constant has no substitute; waves try sine first and rumble second. If nothing fits, sdlType
    // stays 0, the upload is skipped and the -1 id leads to the failure path below.
    if (kind == PlatFfKind::Constant)
        e->sdlType = (d->hapticCaps & SDL_HAPTIC_CONSTANT) ? SDL_HAPTIC_CONSTANT : 0;
    else if (d->hapticCaps & SDL_HAPTIC_SINE)
        e->sdlType = SDL_HAPTIC_SINE;
    else if (d->hapticCaps & SDL_HAPTIC_LEFTRIGHT)
        e->sdlType = SDL_HAPTIC_LEFTRIGHT;
    if (e->sdlType) {
        SDL_HapticEffect h = sdlEffect(e);
        e->sdlId = SDL_HapticNewEffect(d->haptic, &h);
    }
    if (e->sdlId < 0) {
        delete e;
        return nullptr;
    }
    // Serials are taken only on success, so a refused effect uses up no number.
    e->serial = ++g_serial;
    return e;
}

// Merges the named parts into the effect's own parameters and uploads the whole effect again. For
// example, PLAT_FF_DURATION with PLAT_FF_START changes only the length, then plays once. The
// merged values stay even if SDL refuses the update.
bool plat_FfSetEffect(PlatFfEffect* e, const PlatFfParams* p, uint32_t what)
{
    if (!e || !p)
        return false;
    PlatFfParams& q = e->params;
    if (what & PLAT_FF_PARAMS) {
        q.magnitude = p->magnitude;
        q.period = p->period;
        q.offset = p->offset;
        q.phase = p->phase;
    }
    if (what & PLAT_FF_DIRECTION) {
        q.dirX = p->dirX;
        q.dirY = p->dirY;
    }
    if (what & PLAT_FF_DURATION)
        q.duration = p->duration;
    if (what & PLAT_FF_ENVELOPE) {
        q.attackLevel = p->attackLevel;
        q.attackTime = p->attackTime;
        q.fadeLevel = p->fadeLevel;
        q.fadeTime = p->fadeTime;
    }
    // An effect created while recording has no SDL id, so it goes on being noted after recording
    // is switched off.
    if (g_record || e->sdlId < 0) {
        note(PlatFfOp::Set, e, what);
        return true;
    }
    SDL_HapticEffect h = sdlEffect(e);
    bool ok = SDL_HapticUpdateEffect(e->device->haptic, e->sdlId, &h) == 0;
    // Starts only after a successful update, so a refused change does not replay the old version.
    if (ok && (what & PLAT_FF_START))
        ok = SDL_HapticRunEffect(e->device->haptic, e->sdlId, 1) == 0;
    return ok;
}

bool plat_FfStartEffect(PlatFfEffect* e)
{
    if (!e)
        return false;
    if (g_record || e->sdlId < 0) {
        note(PlatFfOp::Start, e, 0);
        return true;
    }
    return SDL_HapticRunEffect(e->device->haptic, e->sdlId, 1) == 0;
}

void plat_FfReleaseEffect(PlatFfEffect* e)
{
    if (!e)
        return;
    if (g_record || e->sdlId < 0)
        note(PlatFfOp::Release, e, 0);
    else
        SDL_HapticDestroyEffect(e->device->haptic, e->sdlId);
    delete e;
}

bool plat_FfSetAutoCenter(PlatCtlDevice* d, bool on)
{
    if (!d)
        return false;
    if (g_record) {
        note(PlatFfOp::AutoCenter, nullptr, on ? 1 : 0);
        return true;
    }
    // Auto-centring is a separate capability, so a device that plays effects can still fail here.
    if (!d->haptic || !(d->hapticCaps & SDL_HAPTIC_AUTOCENTER))
        return false;
    return SDL_HapticSetAutocenter(d->haptic, on ? 100 : 0) == 0;
}

void plat_FfEnumActuators(PlatCtlDevice* d, PlatFfAxisProc proc, void* user)
{
    if (!d || !proc)
        return;
    // While recording, two axes are reported whatever the device has, in line with the two
    // direction components of the parameters.
    int axes = g_record ? 2 : (d->haptic ? SDL_HapticNumAxes(d->haptic) : 0);
    for (int i = 0; i < axes; ++i)
        if (!proc(uint32_t(i), user))
            return;
}

void plat_FfRecord(bool on) { g_record = on; }

uint32_t plat_FfRecordCount() { return std::min(g_ringCount, kRingSize); }

PlatFfRecord plat_FfRecordGet(uint32_t index)
{
    uint32_t kept = plat_FfRecordCount();
    if (index >= kept)
        return PlatFfRecord{};
    // Maps an age to a ring slot. After 300 notes, 256 are kept: index 0 reads slot 44, the
    // oldest, and index 255 reads slot 43, the newest.
    return g_ring[(g_ringCount - kept + index) % kRingSize];
}

// Resetting the count is enough: old slots become unreachable and are reset by note before reuse.
void plat_FfRecordClear() { g_ringCount = 0; }

// Starts the basic reader on first use and tries again on a later call if that failed.
uint32_t plat_JoyBasicCount()
{
    if (!g_basicOpen)
        g_basicOpen = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!g_basicOpen)
        return 0;
    SDL_JoystickUpdate();
    return uint32_t(std::max(SDL_NumJoysticks(), 0));
}

bool plat_JoyBasicGetCaps(uint32_t index, PlatJoyBasicCaps* caps)
{
    SDL_Joystick* j = basicJoy(index);
    if (!j || !caps)
        return false;
    caps->hasZ = SDL_JoystickNumAxes(j) > 2;
    caps->hasR = SDL_JoystickNumAxes(j) > 3;
    caps->hasPov = SDL_JoystickNumHats(j) > 0;
    return true;
}

bool plat_JoyBasicGetPos(uint32_t index, PlatJoyBasicPos* pos)
{
    if (!g_basicOpen || !pos)
        return false;
    // Updating before the lookup lets basicJoy see a controller that has just been unplugged.
    SDL_JoystickUpdate();
    SDL_Joystick* j = basicJoy(index);
    if (!j || SDL_JoystickGetAttached(j) != SDL_TRUE)
        return false;
    int axes = SDL_JoystickNumAxes(j);
    auto axis = [&](int n) { return uint32_t(n < axes ? axis16(SDL_JoystickGetAxis(j, n)) : 32768); };
    pos->x = axis(0);
    pos->y = axis(1);
    pos->z = axis(2);
    pos->r = axis(3);
    pos->buttons = 0;
    // One bit per button, so 32 is the limit of the mask and of a valid shift.
    int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int i = 0; i < buttons; ++i)
        if (SDL_JoystickGetButton(j, i))
            pos->buttons |= 1u << i;
    uint32_t pov = SDL_JoystickNumHats(j) > 0 ? povOf(SDL_JoystickGetHat(j, 0)) : PLAT_POV_CENTERED;
    // The basic reader marks a centred hat with the 16-bit value, so the service's 32-bit one is
    // translated.
    pos->pov = pov == PLAT_POV_CENTERED ? 0xFFFF : pov;
    return true;
}

// Handles are closed while the subsystem is still running, and the cache is emptied so that a
// later plat_JoyBasicCount starts afresh.
void plat_JoyBasicClose()
{
    for (SDL_Joystick*& j : g_basic) {
        if (j)
            SDL_JoystickClose(j);
        j = nullptr;
    }
    if (g_basicOpen)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_basicOpen = false;
}

int plat_CtlAttachVirtual(const PlatCtlVirtualDesc* desc)
{
    if (!desc)
        return -1;
    int slot = -1;
    for (int i = 0; i < int(std::size(g_virtual)); ++i)
        if (!g_virtual[i].used) {
            slot = i;
            break;
        }
    // Each software controller takes its own subsystem reference, given back on failure below or
    // in plat_CtlDetachVirtual.
    if (slot < 0 || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return -1;
    SDL_VirtualJoystickDesc d;
    std::memset(&d, 0, sizeof d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = desc->pad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    d.naxes = Uint16(desc->pad ? uint32_t(SDL_CONTROLLER_AXIS_MAX) : desc->axes);
    d.nbuttons = Uint16(desc->pad ? uint32_t(SDL_CONTROLLER_BUTTON_MAX) : desc->buttons);
    // A pad has no hats because its d-pad consists of buttons, which readPad turns back into a
    // hat.
    d.nhats = Uint16(desc->pad ? 0 : desc->hats);
    d.name = desc->name;
    int index = SDL_JoystickAttachVirtualEx(&d);
    SDL_Joystick* joy = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joy) {
        // Attached but not opened: the device is removed again so that no unowned controller stays
        // in the list.
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    // The slot must be filled before the trigger calls below, which look the controller up by it.
    g_virtual[slot] = Virtual{true, desc->pad, SDL_JoystickInstanceID(joy), joy};
    // A new axis rests at 0, the middle of its range, which would read as a half-pulled trigger.
    if (desc->pad) {
        plat_CtlSetVirtualAxis(slot, PLAT_PAD_LT, 0);
        plat_CtlSetVirtualAxis(slot, PLAT_PAD_RT, 0);
    }
    return slot;
}

void plat_CtlSetVirtualAxis(int id, uint32_t axis, int32_t value)
{
    // Trigger values are stretched over the full range below: 0 becomes -32767, 16384 becomes 1
    // and 32767 stays 32767.
    SDL_Joystick* j = virtualJoy(id);
    if (!j)
        return;
    // A pad's trigger is read from the axis's whole range: released is its low end.
    if (g_virtual[id].pad && (axis == PLAT_PAD_LT || axis == PLAT_PAD_RT))
        value = std::clamp(value, 0, 32767) * 2 - 32767;
    SDL_JoystickSetVirtualAxis(j, int(axis), Sint16(std::clamp(value, -32768, 32767)));
}

void plat_CtlSetVirtualButton(int id, uint32_t button, bool down)
{
    if (SDL_Joystick* j = virtualJoy(id))
        SDL_JoystickSetVirtualButton(j, int(button), down ? 1 : 0);
}

// Sets the whole hat at once: directions not named are released, and 0 centres it. Up with right
// makes a diagonal, read back as 4500.
void plat_CtlSetVirtualHat(int id, uint32_t hat, uint32_t directions)
{
    Uint8 v = 0;
    v |= (directions & PLAT_HAT_UP) ? SDL_HAT_UP : 0;
    v |= (directions & PLAT_HAT_RIGHT) ? SDL_HAT_RIGHT : 0;
    v |= (directions & PLAT_HAT_DOWN) ? SDL_HAT_DOWN : 0;
    v |= (directions & PLAT_HAT_LEFT) ? SDL_HAT_LEFT : 0;
    if (SDL_Joystick* j = virtualJoy(id))
        SDL_JoystickSetVirtualHat(j, int(hat), v);
}

void plat_CtlDetachVirtual(int id)
{
    SDL_Joystick* j = virtualJoy(id);
    if (!j)
        return;
    // The index is looked up now because it may have changed since the attach; SDL detaches by
    // index, not by handle.
    int index = indexOfInstance(g_virtual[id].id);
    SDL_JoystickClose(j);
    if (index >= 0)
        SDL_JoystickDetachVirtual(index);
    // Lets SDL process the removal while the subsystem reference is still held; that reference is
    // given up last.
    SDL_JoystickUpdate();
    g_virtual[id] = Virtual{};
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
