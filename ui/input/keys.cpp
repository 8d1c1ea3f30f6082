/*
 * Holds the table of player commands with their key, mouse and controller slots, fills it from
 * built-in rows, and turns a row's keys into display text. The built-in rows are copied in at
 * program start; the indexing pass then moves rows so that a command id can serve as a table
 * index. The default bindings are read from def_keys.bin or built from the table, handed to the
 * pilot code, and a pilot's own list is later copied back over the table. Bindings name their row
 * by table position, so the indexing has to come before defaults are built or bindings applied.
 */
#include "ui/input/keys.h"

#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/errlog.h"
#include "foundation/text/profile.h"
#include "mission/session/text_local.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

// A slot's index equals its command id only after keys_IndexCommandTable, and only for ids below
// KEYS_ROWS that have a row. Further rows with the same id stay at other positions.
KeyCommand keys_Commands[KEYS_ROWS];
// The list is kept as packed records in bytes, in the form keys_WriteBinding writes, with count
// telling how many are in use.
KeyDefaultList keys_Defaults;

namespace {

// A built-in row holds just what differs between commands. The last three members default to zero,
// so a row bound to a key alone can stop after its key.
struct DefaultRow {
    int16_t id;
    const char* name;
    const char* display;
    uint32_t flags;
    uint8_t category;
    // Windows virtual-key code, 0 for no key; 0x70 is F1.
    uint16_t key;
    // Button mask with the values that keys_ComboText names: 1 left, 2 right, 16 middle.
    uint16_t mouse = 0;
    uint8_t joy = 0;
    // Virtual-key code of a key held along with the main one: the repeatcommand row pairs 0x22,
    // Page Down, with 0x11, Ctrl.
    uint16_t modKey = 0;
};

// The order decides which of two rows with one id ends at the id's index.
const DefaultRow kRows[] = {
    {0, "null", "!Null", 0, 0, 0},
    {164, "lookpitch", "!Look Pitch", 0x200C25, 1, 0},
    {175, "lookturn", "!LookTurn", 0x100C25, 1, 0},
    {176, "useitem", "!UseItem", 0xC01, 1, 0x55},
    {265, "pitch", "!Pitch", 0x2C25, 1, 0},
    {269, "strafe", "!Strafe", 0xC25, 1, 0},
    {267, "rudder", "!Rudder", 0x1C25, 1, 0},
    {267, "rudder_alt", "!Rudder", 0x8425, 1, 0},
    {268, "collective", "!Collective", 0x4C25, 1, 0},
    {21, "escape", "!Escape", 0, 10, 0x1B},
    {401, "view1st", "!1st Person View", 0x801, 3, 0x70},
    {402, "viewcockpit", "!Cockpit view", 0x801, 3, 0x71},
    {403, "viewchase", "!Chase View", 0x800, 3, 0x72},
    {27, "HudDetail", "!Hud Detail", 0xA00, 4, 0x75},
    {41, "Objectives", "!Objectives", 0x800, 5, 0x47},
    {32, "NextWaypoint", "!Next Waypoint", 0x401, 4, 0x78},
    {102, "playerlist", "!PlayerList", 0x800, 5, 0x7B},
    {2, "PrintScreen", "!Screen Shot", 0x800, 10, 0x91},
    {34, "pause", "!Pause Game", 0x800, 10, 0x13, 0, 9},
    {1, "command", "!Command Promptx", 0x800, 10, 0xC0},
    {201, "1Cannon", "!Cannon", 0x801, 2, 0x31},
    {202, "2Rockets", "!Rockets", 0x801, 2, 0x32},
    {203, "3Stingers", "!Stingers", 0x801, 2, 0x33},
    {204, "4Hellfire", "!Hellfire", 0x801, 2, 0x34},
    {205, "5Artillery", "!Artillery", 0x801, 2, 0x35},
    {209, "9Medpack", "!Medpack", 0x801, 2, 0x39},
    {215, "dotsize", "!Sights Dot Size", 0xC01, 2, 0x4F},
    {361, "radarout", "!Radar Zoom Out", 0x804, 4, 0xBD},
    {360, "radarin", "!Radar Zoom In", 0x804, 4, 0xBB},
    {148, "LeanRoll_left", "!Lean/Roll Left", 0xC05, 1, 0x51},
    {147, "LeanRoll_right", "!Lean/Roll Right", 0xC05, 1, 0x45},
    {39, "OldMessages", "!Recent Messages", 0x800, 5, 0x52},
    {101, "talk", "!Chat", 0x800, 5, 0x54},
    {100, "stalk", "!Team Chat", 0x800, 5, 0x59},
    {166, "turn_left_abs", "!Absolute Turn Left", 0x100405, 1, 0},
    {167, "turn_right_abs", "!Absolute Turn Right", 0x405, 1, 0},
    {151, "move_back", "!Back", 0xC05, 1, 0x53},
    {152, "move_forward", "!Forward", 0xC05, 1, 0x57},
    {156, "slide_left", "!StrafeLeft", 0xC05, 1, 0x41},
    {157, "slide_right", "!StrafeRigth", 0xC05, 1, 0x44},
    {151, "alt_move_back", "!Back", 0x405, 1, 0x28},
    {152, "alt_move_forward", "!Forward", 0x405, 1, 0x26},
    {154, "look_down", "!LookDown", 0x405, 1, 0xBE},
    {155, "look_up", "!LookUp", 0x405, 1, 0x50},
    {156, "alt_slide_left", "!StrafeLeft", 0x405, 1, 0x25},
    {157, "alt_slide_right", "!StrafeRigth", 0x405, 1, 0x27},
    {158, "turn_left", "!TurnLeft", 0x405, 1, 0x4C},
    {159, "turn_right", "!TurnRight", 0x405, 1, 0xBA},
    {211, "cycleweaponP", "!Cycle Weapon Prev", 0xE01, 2, 0xDB},
    {211, "cycleweaponN", "!Cycle Weapon Next", 0xC01, 2, 0xDD, 0, 3},
    {40, "ShowFriendly", "!Friendly Tags", 0xC01, 10, 0x46},
    {102, "playerlist_alt", "!PlayerList", 0x800, 5, 0x4B},
    {6, "scope", "!Toggle Scope", 0xC01, 2, 0, 2},
    {149, "attack_1", "!Fire Weapon", 0xC01, 2, 0x0D, 1, 1},
    {171, "set_Prone", "!Prone", 0xC01, 1, 0x5A, 16},
    {170, "set_Crouch", "!Crouch", 0xC01, 1, 0x58},
    {173, "set_Stand", "!Stand", 0xC01, 1, 0x43},
    {171, "set_Prone", "!Prone", 0xC01, 1, 0x22},
    {170, "set_Crouch", "!Crouch", 0xC01, 1, 0x23},
    {173, "set_Stand", "!Stand", 0xC01, 1, 0x2E},
    {51, "NVG", "!Night Vision", 0, 2, 0x4E},
    {210, "magazine", "!Change Magazine", 0x1, 2, 0x4D},
    {9, "help", "!Help Screen", 0x800, 10, 0xBF},
    {153, "move_jump", "!Jump", 0xC05, 1, 0x20},
    {126, "repeatcommand", "!Repeat Command", 0, 10, 0x22, 0, 0, 0x11},
    {260, "pitch_down_alt", "!Pitch Down Alt", 0xC05, 1, 0x26},
    {259, "pitch_up_alt", "!Pitch up Alt", 0xC05, 1, 0x28},
    {261, "strafe_left_alt", "!Strafe Left", 0xC05, 1, 0x25},
    {262, "strafe_right_alt", "!Strafe Right", 0xC05, 1, 0x27},
    {53, "", "!Null", 0x1, 0, 0},
    {54, "", "!Null", 0x1, 0, 0},
    {55, "", "!Null", 0x1, 0, 0},
    {56, "", "!Null", 0x1, 0, 0},
    {57, "PuntCRC", "!Punt CRC", 0, 6, 0},
    {58, "PuntLog", "!Punt Log", 0, 6, 0},
    {59, "scopescale", "!Scope Scale", 0, 10, 0},
    {44, "Punt", "!Punt", 0, 6, 0},
    {45, "Bozo", "!Bozo", 0, 6, 0},
    {47, "Verbose", "!Verbose", 0, 10, 0},
    {48, "savescores", "!Save Scores", 0, 6, 0},
    {49, "dualcpu", "!Dual CPU", 0, 10, 0},
    {50, "Gimme", "!Gimme", 0, 2, 0},
    {3, "exit", "!Exit Mission", 0, 10, 0},
    {4, "quit", "!Exit Game", 0, 10, 0},
    {8, "nodes", "!Nodes", 0, 0, 0},
    {5, "sky", "!Sky", 0, 0, 0},
    {10, "flipmouse", "!Flip Mouse", 0, 10, 0},
    {13, "restart", "!Restart Mission", 0, 10, 0},
    {19, "lights", "!Lights", 0, 10, 0},
    {20, "mousescale", "!Mouse Scale", 0, 10, 0},
    {27, "huddetail", "!Hud Detal", 0, 10, 0},
    {28, "tracers", "!Tracers", 0, 2, 0},
    {103, "netdelay", "!Net Delay", 0, 6, 0},
    {104, "talkred", "!Red Talk", 0, 6, 0},
    {105, "talkblue", "!Blue Talk", 0, 6, 0},
    {106, "resetgames", "!Reset Game", 0, 6, 0},
    {107, "Ban", "!Ban", 0, 6, 0},
    {108, "LastGame", "!Last Game", 0, 6, 0},
    {163, "toggle_item", "!Toggle Item", 0, 0, 0},
    {37, "briefing", "!Briefing", 0, 5, 0},
    {115, "commandmap", "!Command Map", 0, 5, 0x79},
    {119, "lockgame", "!Lock Game", 0, 6, 0},
    {17, "showhud", "!1st Person Gun View", 0, 2, 0},
    {410, "CameraLeft", "!Left", 0x805, 3, 0x64},
    {411, "CameraRight", "!Right", 0x805, 3, 0x66},
    {412, "CameraUp", "!Up", 0x805, 3, 0x68},
    {413, "CameraDown", "!Down", 0x805, 3, 0x62},
    {416, "CameraRestore", "!Restore Camera", 0x801, 3, 0x65},
    {414, "CameraZoomIn", "!Zoom In", 0x815, 3, 0x67},
    {415, "CameraZoomOut", "!Zoom Out", 0x815, 3, 0x69},
    {300, "wingmanengage", "!Wingman Follow and Engage", 0x1, 0, 0},
    {301, "wingmanevade", "!Wingman Follow and Evade", 0x1, 0, 0},
    {302, "wingmancover", "!Wingman Cover Me", 0x1, 0, 0},
    {303, "wingmandefend", "!Wingman Defend My Target", 0x1, 0, 0},
    {304, "wingmanattack", "!Wingman Attack My Target", 0x1, 0, 0},
    {305, "wingmanguard", "!Wingman Guard Area", 0x1, 0, 0},
    {306, "wingmanrtb", "!Wingman Return to Base", 0x1, 0, 0},
    // The helicopter's own commands (the rearming menu keeps 330-344, the wingman menu 337-343).
    {252, "heli_engine", "!Engine On/Off", 0x801, 1, 0x49},
    {251, "heli_gear", "!Landing Gear", 0xC01, 1, 0x4A},
    {253, "heli_bays", "!Weapon Bays", 0xC01, 1, 0x42},
    {254, "heli_alt_low", "!Low Altitude", 0xC01, 1, 0x74},
    {255, "heli_alt_med", "!Medium Altitude", 0xC01, 1, 0x76},
    {256, "heli_alt_high", "!High Altitude", 0xC01, 1, 0x77},
    {257, "heli_step_down", "!Collective Down", 0xC05, 1, 0x6D},
    {258, "heli_step_up", "!Collective Up", 0xC05, 1, 0x6B},
    {263, "heli_rudder_left", "!Rudder Left", 0xC05, 1, 0x2D},
    {264, "heli_rudder_right", "!Rudder Right", 0xC05, 1, 0x21},
    {271, "heli_lever_up", "!Collective Lever Up", 0xC01, 1, 0x6F},
    {272, "heli_lever_down", "!Collective Lever Down", 0xC01, 1, 0x6A},
    {230, "heli_lock", "!Lock Target", 0xC01, 2, 0x09},
    {231, "heli_unlock", "!Clear Target", 0xC01, 2, 0x08},
    {273, "heli_flares", "!Flares", 0xC01, 2, 0x56},
    {207, "heli_wingman", "!Wingman Order", 0xC01, 2, 0x73},
    // The rearming menu's commands, taken only while it is open; keys no other row uses.
    {330, "farp_done", "!Rearm: Leave", 0x801, 2, 0x08},
    {331, "farp_emptyall", "!Rearm: Empty All Stations", 0x801, 2, 0x24},
    {332, "farp_less", "!Rearm: Less", 0x801, 2, 0x6D},
    {333, "farp_more", "!Rearm: More", 0x801, 2, 0x6B},
    {334, "farp_select", "!Rearm: Select", 0x801, 2, 0x60},
    {335, "farp_down", "!Rearm: Next Row", 0x801, 2, 0x4A},
    {336, "farp_up", "!Rearm: Previous Row", 0x801, 2, 0x49},
    {337, "farp_kept", "!Rearm: Kept Loadout", 0x801, 2, 0x48},
    {338, "farp_hydra", "!Rearm: Hydra", 0x801, 2, 0x36},
    {339, "farp_stinger", "!Rearm: Stinger", 0x801, 2, 0x37},
    {340, "farp_hellfire", "!Rearm: Hellfire", 0x801, 2, 0x38},
    {341, "farp_wings", "!Rearm: Wings", 0x801, 2, 0x30},
    {342, "farp_presetA", "!Rearm: Preset A", 0x801, 2, 0x42},
    {343, "farp_presetB", "!Rearm: Preset B", 0x801, 2, 0x56},
    {344, "farp_emptykind", "!Rearm: Empty Kind", 0x801, 2, 0x6E},
    // The wingman menu's lines (the menu itself opens on the helicopter's F4) on the
    // keypad's 1 to 7: those rows are live only while the menu is up (context 8), and
    // stand ahead of the camera rows on the same keys.
    {337, "wingline1", "!Wingman Patrol Here", 0x1, 8, 0x61},
    {338, "wingline2", "!Wingman Return to Base", 0x1, 8, 0x62},
    {339, "wingline3", "!Wingman Cover Me", 0x1, 8, 0x63},
    {340, "wingline4", "!Wingman Cover My Target", 0x1, 8, 0x64},
    {341, "wingline5", "!Wingman Follow and Evade", 0x1, 8, 0x65},
    {342, "wingline6", "!Wingman Attack My Target", 0x1, 8, 0x66},
    {343, "wingline7", "!Wingman Follow and Engage", 0x1, 8, 0x67},
};

// Stores the low byte first and drops everything above bit 15, which lets putU32 pass its whole
// value for the lower half.
void putU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// Little-endian whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
void putU32(uint8_t* p, uint32_t v)
{
    putU16(p, v);
    putU16(p + 2, v >> 16);
}

// Cuts text that is too long and still ends it with a zero; a null text gives an empty string.
// Passing the text through %s keeps a percent sign in it from being read as a format.
void copyText(char* out, uint32_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// The default list from the table's profile rows, in row order.
void buildDefaultsFromTable()
{
    // Clearing the whole list first leaves the entries past the final count as zeros.
    std::memset(&keys_Defaults, 0, sizeof keys_Defaults);
    int32_t n = 0;
    // The scan ends at the end of the table or when the list is full, so profile rows beyond
    // KEYS_PILOT_BINDINGS are left out, those at the highest positions first to go.
    for (int32_t i = 0; i < KEYS_ROWS && n < KEYS_PILOT_BINDINGS; ++i) {
        const KeyCommand& r = keys_Commands[i];
        if (!(r.flags & KEYF_PROFILE))
            continue;
        KeyBinding b{};
        b.id = static_cast<uint16_t>(r.id);
        // The row's position at this moment is what keys_ApplyBindings later uses to find it
        // again. Reordering the table afterwards would make the stored number point at another
        // command.
        b.row = i;
        b.category = r.category;
        keys_CopySlots(b, r);
        copyText(b.name, sizeof b.name, r.name);
        // n counts the rows kept, not the rows scanned, so the records lie back to back without
        // gaps for skipped rows.
        keys_WriteBinding(&b, keys_Defaults.bytes + n * KEYS_BINDING_SIZE);
        ++n;
    }
    keys_Defaults.count = n;
}

// The name is the entry looked up in the "Keys" text section and def is the text passed along as
// its default. keys_VirtualKeyName copies them into 32 and 16 bytes, so a def over 15 characters
// would be cut.
struct KeyName {
    uint8_t code;
    const char* name;
    const char* def;
};
// Only codes that need a name of their own stand here. Digits, letters, keypad digits, function
// keys and the two square brackets are worked out in keys_VirtualKeyName.
const KeyName kKeyNames[] = {
    {1, "LBUTTON", "XXMouse 1"},
    {2, "RBUTTON", "XXMouse 2"},
    {3, "CANCEL", "XXCancel"},
    {4, "MBUTTON", "XXMouse 3"},
    {8, "BACK", "XXBackspace"},
    {9, "TAB", "XXTab"},
    {12, "CLEAR", "XXClear"},
    {13, "RETURN", "XXEnter"},
    {16, "SHIFT", "XXShift"},
    {17, "CONTROL", "XXCtrl"},
    {18, "MENU", "XXAlt"},
    {19, "PAUSE", "XXPause"},
    {20, "CAPITAL", "XXCaps Lock"},
    {21, "HANGUL", "XXHangul"},
    {23, "JUNJA", "XXJunja"},
    {24, "FINAL", "XXFinal"},
    {25, "HANJA", "XXHanja"},
    {27, "ESCAPE", "XXEsc"},
    {28, "CONVERT", "XXConvert"},
    {29, "NONCONVERT", "XXNon Convert"},
    {30, "ACCEPT", "XXAccept"},
    {31, "MODECHANGE", "XXModechange"},
    {32, "SPACE", "XXSpace"},
    {33, "PRIOR", "XXPage Up"},
    {34, "NEXT", "XXPage Down"},
    {35, "END", "XXEnd"},
    {36, "HOME", "XXHome"},
    {37, "LEFT", "XXLeft"},
    {38, "UP", "XXUp"},
    {39, "RIGHT", "XXRight"},
    {40, "DOWN", "XXDown"},
    {41, "SELECT", "XXSelect"},
    {42, "PRINT", "XXPrint Screen"},
    {43, "EXECUTE", "XXExecute"},
    {44, "SNAPSHOT", "XXSnapshot"},
    {45, "INSERT", "XXInsert"},
    {46, "DELETE", "XXDelete"},
    {47, "HELP", "XXHelp"},
    {91, "LWIN", "XXLwin"},
    {92, "RWIN", "XXRwin"},
    {93, "APPS", "XXApps"},
    {106, "MULTIPLY", "XXNumpad *"},
    {107, "ADD", "XXNumpad +"},
    {108, "SEPARATOR", "XXSeparator"},
    {109, "SUBTRACT", "XXNumpad -"},
    {110, "DECIMAL", "XXNumpad ."},
    {111, "DIVIDE", "XXNumpad /"},
    {144, "NUMLOCK", "XXNumlock"},
    {145, "SCROLL", "XXScroll Lock"},
    {160, "LSHIFT", "XXLeft Shift"},
    {161, "RSHIFT", "XXRight Shift"},
    {162, "LCONTROL", "XXLeft Ctrl"},
    {163, "RCONTROL", "XXRight Ctrl"},
    {164, "LMENU", "XXLeft Alt"},
    {165, "RMENU", "XXRight Alt"},
    {186, ";", "XX;"},
    {187, "=", "XX="},
    {188, ",", "XX,"},
    {189, "-", "XX-"},
    {190, ".", "XX."},
    {191, "/", "XX/"},
    {192, "`", "XX`"},
    {220, "\\", "XX\\"},
    {222, "'", "XX'"},
    {246, "ATTN", "XXAttn"},
    {247, "CRSEL", "XXCRSEL"},
    {248, "EXSEL", "XXEXSEL"},
    {249, "EREOF", "XXEREOF"},
    {250, "PLAY", "XXPLAY"},
    {251, "ZOOM", "XXZOOM"},
    {252, "NONAME", "XXNONAME"},
    {253, "PA1", "XXPA1"},
    {254, "OEM_CLEAR", "XXOEM_CLEAR"},
};

} // namespace

// Puts the built-in rows back in their listed order. This discards bindings applied since and also
// undoes the indexing, so keys_IndexCommandTable has to run again before ids are used as indexes.
void keys_ResetCommandTable()
{
    // Slots after the last built-in row stay zero: id 0, no name, no flags and no keys. KEYS_ROWS
    // must be at least the number of built-in rows.
    std::memset(keys_Commands, 0, sizeof keys_Commands);
    int32_t i = 0;
    for (const DefaultRow& d : kRows) {
        KeyCommand& r = keys_Commands[i++];
        r.id = d.id;
        r.flags = d.flags;
        r.category = d.category;
        r.key = d.key;
        r.mouse = d.mouse;
        r.joyButton = d.joy;
        r.modKey = d.modKey;
        copyText(r.display, sizeof r.display, d.display);
        copyText(r.name, sizeof r.name, d.name);
    }
}

// Works in place with one swap per slot at most. A row that has reached its own index is not moved
// again, because later searches look for other ids.
void keys_IndexCommandTable()
{
    for (int32_t i = 0; i < KEYS_ROWS; ++i) {
        int32_t id = keys_Commands[i].id;
        // A row whose id lies past the table has no slot of its own, so it is left where it
        // stands.
        if (id >= KEYS_ROWS || id == i)
            continue;
        // The first row found with the id wins. For example, slot 13 starts with id 27 while id 13
        // stands further down; the two trade places, and the row with id 27 waits there until slot
        // 27 has its turn. If no row has the id, the slot keeps what it holds.
        for (int32_t j = 0; j < KEYS_ROWS; ++j)
            if (keys_Commands[j].id == i) {
                std::swap(keys_Commands[i], keys_Commands[j]);
                break;
            }
    }
}

// Unpacks one 60-byte record: 26 bytes of numbers at fixed offsets, then 34 bytes of name. Reading
// field by field keeps the stored form independent of the compiler's padding in KeyBinding. The
// offsets must match those in keys_WriteBinding.
void keys_ReadBinding(const uint8_t* p, KeyBinding* b)
{
    b->id = static_cast<uint16_t>(bytes_GetU16(p));
    b->reserved = static_cast<uint16_t>(bytes_GetU16(p + 2));
    b->row = static_cast<int32_t>(bytes_GetU32(p + 4));
    b->flags = bytes_GetU32(p + 8);
    b->category = static_cast<int32_t>(bytes_GetU32(p + 12));
    b->key = static_cast<uint16_t>(bytes_GetU16(p + 16));
    b->modKey = static_cast<uint16_t>(bytes_GetU16(p + 18));
    b->mouse = static_cast<uint16_t>(bytes_GetU16(p + 20));
    b->modMouse = static_cast<uint16_t>(bytes_GetU16(p + 22));
    b->joyButton = p[24];
    b->modJoy = p[25];
    std::memcpy(b->name, p + 26, 34);
    // The stored name may fill all 34 bytes without a terminator, so the last one is forced to
    // zero and at most 33 characters count.
    b->name[33] = 0;
}

// The reverse of keys_ReadBinding; the caller provides 60 bytes at p. The reserved word is written
// too, so it survives a read followed by a write.
void keys_WriteBinding(const KeyBinding* b, uint8_t* p)
{
    putU16(p, b->id);
    putU16(p + 2, b->reserved);
    putU32(p + 4, static_cast<uint32_t>(b->row));
    putU32(p + 8, b->flags);
    putU32(p + 12, static_cast<uint32_t>(b->category));
    putU16(p + 16, b->key);
    putU16(p + 18, b->modKey);
    putU16(p + 20, b->mouse);
    putU16(p + 22, b->modMouse);
    p[24] = b->joyButton;
    p[25] = b->modJoy;
    // Zeroing the field first clears what a longer earlier name left behind. The copy then takes
    // at most 33 bytes, which keeps the last byte as terminator.
    std::memset(p + 26, 0, 34);
    std::memcpy(p + 26, b->name, strnlen(b->name, 33));
}

namespace {
// Both ways through keys_LoadDefaults end here. The null argument asks keys_CopyDefaults for the
// clamped count alone, since the records are passed directly from keys_Defaults.
void handOver()
{
    uint32_t word;
    keys_CopyDefaults(nullptr, &word);
    pilot_SetDefaultKeys(keys_Defaults.bytes, word);
}
} // namespace

// Takes the defaults from def_keys.bin when it is long enough and from the command table
// otherwise. An absent file falls back without a warning; one that fails to load or is too short
// is logged first.
void keys_LoadDefaults()
{
    // The count is a 32-bit value at offset 5032, and the records follow directly at 5036.
    constexpr uint32_t kCountAt = 8 + 5024, kListAt = 8 + 5028;
    constexpr uint32_t kNeeded = kListAt + sizeof keys_Defaults.bytes;
    if (file_Exists("def_keys.bin")) {
        auto* data = static_cast<uint8_t*>(file_LoadFileEx("def_keys.bin"));
        // The size is asked for right after the load, as it concerns the last file. A failed load
        // counts as 0 bytes and so takes the warning path.
        uint32_t size = data ? file_GetLastSize() : 0;
        if (data && size >= kNeeded) {
            // The full list area is copied whatever the count says, which is why the size check
            // demands all of it.
            std::memcpy(keys_Defaults.bytes, data + kListAt, sizeof keys_Defaults.bytes);
            int32_t n = static_cast<int32_t>(bytes_GetU32(data + kCountAt));
            // Keeps the count within 0 to KEYS_PILOT_BINDINGS, so a damaged value such as -1
            // becomes 0 and loops over the list stay inside it.
            keys_Defaults.count = n < 0 ? 0 : n > KEYS_PILOT_BINDINGS ? KEYS_PILOT_BINDINGS : n;
            mem_FreeMem(data);
            handOver();
            return;
        }
        // A short file cannot hold the list: the table's own defaults serve.
        errlog_Warn("keys_LoadDefaults(): def_keys.bin holds %u bytes, %u needed", size, kNeeded);
        if (data)
            mem_FreeMem(data);
    }
    buildDefaultsFromTable();
    handOver();
}

// With a buffer given, the full capacity is copied and not just the records in use, so it must
// hold KEYS_PILOT_BINDINGS records. The count is written in every case, so keyTableWord may not be
// null.
void keys_CopyDefaults(uint8_t* bindings, uint32_t* keyTableWord)
{
    if (bindings)
        std::memcpy(bindings, keys_Defaults.bytes, KEYS_PILOT_BINDINGS * KEYS_BINDING_SIZE);
    int32_t n = keys_Defaults.count;
    *keyTableWord = static_cast<uint32_t>(n < 0 ? 0 : n > KEYS_PILOT_BINDINGS ? KEYS_PILOT_BINDINGS : n);
}

// Overwrites the table's slots with those of the current pilot; without a pilot the table stays as
// it is. Rows the list does not mention keep their present keys, and when two entries name one row
// the later one wins.
void keys_ApplyBindings()
{
    if (!pilot_Current)
        return;
    int32_t n = static_cast<int32_t>(pilot_Current->keyTableWord);
    // A count out of range means the whole list here, unlike the defaults, where a negative count
    // becomes 0. A stored 0xFFFFFFFF reads as -1 and so takes every entry.
    if (n < 0 || n > KEYS_PILOT_BINDINGS)
        n = KEYS_PILOT_BINDINGS;
    for (int32_t i = 0; i < n; ++i) {
        KeyBinding b;
        keys_ReadBinding(pilot_Current->keyBindings + i * KEYS_BINDING_SIZE, &b);
        // The row number comes from stored data and is used as an index, so an entry outside the
        // table is skipped and the rest still apply. An all-zero entry passes and goes to row 0.
        if (b.row < 0 || b.row >= KEYS_ROWS)
            continue;
        keys_CopySlots(keys_Commands[b.row], b);
    }
}

// Fills name with the lookup entry for a key code and def with its default text; the buffers must
// hold 32 and 16 bytes. The order of the tests matters, because many key codes are also printable
// characters of another meaning.
void keys_VirtualKeyName(char* name, char* def, int32_t vk)
{
    // The table comes first so that 37 gives LEFT and not a percent sign, its ASCII character.
    for (const KeyName& k : kKeyNames)
        if (k.code == vk) {
            copyText(name, 32, k.name);
            copyText(def, 16, k.def);
            return;
        }
    // Keypad digits 0 to 9: code 97 gives NUMPAD1. Tested ahead of the printable range, where 97
    // would come out as a lower-case a.
    if (vk >= 96 && vk <= 105) {
        std::snprintf(name, 32, "NUMPAD%d", vk - 96);
        std::snprintf(def, 16, "XXNumpad %d", vk - 96);
        return;
    }
    // F1 to F24: 112 - 111 = 1 and 135 - 111 = 24. The lower codes of this range are printable
    // too, so this test also has to precede the next one.
    if (vk >= 112 && vk <= 135) {
        std::snprintf(name, 32, "F%d", vk - 111);
        std::snprintf(def, 16, "XXF%d", vk - 111);
        return;
    }
    // For digits and capital letters the key code is the ASCII code, so 0x51 gives Q. The codes
    // 219 and 221 lie outside ASCII and are mapped to the brackets by hand.
    if (vk == 219 || vk == 221 || (vk >= 0x20 && vk < 0x7F && std::isprint(vk))) {
        char c = vk == 219 ? '[' : vk == 221 ? ']' : static_cast<char>(vk);
        name[0] = def[0] = c;
        name[1] = def[1] = 0;
        return;
    }
    // Any other code is shown as a number after the general word for a key, so an unknown key
    // still gets a distinct text.
    const char* key = text_GetKeyText("Keys", "KEY", "KEY");
    std::snprintf(name, 32, "%s %d", key, vk);
    std::snprintf(def, 16, "%s %d", key, vk);
}

// Two steps: the code becomes an entry name with a default, and the text system turns these into
// the text shown. A long result is cut to size.
void keys_KeyText(int32_t vk, char* out, uint32_t size)
{
    char name[32], def[16];
    keys_VirtualKeyName(name, def, vk);
    copyText(out, size, text_GetKeyText("Keys", name, def));
}

// Builds the text in a fixed order: modifiers, key, the word between, mouse button, reverse mark.
// A row with neither key nor mouse gives an empty string, apart from the reverse mark. The
// controller button is not part of the text.
void keys_ComboText(const KeyCommand* row, char* out, uint32_t size)
{
    // With size 0 there is no room even for the terminator, so out is not touched.
    if (!size)
        return;
    out[0] = 0;
    // Appends behind the present end of out. A piece that does not fit is cut, and once the buffer
    // is full further pieces are dropped.
    auto add = [&](const char* t) {
        size_t used = std::strlen(out);
        if (used + 1 < size)
            std::snprintf(out + used, size - used, "%s", t);
    };
    // The modifiers belong to the key, so a row bound only to the mouse shows none. Ctrl and Alt
    // come from flag bits, while Shift is recognised by modKey 16, its virtual-key code.
    if (row->key) {
        if (row->flags & KEYF_CTRL)
            add(text_GetKeyText("Keys", "Ctrl-", "XXCtrl - "));
        if (row->flags & KEYF_ALT)
            add(text_GetKeyText("Keys", "Alt-", "XXAlt - "));
        if (row->modKey == 16)
            add(text_GetKeyText("Keys", "Shift-", "XXShift - "));
        char key[128];
        keys_KeyText(row->key, key, sizeof key);
        add(key);
    }
    if (row->mouse) {
        struct Button {
            uint16_t mask;
            const char* name;
            const char* def;
        };
        // The wheel directions count as buttons with masks of their own. The mask has to match the
        // row's value exactly, so a combination such as 3 has no name here.
        static const Button kButtons[] = {{1, "LBUTTON", "XXmouse 1"},
                                          {2, "RBUTTON", "XXmouse 2"},
                                          {16, "MBUTTON", "XXmouse 3"},
                                          {1024, "MWHLUP", "XXMouse Whl Up"},
                                          {2048, "MWHLDN", "XXMouse Whl Dn"}};
        // The joining word is needed only when a key text stands before it. Fire Weapon, with key
        // 0x0D and mouse 1, gives the Enter text, this word and the left button's text.
        if (row->key)
            add(text_GetKeyText("Keys", "OR", " XXor "));
        for (const Button& b : kButtons)
            if (b.mask == row->mouse)
                add(text_GetKeyText("Keys", b.name, b.def));
    }
    if (row->flags & KEYF_REVERSE)
        add(" *");
}

namespace {
// The built-in rows stand in the table from the program's start, before indexing.
const bool g_tableFilled = (keys_ResetCommandTable(), true);
} // namespace
