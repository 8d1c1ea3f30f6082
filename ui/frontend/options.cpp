/*
 * Runs the option screens' sliders, toggles and choices, which read and write config_Block or the
 * record at pilot_Current. The toggle and choice callbacks serve two calls: a non-zero arg first
 * changes the stored value, and the button is then refreshed from it, so arg 0 is a plain refresh.
 * The hat, wheel and X axis options edit a decoded copy of the pilot's key bindings between load
 * and store. options_Modes is not part of the pilot record; options_InitControls works it out from
 * the bindings, so it has to run before the hat and wheel buttons can show their choice.
 */
#include "ui/frontend/options.h"

#include "audio/mixer/audiomgr.h"
#include "audio/music.h"
#include "foundation/input/joy.h"
#include "foundation/platform/state.h"
#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "platform/clock.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/keyremap.h"
#include "ui/frontend/mainact.h"
#include "ui/frontend/optbutton.h"
#include "ui/input/keys.h"
#include "ui/menulib/mnu.h"

#include <cstdio>
#include <cstring>

// joyHat and mouse_wheel set this as they rewrite the bindings; joyXaxis and mix_fantail read the
// hat mode to decide whether strafing may keep the X axis.
OptionsModes options_Modes;

namespace {

// The pilot fields by their meaning on these screens.
int32_t& field(uint32_t& f) { return reinterpret_cast<int32_t&>(f); }

// Null while no pilot is current, so code must test it, or already hold a non-null value() result,
// before it uses the record.
PilotProfile* pilot() { return pilot_Current; }

bool controller() { return joy_Caps.flags[0] != 0; }
bool hasThrottle() { return joy_Caps.flags[1] != 0; }
bool hasRudder() { return joy_Caps.flags[2] != 0; }
bool hasForce() { return joy_Caps.flags[7] != 0; }

// 1 is mouse flight, 2 joystick and 3 both, as the table in flight_control sets them. Without a
// pilot it answers 1, so the stick options count as unusable.
int32_t flightDevice() { return pilot() ? static_cast<int32_t>(pilot()->controllerBits) : 1; }

// ---------------------------------------------------------------- sliders

struct Slider {
    const char* bar;
    // A function and not a pointer, because the scope value moves with pilot_Current; null means
    // there is nothing to edit now.
    int32_t* (*value)();
};
int32_t* mainVolume() { return &config_Block.windows_volume; }
int32_t* fxVolume() { return &config_Block.SFXLevel; }
int32_t* musicVolume() { return &config_Block.music_volume; }
int32_t* dialogVolume() { return &config_Block.DialogueLevel; }
int32_t* rotorVolume() { return &config_Block.rotor_volume; }
int32_t* scopeSense() { return pilot() ? &field(pilot()->mouseSensitivity) : nullptr; }

const Slider kSliders[] = {
    {"MainVol_slider", mainVolume},   {"FxVol_slider", fxVolume},       {"MusVol_slider", musicVolume},
    {"DialVol_slider", dialogVolume}, {"RotorVol_slider", rotorVolume}, {"SMSense_slider", scopeSense},
};

// An unknown bar gives null, which opt_Slider answers with 0 and no change.
const Slider* sliderOf(const char* name)
{
    for (const Slider& s : kSliders)
        if (str_EqualNoCase(name, s.bar))
            return &s;
    return nullptr;
}

// ---------------------------------------------------------------- bindings

struct Bindings {
    // Only the first count entries are decoded, so every loop stops at count.
    KeyBinding b[KEYS_PILOT_BINDINGS];
    int32_t count = 0;
};

// Decodes the pilot's binding bytes into l. False without a pilot; count is then still 0 in a
// fresh Bindings, so searches find nothing.
bool load(Bindings& l)
{
    if (!pilot())
        return false;
    const int32_t n = static_cast<int32_t>(pilot()->keyTableWord);
    // Held to 0..KEYS_PILOT_BINDINGS, because the stored number decides how many entries of the
    // fixed array are written.
    l.count = n < 0 ? 0 : n > KEYS_PILOT_BINDINGS ? KEYS_PILOT_BINDINGS : n;
    for (int32_t i = 0; i < l.count; ++i)
        keys_ReadBinding(pilot()->keyBindings + i * KEYS_BINDING_SIZE, &l.b[i]);
    return true;
}

// Writes the entries back to the slots load read them from, so the same pilot must still be
// current. The record's binding count is not touched.
void store(const Bindings& l)
{
    for (int32_t i = 0; i < l.count; ++i)
        keys_WriteBinding(&l.b[i], pilot()->keyBindings + i * KEYS_BINDING_SIZE);
    remap_RefreshRows();
}

// The pointer leads into l, so a change through it reaches the pilot only at store. The first of
// duplicate ids wins; null when none matches, which the give functions accept.
KeyBinding* byId(Bindings& l, int32_t id)
{
    for (int32_t i = 0; i < l.count; ++i)
        if (l.b[i].id == id)
            return &l.b[i];
    return nullptr;
}
KeyBinding* byName(Bindings& l, const char* name)
{
    for (int32_t i = 0; i < l.count; ++i)
        if (str_EqualNoCase(l.b[i].name, name))
            return &l.b[i];
    return nullptr;
}

// A hat code: taken off every binding that holds exactly it, then given.
void giveHat(Bindings& l, KeyBinding* to, uint8_t code)
{
    // Without a receiver nothing is cleared, so a missing action leaves the present holder its
    // code.
    if (!to)
        return;
    // The receiver is in this loop too: a code it already held is cleared here and given back
    // below.
    for (int32_t i = 0; i < l.count; ++i) {
        if (l.b[i].joyButton == code)
            l.b[i].joyButton = 0;
        if (l.b[i].modJoy == code)
            l.b[i].modJoy = 0;
    }
    to->joyButton = code;
}
// Works as giveHat does, on the mouse fields. The whole field has to match: with bits 1024, a
// binding of 1024 is cleared, but one of 1025 is left as it is.
void giveWheel(Bindings& l, KeyBinding* to, uint16_t bits)
{
    if (!to)
        return;
    for (int32_t i = 0; i < l.count; ++i) {
        if (l.b[i].mouse == bits)
            l.b[i].mouse = 0;
        if (l.b[i].modMouse == bits)
            l.b[i].modMouse = 0;
    }
    to->mouse = bits;
}
// The joystick X axis: one binding holds it at a time.
void giveXAxis(Bindings& l, KeyBinding* to)
{
    if (!to)
        return;
    // Tests the one bit and not the whole word, so a binding with further flags gives up the axis
    // too.
    for (int32_t i = 0; i < l.count; ++i)
        if (l.b[i].flags & OPT_JOY_X_AXIS) {
            l.b[i].flags &= ~OPT_JOY_X_AXIS;
            l.b[i].modJoy = 0;
        }
    // The receiver loses whatever axis it had: OPT_AXIS_BITS covers bits 12 to 21, and only bit 12
    // is set again. Flags outside that range stay.
    to->flags = (to->flags & ~OPT_AXIS_BITS) | OPT_JOY_X_AXIS;
}

// A complete load, change and store. Calling it between another load and store would lose its
// work, as the outer copy would write the old axis back.
void xAxisTo(int32_t id)
{
    Bindings l;
    if (!load(l))
        return;
    giveXAxis(l, byId(l, id));
    store(l);
}

// options_InitControls recognises the collective and turbo actions by name, so these ids and those
// names have to denote the same bindings.
constexpr int32_t ID_COLLECTIVE_INC = 258, ID_COLLECTIVE_DEC = 257, ID_TURN = 267, ID_STRAFE = 269;
constexpr int32_t ID_TURBO_INC = 271, ID_TURBO_DEC = 272;

// An action missing from the bindings counts as not holding the code, so a mode that needs it is
// not recognised.
bool holdsHat(Bindings& l, const char* name, uint8_t code)
{
    const KeyBinding* b = byName(l, name);
    return b && b->joyButton == code;
}
bool holdsMouse(Bindings& l, const char* name, uint16_t bits)
{
    const KeyBinding* b = byName(l, name);
    return b && b->mouse == bits;
}

// ---------------------------------------------------------------- toggles

struct Toggle {
    const char* name;
    // Null for a pilot field without a pilot. opt_Toggle then stops before refresh, which is why
    // the refresh functions use pilot() without a test.
    int32_t* (*value)();
    void (*refresh)(MnuButton* b, int32_t* value); // null: the value shown
};

#define PILOT_FIELD(fn, member)                                                                                        \
    int32_t* fn() { return pilot() ? &field(pilot()->member) : nullptr; }
// Function and field names differ in places: flipMouse reaches invertMouse, flipJoystick
// invertJoystick, and hatSwitch controllerPresent.
PILOT_FIELD(mouseOn, mouseOn)
PILOT_FIELD(joystickOn, joystickOn)
PILOT_FIELD(flipMouse, invertMouse)
PILOT_FIELD(flipJoystick, invertJoystick)
PILOT_FIELD(throttleOn, throttleOn)
PILOT_FIELD(reverseThrottle, reverseThrottle)
PILOT_FIELD(rudderOn, rudderOn)
PILOT_FIELD(reverseRudder, reverseRudder)
PILOT_FIELD(forceFeedback, forceFeedback)
PILOT_FIELD(hatSwitch, controllerPresent)
PILOT_FIELD(targetFriendly, targetFriendly)
PILOT_FIELD(slipControl, slipControl)
PILOT_FIELD(cyclicLimit, cyclicLimit)
PILOT_FIELD(rotorDamage, rotorDamage)
#undef PILOT_FIELD
int32_t* altLockType() { return &config_Block.AltLockType; }
int32_t* altLock() { return &config_Block.AltLock; }

// Without a controller the stored setting is cleared too, not just the button, so even a plain
// refresh turns the joystick option off.
void onlyWithController(MnuButton* b, int32_t* v)
{
    if (!controller()) {
        *v = 0;
        opt_Enable(b, false);
    }
    opt_ShowValue(b, *v);
}
// Usable while controlBits is 1, the value target_device shows as checked.
void targetDeviceMouse(MnuButton* b, int32_t* v)
{
    opt_Enable(b, pilot()->controlBits == 1);
    opt_ShowValue(b, *v);
}
void notMouseFlight(MnuButton* b, int32_t* v)
{
    opt_Enable(b, flightDevice() != 1);
    opt_ShowValue(b, *v);
}
// A device feature the controller lacks: off and disabled; else usable off mouse flight.
void featureRefresh(MnuButton* b, int32_t* v, bool present)
{
    if (!present) {
        *v = 0;
        opt_Enable(b, false);
    } else {
        opt_Enable(b, flightDevice() != 1);
    }
    opt_ShowValue(b, *v);
}
// A missing throttle also clears throttleOn, and with that at 0 reverseThrottleRefresh disables
// its own button.
void throttleRefresh(MnuButton* b, int32_t* v) { featureRefresh(b, v, hasThrottle()); }
void reverseThrottleRefresh(MnuButton* b, int32_t* v)
{
    opt_Enable(b, flightDevice() != 1 && pilot()->throttleOn);
    opt_ShowValue(b, *v);
}
void rudderRefresh(MnuButton* b, int32_t* v)
{
    opt_Enable(b, flightDevice() != 1 && hasRudder());
    opt_ShowValue(b, *v);
}
void reverseRudderRefresh(MnuButton* b, int32_t* v)
{
    opt_Enable(b, flightDevice() != 1 && pilot()->rudderOn);
    opt_ShowValue(b, *v);
}
void forceRefresh(MnuButton* b, int32_t* v) { featureRefresh(b, v, hasForce()); }
// Targeting mode 1 rules the option out, so it is cleared in the record as well as disabled.
void friendliesRefresh(MnuButton* b, int32_t* v)
{
    if (pilot()->targetingMode == 1) {
        *v = 0;
        opt_Enable(b, false);
    }
    opt_ShowValue(b, *v);
}
// A selected realism button is unchecked and returns to 0.
void realismRefresh(MnuButton* b, int32_t* v)
{
    if (b->state == MNU_STATE_PRESSED)
        b->state = MNU_STATE_NORMAL;
    // Only 1 counts as on: a stored 2 shows as index 0, unchecked.
    opt_ShowValue(b, *v == 1 ? 1 : 0);
}

// Rows without a refresh function are shown by opt_ShowValue alone. A new toggle needs a row here
// and a button whose callback name matches it.
const Toggle kToggles[] = {
    {"mouseonoff", mouseOn, nullptr},
    {"joystickonoff", joystickOn, onlyWithController},
    {"flipmouse", flipMouse, targetDeviceMouse},
    {"flipjoystick", flipJoystick, notMouseFlight},
    {"throttleonoff", throttleOn, throttleRefresh},
    {"reverse_throttle", reverseThrottle, reverseThrottleRefresh},
    {"rudderonoff", rudderOn, rudderRefresh},
    {"reverse_rudder", reverseRudder, reverseRudderRefresh},
    {"joyforcefeedback", forceFeedback, forceRefresh},
    {"hat_switch", hatSwitch, notMouseFlight},
    {"target_friendlies", targetFriendly, friendliesRefresh},
    {"altaslagl", altLockType, nullptr},
    {"altlckonoff", altLock, nullptr},
    {"slip_control", slipControl, realismRefresh},
    {"limit_cyclic", cyclicLimit, realismRefresh},
    {"rotor_damage", rotorDamage, realismRefresh},
};

// Takes up a new channel count, which must be in config_Block before the call. audio_OutputMode
// changes only between audio_Shutdown and audio_Init, and the music starts last, once audio_Init
// has run.
void restartAudio()
{
    audio_StopAll();
    menus_StopMusic();
    plat_Sleep(100);
    audio_Shutdown();
    plat_Sleep(100);
    audio_OutputMode = static_cast<uint32_t>(config_Block.audio_channels);
    audio_Init();
    menus_StartMusic();
}

} // namespace

// ---------------------------------------------------------------- sliders

int32_t opt_Slider(MnuScrollBar* bar, int32_t position)
{
    const Slider* s = sliderOf(bar->name);
    int32_t* v = s ? s->value() : nullptr;
    if (!v)
        return 0;
    char text[8];
    // -1 asks for the bar's set-up and is not a position: thumb and number are taken from the
    // stored value, and the return is the item count.
    if (position == -1) {
        bar->position = *v;
        std::snprintf(text, sizeof text, "%3i", static_cast<int>(*v));
        mnu_SetTextString(bar->buttonName, text);
        // 256 items: the library's last position is the count less one shown, so 255 stays reachable.
        return 256;
    }
    // An unchanged position ends here, before the text and music calls. Others are held to 0..255,
    // so 300 is stored as 255.
    if (position == *v)
        return 0;
    *v = position < 0 ? 0 : position > 255 ? 255 : position;
    std::snprintf(text, sizeof text, "%3i", static_cast<int>(*v));
    mnu_SetTextString(bar->buttonName, text);
    // The music volume is passed on at once; for the other sliders only the stored value changes
    // here.
    if (s->value == musicVolume)
        music_SetVolume(*v);
    return 0;
}

// Moves the attached scroll bar by PARAM1, or by arg when PARAM1 is empty. It stores no value
// itself.
int32_t opt_SliderStep(MnuButton* b, int32_t arg)
{
    if (arg == 0 || !b->scroll)
        return 0;
    const int32_t step = b->param1[0] ? opt_Number(b->param1) : arg;
    mnu_ScrollBy(b->scroll, step);
    return 0;
}

// ---------------------------------------------------------------- toggles

int32_t opt_Toggle(MnuButton* b, int32_t arg)
{
    const Toggle* t = nullptr;
    for (const Toggle& row : kToggles)
        if (str_EqualNoCase(b->callbackName, row.name))
            t = &row;
    int32_t* v = t ? t->value() : nullptr;
    if (!v)
        return 0;
    // arg acts as a bit mask: 1 turns 0 into 1 and 1 into 0.
    if (arg != 0)
        *v ^= arg;
    // A refresh function may set the value to 0, as featureRefresh does for a missing device, so
    // the return value is read after it.
    if (t->refresh)
        t->refresh(b, v);
    else
        opt_ShowValue(b, *v);
    return *v;
}

// ---------------------------------------------------------------- choices

int32_t difficulty(MnuButton* b, int32_t arg)
{
    if (!pilot())
        return 0;
    int32_t& d = pilot()->spDifficulty;
    // Three settings in a ring. With PARAM1 as 1, a setting of 1 becomes 2 and wraps to -1; with
    // PARAM1 as -1, a setting of -1 becomes -2 and wraps to 1.
    if (arg != 0) {
        d += opt_Number(b->param1);
        if (d < -1)
            d = 1;
        else if (d > 1)
            d = -1;
    }
    b->listIndex = d;
    return d;
}

// Presets 1 to 3 are tied to a view: choosing 3 sets controlLayout 3 and viewMode 2, and view_set
// keeps the same pairing from its side. Preset 4 leaves the view alone, and any other number
// stores 0, which options_InitControls turns into 2.
int32_t flightctrl_set(MnuButton* b, int32_t arg)
{
    if (!pilot())
        return 0;
    const int32_t n = opt_Number(b->param1);
    if (arg != 0) {
        if (n >= 1 && n <= 3) {
            pilot()->controlLayout = static_cast<uint32_t>(n);
            pilot()->viewMode = static_cast<uint32_t>(n - 1);
        } else if (n == 4) {
            pilot()->controlLayout = 4;
        } else {
            pilot()->controlLayout = 0;
        }
    }
    const bool on = static_cast<int32_t>(pilot()->controlLayout) == n;
    // Choosing one button does not release the others here; each drops its pressed state at its
    // own refresh. A disabled button that is not chosen stays disabled.
    b->state = on ? MNU_STATE_PRESSED : (b->state == MNU_STATE_PRESSED ? MNU_STATE_NORMAL : b->state);
    return on ? 1 : 0;
}

// PARAM1 counts from 1 and viewMode from 0, so 2 stores view 1 and preset 2. A press therefore
// also leaves preset 4.
int32_t view_set(MnuButton* b, int32_t arg)
{
    if (!pilot())
        return 0;
    if (arg != 0) {
        int32_t v = opt_Number(b->param1) - 1;
        v = v < 0 ? 0 : v > 2 ? 2 : v;
        pilot()->viewMode = static_cast<uint32_t>(v);
        pilot()->controlLayout = static_cast<uint32_t>(v + 1);
        b->listIndex = v;
    }
    const bool on = static_cast<int32_t>(pilot()->viewMode) == opt_Number(b->param1) - 1;
    b->state = on ? MNU_STATE_PRESSED : (b->state == MNU_STATE_PRESSED ? MNU_STATE_NORMAL : b->state);
    return on ? 1 : 0;
}

// PARAM1 of 1 or 2 stores mode 0 or 1. Mode 1 makes friendliesRefresh clear the friendly targeting
// option at its next refresh.
int32_t targeting_set(MnuButton* b, int32_t arg)
{
    if (!pilot())
        return 0;
    if (arg != 0) {
        int32_t v = opt_Number(b->param1) - 1;
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        pilot()->targetingMode = static_cast<uint32_t>(v);
        b->listIndex = v;
    }
    const bool on = static_cast<int32_t>(pilot()->targetingMode) == opt_Number(b->param1) - 1;
    b->state = on ? MNU_STATE_PRESSED : (b->state == MNU_STATE_PRESSED ? MNU_STATE_NORMAL : b->state);
    return on ? 1 : 0;
}

// Choosing a flight device overwrites four dependent settings, so earlier choices of mouse,
// joystick, target device and targeting mode are lost. PARAM1 of 2 takes the middle row: mouse
// off, joystick on, controlBits 2, targetingMode 1.
int32_t flight_control(MnuButton* b, int32_t arg)
{
    PilotProfile* p = pilot();
    if (!p)
        return 0;
    const int32_t n = opt_Number(b->param1);
    if (arg != 0) {
        const int32_t d = n < 1 ? 1 : n > 3 ? 3 : n;
        p->controllerBits = static_cast<uint32_t>(d);
        // Mouse, joystick, target device and targeting by flight device.
        const uint32_t table[3][4] = {{1, 0, 1, 0}, {0, 1, 2, 1}, {1, 1, 2, 0}};
        p->mouseOn = table[d - 1][0];
        p->joystickOn = table[d - 1][1];
        p->controlBits = table[d - 1][2];
        p->targetingMode = table[d - 1][3];
    }
    if (controller()) {
        opt_Enable(b, true);
        const bool on = static_cast<int32_t>(p->controllerBits) == n;
        b->state = on ? MNU_STATE_PRESSED : MNU_STATE_NORMAL;
        return on ? 1 : 0;
    }
    // With no controller even a plain refresh puts the pilot back on mouse flight.
    p->controllerBits = 1;
    // The bit test catches 2 and 3, the two choices that include a joystick, and leaves 1 usable.
    if (n & 2)
        opt_Enable(b, false);
    else
        b->state = n == 1 ? MNU_STATE_PRESSED : MNU_STATE_NORMAL;
    return n == 1 ? 1 : 0;
}

int32_t target_device(MnuButton* b, int32_t arg)
{
    PilotProfile* p = pilot();
    if (!p)
        return 0;
    if (arg != 0 && p->controllerBits != 1) {
        p->controlBits += static_cast<uint32_t>(opt_Number(b->param1));
        // With PARAM1 as 1 the value goes from 1 to 2, then to 3, which wraps to 1.
        if (p->controlBits > 2)
            p->controlBits = 1;
        // The mouse goes off only for joystick flight (2) with controlBits 2. Flight device 3 is
        // odd, so its mouse stays on, as in flight_control's table.
        p->mouseOn = (p->controlBits == 2 && p->controllerBits % 2 == 0) ? 0 : 1;
    }
    if (b->state == MNU_STATE_PRESSED)
        b->state = MNU_STATE_NORMAL;
    opt_SetChecked(b, p->controlBits == 1);
    return p->controlBits == 1 ? 1 : 0;
}

// Switches between 2 and 6 channels; any other stored count becomes 6 on a press.
int32_t wdmsound(MnuButton* b, int32_t arg)
{
    int32_t& c = config_Block.audio_channels;
    if (arg != 0) {
        c = c == 6 ? 2 : 6;
        // Comes after the change, because restartAudio reads the count from config_Block.
        restartAudio();
    }
    opt_SetChecked(b, c == 6);
    if (c != 6 && b->state != MNU_STATE_DISABLED)
        b->state = MNU_STATE_NORMAL;
    return c == 6 ? 1 : 0;
}

int32_t qs1_accept(MnuButton* b, int32_t arg)
{
    if (arg == 0 || !pilot())
        return 0;
    // Without a controller there is no device to choose, so mouse flight is stored and
    // change_screen gets 2 in place of 1.
    if (controller()) {
        change_screen(b, 1);
    } else {
        pilot()->controllerBits = 1;
        change_screen(b, 2);
    }
    return 0;
}

int32_t qs2_accept(MnuButton* b, int32_t arg)
{
    if (arg == 0 || !pilot())
        return 0;
    if (pilot()->controllerBits == 2)
        change_screen(b, 1);
    else if (pilot()->controllerBits == 1)
        change_screen(b, 2);
    return 0;
}

// ---------------------------------------------------------------- binding options

namespace {
// Leaves a disabled button alone, so opt_Enable has to run first; otherwise a button just made
// usable would miss its pressed state.
void selectIf(MnuButton* b, bool on)
{
    if (b->state == MNU_STATE_DISABLED)
        return;
    b->state = on ? MNU_STATE_PRESSED : MNU_STATE_NORMAL;
}
} // namespace

// Both layouts put the collective on hat up and down and differ in left and right: TURN gives
// these to the turn actions, CYCLE to the weapon actions. Since giveHat takes a code from its old
// holders, switching layouts leaves no direction on two actions.
int32_t joyHat(MnuButton* b, int32_t arg)
{
    if (!pilot())
        return 0;
    if (arg != 0) {
        Bindings l;
        load(l);
        giveHat(l, byId(l, ID_COLLECTIVE_INC), OPT_HAT_UP);
        giveHat(l, byId(l, ID_COLLECTIVE_DEC), OPT_HAT_DOWN);
        if (str_EqualNoCase(b->param1, "TURN")) {
            options_Modes.hat = 1;
            giveHat(l, byName(l, "turn_left"), OPT_HAT_LEFT);
            giveHat(l, byName(l, "turn_right"), OPT_HAT_RIGHT);
        } else if (str_EqualNoCase(b->param1, "CYCLE")) {
            options_Modes.hat = 2;
            giveHat(l, byName(l, "cycleweaponP"), OPT_HAT_LEFT);
            giveHat(l, byName(l, "cycleweaponN"), OPT_HAT_RIGHT);
        }
        store(l);
    }
    opt_Enable(b, flightDevice() != 1);
    const bool on = (options_Modes.hat == 1 && str_EqualNoCase(b->param1, "TURN")) ||
        (options_Modes.hat == 2 && str_EqualNoCase(b->param1, "CYCLE"));
    selectIf(b, on);
    return on ? 1 : 0;
}

// Wheel up goes to cycleweaponN and down to cycleweaponP. options_InitControls tests the same
// pairs to recognise the mode, so the two places must change together.
int32_t mouse_wheel(MnuButton* b, int32_t arg)
{
    if (!pilot())
        return 0;
    if (arg != 0) {
        Bindings l;
        load(l);
        if (str_EqualNoCase(b->param1, "ALTITUDE")) {
            options_Modes.wheel = 1;
            giveWheel(l, byId(l, ID_TURBO_INC), OPT_WHEEL_UP);
            giveWheel(l, byId(l, ID_TURBO_DEC), OPT_WHEEL_DOWN);
        } else if (str_EqualNoCase(b->param1, "CYCLE")) {
            options_Modes.wheel = 2;
            giveWheel(l, byName(l, "cycleweaponN"), OPT_WHEEL_UP);
            giveWheel(l, byName(l, "cycleweaponP"), OPT_WHEEL_DOWN);
        }
        store(l);
    }
    // Depends on mouseOn and not on the flight device, as the mouse can be on beside a joystick.
    opt_Enable(b, pilot()->mouseOn != 0);
    const bool on = (options_Modes.wheel == 1 && str_EqualNoCase(b->param1, "ALTITUDE")) ||
        (options_Modes.wheel == 2 && str_EqualNoCase(b->param1, "CYCLE"));
    selectIf(b, on);
    return on ? 1 : 0;
}

// Axis 1 means that X turns, 0 that it strafes. Strafing is offered only while something else can
// turn: the hat in mode 1, or the rudder.
int32_t joyXaxis(MnuButton* b, int32_t arg)
{
    PilotProfile* p = pilot();
    if (!p)
        return 0;
    const bool strafe = str_EqualNoCase(b->param1, "STRAFE");
    if (arg != 0) {
        p->joystickAxis = strafe ? 0 : 1;
        xAxisTo(strafe ? ID_STRAFE : ID_TURN);
    }
    if (!strafe) {
        selectIf(b, p->joystickAxis == 1);
        return p->joystickAxis == 1 ? 1 : 0;
    }
    if (options_Modes.hat == 1 || p->rudderOn) {
        opt_Enable(b, true);
        selectIf(b, p->joystickAxis == 0);
        return p->joystickAxis == 0 ? 1 : 0;
    }
    opt_Enable(b, false);
    // Once neither hat nor rudder turns, strafing is taken back even on a plain refresh, and the X
    // axis moves to the rudder binding.
    if (p->joystickAxis == 0) {
        p->joystickAxis = 1;
        Bindings l;
        load(l);
        giveXAxis(l, byName(l, "rudder"));
        store(l);
    }
    return 0;
}

// A one-button form of joyXaxis on the same field: with PARAM1 as 1 the XOR swaps 0 and 1, and the
// binding follows.
int32_t mix_fantail(MnuButton* b, int32_t arg)
{
    PilotProfile* p = pilot();
    if (!p)
        return 0;
    if (arg != 0) {
        p->joystickAxis ^= static_cast<uint32_t>(opt_Number(b->param1));
        xAxisTo(p->joystickAxis == 0 ? ID_STRAFE : ID_TURN);
    }
    opt_Enable(b, flightDevice() != 1);
    // The same rule as in joyXaxis, applied on a refresh. The field is 0 here, so the XOR makes it
    // 1 and the axis goes to ID_TURN.
    if (arg == 0 && p->joystickAxis == 0 && options_Modes.hat != 1 && !p->rudderOn) {
        p->joystickAxis ^= 1;
        xAxisTo(p->joystickAxis == 0 ? ID_STRAFE : ID_TURN);
    }
    opt_SetChecked(b, p->joystickAxis != 0);
    return static_cast<int32_t>(p->joystickAxis);
}

void options_InitControls()
{
    // Reset before the load, so that no mode of an earlier pilot remains when there is none now.
    options_Modes = OptionsModes{};
    Bindings l;
    if (!load(l))
        return;
    // All four directions must match: one of them remapped leaves the mode at 0 and neither hat
    // button pressed. Left and right alone tell mode 1 from mode 2.
    if (holdsHat(l, "collective_inc", OPT_HAT_UP) && holdsHat(l, "collective_dec", OPT_HAT_DOWN) &&
        holdsHat(l, "turn_left", OPT_HAT_LEFT) && holdsHat(l, "turn_right", OPT_HAT_RIGHT))
        options_Modes.hat = 1;
    else if (holdsHat(l, "collective_inc", OPT_HAT_UP) && holdsHat(l, "collective_dec", OPT_HAT_DOWN) &&
             holdsHat(l, "cycleweaponP", OPT_HAT_LEFT) && holdsHat(l, "cycleweaponN", OPT_HAT_RIGHT))
        options_Modes.hat = 2;
    // The altitude wheel is recognised by the turbo actions, not the plain collective ones,
    // matching what mouse_wheel gives.
    if (holdsMouse(l, "collectiveturbo_inc", OPT_WHEEL_UP) && holdsMouse(l, "collectiveturbo_dec", OPT_WHEEL_DOWN))
        options_Modes.wheel = 1;
    else if (holdsMouse(l, "cycleweaponN", OPT_WHEEL_UP) && holdsMouse(l, "cycleweaponP", OPT_WHEEL_DOWN))
        options_Modes.wheel = 2;
    if (pilot()->controlLayout == 0)
        pilot()->controlLayout = 2;
}

int32_t init_controls(MnuButton*, int32_t arg)
{
    if (arg != 0)
        options_InitControls();
    return 0;
}
