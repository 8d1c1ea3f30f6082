#pragma once
// Game controllers: the attached controllers are listed once at start-up and
// the first usable one is selected; joy_Update polls it once per update into
// the program-wide controller state. Controllers come through the platform's
// controller service (kind 1); when that cannot be started, through the basic
// joystick reader (kind 2). Main thread only.
#include <cstdint>
#include <string>

struct PlatCtlDevice;
struct PlatCtlInfo;

// Capability flags of a controller.
enum : uint32_t {
    JOY_USABLE = 0x1, // attached and answering
    JOY_THROTTLE = 0x2,
    JOY_RUDDER = 0x4,
    JOY_HAT0 = 0x8, // 0x10, 0x20, 0x40: hats 1 to 3
    JOY_FORCEFEEDBACK = 0x80,
};

struct JoyDevice {
    JoyDevice* next;
    JoyDevice* prev;
    uint32_t kind; // 1 controller service, 2 basic joystick
    std::string instanceName;
    std::string productName;
    uint8_t instanceGuid[16]; // a basic joystick: its index in the first word
    uint8_t productGuid[16];
    int32_t index; // basic joystick index; -1 for kind 1
    uint32_t flags;
    // The polled state: axes 0 .. 65535, hats in hundredths of a degree (low
    // 16 bits 0xFFFF = centred), 128 buttons.
    int32_t x, y, throttle, rx, ry, rudder, z, slider2;
    uint32_t hat[4];
    uint32_t buttons[4];
    PlatCtlDevice* device;     // kind 1
    int32_t rudderCalibration; // kind 2: 0x8000 less the rudder found when listed
};

// The program-wide controller state. Axes X, Y, throttle, rudder, Rx, Ry are
// -1023 .. 1023 after the dead zone; Z and the second slider the device's low
// 16 bits, sign-extended. State bits 0-127 are the buttons, 128 + 4h + d hat h
// pointing d (0 up, 1 down, 2 left, 3 right); latch bits are set by the input
// code when it has acted on a control and kept only while the control is held.
struct JoyState {
    int32_t x, y, throttle, rudder, rx, ry;
    int32_t z, slider2;
    uint32_t state[5];
    uint32_t latch[5];
};
extern JoyState joy_State;

// The selected controller's description: the capability flags as bytes (0x1 in
// flags[0] ... 0x80 in flags[7]: present, throttle, rudder, hats 0-3, force
// feedback), its names cut to 63 characters, its GUIDs. Cleared when none.
struct JoyCaps {
    uint8_t flags[8];
    char instanceName[64];
    char productName[64];
    uint8_t instanceGuid[16];
    uint8_t productGuid[16];
};
extern JoyCaps joy_Caps;

// Lists the controllers and selects the first usable one; 0.
int32_t joy_Init(uintptr_t instance, uintptr_t window);
// Frees the list and stops the controller service.
void joy_Shutdown();
// Once per update: polls the selected controller into joy_State (cleared when
// there is none or it does not answer).
void joy_Update();
// Adds a controller at the end of the list; null when it cannot be opened
// (kind 1 needs the controller service and both GUIDs).
JoyDevice* joy_AddDevice(uint32_t kind, const char* instanceName, const char* productName, const uint8_t* instanceGuid,
                         const uint8_t* productGuid, int32_t index);
// The controller service's listing callback: adds the controller, goes on.
bool joy_EnumCallback(const PlatCtlInfo* info, void* user);
void joy_Enumerate();
void joy_FreeDevices();
void joy_PollDevice(JoyDevice* device);
// The first usable device in list order, or null.
JoyDevice* joy_SelectBest();
// Makes it the selected device and copies its description (null clears).
void joy_SelectDevice(JoyDevice* device);
// Sets the four bits from first (up, down, left, right) by a hat value.
void joy_SetHat(uint32_t value, uint32_t first);
void joy_ClearState();
void joy_SetBit(uint32_t bit);
void joy_ClearBit(uint32_t bit);

// The list, for its readers (force feedback, the controls screens).
JoyDevice* joy_FirstDevice();
int32_t joy_DeviceCount();
JoyDevice* joy_Selected();
// True while the controller service is running (force feedback needs it).
bool joy_HasControllerService();
