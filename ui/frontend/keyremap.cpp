/*
 * Lets the player change the current pilot's bindings from the menu. keyremap_Init builds
 * remap_Rows as a sorted view of the pilot's list, a button press calls remap_StartWait, and
 * remap_Pump then watches the keyboard, mouse or controller until a control is taken or Escape is
 * pressed. A change is made on a decoded copy of the list, written back whole, and the rows are
 * read again from it. remap_State holds the page, the scroll position and the single wait in
 * progress, which disables the menu's input until endWait.
 */
#include "ui/frontend/keyremap.h"

#include "foundation/input/joy.h"
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "mission/session/text_local.h"
#include "ui/input/keys.h"
#include "ui/menulib/mnu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

RemapRow remap_Rows[REMAP_ROWS];
RemapState remap_State;

namespace {

// The screen's text fields show these: the command names of the visible rows and the page's name.
constexpr int32_t kShownRows = 20;
char g_rowNames[kShownRows][128];
char g_pageName[64];

// Binds the text fields prefix0, prefix1 ... (at most 20, up to the first the script lacks) to the row names.
void bindRowNames(const char* prefix)
{
    // The buffer is emptied before it is bound, so a field shows nothing until the rows are
    // filled. Numbering must have no gaps: a script with fields 0 to 4 and 6 gets only the first
    // five.
    for (int32_t i = 0; i < kShownRows; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "%s%d", prefix, i);
        g_rowNames[i][0] = 0;
        if (!mnu_BindText(name, g_rowNames[i], sizeof g_rowNames[i], nullptr, nullptr))
            break;
    }
}

// The pilot's list decoded for one change, written back whole.
struct Bindings {
    // The index here is the position in the pilot's list, which RemapRow::binding and
    // RemapState::binding also hold. It is not the row on the screen.
    KeyBinding b[KEYS_PILOT_BINDINGS];
    int32_t count;
};

bool load(Bindings& l)
{
    if (!pilot_Current)
        return false;
    int32_t n = static_cast<int32_t>(pilot_Current->keyTableWord);
    // The stored count is brought into the array's range: a negative one reads as 0, and one above
    // KEYS_PILOT_BINDINGS reads as that many.
    l.count = n < 0 ? 0 : n > KEYS_PILOT_BINDINGS ? KEYS_PILOT_BINDINGS : n;
    for (int32_t i = 0; i < l.count; ++i)
        keys_ReadBinding(pilot_Current->keyBindings + i * KEYS_BINDING_SIZE, &l.b[i]);
    return true;
}

// Call only after load returned true, since pilot_Current is used without a check. The number of
// bindings is not changed.
void store(const Bindings& l)
{
    for (int32_t i = 0; i < l.count; ++i)
        keys_WriteBinding(&l.b[i], pilot_Current->keyBindings + i * KEYS_BINDING_SIZE);
}

// A binding without KEYF_PROFILE is fixed: its controls cannot be taken for another command. Those
// with the flag lose the control instead.
bool blocks(const KeyBinding& b) { return !(b.flags & KEYF_PROFILE); }

const char* keyHelp(const char* section, const char* key, const char* def)
{
    const char* t = text_GetKeyText(section, key, def);
    return t[0] == '!' ? t + 1 : t;
}

// The key combination alone: Ctrl, Alt, Shift and the key, without mouse buttons or mark.
void keyText(const RemapRow& r, char* out, uint32_t size)
{
    KeyCommand k{};
    k.key = r.key;
    k.modKey = r.modKey;
    k.flags = r.flags & (KEYF_CTRL | KEYF_ALT);
    keys_ComboText(&k, out, size);
}

void fillRow(RemapRow& r, const KeyBinding& b)
{
    r.id = b.id;
    r.category = b.category;
    keys_CopySlots(r, b);
    r.row = b.row;
    std::snprintf(r.name, sizeof r.name, "%s", b.name);
    // A binding whose row is outside the command table gets an empty default instead of a read
    // past the table.
    const char* display = b.row >= 0 && b.row < KEYS_ROWS ? keys_Commands[b.row].display : "";
    if (display[0] == '!')
        ++display;
    std::snprintf(r.display, sizeof r.display, "%s", keyHelp("Text", b.name, display));
    keyText(r, r.keyText, sizeof r.keyText);
}

// Undoes remap_StartWait. The slot must still be the one the wait began with, as it tells whether
// a mouse handler has to be removed.
void endWait()
{
    RemapState& s = remap_State;
    if (s.slot == REMAP_MOUSE || s.slot == REMAP_MODMOUSE)
        mouse_RegisterHandler(nullptr, &s.captureSlot);
    mnu_DisableInput(0);
    mnu_DisableHotKeys(0);
    // The row is checked again because the list may have been rebuilt shorter since the wait
    // began.
    if (s.row >= 0 && s.row < s.count)
        std::memset(remap_Rows[s.row].wait, 0, sizeof remap_Rows[s.row].wait);
    s.waiting = 0;
    s.mouseBits = s.mouseAxis = 0;
}

// The key slot: refused while a fixed binding has the key as key or modifier.
bool takeKey(Bindings& l, int32_t me, uint16_t vk)
{
    // The whole list is checked before anything is cleared, so a refusal leaves the bindings as
    // they were.
    for (int32_t i = 0; i < l.count; ++i)
        if (blocks(l.b[i]) && (l.b[i].key == vk || l.b[i].modKey == vk))
            return false;
    // The key moves instead of being doubled: every other use as key or modifier is emptied, the
    // binding's own included, and then it is set on the one chosen.
    for (int32_t i = 0; i < l.count; ++i) {
        if (l.b[i].key == vk)
            l.b[i].key = 0;
        if (l.b[i].modKey == vk)
            l.b[i].modKey = 0;
    }
    l.b[me].key = vk;
    return true;
}

bool takeModKey(Bindings& l, int32_t me, uint16_t vk)
{
    bool accept = true;
    // Several commands may share a modifier. The first binding that already uses the key as a
    // modifier settles it as accepted, and a fixed binding that has it as its main key, if met
    // earlier, refuses it. So the order of the list matters when both exist.
    for (int32_t i = 0; i < l.count; ++i) {
        if (l.b[i].modKey == vk)
            break;
        if (blocks(l.b[i]) && l.b[i].key == vk) {
            accept = false;
            break;
        }
    }
    if (!accept)
        return false;
    // Only main-key uses are emptied; other bindings keep this key as their modifier.
    for (int32_t i = 0; i < l.count; ++i)
        if (l.b[i].key == vk)
            l.b[i].key = 0;
    l.b[me].modKey = vk;
    // A key modifier replaces a controller or mouse modifier on the same binding.
    l.b[me].modJoy = 0;
    l.b[me].modMouse = 0;
    return true;
}

bool takeMouse(Bindings& l, int32_t me, uint16_t bits)
{
    for (int32_t i = 0; i < l.count; ++i) {
        const KeyBinding& b = l.b[i];
        if (!blocks(b))
            continue;
        // A fixed binding refuses the button when it uses it as modifier, or as a plain button. If
        // it needs a modifier with the button, the plain button is still free to take.
        if ((b.modMouse & bits) ||
            ((b.mouse & bits) && !b.modMouse && !b.modKey && !(b.flags & (KEYF_CTRL | KEYF_ALT))))
            return false;
    }
    for (int32_t i = 0; i < l.count; ++i) {
        // Clearing needs an equal value, while the refusal above needs only a shared bit. Taking 1
        // empties a binding that holds 1 but leaves one that holds 3.
        if (l.b[i].modMouse == bits)
            l.b[i].modMouse = 0;
        if (l.b[i].mouse == bits)
            l.b[i].mouse = 0;
    }
    l.b[me].mouse = bits;
    return true;
}

bool takeModMouse(Bindings& l, int32_t me, uint16_t bits)
{
    bool accept = true;
    // As with modifier keys, an existing use as modifier ends the scan with a yes, and a fixed
    // main use met before it ends with a no.
    for (int32_t i = 0; i < l.count; ++i) {
        if (l.b[i].modMouse & bits)
            break;
        if (blocks(l.b[i]) && (l.b[i].mouse & bits)) {
            accept = false;
            break;
        }
    }
    if (!accept)
        return false;
    for (int32_t i = 0; i < l.count; ++i)
        if (l.b[i].mouse == bits)
            l.b[i].mouse = 0;
    l.b[me].modMouse = bits;
    l.b[me].modJoy = 0;
    return true;
}

bool buttonHeld(uint32_t button)
{
    uint32_t bit = button - 1;
    // Buttons count from 1: button 33 is bit 0 of the second word, and 129 to 132 are the hat's
    // directions. The range test stands before the array read because button 0 makes bit wrap
    // round to a huge index.
    return button >= 1 && button <= 132 && ((joy_State.state[bit / 32] >> (bit % 32)) & 1);
}

bool takeJoyButton(Bindings& l, int32_t me)
{
    // A fixed binding blocks a button it uses as modifier, or as main button without a controller
    // or key modifier.
    auto refused = [&](uint32_t button) {
        for (int32_t i = 0; i < l.count; ++i) {
            const KeyBinding& b = l.b[i];
            if (blocks(b) && (b.modJoy == button || (b.joyButton == button && !b.modJoy && !b.modKey)))
                return true;
        }
        return false;
    };
    auto assign = [&](uint32_t button) {
        for (int32_t i = 0; i < l.count; ++i) {
            if (l.b[i].joyButton == button)
                l.b[i].joyButton = 0;
            if (l.b[i].modJoy == button)
                l.b[i].modJoy = 0;
        }
        l.b[me].joyButton = static_cast<uint8_t>(button);
    };
    // A refused button is passed over, so with 2 and 5 held and 2 fixed, 5 is taken.
    for (uint32_t button = 1; button <= 128; ++button)
        if (buttonHeld(button) && !refused(button)) {
            assign(button);
            return true;
        }
    // The hat's four directions, up, down, left, right: the first held decides.
    for (uint32_t button = 0x81; button <= 0x84; ++button)
        if (buttonHeld(button)) {
            if (refused(button))
                return false;
            assign(button);
            return true;
        }
    return false;
}

bool takeModJoy(Bindings& l, int32_t me)
{
    // Hat directions are not tried as modifiers; the search ends at button 128.
    for (uint32_t button = 1; button <= 128; ++button) {
        if (!buttonHeld(button))
            continue;
        bool accept = true;
        for (int32_t i = 0; i < l.count; ++i) {
            const KeyBinding& b = l.b[i];
            // A button already serving as modifier may be shared. A fixed binding met earlier that
            // uses it alone makes the search go on to the next held button.
            if (b.modJoy == button)
                break;
            if (blocks(b) && !b.modJoy && b.joyButton == button) {
                accept = false;
                break;
            }
        }
        if (!accept)
            continue;
        for (int32_t i = 0; i < l.count; ++i)
            if (l.b[i].joyButton == button)
                l.b[i].joyButton = 0;
        l.b[me].modJoy = static_cast<uint8_t>(button);
        return true;
    }
    return false;
}

// The name of a mouse-button value; empty for any other value.
const char* mouseName(uint16_t bits)
{
    static const struct {
        uint16_t mask;
        const char *key, *def;
    } kNames[] = {{1, "LEFT", "XXLeft"},
                  {2, "RIGHT", "XXRight"},
                  {16, "MIDDLE", "XXMiddle"},
                  {1024, "MWHLUP", "XXMouse Whl Up"},
                  {2048, "MWHLDN", "XXMouse Whl Dn"}};
    // The whole value must match: 1 gives the left button's name, but 3, left and right together,
    // gives the empty text.
    for (const auto& n : kNames)
        if (n.mask == bits)
            return keyHelp("Keys", n.key, n.def);
    return "";
}

void showRows(const char* prefix)
{
    const RemapState& s = remap_State;
    for (int32_t i = 0; i < s.visible; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%d", prefix, i);
        MnuButton* b = mnu_FindButton(name);
        int32_t r = s.top + i;
        if (!b)
            continue;
        if (r >= s.count) {
            b->text[0] = 0;
            mnu_SetTextString(name, "");
            continue;
        }
        const RemapRow& row = remap_Rows[r];
        // keyremap_InputRemap reads this index back to know which row a press belongs to, so it
        // must follow each scroll.
        b->listIndex = r;
        const char* text = row.keyText;
        char joy[64] = "";
        if (s.page == 1) {
            text = mouseName(row.mouse);
        } else if (s.page == 2) {
            static const char* const kHat[][2] = {{"Hat_up", "!Hat Up"},
                                                  {"Hat_down", "!Hat Down"},
                                                  {"Hat_left", "!Hat Left"},
                                                  {"Hat_right", "!Hat Right"}};
            if (row.joyButton >= 0x81 && row.joyButton <= 0x84) {
                // The four directions map to entries 0 to 3, so 0x83 picks "Hat_left".
                text = keyHelp("Keys", kHat[row.joyButton - 0x81][0], kHat[row.joyButton - 0x81][1]);
            } else if (row.joyButton) {
                // A translated "JOYBUTTON" is a format only when it holds one number.
                const char* f = keyHelp("Keys", "JOYBUTTON", "!Button %d");
                const char* pc = std::strchr(f, '%');
                bool fits = pc && (pc[1] == 'd' || pc[1] == 'i') && !std::strchr(pc + 2, '%');
                std::snprintf(joy, sizeof joy, fits ? f : "Button %d", row.joyButton);
                text = joy;
            } else {
                text = "";
            }
        }
        std::snprintf(b->text, sizeof b->text, "%s", text);
        int32_t slot = s.page == 0 ? REMAP_KEY : s.page == 1 ? REMAP_MOUSE : REMAP_JOYBUTTON;
        // State 2 marks the button whose slot is waiting; others go back to 0. Buttons without a
        // group keep their state.
        if (b->group)
            b->state = row.wait[slot] ? 2 : 0;
        mnu_SetTextString(name, row.display);
    }
}

} // namespace

void remap_ShowMapRows(const char* prefix)
{
    const RemapState& s = remap_State;
    for (int32_t i = 0; i < s.visible; ++i) {
        const int32_t r = s.top + i;
        const RemapRow* row = r < s.count ? &remap_Rows[r] : nullptr;
        char joy[16] = "", joyMod[16] = "", modKey[64] = "";
        if (row) {
            if (row->joyButton)
                std::snprintf(joy, sizeof joy, "%d", row->joyButton);
            if (row->modJoy)
                std::snprintf(joyMod, sizeof joyMod, "%d", row->modJoy);
            if (row->modKey)
                keys_KeyText(row->modKey, modKey, sizeof modKey);
        }
        // Key, modifier key, mouse modifier, controller button and its modifier.
        const struct {
            int32_t number;
            const char* text;
            int32_t slot; // -1: never shown waiting
        } columns[] = {{i, row ? row->keyText : "", REMAP_KEY},
                       {10 + i, modKey, REMAP_MODKEY},
                       {20 + i, row ? mouseName(row->modMouse) : "", REMAP_MODMOUSE},
                       {30 + i, joy, -1},
                       {40 + i, joyMod, REMAP_MODJOY}};
        for (const auto& c : columns) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%d", prefix, c.number);
            MnuButton* b = mnu_FindButton(name);
            if (!b)
                continue;
            // Set even for lines past the end. A press there does nothing, since remap_StartWait
            // refuses a row outside the list.
            b->listIndex = r;
            std::snprintf(b->text, sizeof b->text, "%s", c.text);
            if (b->group)
                b->state = row && c.slot >= 0 && row->wait[c.slot] ? 2 : 0;
        }
        char name[64];
        std::snprintf(name, sizeof name, "%s%d", prefix, i);
        mnu_SetTextString(name, row ? row->display : "");
    }
}

void remap_RefreshRows()
{
    Bindings l;
    if (!load(l))
        return;
    // Rows keep their place and their binding index and only their contents are read again, so the
    // list does not move under the player after a change.
    for (int32_t r = 0; r < remap_State.count; ++r) {
        int32_t i = remap_Rows[r].binding;
        if (i >= 0 && i < l.count)
            fillRow(remap_Rows[r], l.b[i]);
    }
}

void remap_BuildRows()
{
    std::memset(remap_Rows, 0, sizeof remap_Rows);
    remap_State.count = 0;
    Bindings l;
    if (!load(l))
        return;
    int32_t n = 0;
    for (int32_t i = 0; i < l.count && n < REMAP_ROWS; ++i) {
        // Analog bindings get no row, so from the first of them on the row number and the list
        // position differ. Each row therefore stores its position.
        if (l.b[i].flags & KEYF_ANALOG)
            continue;
        fillRow(remap_Rows[n], l.b[i]);
        remap_Rows[n].binding = i;
        ++n;
    }
    remap_State.count = n;
    // Sorting comes after binding is stored, since it moves the rows. Equal names keep the order
    // of the pilot's list.
    std::stable_sort(remap_Rows, remap_Rows + n, [](const RemapRow& a, const RemapRow& b) {
        if (a.category != b.category)
            return a.category < b.category;
        return str_CompareNoCase(a.name, b.name) < 0;
    });
}

void remap_StartWait(int32_t row, int32_t argument)
{
    RemapState& s = remap_State;
    if (row < 0 || row >= s.count)
        return;
    // Earlier waiting marks are removed from the whole list first, so that one slot at most is
    // shown waiting.
    for (int32_t r = 0; r < s.count; ++r)
        std::memset(remap_Rows[r].wait, 0, sizeof remap_Rows[r].wait);
    int32_t slot = REMAP_KEY;
    // Argument 1 means the main control of the page shown, so the same button asks for a key, a
    // mouse button or a controller button. The others name their slot directly.
    switch (argument) {
    case 1:
        slot = s.page == 0 ? REMAP_KEY : s.page == 1 ? REMAP_MOUSE : REMAP_JOYBUTTON;
        break;
    case 4:
        slot = REMAP_MODKEY;
        break;
    case 5:
        slot = REMAP_MODMOUSE;
        break;
    case 6:
        slot = REMAP_JOYBUTTON;
        break;
    case 7:
        slot = REMAP_MODJOY;
        break;
    case 8: {
        slot = REMAP_JOYAXIS;
        const int32_t axes[8] = {joy_State.x,  joy_State.y,  joy_State.throttle, joy_State.rudder,
                                 joy_State.rx, joy_State.ry, joy_State.z,        joy_State.slider2};
        std::memcpy(s.axes, axes, sizeof s.axes);
        break;
    }
    default:
        return;
    }
    remap_Rows[row].wait[slot] = 1;
    s.slot = slot;
    s.waiting = 1;
    s.row = row;
    s.binding = remap_Rows[row].binding;
    // Mouse buttons gathered in an earlier wait must not count for this one.
    s.mouseBits = s.mouseAxis = 0;
    // While waiting, a press is meant for the binding. With the menu's input and hot keys left on,
    // it would work the menu as well.
    mnu_DisableInput(1);
    mnu_DisableHotKeys(1);
    if (slot == REMAP_MOUSE || slot == REMAP_MODMOUSE)
        mouse_RegisterHandler(remap_MouseCapture, &s.captureSlot);
}

// Only gathers what happened; remap_Pump does the assigning. Presses between two pumps add up, so
// left and right together become 3.
void remap_MouseCapture(uint32_t event, uint32_t)
{
    RemapState& s = remap_State;
    switch (event) {
    case MOUSE_LDOWN:
        s.mouseBits |= 1;
        break;
    case MOUSE_RDOWN:
        s.mouseBits |= 2;
        break;
    case MOUSE_MDOWN:
        s.mouseBits |= 16;
        break;
    case MOUSE_WHEEL_FORWARD:
        s.mouseBits |= 1024;
        break;
    case MOUSE_WHEEL_BACK:
        s.mouseBits |= 2048;
        break;
    case MOUSE_MOVE: {
        int32_t dx = mouse_Block.x - 320, dy = mouse_Block.y - 240;
        s.mouseAxis = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? 0x100000u : 0x200000u;
        break;
    }
    default:
        break;
    }
}

void remap_Pump()
{
    RemapState& s = remap_State;
    if (!s.waiting)
        return;
    Bindings l;
    // Without a pilot, or with a list that has become too short for the binding, the wait ends and
    // the menu gets its input back.
    if (!load(l) || s.binding < 0 || s.binding >= l.count) {
        endWait();
        return;
    }
    bool assigned = false, escaped = false;
    // The key events are read whatever the slot, so Escape also ends a wait for the mouse or
    // controller. A refused key keeps the wait open and the next event is tried.
    for (KeyEvent e = kbd_GetKeyEvent(); e; e = kbd_GetKeyEvent()) {
        uint16_t vk = static_cast<uint16_t>(e & 0xFF);
        if (assigned || escaped)
            continue; // the rest of the ring is taken and dropped
        // Escape is tested before the slots and so can never be bound here.
        if (vk == 27) {
            escaped = true;
        } else if (s.slot == REMAP_KEY) {
            assigned = takeKey(l, s.binding, vk);
        } else if (s.slot == REMAP_MODKEY) {
            assigned = takeModKey(l, s.binding, vk);
        }
    }
    if (!escaped && !assigned && s.mouseBits) {
        uint16_t bits = static_cast<uint16_t>(s.mouseBits);
        if (s.slot == REMAP_MOUSE)
            assigned = takeMouse(l, s.binding, bits);
        else if (s.slot == REMAP_MODMOUSE)
            assigned = takeModMouse(l, s.binding, bits);
        s.mouseBits = 0; // a refusal drops them
    }
    if (!escaped && !assigned && (s.slot == REMAP_JOYBUTTON || s.slot == REMAP_MODJOY)) {
        // The button bits are refreshed just before they are tested, and only while a controller
        // slot waits.
        joy_Update();
        assigned = s.slot == REMAP_JOYBUTTON ? takeJoyButton(l, s.binding) : takeModJoy(l, s.binding);
    }
    if (assigned) {
        // Stored before the rows are refreshed, because remap_RefreshRows loads the pilot's list
        // anew and not this copy.
        store(l);
        remap_RefreshRows();
    }
    if (assigned || escaped) {
        // Goes before showRows, which reads the waiting marks: the other way round, the button
        // would stay in state 2.
        endWait();
        showRows(s.prefix);
    }
}

void remap_Default()
{
    Bindings l;
    if (!load(l))
        return;
    // Defaults are matched by position, so both lists must keep the same order. Analog entries
    // stay as the pilot has them.
    for (int32_t i = 0; i < l.count && i < KEYS_DEFAULT_ROOM; ++i) {
        KeyBinding d;
        keys_ReadBinding(keys_Defaults.bytes + i * KEYS_BINDING_SIZE, &d);
        if (d.flags & KEYF_ANALOG)
            continue;
        // Only the category and the controls are taken over; the binding's id and name remain.
        l.b[i].category = d.category;
        keys_CopySlots(l.b[i], d);
    }
    store(l);
    remap_RefreshRows();
}

void keyremap_Init(MnuScreenEntry* entry)
{
    RemapState& s = remap_State;
    std::snprintf(s.prefix, sizeof s.prefix, "%s", entry ? entry->text : "");
    s.page = 0;
    s.top = 0;
    // Ten lines serve until a scroll bar reports its own number; a number already set is kept.
    if (s.visible <= 0)
        s.visible = 10;
    remap_BuildRows();
    if (entry)
        entry->items = pilot_Current ? static_cast<int32_t>(pilot_Current->keyTableWord) : 0;
    bindRowNames(s.prefix);
    showRows(s.prefix);
}

int32_t keyremap_SelectControl(MnuButton* button, int32_t arg)
{
    if (!button || !arg)
        return 0;
    RemapState& s = remap_State;
    int32_t page = std::atoi(button->param1);
    // Anything outside 0 to 2 falls back to the keyboard page.
    s.page = page < 0 || page > 2 ? 0 : page;
    char text[MNU_NAME_SIZE];
    std::snprintf(text, sizeof text, "%s", button->name);
    // The page's text field is named like the button without its last character: a button "Page1"
    // writes to the field "Page". The three buttons of a set can thus share one field.
    if (size_t n = std::strlen(text))
        text[n - 1] = 0;
    static const char* const kPages[] = {"REMAP_Keyboard", "REMAP_Mouse", "REMAP_Joystick"};
    MnuString* str = mnu_FindString(kPages[s.page]);
    mnu_BindText(text, g_pageName, sizeof g_pageName, nullptr, nullptr);
    // If the script lacks the string, its name is shown in its place.
    mnu_SetTextString(text, str ? str->text : kPages[s.page]);
    showRows(button->param2);
    return 0;
}

int32_t keyremap_InputRemap(MnuButton* button, int32_t arg)
{
    if (!button)
        return 0;
    const RemapState& s = remap_State;
    int32_t row = button->listIndex;
    // Argument 0 only asks for the state: 2 while this row waits, the same value showRows gives
    // the button. Other arguments start a wait.
    if (arg == 0) {
        bool waitingHere = s.waiting && s.row == row;
        return waitingHere ? 2 : 0;
    }
    remap_StartWait(row, arg);
    return 0;
}

int32_t keyremap_KeyList(MnuScrollBar* bar, int32_t position)
{
    RemapState& s = remap_State;
    // A negative position sets the list up: it goes to the top, takes the bar's line count and
    // returns the number of rows. Other positions scroll and return 0.
    if (position < 0) {
        s.top = 0;
        if (bar && bar->visible > 0)
            s.visible = bar->visible;
        showRows(s.prefix);
        return s.count;
    }
    // An unchanged position is not drawn again; keyremap_MapList redraws on each call.
    if (position != s.top) {
        s.top = position;
        showRows(bar ? bar->buttonName : s.prefix);
    }
    return 0;
}

int32_t keyremap_MapList(MnuScrollBar* bar, int32_t position)
{
    RemapState& s = remap_State;
    if (position < 0) {
        s.top = 0;
        if (bar && bar->visible > 0)
            s.visible = bar->visible;
        showRows(s.prefix);
        return pilot_Current ? static_cast<int32_t>(pilot_Current->keyTableWord) : 0;
    }
    s.top = position;
    remap_ShowMapRows(bar ? bar->buttonName : s.prefix);
    return 0;
}

namespace {
// Moves the list by the step (its scroll bar's, when it has one) and shows it again.
int32_t stepList(MnuButton* button, int32_t arg, void (*show)(const char* prefix))
{
    if (!button || !arg)
        return 0;
    RemapState& s = remap_State;
    // The bar is moved first and its position read back, so any limit it applies holds for the
    // list too. Without a bar only the top is limited: a step of -5 from 3 gives 0, and stepping
    // past the end shows empty lines.
    if (button->scroll) {
        mnu_ScrollBy(button->scroll, arg);
        s.top = button->scroll->position;
    } else {
        const int32_t top = s.top + arg;
        s.top = top < 0 ? 0 : top;
    }
    show(button->param1);
    return 0;
}
} // namespace

// Both step actions share stepList and differ in the display: this one fills the five columns of
// the map, the other the single column of the current page.
int32_t keyremap_MapStep(MnuButton* button, int32_t arg) { return stepList(button, arg, remap_ShowMapRows); }

int32_t keyremap_ListStep(MnuButton* button, int32_t arg) { return stepList(button, arg, showRows); }

void keyremap_Pump() { remap_Pump(); }

int32_t keyremap_Default(MnuButton* button, int32_t arg)
{
    if (!button || !arg)
        return 0;
    remap_Default();
    // remap_Default changes the stored bindings and the rows but draws nothing, so the visible
    // lines are filled again here.
    showRows(button->param1);
    return 0;
}
