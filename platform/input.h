#pragma once
// Game controllers, force feedback and the basic joystick, through SDL.
//
// The controller service lists every attached controller and reads it as one
// state record: axes 0 .. 65535 (32768 at rest), four hats in hundredths of a
// degree clockwise from up (PLAT_POV_CENTERED when centred) and 128 buttons
// (0x80 = down). Pads that SDL knows are read through its game-controller
// mapping: left stick X/Y, right stick Rx/Ry, the two triggers on Z (left up,
// right down), the d-pad on hat 0, buttons A, B, X, Y, left and right
// shoulder, back, start, left and right stick, guide, then the rest. Other
// controllers are read by axis number: 0 X, 1 Y, 2 Rz (the rudder or twist),
// 3 the first slider (the throttle), 4 Rx, 5 Ry, 6 Z, 7 the second slider.
//
// The basic joystick reads the same controllers by index, the simpler way:
// axes 0 .. 65535 (0 X, 1 Y, 2 Z, 3 R), 32 buttons as a mask, one hat.
//
// Main thread only.
#include <cstddef>
#include <cstdint>

constexpr uint32_t PLAT_POV_CENTERED = 0xFFFFFFFF;

// ---- the controller service
// Starts the service; false when it is not available. Calls nest.
bool plat_CtlOpen();
void plat_CtlClose();

struct PlatCtlInfo {
    char instanceName[128];
    char productName[128];
    uint8_t instanceGuid[16]; // this controller while it stays attached
    uint8_t productGuid[16];  // its make and model
};
// Calls proc for every attached controller in order until it returns false.
using PlatCtlEnumProc = bool (*)(const PlatCtlInfo* info, void* user);
void plat_CtlEnumerate(PlatCtlEnumProc proc, void* user);

struct PlatCtlDevice;
// Opens a listed controller by its instance GUID; null when it is not there.
PlatCtlDevice* plat_CtlCreateDevice(const uint8_t instanceGuid[16]);
void plat_CtlReleaseDevice(PlatCtlDevice* device);

struct PlatCtlCaps {
    bool attached;
    bool slider; // a first slider (the throttle)
    bool rz;     // an Rz axis (the rudder)
    uint32_t hats;
    bool forceFeedback;
};
bool plat_CtlGetCaps(PlatCtlDevice* device, PlatCtlCaps* caps);

// The device is read only while acquired. Results: 0 acquired now, 1 it was
// already, -1 it cannot be (not attached). Unacquiring stops its effects.
int plat_CtlAcquire(PlatCtlDevice* device);
void plat_CtlUnacquire(PlatCtlDevice* device);

struct PlatCtlState {
    int32_t x, y, z, rx, ry, rz;
    int32_t slider[2];
    uint32_t pov[4];
    uint8_t buttons[128];
};
// Polls the device; false (state untouched) when it is not acquired or no
// longer attached.
bool plat_CtlGetState(PlatCtlDevice* device, PlatCtlState* state);

// ---- force feedback on a controller
// Magnitudes and levels 0 .. 10000, times in microseconds.
constexpr uint32_t PLAT_FF_INFINITE = 0xFFFFFFFF;
enum class PlatFfKind { Constant, Sine, Square };
// What a set changes, and whether it starts the effect.
enum : uint32_t {
    PLAT_FF_PARAMS = 0x1, // magnitude, and period, offset and phase of a wave
    PLAT_FF_DIRECTION = 0x2,
    PLAT_FF_DURATION = 0x4,
    PLAT_FF_ENVELOPE = 0x8,
    PLAT_FF_START = 0x10,
};
struct PlatFfParams {
    int32_t magnitude;
    int32_t dirX, dirY; // Cartesian, over the X and Y axes
    uint32_t duration;  // PLAT_FF_INFINITE or microseconds
    uint32_t period;    // waves
    int32_t offset;
    uint32_t phase;
    uint32_t attackLevel, attackTime, fadeLevel, fadeTime; // the envelope
    uint32_t gain;                                         // 10000 = full
};
struct PlatFfEffect;
// Makes an effect (not started); null when the device cannot play it. The
// square wave plays as a sine wave of the same period (SDL has none), and a
// pad that only rumbles plays waves as a rumble.
PlatFfEffect* plat_FfCreateEffect(PlatCtlDevice* device, PlatFfKind kind, const PlatFfParams* params);
// Changes the parts named in what and, with PLAT_FF_START, starts it.
bool plat_FfSetEffect(PlatFfEffect* effect, const PlatFfParams* params, uint32_t what);
// Starts it again as it is.
bool plat_FfStartEffect(PlatFfEffect* effect);
void plat_FfReleaseEffect(PlatFfEffect* effect);
bool plat_FfSetAutoCenter(PlatCtlDevice* device, bool on);
// The axes that carry a force actuator, one call each until proc returns false.
using PlatFfAxisProc = bool (*)(uint32_t axis, void* user);
void plat_FfEnumActuators(PlatCtlDevice* device, PlatFfAxisProc proc, void* user);

// Records force feedback instead of playing it: every controller then offers
// force feedback, and every effect operation, acquire and unacquire is noted in
// a ring of 256. A software controller has no haptic device; this is how the
// effects the game makes are seen.
void plat_FfRecord(bool on);
enum class PlatFfOp { Create, Set, Start, Release, AutoCenter, Acquire, Unacquire };
struct PlatFfRecord {
    PlatFfOp op;
    uint32_t effect; // serial of the effect, from 1; 0 for the device operations
    PlatFfKind kind;
    PlatFfParams params; // Create: as created; Set: the effect's after the set
    uint32_t what;       // Set: the PLAT_FF_* parts; AutoCenter: 1 on
};
uint32_t plat_FfRecordCount();
PlatFfRecord plat_FfRecordGet(uint32_t index); // oldest first
void plat_FfRecordClear();

// ---- the basic joystick
uint32_t plat_JoyBasicCount();
struct PlatJoyBasicCaps {
    bool hasZ, hasR, hasPov;
};
bool plat_JoyBasicGetCaps(uint32_t index, PlatJoyBasicCaps* caps);
struct PlatJoyBasicPos {
    uint32_t x, y, z, r;
    uint32_t buttons; // bit k: button k down
    uint32_t pov;     // hundredths of a degree, 0xFFFF centred
};
// false when the joystick does not answer.
bool plat_JoyBasicGetPos(uint32_t index, PlatJoyBasicPos* pos);
// Closes the joysticks the basic reader opened.
void plat_JoyBasicClose();

// ---- software controllers (SDL's virtual joysticks), for tests and tools
// Hat directions of a software controller.
enum : uint32_t { PLAT_HAT_UP = 1, PLAT_HAT_RIGHT = 2, PLAT_HAT_DOWN = 4, PLAT_HAT_LEFT = 8 };
// Pad axes and buttons in the game-controller layout.
enum : uint32_t { PLAT_PAD_LEFTX, PLAT_PAD_LEFTY, PLAT_PAD_RIGHTX, PLAT_PAD_RIGHTY, PLAT_PAD_LT, PLAT_PAD_RT };
enum : uint32_t {
    PLAT_PAD_A,
    PLAT_PAD_B,
    PLAT_PAD_X,
    PLAT_PAD_Y,
    PLAT_PAD_BACK,
    PLAT_PAD_GUIDE,
    PLAT_PAD_START,
    PLAT_PAD_LEFTSTICK,
    PLAT_PAD_RIGHTSTICK,
    PLAT_PAD_LEFTSHOULDER,
    PLAT_PAD_RIGHTSHOULDER,
    PLAT_PAD_DPAD_UP,
    PLAT_PAD_DPAD_DOWN,
    PLAT_PAD_DPAD_LEFT,
    PLAT_PAD_DPAD_RIGHT,
    PLAT_PAD_BUTTONS
};
struct PlatCtlVirtualDesc {
    const char* name;
    bool pad; // a game pad (its axes and buttons in the pad layout above)
    uint32_t axes, buttons, hats;
};
// Attaches one; its id (0 or more) or -1.
int plat_CtlAttachVirtual(const PlatCtlVirtualDesc* desc);
// Axis values -32768 .. 32767 (a trigger 0 .. 32767).
void plat_CtlSetVirtualAxis(int id, uint32_t axis, int32_t value);
void plat_CtlSetVirtualButton(int id, uint32_t button, bool down);
void plat_CtlSetVirtualHat(int id, uint32_t hat, uint32_t directions);
void plat_CtlDetachVirtual(int id);
