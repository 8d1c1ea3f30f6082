#pragma once
// The key-command table (one row per command id), the pilots' key bindings and
// the default binding list, and the key names. Main thread only.
#include <cstdint>

constexpr int32_t KEYS_ROWS = 512;
constexpr int32_t KEYS_PILOT_BINDINGS = 175;
constexpr int32_t KEYS_DEFAULT_ROOM = 180;
constexpr uint32_t KEYS_BINDING_SIZE = 60;

// Row flags.
enum : uint32_t {
    KEYF_LIVE = 0x1,      // needs a live player
    KEYF_REPEAT = 0x4,    // polled every update while held
    KEYF_SP_ONLY = 0x10,  // refused in a multiplayer game
    KEYF_ANALOG = 0x20,   // an analog row (on a binding: never listed for remapping)
    KEYF_ALT = 0x80,      // a held repeating key counts only with Alt
    KEYF_CTRL = 0x100,    // a one-shot key fires only with Ctrl
    KEYF_REVERSE = 0x200, // queued with the reverse mark
    KEYF_STARTDELAY = 0x400,
    KEYF_PROFILE = 0x800, // kept in the pilot's profile, remappable
    KEYF_AXES = 0xFF000,  // controller axes 0..7
    KEYF_MOUSE_X = 0x100000,
    KEYF_MOUSE_Y = 0x200000,
};

struct KeyCommand {
    int16_t id; // 0 = empty row
    uint32_t flags;
    uint8_t category;  // help category 0..10
    uint16_t key;      // virtual-key code, 0 none
    uint16_t mouse;    // 1 left, 2 right, 16 middle, 1024 wheel forward, 2048 wheel back
    uint8_t joyButton; // 1-based; 129..132 hat up, down, left, right
    uint16_t modKey;
    uint16_t modMouse;
    uint8_t modJoy;
    char display[40]; // "!text" shown as written, else a text id
    char name[35];    // console name, "" = cannot be typed
};
extern KeyCommand keys_Commands[KEYS_ROWS];

// Refills the table with the built-in rows in their listed order (start-up does
// this once before indexing; tests use it for a fresh table).
void keys_ResetCommandTable();
// Moves every row to the index equal to its id (start-up, once).
void keys_IndexCommandTable();

// A pilot's binding of one command: 60 bytes in the pilot record and in "def_keys.bin".
struct KeyBinding {
    uint16_t id;
    uint16_t reserved;
    int32_t row; // index of the KeyCommand row
    uint32_t flags;
    int32_t category;
    uint16_t key, modKey, mouse, modMouse;
    uint8_t joyButton, modJoy;
    char name[34]; // always terminated in memory
};
// Field by field, little-endian; read terminates the name within its 34 bytes.
void keys_ReadBinding(const uint8_t* in, KeyBinding* out);
void keys_WriteBinding(const KeyBinding* in, uint8_t* out);

// The default list: room for 180 records, of which at most 175 are ever used.
struct KeyDefaultList {
    int32_t count;
    uint8_t bytes[KEYS_DEFAULT_ROOM * KEYS_BINDING_SIZE];
};
extern KeyDefaultList keys_Defaults;

// Reads "def_keys.bin" (8 bytes skipped, one pilot record: the count at record
// offset 5024, 180 bindings at 5028). A missing or short file gives the list
// built from the table's rows marked KEYF_PROFILE. The count is kept within 0..175.
void keys_LoadDefaults();
// A new pilot's 10500 binding bytes (none when null) and key-table word (the count).
void keys_CopyDefaults(uint8_t* bindings, uint32_t* keyTableWord);
// Copies the current pilot's bindings into their rows (a game starts). Bindings
// whose row lies outside the table are skipped; the count is kept within 0..175.
void keys_ApplyBindings();

// The key's name (looked up in section "Keys") into name (32 bytes) and its
// built-in default text into def (16 bytes); both always terminated.
void keys_VirtualKeyName(char* name, char* def, int32_t vk);
// The text of a key in section "Keys" of the key-help table, by code.
void keys_KeyText(int32_t vk, char* out, uint32_t size);
// The combination text of a row's binding ("Ctrl-", "Alt-", "Shift-", key, "OR", mouse button, " *").
void keys_ComboText(const KeyCommand* row, char* out, uint32_t size);

// Copies the binding slots between the records that carry them (key-command
// rows, bindings, remap rows): flags, key, modifier key, mouse buttons and their
// modifier, controller button and its modifier.
template <class To, class From>
void keys_CopySlots(To& to, const From& from)
{
    to.flags = from.flags;
    to.key = from.key;
    to.modKey = from.modKey;
    to.mouse = from.mouse;
    to.modMouse = from.modMouse;
    to.joyButton = from.joyButton;
    to.modJoy = from.modJoy;
}
