#pragma once
// The mouse: position, buttons, wheel and the registered handlers. Fed by the
// window procedure on the main thread.
#include <cstdint>

// A handler gets (event code, button word).
using MouseHandler = void (*)(uint32_t event, uint32_t buttons);

enum : uint32_t {
    MOUSE_MOVE = 1,
    MOUSE_LDOWN = 2,
    MOUSE_LUP = 4,
    MOUSE_RDOWN = 8,
    MOUSE_RUP = 0x10,
    MOUSE_MDOWN = 0x20,
    MOUSE_MUP = 0x40,
    MOUSE_WHEEL_FORWARD = 0x100,
    MOUSE_WHEEL_BACK = 0x200,
};
constexpr int32_t MOUSE_WHEEL_STEP = 120;

struct MouseBlock {
    int32_t x, y;           // client pixels
    uint32_t buttons;       // the last message's button word
    int32_t dx, dy;         // movement measured by the last mouse_DrainMessages
    int32_t wheel;          // wheel delta not yet turned into notches
    MouseHandler* handlers; // from the memory manager; null entries are free
    uint32_t handlerCount;
};
extern MouseBlock mouse_Block;

// Zeroes the block (start-up, before any handler exists).
void mouse_Reset();
// Frees the handlers; with a handler, a one-entry array holding it (empty when
// memory runs out).
void mouse_InitHandlers(MouseHandler handler);
// A null handler with a slot index below the count clears that entry. Otherwise
// the handler takes the first free entry or a new last one; its index goes to
// *slot when given. When the array cannot grow nothing is registered.
void mouse_RegisterHandler(MouseHandler handler, uint32_t* slot);
// Frees the handler array; count 0.
void mouse_FreeHandlers();
// One mouse message: position (when hasPos), button word, then the handlers;
// wheel notches of 120 go to the first handler only.
void mouse_Dispatch(uint32_t buttons, uint32_t pos, uint32_t message, int32_t hasPos);
// Puts the cursor at the centre of the client area and stores it as x, y.
void mouse_CenterCursor();
// Dispatches the pending mouse messages, then re-centres at (320, 240) and
// stores the movement in dx, dy.
void mouse_DrainMessages();
