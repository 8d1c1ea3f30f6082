#pragma once
// The control, sound and flight option screens: sliders and their step
// buttons for the volumes and the scope sensitivity, toggles and choices kept
// in the configuration or the current pilot record, and the options that
// rewrite the pilot's key bindings (hat, wheel, joystick X axis). Main thread only.
#include <cstdint>

struct MnuButton;
struct MnuScrollBar;

// Control modes worked out by init_controls.
struct OptionsModes {
    int32_t hat;   // 0 other, 1 the hat steers, 2 it cycles weapons
    int32_t wheel; // 0 other, 1 the wheel drives the altitude, 2 it cycles weapons
};
extern OptionsModes options_Modes;

// init_controls: the hat and wheel modes from the pilot's bindings; a flight preset of 0 becomes 2.
void options_InitControls();

// Joystick codes and mouse bits the binding options hand out.
enum : uint32_t { OPT_HAT_UP = 0x81, OPT_HAT_DOWN = 0x82, OPT_HAT_LEFT = 0x83, OPT_HAT_RIGHT = 0x84 };
enum : uint32_t { OPT_WHEEL_UP = 1024, OPT_WHEEL_DOWN = 2048 };
constexpr uint32_t OPT_JOY_X_AXIS = 0x1000, OPT_AXIS_BITS = 0x3ff000;

// The rows of the action table.
int32_t opt_Slider(MnuScrollBar* bar, int32_t position); // by the bar's name
int32_t opt_SliderStep(MnuButton* b, int32_t arg);
int32_t opt_Toggle(MnuButton* b, int32_t arg); // by the button's callback name
int32_t difficulty(MnuButton* b, int32_t arg);
int32_t flightctrl_set(MnuButton* b, int32_t arg);
int32_t view_set(MnuButton* b, int32_t arg);
int32_t targeting_set(MnuButton* b, int32_t arg);
int32_t flight_control(MnuButton* b, int32_t arg);
int32_t target_device(MnuButton* b, int32_t arg);
int32_t wdmsound(MnuButton* b, int32_t arg);
int32_t qs1_accept(MnuButton* b, int32_t arg);
int32_t qs2_accept(MnuButton* b, int32_t arg);
int32_t joyHat(MnuButton* b, int32_t arg);
int32_t mouse_wheel(MnuButton* b, int32_t arg);
int32_t joyXaxis(MnuButton* b, int32_t arg);
int32_t mix_fantail(MnuButton* b, int32_t arg);
int32_t init_controls(MnuButton* b, int32_t arg);
