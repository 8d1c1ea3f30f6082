#pragma once
// The control remapping screen: the current pilot's bindings listed by help
// category and name; a wait takes the next key, mouse button or controller
// button for one binding, clearing it from every other binding, or refuses it
// when a fixed binding uses it. Main thread only.
#include <cstdint>

struct MnuButton;
struct MnuScreenEntry;
struct MnuScrollBar;

constexpr int32_t REMAP_ROWS = 175;

// Wait slots.
enum : int32_t {
    REMAP_KEY,
    REMAP_MOUSE,
    REMAP_MODKEY,
    REMAP_MODMOUSE,
    REMAP_JOYBUTTON,
    REMAP_MODJOY,
    REMAP_JOYAXIS,
    REMAP_SLOTS
};

struct RemapRow {
    int32_t id;
    uint32_t flags;
    int32_t category;
    uint16_t key, modKey, mouse, modMouse;
    uint8_t joyButton, modJoy;
    int32_t row;     // KeyCommand row
    int32_t binding; // position in the pilot's list
    char name[34];
    char display[128];
    char keyText[128];
    uint8_t wait[REMAP_SLOTS];
};
struct RemapState {
    int32_t page; // 0 keyboard, 1 mouse, 2 joystick
    int32_t waiting;
    int32_t row, binding, slot;
    uint32_t mouseBits, mouseAxis;
    int32_t top, visible, count;
    char prefix[32];
    uint32_t captureSlot;
    int32_t axes[8];
};
extern RemapRow remap_Rows[REMAP_ROWS];
extern RemapState remap_State;

// Fills the rows from the current pilot's bindings (fixed ones left out), sorted.
void remap_BuildRows();
// Refreshes the rows' slot copies and key texts from the pilot's list.
void remap_RefreshRows();
// Starts a wait on remap row `row` for the slot the argument picks (1 the device
// page's slot, 4 modifier key, 5 mouse modifier, 6 joystick button, 7 its modifier, 8 axis).
void remap_StartWait(int32_t row, int32_t argument);
// One pump of a wait: the key ring, the captured mouse bits, the controller.
void remap_Pump();
// The mouse handler of a mouse wait.
void remap_MouseCapture(uint32_t event, uint32_t buttons);
// Resets every listed binding to its default record.
void remap_Default();
// The five-column list from the top row: buttons prefix+i (key), +10+i (modifier
// key), +20+i (mouse modifier), +30+i (controller button), +40+i (its modifier).
void remap_ShowMapRows(const char* prefix);

// The screen's handlers.
void keyremap_Init(MnuScreenEntry* entry);
int32_t keyremap_SelectControl(MnuButton* button, int32_t arg);
int32_t keyremap_InputRemap(MnuButton* button, int32_t arg);
int32_t keyremap_KeyList(MnuScrollBar* bar, int32_t position);
int32_t keyremap_ListStep(MnuButton* button, int32_t arg);
int32_t keyremap_MapList(MnuScrollBar* bar, int32_t position);
int32_t keyremap_MapStep(MnuButton* button, int32_t arg);
void keyremap_Pump();
int32_t keyremap_Default(MnuButton* button, int32_t arg);
