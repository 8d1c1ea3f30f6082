/*
 * Turns mouse messages into position, button and wheel state in mouse_Block and passes them on to
 * registered handlers. mouse_Dispatch is the one entry for a message, and mouse_DrainMessages
 * feeds it from the queue. Handlers sit in a growable array whose freed entries are reused, so a
 * slot index stays valid while other handlers come and go. mouse_Reset clears the array pointer
 * without freeing it, which is why it belongs before any registration.
 */
#include "foundation/input/mouse.h"

#include "foundation/memory/mem.h"
#include "foundation/platform/sysblock.h"
#include "platform/window.h"

#include <cstring>

MouseBlock mouse_Block;

namespace {
// The array holds function pointers: the heap's blocks need not be aligned for them.
constexpr uint32_t kHandlerAlign = alignof(MouseHandler);
} // namespace

void mouse_Reset() { std::memset(&mouse_Block, 0, sizeof mouse_Block); }

void mouse_FreeHandlers()
{
    if (mouse_Block.handlers)
        mem_FreeMem(mouse_Block.handlers);
    mouse_Block.handlers = nullptr;
    mouse_Block.handlerCount = 0;
}

void mouse_InitHandlers(MouseHandler handler)
{
    mouse_FreeHandlers();
    if (!handler)
        return;
    auto* a = static_cast<MouseHandler*>(mem_GetMemEx(sizeof(MouseHandler), kHandlerAlign, 0, "mouse handlers"));
    if (!a)
        return;
    a[0] = handler;
    mouse_Block.handlers = a;
    mouse_Block.handlerCount = 1;
}

void mouse_RegisterHandler(MouseHandler handler, uint32_t* slot)
{
    MouseBlock& m = mouse_Block;
    // The entry is emptied but the array does not shrink, since moving later entries would change
    // the slots their owners hold.
    if (!handler && slot && *slot < m.handlerCount) {
        m.handlers[*slot] = nullptr;
        return;
    }
    for (uint32_t i = 0; i < m.handlerCount; ++i) {
        if (!m.handlers[i]) {
            m.handlers[i] = handler;
            if (slot)
                *slot = i;
            return;
        }
    }
    uint32_t bytes = (m.handlerCount + 1) * uint32_t(sizeof(MouseHandler));
    MouseHandler* a = m.handlers ? static_cast<MouseHandler*>(mem_ReallocMem(m.handlers, bytes, kHandlerAlign))
                                 : static_cast<MouseHandler*>(mem_GetMemEx(bytes, kHandlerAlign, 0, "mouse handlers"));
    // The block and *slot are changed after this test, so a failed allocation leaves the count and
    // the stored pointer as they were.
    if (!a)
        return;
    a[m.handlerCount] = handler;
    if (slot)
        *slot = m.handlerCount;
    m.handlers = a;
    ++m.handlerCount;
}

namespace {

// Client and title-bar buttons share a code. Other messages, such as double clicks, give 0, and
// mouse_Dispatch still calls the handlers with it.
uint32_t eventOf(uint32_t message)
{
    switch (message) {
    case PLAT_WM_MOUSEMOVE:
        return MOUSE_MOVE;
    case PLAT_WM_LBUTTONDOWN:
    case PLAT_WM_NCLBUTTONDOWN:
        return MOUSE_LDOWN;
    case PLAT_WM_LBUTTONUP:
    case PLAT_WM_NCLBUTTONUP:
        return MOUSE_LUP;
    case PLAT_WM_RBUTTONDOWN:
    case PLAT_WM_NCRBUTTONDOWN:
        return MOUSE_RDOWN;
    case PLAT_WM_RBUTTONUP:
    case PLAT_WM_NCRBUTTONUP:
        return MOUSE_RUP;
    case PLAT_WM_MBUTTONDOWN:
    case PLAT_WM_NCMBUTTONDOWN:
        return MOUSE_MDOWN;
    case PLAT_WM_MBUTTONUP:
    case PLAT_WM_NCMBUTTONUP:
        return MOUSE_MUP;
    default:
        return 0;
    }
}

} // namespace

void mouse_Dispatch(uint32_t buttons, uint32_t pos, uint32_t message, int32_t hasPos)
{
    MouseBlock& m = mouse_Block;
    if (hasPos) {
        // The halves are signed: 0xFFFF is -1, a point just left of or above the client area.
        m.x = int16_t(pos & 0xFFFF);
        m.y = int16_t(pos >> 16);
    }
    m.buttons = buttons;
    if (message == PLAT_WM_MOUSEWHEEL) {
        // Deltas add up until a notch is full: two of 60 make one forward call. With no handler
        // the sum is kept for later.
        m.wheel += int16_t(buttons >> 16);
        for (uint32_t i = 0; i < m.handlerCount; ++i) {
            MouseHandler h = m.handlers[i];
            if (!h)
                continue;
            while (m.wheel >= MOUSE_WHEEL_STEP) {
                // Reduced before the call, so a handler that reads the wheel field sees the
                // remainder.
                m.wheel -= MOUSE_WHEEL_STEP;
                h(MOUSE_WHEEL_FORWARD, buttons);
            }
            while (m.wheel <= -MOUSE_WHEEL_STEP) {
                m.wheel += MOUSE_WHEEL_STEP;
                h(MOUSE_WHEEL_BACK, buttons);
            }
            break;
        }
        return;
    }
    uint32_t ev = eventOf(message);
    // A handler may register or remove others; read the array afresh each time.
    for (uint32_t i = 0; i < m.handlerCount; ++i)
        if (MouseHandler h = m.handlers[i])
            h(ev, buttons);
}

void mouse_CenterCursor()
{
    PlatRect r;
    plat_GetClientRect(sys_Block.window, &r);
    int32_t cx = (r.right - r.left) >> 1, cy = (r.bottom - r.top) >> 1;
    plat_SetCursorPos(sys_Block.window, cx, cy);
    mouse_Block.x = cx;
    mouse_Block.y = cy;
}

void mouse_DrainMessages()
{
    PlatMsg msg;
    while (plat_PeekMessage(&msg, PLAT_WM_MOUSEMOVE, PLAT_WM_MBUTTONDBLCLK, true))
        mouse_Dispatch(uint32_t(msg.wParam), uint32_t(msg.lParam), msg.message, 1);
    plat_SetCursorPos(sys_Block.window, 320, 240);
    // x and y still hold the last dispatched position, and the previous call left them at (320,
    // 240). A last message at x = 335 gives dx = 15; with no message both differences are 0.
    mouse_Block.dx = mouse_Block.x - 320;
    mouse_Block.dy = mouse_Block.y - 240;
    mouse_Block.x = 320;
    mouse_Block.y = 240;
}
