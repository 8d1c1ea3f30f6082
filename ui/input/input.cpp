/*
 * Turns keyboard, mouse and joystick state into numbered commands and runs them in order of
 * arrival. input_Frame drives a step: the pollers match devices against the rows of keys_Commands,
 * cmd_Queue stamps the commands and passes them to the recorder, and the due ones go to
 * cmd_Execute. Mouse clicks arrive separately through input_MouseRoute and wait in the same queue.
 * The row lists are built in input_Start, so it must run before the first step and again when key
 * rows or the pilot's controls change.
 */
#include "ui/input/input.h"

#include "ai/heli/heli.h"
#include "foundation/input/joy.h"
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/text/profile.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "platform/window.h"
#include "terrain_fx/scope/scope.h"
#include "ui/cmap/cmap.h"
#include "ui/input/demo.h"
#include "ui/input/keys.h"
#include "ui/input/msg.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/person_input.h"

#include <cctype>
#include <cstring>

CmdQueue cmd_PlayerQueue;
CmdQueue cmd_InternalQueue;
uint8_t input_QuitKeys[3] = {'Y', 'N', 'R'};
uint8_t input_Context = 0;
int32_t input_MouseSensitivity = 128;

namespace {

// Indexes into keys_Commands. buildLists adds a row at most once to a list, so KEYS_ROWS entries
// are enough.
struct RowList {
    int32_t count;
    int16_t row[KEYS_ROWS];
};
RowList g_repeat, g_mouse, g_joy;
// How long a key has been held: 3 at the press, 3 more per update, capped at 255. Release sets it
// to 0 at the next update.
uint8_t g_keyHold[256];
uint32_t g_joyHold[132]; // buttons 1..128 and the four hat directions, 0-based
uint32_t g_lastUpdate = 0;
uint32_t g_now = 0;
// Flag bits 12 to 19 stand for the eight axes in pollJoystick; input_Start clears those the pilot
// has switched off.
uint32_t g_axisBits = 0xFF000;

int32_t nullCommand(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
void nullProc() {}

struct InputFunctionRow {
    const char* name;
    InputCommandProc command;
    InputProc update, third;
};
const InputFunctionRow kPilotRows[] = {{"pilot", heli_PilotInput, nullProc, nullProc}};
const InputFunctionRow kTroopRows[] = {{"null", nullCommand, nullProc, nullProc},
                                       {"troop", troop_Command, troop_InputStep, nullProc}};

bool sameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Both texts must end together, so "pil" does not match "pilot".
    return *a == *b;
}

bool keyDown(uint32_t vk) { return vk < 256 && kbd_Block.keyDown[vk]; }

// State bit of a 1-based controller button (129..132: hat 0's directions).
bool joyBit(const uint32_t* words, uint32_t button)
{
    // Rows without a button hold 0 and read as released. Button 132 is bit 131, found in word 4 at
    // bit 3, so the array needs five words.
    if (button == 0 || button > 132)
        return false;
    uint32_t bit = button - 1;
    return (words[bit / 32] >> (bit % 32)) & 1;
}

bool modifierHeld(const KeyCommand& r, uint32_t mouseButtons)
{
    // A row without key or mouse modifier passes. When a row has both, holding either one is
    // enough.
    if (!r.modKey && !r.modMouse)
        return true;
    return (r.modKey && keyDown(r.modKey)) || (r.modMouse && (mouseButtons & r.modMouse));
}

void clearQueues()
{
    std::memset(&cmd_PlayerQueue, 0, sizeof cmd_PlayerQueue);
    std::memset(&cmd_InternalQueue, 0, sizeof cmd_InternalQueue);
}

void buildLists()
{
    g_repeat.count = g_mouse.count = g_joy.count = 0;
    auto add = [](RowList& l, int32_t i) { l.row[l.count++] = static_cast<int16_t>(i); };
    // Pass 0 takes the rows with a modifier and pass 1 the plain ones. Scans that stop at the
    // first match therefore prefer a row whose modifier is held over a plain row on the same
    // control.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < KEYS_ROWS; ++i) {
            const KeyCommand& r = keys_Commands[i];
            if (!r.id)
                continue;
            bool hasMod = r.modKey || r.modMouse || r.modJoy;
            if ((r.flags & KEYF_REPEAT) && hasMod == (pass == 0))
                add(g_repeat, i);
            if ((r.mouse || (r.flags & (KEYF_MOUSE_X | KEYF_MOUSE_Y))) && (r.modKey || r.modMouse) == (pass == 0))
                add(g_mouse, i);
            bool hat = r.joyButton >= 129 && r.joyButton <= 132;
            // With no current pilot or the option off, rows on buttons 129 to 132 enter the list
            // only if they also have an axis.
            bool hatsOn = pilot_Current && pilot_Current->controlBits; // the hat option of the controls
            if (((r.flags & KEYF_AXES & 0xFF000) || (r.joyButton && (!hat || hatsOn))) &&
                (r.modKey || r.modJoy) == (pass == 0))
                add(g_joy, i);
        }
}

uint32_t queueRow(int32_t row, bool shift, int32_t a, int32_t b, int32_t c, uint32_t stamp)
{
    const KeyCommand& r = keys_Commands[row];
    // Keeping 16 bits leaves bit 31 free for the reverse mark.
    uint32_t id = static_cast<uint16_t>(r.id);
    // The two sources do not cancel out: Shift on a row flagged KEYF_REVERSE still gives a
    // reversed command.
    if (shift || (r.flags & KEYF_REVERSE))
        id |= CMD_REVERSE;
    return cmd_Queue(id, stamp, a, b, c);
}

void processKeys(uint32_t now)
{
    // Hold counts grow once per update number, however many frames share it. A step from 100 to
    // 104 adds 3 * 4 = 12; a number that went backwards counts as one update.
    if (now != g_lastUpdate) {
        uint32_t passed = now > g_lastUpdate ? now - g_lastUpdate : 1;
        for (int32_t k = 0; k < 256; ++k) {
            uint32_t h = kbd_Block.keyDown[k] ? g_keyHold[k] + 3 * passed : 0;
            g_keyHold[k] = static_cast<uint8_t>(h > 255 ? 255 : h);
        }
        for (uint32_t b = 1; b <= 132; ++b) {
            uint32_t h = joyBit(joy_State.state, b) ? g_joyHold[b - 1] + 3 * passed : 0;
            g_joyHold[b - 1] = h > 511 ? 511 : h;
        }
        g_lastUpdate = now;
    }
    for (KeyEvent e = kbd_GetKeyEvent(); e; e = kbd_GetKeyEvent()) {
        uint32_t vk = e & 0xFF;
        int32_t ch = static_cast<int32_t>((e >> 8) & 0xFF);
        // A key released and pressed again between two updates starts over instead of keeping its
        // old count.
        if (!(e & KEYEVENT_REPEAT))
            g_keyHold[vk] = 3;
        // Text entry takes the key first, then the overlay; what neither uses reaches the command
        // rows.
        if (input_GetTextEntryMode()) {
            input_TextEntry(ch, static_cast<int32_t>(vk));
            continue;
        }
        if (input_OverlayKey(static_cast<int32_t>(vk)))
            continue;
        // Repeat rows are left to input_Frame, which works from the held state; taking them here
        // too would queue them twice.
        auto skip = [](const KeyCommand& r) {
            return (r.flags & KEYF_REPEAT) || (input_Context != 8 && r.category == 8) || !r.id;
        };
        bool done = false;
        // Rows with a held modifier are tried before plain ones, and the first match ends the
        // search, so one key event queues at most one command.
        for (int32_t i = 0; i < KEYS_ROWS && !done; ++i) {
            const KeyCommand& r = keys_Commands[i];
            if (!skip(r) && r.key == vk && r.modKey && keyDown(r.modKey)) {
                cmd_Queue(static_cast<uint16_t>(r.id), 0, 0, g_keyHold[vk], 0); // never reversed
                done = true;
            }
        }
        for (int32_t i = 0; i < KEYS_ROWS && !done; ++i) {
            const KeyCommand& r = keys_Commands[i];
            // A row without KEYF_CTRL also matches while Ctrl is down, so table order decides
            // between it and a KEYF_CTRL row on the same key.
            if (!skip(r) && r.key == vk && !r.modKey && (!(r.flags & KEYF_CTRL) || (e & KEYEVENT_CTRL))) {
                queueRow(i, (e & KEYEVENT_SHIFT) != 0, 0, g_keyHold[vk], 0, 0);
                done = true;
            }
        }
    }
}

void pollMouse(uint32_t now)
{
    if (game_StartSettings.commandMapOpen || (pilot_Current && !pilot_Current->mouseOn))
        return;
    int32_t dx = mouse_Block.dx, dy = mouse_Block.dy;
    bool inverted = pilot_Current && pilot_Current->invertMouse;
    if (!inverted)
        dy = -dy;
    // The factor has 16 fraction bits: sensitivity 128 gives 262144, or 4.0, so a movement of 3
    // becomes 12. With the scope active it is 1.0, and the 3 stays 3. 64 bits keep the product
    // from overflowing.
    int64_t scale = int64_t{input_MouseSensitivity} * 2048;
    if (scope_IsActive())
        scale /= 4;
    int32_t vx = static_cast<int32_t>((scale * dx) >> 16);
    int32_t vy = static_cast<int32_t>((scale * dy) >> 16);
    if (!vx && !vy)
        return;
    uint32_t held = mouse_Block.buttons;
    // Only the first vertical row with its modifier satisfied gets the movement; the horizontal
    // search below works alike and is separate, so one movement can feed both.
    for (int32_t n = 0; n < g_repeat.count; ++n) {
        const KeyCommand& r = keys_Commands[g_repeat.row[n]];
        if ((r.flags & KEYF_MOUSE_Y) && modifierHeld(r, held)) {
            cmd_Queue(static_cast<uint16_t>(r.id), now, (r.flags & KEYF_MOUSE_X) ? vx : vy, 0, 0);
            break;
        }
    }
    for (int32_t n = 0; n < g_repeat.count; ++n) {
        const KeyCommand& r = keys_Commands[g_repeat.row[n]];
        if ((r.flags & KEYF_MOUSE_X) && modifierHeld(r, held)) {
            cmd_Queue(static_cast<uint16_t>(r.id), now, vx, 0, 0);
            break;
        }
    }
    for (int32_t n = 0; n < g_repeat.count; ++n) {
        const KeyCommand& r = keys_Commands[g_repeat.row[n]];
        // The mask 0x13 keeps the buttons 1, 2 and 16 and leaves out the wheel values 1024 and
        // 2048. There is no break, so several rows can fire on one button.
        if ((r.mouse & held & 0x13) && modifierHeld(r, held))
            cmd_Queue(static_cast<uint16_t>(r.id), now, 0, 0, 0);
    }
}

void pollJoystick(uint32_t now)
{
    if (!pilot_Current || !pilot_Current->joystickOn || !joy_Caps.flags[0])
        return;
    joy_Update();
    // The order must match the flag bits: index 0 belongs to 0x1000, index 2 (throttle) to 0x4000,
    // index 7 to 0x80000.
    const int32_t axes[8] = {joy_State.x,  joy_State.y,  joy_State.throttle, joy_State.rudder,
                             joy_State.rx, joy_State.ry, joy_State.z,        joy_State.slider2};
    for (int32_t n = 0; n < g_joy.count; ++n) {
        const KeyCommand& r = keys_Commands[g_joy.row[n]];
        bool mod = (!r.modKey && !r.modJoy) || (r.modKey && keyDown(r.modKey)) ||
            (r.modJoy && joyBit(joy_State.state, r.modJoy));
        if (!mod)
            continue;
        bool queued = false;
        uint32_t bits = r.flags & g_axisBits;
        // The first axis that is not at 0 supplies the value; a row sends one axis value per step.
        for (int32_t ax = 0; ax < 8 && !queued; ++ax)
            if ((bits & (0x1000u << ax)) && axes[ax]) {
                int32_t v = axes[ax];
                // Inversion covers indexes 1 to 3: y, throttle and rudder.
                if (pilot_Current->invertJoystick && ax >= 1 && ax <= 3)
                    v = -v;
                cmd_Queue(static_cast<uint16_t>(r.id), now, v, 0, 0);
                queued = true;
            }
        // A row that sent an axis value does not fire its button as well. joyBit also turns away
        // button 0, so the index joyButton - 1 below stays within 0 to 131.
        if (queued || !joyBit(joy_State.state, r.joyButton))
            continue;
        if (r.flags & KEYF_REPEAT) {
            cmd_Queue(static_cast<uint16_t>(r.id), now, 0, static_cast<int32_t>(g_joyHold[r.joyButton - 1]), 0);
        } else if (!joyBit(joy_State.latch, r.joyButton)) {
            // The latch bit set below keeps a held button from firing again for as long as the bit
            // stays set.
            cmd_Queue(static_cast<uint16_t>(r.id), now, 0, 0, 0);
            uint32_t bit = r.joyButton - 1u;
            joy_State.latch[bit / 32] |= 1u << (bit % 32);
        }
    }
}

} // namespace

void input_LookupFunction(const char* name, ItemDef* item)
{
    // The pilot row is the fallback for a null or unknown name, so the item ends up with a handler
    // in either case.
    const InputFunctionRow* found = &kPilotRows[0];
    bool hit = false;
    for (const InputFunctionRow& r : kPilotRows)
        if (!hit && name && sameName(r.name, name)) {
            found = &r;
            hit = true;
        }
    for (const InputFunctionRow& r : kTroopRows)
        if (!hit && name && sameName(r.name, name)) {
            found = &r;
            hit = true;
        }
    // The item keeps plain function words; the command handler goes back to its own type on use.
    item->input[0] = reinterpret_cast<InputProc>(found->command);
    item->input[1] = found->update;
    item->input[2] = found->third;
}

InputCommandProc input_CommandHandler(const ItemDef* item)
{
    // Yields null for a null item or an empty slot, so callers must test the result before calling
    // it.
    return item && item->input[0] ? reinterpret_cast<InputCommandProc>(item->input[0]) : nullptr;
}

int32_t input_PlayerOut() { return obj_Player && (obj_Player->flags & DCB_DEAD) ? 1 : 0; }

uint32_t input_Now() { return g_now; }

uint32_t cmd_Queue(uint32_t id, uint32_t stamp, int32_t a, int32_t b, int32_t c)
{
    CmdQueue& q = cmd_PlayerQueue;
    // A command that finds the queue full is dropped before the recorder sees it, so a recording
    // holds what was really queued.
    if (q.count >= CMD_QUEUE_SIZE)
        return CMD_QUEUE_SIZE;
    // Stamp 0 means the current update. The recorder gets the resolved stamp, not the 0.
    q.slot[q.count++] = {id, stamp ? stamp : g_now, a, b, c};
    demo_RecordCommand(id, q.slot[q.count - 1].stamp, a, b, c);
    return q.count;
}

void cmd_QueueInternal(int32_t command, uint32_t updateNumber, int32_t a, int32_t b, int32_t c)
{
    CmdQueue& q = cmd_InternalQueue;
    // These commands are not recorded here; that happens when input_Frame moves them to the player
    // queue.
    if (q.count < CMD_QUEUE_SIZE)
        q.slot[q.count++] = {static_cast<uint32_t>(command), updateNumber, a, b, c};
}

int32_t input_IsCommandActive(int32_t row)
{
    if (row < 0 || row >= KEYS_ROWS)
        return 0;
    const KeyCommand& r = keys_Commands[row];
    return (r.key && keyDown(r.key)) || (r.mouse & mouse_Block.buttons & 0x13) || joyBit(joy_State.state, r.joyButton);
}

int32_t input_QueueKeyCommand(uint32_t event, int32_t row, uint32_t stamp, int32_t a, int32_t b, int32_t c, int32_t)
{
    if (row < 0 || row >= KEYS_ROWS)
        return 0;
    const KeyCommand& r = keys_Commands[row];
    bool fire = false;
    // Held buttons of repeat rows are polled in pollMouse, so their press is ignored here. A wheel
    // notch has no held state, so the wheel test applies to repeat rows too.
    if (!(r.flags & KEYF_REPEAT))
        fire = (event == MOUSE_LDOWN && r.mouse == 1) || (event == MOUSE_RDOWN && r.mouse == 2) ||
            (event == MOUSE_MDOWN && r.mouse == 16);
    fire = fire || (event == MOUSE_WHEEL_FORWARD && r.mouse == 1024) || (event == MOUSE_WHEEL_BACK && r.mouse == 2048);
    if (!fire)
        return 0;
    // 16 is the Windows virtual key code of Shift.
    queueRow(row, keyDown(16), a, b, c, stamp);
    return 1;
}

void input_MouseRoute(uint32_t event, uint32_t buttons)
{
    if (game_StartSettings.commandMapOpen) {
        cmap_OnMouse(event, buttons); // the command map takes its own clicks
        return;
    }
    // Movement is read from the mouse deltas in pollMouse instead.
    if (event == MOUSE_MOVE)
        return;
    for (int32_t n = 0; n < g_mouse.count; ++n) {
        const KeyCommand& r = keys_Commands[g_mouse.row[n]];
        // The search goes on past rows that do not fit the event and stops at the first that
        // queues a command.
        if (modifierHeld(r, buttons) && input_QueueKeyCommand(event, g_mouse.row[n], 0, 0, 0, 0, 0))
            return;
    }
}

void input_Reset()
{
    kbd_FlushEvents();
    kbd_ClearKeys();
    clearQueues();
    std::memset(g_keyHold, 0, sizeof g_keyHold);
}

void input_Start()
{
    mouse_InitHandlers(input_MouseRoute);
    // Starting both at the current update keeps the first step from counting earlier updates as
    // key hold.
    g_now = g_lastUpdate = game_StartSettings.updateNumber;
    g_axisBits = 0xFF000;
    if (pilot_Current && !pilot_Current->throttleOn)
        g_axisBits &= ~0x4000u;
    if (pilot_Current && !pilot_Current->rudderOn)
        g_axisBits &= ~0x8000u;
    // A setting outside 1 to 511 leaves the sensitivity in force, 128 at program start.
    if (pilot_Current && pilot_Current->mouseSensitivity >= 1 && pilot_Current->mouseSensitivity <= 511)
        input_MouseSensitivity = static_cast<int32_t>(pilot_Current->mouseSensitivity);
    PlatRect clip{0, 0, 639, 479};
    plat_ClipCursor(&clip);
    msg_ClearAll();
    input_Reset();
    input_ResetTextEntry();
    chat_Reset();
    buildLists();
    // The defaults go in first, so a missing or empty localized text leaves 'Y' or 'N' usable.
    // Otherwise the first letter counts: "oui" gives 'O'.
    input_QuitKeys[0] = 'Y';
    input_QuitKeys[1] = 'N';
    input_QuitKeys[2] = 'R';
    const char* yes = text_GetLocalized("Misc", "STRMISC09");
    const char* no = text_GetLocalized("Misc", "STRMISC10");
    if (yes && yes[0])
        input_QuitKeys[0] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(yes[0])));
    if (no && no[0])
        input_QuitKeys[1] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(no[0])));
}

void input_Frame(uint32_t now)
{
    g_now = now;
    // Cleared before any command runs, so bits from the last step do not carry over into this one.
    camera_KeyWord &= ~0x50u;
    troop_MoveBits = 0;
    processKeys(now);
    // Live mouse and joystick polling would mix with the recorded commands. It stays off after the
    // last record too, until the playback file closes.
    if (!demo_IsPlaying()) {
        pollMouse(now);
        pollJoystick(now);
    }
    if (!input_GetTextEntryMode())
        for (int32_t n = 0; n < g_repeat.count; ++n) {
            const KeyCommand& r = keys_Commands[g_repeat.row[n]];
            // The strength is four times the hold count: ten updates after the press it is (3 +
            // 30) * 4 = 132, and the cap gives 255 * 4 = 1020.
            if (r.key && keyDown(r.key) && (!(r.flags & KEYF_ALT) || keyDown(18)))
                cmd_Queue(static_cast<uint16_t>(r.id), now, 0, g_keyHold[r.key] * 4, 0);
        }
    for (uint32_t i = 0; i < cmd_InternalQueue.count; ++i) {
        const PlayerCommand& p = cmd_InternalQueue.slot[i];
        // Stamped with now, these join the player queue behind the device input and go through the
        // recorder as well.
        cmd_Queue(p.id, now, p.a, p.b, static_cast<int32_t>(0xFFFFEEEEu));
    }
    cmd_InternalQueue.count = 0;
    CmdQueue& q = cmd_PlayerQueue;
    // Only the head is tested, so a command with a later stamp holds back those behind it. An
    // update number of 0 empties the queue whatever the stamps.
    while (q.count && (now == 0 || q.slot[0].stamp <= now)) {
        // The command is copied and removed before it runs, so a handler that queues more commands
        // cannot disturb it; such commands run in this same loop if due.
        PlayerCommand p = q.slot[0];
        std::memmove(&q.slot[0], &q.slot[1], (q.count - 1) * sizeof q.slot[0]);
        --q.count;
        cmd_Execute(static_cast<int32_t>(p.id & ~CMD_REVERSE), p.a, p.b, p.c, (p.id & CMD_REVERSE) ? 1 : 0);
    }
    demo_PlaybackStep(now);
    // The item's own step comes last, so it sees the effect of both live and played-back commands.
    if (obj_Player && obj_Player->itemDef && obj_Player->itemDef->input[1])
        obj_Player->itemDef->input[1]();
}
