#pragma once
// The menu library's own state and the helpers its files share.
#include "audio/sndtrig.h"
#include "glib2/device/ghw.h"
#include "ui/menulib/mnu.h"

#include <cstdint>

class GMaterial;
struct TextTable;

constexpr int32_t MNU_MAX_TABLES = 16; // string tables kept while their strings live

struct MnuSoundSet {
    char file[MNU_NAME_SIZE];
    char start[MNU_NAME_SIZE], buttonDown[MNU_NAME_SIZE], hoverIn[MNU_NAME_SIZE], hoverOut[MNU_NAME_SIZE],
        newScreen[MNU_NAME_SIZE];
    char loadedFile[MNU_NAME_SIZE]; // what `trig` holds
    SndTrigFile trig;
    int32_t loaded;
};

struct MnuLibrary {
    GhwTable ghw;
    GhwCaps caps;
    int32_t width, height;      // screen pixels
    float toScreenX, toScreenY; // width / 800, height / 600
    float toDesignX, toDesignY; // 800 / width, 600 / height
    uint32_t pumpFrames, renderFrames;
    int32_t stop;
    MnuList windows, colors, fonts, texts, strings, images, sprites, cursors, buttons, scrollBars, listItems, screens;
    MnuScrollTemplate* templates; // newest first
    TextTable* tables[MNU_MAX_TABLES];
    int32_t tableCount;
    MnuSoundSet sound;
    MnuSoundHook soundHook;
    MnuPlainFn pumpCallback;
    uint32_t pumpPeriod, pumpDue; // timer ticks
    MnuPlainFn renderCallback;
    int32_t buttonsDisabled, hotKeysDisabled;
    int32_t (*keyFilter)(KeyEvent);
    MnuCursor* cursor;
    MnuText* entry; // the active text entry
    int32_t blink;
    int32_t leftWasDown; // at the last pump
};
extern MnuLibrary g_mnu;

// ---- shared helpers (mnu.cpp)
void mnu_Tracef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Zeroed main-heap memory, null when none is left; mnu_Free takes null.
void* mnu_Alloc(size_t size);
void mnu_Free(void* p);
char* mnu_CopyText(const char* text); // an allocated copy, null when none is left
// Copies at most size - 1 characters and terminates.
void mnu_CopyField(char* dst, const char* src, int32_t size);
template <int32_t N> void mnu_CopyField(char (&dst)[N], const char* src) { mnu_CopyField(dst, src, N); }
int32_t mnu_IsNone(const char* name); // empty, null or "NULL"
int32_t mnu_Equal(const char* a, const char* b);
int32_t mnu_ReadInt(const char* text);
// A position or size on the virtual screen: mnu_ReadInt within ±MNU_COORD_LIMIT, so that
// sums of window and control positions stay in range.
constexpr int32_t MNU_COORD_LIMIT = 0x10000;
int32_t mnu_ReadCoord(const char* text);
float mnu_ReadFloat(const char* text);
int32_t mnu_ReadFixed(const char* text); // a decimal fraction as 16.16
// Design units to pixels and back.
int32_t mnu_PixelX(int32_t v);
int32_t mnu_PixelY(int32_t v);
int32_t mnu_DesignX(int32_t px);
int32_t mnu_DesignY(int32_t px);
// The colour the device is given: alpha 255, halved when the seventh capability word is set.
uint32_t mnu_DeviceColor(uint32_t rgb);
// The value of the last pair of that key, null when none.
const char* mnu_BlockValue(const MnuBlock* block, const char* key);
// Finds an element and traces "ERROR - [tag] primative (%s) was not found." when it is missing.
void* mnu_FindTraced(const MnuList* list, const char* name, const char* tag);
void mnu_FreeTables();

// ---- calling bound functions: an unbound or misfitting handler does nothing and answers 0
int32_t mnu_Fits(const MenuHandler& h, MnuHandlerKind kind);
int32_t mnu_CallButton(const MenuHandler& h, MnuButton* button, int32_t arg);
void mnu_CallPlain(const MenuHandler& h);
void mnu_CallScreen(const MenuHandler& h, MnuScreenEntry* entry);
int32_t mnu_CallScroll(const MenuHandler& h, MnuScrollBar* bar, int32_t position);

// ---- block handlers
int32_t mnu_MakeColor(MnuBlock* block);
int32_t mnu_MakeFont(MnuBlock* block);
int32_t mnu_MakeText(MnuBlock* block);
int32_t mnu_MakeList(MnuBlock* block);
int32_t mnu_MakeStrings(MnuBlock* block);
int32_t mnu_MakeSound(MnuBlock* block);
int32_t mnu_MakeImage(MnuBlock* block);
int32_t mnu_MakeSprite(MnuBlock* block);
int32_t mnu_MakeCursor(MnuBlock* block);
int32_t mnu_MakeScrollTemplate(MnuBlock* block);
int32_t mnu_MakeWindow(MnuBlock* block);
int32_t mnu_MakeButton(MnuBlock* block, int32_t hotKey);
int32_t mnu_MakeScreen(MnuBlock* block);

// ---- text (mnu_text.cpp)
void mnu_DestroyFont(void* element);
void mnu_DestroyString(void* element);
void mnu_LoadSoundSet();
void mnu_UnloadSoundSet();
void mnu_PlaySound(const char* own, const char* fallback);
uint32_t mnu_StateColor(const MnuFont* font, int32_t state);
void mnu_ResolveText(MnuText* text);
void mnu_DrawTextField(MnuText* text, const MnuWindow* window);
void mnu_TextEntryKeys();
int32_t mnu_GlyphWidth(const MnuFont* font, uint8_t ch, float scale);

// ---- images (mnu_image.cpp)
void mnu_DestroyImage(void* element);
int32_t mnu_LoadImage(MnuImage* image);
void mnu_UnloadImage(MnuImage* image);
void mnu_DrawImageCell(MnuImage* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t cell,
                       int32_t owner);
void mnu_HoldOverImages();
void mnu_DropHeldOverImages();
void mnu_StepSprite(MnuSprite* sprite);
void mnu_DrawSprite(MnuSprite* sprite, int32_t dx, int32_t dy);
void mnu_PumpCursor();
void mnu_DrawCursor();
void mnu_DestroyTemplates();
MnuScrollTemplate* mnu_FindTemplate(const char* name);
void mnu_CreateScrollBar(MnuScreenEntry* entry, int32_t defaultCount);
void mnu_PumpScrollBar(MnuScrollBar* bar, const MnuWindow* window);
void mnu_DrawScrollBar(const MnuScrollBar* bar, const MnuWindow* window);

// ---- screens (mnu_screen.cpp)
void mnu_DestroyWindow(void* element);
void mnu_LayoutButton(MnuButton* button);
