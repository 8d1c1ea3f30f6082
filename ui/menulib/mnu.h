#pragma once
// The menu library: every menu screen runs from a menu script (".mnu", the MN2
// text format) that declares named elements: screens, windows, buttons,
// texts, fonts, colours, images, sprites, cursors, scroll bars, lists, string
// resources and the menu sound set. Each element is one record in the
// registry of its kind; callback names of the script bind to the game's
// functions through a table of MenuAction rows. Positions and sizes are in an
// 800 x 600 design space; a design value v becomes pixels as
// v x screen size / 800 (or / 600) + 0.5, cut toward zero.
//
// Life cycle: mnu_Init -> mnu_LoadMenuFile (any number) -> mnu_RegisterActions
// -> mnu_EnterScreen, and every frame mnu_Pump and mnu_Render -> mnu_Shutdown.
// Element records come from the main heap; the library owns them. Look-ups by
// name ignore case; an empty name and "NULL" (any case) always mean none.
// Every message goes to the trace function (null_Proc unless set). Main thread only.
#include <cstddef>
#include <cstdint>

#include "foundation/input/kbd.h"
#include "foundation/platform/null.h"

class GFont;
class GImage;
struct SndTrigFile;

// ---------------------------------------------------------------- sizes and codes

constexpr int32_t MNU_NAME_SIZE = 32;  // names and text values: 31 characters
constexpr int32_t MNU_FILE_SIZE = 16;  // FONT and STRING_RESOURCE file names: 15
constexpr int32_t MNU_SOUND_SIZE = 24; // a button's own sound names: 23
constexpr int32_t MNU_TEXT_SIZE = 260; // a button's display text: 259
constexpr int32_t MNU_MAX_PAIRS = 256; // key/value pairs of one block
constexpr int32_t MNU_LIST_STEP = 100; // registries grow by this many slots
constexpr int32_t MNU_MAX_INIT_DATA = 255;
constexpr int32_t MNU_DESIGN_WIDTH = 800;
constexpr int32_t MNU_DESIGN_HEIGHT = 600;

// Kind codes of the registries.
enum : int32_t {
    MNU_KIND_COLOR = 1,
    MNU_KIND_FONT = 2,
    MNU_KIND_STRING = 3,
    MNU_KIND_TEXT = 4,
    MNU_KIND_WINDOW = 5,
    MNU_KIND_IMAGE = 6,
    MNU_KIND_SPRITE = 7,
    MNU_KIND_CURSOR = 8,
    MNU_KIND_BUTTON = 9,
    MNU_KIND_SCROLLBAR = 11,
    MNU_KIND_SCREEN = 12,
    MNU_KIND_LISTITEM = 13,
};

// ---------------------------------------------------------------- registries

struct MnuList;
struct MnuListSlot {
    MnuList* owner;
    char name[MNU_NAME_SIZE];
    void* element;
    int32_t kind;
    void (*destroy)(void* element); // called before the element is freed; may be null
};
// A growable array of slots (100 more each time it is full). A window's child
// list has the same shape but does not own its elements.
struct MnuList {
    MnuListSlot* slots;
    int32_t count, capacity;
};

// Appends a slot (the name cut at 31 characters). 1, or 0 when memory runs out.
int32_t mnu_ListAdd(MnuList* list, const char* name, void* element, int32_t kind, void (*destroy)(void*));
// The element of the first slot of that name, any case; null for none, an empty name or "NULL" (no trace).
void* mnu_ListFind(const MnuList* list, const char* name);
// Forgets every slot and frees the array; the elements stay.
void mnu_ListClear(MnuList* list);
// Calls each slot's destroy function, frees each element and the array; the number of slots.
int32_t mnu_ListDestroyAll(MnuList* list);
// The registry of a kind code (null for another code).
const MnuList* mnu_GetRegistry(int32_t kind);

// ---------------------------------------------------------------- callbacks

struct MnuButton;
struct MnuScreenEntry;
struct MnuScrollBar;
struct MnuImage;

// The shapes a bound function may have, by the element that calls it.
using MnuPlainFn = void (*)();                                        // PUMP, RENDER_CALLBACK; an empty row
using MnuButtonFn = int32_t (*)(MnuButton* button, int32_t arg);      // CALLBACK, IN_ and OUT_HOVER_CALLBACK
using MnuScreenFn = void (*)(MnuScreenEntry* entry);                  // INIT_CALLBACK, UNINIT_CALLBACK
using MnuScrollFn = int32_t (*)(MnuScrollBar* bar, int32_t position); // -1 asks for the item count
using MnuImageInitFn = void (*)(MnuImage* image, const char* file, int32_t count, const char* const* texts);
using MnuImageUninitFn = void (*)(MnuImage* image);
// owner 0 window or button image, 1 sprite; inside 0/1; the mouse button word; rect x0, y0, x1, y1 pixels.
using MnuImageRenderFn = void (*)(int32_t owner, int32_t inside, uint32_t buttons, MnuImage* image, const int32_t* rect,
                                  uint32_t flags);

enum class MnuHandlerKind : uint8_t { None, Plain, Button, Screen, Scroll, ImageInit, ImageUninit, ImageRender };

// A function of one of those shapes. A plain function fits every callback: it
// is called without arguments and answers 0 (so a row bound to null_Proc<>
// accepts its name and does nothing). A function of another shape than the
// callback's is not bound.
struct MenuHandler {
    MnuHandlerKind kind = MnuHandlerKind::None;
    union Fn {
        MnuPlainFn plain;
        MnuButtonFn button;
        MnuScreenFn screen;
        MnuScrollFn scroll;
        MnuImageInitFn imageInit;
        MnuImageUninitFn imageUninit;
        MnuImageRenderFn imageRender;
    } fn{};

    constexpr MenuHandler() = default;
    constexpr MenuHandler(std::nullptr_t) {}
    constexpr MenuHandler(MnuPlainFn f)
        : kind(f ? MnuHandlerKind::Plain : MnuHandlerKind::None)
        , fn{.plain = f}
    {}
    constexpr MenuHandler(MnuButtonFn f)
        : kind(f ? MnuHandlerKind::Button : MnuHandlerKind::None)
        , fn{.button = f}
    {}
    constexpr MenuHandler(MnuScreenFn f)
        : kind(f ? MnuHandlerKind::Screen : MnuHandlerKind::None)
        , fn{.screen = f}
    {}
    constexpr MenuHandler(MnuScrollFn f)
        : kind(f ? MnuHandlerKind::Scroll : MnuHandlerKind::None)
        , fn{.scroll = f}
    {}
    constexpr MenuHandler(MnuImageInitFn f)
        : kind(f ? MnuHandlerKind::ImageInit : MnuHandlerKind::None)
        , fn{.imageInit = f}
    {}
    constexpr MenuHandler(MnuImageUninitFn f)
        : kind(f ? MnuHandlerKind::ImageUninit : MnuHandlerKind::None)
        , fn{.imageUninit = f}
    {}
    constexpr MenuHandler(MnuImageRenderFn f)
        : kind(f ? MnuHandlerKind::ImageRender : MnuHandlerKind::None)
        , fn{.imageRender = f}
    {}

    constexpr bool bound() const { return kind != MnuHandlerKind::None; }
};

// The program-wide empty function in the plain shape, for rows whose names
// are accepted and do nothing (null_Proc<> itself would fit every shape).
inline constexpr MnuPlainFn mnu_NullProc = null_Proc<>;

// One row of an action table: the callback name of the scripts (31
// characters, any case), the function, and the argument a bound button's
// activation passes. A table ends with a row of empty name.
struct MenuAction {
    char name[MNU_NAME_SIZE];
    MenuHandler handler;
    int32_t argument;
};

// ---------------------------------------------------------------- element records

// RGB: value (RED x 256 + GREEN) x 256 + BLUE.
struct MnuColor {
    char name[MNU_NAME_SIZE];
    int32_t red, green, blue;
};

// FONT: state 0 draws in NORM_FG, states 1 and 2 in LIT_FG, state 3 in DIS_FG.
enum : int32_t { MNU_NORM_FG, MNU_NORM_BG, MNU_LIT_FG, MNU_LIT_BG, MNU_DIS_FG, MNU_DIS_BG, MNU_FONT_COLORS };
struct MnuFont {
    char name[MNU_NAME_SIZE];
    char file[MNU_FILE_SIZE];
    char colorName[MNU_FONT_COLORS][MNU_NAME_SIZE];
    uint32_t color[MNU_FONT_COLORS]; // 24-bit; 0 for an unknown colour
    GFont* font;                     // empty (draws nothing) when the file is missing
};

// One entry of a STRING_RESOURCE table: the text without its first "{hot}".
struct MnuString {
    char name[MNU_NAME_SIZE]; // the entry's key
    int32_t index;            // in the table
    char* text;               // the library's copy
    int32_t hot;              // index of the hot letter, -1 for none
};

enum : int32_t {
    MNU_ALIGN_LEFT = 0,
    MNU_ALIGN_CENTER = 1,
    MNU_ALIGN_RIGHT = 2,
    MNU_ALIGN_MULTI = 3, // MULTI and MULTI_LEFT: word-wrapped
    MNU_ALIGN_MULTI_CENTER = 4,
    MNU_ALIGN_MULTI_RIGHT = 5,
};

// TEXT: a field of one line or word-wrapped, optionally bound to a caller's buffer for keyboard entry.
struct MnuText {
    char name[MNU_NAME_SIZE], stringName[MNU_NAME_SIZE], fontName[MNU_NAME_SIZE], windowName[MNU_NAME_SIZE];
    MnuString* string; // resolved on first draw
    MnuFont* font;
    int32_t resolved;
    char* buffer; // the string's text, or the caller's buffer once bound
    int32_t capacity;
    void (*onEnter)();
    void (*onEscape)();
    int32_t x, y, width, height; // design units, from the window's corner
    float scale;
    int32_t intensity; // 16.16; kept, not used in drawing
    int32_t alignment; // MNU_ALIGN_*
    int32_t state;     // 0..3, as a button's
    int32_t editing;
    int32_t bound;
    int32_t firstLine; // of the word-wrapped kinds
};

// One key of a LIST block: (list name, number) names an element.
struct MnuListItem {
    char listName[MNU_NAME_SIZE];
    int32_t type; // 0 TEXT, 1 IMAGE (not consulted by the look-ups)
    int32_t number;
    char element[MNU_NAME_SIZE];
};

struct MnuWindow {
    char name[MNU_NAME_SIZE], imageName[MNU_NAME_SIZE];
    MnuImage* image; // acquired while visible
    int32_t x, y, width, height;
    int32_t zorder; // 0..10 drawn; any other value never drawn
    int32_t visible;
    MnuList children; // buttons, texts, sprites and scroll bars, in creation order (not owned)
};

// Button states and input bits.
enum : int32_t { MNU_STATE_NORMAL = 0, MNU_STATE_LIT = 1, MNU_STATE_PRESSED = 2, MNU_STATE_DISABLED = 3 };
enum : uint32_t {
    MNU_INPUT_HELD = 1,    // pressed inside, not yet released
    MNU_INPUT_PENDING = 2, // activation pending
    MNU_INPUT_CHECKED = 4,
    MNU_INPUT_INSIDE = 16,
    MNU_INPUT_OWNS_PRESS = 32, // the left button went down while the pointer was inside
};
// FLAGS bits.
enum : uint32_t {
    MNU_BUTTON_LEFT = 0x01,
    MNU_BUTTON_CENTER = 0x02,
    MNU_BUTTON_RIGHT = 0x04,
    MNU_BUTTON_ACTIVE_ON_DOWN = 0x08,
    MNU_BUTTON_TEXT_ENTRY = 0x10,
    MNU_BUTTON_NOGROUPINIT = 0x20,
    MNU_BUTTON_BROWSER = 0x40,
    MNU_BUTTON_CHECKBOX = 0x80,
};
constexpr uint32_t MNU_GROUP_DEPENDENT = 0x80000000u; // GROUP -n: a dependent of group n
constexpr int32_t MNU_HOTKEY_ESCAPE = 27, MNU_HOTKEY_ENTER = 13;
constexpr int32_t MNU_PRESS_FRAMES = 16; // an activated button shows state 2 this long

// BUTTON, ESCAPECB (hot key 27, no area) and ENTERCB (hot key 13, no area).
// Game handlers read and write state, listIndex, text and countdown.
struct MnuButton {
    char name[MNU_NAME_SIZE], windowName[MNU_NAME_SIZE], imageName[MNU_NAME_SIZE], stringName[MNU_NAME_SIZE];
    char fontName[MNU_NAME_SIZE], callbackName[MNU_NAME_SIZE], hoverInName[MNU_NAME_SIZE], hoverOutName[MNU_NAME_SIZE];
    char sound[MNU_SOUND_SIZE], inSound[MNU_SOUND_SIZE], outSound[MNU_SOUND_SIZE]; // empty: the set's default
    char param1[MNU_NAME_SIZE], param2[MNU_NAME_SIZE];
    MenuHandler onActivate, onHoverIn, onHoverOut;
    int32_t argument;
    MnuImage* image; // acquired at lay-out
    MnuString* string;
    MnuFont* font;
    int32_t fontResolved, stringResolved;
    char text[MNU_TEXT_SIZE]; // display text of a TEXT_ENTRY button
    int32_t listIndex;        // picks an item of a LIST named by IMAGE or STRING
    int32_t x, y, width, height;
    uint32_t flags;
    float scale;
    int32_t intensity; // 16.16
    int32_t countdown;
    int32_t state;
    uint32_t input;
    int32_t laidOut;
    int32_t left, top, right, bottom; // hit rectangle, from the window's corner
    int32_t hotKey;                   // upper-case character, 0 none
    int32_t hotOffset, hotWidth;      // the hot letter, design units
    uint32_t group;                   // 0 none, n, or n | MNU_GROUP_DEPENDENT
    MnuScrollBar* scroll;             // the scroll bar this button steps, if any
};

// IMAGE. FILE with ".tga" or ".pcx" is a picture; any other is drawn by the game (INITCB, RENDERCB, UNINITCB).
enum : int32_t { MNU_IMAGE_UNLOADED = 0, MNU_IMAGE_LOADED = 1, MNU_IMAGE_GAME = 2 };
struct MnuImage {
    char name[MNU_NAME_SIZE], file[MNU_NAME_SIZE];
    int32_t state;
    int32_t width, height; // of the loaded picture
    uint32_t flags;        // material flags
    int32_t cells;         // a vertical strip of this many equal cells (at least 1)
    int32_t cellHeight;    // kept, no effect
    GImage* image;
    int32_t refs;
    int32_t heldOver;
    char renderName[MNU_NAME_SIZE], initName[MNU_NAME_SIZE], uninitName[MNU_NAME_SIZE];
    MenuHandler onRender, onInit, onUninit;
    char** initData; // INIT_DATA texts in script order
    int32_t initCount;
};

struct MnuSprite {
    char name[MNU_NAME_SIZE], windowName[MNU_NAME_SIZE], imageName[MNU_NAME_SIZE];
    MnuImage* image;             // acquired while its window is visible
    int32_t x, y, width, height; // 0 size: the image's own
    int32_t rate;                // pump frames per cell
    int32_t frame, cell;
};

struct MnuCursor {
    char name[MNU_NAME_SIZE], spriteName[MNU_NAME_SIZE];
    MnuSprite sprite; // private copy, made when first set
    int32_t copied;
    int32_t acquired;   // holds a reference on the sprite's image
    int32_t posX, posY; // design units
    int32_t x, y;       // offset of the hot spot, screen pixels
};

struct MnuScrollTemplate {
    char name[MNU_NAME_SIZE], up[MNU_NAME_SIZE], down[MNU_NAME_SIZE], callback[MNU_NAME_SIZE], button[MNU_NAME_SIZE];
    int32_t items;
    uint32_t color1, color2;
    MnuScrollTemplate* next;
};

struct MnuScrollBar {
    char name[MNU_NAME_SIZE], windowName[MNU_NAME_SIZE], buttonName[MNU_NAME_SIZE];
    MenuHandler callback;
    int32_t left, top, right, bottom; // track, design units from the window's corner
    uint32_t outline;                 // COLOR2
    int32_t thumbX, thumbY, thumbWidth, thumbHeight;
    uint32_t thumbColor; // COLOR1
    int32_t max;         // highest first item
    int32_t visible;     // items shown, at least 1
    int32_t position;    // first item, 0..max
    int32_t orientation; // 0 vertical, 1 horizontal
    int32_t grabMargin;
    float step; // track units per item
    int32_t dragging;
};

enum : int32_t {
    MNU_ENTRY_OTHER = 0,
    MNU_ENTRY_WND = 1,
    MNU_ENTRY_MUSIC = 2,
    MNU_ENTRY_CURSOR = 4,
    MNU_ENTRY_SCROLL = 5,
    MNU_ENTRY_INIT = 6,
    MNU_ENTRY_GROUP = 7,
    MNU_ENTRY_PUMP = 8,
    MNU_ENTRY_UNINIT = 9,
    MNU_ENTRY_RENDER = 10,
};
// One key of a SCREEN block; a screen is the set of entries of one name.
struct MnuScreenEntry {
    char name[MNU_NAME_SIZE];
    int32_t kind;
    char data[MNU_NAME_SIZE]; // window, cursor or callback name; SCROLL: the template's name
    int32_t number;           // MUSICVARNUM or GROUP
    int32_t value;            // the block's first MUSICVAL
    char text[MNU_NAME_SIZE]; // the block's first INIT_DATA, GROUP_DEF_BUTTON or UNINIT_DATA
    float rate;               // the block's first PUMP_RATE
    MenuHandler handler;
    // SCROLL: the template's fields, copied when the block is read.
    char up[MNU_NAME_SIZE], down[MNU_NAME_SIZE], callback[MNU_NAME_SIZE], button[MNU_NAME_SIZE];
    int32_t items;
    uint32_t color1, color2;
};

// ---------------------------------------------------------------- life cycle and scripts

struct MnuPair {
    const char* key;
    const char* value;
};
// One parsed block; texts point into the script text.
struct MnuBlock {
    const char* type;
    const char* name; // empty when the block has none
    MnuPair pairs[MNU_MAX_PAIRS];
    int32_t count;
};
// Non-zero goes on; 0 stops the parse.
using MnuBlockFn = int32_t (*)(MnuBlock* block);

// Where every message of the library and its parser goes; null restores the
// empty function. Parser messages end with a line end.
using MnuTraceFn = void (*)(const char* text);
void mnu_SetTrace(MnuTraceFn trace);

// Starts the library for a screen of that size: writes the header of
// "mnulib.log", fills the library's Ghw table, reads the device's
// capabilities, centres the pointer and empties every registry. 1.
int32_t mnu_Init(int32_t width, int32_t height);
// Destroys every element (windows, colours, fonts, texts, strings and their
// tables, images, sprites, cursors, buttons, scroll bars and templates, list
// items, screen entries), unloads the sound set, sets the stop flag. The
// number of screen entries destroyed.
int32_t mnu_Shutdown();
// Loads a script through the file manager and reads it (mnu_HandleBlock),
// then loads the menu sound set and plays its start sound. 1; 0 when the file
// cannot be loaded or the parse stops (the elements made before stay).
int32_t mnu_LoadMenuFile(const char* name);
// Reads MN2 text in place (terminating zeros are written into it), calling
// the callback at each closing brace. 1 when read to its end (an unfinished
// last block is dropped), 0 when it stopped on an error or a 0 from the callback.
int32_t mnu_ParseMN2(char* text, uint32_t length, MnuBlockFn callback);
// Makes the element of one block; a block of unknown type is skipped (1). 0 stops the parse.
int32_t mnu_HandleBlock(MnuBlock* block);
// Binds callback names of buttons, screen entries and images to the table's rows.
void mnu_RegisterActions(const MenuAction* table);
// The function that plays a named sound of the menu sound set; null: nothing plays.
using MnuSoundHook = void (*)(const char* sound, SndTrigFile* set);
void mnu_SetSoundHook(MnuSoundHook hook);

// ---------------------------------------------------------------- colours, fonts, strings, texts, lists, sounds

MnuColor* mnu_FindColor(const char* name);
uint32_t mnu_ColorValue(const MnuColor* color); // 0 for none
MnuFont* mnu_FindFont(const char* name);
MnuString* mnu_FindString(const char* name);
MnuText* mnu_FindText(const char* name);
// The size of a one-line text in design units (the font's size times scale, cut).
void mnu_MeasureText(const char* text, const MnuFont* font, int32_t* width, int32_t* height, float scale);
// Design point to pixels; the colour gets alpha 255 and is halved on devices
// whose seventh capability word is set. Nothing without a font.
void mnu_DrawString(const char* text, const MnuFont* font, int32_t x, int32_t y, uint32_t color, float scale);
// One line in the state's colour; alignment 1 moves *x left by half the width, 2 by the width.
void mnu_DrawAlignedText(const char* text, const MnuFont* font, int32_t* x, int32_t y, int32_t state, int32_t alignment,
                         int32_t intensity, float scale);
// Word-wrapped text from line firstLine on (0 width or height: 65536); alignment 3..5.
void mnu_DrawWrappedText(const char* text, const MnuFont* font, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t state, int32_t alignment, int32_t intensity, float scale, int32_t firstLine);
// The same lines counted: how many fit in height, and how many there are.
void mnu_CountWrappedLines(const char* text, const MnuFont* font, int32_t width, int32_t height, float scale,
                           int32_t* fitting, int32_t* total);
// Binds a caller's buffer to a text field, which then shows and edits it. The field, or null.
MnuText* mnu_BindText(const char* name, char* buffer, int32_t capacity, void (*onEnter)(), void (*onEscape)());
// Copies into a bound field's buffer (at most capacity - 1 characters).
void mnu_SetTextString(const char* name, const char* text);
void mnu_SetTextState(const char* name, int32_t state);
// Starts keyboard entry into a bound field (hot keys off): 1, or 0 when not bound.
int32_t mnu_BeginTextEntry(const char* name);
// Every editing field gets state 3; hot keys on again.
void mnu_EndTextEntry();
int32_t mnu_IsTextEntryActive();
MnuText* mnu_GetTextEntry();
// The string or image that item (list, number) names; else the one named like the list.
MnuString* mnu_FindListString(const char* list, int32_t number);
MnuImage* mnu_FindListImage(const char* list, int32_t number);
void mnu_PlayStartSound();
void mnu_PlayScreenSound();

// ---------------------------------------------------------------- images, sprites, cursor, scroll bars

MnuImage* mnu_FindImage(const char* name);
// Loads when not loaded and adds a reference: the image, or null.
MnuImage* mnu_AcquireImage(const char* name);
// One reference less (a picture unloads at 0); a game-drawn image unloads.
void mnu_ReleaseImage(const char* name);
// Cell 0 at a design position (0 size: the image's own); owner 0 window or button, 1 sprite.
void mnu_DrawImage(MnuImage* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t owner);
// An image named like the button, PARAM1 x PARAM2 pixels, loaded with an empty GImage, made the button's image.
MnuImage* mnu_CreateBrowserImage(MnuButton* button);
MnuSprite* mnu_FindSprite(const char* name);
MnuCursor* mnu_FindCursor(const char* name);
void mnu_SetCursor(const char* name);
void mnu_ClearCursor();
MnuCursor* mnu_GetCursor();
MnuScrollBar* mnu_FindScrollBar(const char* name);
void mnu_SetScrollCount(const char* name, int32_t count);
// Moves the first item by delta (clamped to 0..max); ScrollBy notifies the callback.
void mnu_ScrollBy(MnuScrollBar* bar, int32_t delta);
void mnu_ScrollByEx(MnuScrollBar* bar, int32_t delta, int32_t notify);
void mnu_SetScrollColors(const char* name, uint32_t color1, uint32_t color2);

// ---------------------------------------------------------------- screens, windows, buttons

// Enters a screen; count is the item count of scroll bars without a callback.
void mnu_EnterScreen(const char* screen, int32_t count);
void mnu_LeaveScreen(const char* screen);
// The frame's input step and drawing step (inside the frame's scene), once each per frame.
void mnu_Pump();
void mnu_Render();
MnuWindow* mnu_FindWindow(const char* name);
void mnu_ShowWindow(const char* name);
void mnu_HideWindow(const char* name);
MnuButton* mnu_FindButton(const char* name);
// Selects the default (or the first that answers non-zero) in group n; its dependents follow.
void mnu_InitGroup(int32_t group, const char* defaultButton);
// Buttons and hot keys off (non-zero) or on.
void mnu_DisableInput(int32_t flag);
void mnu_DisableHotKeys(int32_t flag);
// A function that may take a key event before the hot keys (non-zero: spent); null: none.
void mnu_SetKeyFilter(int32_t (*filter)(KeyEvent event));
